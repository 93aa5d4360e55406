// The floating-point conversions against the C runtime's snprintf, which
// they must match byte for byte: the formatter makes most of them itself
// and leaves the rest to the runtime. A million random directives of "e",
// "E", "f", "g" and "G" with random flags, widths (digits and '*') and
// precisions from 0 to 40, over values chosen where conversions go wrong:
// subnormals, values halfway between two results and their neighbours,
// powers of ten and theirs, integers, ordinary values of every size,
// infinities and NaNs of both signs, zeros. Then the cases where the runtime
// departs from its defaults: another rounding mode, another decimal point.
// The seed is printed; RUZ_TEST_SEED repeats a run.

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ruz/base/formatter.h"
#include "test_seed.h"

namespace RUZ {
namespace {

using testseed::announcedTestSeed;
using testseed::testSeed;

constexpr int directives = 1000000;

// One directive with its '*' arguments and its value.
struct Case {
    char directive[32];
    int stars[2];
    int starCount = 0;
    double value = 0;
};

class CaseGenerator {
public:
    explicit CaseGenerator(unsigned seed) : random_(seed) {
        // Exact powers of ten from the runtime's own reading of "1eK".
        for (int k = -323; k <= 308; ++k)
            powersOfTen_.push_back(std::strtod(("1e" + std::to_string(k)).c_str(), nullptr));
    }

