// Text for NewStringUTF, which reads the Java Native Interface's modified
// UTF-8: every UTF-16 unit in one, two or three bytes, so the NUL as C0 80,
// a supplementary character as its two surrogates and a lone surrogate as
// itself.
#ifndef RVX_BRIDGE_MODIFIED_UTF8_H
#define RVX_BRIDGE_MODIFIED_UTF8_H

#include <cstddef>
#include <string_view>

namespace rvx {

// toModifiedUtf8 writes at most this many bytes per byte of its text.
inline constexpr std::size_t kModifiedUtf8Growth = 3;

// Whether text, which holds no NUL, is modified UTF-8 and can be handed to
// NewStringUTF as it is.
bool isModifiedUtf8(std::string_view text) noexcept;

// Writes text, which holds no NUL, as modified UTF-8 followed by a NUL into
// out, which has room for kModifiedUtf8Growth * text.size() + 1 bytes, and
// returns the number of bytes before the NUL. Modified UTF-8 passes byte for
// byte, a four-byte UTF-8 sequence becomes its two surrogates, and each byte
// that starts no valid sequence becomes U+FFFD. Nothing is allocated.
std::size_t toModifiedUtf8(std::string_view text, char* out) noexcept;

}  // namespace rvx

#endif
