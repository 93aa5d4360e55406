#include "ruz/base/codec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "ruz/base/exception.h"

namespace RUZ {

namespace {

constexpr ULong replacementCharacter = 0xFFFD;

[[noreturn]] void raiseCodec(std::int32_t code, std::source_location at = std::source_location::current()) {
    raiseIO(SourceFile::codec, code, at);
}

bool isSurrogate(ULong u) { return u - 0xD800 < 0x800; }
bool isHighSurrogate(ULong u) { return u - 0xD800 < 0x400; }
bool isLowSurrogate(ULong u) { return u - 0xDC00 < 0x400; }

ULong joinSurrogates(ULong high, ULong low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

// What a UTF-8 lead byte starts: the length of the sequence and the range
// of its second byte, which is narrower than 80..BF where that excludes
// overlong forms, surrogates and values past U+10FFFF. Length 0: the byte
// starts no sequence.
struct Utf8Lead : Object {
    constexpr Utf8Lead(unsigned char length = 0, unsigned char secondLow = 0x80, unsigned char secondHigh = 0xBF)
        : length(length), secondLow(secondLow), secondHigh(secondHigh) {}

    unsigned char length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

constexpr std::array<Utf8Lead, 256> utf8Leads = [] {
    std::array<Utf8Lead, 256> leads{};
    for (unsigned b = 0; b < 0x80; ++b) leads[b] = Utf8Lead(1);
    for (unsigned b = 0xC2; b <= 0xDF; ++b) leads[b] = Utf8Lead(2);
    for (unsigned b = 0xE0; b <= 0xEF; ++b) leads[b] = Utf8Lead(3);
    leads[0xE0] = Utf8Lead(3, 0xA0, 0xBF);
    leads[0xED] = Utf8Lead(3, 0x80, 0x9F);
    for (unsigned b = 0xF0; b <= 0xF4; ++b) leads[b] = Utf8Lead(4);
    leads[0xF0] = Utf8Lead(4, 0x90, 0xBF);
    leads[0xF4] = Utf8Lead(4, 0x80, 0x8F);
    return leads;
}();

// How far a decoding pass went: `consumed` bytes gave `produced` units; a
// non-zero `malformed` is the length of the bad sequence that stopped it in
// raise mode, starting at `consumed`.
struct Decoded : Object {
    Decoded(std::size_t consumed, std::size_t produced, std::size_t malformed)
        : consumed(consumed), produced(produced), malformed(malformed) {}

    std::size_t consumed;
    std::size_t produced;
    std::size_t malformed;
};

// Stores decoded code points as units of type Out: 32-bit units, or 16-bit
// ones with a supplementary character as a surrogate pair whose low half
// waits in `kept` when there is room for the high half only.
template <class Out>
class UnitSink : public Object {
public:
    UnitSink(Out* dest, std::size_t n, unsigned short& kept) : begin_(dest), out_(dest), end_(dest + n), kept_(kept) {}

    bool full() const { return out_ == end_; }
    std::size_t room() const { return static_cast<std::size_t>(end_ - out_); }
    std::size_t produced() const { return static_cast<std::size_t>(out_ - begin_); }
    Out* position() { return out_; }
    void advance(std::size_t n) { out_ += n; }

    // Needs room for one unit.
    void put(ULong c) {
        if constexpr (sizeof(Out) == 2) {
            if (c >= 0x10000) {
                c -= 0x10000;
                *out_++ = static_cast<Out>(0xD800 + (c >> 10));
                const auto low = static_cast<unsigned short>(0xDC00 + (c & 0x3FF));
                if (out_ == end_) kept_ = low;
                else *out_++ = low;
                return;
            }
        }
        *out_++ = static_cast<Out>(c);
    }

private:
    Out* begin_;
    Out* out_;
    Out* end_;
    unsigned short& kept_;
};

// Copies the run of ASCII bytes at `p` (at most `limit` of them), sixteen
// at a time while none of them has its high bit set.
template <class Out>
const unsigned char* copyAscii(const unsigned char* p, std::size_t limit, UnitSink<Out>& sink) {
    const unsigned char* const stop = p + limit;
    Out* out = sink.position();
    while (stop - p >= 16) {
        // A local copy cannot overlap the units, so the widening loop can
        // be vectorised.
        unsigned char bytes[16];
        std::memcpy(bytes, p, sizeof bytes);
        std::uint64_t words[2];
        std::memcpy(words, bytes, sizeof words);
        if (((words[0] | words[1]) & 0x8080808080808080u) != 0) break;
        for (int i = 0; i < 16; ++i) out[i] = static_cast<Out>(bytes[i]);
        p += 16;
        out += 16;
    }
    while (p != stop && *p < 0x80) *out++ = static_cast<Out>(*p++);
    sink.advance(static_cast<std::size_t>(out - sink.position()));
    return p;
}

// Decodes UTF-8 until the sink is full or the bytes run out. A sequence cut
// off by the end of the bytes is left for later unless `atEnd`; a bad one is
// U+FFFD when `replace`, else it stops the pass.
template <class Out>
Decoded decodeUtf8(const unsigned char* in, std::size_t avail, UnitSink<Out>& sink, bool atEnd, bool replace) {
    const unsigned char* p = in;
    const unsigned char* const end = in + avail;
    while (!sink.full() && p != end) {
        if (*p < 0x80) {
            p = copyAscii(p, std::min(static_cast<std::size_t>(end - p), sink.room()), sink);
            continue;
        }
        const Utf8Lead lead = utf8Leads[*p];
        if (lead.length != 0 && static_cast<std::size_t>(end - p) >= lead.length && p[1] >= lead.secondLow &&
            p[1] <= lead.secondHigh) {
            // The common case: a whole sequence with a valid second byte.
            const ULong c1 = p[1] & 0x3Fu;
            if (lead.length == 2) {
                sink.put((p[0] & 0x1Fu) << 6 | c1);
                p += 2;
                continue;
            }
            if ((p[2] & 0xC0) == 0x80) {
                const ULong c2 = p[2] & 0x3Fu;
                if (lead.length == 3) {
                    sink.put((p[0] & 0x0Fu) << 12 | c1 << 6 | c2);
                    p += 3;
                    continue;
                }
                if ((p[3] & 0xC0) == 0x80) {
                    sink.put((p[0] & 0x07u) << 18 | c1 << 12 | c2 << 6 | (p[3] & 0x3Fu));
                    p += 4;
                    continue;
                }
            }
        }
        // A sequence cut off by the end of the bytes, or ill-formed: its
        // longest part that could start a sequence is one bad sequence.
        std::size_t length = 1;
        if (lead.length != 0) {
            for (; length < lead.length; ++length) {
                if (p + length == end) {
                    if (!atEnd) return {static_cast<std::size_t>(p - in), sink.produced(), 0};
                    break;
                }
                const unsigned char b = p[length];
                const unsigned char low = length == 1 ? lead.secondLow : 0x80;
                const unsigned char high = length == 1 ? lead.secondHigh : 0xBF;
                if (b < low || b > high) break;
            }
        }
        if (!replace) return {static_cast<std::size_t>(p - in), sink.produced(), length};
        sink.put(replacementCharacter);
        p += length;
    }
    return {static_cast<std::size_t>(p - in), sink.produced(), 0};
}

template <bool bigEndian>
ULong utf16Unit(const unsigned char* p) {
    if constexpr (bigEndian) return static_cast<ULong>(p[0]) << 8 | p[1];
    else return static_cast<ULong>(p[1]) << 8 | p[0];
}

// Decodes UTF-16 in the byte order given, as decodeUtf8 does UTF-8.
template <bool bigEndian, class Out>
Decoded decodeUtf16(const unsigned char* in, std::size_t avail, UnitSink<Out>& sink, bool atEnd, bool replace) {
    const unsigned char* p = in;
    const unsigned char* const end = in + avail;
    while (!sink.full()) {
        // The run of units that are no surrogates.
        const std::size_t limit = std::min(static_cast<std::size_t>(end - p) / 2, sink.room());
        Out* out = sink.position();
        std::size_t k = 0;
        for (; k < limit; ++k) {
            const ULong u = utf16Unit<bigEndian>(p + 2 * k);
            if (isSurrogate(u)) break;
            out[k] = static_cast<Out>(u);
        }
        sink.advance(k);
        p += 2 * k;
        if (sink.full()) break;
        // What stopped the run: a surrogate, an odd last byte or the end.
        const auto left = static_cast<std::size_t>(end - p);
        if (left == 0 || (left == 1 && !atEnd)) break;
        ULong c = replacementCharacter;
        std::size_t length = left == 1 ? 1 : 2;
        if (length == 2) {
            const ULong u = utf16Unit<bigEndian>(p);
            if (isHighSurrogate(u) && left < 4 && !atEnd) break;
            if (isHighSurrogate(u) && left >= 4 && isLowSurrogate(utf16Unit<bigEndian>(p + 2))) {
                c = joinSurrogates(u, utf16Unit<bigEndian>(p + 2));
                length = 4;
            }
        }
        if (length != 4 && !replace) return {static_cast<std::size_t>(p - in), sink.produced(), length};
        sink.put(c);
        p += length;
    }
    return {static_cast<std::size_t>(p - in), sink.produced(), 0};
}

// How far an encoding pass went: `consumed` units gave `bytes` bytes;
// `malformed` when a bad unit stopped it in raise mode, at `consumed`.
struct Encoded : Object {
    Encoded(unsigned consumed, std::size_t bytes, bool malformed)
        : consumed(consumed), bytes(bytes), malformed(malformed) {}

    unsigned consumed;
    std::size_t bytes;
    bool malformed;
};

// The code point that the units at src[i] start and how many units it
// takes; a bad unit is U+FFFD taking one, flagged in `bad`. A high surrogate
// at the last place is unpaired: the caller keeps a high surrogate that ends
// a block out of the range it encodes.
template <class In>
ULong nextCodePoint(const In* src, unsigned n, unsigned i, unsigned& take, bool& bad) {
    const ULong u = src[i];
    take = 1;
    bad = false;
    if constexpr (sizeof(In) == 2) {
        if (!isSurrogate(u)) return u;
        if (isHighSurrogate(u) && i + 1 < n && isLowSurrogate(src[i + 1])) {
            take = 2;
            return joinSurrogates(u, src[i + 1]);
        }
    } else {
        if (u <= 0x10FFFF && !isSurrogate(u)) return u;
    }
    bad = true;
    return replacementCharacter;
}

// Encodes the n units as UTF-8 into `room` bytes at `out`, whole characters
// only, stopping when the next one does not fit.
template <class In>
Encoded encodeUtf8(const In* src, unsigned n, unsigned char* out, std::size_t room, bool replace) {
    unsigned i = 0;
    std::size_t used = 0;
    while (i < n && used < room) {
        if (src[i] < 0x80) {
            const std::size_t stop = used + std::min<std::size_t>(n - i, room - used);
            while (used < stop && src[i] < 0x80) out[used++] = static_cast<unsigned char>(src[i++]);
            continue;
        }
        unsigned take;
        bool bad;
        const ULong c = nextCodePoint(src, n, i, take, bad);
        if (bad && !replace) return {i, used, true};
        const std::size_t length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (length > room - used) break;
        unsigned char* o = out + used;
        switch (length) {
        case 2:
            o[0] = static_cast<unsigned char>(0xC0 | c >> 6);
            o[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            break;
        case 3:
            o[0] = static_cast<unsigned char>(0xE0 | c >> 12);
            o[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
            o[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            break;
        default:
            o[0] = static_cast<unsigned char>(0xF0 | c >> 18);
            o[1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
            o[2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
            o[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            break;
        }
        used += length;
        i += take;
    }
    return {i, used, false};
}

template <bool bigEndian>
void putUtf16Unit(unsigned char* o, ULong u) {
    const auto high = static_cast<unsigned char>(u >> 8);
    const auto low = static_cast<unsigned char>(u);
    o[bigEndian ? 0 : 1] = high;
    o[bigEndian ? 1 : 0] = low;
}

// Encodes the n units as UTF-16 in the byte order given, as encodeUtf8 does
// UTF-8.
template <bool bigEndian, class In>
Encoded encodeUtf16(const In* src, unsigned n, unsigned char* out, std::size_t room, bool replace) {
    unsigned i = 0;
    std::size_t used = 0;
    while (i < n && room - used >= 2) {
        const ULong u = src[i];
        if (u < 0x10000 && !isSurrogate(u)) {
            putUtf16Unit<bigEndian>(out + used, u);
            used += 2;
            ++i;
            continue;
        }
        unsigned take;
        bool bad;
        const ULong c = nextCodePoint(src, n, i, take, bad);
        if (bad && !replace) return {i, used, true};
        if (c < 0x10000) {
            putUtf16Unit<bigEndian>(out + used, c);
            used += 2;
        } else {
            if (room - used < 4) break;
            putUtf16Unit<bigEndian>(out + used, 0xD800 + ((c - 0x10000) >> 10));
            putUtf16Unit<bigEndian>(out + used + 2, 0xDC00 + ((c - 0x10000) & 0x3FF));
            used += 4;
        }
        i += take;
    }
    return {i, used, false};
}

// The byte-order mark of an encoding; returns its length.
std::size_t putMarkOf(Encoding encoding, unsigned char* out) {
    switch (encoding) {
    case Encoding::Utf16LE: putUtf16Unit<false>(out, 0xFEFF); return 2;
    case Encoding::Utf16BE: putUtf16Unit<true>(out, 0xFEFF); return 2;
    default:
        out[0] = 0xEF;
        out[1] = 0xBB;
        out[2] = 0xBF;
        return 3;
    }
}

template <class In>
Encoded encode(Encoding encoding, const In* src, unsigned n, unsigned char* out, std::size_t room, bool replace) {
    switch (encoding) {
    case Encoding::Utf16LE: return encodeUtf16<false>(src, n, out, room, replace);
    case Encoding::Utf16BE: return encodeUtf16<true>(src, n, out, room, replace);
    default: return encodeUtf8(src, n, out, room, replace);
    }
}

}  // namespace

UtfIFilter::UtfIFilter(IFlow* inner, Encoding encoding, ByteOrderMark mark, OnMalformed onMalformed)
    : IFilter(Unit16 | Unit32, Unit8, inner),
      buffer_(std::make_unique_for_overwrite<unsigned char[]>(bufferBytes)),
      markPending_(mark == ByteOrderMark::Use),
      given_(encoding),
      encoding_(encoding),
      mark_(mark),
      onMalformed_(onMalformed) {}

bool UtfIFilter::close() {
    reset();
    return IFilter::close();
}

bool UtfIFilter::rewind() {
    reset();
    return IFilter::rewind();
}

char UtfIFilter::read8() { raiseCodec(IOException::Unsupported); }
unsigned short UtfIFilter::read16() { return readOne<unsigned short>(); }
ULong UtfIFilter::read32() { return readOne<ULong>(); }

void UtfIFilter::readBlock8(unsigned, char*, unsigned&) { raiseCodec(IOException::Unsupported); }
void UtfIFilter::readBlock16(unsigned n, unsigned short* dest, unsigned& got) { readBlockOf(n, dest, got); }
void UtfIFilter::readBlock32(unsigned n, ULong* dest, unsigned& got) { readBlockOf(n, dest, got); }

void UtfIFilter::attach(IFlow* f) {
    reset();
    IFilter::attach(f);
}

void UtfIFilter::reset() {
    begin_ = end_ = 0;
    keptLow_ = 0;
    markPending_ = mark_ == ByteOrderMark::Use;
    encoding_ = given_;
}

template <class Out>
Out UtfIFilter::readOne() {
    if (isOpen() && keptLow_ == 0 && !markPending_ && encoding_ == Encoding::Utf8 && begin_ != end_ &&
        buffer_[begin_] < 0x80) {
        setAtStart(false);
        return static_cast<Out>(buffer_[begin_++]);
    }
    Out u;
    unsigned got = 0;
    readBlockOf(1, &u, got);
    if (got == 0) raiseCodec(IOException::EndOfFlow);
    return u;
}

template <class Out>
void UtfIFilter::readBlockOf(unsigned n, Out* dest, unsigned& got) {
    if (!isOpen()) raiseCodec(IOException::InputNotConnected);
    got = 0;
    if (n == 0) return;
    if (keptLow_ != 0) {
        const unsigned short low = keptLow_;
        keptLow_ = 0;
        if constexpr (sizeof(Out) == 2) {
            dest[got++] = low;
        } else {
            if (onMalformed_ == OnMalformed::Raise) raiseCodec(IOException::Malformed);
            dest[got++] = replacementCharacter;
        }
    }
    bool atEnd = false;
    while (got < n) {
        decodeAvailable(dest, n, got, atEnd);
        if (got == n || atEnd) break;
        atEnd = !fill();
    }
    setAtStart(false);
}

// Decodes what the buffer holds into dest[got..n), adding to `got`; raises
// Malformed in raise mode, with `got` counting the units before the bad
// bytes.
template <class Out>
void UtfIFilter::decodeAvailable(Out* dest, unsigned n, unsigned& got, bool atEnd) {
    if (markPending_ && !settleMark(atEnd)) return;
    UnitSink<Out> sink(dest + got, n - got, keptLow_);
    const unsigned char* const in = buffer_.get() + begin_;
    const std::size_t avail = end_ - begin_;
    const bool replace = onMalformed_ == OnMalformed::Replace;
    const Decoded d = encoding_ == Encoding::Utf16LE ? decodeUtf16<false>(in, avail, sink, atEnd, replace)
                      : encoding_ == Encoding::Utf16BE ? decodeUtf16<true>(in, avail, sink, atEnd, replace)
                                                       : decodeUtf8(in, avail, sink, atEnd, replace);
    begin_ += d.consumed + d.malformed;
    got += static_cast<unsigned>(d.produced);
    if (d.malformed != 0) raiseCodec(IOException::Malformed);
}

bool UtfIFilter::settleMark(bool atEnd) {
    const unsigned char* const b = buffer_.get() + begin_;
    const std::size_t avail = end_ - begin_;
    // An empty flow is looked at again when bytes come.
    if (avail == 0) return atEnd;
    for (const Encoding e : {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE}) {
        unsigned char mark[3];
        const std::size_t length = putMarkOf(e, mark);
        const std::size_t seen = std::min(avail, length);
        if (std::memcmp(b, mark, seen) != 0) continue;
        if (seen < length) {
            if (!atEnd) return false;
            continue;
        }
        encoding_ = e;
        begin_ += length;
        break;
    }
    markPending_ = false;
    return true;
}

bool UtfIFilter::fill() {
    if (begin_ != 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    unsigned got = 0;
    try {
        readBlockInner<char>(static_cast<unsigned>(bufferBytes - end_), reinterpret_cast<char*>(buffer_.get() + end_),
                             got);
    } catch (const IOException& e) {
        end_ += got;
        if (e.code != IOException::EndOfFlow) throw;
        return false;
    }
    end_ += got;
    return got != 0;
}

UtfOFilter::UtfOFilter(OFlow* inner, Encoding encoding, ByteOrderMark mark, OnMalformed onMalformed)
    : OFilter(Unit16 | Unit32, Unit8, inner),
      buffer_(std::make_unique_for_overwrite<unsigned char[]>(bufferBytes)),
      markDue_(mark == ByteOrderMark::Use),
      encoding_(encoding),
      mark_(mark),
      onMalformed_(onMalformed) {}

bool UtfOFilter::close() {
    bool settled = true;
    if (isOpen()) {
        try {
            settleHigh();
        } catch (const IOException&) {
            settled = false;
        }
    }
    waitingHigh_ = 0;
    return OFilter::close() && settled;
}

bool UtfOFilter::rewind() {
    if (!OFilter::rewind()) return false;
    waitingHigh_ = 0;
    markDue_ = mark_ == ByteOrderMark::Use;
    return true;
}

void UtfOFilter::flush() {
    if (!isOpen()) raiseCodec(IOException::OutputNotConnected);
    settleHigh();
    OFilter::flush();
}

void UtfOFilter::write8(char) { raiseCodec(IOException::Unsupported); }

void UtfOFilter::write16(unsigned short u) {
    unsigned done = 0;
    writeBlockOf(1, &u, done);
    if (done != 1) raiseCodec(IOException::WriteFailed);
}

void UtfOFilter::write32(ULong u) {
    unsigned done = 0;
    writeBlockOf(1, &u, done);
    if (done != 1) raiseCodec(IOException::WriteFailed);
}

void UtfOFilter::writeBlock8(unsigned, const char*, unsigned&) { raiseCodec(IOException::Unsupported); }
void UtfOFilter::writeBlock16(unsigned n, const unsigned short* src, unsigned& done) { writeBlockOf(n, src, done); }
void UtfOFilter::writeBlock32(unsigned n, const ULong* src, unsigned& done) { writeBlockOf(n, src, done); }

void UtfOFilter::attach(OFlow* f) {
    if (isOpen()) settleHigh();
    OFilter::attach(f);
    waitingHigh_ = 0;
    markDue_ = mark_ == ByteOrderMark::Use;
}

void UtfOFilter::prefixWritten(std::size_t written, std::size_t markBytes, std::size_t prefixBytes) {
    if (written >= markBytes) markDue_ = false;
    if (written >= prefixBytes) waitingHigh_ = 0;
}

void UtfOFilter::settleHigh() {
    if (waitingHigh_ == 0) return;
    if (onMalformed_ == OnMalformed::Raise) {
        waitingHigh_ = 0;
        raiseCodec(IOException::Malformed);
    }
    unsigned char bytes[8];
    const std::size_t markBytes = markDue_ ? putMarkOf(encoding_, bytes) : 0;
    const ULong replacement = replacementCharacter;
    const std::size_t used =
        markBytes + encode(encoding_, &replacement, 1, bytes + markBytes, sizeof bytes - markBytes, true).bytes;
    unsigned written = 0;
    try {
        writeBlockInner<char>(static_cast<unsigned>(used), reinterpret_cast<const char*>(bytes), written);
    } catch (...) {
        prefixWritten(written, markBytes, used);
        throw;
    }
    prefixWritten(written, markBytes, used);
    if (written != used) raiseCodec(IOException::WriteFailed);
}

template <class In>
void UtfOFilter::writeBlockOf(unsigned n, const In* src, unsigned& done) {
    if (!isOpen()) raiseCodec(IOException::OutputNotConnected);
    done = 0;
    if (n == 0) return;
    const bool replace = onMalformed_ == OnMalformed::Replace;
    unsigned char* const out = buffer_.get();

    // A high surrogate left by the previous block pairs with this block's
    // first unit or is settled before it.
    bool completesPair = false;
    if constexpr (sizeof(In) == 2) completesPair = waitingHigh_ != 0 && isLowSurrogate(src[0]);
    if (waitingHigh_ != 0 && !completesPair && !replace) {
        waitingHigh_ = 0;
        raiseCodec(IOException::Malformed);
    }
    // The mark when it is due, and the character that settles a waiting
    // high surrogate, come first; the state they stand for changes only once
    // their bytes went through.
    std::size_t markBytes = markDue_ ? putMarkOf(encoding_, out) : 0;
    std::size_t used = markBytes;
    if (waitingHigh_ != 0) {
        const ULong c = completesPair ? joinSurrogates(waitingHigh_, src[0]) : replacementCharacter;
        used += encode(encoding_, &c, 1, out + used, bufferBytes - used, true).bytes;
    }
    unsigned i = completesPair ? 1 : 0;
    // A high surrogate that ends the block waits for the next one.
    unsigned end = n;
    if constexpr (sizeof(In) == 2) {
        if (isHighSurrogate(src[n - 1])) end = n - 1;
    }

    // The buffer holds `prefixBytes` that complete the units before `chunk`
    // (the mark, a completed pair), then the bytes of src[chunk..i).
    std::size_t prefixBytes = used;
    unsigned chunk = i;
    for (;;) {
        const Encoded e = encode(encoding_, src + i, end - i, out + used, bufferBytes - used, replace);
        i += e.consumed;
        used += e.bytes;
        if (used != 0) {
            unsigned written = 0;
            try {
                writeBlockInner<char>(static_cast<unsigned>(used), reinterpret_cast<const char*>(out), written);
            } catch (...) {
                prefixWritten(written, markBytes, prefixBytes);
                done = unitsWritten(src, chunk, i, prefixBytes, written);
                throw;
            }
            prefixWritten(written, markBytes, prefixBytes);
            if (written != used) {
                done = unitsWritten(src, chunk, i, prefixBytes, written);
                return;
            }
        }
        done = i;
        if (e.malformed) raiseCodec(IOException::Malformed);
        if (i == end) break;
        used = prefixBytes = markBytes = 0;
        chunk = i;
    }
    if (end != n) {
        waitingHigh_ = static_cast<unsigned short>(src[n - 1]);
        done = n;
    }
}

// The units of a block whose bytes all went through when the inner flow
// took only `written` bytes of the buffer, found by encoding the buffer's
// units again into as many bytes.
template <class In>
unsigned UtfOFilter::unitsWritten(const In* src, unsigned chunk, unsigned end, std::size_t prefixBytes,
                                  unsigned written) {
    // Prefix bytes come only before the first units of a block.
    if (written < prefixBytes) return 0;
    const bool replace = onMalformed_ == OnMalformed::Replace;
    return chunk + encode(encoding_, src + chunk, end - chunk, buffer_.get(), written - prefixBytes, replace).consumed;
}

}  // namespace RUZ
