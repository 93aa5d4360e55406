#include <gtest/gtest.h>

#include <cstdarg>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flow_test_support.h"
#include "format_test_support.h"
#include "ruz/base/textfilter.h"

namespace RUZ {
namespace {

using flowtest::BlockCollectingOFlow;
using flowtest::CollectingOFlow;
using flowtest::raises;
using flowtest::testFlowFile;
using flowtest::unitsOf;

// A writer that overrides the formatter's format and the block write, so
// that formatted writes take the road through the formatter's argument list
// and the virtual operations; it counts the calls and changes nothing.
template <CodeUnit T>
class DerivedWriter : public TextWriter<T> {
public:
    using TextWriter<T>::TextWriter;

    std::unique_ptr<String<T>> format(bool clear) override {
        ++formats;
        return TextWriter<T>::format(clear);
    }
    void writeUnits(unsigned n, const T* src, unsigned& done) override {
        ++unitWrites;
        TextWriter<T>::writeUnits(n, src, done);
    }

    int formats = 0;
    int unitWrites = 0;
};

template <CodeUnit U, template <class> class W>
struct Setup {
    using Unit = U;
    using Writer = W<U>;
};

using Setups = ::testing::Types<Setup<char, TextWriter>, Setup<unsigned short, TextWriter>,
                                Setup<ULong, TextWriter>, Setup<char, DerivedWriter>,
                                Setup<unsigned short, DerivedWriter>, Setup<ULong, DerivedWriter>>;

// 0-ended units of type T, for formats and texts.
template <CodeUnit T>
std::vector<T> z(std::string_view s) {
    std::vector<T> units = unitsOf<T>(s);
    units.push_back(T(0));
    return units;
}

template <class S>
class TextWriterTest : public ::testing::Test {
protected:
    using T = typename S::Unit;

    // printf with an 8-bit format made into units of T.
    template <class... Args>
    std::int32_t print(std::string_view format, Args... args) {
        return writer.printf(z<T>(format).data(), args...);
    }

    // The FmtException code of a printf, or -1.
    template <class... Args>
    std::int32_t fmtCode(std::string_view format, Args... args) {
        try {
            print(format, args...);
        } catch (const FmtException& e) {
            return e.code;
        }
        return -1;
    }

    std::vector<T> written() const { return sink.units(); }
    std::vector<T> u(std::string_view s) const { return unitsOf<T>(s); }

