#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>
#include <string>
#include <type_traits>
#include <vector>

#include "format_test_support.h"
#include "ruz/base/formatter.h"

namespace RUZ {
namespace {

using namespace formattest;
using flowtest::UnitTypes;
using flowtest::WideUnitTypes;

constexpr std::int32_t Missing = FmtException::MissingArgument;
constexpr std::int32_t WrongKind = FmtException::WrongArgumentKind;
constexpr std::int32_t Unknown = FmtException::UnknownConversion;
constexpr std::int32_t TooLarge = FmtException::WidthOrPrecisionTooLarge;

// One formatting: a format, its arguments, and the text or the FmtException
// code it must give.
struct Case {
    std::string format;
    std::vector<Arg> args;
    std::string text;
    std::optional<std::int32_t> code;
};

Case gives(std::string format, std::vector<Arg> args, std::string text) {
    return {std::move(format), std::move(args), std::move(text), std::nullopt};
}

Case raises(std::string format, std::vector<Arg> args, std::int32_t code) {
    return {std::move(format), std::move(args), {}, code};
}

template <CodeUnit T>
void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Outcome<T> expected = c.code ? failure<T>(*c.code) : text<T>(c.text);
        const Outcome<T> got = formatted<T>(c.format, c.args);
        EXPECT_EQ(got, expected) << "format \"" << c.format << "\": got " << describe<T>(got) << ", expected "
                                 << describe<T>(expected);
    }
}

// The string the C runtime makes of one floating-point directive.
std::string runtimeText(const char* cFormat, double v) {
    const int n = std::snprintf(nullptr, 0, cFormat, v);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), cFormat, v);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

template <class T>
class FormatterTest : public ::testing::Test {};
TYPED_TEST_SUITE(FormatterTest, UnitTypes);

template <class T>
class WideFormatterTest : public ::testing::Test {};
TYPED_TEST_SUITE(WideFormatterTest, WideUnitTypes);

TYPED_TEST(FormatterTest, EachConstructorSetsItsKindAndValue) {
    using T = TypeParam;
    using A = FmtArg<T>;
    const T text[] = {T('a'), T(0)};
    const String<T> s;
    std::int32_t counter = 0;
    const int constant = 0;

    EXPECT_EQ(A(static_cast<const void*>(&s)).kind, A::Pointer);
    EXPECT_EQ(A(&constant).kind, A::Pointer);  // a const int cannot be stored into
    EXPECT_EQ(A(std::int8_t(-23)).kind, A::Char);
    EXPECT_EQ(A(std::int8_t(-23)).value.int8, -23);
    EXPECT_EQ(A(std::uint8_t(0xE9)).kind, A::UChar);
    EXPECT_EQ(A(std::uint8_t(0xE9)).value.uint8, 0xE9);
    EXPECT_EQ(A(std::int16_t(-300)).kind, A::Short);
    EXPECT_EQ(A(std::int16_t(-300)).value.int16, -300);
    EXPECT_EQ(A(std::uint16_t(60000)).kind, A::UShort);
    EXPECT_EQ(A(std::uint16_t(60000)).value.uint16, 60000);
    EXPECT_EQ(A(-7).kind, A::Int);
    EXPECT_EQ(A(-7).value.int32, -7);
    EXPECT_EQ(A('x').kind, A::Int);  // a character promotes to int, as in a variable argument list
    EXPECT_EQ(A(7u).kind, A::UInt);
    EXPECT_EQ(A(7u).value.uint32, 7u);
    if constexpr (sizeof(long) == 4) {  // Windows: long and unsigned long are 32-bit integers
        EXPECT_EQ(A(-7l).kind, A::Int);
        EXPECT_EQ(A(-7l).value.int32, -7);
        EXPECT_EQ(A(7ul).kind, A::UInt);
        EXPECT_EQ(A(ULong(0x12345678)).value.uint32, 0x12345678u);
    }
    EXPECT_EQ(A(text).kind, A::Text);
    EXPECT_EQ(A(text).value.text, text);
    EXPECT_EQ(A(&s).kind, A::StringObject);
    EXPECT_EQ(A(&s).value.string, &s);
    EXPECT_EQ(A(2.5).kind, A::Double);
    EXPECT_EQ(A(2.5).value.float64, 2.5);
    EXPECT_EQ(A(2.5f).kind, A::Float);
    EXPECT_EQ(A(2.5f).value.float32, 2.5f);
    EXPECT_EQ(A(&counter).kind, A::CountPointer);
    EXPECT_EQ(A(&counter).value.counter, &counter);
    static_assert(sizeof(typename A::Value) == 8);
}

