#include "ruz/base/transcode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace RUZ {

namespace {

// What a UTF-8 lead byte starts: the length of the sequence and the range
// of its second byte, which is narrower than 80..BF where that excludes
// overlong forms, surrogates and values past U+10FFFF. Length 0: the byte
// starts no sequence.
struct Utf8Lead : Object {
    constexpr Utf8Lead(unsigned char length = 0, unsigned char secondLow = 0x80,
                       unsigned char secondHigh = 0xBF)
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

// Stores decoded code points as units of type Out: 32-bit units, or 16-bit
// ones with a supplementary character as a surrogate pair whose low half
// waits in `kept` when there is room for the high half only.
template <class Out>
class UnitSink : public Object {
public:
    UnitSink(Out* dest, std::size_t n, unsigned short& kept)
        : begin_(dest), out_(dest), end_(dest + n), kept_(kept) {}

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
// U+FFFD under OnMalformed::Replace, else it stops the pass.
template <class Out>
Decoded decodeUtf8(const unsigned char* in, std::size_t avail, UnitSink<Out>& sink, bool atEnd,
                   OnMalformed onMalformed) {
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
                    if (!atEnd) return {{}, static_cast<std::size_t>(p - in), sink.produced(), 0};
                    break;
                }
                const unsigned char b = p[length];
                const unsigned char low = length == 1 ? lead.secondLow : 0x80;
                const unsigned char high = length == 1 ? lead.secondHigh : 0xBF;
                if (b < low || b > high) break;
            }
        }
        if (onMalformed == OnMalformed::Raise)
            return {{}, static_cast<std::size_t>(p - in), sink.produced(), length};
        sink.put(replacementCharacter);
        p += length;
    }
    return {{}, static_cast<std::size_t>(p - in), sink.produced(), 0};
}

template <bool bigEndian>
ULong utf16Unit(const unsigned char* p) {
    if constexpr (bigEndian) return static_cast<ULong>(p[0]) << 8 | p[1];
    else return static_cast<ULong>(p[1]) << 8 | p[0];
}

// Decodes UTF-16 in the byte order given, as decodeUtf8 does UTF-8.
template <bool bigEndian, class Out>
Decoded decodeUtf16(const unsigned char* in, std::size_t avail, UnitSink<Out>& sink, bool atEnd,
                    OnMalformed onMalformed) {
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
        if (length != 4 && onMalformed == OnMalformed::Raise)
            return {{}, static_cast<std::size_t>(p - in), sink.produced(), length};
        sink.put(c);
        p += length;
    }
    return {{}, static_cast<std::size_t>(p - in), sink.produced(), 0};
}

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
Encoded encodeUtf8(const In* src, unsigned n, unsigned char* out, std::size_t room, OnMalformed onMalformed) {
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
        if (bad && onMalformed == OnMalformed::Raise) return {{}, i, used, true};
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
    return {{}, i, used, false};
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
Encoded encodeUtf16(const In* src, unsigned n, unsigned char* out, std::size_t room,
                    OnMalformed onMalformed) {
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
        if (bad && onMalformed == OnMalformed::Raise) return {{}, i, used, true};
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
    return {{}, i, used, false};
}

template <class Out>
Decoded decodeAny(Encoding encoding, const unsigned char* bytes, std::size_t n, Out* units, std::size_t room,
                  bool atEnd, OnMalformed onMalformed, unsigned short& keptLow) {
    UnitSink<Out> sink(units, room, keptLow);
    switch (encoding) {
        case Encoding::Utf16LE:
            return decodeUtf16<false>(bytes, n, sink, atEnd, onMalformed);
        case Encoding::Utf16BE:
            return decodeUtf16<true>(bytes, n, sink, atEnd, onMalformed);
        default:
            return decodeUtf8(bytes, n, sink, atEnd, onMalformed);
    }
}

template <class In>
Encoded encodeAny(Encoding encoding, const In* units, unsigned n, unsigned char* bytes, std::size_t room,
                  OnMalformed onMalformed) {
    switch (encoding) {
        case Encoding::Utf16LE:
            return encodeUtf16<false>(units, n, bytes, room, onMalformed);
        case Encoding::Utf16BE:
            return encodeUtf16<true>(units, n, bytes, room, onMalformed);
        default:
            return encodeUtf8(units, n, bytes, room, onMalformed);
    }
}

}  // namespace

Decoded decode(Encoding encoding, const unsigned char* bytes, std::size_t n, unsigned short* units,
               std::size_t room, bool atEnd, OnMalformed onMalformed, unsigned short& keptLow) {
    return decodeAny(encoding, bytes, n, units, room, atEnd, onMalformed, keptLow);
}

Decoded decode(Encoding encoding, const unsigned char* bytes, std::size_t n, ULong* units, std::size_t room,
               bool atEnd, OnMalformed onMalformed) {
    // Code points never split, so nothing is ever kept.
    unsigned short unused = 0;
    return decodeAny(encoding, bytes, n, units, room, atEnd, onMalformed, unused);
}

unsigned wellFormedUtf8Length(const unsigned char* bytes, std::size_t n) {
    if (n == 0) return 0;
    const Utf8Lead lead = utf8Leads[bytes[0]];
    if (lead.length == 0 || n < lead.length) return 0;
    if (lead.length > 1 && (bytes[1] < lead.secondLow || bytes[1] > lead.secondHigh)) return 0;
    for (unsigned k = 2; k < lead.length; ++k)
        if ((bytes[k] & 0xC0) != 0x80) return 0;
    return lead.length;
}

Encoded encode(Encoding encoding, const unsigned short* units, unsigned n, unsigned char* bytes,
               std::size_t room, OnMalformed onMalformed) {
    return encodeAny(encoding, units, n, bytes, room, onMalformed);
}

Encoded encode(Encoding encoding, const ULong* units, unsigned n, unsigned char* bytes, std::size_t room,
               OnMalformed onMalformed) {
    return encodeAny(encoding, units, n, bytes, room, onMalformed);
}

std::size_t putByteOrderMark(Encoding encoding, unsigned char* bytes) {
    switch (encoding) {
        case Encoding::Utf16LE:
            putUtf16Unit<false>(bytes, 0xFEFF);
            return 2;
        case Encoding::Utf16BE:
            putUtf16Unit<true>(bytes, 0xFEFF);
            return 2;
        default:
            bytes[0] = 0xEF;
            bytes[1] = 0xBB;
            bytes[2] = 0xBF;
            return 3;
    }
}

}  // namespace RUZ