    BlockCollectingOFlow<T> sink;
    typename S::Writer writer{&sink};
};
TYPED_TEST_SUITE(TextWriterTest, Setups);

TYPED_TEST(TextWriterTest, FormattedWriteIsOneBlock) {
    EXPECT_EQ(this->print("%dx", 5), 2);
    EXPECT_EQ(this->written(), this->u("5x"));
    EXPECT_EQ(this->sink.blockWrites(), 1u);

    EXPECT_EQ(this->print(""), 0);
    EXPECT_EQ(this->sink.blockWrites(), 2u);

    EXPECT_EQ(
        this->print("[%5s|%-4d|%x|%.2f|%c]", z<typename TestFixture::T>("ab").data(), 42, 255u, 2.5, 'q'),
        22);
    EXPECT_EQ(this->sink.blockWrites(), 3u);
    EXPECT_EQ(this->sink.unitWrites(), 0u);
    EXPECT_EQ(this->written(), this->u("5x[   ab|42  |ff|2.50|q]"));
    EXPECT_EQ(this->sink.flushes(), 0u);
}

// Every conversion of the table takes its own type from the list, and the
// last argument still lands in its place.
TYPED_TEST(TextWriterTest, EachConversionTakesItsType) {
    using T = typename TestFixture::T;
    std::int32_t count = -1;
    const void* pointer = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0xbeef));
    const std::int32_t n = this->print("%c%d%i%o%u%x%X%e%E%f%g%G%s%p%n|%d%%", 'A', -1, 2, 8u, 9u, 255u, 255u,
                                       1.5, 2.5, 0.25, 100.0, 1e-7, z<T>("str").data(), pointer, &count, 77);
    char floats[128];
    std::snprintf(floats, sizeof floats, "%e%E%f%g%G", 1.5, 2.5, 0.25, 100.0, 1e-7);
    const std::string expected = std::string("A-12109ffFF") + floats + "str0xbeef|77%";
    EXPECT_EQ(this->written(), this->u(expected));
    EXPECT_EQ(n, static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(count, static_cast<std::int32_t>(expected.size()) - 4);
}

TYPED_TEST(TextWriterTest, StarsTakeIntsInTheirOrder) {
    using T = typename TestFixture::T;
    // Width, precision, value: three ints, then the next directive's.
    this->print("%*.*d|%d|", 6, 3, 7, 8);
    this->print("%*d|%.*s|%*.*f|%d", -4, 1, 3, z<T>("abcdef").data(), 8, 2, 3.14159, 9);
    EXPECT_EQ(this->written(), this->u("   007|8|1   |abc|    3.14|9"));
}

TYPED_TEST(TextWriterTest, ScanFollowsTheFlagOrder) {
    EXPECT_EQ(this->print("%-+d|%d", 5, 6), 4);
    EXPECT_EQ(this->written(), this->u("+5|6"));
    EXPECT_EQ(this->print("%%|%5.2f", 1.0), 7);
    EXPECT_EQ(this->written(), this->u("+5|6%| 1.00"));
    EXPECT_EQ(this->sink.blockWrites(), 2u);

    // '-' after '+' is met as the conversion, 'l' is no conversion: 0 and no write.
    EXPECT_EQ(this->print("%+-d", 5), 0);
    EXPECT_EQ(this->print("%ld", 5), 0);
    EXPECT_EQ(this->print("ab%d%q", 5), 0);
    EXPECT_EQ(this->print("%\x7f", 5), 0);
    EXPECT_EQ(this->print("%\xe4", 5), 0);
    EXPECT_EQ(this->sink.blockWrites(), 2u);
}

// Arguments are taken in the order of the format; the numbers only choose
// among them afterwards.
TYPED_TEST(TextWriterTest, NumberedDirectivesTakeArgumentsInFormatOrder) {
    using T = typename TestFixture::T;
    this->print("%{2}s|%{1}s|", z<T>("first").data(), z<T>("second").data());
    this->print("%{2}d %{1}d", 1, 2);
    EXPECT_EQ(this->written(), this->u("second|first|2 1"));
    // The text pointer is argument 1 and the int argument 2, so "%{2}s" meets the int.
    EXPECT_EQ(this->fmtCode("%{2}s%{1}d", z<T>("ab").data(), 42), FmtException::WrongArgumentKind);
}

TYPED_TEST(TextWriterTest, FormatEndingInsideADirective) {
    EXPECT_EQ(this->print("ab%"), 2);
    EXPECT_EQ(this->print("%d%5.", 3), 1);
    EXPECT_EQ(this->print("%d%*", 3, 9), 1);
    EXPECT_EQ(this->written(), this->u("ab33"));
}

// Whether a formatted write completes or not, the next one starts from an
// empty argument list: "%{2}d" with one argument finds no argument 2.
TYPED_TEST(TextWriterTest, NoWriteSeesAnEarlierWritesArguments) {
    using T = typename TestFixture::T;
    const auto nextFindsNoSecond = [this] {
        return this->fmtCode("%{2}d", 5) == FmtException::MissingArgument;
    };

    this->print("%d", 1);
    EXPECT_TRUE(nextFindsNoSecond());
    EXPECT_TRUE(nextFindsNoSecond());
    EXPECT_EQ(this->print("%d%q", 1), 0);
    EXPECT_TRUE(nextFindsNoSecond());
    EXPECT_EQ(this->fmtCode("%d%{7}d", 1, 2), FmtException::MissingArgument);
    EXPECT_TRUE(nextFindsNoSecond());

    CollectingOFlow<T> full(1);
    this->writer.attach(&full);
    EXPECT_TRUE(raises(testFlowFile, IOException::WriteFailed, [this] { this->print("%d", 12); }));
    this->writer.attach(&this->sink);
    EXPECT_TRUE(nextFindsNoSecond());
    EXPECT_EQ(this->written(), this->u("1"));
}

// A width or precision above 2^31 - 1 is refused as every FmtException is:
// it leaves the write, nothing is written, and the next write starts with
// no arguments.
TYPED_TEST(TextWriterTest, WidthsAndPrecisionsAbove31BitsAreRefused) {
    using T = typename TestFixture::T;
    constexpr std::int32_t tooLarge = FmtException::WidthOrPrecisionTooLarge;
    EXPECT_EQ(this->fmtCode("ab%4294967196d|", 7), tooLarge);
    EXPECT_EQ(this->fmtCode("%d|%.4294967295d", 1, 7), tooLarge);
    EXPECT_EQ(this->fmtCode("%2147483648f", 1.5), tooLarge);
    EXPECT_EQ(this->fmtCode("%*d", INT_MIN, 7), tooLarge);
    EXPECT_EQ(this->fmtCode("%{2}d|%{1}2147483648d", 7, 8), tooLarge);
    std::int32_t count = -1;
    EXPECT_EQ(this->fmtCode("ab%.2147483648n", &count), tooLarge);
    EXPECT_EQ(count, -1);
    // A conversion outside the table, wherever it stands, comes first.
    EXPECT_EQ(this->print("%4294967196d|%q", 7), 0);
    EXPECT_EQ(this->sink.blockWrites(), 0u);
    EXPECT_EQ(this->fmtCode("%{2}d", 5), FmtException::MissingArgument);
    EXPECT_EQ(this->print("%d|%.2147483647s", 5, z<T>("ab").data()), 4);
    EXPECT_EQ(this->written(), this->u("5|ab"));
}

// Arguments a caller gave the formatter part before the write come first.
TYPED_TEST(TextWriterTest, ArgumentsAddedBeforehandComeFirst) {
    using T = typename TestFixture::T;
    this->writer.addArg(FmtArg<T>(7));
    EXPECT_EQ(this->print("%d %d", 8), 3);
    this->writer.setFormat(flowtest::stringOf<T>("ignored %d"));
    EXPECT_EQ(this->print("<%d>", 9), 3);
    EXPECT_EQ(this->written(), this->u("7 8<9>"));
    auto left = this->writer.format(false);
    EXPECT_EQ(left->length(), 0u);
}

TYPED_TEST(TextWriterTest, CountStoresUnitsOfTheWrite) {
    std::int32_t count = -1;
    this->print("abc");
    EXPECT_EQ(this->print("ab%n%d", &count, 5), 3);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(this->print("%d%n|%{1}d", 42, &count, 7), 5);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(this->print("%n", static_cast<std::int32_t*>(nullptr)), 0);
    EXPECT_EQ(this->written(), this->u("abcab542|42"));

    // A write that stops at a conversion outside the table stores no count.
    count = -1;
    EXPECT_EQ(this->print("ab%n%q", &count), 0);
    EXPECT_EQ(count, -1);
}

TYPED_TEST(TextWriterTest, AllFormsOfPrintfAndVprintf) {
    using T = typename TestFixture::T;
    auto& w = this->writer;
    const std::vector<T> counted = z<T>("%dxyz");
    EXPECT_EQ(w.printf(3u, counted.data(), 5), 2);
    const String<T> format = flowtest::stringOf<T>("<%s>");
    EXPECT_EQ(w.printf(format, z<T>("s").data()), 3);

    struct Forward {
        static std::int32_t counted(TextWriter<T>& w, unsigned count, const T* format, ...) {
            std::va_list args;
            va_start(args, format);
            const std::int32_t n = w.vprintf(count, format, args);
            va_end(args);
            return n;
        }
        static std::int32_t zeroEnded(TextWriter<T>& w, const T* format, ...) {
            std::va_list args;
            va_start(args, format);
            const std::int32_t n = w.vprintf(format, args);
            va_end(args);
            return n;
        }
        static std::int32_t string(TextWriter<T>& w, const String<T>* format, ...) {
            std::va_list args;
            va_start(args, format);
            const std::int32_t n = w.vprintf(*format, args);
            va_end(args);
            return n;
        }
    };
    EXPECT_EQ(Forward::counted(w, 2, z<T>("%c%c").data(), 'a', 'b'), 1);
    EXPECT_EQ(Forward::zeroEnded(w, z<T>("%u.%u").data(), 1u, 2u), 3);
    EXPECT_EQ(Forward::string(w, &format, z<T>("t").data()), 3);
    EXPECT_EQ(this->written(), this->u("5x<s>a1.2<t>"));
    EXPECT_EQ(this->sink.blockWrites(), 5u);

    // A counted format is taken whole, 0 units included.
    const T withZero[] = {T('a'), T(0), T('%'), T('d')};
    EXPECT_EQ(w.printf(4u, withZero, 7), 3);
    EXPECT_EQ(this->written().size(), 15u);
    EXPECT_EQ(this->written()[13], T(0));

    // A null format is empty.
    EXPECT_EQ(w.printf(static_cast<const T*>(nullptr)), 0);
    EXPECT_EQ(w.printf(4u, static_cast<const T*>(nullptr)), 0);
    EXPECT_EQ(this->sink.blockWrites(), 8u);
}

TYPED_TEST(TextWriterTest, PlainWrites) {
    using T = typename TestFixture::T;
    auto& w = this->writer;
    std::vector<T> text = z<T>("ab");
    text.insert(text.end() - 1, {T(0), T('c')});  // a, b, 0, c, 0
    w.write(text.data());
    w.write(text.data(), 0);
    w.write(text.data() + 1, 2);
    const String<T> s = flowtest::stringOf<T>("xyz");
    w.write(s);
    w.write(static_cast<const SubString<T>&>(s));
    w.write(static_cast<const T*>(nullptr));
    w.write(static_cast<const T*>(nullptr), 3);
    std::vector<T> expected = this->u("abb");
    expected.push_back(T(0));
    const std::vector<T> xyz = this->u("xyzxyz");
    expected.insert(expected.end(), xyz.begin(), xyz.end());
    EXPECT_EQ(this->written(), expected);
    EXPECT_EQ(this->sink.blockWrites(), 7u);
    EXPECT_EQ(this->sink.unitWrites(), 0u);
}

TYPED_TEST(TextWriterTest, DisconnectedWriterRaisesOnEveryWrite) {
    using T = typename TestFixture::T;
    auto& w = this->writer;
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isOpen());
    const char* filter = "ruz/base/filter";
    const int notConnected = IOException::OutputNotConnected;
    EXPECT_TRUE(raises(filter, notConnected, [&] { w.write(z<T>("a").data()); }));
    EXPECT_TRUE(raises(filter, notConnected, [&] { w.write(z<T>("a").data(), 1); }));
    EXPECT_TRUE(raises(filter, notConnected, [&] { w.write(flowtest::stringOf<T>("a")); }));
    EXPECT_TRUE(raises(filter, notConnected, [&] { w.printf(z<T>("%d").data(), 1); }));
    EXPECT_TRUE(raises(filter, notConnected, [&] { w.flush(); }));
    // Formatting comes first: its failure is what a broken format reports.
    EXPECT_EQ(this->fmtCode("%{2}d", 1), FmtException::MissingArgument);
    // A format outside the table writes nothing, so nothing fails.
    EXPECT_EQ(this->print("%q"), 0);
    EXPECT_EQ(this->sink.blockWrites(), 0u);
}