// The integer family against the C library's rules, flags and padding.
TYPED_TEST(FormatterTest, IntegerConversions) {
    expectCases<TypeParam>({
        gives("%d|%5d|%-5d|%05d|%+d|% d", std::vector<Arg>(6, intArg(42)), "42|   42|42   |00042|+42| 42"),
        gives("%d|%5d|%-5d|%05d|%+d|% d", std::vector<Arg>(6, intArg(-42)), "-42|  -42|-42  |-0042|-42|-42"),
        gives("%.0d|%3.0d|%5.3d|%-5.3d|%05.3d", {intArg(0), intArg(0), intArg(7), intArg(7), intArg(7)},
              "|   |  007|007  |  007"),
        gives("%+.0d|% 05d|%+ d|%-05d|", {intArg(0), intArg(42), intArg(5), intArg(42)}, "+| 0042|+5|42   |"),
        gives("%d %i %d", {intArg(INT_MIN), intArg(INT_MAX), intArg(0)}, "-2147483648 2147483647 0"),
        gives("%012d|%.12d", {intArg(INT_MIN), intArg(INT_MIN)}, "-02147483648|-002147483648"),
        gives("%u %o %x %X", {uintArg(UINT_MAX), uintArg(UINT_MAX), uintArg(UINT_MAX), uintArg(0xABCDEFu)},
              "4294967295 37777777777 ffffffff ABCDEF"),
        gives("%#o|%#06o|%#x|%#06X|%#x|%#o",
              {uintArg(8), uintArg(8), uintArg(255), uintArg(255), uintArg(0), uintArg(0)},
              "010|000010|0xff|0X00FF|0|0"),
        gives("%#.5o|%#.1o|%#.0o|%#8.3x", {uintArg(8), uintArg(8), uintArg(0), uintArg(10)},
              "00010|010||   0x00a"),
        // Zeros before the width pad with zeros also after '#'; other flags
        // out of order end the directive.
        gives("%#08x|%#0*x|%-#5o|%#00d", {uintArg(255), intArg(8), uintArg(255), uintArg(8), intArg(3)},
              "0x0000ff|0x0000ff|010  |3"),
        raises("%#0-5x", {uintArg(1)}, Unknown),
        // Flags a conversion does not name are ignored.
        gives("%+u|% x|%#d|%#u|%+5o", {uintArg(5), uintArg(5), intArg(5), uintArg(5), uintArg(8)},
              "5|5|5|5|   10"),
    });
}

