#include "bridge/modified_utf8.h"

#include <cstring>

namespace rvx {
namespace {

// What a sequence at the start of a text is.
enum class SequenceKind {
    Invalid,   // its first byte starts no valid sequence
    Modified,  // modified UTF-8: one UTF-16 unit in one, two or three bytes
    FourByte,  // a supplementary character in standard UTF-8
};

struct Sequence {
    SequenceKind kind;
    std::size_t length;
    char32_t codePoint;
};

// The shape of a sequence by its lead byte.
struct SequenceShape {
    std::size_t length;  // 0: the byte starts no sequence
    char32_t leadBits;   // the code point bits the lead byte carries
    char32_t minimum;    // smaller values are overlong forms
};

constexpr SequenceShape shapeOf(unsigned char lead) {
    if (lead >= 0x01 && lead <= 0x7F) {
        return {1, lead, 0};
    }
    if (lead >= 0xC0 && lead <= 0xDF) {
        return {2, lead & 0x1Fu, 0x80};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return {3, lead & 0x0Fu, 0x800};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return {4, lead & 0x07u, 0x10000};
    }
    return {0, 0, 0};
}

// The sequence at text[0]. Overlong forms are invalid except C0 80, the NUL
// of modified UTF-8; surrogates in three bytes are valid, paired or lone,
// since modified UTF-8 encodes every UTF-16 unit; a zero byte is invalid.
Sequence sequenceAt(std::string_view text) {
    constexpr Sequence invalid{SequenceKind::Invalid, 1, 0};
    const SequenceShape shape = shapeOf(static_cast<unsigned char>(text[0]));
    if (shape.length == 0 || text.size() < shape.length) {
        return invalid;
    }
    char32_t codePoint = shape.leadBits;
    for (std::size_t i = 1; i < shape.length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {
            return invalid;
        }
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
    }
    const bool twoByteNul = shape.length == 2 && codePoint == 0;
    if ((codePoint < shape.minimum && !twoByteNul) || codePoint > 0x10FFFF) {
        return invalid;
    }
    const auto kind = shape.length == 4 ? SequenceKind::FourByte : SequenceKind::Modified;
    return {kind, shape.length, codePoint};
}

char* appendThreeByteUnit(char* out, char32_t unit) {
    *out++ = static_cast<char>(0xE0 | (unit >> 12));
    *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (unit & 0x3F));
    return out;
}

}  // namespace

bool isModifiedUtf8(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size();) {
        const Sequence sequence = sequenceAt(text.substr(i));
        if (sequence.kind != SequenceKind::Modified) {
            return false;
        }
        i += sequence.length;
    }
    return true;
}

std::size_t toModifiedUtf8(std::string_view text, char* out) noexcept {
    char* const start = out;
    for (std::size_t i = 0; i < text.size();) {
        const Sequence sequence = sequenceAt(text.substr(i));
        switch (sequence.kind) {
            case SequenceKind::Invalid:
                out = appendThreeByteUnit(out, 0xFFFD);
                break;
            case SequenceKind::FourByte: {
                const char32_t offset = sequence.codePoint - 0x10000;
                out = appendThreeByteUnit(out, 0xD800 | (offset >> 10));
                out = appendThreeByteUnit(out, 0xDC00 | (offset & 0x3FF));
                break;
            }
            case SequenceKind::Modified:
                std::memcpy(out, text.data() + i, sequence.length);
                out += sequence.length;
                break;
        }
        i += sequence.length;
    }
    *out = '\0';
    return static_cast<std::size_t>(out - start);
}

}  // namespace rvx
