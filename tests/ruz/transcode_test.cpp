// The conversions the codec filters run, without flows: tables of bytes in
// and units out, and of units in and bytes out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "ruz/base/transcode.h"

namespace RUZ {
namespace {

using namespace flowtest;

using Units32 = std::vector<ULong>;

// A case's name as a test name: its letters and digits, '_' for the rest.
const auto caseName = [](const auto& info) {
    // gtest accepts only letters, digits and '_' in parameter names, so, for example, "utf-16le"
    // becomes "utf_16le" and "past U+10FFFF" becomes "past_U_10FFFF".
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
};

// Short alias for replacementCharacter so that the table rows stay compact.
constexpr ULong fffd = replacementCharacter;

// One row is checked twice, once under OnMalformed::Replace and once under OnMalformed::Raise, and
// also by decoding into 16-bit units.
struct DecodeCase {
    std::string name;
    Encoding encoding;
    Bytes bytes;
    // When false, more bytes may follow, so a cut-off sequence stays unconsumed instead of being
    // replaced: "cut off, more to come" consumes 1 of its 3 bytes, while "cut off at the end"
    // consumes all 3 and ends in fffd.
    bool atEnd;
    // Under OnMalformed::Replace, with room for every unit:
    Units32 points;
    std::size_t consumed;
    // Under OnMalformed::Raise: the units before the first ill-formed part,
    // and that part's length (0: none).
    std::size_t pointsBeforeMalformed;
    // Counted in bytes. In "maximal prefix is one U+FFFD" the two bytes before 'A' give malformed
    // 2 under Raise, yet only one fffd under Replace.
    std::size_t malformed;
};

const std::vector<DecodeCase> decodeCases = {
    {"ascii", Encoding::Utf8, {'a', 'b', 'c'}, true, {'a', 'b', 'c'}, 3, 3, 0},
    {"two three and four bytes",
     Encoding::Utf8,
     {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80},
     true,
     {0xE9, 0x20AC, 0x1F600},
     9,
     3,
     0},
    {"overlong two bytes", Encoding::Utf8, {0xC0, 0xAF, 'x'}, true, {fffd, fffd, 'x'}, 3, 0, 1},
    {"overlong three bytes", Encoding::Utf8, {0xE0, 0x80, 0xAF}, true, {fffd, fffd, fffd}, 3, 0, 1},
    {"encoded surrogate", Encoding::Utf8, {0xED, 0xA0, 0x80}, true, {fffd, fffd, fffd}, 3, 0, 1},
    {"past U+10FFFF", Encoding::Utf8, {0xF4, 0x90, 0x80, 0x80}, true, {fffd, fffd, fffd, fffd}, 4, 0, 1},
    {"maximal prefix is one U+FFFD", Encoding::Utf8, {0xE2, 0x82, 'A'}, true, {fffd, 'A'}, 3, 0, 2},
    {"lone continuation", Encoding::Utf8, {'a', 0x80, 'b'}, true, {'a', fffd, 'b'}, 3, 1, 1},
    {"cut off, more to come", Encoding::Utf8, {'a', 0xE2, 0x82}, false, {'a'}, 1, 1, 0},
    {"cut off at the end", Encoding::Utf8, {'a', 0xE2, 0x82}, true, {'a', fffd}, 3, 1, 2},
    {"utf-16le",
     Encoding::Utf16LE,
     {'h', 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE},
     true,
     {'h', 0x20AC, 0x1F600},
     8,
     3,
     0},
    {"utf-16be",
     Encoding::Utf16BE,
     {0, 'h', 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00},
     true,
     {'h', 0x20AC, 0x1F600},
     8,
     3,
     0},
    {"unpaired low surrogate", Encoding::Utf16LE, {0x00, 0xDC, 'a', 0}, true, {fffd, 'a'}, 4, 0, 2},
    {"high surrogate then no low one", Encoding::Utf16BE, {0xD8, 0x00, 0, 'a'}, true, {fffd, 'a'}, 4, 0, 2},
    {"high surrogate waits for its pair", Encoding::Utf16LE, {'a', 0, 0x3D, 0xD8}, false, {'a'}, 2, 1, 0},
    {"high surrogate at the end", Encoding::Utf16LE, {'a', 0, 0x3D, 0xD8}, true, {'a', fffd}, 4, 1, 2},
    {"odd byte, more to come", Encoding::Utf16LE, {'a', 0, 'b'}, false, {'a'}, 2, 1, 0},
    {"odd byte at the end", Encoding::Utf16LE, {'a', 0, 'b'}, true, {'a', fffd}, 3, 1, 1},
};

class TranscodeDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TranscodeDecode, GivesTheCodePointsAndStopsAtWhatIsIllFormed) {
    const DecodeCase& c = GetParam();
    // One slot per byte plus one, so room never stops the decode and produced alone marks where
    // the output ends.
    Units32 points(c.bytes.size() + 1, 0);
    const Decoded replaced = decode(c.encoding, c.bytes.data(), c.bytes.size(), points.data(), points.size(),
                                    c.atEnd, OnMalformed::Replace);
    points.resize(replaced.produced);
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(replaced.consumed, c.consumed);
    // Replace reports nothing as malformed; each ill-formed part becomes fffd instead.
    EXPECT_EQ(replaced.malformed, 0u);