// A width or precision above 2^31 - 1 is refused before anything is
// padded, whatever 32 bits would make of its digits, in every conversion;
// the largest one that fits is taken where it costs no padding. Only a
// directive that is expanded is refused: one cut off by the end of the
// format still shows nothing.
TYPED_TEST(FormatterTest, WidthsAndPrecisionsAbove31BitsAreRefused) {
    expectCases<TypeParam>({
        raises("%4294967196d|", {intArg(7)}, TooLarge),  // 32 bits make it -100
        raises("%4294967298d", {intArg(7)}, TooLarge),   // 32 bits make it 2
        raises("%.4294967295d", {intArg(7)}, TooLarge),  // 32 bits make it -1
        raises("%.4294967295s", {textArg("ab")}, TooLarge),
        raises("%99999999999999999999x", {uintArg(7)}, TooLarge),
        raises("ab%2147483648d", {intArg(7)}, TooLarge),
        raises("%-2147483648s", {textArg("ab")}, TooLarge),
        raises("%2147483648c", {intArg('x')}, TooLarge),
        raises("%2147483648p", {pointerArg(1)}, TooLarge),
        raises("%2147483648f", {doubleArg(1.5)}, TooLarge),
        raises("%.2147483648e", {doubleArg(1.5)}, TooLarge),
        raises("%2147483648n", {counterArg()}, TooLarge),
        raises("%2147483648%", {}, TooLarge),
        // A '*' width of -2^31 has no magnitude that fits.
        raises("%*d", {intArg(INT_MIN), intArg(7)}, TooLarge),
        raises("%-*s", {intArg(INT_MIN), textArg("ab")}, TooLarge),
        raises("%*f", {intArg(INT_MIN), doubleArg(1.5)}, TooLarge),
        raises("%{2}*c", {intArg('x'), intArg(INT_MIN)}, TooLarge),
        // Refused before the conversion and its argument are looked at,
        // after the stars took theirs.
        raises("%2147483648k", {intArg(1)}, TooLarge),
        raises("%2147483648d", {}, TooLarge),
        raises("%2147483648.*d", {}, Missing),
        // The largest that fit, and the cases that stay as they were.
        gives("%.2147483647s|%.*s|%2147483647%|%-2147483647%",
              {textArg("ab"), intArg(INT_MAX), textArg("cd")}, "ab|cd|%|%"),
        gives("%*%|%*%|%.*d", {intArg(INT_MAX), intArg(-INT_MAX), intArg(INT_MIN), intArg(7)}, "%|%|7"),
        gives("%.00000000000000000000003d|%000000000000000000000004d", {intArg(7), intArg(7)}, "007|0007"),
        gives("ab%2147483648", {}, "ab"),
        gives("ab%.4294967296", {}, "ab"),
        gives("ab%*", {intArg(INT_MIN)}, "ab"),
    });
}

TYPED_TEST(FormatterTest, PointerConversionPrintsTheWholeValue) {
    std::vector<Case> cases = {
        gives("%p|%08p|%-8p|%p",
              {pointerArg(0), pointerArg(0x1234), pointerArg(0xab), pointerArg(0xdeadbeef)},
              "0x0|0x001234|0xab    |0xdeadbeef"),
        gives("%+ #p|%.6p", {pointerArg(0x10), pointerArg(0x10)}, "0x10|0x000010"),
    };
    if constexpr (sizeof(void*) == 8)
        cases.push_back(gives("%p", {pointerArg(static_cast<std::uintptr_t>(0x123456789abcdef0ull))},
                              "0x123456789abcdef0"));
    expectCases<TypeParam>(cases);
}

TYPED_TEST(FormatterTest, PointerConversionTakesEveryPointerKind) {
    using T = TypeParam;
    const T text[] = {T('a'), T(0)};
    const String<T> s;
    std::int32_t counter = 0;
    const std::pair<FmtArg<T>, const void*> pointers[] = {
        {FmtArg<T>(text), text}, {FmtArg<T>(&s), &s}, {FmtArg<T>(&counter), &counter}};
    for (const auto& [arg, pointer] : pointers) {
        Formatter<T> f;
        f.setFormat(stringOf<T>("%p"));
        f.addArg(arg);
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%llx",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
        EXPECT_EQ(contentOf(*f.format(true)), unitsOf<T>(hex));
    }
}

TYPED_TEST(FormatterTest, CharacterAndStringConversions) {
    expectCases<TypeParam>({
        gives("%05s|%.1s|%-4c|%03c|%c",
              {textArg("ab"), textArg("ab"), intArg('x'), intArg('x'), uintArg('y')}, "000ab|a|x   |00x|y"),
        gives("%s|%5s|%-5s|%.0s|%.9s|%3.1s", std::vector<Arg>(6, textArg("abc")), "abc|  abc|abc  ||abc|  a"),
        gives("%s|%.2s|%-6s|%06s", std::vector<Arg>(4, stringArg("hello")), "hello|he|hello |0hello"),
        // Precision, '+', ' ' and '#' do not touch a character.
        gives("%.0c|%+c|% #c|%1c", std::vector<Arg>(4, intArg('z')), "z|z|z|z"),
        gives("%s|%3s|", {nullText(), nullText()}, "|   |"),
        gives("[%c]", {intArg(0)}, std::string("[\0]", 3)),
    });
}