    Case next() {
        static const char conversions[] = "eEfgG";
        Case c;
        const char conversion = conversions[below(5)];
        char* p = c.directive;
        *p++ = '%';
        // The formatter takes flags in this order only.
        if (chance(25)) *p++ = '-';
        if (chance(25)) *p++ = '+';
        if (chance(25)) *p++ = ' ';
        if (chance(25)) *p++ = '0';
        if (chance(20)) *p++ = '#';
        const unsigned widthForm = below(10);
        if (widthForm >= 3 && widthForm < 9) {
            p += std::snprintf(p, 4, "%u", 1 + below(60));
        } else if (widthForm == 9) {
            *p++ = '*';
            c.stars[c.starCount++] = static_cast<int>(below(121)) - 60;
        }
        // The precision the value is chosen for; the default when none is
        // given or a '*' gives a negative one.
        int precision = 6;
        const unsigned precisionForm = below(20);
        if (precisionForm < 3) {
        } else if (precisionForm == 3) {
            *p++ = '.';
            precision = 0;
        } else if (precisionForm == 4) {
            *p++ = '.';
            *p++ = '*';
            const int star = static_cast<int>(below(46)) - 5;
            c.stars[c.starCount++] = star;
            if (star >= 0) precision = star;
        } else {
            precision = static_cast<int>(below(41));
            p += std::snprintf(p, 4, ".%d", precision);
        }
        *p++ = conversion;
        *p = '\0';
        c.value = value(conversion, precision);
        return c;
    }

private:
    unsigned below(unsigned n) { return static_cast<unsigned>(random_() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    double signed_(double v) { return chance(50) ? -v : v; }

    double value(char conversion, int precision) {
        switch (below(20)) {
            case 0:
            case 1:
                return std::bit_cast<double>(random_());  // anything, NaNs and infinities included
            case 2:
            case 3:
                return signed_(
                    std::bit_cast<double>(random_() & ((std::uint64_t{1} << 52) - 1)));  // subnormal
            case 4:
            case 5:
            case 6:
                return signed_(halfway(conversion, precision));
            case 7:
            case 8: {
                const double h = halfway(conversion, precision);
                return signed_(std::nextafter(h, chance(50) ? 0.0 : HUGE_VAL));
            }
            case 9:
            case 10: {
                const double power = powersOfTen_[below(static_cast<unsigned>(powersOfTen_.size()))];
                const unsigned side = below(3);
                return signed_(side == 0 ? power : std::nextafter(power, side == 1 ? 0.0 : HUGE_VAL));
            }
            case 11: {
                const std::uint64_t integer = random_() >> below(64);
                return signed_(static_cast<double>(integer));
            }
            case 12: {
                static const double special[] = {0.0,     HUGE_VAL, std::numeric_limits<double>::quiet_NaN(),
                                                 DBL_MAX, DBL_MIN,  std::numeric_limits<double>::denorm_min(),
                                                 0.5,     1.0,      9.5,
                                                 99.5,    999999.5, 0.05,
                                                 0.95};
                return signed_(special[below(std::size(special))]);
            }
            default: {
                // Ordinary values of every size, the smaller more often.
                const double mantissa = 1.0 + static_cast<double>(random_() >> 11) * 0x1p-53;
                const int exponent =
                    chance(70) ? static_cast<int>(below(141)) - 70 : static_cast<int>(below(2046)) - 1022;
                return signed_(std::ldexp(mantissa, exponent));
            }
        }
    }

    // A value whose exact decimal expansion ends in a 5 right after the
    // last digit the conversion shows, so that it lies halfway between two
    // results: an odd number of halves of the last decimal place for "f",
    // an integer ending in 5 one digit beyond the shown ones otherwise.
    double halfway(char conversion, int precision) {
        if (conversion == 'f') {
            const std::uint64_t odd = (random_() >> (11 + below(40))) | 1;
            // odd / 2^(p+1) = odd * 5^(p+1) / 10^(p+1) ends in 5 at place p+1.
            return std::ldexp(static_cast<double>(odd), -(precision + 1));
        }
        // "e" shows precision + 1 digits, "g" precision (at least 1).
        int shown = conversion == 'e' || conversion == 'E' ? precision + 1 : std::max(precision, 1);
        shown = std::min(shown, 15);
        std::uint64_t digits = 1 + random_() % 9;
        for (int i = 1; i < shown; ++i) digits = digits * 10 + random_() % 10;
        const double integer = static_cast<double>(digits * 10 + 5);
        // A power of two keeps the 5 last: integer * 2^-k = integer * 5^k / 10^k.
        return chance(50) ? integer : std::ldexp(integer, -static_cast<int>(below(8)));
    }

    std::mt19937_64 random_;
    std::vector<double> powersOfTen_;
};

// The runtime's text of a case.
std::string runtimeText(const Case& c, char* buffer, std::size_t size) {
    int n;
    switch (c.starCount) {
        case 0:
            n = std::snprintf(buffer, size, c.directive, c.value);
            break;
        case 1:
            n = std::snprintf(buffer, size, c.directive, c.stars[0], c.value);
            break;
        default:
            n = std::snprintf(buffer, size, c.directive, c.stars[0], c.stars[1], c.value);
            break;
    }
    return std::string(buffer, static_cast<std::size_t>(n));
}

// The formatter's text of a case, through a formatter used for many.
std::string ourText(Formatter<char>& f, String<char>& format, const Case& c) {
    format.assign(c.directive);
    f.setFormat(format);
    for (int i = 0; i < c.starCount; ++i) f.addArg(FmtArg<char>(static_cast<std::int32_t>(c.stars[i])));
    f.addArg(FmtArg<char>(c.value));
    const std::unique_ptr<String<char>> text = f.format(true);
    return std::string(text->data(), text->length());
}

std::string describe(const Case& c) {
    char bits[40];
    std::snprintf(bits, sizeof bits, "%016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(c.value)));
    std::string s = std::string(c.directive) + " of the double 0x" + bits;
    for (int i = 0; i < c.starCount; ++i) s += ", star " + std::to_string(c.stars[i]);
    return s;
}

TEST(FormatterFloatingTest, AMillionConversionsAgreeWithTheRuntime) {
    CaseGenerator generator(announcedTestSeed());
    Formatter<char> f;
    String<char> format;
    // The longest text: the 309 integer digits of DBL_MAX, 40 decimals, a
    // sign and a point, or a width of at most 60.
    char buffer[512];
    int failures = 0;
    for (int i = 0; i < directives && failures < 10; ++i) {
        const Case c = generator.next();
        const std::string expected = runtimeText(c, buffer, sizeof buffer);
        const std::string got = ourText(f, format, c);
        if (got != expected) {
            ++failures;
            ADD_FAILURE() << describe(c) << " (seed " << testSeed() << ", number " << i << "): got \"" << got
                          << "\", expected \"" << expected << "\"";
        }
    }
}

// Formats each of `values` under each of `directives` and compares.
void expectRuntimeTexts(const std::vector<const char*>& directives, const std::vector<double>& values,
                        const std::string& where) {
    Formatter<char> f;
    String<char> format;
    char buffer[512];
    for (const char* directive : directives) {
        for (const double v : values) {
            Case c;
            std::snprintf(c.directive, sizeof c.directive, "%s", directive);
            c.value = v;
            EXPECT_EQ(ourText(f, format, c), runtimeText(c, buffer, sizeof buffer))
                << describe(c) << " " << where;
        }
    }
}

const std::vector<const char*> tieDirectives = {"%.2f", "%.0f", "%.1e",    "%.0E",
                                                "%.2g", "%G",   "%+08.3f", "%#.0f"};
const std::vector<double> ties = {0.125,  -0.125,  2.5, -2.5, 3.5,  0.375,
                                  1234.5, 1.25e-5, 9.5, 0.0,  -0.0, 1e300};

// Another rounding mode: the runtime follows it, so the formatter leaves
// these to the runtime.
TEST(FormatterFloatingTest, OtherRoundingModesAgreeWithTheRuntime) {
    struct Mode {
        int mode;
        const char* name;
    };
    for (const Mode m :
         {Mode{FE_UPWARD, "upward"}, Mode{FE_DOWNWARD, "downward"}, Mode{FE_TOWARDZERO, "toward zero"}}) {
        ASSERT_EQ(std::fesetround(m.mode), 0);
        expectRuntimeTexts(tieDirectives, ties, std::string("rounding ") + m.name);
        std::fesetround(FE_TONEAREST);
    }
}

// Another decimal point: the runtime writes the locale's, so the formatter
// leaves these to the runtime.
TEST(FormatterFloatingTest, AnotherDecimalPointAgreesWithTheRuntime) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8", "German", "French"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr &&
            std::strcmp(std::localeconv()->decimal_point, ".") != 0) {
            comma = name;
            break;
        }
    }
    if (comma == nullptr) {
        std::setlocale(LC_NUMERIC, before.c_str());
        GTEST_SKIP() << "no locale with another decimal point is installed";
    }
    expectRuntimeTexts(tieDirectives, ties, std::string("in the locale ") + comma);
    std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
}  // namespace RUZ
