/*
 * Checks UtfIFilter and UtfOFilter, which turn bytes of UTF-8 or UTF-16 in either byte order into
 * 16-bit or 32-bit units and back. Tables of characters, ill-formed input, marks and bad units go
 * through support helpers that encode in blocks, decode in chunks with several read styles, or
 * script the inner flow (missing block reads, short writes, failures). Typed tests run each
 * property once for each type in WideUnitTypes. The output tests follow the state a filter carries
 * between calls, the pending mark and a waiting high surrogate, across writes, flush, attach,
 * rewind, close and inner failures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "flow_test_support.h"
#include "ruz/base/codec.h"
#include "ruz/base/fileflow.h"
#include "temp_file.h"

namespace RUZ {
namespace {

using namespace flowtest;

// One character of each class, with its UTF-8 bytes and UTF-16 units.
struct CharacterCase {
    // The character's code point, which is also its single unit in 32-bit width.
    ULong point;
    // Its UTF-8 bytes, one to four of them.
    Bytes utf8;
    // Its UTF-16 units, two of them, high then low, for characters past U+FFFF.
    Units16 utf16;
};

// Each entry sits at an edge of a UTF-8 length or UTF-16 form: 0x7F is the last one-byte value and
// 0x80 the first two-byte one, 0xD7FF and 0xE000 flank the surrogate block, and 0x10000 is the
// first supplementary character, F0 90 80 80 in UTF-8 and D800 DC00 in UTF-16.
const std::vector<CharacterCase> characterClasses = {
    {0x0000, {0x00}, {0x0000}},
    {0x0041, {0x41}, {0x0041}},
    {0x007F, {0x7F}, {0x007F}},
    {0x0080, {0xC2, 0x80}, {0x0080}},
    {0x00E9, {0xC3, 0xA9}, {0x00E9}},
    {0x07FF, {0xDF, 0xBF}, {0x07FF}},
    {0x0800, {0xE0, 0xA0, 0x80}, {0x0800}},
    {0x20AC, {0xE2, 0x82, 0xAC}, {0x20AC}},
    {0xD7FF, {0xED, 0x9F, 0xBF}, {0xD7FF}},
    {0xE000, {0xEE, 0x80, 0x80}, {0xE000}},
    {0xFEFF, {0xEF, 0xBB, 0xBF}, {0xFEFF}},
    {0xFFFD, {0xEF, 0xBF, 0xBD}, {0xFFFD}},
    {0xFFFF, {0xEF, 0xBF, 0xBF}, {0xFFFF}},
    {0x10000, {0xF0, 0x90, 0x80, 0x80}, {0xD800, 0xDC00}},
    {0x1F600, {0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}},
    {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}, {0xDBFF, 0xDFFF}},
};

// The characters as bytes of an encoding.
Bytes classBytes(Encoding encoding) {
    Bytes bytes;
    for (const CharacterCase& c : characterClasses) {
        // UTF-16 entries are laid out in the encoding's byte order by utf16Bytes.
        const Bytes b = encoding == Encoding::Utf8 ? c.utf8 : utf16Bytes(c.utf16, encoding);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

// The same text as units of T: UTF-16 units when T is two bytes wide, code points otherwise, so a
// supplementary character is two units in one width and one in the other.
template <CodeUnit T>
std::vector<T> classUnits() {
    std::vector<T> units;
    for (const CharacterCase& c : characterClasses) {
        if constexpr (sizeof(T) == 2) units.insert(units.end(), c.utf16.begin(), c.utf16.end());
        else units.push_back(c.point);
    }
    return units;
}

// The mark U+FEFF as the encoding writes it; any encoding other than the two UTF-16 orders gets
// the UTF-8 form EF BB BF.
Bytes markOf(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf16LE:
            return {0xFF, 0xFE};
        case Encoding::Utf16BE:
            return {0xFE, 0xFF};
        default:
            return {0xEF, 0xBB, 0xBF};
    }
}

// a is taken by value, so the result is a new sequence and neither argument changes.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <class T>
class CodecWidthTest : public ::testing::Test {};
TYPED_TEST_SUITE(CodecWidthTest, WideUnitTypes);

TYPED_TEST(CodecWidthTest, EveryCharacterClassEncodesToItsExactBytes) {
    using T = TypeParam;
    const std::vector<T> units = classUnits<T>();
    for (const Encoding encoding : allEncodings) {
        SCOPED_TRACE(nameOf(encoding));
        for (unsigned seed = 1; seed <= 10; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            // With ten seeds the bytes must stay the same; with Use the mark comes in front.
            EXPECT_EQ(encodeInBlocks(units, encoding, ByteOrderMark::Omit, seed), classBytes(encoding));
            EXPECT_EQ(encodeInBlocks(units, encoding, ByteOrderMark::Use, seed),
                      concat(markOf(encoding), classBytes(encoding)));
        }
        // One block write of the whole text must reach the sink as exactly one block write, with
        // no unit writes, and count every unit in done.
        BlockCollectingOFlow<char> sink;
        UtfOFilter filter(&sink, encoding);
        unsigned done = 0;
        writeBlock<T>(filter, static_cast<unsigned>(units.size()), units.data(), done);
        EXPECT_EQ(done, units.size());
        EXPECT_EQ(bytesOf(sink.units()), classBytes(encoding)) << "one whole block";
        EXPECT_EQ(sink.blockWrites(), 1u);
        EXPECT_EQ(sink.unitWrites(), 0u);
    }
}

TYPED_TEST(CodecWidthTest, EveryCharacterClassDecodesFromItsBytesHoweverTheyAreCutAndRead) {
    using T = TypeParam;
    const std::vector<T> units = classUnits<T>();
    for (const Encoding encoding : allEncodings) {
        SCOPED_TRACE(nameOf(encoding));
        const Bytes bytes = classBytes(encoding);
        for (const ReadStyle style : allReadStyles) {
            for (unsigned seed = 1; seed <= 12; ++seed) {
                SCOPED_TRACE("seed " + std::to_string(seed));
                EXPECT_EQ(decodeChunked<T>(bytes, encoding, ByteOrderMark::Omit, style, seed), units);
                // The filter is told Utf8 but reads marks, so the UTF-16 mark in front must switch
                // it to the mark's encoding, and with a UTF-8 mark it stays UTF-8.
                EXPECT_EQ(decodeChunked<T>(concat(markOf(encoding), bytes), Encoding::Utf8,
                                           ByteOrderMark::Use, style, seed),
                          units)
                    << "the mark chooses the encoding";
            }
            ScriptedIFlow<char> unitsOnly(charsOf(bytes));
            UtfIFilter filter(&unitsOnly, encoding, ByteOrderMark::Omit);
            EXPECT_EQ(drain<T>(filter, style, 5), units) << "an inner flow without block reads of its own";
        }
    }
}

// Long ASCII runs go a word at a time; a character of each class at every
// offset of such a run must stop it at the right place.
TYPED_TEST(CodecWidthTest, AsciiRunsStopAtACharacterOfEveryClassWhereverItStands) {
    using T = TypeParam;
    for (const CharacterCase& c : characterClasses) {
        // Characters below 0x80 are skipped: they would only lengthen the ASCII run instead of
        // stopping it.
        if (c.point < 0x80) continue;
        SCOPED_TRACE(c.point);
        // Offsets 0 to 39 put the character at every place in 40 ASCII bytes, so it falls at each
        // alignment a word-at-a-time scan can meet.
        for (unsigned offset = 0; offset < 40; ++offset) {
            CodePoints points(offset, 'a');
            points.push_back(c.point);
            points.insert(points.end(), 40 - offset, 'b');
            Bytes bytes(offset, 'a');
            bytes.insert(bytes.end(), c.utf8.begin(), c.utf8.end());
            bytes.insert(bytes.end(), 40 - offset, 'b');
            ScriptedIFlow<char> source(charsOf(bytes));
            UtfIFilter filter(&source, Encoding::Utf8, ByteOrderMark::Omit);
            // Decoding the run must give the character at its offset, and encoding the units back
            // must give the same bytes.
            EXPECT_EQ(drainByBlocks<T>(filter, offset, 100), unitsFor<T>(points));
            EXPECT_EQ(encodeInBlocks(unitsFor<T>(points), Encoding::Utf8, ByteOrderMark::Omit, offset, 100),
                      bytes);
        }
    }
}

// Random texts of every class come back unchanged from an output filter to
// an input filter, whatever the widths on the two sides, the blocks written
// and the chunks read.
TYPED_TEST(CodecWidthTest, RandomTextsRoundTripInEveryEncodingAndWidth) {
    using T = TypeParam;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const CodePoints points = randomCodePoints(400, random);
        for (const Encoding encoding : allEncodings) {
            SCOPED_TRACE(nameOf(encoding));
            // Every third seed writes, and then expects, a mark.
            const ByteOrderMark mark = seed % 3 == 0 ? ByteOrderMark::Use : ByteOrderMark::Omit;
            const Bytes bytes = encodeInBlocks(unitsFor<T>(points), encoding, mark, seed);
            // The same text written as code points, with a different seed, must give identical
            // bytes.
            EXPECT_EQ(encodeInBlocks(unitsFor<ULong>(points), encoding, mark, seed + 1), bytes);
            // The read style cycles through allReadStyles with the seed.
            const ReadStyle style = allReadStyles[seed % 3];
            // The bytes must read back unchanged in T, in 16-bit units and in code points.
            EXPECT_EQ(decodeChunked<T>(bytes, encoding, mark, style, seed), unitsFor<T>(points));
            EXPECT_EQ(decodeChunked<unsigned short>(bytes, encoding, mark, style, seed + 2), utf16Of(points));
            EXPECT_EQ(decodeChunked<ULong>(bytes, encoding, mark, style, seed + 3), points);
        }
    }
}

// Ill-formed UTF-8 and what it decodes to: one U+FFFD for each maximal part
// that starts a well-formed sequence, and for each byte that starts none.
struct MalformedCase {
    // The ill-formed bytes.
    Bytes bytes;
    // What they decode to, R standing for each replacement.
    CodePoints points;
};

// U+FFFD, the replacement character the tables expect.
constexpr ULong R = 0xFFFD;

// The first entry traced: 61 is 'a'; F1 80 80 is a cut four-byte start, one R; E1 80 is cut by C2,
// one R; C2 is cut by 62, one R; then 'b'; each lone 80 or BF is one R. In E0 80 AF the 80 cannot
// follow E0, so each of the three bytes is its own R.
const std::vector<MalformedCase> malformedUtf8 = {
    {{0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64},
     {0x61, R, R, R, 0x62, R, 0x63, R, R, 0x64}},
    {{0xC0, 0xAF}, {R, R}},                    // overlong two-byte
    {{0xC1, 0xBF}, {R, R}},                    //
    {{0xE0, 0x80, 0xAF}, {R, R, R}},           // overlong three-byte
    {{0xE0, 0x9F, 0xBF}, {R, R, R}},           //
    {{0xF0, 0x80, 0x80, 0x80}, {R, R, R, R}},  // overlong four-byte
    {{0xF0, 0x8F, 0xBF, 0xBF}, {R, R, R, R}},  //
    {{0xED, 0xA0, 0x80}, {R, R, R}},           // encoded surrogates
    {{0xED, 0xBF, 0xBF}, {R, R, R}},           //
    {{0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, {R, R, R, R, R, R}},
    {{0xED, 0x9F, 0xBF, 0xED, 0xA0, 0x80, 0xEE, 0x80, 0x80}, {0xD7FF, R, R, R, 0xE000}},
    {{0xF4, 0x90, 0x80, 0x80}, {R, R, R, R}},  // beyond U+10FFFF
    {{0xF4, 0x8F, 0xBF, 0xBF, 0xF4, 0x90}, {0x10FFFF, R, R}},
    {{0xF5, 0x80, 0x80, 0x80}, {R, R, R, R}},           // bytes that start nothing
    {{0xF8, 0x88, 0x80, 0x80, 0x80}, {R, R, R, R, R}},  //
    {{0xFE, 0xFF, 0x41}, {R, R, 0x41}},                 //
    {{0x80}, {R}},                                      // lone continuation bytes
    {{0x41, 0xBF, 0x80, 0x42}, {0x41, R, R, 0x42}},     //
    {{0xC2, 0x41}, {R, 0x41}},                          // cut off by another byte
    {{0xE2, 0x82, 0x41}, {R, 0x41}},                    //
    {{0xF0, 0x9F, 0x98, 0x41}, {R, 0x41}},              //
    {{0xE2, 0x82, 0xE2, 0x82, 0xAC}, {R, 0x20AC}},      //
    {{0xF0, 0x9F, 0x98, 0x80, 0x80}, {0x1F600, R}},     //
    {{0xC2}, {R}},                                      // cut off by the end
    {{0xE2, 0x82}, {R}},                                //
    {{0xF0, 0x9F, 0x98}, {R}},                          //
    {{0x41, 0xF0}, {0x41, R}},                          //
    {{0xE0, 0x80}, {R, R}},                             //
    {{}, {}},
};

// Ill-formed UTF-16, as units and an odd last byte; an unpaired surrogate
// reads as U+FFFD in both widths.
struct MalformedUtf16Case {
    // The units, laid out in the tested byte order.
    Units16 units;
    // When true, one more byte, 0x41, is appended, leaving an odd last byte.
    bool oddByte;
    // The expected code points, R for each replacement.
    CodePoints points;
};

// In D800 D800 DC00 the first high surrogate has no partner and becomes R, and the second pairs
// with DC00 to give 0x10000; an odd byte alone gives one R.
const std::vector<MalformedUtf16Case> malformedUtf16 = {
    {{0xD800}, false, {R}},
    {{0xD800, 0x0041}, false, {R, 0x41}},
    {{0xDC00}, false, {R}},
    {{0xDC00, 0xD800}, false, {R, R}},
    {{0xD800, 0xD800, 0xDC00}, false, {R, 0x10000}},
    {{0x0041, 0xDFFF, 0x0042}, false, {0x41, R, 0x42}},
    {{0xDBFF, 0xDFFF, 0xDBFF}, false, {0x10FFFF, R}},
    {{0xD83D, 0xDE00}, false, {0x1F600}},
    {{0x0041}, true, {0x41, R}},
    {{0xD800}, true, {R, R}},
    {{}, true, {R}},
};

// Decodes bytes in replace mode and in raise mode with every raised
// Malformed counted as one U+FFFD; both must give `points`.
template <CodeUnit T>
void expectDecodes(const Bytes& bytes, Encoding encoding, const CodePoints& points) {
    const std::vector<T> expected = unitsFor<T>(points);
    for (const ReadStyle style : allReadStyles) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            // Chunks of at most one byte for seed 1, up to 1000 for seed 2 and up to 7 otherwise,
            // so both byte-at-a-time and near-whole input are tried.
            const unsigned maxChunk = seed == 1 ? 1 : seed == 2 ? 1000 : 7;
            EXPECT_EQ(decodeChunked<T>(bytes, encoding, ByteOrderMark::Omit, style, seed, maxChunk),
                      expected);
        }
    }
    // The raising pass, once with block reads of three units and once with single-unit reads.
    for (const bool byBlocks : {false, true}) {
        SCOPED_TRACE(byBlocks ? "raising, block reads" : "raising, unit reads");
        ChunkedIFlow<char> source(charsOf(bytes), 3);
        UtfIFilter filter(&source, encoding, ByteOrderMark::Omit, OnMalformed::Raise);
        std::vector<T> units;
        for (bool ended = false; !ended;) {
            T block[3];
            unsigned got = 0;
            try {
                if (byBlocks) {
                    readBlock<T>(filter, 3, block, got);
                    // A block read that yields no units marks the end.
                    ended = got == 0;
                } else {
                    // A unit read signals the end by raising EndOfFlow instead, caught below.
                    block[got++] = readOne<T>(filter);
                }
            } catch (const IOException& e) {
                // Every exception must come from the codec, not from the inner flow.
                ASSERT_STREQ(e.file, SourceFile::codec);
                if (e.code == IOException::EndOfFlow) break;
                ASSERT_EQ(e.code, IOException::Malformed);
                // Units stored before the Malformed in this block are kept, then one R stands for
                // the bad part, so raise mode must stop at exactly the places where replace mode
                // puts each U+FFFD.
                units.insert(units.end(), block, block + got);
                units.push_back(T(R));
                // Skips the insert below, which would add the block's units a second time.
                continue;
            }
            units.insert(units.end(), block, block + got);
        }
        EXPECT_EQ(units, expected);
    }
}

TYPED_TEST(CodecWidthTest, MalformedUtf8BecomesOneReplacementPerMaximalPart) {
    for (const MalformedCase& c : malformedUtf8) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        expectDecodes<TypeParam>(c.bytes, Encoding::Utf8, c.points);
    }
}

TYPED_TEST(CodecWidthTest, UnpairedSurrogatesAndAnOddByteInUtf16BecomeReplacements) {
    for (const Encoding order : {Encoding::Utf16LE, Encoding::Utf16BE}) {
        SCOPED_TRACE(nameOf(order));
        for (const MalformedUtf16Case& c : malformedUtf16) {
            SCOPED_TRACE(::testing::PrintToString(c.units));
            Bytes bytes = utf16Bytes(c.units, order);
            // The odd byte, whose value does not matter since it can start no unit on its own.
            if (c.oddByte) bytes.push_back(0x41);
            expectDecodes<TypeParam>(bytes, order, c.points);
        }
    }
}

// What a filter that looks for a mark makes of the first bytes.
struct MarkCase {
    // The first bytes of the input.
    Bytes bytes;
    // The encoding the filter is constructed with.
    Encoding given;
    // Whether the filter looks for a mark.
    ByteOrderMark mark;
    // The encoding the filter must report after reading everything.
    Encoding chosen;
    // The expected code points, without the mark when it was recognised.
    CodePoints points;
};

// Without a full mark the bytes keep the given encoding: FE 41 read as UTF-16LE gives 0x41FE,
// while EF BB 41 read as UTF-8 is a cut sequence, R, then 'A'.
const std::vector<MarkCase> markCases = {
    {{0xEF, 0xBB, 0xBF, 0x41}, Encoding::Utf16LE, ByteOrderMark::Use, Encoding::Utf8, {0x41}},
    {{0xFF, 0xFE, 0x41, 0x00}, Encoding::Utf8, ByteOrderMark::Use, Encoding::Utf16LE, {0x41}},
    {{0xFE, 0xFF, 0x00, 0x41}, Encoding::Utf8, ByteOrderMark::Use, Encoding::Utf16BE, {0x41}},
    {{0xFF, 0xFE}, Encoding::Utf8, ByteOrderMark::Use, Encoding::Utf16LE, {}},
    {{0xFF, 0xFE, 0x00, 0x00}, Encoding::Utf8, ByteOrderMark::Use, Encoding::Utf16LE, {0x0}},
    // Only the first bytes can be a mark.
    {{0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 0x41},
     Encoding::Utf8,
     ByteOrderMark::Use,
     Encoding::Utf8,
     {0xFEFF, 0x41}},
    // Without a mark the given encoding holds.
    {{0x41, 0x42}, Encoding::Utf16BE, ByteOrderMark::Use, Encoding::Utf16BE, {0x4142}},
    {{0xEF, 0xBB, 0x41}, Encoding::Utf8, ByteOrderMark::Use, Encoding::Utf8, {R, 0x41}},
    {{0xEF, 0xBB}, Encoding::Utf8, ByteOrderMark::Use, Encoding::Utf8, {R}},
    {{0xFF}, Encoding::Utf8, ByteOrderMark::Use, Encoding::Utf8, {R}},
    {{0xFE, 0x41}, Encoding::Utf16LE, ByteOrderMark::Use, Encoding::Utf16LE, {0x41FE}},
    {{}, Encoding::Utf16BE, ByteOrderMark::Use, Encoding::Utf16BE, {}},
    // A filter told to omit the mark reads it as a character.
    {{0xEF, 0xBB, 0xBF, 0x41}, Encoding::Utf8, ByteOrderMark::Omit, Encoding::Utf8, {0xFEFF, 0x41}},
    {{0xFF, 0xFE, 0x41, 0x00}, Encoding::Utf16LE, ByteOrderMark::Omit, Encoding::Utf16LE, {0xFEFF, 0x41}},
    {{0xFE, 0xFF}, Encoding::Utf8, ByteOrderMark::Omit, Encoding::Utf8, {R, R}},
};

TYPED_TEST(CodecWidthTest, AMarkAtTheStartChoosesTheEncodingAndIsDropped) {
    using T = TypeParam;
    for (const MarkCase& c : markCases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes) + " given " + nameOf(c.given));
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            // Seed 1 lets the source give at most one byte per chunk, so the mark's bytes come one
            // at a time and the filter must gather them before deciding.
            ChunkedIFlow<char> source(charsOf(c.bytes), seed, BlockEnd::ReturnsEmpty, seed == 1 ? 1 : 3);
            UtfIFilter filter(&source, c.given, c.mark);
            // Before any read the filter reports the encoding it was given; the mark is only
            // looked at while reading.
            EXPECT_EQ(filter.encoding(), c.given);
            EXPECT_EQ(drain<T>(filter, allReadStyles[seed % 3], seed), unitsFor<T>(c.points));
            EXPECT_EQ(filter.encoding(), c.chosen);
        }
    }
}

// The mark is looked for again after rewind and attach, and the bytes read
// ahead of the old position are dropped.
TEST(CodecInputTest, RewindAndAttachStartAfresh) {
    // A UTF-16LE mark, then the pair D83D DE00 and 'A'.
    ScriptedIFlow<char> marked(charsOf({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00}));
    // With the defaults the filter starts as UTF-8 and, as the checks show, looks for a mark.
    UtfIFilter filter(&marked);
    // read16 gives the high surrogate and keeps the low one for the next read.
    EXPECT_EQ(filter.read16(), 0xD83D);
    EXPECT_EQ(filter.encoding(), Encoding::Utf16LE);
    EXPECT_FALSE(filter.isAtStart());
    EXPECT_TRUE(filter.rewind());
    EXPECT_TRUE(filter.isAtStart());
    // rewind goes back to the given encoding until the mark is read again.
    EXPECT_EQ(filter.encoding(), Encoding::Utf8);
    EXPECT_EQ(drainByUnits<unsigned short>(filter), (Units16{0xD83D, 0xDE00, 0x41}))
        << "the kept low surrogate and the buffered bytes were dropped, the mark was found again";
    EXPECT_EQ(filter.encoding(), Encoding::Utf16LE);

    // The filter is rewound and half-read again before attach, so attach too must drop the kept
    // surrogate and restart the search for a mark.
    ScriptedIFlow<char> plain(charsOf({0xC3, 0xA9}));
    EXPECT_TRUE(filter.rewind());
    EXPECT_EQ(filter.read16(), 0xD83D);
    filter.attach(&plain);
    EXPECT_TRUE(filter.isAtStart());
    EXPECT_EQ(filter.encoding(), Encoding::Utf8);
    EXPECT_EQ(drainByUnits<ULong>(filter), (CodePoints{0xE9}));

    // Only the first close reports true; afterwards the filter has no input flow.
    EXPECT_TRUE(filter.close());
    EXPECT_FALSE(filter.close());
    EXPECT_TRUE(raises(SourceFile::codec, IOException::InputNotConnected, [&] { filter.read16(); }));
    EXPECT_TRUE(marked.isOpen()) << "closing the filter leaves its inner flow open";
}

// A supplementary character read by a 16-bit read with room for one unit
// gives its high surrogate; the low one comes with the next read of any
// kind, or stands unpaired for a 32-bit read.
TEST(CodecInputTest, AKeptLowSurrogateComesWithTheNextRead) {
    for (const Encoding encoding : allEncodings) {
        SCOPED_TRACE(nameOf(encoding));
        // U+1F600, U+10FFFF and 'a', as four-byte UTF-8 sequences or as surrogate pairs.
        const Bytes bytes = encoding == Encoding::Utf8
                                ? Bytes{0xF0, 0x9F, 0x98, 0x80, 0xF4, 0x8F, 0xBF, 0xBF, 0x61}
                                : utf16Bytes({0xD83D, 0xDE00, 0xDBFF, 0xDFFF, 0x61}, encoding);
        ScriptedIFlow<char> source(charsOf(bytes));
        UtfIFilter filter(&source, encoding, ByteOrderMark::Omit);
        // Room for one unit: the high surrogate 0xD83D comes out and 0xDE00 is kept.
        EXPECT_EQ(filter.read16(), 0xD83D);
        unsigned short block[3] = {};
        unsigned got = 0;
        // The kept low surrogate fills the first slot, followed by the two units of U+10FFFF.
        filter.readBlock16(3, block, got);
        EXPECT_EQ(got, 3u);
        EXPECT_EQ(Units16(block, block + 3), (Units16{0xDE00, 0xDBFF, 0xDFFF}));
        got = 0;
        filter.readBlock16(1, block, got);
        EXPECT_EQ(got, 1u);
        EXPECT_EQ(block[0], 0x61);

        // After rewind the first one-unit read again keeps a low surrogate, this time for a 32-bit
        // read.
        EXPECT_TRUE(filter.rewind());
        got = 0;
        filter.readBlock16(1, block, got);
        EXPECT_EQ(block[0], 0xD83D);
        EXPECT_EQ(filter.read32(), R) << "the low surrogate alone is no character";
        EXPECT_EQ(filter.read32(), 0x10FFFFu);

        source.rewind();
        UtfIFilter raising(&source, encoding, ByteOrderMark::Omit, OnMalformed::Raise);
        EXPECT_EQ(raising.read16(), 0xD83D);
        // In raise mode the lone low surrogate raises Malformed and is gone afterwards, so the
        // next read32 gets U+10FFFF.
        EXPECT_TRUE(raises(SourceFile::codec, IOException::Malformed, [&] { raising.read32(); }));
        EXPECT_EQ(raising.read32(), 0x10FFFFu);
        EXPECT_EQ(raising.read16(), 0x61);
        EXPECT_TRUE(raises(SourceFile::codec, IOException::EndOfFlow, [&] { raising.read16(); }));
    }
}

// A raised Malformed comes after the units before the bad bytes, counted in
// `got`; reading goes on after them.
TEST(CodecInputTest, RaisingModeHandsOutTheUnitsBeforeTheBadBytes) {
    // Chunks of up to 100 bytes, so the whole input can arrive at once; E2 82 is a cut sequence
    // followed by 'c'.
    ChunkedIFlow<char> source(charsOf({0x61, 0x62, 0xE2, 0x82, 0x63}), 1, BlockEnd::ReturnsEmpty, 100);
    UtfIFilter filter(&source, Encoding::Utf8, ByteOrderMark::Omit, OnMalformed::Raise);
    ULong block[5] = {};
    // got starts at 99 to show that the filter sets it even when the call raises.
    unsigned got = 99;
    EXPECT_TRUE(
        raises(SourceFile::codec, IOException::Malformed, [&] { filter.readBlock32(5, block, got); }));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(CodePoints(block, block + 2), (CodePoints{0x61, 0x62}));
    // The raise consumed the cut sequence; reading resumes at 'c'.
    EXPECT_EQ(filter.read32(), 0x63u);
}

// Bytes served in blocks as long as asked for, while they last.
class WholeBlockIFlow : public ScriptedIFlow<char> {
public:
    using ScriptedIFlow<char>::ScriptedIFlow;

    // Counts every call, so the test below can check how many block reads the filter made.
    void readBlock8(unsigned n, char* dest, unsigned& got) override {
        ++blockReads_;
        got = take(n, dest);
    }

    unsigned blockReads() const { return blockReads_; }

private:
    unsigned blockReads_ = 0;
};

// A block read fills the block from one block read of the inner flow per
// buffer of bytes; the end of the inner flow costs one more.
TEST(CodecInputTest, BlockReadsAreBlockReadsOfTheInnerFlow) {
    // Three buffers of ASCII plus 100 bytes, one unit per byte.
    const std::size_t length = 3 * UtfIFilter::bufferBytes + 100;
    WholeBlockIFlow source(std::vector<char>(length, 'a'));
    UtfIFilter filter(&source);
    std::vector<unsigned short> units(length + 1);
    unsigned got = 0;
    // A block of 100 units needs a single inner block read.
    filter.readBlock16(100, units.data(), got);
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(source.blockReads(), 1u);
    // Room for one more unit than remains, so the call runs to the end of the input.
    filter.readBlock16(static_cast<unsigned>(units.size()), units.data(), got);
    EXPECT_EQ(got, length - 100);
    // The count fits inner reads of bufferBytes, bufferBytes, bufferBytes and 100 bytes, then one
    // that finds the end: five in all, counting the first.
    EXPECT_EQ(source.blockReads(), 5u);
    EXPECT_EQ(source.unitReads(), 0u);
    EXPECT_TRUE(std::all_of(units.begin(), units.begin() + got, [](unsigned short u) { return u == 'a'; }));
}

TEST(CodecInputTest, ReadsTheLinesOfAUtf8TextInBothWidths) {
    // 'h', é, newline, U+1F600, newline, 'z'.
    const Bytes text = {'h', 0xC3, 0xA9, '\n', 0xF0, 0x9F, 0x98, 0x80, '\n', 'z'};
    ScriptedIFlow<char> source(charsOf(text));
    UtfIFilter filter(&source);
    String<unsigned short> line16;
    // Each line comes with its newline, and é is one unit in 16-bit width.
    EXPECT_FALSE(filter.readLine(line16, false));
    EXPECT_EQ(contentOf(line16), (Units16{'h', 0xE9, '\n'}));
    String<ULong> line32;
    EXPECT_FALSE(filter.readLine(line32, false));
    EXPECT_EQ(contentOf(line32), (CodePoints{0x1F600, '\n'}));
    // The last call keeps the line already in the string and adds 'z', which has no newline; it is
    // the only call that returns true.
    EXPECT_TRUE(filter.readLine(line32, true));
    EXPECT_EQ(contentOf(line32), (CodePoints{0x1F600, '\n', 'z'}));
}

// A failure of the inner flow other than its end passes on; the bytes it
// delivered before are decoded by the next read.
TEST(CodecInputTest, AFailureOfTheInnerFlowLosesNothing) {
    // The inner flow gives 'a', C3 A9, then fails with IoError.
    ScriptedIFlow<char> failing(charsOf({0x61, 0xC3, 0xA9}), IOException::IoError);
    UtfIFilter filter(&failing);
    unsigned short block[4] = {};
    unsigned got = 99;
    // The inner IoError passes on unchanged, with the inner flow's file, not the codec's.
    const auto failed = raisedBy([&] { filter.readBlock16(4, block, got); });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, IOException::IoError);
    EXPECT_STREQ(failed->file, testFlowFile);
    // got may count units stored before the failure; they are collected and then added to by the
    // second read.
    std::vector<unsigned short> units(block, block + got);
    EXPECT_TRUE(raises(testFlowFile, IOException::IoError, [&] { filter.readBlock16(4, block, got); }));
    units.insert(units.end(), block, block + got);
    // Across the two failing reads the units add up to 'a' and é, each once, however the filter
    // splits them between the calls.
    EXPECT_EQ(units, (Units16{0x61, 0xE9}));
}

TEST(CodecTest, FiltersOfferTheWideUnitsOverBytesAndRefuseTheRest) {
    FileIFlow file;
    ScriptedIFlow<unsigned short> wide(Units16{});
    // Both filters start without an inner flow.
    UtfIFilter input(nullptr);
    UtfOFilter output(nullptr);
    // Both filters offer 16-bit and 32-bit units, and the input filter reads bytes from its inner
    // flow.
    EXPECT_EQ(input.unitKinds(), Unit16 | Unit32);
    EXPECT_EQ(output.unitKinds(), Unit16 | Unit32);
    EXPECT_EQ(input.filterKinds(), Unit8);
    EXPECT_FALSE(input.isOpen());
    EXPECT_FALSE(output.isOpen());
    EXPECT_FALSE(input.isReady());

    unsigned short u16 = 0;
    ULong u32 = 0;
    unsigned count = 99;
    const int in = IOException::InputNotConnected;
    const int out = IOException::OutputNotConnected;
    EXPECT_TRUE(raises(SourceFile::codec, in, [&] { input.read16(); }));
    EXPECT_TRUE(raises(SourceFile::codec, in, [&] { input.readBlock32(1, &u32, count); }));
    EXPECT_TRUE(raises(SourceFile::codec, out, [&] { output.write32(0x41); }));
    EXPECT_TRUE(raises(SourceFile::codec, out, [&] { output.writeBlock16(1, &u16, count); }));
    EXPECT_TRUE(raises(SourceFile::codec, out, [&] { output.flush(); }));
    // Still 99: a call refused for want of a flow leaves the count alone.
    EXPECT_EQ(count, 99u);

    input.attach(&wide);
    EXPECT_FALSE(input.isReady()) << "the inner flow has no bytes to offer";
    input.attach(&file);
    // Over a file flow the effective kinds are reported as bytes only.
    EXPECT_EQ(input.effectiveKinds(), Unit8);
    char c = 0;
    const int unsupported = IOException::Unsupported;
    // Byte reads and writes are refused as Unsupported even with an inner flow attached, and
    // nothing reaches the sink.
    EXPECT_TRUE(raises(SourceFile::codec, unsupported, [&] { input.read8(); }));
    EXPECT_TRUE(raises(SourceFile::codec, unsupported, [&] { input.readBlock8(1, &c, count); }));
    BlockCollectingOFlow<char> sink;
    output.attach(&sink);
    EXPECT_TRUE(output.isReady());
    EXPECT_TRUE(raises(SourceFile::codec, unsupported, [&] { output.write8('a'); }));
    EXPECT_TRUE(raises(SourceFile::codec, unsupported, [&] { output.writeBlock8(1, &c, count); }));
    EXPECT_TRUE(sink.units().empty());
}

// Units that are no characters, written to an output filter, and what they
// become.
struct BadUnitsCase {
    // Units written in 16-bit width.
    Units16 units;
    // The code points read back from the bytes written.
    CodePoints points;
};

// In DBFF DFFF DFFF the first two units form U+10FFFF and the third is a lone low surrogate,
// written as R.
const std::vector<BadUnitsCase> badUnits16 = {
    {{0xD800}, {R}},
    {{0xD800, 0x41}, {R, 0x41}},
    {{0xDC00}, {R}},
    {{0xDC00, 0xD800}, {R, R}},
    {{0xD800, 0xD800, 0xDC00}, {R, 0x10000}},
    {{0x41, 0xD83D, 0xDE00, 0x42}, {0x41, 0x1F600, 0x42}},
    {{0xDBFF, 0xDFFF, 0xDFFF}, {0x10FFFF, R}},
};

// Each 32-bit value that is a surrogate or past U+10FFFF, even 0xFFFFFFFF, becomes one R; a valid
// neighbour stays.
const std::vector<std::pair<CodePoints, CodePoints>> badUnits32 = {
    {{0xD800}, {R}},
    {{0x41, 0xDFFF}, {0x41, R}},
    {{0x110000, 0x10FFFF}, {R, 0x10FFFF}},
    {{0xFFFFFFFF}, {R}},
};

// Decodes what an output filter wrote, in raise mode, so that anything but
// well-formed bytes fails the test.
CodePoints decodeStrictly(const Bytes& bytes, Encoding encoding) {
    // drainByBlocks reads in raise mode, so any bad byte in the output throws Malformed and fails
    // the calling test.
    ScriptedIFlow<char> source(charsOf(bytes));
    UtfIFilter filter(&source, encoding, ByteOrderMark::Omit, OnMalformed::Raise);
    return drainByBlocks<ULong>(filter, 1);
}

TEST(CodecOutputTest, UnpairedSurrogatesAndNonCharactersAreWrittenAsReplacements) {
    for (const Encoding encoding : allEncodings) {
        SCOPED_TRACE(nameOf(encoding));
        for (const BadUnitsCase& c : badUnits16) {
            SCOPED_TRACE(::testing::PrintToString(c.units));
            // Six seeds with 3 as the last argument vary how encodeInBlocks cuts the units.
            for (unsigned seed = 1; seed <= 6; ++seed)
                EXPECT_EQ(
                    decodeStrictly(encodeInBlocks(c.units, encoding, ByteOrderMark::Omit, seed, 3), encoding),
                    c.points);
        }
        for (const auto& [units, points] : badUnits32)
            EXPECT_EQ(decodeStrictly(encodeInBlocks(units, encoding, ByteOrderMark::Omit, 1), encoding),
                      points);
    }
}

// A pair split between writes is completed by the next unit; a high
// surrogate that nothing completes is settled by the next 32-bit write,
// flush, close or attach, and dropped by rewind.
TEST(CodecOutputTest, AHighSurrogateWaitsForItsPairUntilSettled) {
    for (const Encoding encoding : allEncodings) {
        SCOPED_TRACE(nameOf(encoding));
        BlockCollectingOFlow<char> sink;
        UtfOFilter filter(&sink, encoding);
        const Units16 first = {0x41, 0xD83D};
        const Units16 second = {0xDE00, 0x42};
        unsigned done = 0;
        filter.writeBlock16(2, first.data(), done);
        EXPECT_EQ(done, 2u);
        filter.writeBlock16(2, second.data(), done);
        EXPECT_EQ(done, 2u);
        // The pair written unit by unit gives U+10FFFF; each later D800 is settled as R, by the
        // 32-bit write of 'C', by flush, by attach and by close.
        filter.write16(0xDBFF);
        filter.write16(0xDFFF);
        filter.write16(0xD800);
        filter.write32(0x43);
        filter.write16(0xD800);
        filter.flush();
        // flush reaches the sink exactly once, after the waiting D800 was settled.
        EXPECT_EQ(sink.flushes(), 1u);
        filter.write16(0xD800);
        BlockCollectingOFlow<char> other;
        // attach writes the R for the waiting surrogate to the old sink, not the new one.
        filter.attach(&other);
        filter.write16(0xD800);
        EXPECT_TRUE(filter.close());
        // The D800 closed out goes to the second sink, so the first holds two Rs after 'C'.
        EXPECT_EQ(decodeStrictly(bytesOf(sink.units()), encoding),
                  (CodePoints{0x41, 0x1F600, 0x42, 0x10FFFF, R, 0x43, R, R}));
        EXPECT_EQ(decodeStrictly(bytesOf(other.units()), encoding), (CodePoints{R}));

        BlockCollectingOFlow<char> rewound;
        UtfOFilter dropping(&rewound, encoding);
        dropping.write16(0xD800);
        // rewind drops the waiting D800 without writing anything for it.
        EXPECT_TRUE(dropping.rewind());
        dropping.write16(0x44);
        EXPECT_EQ(decodeStrictly(bytesOf(rewound.units()), encoding), (CodePoints{0x44}));
    }
}

TEST(CodecOutputTest, RaisingModeWritesTheUnitsBeforeTheBadOne) {
    BlockCollectingOFlow<char> sink;
    UtfOFilter filter(&sink, Encoding::Utf8, ByteOrderMark::Omit, OnMalformed::Raise);
    // 'A', 'B', a lone low surrogate, 'C'.
    const Units16 units = {0x41, 0x42, 0xDC00, 0x43};
    unsigned done = 99;
    EXPECT_TRUE(raises(SourceFile::codec, IOException::Malformed,
                       [&] { filter.writeBlock16(4, units.data(), done); }));
    // done counts 'A' and 'B', whose bytes went out; 'C' is not written.
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(bytesOf(sink.units()), (Bytes{0x41, 0x42}));
    const CodePoints points = {0x44, 0x110000};
    EXPECT_TRUE(raises(SourceFile::codec, IOException::Malformed,
                       [&] { filter.writeBlock32(2, points.data(), done); }));
    // 'D' went out, and the call stopped at 0x110000.
    EXPECT_EQ(done, 1u);

    filter.write16(0xD800);
    // The write32 that finds a waiting D800 raises, and its 'E' is not written; the write made
    // again goes through.
    EXPECT_TRUE(raises(SourceFile::codec, IOException::Malformed, [&] { filter.write32(0x45); }));
    filter.write32(0x45);
    filter.write16(0xD800);
    // flush raises for the waiting D800 as well.
    EXPECT_TRUE(raises(SourceFile::codec, IOException::Malformed, [&] { filter.flush(); }));
    filter.write16(0xD800);
    EXPECT_FALSE(filter.close()) << "a high surrogate that cannot be settled fails the close";
    EXPECT_FALSE(filter.isOpen());
    // No replacement was written, only the valid characters.
    EXPECT_EQ(bytesOf(sink.units()), (Bytes{0x41, 0x42, 0x44, 0x45}));
}

// The mark goes before the first unit written after construction, attach
// or a rewind of the inner flow, and never without a unit.
TEST(CodecOutputTest, TheMarkPrecedesTheFirstUnitAfterEachStart) {
    for (const Encoding encoding : allEncodings) {
        SCOPED_TRACE(nameOf(encoding));
        const Bytes mark = markOf(encoding);
        const Bytes a = encoding == Encoding::Utf8 ? Bytes{0x61} : utf16Bytes({0x61}, encoding);
        BlockCollectingOFlow<char> sink;
        UtfOFilter filter(&sink, encoding, ByteOrderMark::Use);
        unsigned done = 0;
        // A write of zero units and a flush put out nothing, not even the mark.
        filter.writeBlock32(0, nullptr, done);
        filter.flush();
        EXPECT_TRUE(sink.units().empty());
        filter.write32(0x61);
        filter.write16(0x61);
        // The mark comes once, before the first unit, whatever width that unit has.
        EXPECT_EQ(bytesOf(sink.units()), concat(concat(mark, a), a));
        EXPECT_TRUE(filter.rewind());
        filter.write16(0x61);
        // After rewind the mark comes again before the next unit.
        EXPECT_EQ(bytesOf(sink.units()), concat(concat(concat(concat(mark, a), a), mark), a));

        BlockCollectingOFlow<char> other;
        filter.attach(&other);
        filter.write16(0xD800);
        EXPECT_TRUE(filter.close());
        // After attach the new sink gets its own mark, then the R that close settles the waiting
        // D800 with.
        EXPECT_EQ(bytesOf(other.units()),
                  concat(mark, encoding == Encoding::Utf8 ? Bytes{0xEF, 0xBF, 0xBD}
                                                          : utf16Bytes({0xFFFD}, encoding)));
    }
}

// When the inner flow takes fewer bytes than a block has, `done` counts the
// units whose bytes all went through.
TEST(CodecOutputTest, AShortInnerWriteCountsTheUnitsWrittenWhole) {
    // UTF-8 lengths 1, 2, 3, 4 for the pair, then 1: the bytes end after 1, 3, 6, 10 and 11.
    const Units16 units = {0x61, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0x62};
    // UTF-8 lengths 1, 2, 3, 4 (two units), 1; with the mark 3 more in front.
    const unsigned byRoom[] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 5, 6};
    for (const ByteOrderMark mark : {ByteOrderMark::Omit, ByteOrderMark::Use}) {
        // With Use the three mark bytes come first, so rooms below 3 count no unit.
        const unsigned front = mark == ByteOrderMark::Use ? 3 : 0;
        for (unsigned room = 0; room < std::size(byRoom) + front; ++room) {
            SCOPED_TRACE("room " + std::to_string(room));
            const unsigned expected = room < front ? 0 : byRoom[room - front];
            // This sink takes at most room bytes and reports a short write.
            BlockCollectingOFlow<char> shortSink(room);
            UtfOFilter filter(&shortSink, Encoding::Utf8, mark);
            unsigned done = 99;
            filter.writeBlock16(static_cast<unsigned>(units.size()), units.data(), done);
            EXPECT_EQ(done, expected);

            // This sink raises when the bytes go past its room.
            CollectingOFlow<char> raisingSink(room);
            UtfOFilter raisingFilter(&raisingSink, Encoding::Utf8, mark);
            done = 99;
            const auto raised = raisedBy(
                [&] { raisingFilter.writeBlock16(static_cast<unsigned>(units.size()), units.data(), done); });
            // It raises whenever the room is under the 11 bytes, or 14 with the mark, that the
            // text needs, and done must still count the units written whole.
            EXPECT_EQ(raised.has_value(), room < 11 + front);
            EXPECT_EQ(done, expected);
            if (raised) {
                EXPECT_STREQ(raised->file, testFlowFile) << "the inner flow's failure passes on";
            }
        }
    }
    BlockCollectingOFlow<char> full(0);
    UtfOFilter filter(&full);
    // A sink with no room at all makes even one unit fail with WriteFailed from the codec.
    EXPECT_TRUE(raises(SourceFile::codec, IOException::WriteFailed, [&] { filter.write16(0x61); }));
}

// Calls whose units the filter holds state for when the inner flow fails:
// the mark due before the first unit, a high surrogate waiting for its pair
// or for its replacement, and blocks of more bytes than the buffer.
struct RetryScript {
    // Shown in the trace of a failing case.
    std::string name;
    // The calls, in order, repeated after each failure.
    std::vector<WriteStep> steps;
    bool wellFormed;  // also written in raise mode
};

// 'a' then 20000 times é and U+1F600: 120001 bytes in UTF-8 and 120002 in UTF-16.
std::vector<ULong> beyondTheBuffer() {
    std::vector<ULong> units = {0x61};
    for (int i = 0; i < 20000; ++i) units.insert(units.end(), {0xE9, 0xD83D, 0xDE00});
    return units;
}

// The waiting-surrogate script is not well-formed: DBFF before a 32-bit write, D800 before flush,
// and D800 before a block of other units each end up as R, so it runs in replace mode only.
const std::vector<RetryScript> retryScripts = {
    {"blocks of both widths",
     {{WriteStep::Block16, {0x61, 0xE9, 0x20AC}}, {WriteStep::Block32, {0x1F600, 0x62}}},
     true},
    {"a pair split between blocks",
     {{WriteStep::Block16, {0x61, 0xD83D}},
      {WriteStep::Block16, {0xDE00, 0x62, 0xDBFF}},
      {WriteStep::Block16, {0xDFFF}}},
     true},
    {"a pair split between single units",
     {{WriteStep::Unit16, {0xD83D}},
      {WriteStep::Unit16, {0xDE00}},
      {WriteStep::Unit32, {0x10FFFF}},
      {WriteStep::Unit16, {0xE9}}},
     true},
    {"waiting high surrogates replaced",
     {{WriteStep::Block16, {0x41, 0xDBFF}},
      {WriteStep::Block32, {0x42}},
      {WriteStep::Unit16, {0xD800}},
      {WriteStep::Flush},
      {WriteStep::Block16, {0xD800}},
      {WriteStep::Block16, {0x43, 0x44}}},
     false},
    {"blocks beyond the buffer",
     {{WriteStep::Block16, beyondTheBuffer()}, {WriteStep::Block16, {0x62}}},
     true},
};

// Every place in a short output; near the start, the end and each inner
// write's end in a long one.
std::set<std::size_t> roomsToTry(const FailingOnceOFlow& whole) {
    // Rooms within 5 bytes of the start and of each place where a write of the uninterrupted run
    // ended, none past the output's size; outputs of up to 256 bytes try every room.
    const std::size_t size = whole.bytes().size();
    std::set<std::size_t> rooms;
    std::vector<std::size_t> around = whole.writeEnds();
    around.push_back(0);
    for (const std::size_t place : around)
        for (std::size_t r = place > 5 ? place - 5 : 0; r <= place + 5 && r <= size; ++r) rooms.insert(r);
    if (size <= 256)
        for (std::size_t r = 0; r <= size; ++r) rooms.insert(r);
    return rooms;
}

// Byte runs compared without printing long ones whole.
::testing::AssertionResult sameBytes(const Bytes& got, const Bytes& expected) {
    if (got == expected) return ::testing::AssertionSuccess();
    // Where one run is a prefix of the other, the first difference is at the end of the shorter.
    const auto differs = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first;
    const auto at = static_cast<std::size_t>(differs - got.begin());
    auto failure = ::testing::AssertionFailure()
                   << "got " << got.size() << " bytes, expected " << expected.size()
                   << "; they differ from byte " << at << ":";
    // Up to eight positions from there, each shown as got/expected, with a side left blank past
    // its end.
    for (std::size_t i = at; i < at + 8 && i < std::max(got.size(), expected.size()); ++i) {
        failure << " [" << i << "] ";
        if (i < got.size()) failure << unsigned{got[i]};
        failure << "/";
        if (i < expected.size()) failure << unsigned{expected[i]};
    }
    return failure;
}

// When the inner flow fails, `done` and the filter's state (the mark due, a
// waiting high surrogate) count exactly the units whose bytes went through:
// a caller that makes the call again for the units not counted gets the
// bytes of an uninterrupted run, except that a character the failure cut
// through starts again whole after its first bytes.
TEST(CodecOutputTest, ACallMadeAgainAfterTheInnerFlowFailedWritesTheRest) {
    for (const RetryScript& script : retryScripts) {
        for (const Encoding encoding : allEncodings) {
            for (const ByteOrderMark mark : {ByteOrderMark::Omit, ByteOrderMark::Use}) {
                for (const OnMalformed mode : {OnMalformed::Replace, OnMalformed::Raise}) {
                    // Scripts that hold bad units would raise Malformed in raise mode, so they run
                    // in replace mode only.
                    if (mode == OnMalformed::Raise && !script.wellFormed) continue;
                    SCOPED_TRACE(script.name + ", " + nameOf(encoding) +
                                 (mark == ByteOrderMark::Use ? ", mark" : ", no mark") +
                                 (mode == OnMalformed::Raise ? ", raise mode" : ", replace mode"));
                    // The uninterrupted run: a room of SIZE_MAX never fails, so its bytes and
                    // write ends are the reference.
                    FailingOnceOFlow whole(SIZE_MAX, InnerFailure::NothingWritten);
                    UtfOFilter wholeFilter(&whole, encoding, mark, mode);
                    writeRetrying(wholeFilter, script.steps);
                    for (const std::size_t room : roomsToTry(whole)) {
                        for (const InnerFailure failure : allInnerFailures) {
                            SCOPED_TRACE("the inner flow " + nameOf(failure) + " after " +
                                         std::to_string(room) + " bytes");
                            FailingOnceOFlow sink(room, failure);
                            UtfOFilter filter(&sink, encoding, mark, mode);
                            // writeRetrying must get through the whole script without an exception
                            // escaping.
                            ASSERT_NO_THROW(writeRetrying(filter, script.steps));
                            // The sink fails exactly when its room is less than the full output.
                            ASSERT_EQ(sink.failed(), room < whole.bytes().size());
                            // A failure that wrote nothing must leave the output identical; other
                            // failures leave the first bytes of a cut character before it starts
                            // again whole, which retriedBytes builds.
                            const Bytes expected = failure == InnerFailure::NothingWritten
                                                       ? whole.bytes()
                                                       : retriedBytes(whole.bytes(), room, encoding);
                            ASSERT_TRUE(sameBytes(sink.bytes(), expected));
                        }
                    }
                }
            }
        }
    }
}

TEST(CodecOutputTest, BlockWritesAreBlockWritesOfTheInnerFlow) {
    // bufferBytes units of é at two bytes each fill the buffer exactly twice.
    const Units16 units(UtfOFilter::bufferBytes, 0xE9);
    BlockCollectingOFlow<char> sink;
    UtfOFilter filter(&sink);
    unsigned done = 0;
    filter.writeBlock16(static_cast<unsigned>(units.size()), units.data(), done);
    EXPECT_EQ(done, units.size());
    EXPECT_EQ(sink.blockWrites(), 2u) << "two bytes a unit, a buffer of bytes a block";
    EXPECT_EQ(sink.unitWrites(), 0u);
    EXPECT_EQ(sink.units().size(), 2 * units.size());
}

// A text written to a file in UTF-16BE with a mark reads back through a
// filter that finds the mark; cut short by one byte, its last character
// reads as U+FFFD.
TEST(CodecTest, TextsTravelThroughFilesAndATruncatedEndIsReplaced) {
    std::mt19937 random(7);
    const CodePoints points = randomCodePoints(5000, random);
    TempFile file;
    {
        FileOFlow out;
        ASSERT_TRUE(out.open(file.name()));
        UtfOFilter encoder(&out, Encoding::Utf16BE, ByteOrderMark::Use);
        // String built from the code points with an explicit length; writeString reports success.
        ASSERT_TRUE(encoder.writeString(String<ULong>(points.data(), static_cast<unsigned>(points.size()))));
        EXPECT_TRUE(encoder.close());
    }
    // Made without an inner flow and attached to each file flow in turn; attach restarts it, so
    // the mark is found again each time.
    UtfIFilter decoder(nullptr);
    {
        FileIFlow in;
        ASSERT_TRUE(in.open(file.name()));
        decoder.attach(&in);
        EXPECT_EQ(drainByBlocks<ULong>(decoder, 3, 5000), points);
        EXPECT_EQ(decoder.encoding(), Encoding::Utf16BE);
    }
    // Dropping the last byte leaves the last character incomplete.
    Bytes bytes = file.bytes();
    bytes.pop_back();
    file.write(bytes);
    FileIFlow in;
    ASSERT_TRUE(in.open(file.name()));
    decoder.attach(&in);
    CodePoints expected = points;
    // The expectation is one R in place of the last character.
    expected.back() = R;
    EXPECT_EQ(drainByBlocks<ULong>(decoder, 4, 5000), expected);
}

}  // namespace
}  // namespace RUZ
