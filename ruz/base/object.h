#ifndef RUZ_BASE_OBJECT_H
#define RUZ_BASE_OBJECT_H

#include <cstdint>
#include <type_traits>
#include <typeinfo>

/// Everything of cccbase: flows, filters, the text reader and writer, the formatter, strings,
/// collections, exceptions and the application frame. What is not public lives in RUZ::detail.
namespace RUZ {

/// The empty, non-polymorphic root of every class of the library.
///
/// It has no fields, no virtual operations and no constructor or destructor
/// work, and it is inherited non-virtually: a class with two Object-rooted
/// bases (the text writer, both an output filter and a formatter) holds two
/// Object parts, and nothing in the library converts objects to Object.
/// A handler of Object also catches the library's own exceptions
/// (IOException, FmtException).
class Object {};

/// The 32-bit code unit.
///
/// It is `unsigned long` where that type is 32 bits wide (the 32-bit Windows
/// target) and a 32-bit unsigned type where `unsigned long` is wider (64-bit
/// Linux). The 8-bit unit is `char` and the 16-bit unit `unsigned short`.
using ULong = std::conditional_t<sizeof(unsigned long) == 4, unsigned long, std::uint32_t>;

static_assert(sizeof(ULong) == 4, "the 32-bit code unit must be 32 bits wide");
static_assert(std::is_unsigned_v<ULong>, "code units are unsigned");
static_assert(sizeof(unsigned short) == 2, "the 16-bit code unit must be 16 bits wide");
#ifdef _WIN32
static_assert(sizeof(unsigned long) == 4, "Windows keeps long at 32 bits");
static_assert(std::is_same_v<ULong, unsigned long>, "the 32-bit unit is unsigned long on Windows");
#endif

/// Whether the dynamic type of `object` is exactly `Exact`, so that no derived
/// class can have overridden any of its virtual operations.
///
/// The library takes its fast paths only then. Comparing the type_info
/// objects' addresses can only miss (where a type has two of them), never
/// take another type for this one, and a miss just takes the general path.
template <class Exact, class Polymorphic>
bool isExactly(const Polymorphic& object) {
    return &typeid(object) == &typeid(Exact);
}

}  // namespace RUZ

#endif