TYPED_TEST(FormatterTest, PrecisionReadsNoTextUnitBeyondIt) {
    using T = TypeParam;
    // No terminator: a read past the third unit would leave the array.
    const T unterminated[3] = {T('a'), T('b'), T('c')};
    Formatter<T> f;
    f.setFormat(stringOf<T>("%.3s|%.2s"));
    f.addArg(FmtArg<T>(static_cast<const T*>(unterminated)));
    f.addArg(FmtArg<T>(static_cast<const T*>(unterminated)));
    EXPECT_EQ(contentOf(*f.format(true)), unitsOf<T>("abc|ab"));
}

TYPED_TEST(FormatterTest, FloatingPointConversionsUseTheRuntime) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    expectCases<TypeParam>({
        gives("%.*f|%f|%5.1f|%-8.2e|%+g|%G",
              {intArg(2), doubleArg(3.14159), floatArg(1.5f), doubleArg(2.25), doubleArg(1234.5),
               doubleArg(1234.5), doubleArg(1e-10)},
              "3.14|1.500000|" + runtimeText("%5.1f", 2.25) + "|" + runtimeText("%-8.2e", 1234.5) + "|" +
                  runtimeText("%+g", 1234.5) + "|" + runtimeText("%G", 1e-10)),
        gives("%010.3f|% #.0f|%E", {doubleArg(-3.14159), doubleArg(2.0), doubleArg(0.5)},
              "-00003.142| 2.|" + runtimeText("%E", 0.5)),
        gives("%f %e", {doubleArg(infinity), doubleArg(-infinity)},
              runtimeText("%f", infinity) + " " + runtimeText("%e", -infinity)),
    });
}

// Results longer than 255 characters come out whole.
TYPED_TEST(FormatterTest, LongFloatingPointResultsAreWhole) {
    const std::string huge = runtimeText("%f", 1e300);
    ASSERT_GT(huge.size(), 300u);
    expectCases<TypeParam>({
        gives("%.300f", {doubleArg(1.0)}, "1." + std::string(300, '0')),
        gives("%400f|", {doubleArg(1.5)}, std::string(392, ' ') + "1.500000|"),
        gives("<%f>", {doubleArg(1e300)}, "<" + huge + ">"),
        gives("%-300.1e|", {doubleArg(5.0)}, runtimeText("%-300.1e", 5.0) + "|"),
        gives("%*f|", {intArg(-1000), doubleArg(0.25)}, "0.250000" + std::string(992, ' ') + "|"),
    });
}

// A negative width from '*' left-aligns with its magnitude in every
// conversion; a negative precision from '*' counts as none.
TYPED_TEST(FormatterTest, NegativeStarWidthAndPrecision) {
    expectCases<TypeParam>({
        gives("%*d|", {intArg(-5), intArg(42)}, "42   |"),
        gives("%0*d|", {intArg(-5), intArg(42)}, "42   |"),
        gives("%*x|%*s|%*c|", {intArg(-4), uintArg(255), intArg(-4), textArg("ab"), intArg(-3), intArg('x')},
              "ff  |ab  |x  |"),
        gives("%*f|", {intArg(-10), doubleArg(1.5)}, "1.500000  |"),
        gives("%.*d|%5.*d|%05.*d", {intArg(-1), intArg(7), intArg(-3), intArg(0), intArg(-3), intArg(42)},
              "7|    0|00042"),
        gives("%.*s|%.*f|%.*f",
              {intArg(-1), textArg("abc"), intArg(-1), doubleArg(1.5), intArg(0), doubleArg(1.5)},
              "abc|1.500000|" + runtimeText("%.0f", 1.5)),
        gives("%*.*d|", {intArg(6), intArg(3), intArg(-7)}, "  -007|"),
    });
}

