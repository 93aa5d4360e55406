// Decodes the input bytes with the codec input filter and checks what every
// decoder must do whatever the bytes: the same text in both widths and
// however the inner flow cuts its blocks and the reader asks for units;
// well-formed units only; one raised Malformed in raise mode where replace
// mode puts U+FFFD; and, for valid bytes, the same bytes again from the
// output filter. The decoded text is also written in pieces of random widths
// and lengths, once whole and once to an inner flow that fails once at a
// place the input chooses, each failed call made again for the units not
// taken: both must give the same bytes but for the start of a character
// that the failure cut. The first four bytes choose the encoding, the mark,
// how the bytes are cut and read; the rest is the text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "codec_test_support.h"
#include "flow_test_support.h"
#include "ruz/base/codec.h"

namespace {

using namespace RUZ;
using namespace RUZ::flowtest;

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "codec filters: %s\n", what);
    std::abort();
}

bool wellFormed(const CodePoints& points) {
    for (const ULong c : points)
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    return true;
}

// Reads in raise mode, each Malformed standing for one U+FFFD; tells
// whether any was raised.
CodePoints decodeRaising(const Bytes& bytes, Encoding encoding, ByteOrderMark mark, unsigned seed,
                         bool& malformed) {
    ChunkedIFlow<char> source(charsOf(bytes), seed, BlockEnd::RaisesEndOfFlow, 1 + seed % 13);
    UtfIFilter filter(&source, encoding, mark, OnMalformed::Raise);
    CodePoints points;
    malformed = false;
    for (;;) {
        ULong block[5];
        unsigned got = 0;
        try {
            filter.readBlock32(1 + seed % 5, block, got);
            points.insert(points.end(), block, block + got);
            if (got == 0) return points;
        } catch (const IOException& e) {
            require(e.code == IOException::Malformed, "raise mode raised something else than Malformed");
            points.insert(points.end(), block, block + got);
            points.push_back(0xFFFD);
            malformed = true;
        }
    }
}

Bytes encode(const CodePoints& points, Encoding encoding, ByteOrderMark mark) {
    BlockCollectingOFlow<char> sink;
    UtfOFilter filter(&sink, encoding, mark, OnMalformed::Raise);
    unsigned done = 0;
    filter.writeBlock32(static_cast<unsigned>(points.size()), points.data(), done);
    require(done == points.size(), "the output filter did not take every code point");
    return bytesOf(sink.units());
}

// The code points as calls of random widths and lengths: 32-bit blocks and
// single units, and 16-bit ones, whose blocks may split a surrogate pair;
// a flush ends them.
std::vector<WriteStep> writeSteps(const CodePoints& points, std::mt19937& random) {
    std::vector<WriteStep> steps;
    for (std::size_t at = 0; at < points.size();) {
        const std::size_t n = std::min<std::size_t>(1 + random() % 8, points.size() - at);
        const CodePoints piece(points.begin() + static_cast<std::ptrdiff_t>(at),
                               points.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        const Units16 units = utf16Of(piece);
        switch (random() % 4) {
            case 0:
                steps.push_back({WriteStep::Block32, piece});
                break;
            case 1:
                for (const ULong c : piece) steps.push_back({WriteStep::Unit32, {c}});
                break;
            case 2:
                for (const unsigned short u : units) steps.push_back({WriteStep::Unit16, {u}});
                break;
            default: {
                const std::size_t cut = random() % (units.size() + 1);
                if (cut != 0) steps.push_back({WriteStep::Block16, {units.begin(), units.begin() + cut}});
                if (cut != units.size())
                    steps.push_back({WriteStep::Block16, {units.begin() + cut, units.end()}});
                break;
            }
        }
    }
    steps.push_back({WriteStep::Flush});
    return steps;
}

void checkRetriedWrite(const CodePoints& points, Encoding encoding, ByteOrderMark mark, unsigned seed) {
    std::mt19937 random(seed);
    const std::vector<WriteStep> steps = writeSteps(points, random);
    const OnMalformed mode = random() % 2 ? OnMalformed::Raise : OnMalformed::Replace;
    FailingOnceOFlow whole(SIZE_MAX, InnerFailure::NothingWritten);
    UtfOFilter wholeFilter(&whole, encoding, mark, mode);
    writeRetrying(wholeFilter, steps);
    const std::size_t room = random() % (whole.bytes().size() + 1);
    const InnerFailure failure = allInnerFailures[random() % 3];
    FailingOnceOFlow sink(room, failure);
    UtfOFilter filter(&sink, encoding, mark, mode);
    writeRetrying(filter, steps);
    require(sink.failed() == (room < whole.bytes().size()), "the inner flow did not fail where it was told");
    const Bytes expected =
        failure == InnerFailure::NothingWritten ? whole.bytes() : retriedBytes(whole.bytes(), room, encoding);
    require(sink.bytes() == expected, "writing again after a failure of the inner flow changed the bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const Encoding encoding = allEncodings[data[0] % 3];
    const ByteOrderMark mark = data[1] & 1 ? ByteOrderMark::Use : ByteOrderMark::Omit;
    const ReadStyle style = allReadStyles[(data[1] >> 1) % 3];
    const unsigned seed = data[2];
    const unsigned maxChunk = 1 + data[3] % 64;
    const Bytes bytes(data + 4, data + size);

    ChunkedIFlow<char> whole(charsOf(bytes), seed, BlockEnd::ReturnsEmpty, ~0u);
    UtfIFilter straight(&whole, encoding, mark);
    const CodePoints points = drainByBlocks<ULong>(straight, seed, 4096);
    require(wellFormed(points), "a decoded code point is a surrogate or past U+10FFFF");

    ChunkedIFlow<char> chunked(charsOf(bytes), seed, BlockEnd::ReturnsEmpty, maxChunk);
    UtfIFilter cut(&chunked, encoding, mark);
    require(drain<ULong>(cut, style, seed) == points, "cutting the bytes changed the text");
    require(cut.encoding() == straight.encoding(),
            "cutting the bytes changed the encoding chosen by the mark");
    require(
        decodeChunked<unsigned short>(bytes, encoding, mark, style, seed + 1, maxChunk) == utf16Of(points),
        "16-bit units differ from the code points");

    checkRetriedWrite(points, encoding, mark, seed * 64 + maxChunk);

    bool malformed = false;
    require(decodeRaising(bytes, encoding, mark, seed, malformed) == points,
            "raise mode disagrees with the replacements");
    if (!malformed) {
        // Valid bytes come back from the output filter; a mark that was
        // found is written again, unless no character follows it.
        const bool hadMark =
            mark == ByteOrderMark::Use && !bytes.empty() &&
            decodeChunked<ULong>(bytes, straight.encoding(), ByteOrderMark::Omit, style, seed) != points;
        const Bytes expected = hadMark && points.empty() ? Bytes{} : bytes;
        require(encode(points, straight.encoding(), hadMark ? ByteOrderMark::Use : ByteOrderMark::Omit) ==
                    expected,
                "valid bytes did not encode back to themselves");
    }
    return 0;
}
