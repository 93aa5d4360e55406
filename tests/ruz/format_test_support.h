#ifndef RUZ_TESTS_FORMAT_TEST_SUPPORT_H
#define RUZ_TESTS_FORMAT_TEST_SUPPORT_H

// Format arguments described once for all three widths, so that one table of
// cases runs through Formatter<char>, <unsigned short> and <ULong>, and
// helpers that run a formatter and report its text or its FmtException.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ruz/base/formatter.h"
#include "flow_test_support.h"

namespace RUZ::formattest {

using flowtest::contentOf;
using flowtest::stringOf;
using flowtest::unitsOf;

// A format argument of any kind, independent of the unit width. Texts are
// 8-bit and become units of the formatter's width.
struct Arg {
    std::int32_t kind = 0;
    std::int64_t integer = 0;
    double real = 0;
    std::string text = {};
    bool null = false;
};

inline Arg intArg(std::int32_t v) { return {.kind = FmtArg<char>::Int, .integer = v}; }
inline Arg uintArg(std::uint32_t v) { return {.kind = FmtArg<char>::UInt, .integer = v}; }
inline Arg charArg(std::int8_t v) { return {.kind = FmtArg<char>::Char, .integer = v}; }
inline Arg ucharArg(std::uint8_t v) { return {.kind = FmtArg<char>::UChar, .integer = v}; }
inline Arg shortArg(std::int16_t v) { return {.kind = FmtArg<char>::Short, .integer = v}; }
inline Arg ushortArg(std::uint16_t v) { return {.kind = FmtArg<char>::UShort, .integer = v}; }
inline Arg doubleArg(double v) { return {.kind = FmtArg<char>::Double, .real = v}; }
inline Arg floatArg(float v) { return {.kind = FmtArg<char>::Float, .real = v}; }
inline Arg textArg(std::string s) { return {.kind = FmtArg<char>::Text, .text = std::move(s)}; }
inline Arg stringArg(std::string s) { return {.kind = FmtArg<char>::StringObject, .text = std::move(s)}; }
inline Arg pointerArg(std::uintptr_t v) {
    return {.kind = FmtArg<char>::Pointer, .integer = static_cast<std::int64_t>(v)};
}
inline Arg nullText() { return {.kind = FmtArg<char>::Text, .null = true}; }
// A counter that the test keeps (see Materialized::counter).
inline Arg counterArg() { return {.kind = FmtArg<char>::CountPointer}; }

// The FmtArg<T> objects of a list of Args, with the texts, strings and
// counters they point to, which live as long as this object.
template <CodeUnit T>
class Materialized {
public:
    explicit Materialized(const std::vector<Arg>& args) {
        for (const Arg& a : args) args_.push_back(make(a));
    }
    Materialized(const Materialized&) = delete;
    Materialized& operator=(const Materialized&) = delete;

    const std::vector<FmtArg<T>>& args() const { return args_; }
    // The value stored into the i-th counter argument (from 0).
    std::int32_t counter(std::size_t i) const { return counters_[i]; }

private:
    FmtArg<T> make(const Arg& a) {
        switch (a.kind) {
            case FmtArg<T>::Int:
                return FmtArg<T>(static_cast<std::int32_t>(a.integer));
            case FmtArg<T>::UInt:
                return FmtArg<T>(static_cast<std::uint32_t>(a.integer));
            case FmtArg<T>::Char:
                return FmtArg<T>(static_cast<std::int8_t>(a.integer));
            case FmtArg<T>::UChar:
                return FmtArg<T>(static_cast<std::uint8_t>(a.integer));
            case FmtArg<T>::Short:
                return FmtArg<T>(static_cast<std::int16_t>(a.integer));
            case FmtArg<T>::UShort:
                return FmtArg<T>(static_cast<std::uint16_t>(a.integer));
            case FmtArg<T>::Double:
                return FmtArg<T>(a.real);
            case FmtArg<T>::Float:
                return FmtArg<T>(static_cast<float>(a.real));
            case FmtArg<T>::Text: {
                if (a.null) return FmtArg<T>(static_cast<const T*>(nullptr));
                std::vector<T>& units = texts_.emplace_back(unitsOf<T>(a.text));
                units.push_back(T(0));
                return FmtArg<T>(static_cast<const T*>(units.data()));
            }
            case FmtArg<T>::StringObject:
                return FmtArg<T>(static_cast<const String<T>*>(&strings_.emplace_back(stringOf<T>(a.text))));
            case FmtArg<T>::Pointer:
                return FmtArg<T>(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(a.integer)));
            default:
                return FmtArg<T>(&counters_.emplace_back(-1));
        }
    }

    // Deques keep the addresses of earlier elements as they grow.
    std::deque<std::vector<T>> texts_;
    std::deque<String<T>> strings_;
    std::deque<std::int32_t> counters_;
    std::vector<FmtArg<T>> args_;
};

// What a formatting produced: its units, or the code of its FmtException.
template <CodeUnit T>
using Outcome = std::variant<std::vector<T>, std::int32_t>;

template <CodeUnit T>
Outcome<T> text(std::string_view s) {
    return unitsOf<T>(s);
}

template <CodeUnit T>
Outcome<T> failure(std::int32_t code) {
    return code;
}

// Runs `action`, which returns a String<T> (or a pointer to one), and
// reports its units or the code of the FmtException it raised.
template <CodeUnit T, class Action>
Outcome<T> outcomeOf(Action&& action) {
    try {
        return contentOf<T>(*std::forward<Action>(action)());
    } catch (const FmtException& e) {
        return e.code;
    }
}

// Formats `format` with `args` on a fresh formatter.
template <CodeUnit T>
Outcome<T> formattedUnits(const std::basic_string<T>& format, const std::vector<Arg>& args) {
    Materialized<T> m(args);
    Formatter<T> f;
    f.setFormat(String<T>(format.data(), static_cast<unsigned>(format.size())));
    for (const FmtArg<T>& a : m.args()) f.addArg(a);
    return outcomeOf<T>([&] { return f.format(true); });
}

template <CodeUnit T>
Outcome<T> formatted(std::string_view format, const std::vector<Arg>& args) {
    const std::vector<T> units = unitsOf<T>(format);
    return formattedUnits<T>(std::basic_string<T>(units.begin(), units.end()), args);
}

// A readable form of an outcome for failure messages.
template <CodeUnit T>
std::string describe(const Outcome<T>& o) {
    if (const auto* code = std::get_if<std::int32_t>(&o)) return "FmtException code " + std::to_string(*code);
    std::string s = "\"";
    for (const T u : std::get<std::vector<T>>(o)) {
        const auto v = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<T>>(u));
        if (v >= 32 && v < 127) s += static_cast<char>(v);
        else s += "\\x{" + std::to_string(v) + "}";
    }
    return s + "\"";
}

}  // namespace RUZ::formattest

#endif
