// The formatter against the C library's snprintf on generated directives:
// integer, character, string and floating-point conversions with random
// flags, widths, precisions (digits and '*', negative ones included) and
// extreme values, one directive at a time, for all three unit widths.
// Directives where the formatter deliberately differs from C are not
// generated: the 0 flag on "c" and "s" (the formatter pads with zeros) and
// "%#.0o" of 0 (C prints a 0). Nor are those where the runtime departs from
// C: the Windows runtime signs "u" under the '+' and ' ' flags, which C and
// the formatter ignore there. The seed is printed; RUZ_TEST_SEED repeats a
// run.

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "ruz/base/formatter.h"
#include "test_seed.h"

namespace RUZ {
namespace {

using testseed::announcedTestSeed;
using testseed::testSeed;

using flowtest::UnitTypes;
using formattest::contentOf;
using formattest::stringOf;
using formattest::unitsOf;

// Each unit width gets its own DirectiveGenerator. Every directive it yields is wrapped in angle
// brackets and run twice: through snprintf by cFormatted, and through Formatter<T> by
// ourFormatted. The two results are compared as unit vectors. Both sides take the '*' values as
// int arguments ahead of the converted value, in the same order. directivesPerWidth caps the
// directives tried per width, and that width's loop also stops after ten mismatches.
constexpr int directivesPerWidth = 12000;

// One generated directive: its text, the '*' values it takes first, and the
// value it converts.
struct Generated {
    std::string directive;
    std::vector<int> stars;
    char conversion;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
};

// Whether the runtime's "u" takes a sign from the '+' and ' ' flags.
bool runtimeSignsUnsigned() {
    const std::string unsignedWithSpace = "% u";  // not a literal: C calls this flag meaningless
    char text[8];
    std::snprintf(text, sizeof text, unsignedWithSpace.c_str(), 1u);
    // Given the value 1, a runtime that honours ' ' writes " 1" and so starts with something other
    // than '1'.
    return text[0] != '1';
}

class DirectiveGenerator {
public:
    DirectiveGenerator(unsigned seed, bool wideUnits) : random_(seed), wideUnits_(wideUnits) {}

    Generated next() {
        static const char conversions[] = "diouxXcsfeEgG";
        Generated g;
        // The array holds the 13 letters and a terminating 0, so pick(0, sizeof - 2) = pick(0, 12)
        // chooses only among the letters.
        g.conversion = conversions[pick(0, sizeof conversions - 2)];
        const bool textual = g.conversion == 'c' || g.conversion == 's';
        // This calls snprintf once per generated directive. Sign flags are withheld only from "u",
        // and only on a runtime that signs it.
        const bool signFlags = g.conversion != 'u' || !runtimeSignsUnsigned();
        g.directive = "%";
        if (chance(25)) g.directive += '-';
        if (signFlags && chance(25)) g.directive += '+';
        if (signFlags && chance(25)) g.directive += ' ';
        const bool zero = !textual && chance(25);
        const bool alternate = chance(25);
        // This step is taken only when both flags were drawn. It puts '0' after '#' in 30% of
        // those cases and before it otherwise, so both orders are tested.
        const bool zeroAfterAlternate = zero && alternate && chance(30);  // "%#0", valid in C too
        if (zero && !zeroAfterAlternate) g.directive += '0';
        if (alternate) g.directive += '#';
        if (zeroAfterAlternate) g.directive += '0';

        // Values 0–2 give no width, 3–6 give digits (usually 1–30, one time in ten 40–320), and
        // 7–9 give '*' with a value in -30..30. C reads a negative '*' width as the '-' flag plus
        // its magnitude.
        const int widthForm = pick(0, 9);
        if (widthForm < 3) {
        } else if (widthForm < 7) {
            g.directive += std::to_string(chance(10) ? pick(40, 320) : pick(1, 30));
        } else {
            g.directive += '*';
            g.stars.push_back(pick(-30, 30));
        }
        // Values 0–3 give no precision, 4 gives a bare '.', 5–7 give digits, and 8–9 give ".*"
        // with -5..20. C treats a negative '*' precision as absent. precisionZero records only an
        // explicit zero, for the octal case below.
        const int precisionForm = pick(0, 9);
        bool precisionZero = false;
        if (precisionForm < 4) {
        } else if (precisionForm < 5) {
            g.directive += '.';
            precisionZero = true;
        } else if (precisionForm < 8) {
            const int p = chance(10) ? pick(30, 300) : pick(0, 20);
            g.directive += '.' + std::to_string(p);
            precisionZero = p == 0;
        } else {
            g.directive += ".*";
            const int p = pick(-5, 20);
            g.stars.push_back(p);
            precisionZero = p == 0;
        }
        g.directive += g.conversion;

        switch (g.conversion) {
            case 'd':
            case 'i':
                g.integer = signedValue();
                break;
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                g.integer = unsignedValue();
                // C prints a 0 for "%#.0o" of 0; the formatter prints nothing.
                if (g.conversion == 'o' && alternate && precisionZero) g.integer |= 1;
                break;
            case 'c':
                // C's "c" writes the int as an unsigned char. With wide units the value stays
                // within 0..255, so that byte, widened by unitsOf, can equal the formatter's unit.
                g.integer = wideUnits_ ? pick(0, 255) : signedValue();
                break;
            case 's':
                g.text = randomText();
                break;
            default:
                g.real = realValue();
                break;
        }
        return g;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int percent) { return pick(0, 99) < percent; }