TYPED_TEST(TextWriterTest, InnerFlowFailurePassesUnchanged) {
    using T = typename TestFixture::T;
    CollectingOFlow<T> full(3);
    this->writer.attach(&full);
    const auto e = flowtest::raisedBy([this] { this->print("%d", 12345); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->code, IOException::WriteFailed);
    EXPECT_STREQ(e->file, testFlowFile);
    EXPECT_EQ(full.units(), this->u("123"));
}

TYPED_TEST(TextWriterTest, LongFormattedWrites) {
    EXPECT_EQ(this->print("%100000d|%s", 1, z<typename TestFixture::T>("end").data()), 100004);
    EXPECT_EQ(this->print("%d", 2), 1);
    const auto w = this->written();
    ASSERT_EQ(w.size(), 100005u);
    EXPECT_EQ(w[99998], typename TestFixture::T(' '));
    EXPECT_EQ(w[99999], typename TestFixture::T('1'));
    EXPECT_EQ(w.back(), typename TestFixture::T('2'));
}

template <class T>
class WideTextWriterTest : public ::testing::Test {};
TYPED_TEST_SUITE(WideTextWriterTest, flowtest::WideUnitTypes);

TYPED_TEST(WideTextWriterTest, UnitsBeyondEightBits) {
    using T = TypeParam;
    BlockCollectingOFlow<T> sink;
    TextWriter<T> w(&sink);
    const T format[] = {T(0x263A), T('%'), T('s'), T('%'), T(0x164), T(0)};
    const T text[] = {T(0x3B1), T(0)};
    EXPECT_EQ(w.printf(format, text), 0);  // 0x164 is no 'd'
    const T good[] = {T(0x263A), T('%'), T('s'), T(0)};
    EXPECT_EQ(w.printf(good, text), 2);
    EXPECT_EQ(sink.units(), (std::vector<T>{T(0x263A), T(0x3B1)}));
}

TEST(DerivedTextWriter, FormattedWritesGoThroughTheVirtualOperations) {
    BlockCollectingOFlow<char> sink;
    DerivedWriter<char> w(&sink);
    w.printf("%d-%s", 4, "x");
    w.write("ab");
    EXPECT_EQ(w.formats, 1);
    EXPECT_EQ(w.unitWrites, 2);
    EXPECT_EQ(sink.units(), unitsOf<char>("4-xab"));
}

// Destroying the writer neither flushes nor closes the inner flow.
TEST(TextWriterLifetime, DestructionLeavesTheInnerFlowAlone) {
    BlockCollectingOFlow<char> sink;
    {
        TextWriter<char> w(&sink);
        w.printf("%s", "a");
    }
    EXPECT_TRUE(sink.isOpen());
    EXPECT_EQ(sink.flushes(), 0u);
    TextWriter<char> unconnected(nullptr);
    EXPECT_FALSE(unconnected.isOpen());
}

}  // namespace
}  // namespace RUZ