TYPED_TEST(FormatterTest, ArgumentNumbersAndTheRunningNumber) {
    expectCases<TypeParam>({
        gives("%{2}d %{1}d", {intArg(1), intArg(2)}, "2 1"),
        gives("%*d", {intArg(5), intArg(42)}, "   42"),
        // The running number moves by one per argument used, whatever the braces said.
        gives("%{3}d %d %d", {intArg(1), intArg(2), intArg(3)}, "3 2 3"),
        gives("%{2}*d|%d", {intArg(9), intArg(4), intArg(42)}, "  42|42"),
        gives("%{3}.*f %d", {intArg(1), intArg(0), intArg(2), doubleArg(0.375)}, "0.38 2"),
        gives("%{}d|%{2d|%{1}", {intArg(1), intArg(2)}, "1|2|"),
        gives("%{4294967297}d", {intArg(8)}, "8"),  // the number wraps to 1
        gives("%d%% done, %d", {intArg(50), intArg(7)}, "50% done, 7"),
        gives("%5%|%-5%|%d", {intArg(1)}, "%|%|1"),
        raises("%{0}d", {intArg(1)}, Missing),
        raises("%{3}d", {intArg(1), intArg(2)}, Missing),
        raises("%d %d", {intArg(1)}, Missing),
        raises("%*d", {intArg(5)}, Missing),
        raises("%.*d", {intArg(5)}, Missing),
    });
}

// The format may end anywhere inside a directive: what stands there is
// dropped, but a '*' already read still needs its argument.
TYPED_TEST(FormatterTest, FormatEndingInsideADirective) {
    expectCases<TypeParam>({
        gives("abc%", {}, "abc"),
        gives("abc%-5", {}, "abc"),
        gives("%{2", {}, ""),
        gives("%{2}", {}, ""),
        gives("x%-+ 0#", {}, "x"),
        gives("%5.", {}, ""),
        gives("%5.3", {}, ""),
        gives("%d%*", {intArg(1), intArg(3)}, "1"),
        gives("%.*", {intArg(3)}, ""),
        raises("%*", {}, Missing),
        raises("%5.*", {}, Missing),
        raises("%*", {uintArg(3)}, WrongKind),
    });
}

TYPED_TEST(FormatterTest, ConversionAndKindFailures) {
    expectCases<TypeParam>({
        raises("%0-5d", {intArg(42)}, Unknown),  // the '-' after '0' is the conversion
        raises("%+-d", {intArg(42)}, Unknown),
        raises("%k", {intArg(1)}, Unknown),
        raises("%k", {}, Missing),
        raises("%ld", {intArg(1)}, Unknown),
        raises("%hd", {}, Missing),
        raises("%d", {uintArg(1)}, WrongKind),
        raises("%i", {shortArg(1)}, WrongKind),
        raises("%u", {intArg(1)}, WrongKind),
        raises("%x", {ucharArg(1)}, WrongKind),
        raises("%s", {pointerArg(0x10)}, WrongKind),
        raises("%s", {intArg(1)}, WrongKind),
        raises("%f", {intArg(1)}, WrongKind),
        raises("%g", {textArg("1")}, WrongKind),
        raises("%n", {intArg(1)}, WrongKind),
        raises("%p", {uintArg(1)}, WrongKind),
        raises("%c", {textArg("a")}, WrongKind),
        raises("%c", {doubleArg(65)}, WrongKind),
        raises("%*d", {doubleArg(5), intArg(1)}, WrongKind),
        raises("%.*d", {uintArg(5), intArg(1)}, WrongKind),
        // Checks come when a directive uses an argument, not before.
        gives("%{2}d", {doubleArg(1), intArg(2)}, "2"),
    });
}

