#ifndef RUZ_TESTS_CODEC_TEST_SUPPORT_H
#define RUZ_TESTS_CODEC_TEST_SUPPORT_H

// Byte and unit helpers for the tests of the codec filters: texts as bytes,
// code points as UTF-16 units, and the filters run over test flows.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "flow_test_support.h"
#include "ruz/base/codec.h"

namespace RUZ::flowtest {

using Bytes = std::vector<unsigned char>;
using CodePoints = std::vector<ULong>;
using Units16 = std::vector<unsigned short>;

inline constexpr Encoding allEncodings[] = {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE};

inline std::string nameOf(Encoding e) {
    switch (e) {
        case Encoding::Utf16LE:
            return "UTF-16LE";
        case Encoding::Utf16BE:
            return "UTF-16BE";
        default:
            return "UTF-8";
    }
}

inline std::vector<char> charsOf(const Bytes& bytes) { return std::vector<char>(bytes.begin(), bytes.end()); }

inline Bytes bytesOf(const std::vector<char>& chars) { return Bytes(chars.begin(), chars.end()); }

// The bytes of 16-bit units in the byte order of a UTF-16 encoding.
inline Bytes utf16Bytes(const Units16& units, Encoding order) {
    Bytes bytes;
    for (const unsigned short u : units) {
        const auto high = static_cast<unsigned char>(u >> 8);
        const auto low = static_cast<unsigned char>(u);
        if (order == Encoding::Utf16BE) bytes.insert(bytes.end(), {high, low});
        else bytes.insert(bytes.end(), {low, high});
    }
    return bytes;
}

// Code points as UTF-16 units: a supplementary one as a surrogate pair.
inline Units16 utf16Of(const CodePoints& points) {
    Units16 units;
    for (const ULong c : points) {
        if (c < 0x10000) {
            units.push_back(static_cast<unsigned short>(c));
        } else {
            units.push_back(static_cast<unsigned short>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<unsigned short>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return units;
}

// Code points as units of width T.
template <CodeUnit T>
std::vector<T> unitsFor(const CodePoints& points) {
    if constexpr (sizeof(T) == 2) return utf16Of(points);
    else return std::vector<T>(points.begin(), points.end());
}

// Random code points from every class: mostly ASCII, then two-, three- and
// four-byte characters, with the values next to the surrogates and the
// ends of the planes among them.
inline CodePoints randomCodePoints(unsigned count, std::mt19937& random) {
    static constexpr ULong edges[] = {0x0,    0x7F,   0x80,   0x7FF,  0x800,   0xD7FF,  0xE000,
                                      0xFEFF, 0xFFFD, 0xFFFE, 0xFFFF, 0x10000, 0x10FFFF};
    std::uniform_int_distribution<unsigned> pick(0, 99);
    CodePoints points;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned p = pick(random);
        ULong c;
        if (p < 40) c = std::uniform_int_distribution<ULong>(0x20, 0x7E)(random);
        else if (p < 55) c = std::uniform_int_distribution<ULong>(0x80, 0x7FF)(random);
        else if (p < 75) c = std::uniform_int_distribution<ULong>(0x800, 0xD7FF)(random);
        else if (p < 80) c = std::uniform_int_distribution<ULong>(0xE000, 0xFFFF)(random);
        else if (p < 92) c = std::uniform_int_distribution<ULong>(0x10000, 0x10FFFF)(random);
        else c = edges[p % std::size(edges)];
        points.push_back(c);
    }
    return points;
}

// Reads a flow to its end through a random mix of single-unit reads and
// block reads of random lengths.
template <CodeUnit T>
std::vector<T> drainMixed(IFlow& flow, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<unsigned> request(0, 9);
    std::vector<T> units;
    for (;;) {
        const unsigned n = request(random);
        try {
            if (n == 0) {
                units.push_back(readOne<T>(flow));
                continue;
            }
            std::vector<T> block(n);
            unsigned got = 0;
            readBlock<T>(flow, n, block.data(), got);
            units.insert(units.end(), block.begin(), block.begin() + got);
            if (got == 0) return units;
        } catch (const IOException& e) {
            if (e.code != IOException::EndOfFlow) throw;
            return units;
        }
    }
}

// How a test reads a decoding filter to its end.
enum class ReadStyle { Units, Blocks, Mixed };
inline constexpr ReadStyle allReadStyles[] = {ReadStyle::Units, ReadStyle::Blocks, ReadStyle::Mixed};

template <CodeUnit T>
std::vector<T> drain(IFlow& flow, ReadStyle style, unsigned seed) {
    switch (style) {
        case ReadStyle::Units:
            return drainByUnits<T>(flow);
        case ReadStyle::Blocks:
            return drainByBlocks<T>(flow, seed);
        default:
            return drainMixed<T>(flow, seed);
    }
}

// Decodes bytes served in random chunks of up to `maxChunk` bytes.
template <CodeUnit T>
std::vector<T> decodeChunked(const Bytes& bytes, Encoding encoding, ByteOrderMark mark, ReadStyle style,
                             unsigned seed, unsigned maxChunk = 7) {
    ChunkedIFlow<char> source(charsOf(bytes), seed,
                              seed % 2 ? BlockEnd::ReturnsEmpty : BlockEnd::RaisesEndOfFlow, maxChunk);
    UtfIFilter filter(&source, encoding, mark);
    return drain<T>(filter, style, seed);
}

// Encodes units through an output filter in blocks of random lengths up to
// `maxBlock` (single-unit writes where a length of 0 is drawn), then
// flushes.
template <CodeUnit T>
Bytes encodeInBlocks(const std::vector<T>& units, Encoding encoding, ByteOrderMark mark, unsigned seed,
                     unsigned maxBlock = 9) {
    BlockCollectingOFlow<char> sink;
    UtfOFilter filter(&sink, encoding, mark);
    std::mt19937 random(seed);
    std::uniform_int_distribution<unsigned> length(0, maxBlock);
    for (std::size_t at = 0; at < units.size();) {
        const unsigned n = std::min<unsigned>(length(random), static_cast<unsigned>(units.size() - at));
        if (n == 0) {
            writeOne<T>(filter, units[at++]);
            continue;
        }
        unsigned done = 0;
        writeBlock<T>(filter, n, units.data() + at, done);
        EXPECT_EQ(done, n);
        at += n;
    }
    filter.flush();
    return bytesOf(sink.units());
}

// How an inner flow fails when a block write does not fit its room.
enum class InnerFailure {
    NothingWritten,  // raises, having taken none of the block
    PartWay,         // takes what fits, then raises
    ShortReturn,     // takes what fits and returns with `done` short
};
inline constexpr InnerFailure allInnerFailures[] = {InnerFailure::NothingWritten, InnerFailure::PartWay,
                                                    InnerFailure::ShortReturn};

inline std::string nameOf(InnerFailure failure) {
    switch (failure) {
        case InnerFailure::NothingWritten:
            return "raises with nothing written";
        case InnerFailure::PartWay:
            return "raises part-way";
        default:
            return "returns short";
    }
}

// An 8-bit sink that takes `room` bytes, fails once as told on the block
// write that does not fit, and then takes everything.
class FailingOnceOFlow : public OFlow {
public:
    FailingOnceOFlow(std::size_t room, InnerFailure failure) : OFlow(Unit8), room_(room), failure_(failure) {}

    void flush() override {}
    void write8(char u) override {
        unsigned done = 0;
        writeBlock8(1, &u, done);
        if (done != 1) throw IOException(testFlowFile, __LINE__, IOException::WriteFailed);
    }
    void writeBlock8(unsigned n, const char* src, unsigned& done) override {
        done = n;
        if (!failed_ && bytes_.size() + n > room_) {
            failed_ = true;
            done =
                failure_ == InnerFailure::NothingWritten ? 0 : static_cast<unsigned>(room_ - bytes_.size());
        }
        bytes_.insert(bytes_.end(), src, src + done);
        writeEnds_.push_back(bytes_.size());
        if (done != n && failure_ != InnerFailure::ShortReturn)
            throw IOException(testFlowFile, __LINE__, IOException::WriteFailed);
    }

    const Bytes& bytes() const { return bytes_; }
    bool failed() const { return failed_; }
    // Where each block write left the bytes.
    const std::vector<std::size_t>& writeEnds() const { return writeEnds_; }

private:
    Bytes bytes_;
    std::vector<std::size_t> writeEnds_;
    std::size_t room_;
    InnerFailure failure_;
    bool failed_ = false;
};

// One call on an output filter: a block or a single unit of either width
// (16-bit units are given as their values), or a flush.
struct WriteStep {
    enum Kind { Block16, Block32, Unit16, Unit32, Flush };
    Kind kind;
    std::vector<ULong> units = {};
};

// Makes the call of a step with its units from `at` on; `done` counts the
// units taken.
inline void makeStep(UtfOFilter& filter, const WriteStep& step, std::size_t at, unsigned& done) {
    done = 0;
    const auto n = static_cast<unsigned>(step.units.size() - at);
    switch (step.kind) {
        case WriteStep::Block16: {
            const Units16 units(step.units.begin() + static_cast<std::ptrdiff_t>(at), step.units.end());
            filter.writeBlock16(n, units.data(), done);
            break;
        }
        case WriteStep::Block32:
            filter.writeBlock32(n, step.units.data() + at, done);
            break;
        case WriteStep::Unit16:
            filter.write16(static_cast<unsigned short>(step.units[0]));
            done = 1;
            break;
        case WriteStep::Unit32:
            filter.write32(step.units[0]);
            done = 1;
            break;
        case WriteStep::Flush:
            filter.flush();
            break;
    }
}

// Makes the calls of the steps, as a caller does that meets a failing
// flow: a call that raises WriteFailed, or returns with `done` short, is
// made again with the units its `done` did not count. Any other exception,
// or a second failure of the same step, passes on.
inline void writeRetrying(UtfOFilter& filter, const std::vector<WriteStep>& steps) {
    for (const WriteStep& step : steps) {
        unsigned done = 0;
        bool raised = false;
        try {
            makeStep(filter, step, 0, done);
        } catch (const IOException& e) {
            if (e.code != IOException::WriteFailed) throw;
            raised = true;
        }
        if (!raised && done == step.units.size()) continue;
        unsigned rest = 0;
        makeStep(filter, step, done, rest);
        if (done + rest != step.units.size())
            throw IOException(testFlowFile, __LINE__, IOException::WriteFailed);
    }
}

// Whether a character (or the mark) starts at byte k of encoded text, or k
// is its end.
inline bool startsCharacter(const Bytes& bytes, std::size_t k, Encoding encoding) {
    if (k == bytes.size()) return true;
    if (encoding == Encoding::Utf8) return (bytes[k] & 0xC0) != 0x80;
    if (k % 2 != 0) return false;
    const unsigned unit =
        encoding == Encoding::Utf16BE ? bytes[k] << 8 | bytes[k + 1] : bytes[k + 1] << 8 | bytes[k];
    return unit - 0xDC00 >= 0x400;
}

// What a sink holds after a write whose inner flow stopped after `room`
// bytes of `whole` and every call was made again for the units it did not
// take: `whole`, with the first bytes of a character that the stop cut
// through written once more before the character.
inline Bytes retriedBytes(const Bytes& whole, std::size_t room, Encoding encoding) {
    if (room >= whole.size()) return whole;
    std::size_t cut = room;
    while (!startsCharacter(whole, cut, encoding)) --cut;
    Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(room));
    bytes.insert(bytes.end(), whole.begin() + static_cast<std::ptrdiff_t>(cut), whole.end());
    return bytes;
}

}  // namespace RUZ::flowtest

#endif
