#ifndef RUZ_BASE_TRANSCODE_H
#define RUZ_BASE_TRANSCODE_H

#include <cstddef>

#include "ruz/base/object.h"

/// @file
/// The conversions between the byte encodings of Unicode text and code units
/// that the codec filters run: bytes in, units out, and back, with no flow.
///
/// They work on the caller's arrays only: they allocate nothing, keep no
/// pointer and throw nothing; what stopped them is in their result.

namespace RUZ {

/// The byte encodings of Unicode text.
enum class Encoding {
    Utf8,     ///< UTF-8.
    Utf16LE,  ///< UTF-16, the low byte of each 16-bit unit first.
    Utf16BE   ///< UTF-16, the high byte of each 16-bit unit first.
};

/// What a conversion does with text that is not well-formed: put U+FFFD in
/// its place, or stop at it.
enum class OnMalformed {
    Replace,  ///< Put U+FFFD in place of each ill-formed part and go on.
    Raise     ///< Stop at the ill-formed part; a codec filter then raises Malformed.
};

/// U+FFFD, put in place of ill-formed text under OnMalformed::Replace.
inline constexpr ULong replacementCharacter = 0xFFFD;

/// Whether `u` is a surrogate, U+D800 to U+DFFF.
constexpr bool isSurrogate(ULong u) { return u - 0xD800 < 0x800; }
/// Whether `u` is a high (leading) surrogate, U+D800 to U+DBFF.
constexpr bool isHighSurrogate(ULong u) { return u - 0xD800 < 0x400; }
/// Whether `u` is a low (trailing) surrogate, U+DC00 to U+DFFF.
constexpr bool isLowSurrogate(ULong u) { return u - 0xDC00 < 0x400; }
/// The code point of a surrogate pair; `high` and `low` must be a high and a
/// low surrogate.
constexpr ULong joinSurrogates(ULong high, ULong low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

static_assert(isHighSurrogate(0xD800) && isHighSurrogate(0xDBFF) && !isHighSurrogate(0xDC00));
static_assert(isLowSurrogate(0xDC00) && isLowSurrogate(0xDFFF) && !isLowSurrogate(0xE000));
static_assert(!isSurrogate(0xD7FF) && isSurrogate(0xDFFF) && !isSurrogate(0x1D800));
static_assert(joinSurrogates(0xD83D, 0xDE00) == 0x1F600 && joinSurrogates(0xDBFF, 0xDFFF) == 0x10FFFF);

/// How far a decoding went: `consumed` bytes gave `produced` units. A
/// non-zero `malformed` is the length of the ill-formed sequence that stopped
/// it under OnMalformed::Raise; it starts at `consumed`.
struct Decoded : Object {
    std::size_t consumed;   ///< Bytes taken.
    std::size_t produced;   ///< Units stored.
    std::size_t malformed;  ///< Length of the ill-formed sequence that stopped the decoding; 0 when none did.
};

/// @name Decoding
/// Decodes the n bytes at `bytes` into at most `room` units at `units`:
/// UTF-16 for 16-bit units, code points for 32-bit ones. It stops when the
/// room is full or the bytes run out; a sequence cut off by the end of the
/// bytes stays unconsumed, unless `atEnd` says no more bytes follow: then it
/// is ill-formed. A supplementary character that finds room for its high
/// surrogate only puts its low one in `keptLow` (16-bit units).
///
/// Ill-formed text, each part one U+FFFD under OnMalformed::Replace:
/// - UTF-8: each maximal part of an ill-formed sequence that is a prefix of a
///   well-formed one, and each byte that starts none; overlong forms, encoded
///   surrogates and values past U+10FFFF are ill-formed.
/// - UTF-16: an unpaired surrogate, and an odd last byte.
///@{

/// Decodes into 16-bit units (UTF-16).
Decoded decode(Encoding encoding, const unsigned char* bytes, std::size_t n, unsigned short* units,
               std::size_t room, bool atEnd, OnMalformed onMalformed, unsigned short& keptLow);
/// Decodes into 32-bit units (code points).
Decoded decode(Encoding encoding, const unsigned char* bytes, std::size_t n, ULong* units, std::size_t room,
               bool atEnd, OnMalformed onMalformed);
///@}

/// The length of the well-formed UTF-8 sequence that the n bytes at `bytes`
/// start: 1 to 4, or 0 where they start none, or only the first part of one.
unsigned wellFormedUtf8Length(const unsigned char* bytes, std::size_t n);

/// How far an encoding went: `consumed` units gave `bytes` bytes;
/// `malformed` when an ill-formed unit, at `consumed`, stopped it under
/// OnMalformed::Raise.
struct Encoded : Object {
    unsigned consumed;  ///< Units taken.
    std::size_t bytes;  ///< Bytes stored.
    bool malformed;     ///< Whether an ill-formed unit stopped the encoding.
};

/// @name Encoding
/// Encodes the n units at `units` (UTF-16 for 16-bit units, code points for
/// 32-bit ones) into at most `room` bytes at `bytes`, whole characters only:
/// it stops where the next one does not fit. Ill-formed units, one U+FFFD
/// each under OnMalformed::Replace, are unpaired surrogates, and 32-bit units
/// that are surrogates or past U+10FFFF. A high surrogate that ends the units
/// is unpaired: a caller that has more units to come keeps it back.
///@{

/// Encodes 16-bit units (UTF-16).
Encoded encode(Encoding encoding, const unsigned short* units, unsigned n, unsigned char* bytes,
               std::size_t room, OnMalformed onMalformed);
/// Encodes 32-bit units (code points).
Encoded encode(Encoding encoding, const ULong* units, unsigned n, unsigned char* bytes, std::size_t room,
               OnMalformed onMalformed);
///@}

/// Puts the byte-order mark of the encoding (EF BB BF, FF FE or FE FF) at
/// `bytes`, which has room for 3; answers its length.
std::size_t putByteOrderMark(Encoding encoding, unsigned char* bytes);

}  // namespace RUZ

#endif