// The greater-than-126 test comes before the argument lookup; for 8-bit
// units it is signed, so 128 to 255 are looked up first and then refused.
TYPED_TEST(FormatterTest, ConversionUnitsAbove126) {
    constexpr bool eightBit = std::is_same_v<TypeParam, char>;
    expectCases<TypeParam>({
        raises("%\x7f", {}, Unknown),
        raises("%\x7f", {intArg(1)}, Unknown),
        raises("%\x80", {}, eightBit ? Missing : Unknown),
        raises("%\xe4", {}, eightBit ? Missing : Unknown),
        raises("%\xe4", {intArg(1)}, Unknown),
        raises("%~", {}, Missing),
        raises("%~", {intArg(1)}, Unknown),
    });
}

// Units beyond 8 bits are never taken for the ASCII characters of their low
// byte: plain text passes unchanged, and no such unit is a digit, a flag, a
// brace or a conversion.
TYPED_TEST(WideFormatterTest, WideUnitsAreTheirOwnValues) {
    using T = TypeParam;
    const auto wide = [](char c) { return static_cast<T>(0x100 + static_cast<unsigned char>(c)); };
    const std::vector<Arg> one = {intArg(5)};
    EXPECT_EQ(formattedUnits<T>(std::basic_string<T>{wide('%'), T('%'), T('d'), T(0x263A)}, one),
              Outcome<T>(std::vector<T>{wide('%'), T('5'), T(0x263A)}));
    EXPECT_EQ(formattedUnits<T>(std::basic_string<T>{T('%'), wide('d')}, one), failure<T>(Unknown));
    EXPECT_EQ(formattedUnits<T>(std::basic_string<T>{T('%'), wide('-'), T('d')}, one), failure<T>(Unknown));
    EXPECT_EQ(formattedUnits<T>(std::basic_string<T>{T('%'), wide('5'), T('d')}, one), failure<T>(Unknown));
    EXPECT_EQ(formattedUnits<T>(std::basic_string<T>{T('%'), T('{'), wide('2'), T('}'), T('d')}, one),
              failure<T>(Unknown));

    const T wideText[] = {T(0x3B1), T('b'), T(0xFFFF), T(0)};
    Formatter<T> f;
    f.setFormat(stringOf<T>("%s|%.2s"));
    f.addArg(FmtArg<T>(static_cast<const T*>(wideText)));
    f.addArg(FmtArg<T>(static_cast<const T*>(wideText)));
    EXPECT_EQ(contentOf(*f.format(true)),
              (std::vector<T>{T(0x3B1), T('b'), T(0xFFFF), T('|'), T(0x3B1), T('b')}));
}

// "c" narrows or widens its argument to one unit, each kind with its own
// signedness.
TYPED_TEST(FormatterTest, CharacterUnitOfEveryKind) {
    using T = TypeParam;
    struct Row {
        Arg arg;
        std::uint32_t unit8, unit16, unit32;
    };
    const Row rows[] = {
        {charArg(static_cast<std::int8_t>(0xE9)), 0xE9, 0xFFE9, 0xFFFFFFE9},
        {ucharArg(0xE9), 0xE9, 0x00E9, 0x000000E9},
        {shortArg(static_cast<std::int16_t>(0x8000)), 0x00, 0x8000, 0xFFFF8000},
        {shortArg(0x1241), 0x41, 0x1241, 0x00001241},
        {ushortArg(0x8000), 0x00, 0x8000, 0x00008000},
        {intArg(0x141), 0x41, 0x0141, 0x00000141},
        {intArg(-2), 0xFE, 0xFFFE, 0xFFFFFFFE},
        {uintArg(0x12345678), 0x78, 0x5678, 0x12345678},
    };
    for (const Row& r : rows) {
        const std::uint32_t expected = sizeof(T) == 1 ? r.unit8 : sizeof(T) == 2 ? r.unit16 : r.unit32;
        EXPECT_EQ(formatted<T>("%c", {r.arg}), Outcome<T>(std::vector<T>{static_cast<T>(expected)}))
            << "kind " << r.arg.kind << " value " << r.arg.integer;
    }
}