    Units32 raised(c.bytes.size() + 1, 0);
    const Decoded stopped = decode(c.encoding, c.bytes.data(), c.bytes.size(), raised.data(), raised.size(),
                                   c.atEnd, OnMalformed::Raise);
    // Raise stops before the ill-formed part: in "lone continuation" only 'a' is produced and the
    // single byte 0x80 is reported.
    EXPECT_EQ(stopped.produced, c.pointsBeforeMalformed);
    EXPECT_EQ(stopped.malformed, c.malformed);
    raised.resize(stopped.produced);
    // Whatever Raise produced must be a prefix of the Replace output.
    EXPECT_TRUE(std::equal(raised.begin(), raised.end(), c.points.begin()));
}

// The same bytes into 16-bit units are the UTF-16 form of the same points.
TEST_P(TranscodeDecode, GivesUtf16ForSixteenBitUnits) {
    const DecodeCase& c = GetParam();
    // Two 16-bit units per byte plus two leaves room for surrogate pairs, so nothing is split
    // between the buffer and kept.
    Units16 units(2 * c.bytes.size() + 2, 0);
    unsigned short kept = 0;
    const Decoded d = decode(c.encoding, c.bytes.data(), c.bytes.size(), units.data(), units.size(), c.atEnd,
                             OnMalformed::Replace, kept);
    units.resize(d.produced);
    EXPECT_EQ(units, utf16Of(CodePoints(c.points.begin(), c.points.end())));
    EXPECT_EQ(d.consumed, c.consumed);
    // With enough room no low surrogate is left over, so kept stays 0.
    EXPECT_EQ(kept, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, TranscodeDecode, ::testing::ValuesIn(decodeCases), caseName);

TEST(TranscodeDecode, StopsWhereTheRoomIsFullAndKeepsTheLowHalfOfASplitPair) {
    const Bytes bytes = {'a', 0xF0, 0x9F, 0x98, 0x80, 'b'};
    Units32 points(2, 0);
    // Room for two points holds 'a' and U+1F600; 'b' does not fit, so 1 + 4 = 5 bytes are
    // consumed.
    const Decoded full =
        decode(Encoding::Utf8, bytes.data(), bytes.size(), points.data(), 2, true, OnMalformed::Raise);
    EXPECT_EQ(full.consumed, 5u);
    EXPECT_EQ(full.produced, 2u);
    EXPECT_EQ(points, (Units32{'a', 0x1F600}));

    Units16 units(2, 0);
    unsigned short kept = 0;
    // Two 16-bit units hold 'a' and the high half 0xD83D. The low half 0xDE00 goes into kept, yet
    // all 5 bytes still count as consumed, since kept carries the rest of that character.
    const Decoded split =
        decode(Encoding::Utf8, bytes.data(), bytes.size(), units.data(), 2, true, OnMalformed::Raise, kept);
    EXPECT_EQ(split.consumed, 5u);
    EXPECT_EQ(split.produced, 2u);
    EXPECT_EQ(units, (Units16{'a', 0xD83D}));
    EXPECT_EQ(kept, 0xDE00);
}

// The length of the whole sequence at the start, or 0 for empty, incomplete or ill-formed input.
// Bytes after a complete sequence are ignored ({0xC3, 0xA9, 'x'} gives 2), and a truncated
// sequence gives 0 even though decode would wait for more.
TEST(TranscodeWellFormed, MeasuresTheSequenceTheBytesStart) {
    const struct {
        Bytes bytes;
        unsigned length;
    } cases[] = {
        {{}, 0},
        {{'a'}, 1},
        {{0x00}, 1},
        {{0xC3, 0xA9}, 2},
        {{0xC3, 0xA9, 'x'}, 2},
        {{0xC3}, 0},
        {{0xC3, 'x'}, 0},
        {{0xC1, 0xBF}, 0},
        {{0xE0, 0xA0, 0x80}, 3},
        {{0xE0, 0x9F, 0xBF}, 0},
        {{0xED, 0x9F, 0xBF}, 3},
        {{0xED, 0xA0, 0x80}, 0},
        {{0xE2, 0x82}, 0},
        {{0xE2, 0x82, 'x'}, 0},
        {{0xF0, 0x90, 0x80, 0x80}, 4},
        {{0xF0, 0x8F, 0xBF, 0xBF}, 0},
        {{0xF4, 0x8F, 0xBF, 0xBF}, 4},
        {{0xF4, 0x90, 0x80, 0x80}, 0},
        {{0xF5, 0x80, 0x80, 0x80}, 0},
        {{0x80}, 0},
        {{0xFF}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wellFormedUtf8Length(c.bytes.data(), c.bytes.size()), c.length)
            << ::testing::PrintToString(c.bytes);
    }
}

// The same text is given both as 32-bit points and as 16-bit units; both must encode to the same
// bytes.
struct EncodeCase {
    std::string name;
    Units32 points;
    Units16 units;
    Encoding encoding;
    Bytes bytes;
    // Under OnMalformed::Raise: the units before the first ill-formed one
    // (the same count in both widths in these cases), or all of them.
    unsigned consumedBeforeMalformed;
};

// consumedBeforeMalformed equals the point count for well-formed rows; "surrogate to utf-16" gives
// 0 because its first unit is a lone surrogate.
const std::vector<EncodeCase> encodeCases = {
    {"ascii to utf-8", {'o', 'k'}, {'o', 'k'}, Encoding::Utf8, {'o', 'k'}, 2},
    {"every length of utf-8",
     {0xE9, 0x20AC, 0x1F600},
     {0xE9, 0x20AC, 0xD83D, 0xDE00},
     Encoding::Utf8,
     {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80},
     3},
    {"utf-16le",
     {'h', 0x1F600},
     {'h', 0xD83D, 0xDE00},
     Encoding::Utf16LE,
     {'h', 0, 0x3D, 0xD8, 0x00, 0xDE},
     2},
    {"utf-16be",
     {'h', 0x1F600},
     {'h', 0xD83D, 0xDE00},
     Encoding::Utf16BE,
     {0, 'h', 0xD8, 0x3D, 0xDE, 0x00},
     2},
    {"surrogate to utf-8", {'a', 0xDC00}, {'a', 0xDC00}, Encoding::Utf8, {'a', 0xEF, 0xBF, 0xBD}, 1},
    {"surrogate to utf-16", {0xD800, 'a'}, {0xD800, 'a'}, Encoding::Utf16BE, {0xFF, 0xFD, 0, 'a'}, 0},
};

class TranscodeEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(TranscodeEncode, GivesTheBytesOfBothWidths) {
    const EncodeCase& c = GetParam();
    for (const OnMalformed onMalformed : {OnMalformed::Replace, OnMalformed::Raise}) {
        const bool raise = onMalformed == OnMalformed::Raise;
        // At most four bytes per point or per 16-bit unit are needed: a pair's two units give four
        // bytes, and a lone unit gives at most three.
        Bytes fromPoints(4 * c.points.size(), 0);
        const Encoded p = encode(c.encoding, c.points.data(), static_cast<unsigned>(c.points.size()),
                                 fromPoints.data(), fromPoints.size(), onMalformed);
        fromPoints.resize(p.bytes);
        Bytes fromUnits(4 * c.units.size(), 0);
        const Encoded u = encode(c.encoding, c.units.data(), static_cast<unsigned>(c.units.size()),
                                 fromUnits.data(), fromUnits.size(), onMalformed);
        fromUnits.resize(u.bytes);
        // Under Replace all input is consumed and the full expected bytes come out.
        if (!raise) {
            EXPECT_EQ(fromPoints, c.bytes);
            EXPECT_EQ(fromUnits, c.bytes);
            EXPECT_EQ(p.consumed, c.points.size());
            EXPECT_EQ(u.consumed, c.units.size());
            EXPECT_FALSE(p.malformed || u.malformed);
            continue;
        }
        const bool wellFormed = c.consumedBeforeMalformed == c.points.size();
        EXPECT_EQ(p.malformed, !wellFormed);
        EXPECT_EQ(u.malformed, !wellFormed);
        // When the text is well-formed, Raise is checked only for reporting nothing. Otherwise
        // both widths stop at the same unit and write the same prefix of the Replace bytes.
        if (!wellFormed) {
            EXPECT_EQ(p.consumed, c.consumedBeforeMalformed);
            EXPECT_EQ(u.consumed, c.consumedBeforeMalformed);
            EXPECT_EQ(fromPoints, fromUnits);
            EXPECT_TRUE(std::equal(fromPoints.begin(), fromPoints.end(), c.bytes.begin()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TranscodeEncode, ::testing::ValuesIn(encodeCases), caseName);

TEST(TranscodeEncode, WritesWholeCharactersOnlyAndAHighSurrogateAtTheEndAsUnpaired) {
    const Units16 units = {'a', 0xD83D, 0xDE00, 'b'};
    Bytes bytes(4, 0);
    // Four bytes of room: 'a' takes 1, and U+1F600 needs 4 more, so encoding stops after 'a'
    // without writing part of a character.
    const Encoded e = encode(Encoding::Utf8, units.data(), 4, bytes.data(), 4, OnMalformed::Raise);
    EXPECT_EQ(e.consumed, 1u) << "the four bytes of U+1F600 do not fit after 'a'";
    EXPECT_EQ(e.bytes, 1u);

    // Only two units are given, so the high surrogate is last and is encoded as unpaired: the
    // three replacement bytes follow 'a' and both units are consumed.
    const Encoded cut = encode(Encoding::Utf8, units.data(), 2, bytes.data(), 4, OnMalformed::Replace);
    EXPECT_EQ(cut.consumed, 2u);
    bytes.resize(cut.bytes);
    EXPECT_EQ(bytes, (Bytes{'a', 0xEF, 0xBF, 0xBD}));
}

TEST(TranscodeMark, PutsTheMarkOfEachEncoding) {
    const struct {
        Encoding encoding;
        Bytes mark;
    } cases[] = {
        {Encoding::Utf8, {0xEF, 0xBB, 0xBF}},
        {Encoding::Utf16LE, {0xFF, 0xFE}},
        {Encoding::Utf16BE, {0xFE, 0xFF}},
    };
    for (const auto& c : cases) {
        Bytes bytes(3, 0);
        // putByteOrderMark returns how many bytes it wrote; three bytes of room fit the longest
        // mark.
        bytes.resize(putByteOrderMark(c.encoding, bytes.data()));
        EXPECT_EQ(bytes, c.mark) << nameOf(c.encoding);
    }
}

}  // namespace
}  // namespace RUZ
