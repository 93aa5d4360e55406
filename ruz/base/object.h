#ifndef RUZ_BASE_OBJECT_H
#define RUZ_BASE_OBJECT_H

#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace RUZ {

// The empty, non-polymorphic root of every class of the library.
class Object {};

// The 32-bit code unit. It is `unsigned long` where that type is 32 bits
// wide (the 32-bit Windows target) and a 32-bit unsigned type where
// `unsigned long` is wider (64-bit Linux).
using ULong = std::conditional_t<sizeof(unsigned long) == 4, unsigned long, std::uint32_t>;

static_assert(sizeof(ULong) == 4, "the 32-bit code unit must be 32 bits wide");
static_assert(std::is_unsigned_v<ULong>, "code units are unsigned");
static_assert(sizeof(unsigned short) == 2, "the 16-bit code unit must be 16 bits wide");
#ifdef _WIN32
static_assert(sizeof(unsigned long) == 4, "Windows keeps long at 32 bits");
static_assert(std::is_same_v<ULong, unsigned long>, "the 32-bit unit is unsigned long on Windows");
#endif

// Whether the dynamic type of `object` is exactly `Exact`, so that no derived
// class can have overridden any of its virtual operations: the library takes
// its fast paths only then. Comparing the type_info objects' addresses can
// only miss (where a type has two of them), never take another type for this
// one, and a miss just takes the general path.
template <class Exact, class Polymorphic>
bool isExactly(const Polymorphic& object) {
    return &typeid(object) == &typeid(Exact);
}

}  // namespace RUZ

#endif