    std::int64_t signedValue() {
        static const std::int32_t extremes[] = {0, 1, -1, INT_MIN, INT_MAX, INT_MIN + 1, 9, -10, 100000};
        // 40% of values come from the edge cases, and the rest are a full 32-bit draw
        // reinterpreted as int32_t.
        if (chance(40)) return extremes[pick(0, std::size(extremes) - 1)];
        return static_cast<std::int32_t>(random_());
    }

    std::int64_t unsignedValue() {
        static const std::uint32_t extremes[] = {0, 1, UINT_MAX, 0x80000000u, 7, 8, 15, 16, 0xFFFFu};
        if (chance(40)) return extremes[pick(0, std::size(extremes) - 1)];
        // The result stays non-negative in the int64_t and reaches UINT_MAX, and the later casts
        // to unsigned and uint32_t recover it exactly.
        return static_cast<std::uint32_t>(random_());
    }

    double realValue() {
        static const double extremes[] = {0.0,
                                          -0.0,
                                          1.0,
                                          -1.0,
                                          0.5,
                                          2.5,
                                          0.125,
                                          1e-300,
                                          1e300,
                                          DBL_MAX,
                                          -DBL_MAX,
                                          DBL_MIN,
                                          std::numeric_limits<double>::denorm_min(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::quiet_NaN(),
                                          123456789.0,
                                          9.999999e-5};
        if (chance(40)) return extremes[pick(0, std::size(extremes) - 1)];
        const double mantissa = std::uniform_real_distribution<double>(-10.0, 10.0)(random_);
        // ldexp multiplies by 2^e with e in -80..80, so magnitudes reach about 1.2e25 and shrink
        // toward zero, with both signs.
        return std::ldexp(mantissa, pick(-80, 80));
    }

    std::string randomText() {
        // The length 0..20 includes empty strings. Characters are printable ASCII only, so each
        // byte maps to one unit of any width.
        std::string s(static_cast<std::size_t>(pick(0, 20)), ' ');
        for (char& c : s) c = static_cast<char>(pick(32, 126));
        return s;
    }

    std::mt19937 random_;
    bool wideUnits_;
};

// What snprintf makes of the directive with its stars and its value.
template <class V>
std::string cFormatted(const std::string& format, const std::vector<int>& stars, V value) {
    const auto print = [&](char* buffer, std::size_t size) {
        switch (stars.size()) {
            case 0:
                return std::snprintf(buffer, size, format.c_str(), value);
            case 1:
                return std::snprintf(buffer, size, format.c_str(), stars[0], value);
            default:
                return std::snprintf(buffer, size, format.c_str(), stars[0], stars[1], value);
        }
    };
    // A null buffer with size 0 makes snprintf return the needed length without writing. The
    // buffer then gets n + 1 bytes for the terminating 0, which resize drops. For example, "<%5d>"
    // of 3 gives n = 7.
    const int n = print(nullptr, 0);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    print(s.data(), s.size());
    s.resize(static_cast<std::size_t>(n));
    return s;
}

std::string cFormatted(const Generated& g, const std::string& format) {
    switch (g.conversion) {
        case 'd':
        case 'i':
        case 'c':
            // "c" is passed as int, the type a char argument promotes to in a variadic call.
            return cFormatted(format, g.stars, static_cast<int>(g.integer));
        case 's':
            return cFormatted(format, g.stars, g.text.c_str());
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            return cFormatted(format, g.stars, g.real);
        default:
            // The remaining conversions, o, u, x and X, narrow the stored value back to its 32-bit
            // unsigned form.
            return cFormatted(format, g.stars, static_cast<unsigned>(g.integer));
    }
}

// Builds the formatter's result for the same directive. The '*' values become Int arguments first,
// then the value in the kind matching cFormatted's cast. The zero-terminated text buffer is built
// for every conversion but only used by "s", and it stays alive until format returns.
template <CodeUnit T>
std::unique_ptr<String<T>> ourFormatted(const Generated& g, const std::string& format) {
    Formatter<T> f;
    f.setFormat(stringOf<T>(format));
    for (const int star : g.stars) f.addArg(FmtArg<T>(static_cast<std::int32_t>(star)));
    std::vector<T> text = unitsOf<T>(g.text);
    text.push_back(T(0));
    switch (g.conversion) {
        case 'd':
        case 'i':
        case 'c':
            f.addArg(FmtArg<T>(static_cast<std::int32_t>(g.integer)));
            break;
        case 's':
            f.addArg(FmtArg<T>(static_cast<const T*>(text.data())));
            break;
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            f.addArg(FmtArg<T>(g.real));
            break;
        default:
            f.addArg(FmtArg<T>(static_cast<std::uint32_t>(g.integer)));
            break;
    }
    return f.format(true);
}

template <class T>
class FormatterDifferentialTest : public ::testing::Test {};
TYPED_TEST_SUITE(FormatterDifferentialTest, UnitTypes);

TYPED_TEST(FormatterDifferentialTest, AgreesWithTheCLibrary) {
    using T = TypeParam;
    // Adding sizeof(T) gives each width its own sequence from the one announced seed.
    // RUZ_TEST_SEED replays all of them together.
    const unsigned seed = announcedTestSeed() + sizeof(T);
    // Only widths above one byte get the restricted "c" values.
    DirectiveGenerator generator(seed, sizeof(T) > 1);
    int failures = 0;
    for (int i = 0; i < directivesPerWidth && failures < 10; ++i) {
        const Generated g = generator.next();
        // The brackets keep leading and trailing padding visible both in the comparison and in
        // failure messages.
        const std::string format = "<" + g.directive + ">";
        const std::vector<T> expected = unitsOf<T>(cFormatted(g, format));
        const formattest::Outcome<T> got =
            formattest::outcomeOf<T>([&] { return ourFormatted<T>(g, format); });
        // An FmtException code is the variant's other alternative, so any exception raised by the
        // formatter counts as a mismatch.
        if (got != formattest::Outcome<T>(expected)) {
            ++failures;
            ADD_FAILURE() << "directive " << g.directive << " (seed " << testSeed() << ", number " << i
                          << "): got " << formattest::describe<T>(got) << ", expected "
                          << formattest::describe<T>(expected);
        }
    }
}

}  // namespace
}  // namespace RUZ