TYPED_TEST(FormatterTest, CountStoresTheUnitsSoFar) {
    using T = TypeParam;
    Materialized<T> m({counterArg(), intArg(12345), counterArg(), counterArg(), counterArg()});
    Formatter<T> f;
    f.setFormat(stringOf<T>("ab%ncd%-7d%n|%{5}n"));
    for (const FmtArg<T>& a : m.args()) f.addArg(a);
    EXPECT_EQ(contentOf(*f.format(true)), unitsOf<T>("abcd12345  |"));
    EXPECT_EQ(m.counter(0), 2);
    EXPECT_EQ(m.counter(1), 11);
    EXPECT_EQ(m.counter(2), -1);  // skipped by the braces
    EXPECT_EQ(m.counter(3), 12);

    Formatter<T> null;
    null.setFormat(stringOf<T>("x%n"));
    null.addArg(FmtArg<T>(static_cast<std::int32_t*>(nullptr)));
    EXPECT_EQ(contentOf(*null.format(true)), unitsOf<T>("x"));
}

TYPED_TEST(FormatterTest, FormatWithAndWithoutClearing) {
    using T = TypeParam;
    Formatter<T> f;
    f.setFormat(stringOf<T>("<%d>"));
    f.addArg(FmtArg<T>(7));
    EXPECT_EQ(contentOf(*f.format(false)), unitsOf<T>("<7>"));
    EXPECT_EQ(contentOf(*f.format(false)), unitsOf<T>("<7>"));
    EXPECT_EQ(contentOf(*f.format(true)), unitsOf<T>("<7>"));
    EXPECT_EQ(contentOf(*f.format(false)), unitsOf<T>(""));

    // Arguments added after the clearing are numbered from 1 again.
    f.setFormat(stringOf<T>("%d"));
    f.addArg(FmtArg<T>(8));
    EXPECT_EQ(contentOf(*f.format(true)), unitsOf<T>("8"));
}

TYPED_TEST(FormatterTest, FormatIsACopy) {
    using T = TypeParam;
    String<T> text = stringOf<T>("a%d");
    Formatter<T> f;
    f.setFormat(text);
    text.append(T('!'));
    f.addArg(FmtArg<T>(1));
    EXPECT_EQ(contentOf(*f.format(true)), unitsOf<T>("a1"));
}

// A failed expansion keeps format and arguments, so that more arguments
// can make it succeed; no partial text reaches the caller.
TYPED_TEST(FormatterTest, FailureKeepsFormatAndArguments) {
    using T = TypeParam;
    Formatter<T> f;
    f.setFormat(stringOf<T>("%d %d"));
    f.addArg(FmtArg<T>(1));
    EXPECT_EQ(outcomeOf<T>([&] { return f.format(true); }), failure<T>(Missing));
    f.addArg(FmtArg<T>(2));
    EXPECT_EQ(contentOf(*f.format(true)), unitsOf<T>("1 2"));

    f.setFormat(stringOf<T>("%u"));
    f.addArg(FmtArg<T>(1));
    EXPECT_EQ(outcomeOf<T>([&] { return f.format(true); }), failure<T>(WrongKind));
    f.reset();
    f.setFormat(stringOf<T>("%d."));
    f.addArg(FmtArg<T>(3));
    EXPECT_EQ(contentOf(*f.format(true)), unitsOf<T>("3."));
}

TEST(FormatterFailure, RaisedFromTheFormatterSource) {
    Formatter<char> f;
    f.setFormat(stringOf<char>("%q"));
    f.addArg(FmtArg<char>(1));
    try {
        f.format(true);
        FAIL() << "nothing raised";
    } catch (const FmtException& e) {
        EXPECT_STREQ(e.file, "ruz/base/formatter");
        EXPECT_GT(e.line, 0);
        EXPECT_EQ(e.code, FmtException::UnknownConversion);
    }
}

}  // namespace
}  // namespace RUZ
