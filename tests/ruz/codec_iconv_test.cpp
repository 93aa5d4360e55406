// The codec filters against the GNU C library's iconv on random valid and
// invalid input. Windows runtimes have no iconv: there the test is skipped.

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "flow_test_support.h"
#include "ruz/base/codec.h"

#if defined(__GLIBC__)
#include <iconv.h>

#include <cerrno>

namespace RUZ {
namespace {

using namespace flowtest;

// What iconv made of some bytes: the output before its first error, and
// whether it stopped at an invalid (EILSEQ) or incomplete (EINVAL) sequence.
struct IconvResult {
    Bytes out;
    // Set only when the single iconv call returned (size_t)-1; out still holds what came before
    // the stop.
    bool stopped = false;
};

// Converts in one iconv call, so nothing after the first invalid or cut sequence is converted, and
// the output up to that point is kept.
IconvResult runIconv(const char* from, const char* to, const Bytes& in) {
    const iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " to " << to;
    IconvResult result;
    std::vector<char> source(in.begin(), in.end());
    // Four bytes out per byte in is the largest growth these conversions reach (an ASCII byte of
    // UTF-8 becomes four bytes of UTF-32LE); the extra 16 keeps the buffer non-empty for empty
    // input.
    std::vector<char> target(4 * in.size() + 16);
    char* inPtr = source.data();
    std::size_t inLeft = source.size();
    char* outPtr = target.data();
    std::size_t outLeft = target.size();
    // On failure iconv leaves outPtr just past the last complete character it wrote, so the output
    // range below ends where the bad sequence began.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        // Only the two stopping errors are accepted; E2BIG would mean the buffer sizing above fell
        // short.
        EXPECT_TRUE(errno == EILSEQ || errno == EINVAL) << "errno " << errno;
        result.stopped = true;
    }
    // outPtr has moved past every byte written, so [data, outPtr) is exactly the converted output.
    result.out.assign(target.data(), outPtr);
    iconv_close(cd);
    return result;
}

// Reads groups of four bytes, lowest byte first; a trailing group of fewer than four bytes is
// dropped. For example, 00 F6 01 00 gives 0x1F600.
CodePoints fromUtf32LE(const Bytes& bytes) {
    CodePoints points;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
        points.push_back(static_cast<ULong>(bytes[i]) | static_cast<ULong>(bytes[i + 1]) << 8 |
                         static_cast<ULong>(bytes[i + 2]) << 16 | static_cast<ULong>(bytes[i + 3]) << 24);
    return points;
}

// Inverse of fromUtf32LE: each value gives its low 32 bits as four bytes, lowest first, so 0x41
// becomes 41 00 00 00.
Bytes toUtf32LE(const CodePoints& points) {
    Bytes bytes;
    for (const ULong c : points)
        for (unsigned shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(c >> shift));
    return bytes;
}

// Bytes for a decoder: pieces of valid text in the encoding, mixed with
// random bytes, cut sequences and encoded surrogates.
Bytes randomInput(Encoding encoding, std::mt19937& random) {
    // One distribution, 0..9, serves both the number of pieces and each piece's kind.
    std::uniform_int_distribution<unsigned> pick(0, 9);
    std::uniform_int_distribution<unsigned> byte(0, 255);
    Bytes bytes;
    const unsigned pieces = pick(random);
    for (unsigned i = 0; i < pieces; ++i) {
        const unsigned p = pick(random);
        // Kinds 0 to 4 (half the draws) are valid text, 5 to 7 a random byte, and 8 to 9 an
        // edge-case UTF-8 sequence or, for UTF-16, a surrogate unit.
        if (p < 5) {
            // The valid text is produced by iconv from the code points randomCodePoints gives, so
            // the bytes do not depend on the encoder under test.
            const Bytes valid = runIconv("UTF-32LE", nameOf(encoding).c_str(),
                                         toUtf32LE(randomCodePoints(pick(random), random)))
                                    .out;
            // Kind 0 drops the last byte of a non-empty piece: in UTF-8 that cuts a multi-byte
            // last character or removes an ASCII one whole, and in UTF-16 it leaves an odd byte.
            const std::size_t cut = p == 0 && !valid.empty() ? valid.size() - 1 : valid.size();
            bytes.insert(bytes.end(), valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut));
        } else if (p < 8) {
            bytes.push_back(static_cast<unsigned char>(byte(random)));
        } else if (encoding == Encoding::Utf8) {
            // Leads and second bytes at the edges of the valid ranges.
            static constexpr unsigned char leads[] = {0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED,
                                                      0xEE, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
            static constexpr unsigned char seconds[] = {0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
            bytes.push_back(leads[byte(random) % std::size(leads)]);
            bytes.push_back(seconds[byte(random) % std::size(seconds)]);
            // Zero, one or two more bytes follow, each a continuation byte from 0x80 to 0xBF.
            for (unsigned more = byte(random) % 3; more > 0; --more)
                bytes.push_back(static_cast<unsigned char>(0x80 + byte(random) % 64));
        } else {
            // 0xD800 plus four times a byte of 0..255 spans 0xD800..0xDBFC (255 gives 0xDBFC), so
            // the unit is always a high surrogate, written in the encoding's byte order.
            const Bytes surrogate =
                utf16Bytes({static_cast<unsigned short>(0xD800 + byte(random) * 4)}, encoding);
            bytes.insert(bytes.end(), surrogate.begin(), surrogate.end());
        }
    }
    return bytes;
}

// Reads a filter in raise mode until its end or its first Malformed.
template <CodeUnit T>
std::vector<T> readUntilMalformed(UtfIFilter& filter, bool& malformed, std::mt19937& random) {
    std::vector<T> units;
    malformed = false;
    for (;;) {
        // Block sizes of 1 to 9 drawn from the generator move the block ends to different places
        // in the text.
        std::vector<T> block(std::uniform_int_distribution<unsigned>(1, 9)(random));
        unsigned got = 0;
        try {
            // got counts the units stored before a Malformed, so they are kept even when the read
            // raises.
            readBlock<T>(filter, static_cast<unsigned>(block.size()), block.data(), got);
        } catch (const IOException& e) {
            EXPECT_EQ(e.code, IOException::Malformed);
            malformed = true;
        }
        units.insert(units.end(), block.begin(), block.begin() + got);
        // A read that gives zero units and raises nothing is taken as the end of the filter's
        // output.
        if (malformed || got == 0) return units;
    }
}

// Valid text decodes as iconv decodes it; invalid text decodes as iconv does
// up to the first bad sequence, where both stop.
TEST(CodecIconvTest, DecodingAgreesWithIconv) {
    for (const Encoding encoding : allEncodings) {
        SCOPED_TRACE(nameOf(encoding));
        for (unsigned seed = 1; seed <= 400; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            std::mt19937 random(seed);
            const Bytes bytes = randomInput(encoding, random);
            // The same bytes go to iconv twice, as code points and as 16-bit units, to give the
            // expectation for each width.
            const IconvResult points = runIconv(nameOf(encoding).c_str(), "UTF-32LE", bytes);
            const IconvResult units = runIconv(nameOf(encoding).c_str(), "UTF-16LE", bytes);
            // Both conversions must stop or both run through, else the two expectations would
            // disagree about where the bad sequence is.
            ASSERT_EQ(points.stopped, units.stopped);

            ChunkedIFlow<char> source(charsOf(bytes), seed);
            UtfIFilter filter(&source, encoding, ByteOrderMark::Omit, OnMalformed::Raise);
            bool malformed = false;
            // In raise mode the filter must hand out exactly iconv's code points before its stop,
            // and raise Malformed exactly when iconv stopped.
            EXPECT_EQ(readUntilMalformed<ULong>(filter, malformed, random), fromUtf32LE(points.out));
            EXPECT_EQ(malformed, points.stopped);
            // Rewinding the source and attaching it again restarts the filter, so the same bytes
            // are decoded a second time, now into 16-bit units.
            source.rewind();
            filter.attach(&source);
            Units16 expected;
            // Little-endian pairs of iconv's UTF-16LE bytes; 3D D8 gives 0xD83D.
            for (std::size_t i = 0; i + 1 < units.out.size(); i += 2)
                expected.push_back(static_cast<unsigned short>(units.out[i] | units.out[i + 1] << 8));
            EXPECT_EQ(readUntilMalformed<unsigned short>(filter, malformed, random), expected);
            EXPECT_EQ(malformed, units.stopped);
        }
    }
}

// Valid text encodes to iconv's bytes from either width; 16-bit units with
// unpaired surrogates encode as iconv does up to the first of them.
TEST(CodecIconvTest, EncodingAgreesWithIconv) {
    for (const Encoding encoding : allEncodings) {
        SCOPED_TRACE(nameOf(encoding));
        for (unsigned seed = 1; seed <= 200; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            std::mt19937 random(seed);
            const CodePoints points =
                randomCodePoints(std::uniform_int_distribution<unsigned>(0, 300)(random), random);
            const Bytes expected = runIconv("UTF-32LE", nameOf(encoding).c_str(), toUtf32LE(points)).out;
            // The encoder must give iconv's bytes from the code points and from their UTF-16 form
            // alike.
            EXPECT_EQ(encodeInBlocks(points, encoding, ByteOrderMark::Omit, seed), expected);
            EXPECT_EQ(encodeInBlocks(utf16Of(points), encoding, ByteOrderMark::Omit, seed), expected);

            // One surrogate from the whole range goes in at any position from the start to the
            // end; wherever it lands some surrogate is left unpaired, since between the halves of
            // a pair it takes one half as partner and orphans the other.
            Units16 units = utf16Of(points);
            std::uniform_int_distribution<unsigned> surrogate(0xD800, 0xDFFF);
            units.insert(units.begin() + static_cast<std::ptrdiff_t>(random() % (units.size() + 1)),
                         static_cast<unsigned short>(surrogate(random)));
            const IconvResult partial =
                runIconv("UTF-16LE", nameOf(encoding).c_str(), utf16Bytes(units, Encoding::Utf16LE));
            BlockCollectingOFlow<char> sink;
            UtfOFilter filter(&sink, encoding, ByteOrderMark::Omit, OnMalformed::Raise);
            unsigned done = 0;
            bool malformed = false;
            try {
                // If writeBlock16 raises, flush is skipped, so the bytes for the units before the
                // bad one must already have reached the sink for the comparison below.
                filter.writeBlock16(static_cast<unsigned>(units.size()), units.data(), done);
                filter.flush();
            } catch (const IOException& e) {
                EXPECT_EQ(e.code, IOException::Malformed);
                malformed = true;
            }
            // Replace mode is not used here: the filter must raise exactly when iconv stops, and
            // its bytes must equal iconv's output before the stop.
            EXPECT_EQ(malformed, partial.stopped);
            EXPECT_EQ(bytesOf(sink.units()), partial.out);

            // A surrogate or a value past U+10FFFF among 32-bit units.
            static constexpr ULong bad[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x110000, 0x7FFFFFFF};
            CodePoints badPoints = points;
            // The bad value goes in at any position from the start to the end of the code points.
            badPoints.insert(badPoints.begin() + static_cast<std::ptrdiff_t>(random() % (points.size() + 1)),
                             bad[random() % std::size(bad)]);
            const IconvResult stopped = runIconv("UTF-32LE", nameOf(encoding).c_str(), toUtf32LE(badPoints));
            BlockCollectingOFlow<char> badSink;
            UtfOFilter badFilter(&badSink, encoding, ByteOrderMark::Omit, OnMalformed::Raise);
            // done is reused from above; only the raised Malformed and the bytes written are
            // checked.
            EXPECT_TRUE(raises(SourceFile::codec, IOException::Malformed, [&] {
                badFilter.writeBlock32(static_cast<unsigned>(badPoints.size()), badPoints.data(), done);
            }));
            // iconv must refuse each of these values as well, so its output before the stop is the
            // expectation for the filter's bytes.
            EXPECT_TRUE(stopped.stopped);
            EXPECT_EQ(bytesOf(badSink.units()), stopped.out);
        }
    }
}

}  // namespace
}  // namespace RUZ

#else

// Without the GNU C library the suite still lists one test, reported as skipped.
TEST(CodecIconvTest, DecodingAndEncodingAgreeWithIconv) {
    GTEST_SKIP() << "iconv belongs to the GNU C library and this runtime has none; the tables of the codec "
                    "tests check the same rules here";
}

#endif
