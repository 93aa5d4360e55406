#ifndef RUZ_BASE_TRANSCODE_H
#define RUZ_BASE_TRANSCODE_H

#include <cstddef>

#include "ruz/base/object.h"

namespace RUZ {

// The conversions between the byte encodings of Unicode text and code units
// that the codec filters run: bytes in, units out, and back, with no flow.

// The byte encodings of Unicode text.
enum class Encoding { Utf8, Utf16LE, Utf16BE };

// What a conversion does with text that is not well-formed: put U+FFFD in
// its place, or stop at it.
enum class OnMalformed { Replace, Raise };

inline constexpr ULong replacementCharacter = 0xFFFD;

constexpr bool isSurrogate(ULong u) { return u - 0xD800 < 0x800; }
constexpr bool isHighSurrogate(ULong u) { return u - 0xD800 < 0x400; }
constexpr bool isLowSurrogate(ULong u) { return u - 0xDC00 < 0x400; }
// The code point of a surrogate pair.
constexpr ULong joinSurrogates(ULong high, ULong low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

static_assert(isHighSurrogate(0xD800) && isHighSurrogate(0xDBFF) && !isHighSurrogate(0xDC00));
static_assert(isLowSurrogate(0xDC00) && isLowSurrogate(0xDFFF) && !isLowSurrogate(0xE000));
static_assert(!isSurrogate(0xD7FF) && isSurrogate(0xDFFF) && !isSurrogate(0x1D800));
static_assert(joinSurrogates(0xD83D, 0xDE00) == 0x1F600 && joinSurrogates(0xDBFF, 0xDFFF) == 0x10FFFF);

// How far a decoding went: `consumed` bytes gave `produced` units. A
// non-zero `malformed` is the length of the ill-formed sequence that stopped
// it under OnMalformed::Raise; it starts at `consumed`.
struct Decoded : Object {
    std::size_t consumed;
    std::size_t produced;
    std::size_t malformed;
};

// Decodes the n bytes at `bytes` into at most `room` units at `units`:
// UTF-16 for 16-bit units, code points for 32-bit ones. It stops when the
// room is full or the bytes run out; a sequence cut off by the end of the
// bytes stays unconsumed, unless `atEnd` says no more bytes follow: then it
// is ill-formed. A supplementary character that finds room for its high
// surrogate only puts its low one in `keptLow` (16-bit units).
//
// Ill-formed text, each part one U+FFFD under OnMalformed::Replace:
// - UTF-8: each maximal part of an ill-formed sequence that is a prefix of a
//   well-formed one, and each byte that starts none; overlong forms, encoded
//   surrogates and values past U+10FFFF are ill-formed.
// - UTF-16: an unpaired surrogate, and an odd last byte.
Decoded decode(Encoding encoding, const unsigned char* bytes, std::size_t n, unsigned short* units, std::size_t room,
               bool atEnd, OnMalformed onMalformed, unsigned short& keptLow);
Decoded decode(Encoding encoding, const unsigned char* bytes, std::size_t n, ULong* units, std::size_t room,
               bool atEnd, OnMalformed onMalformed);

// The length of the well-formed UTF-8 sequence that the n bytes at `bytes`
// start: 1 to 4, or 0 where they start none, or only the first part of one.
unsigned wellFormedUtf8Length(const unsigned char* bytes, std::size_t n);

// How far an encoding went: `consumed` units gave `bytes` bytes;
// `malformed` when an ill-formed unit, at `consumed`, stopped it under
// OnMalformed::Raise.
struct Encoded : Object {
    unsigned consumed;
    std::size_t bytes;
    bool malformed;
};

// Encodes the n units at `units` (UTF-16 for 16-bit units, code points for
// 32-bit ones) into at most `room` bytes at `bytes`, whole characters only:
// it stops where the next one does not fit. Ill-formed units, one U+FFFD
// each under OnMalformed::Replace, are unpaired surrogates, and 32-bit units
// that are surrogates or past U+10FFFF. A high surrogate that ends the units
// is unpaired: a caller that has more units to come keeps it back.
Encoded encode(Encoding encoding, const unsigned short* units, unsigned n, unsigned char* bytes, std::size_t room,
               OnMalformed onMalformed);
Encoded encode(Encoding encoding, const ULong* units, unsigned n, unsigned char* bytes, std::size_t room,
               OnMalformed onMalformed);

// Puts the byte-order mark of the encoding (EF BB BF, FF FE or FE FF) at
// `bytes`, which has room for 3; answers its length.
std::size_t putByteOrderMark(Encoding encoding, unsigned char* bytes);

}  // namespace RUZ

#endif
