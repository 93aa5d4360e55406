// The text that the stand-in engine writes into the bridge's stream and that
// the floor delivers itself: lines of 80 bytes, repeated.
#ifndef RVX_BENCH_JVM_STREAM_TEXT_H
#define RVX_BENCH_JVM_STREAM_TEXT_H

#include <array>
#include <cstddef>

namespace rvxbench {

inline constexpr std::size_t kStreamLineBytes = 80;
// One period of the text; every write size of the engine divides it.
inline constexpr std::size_t kStreamTextBytes = kStreamLineBytes * 820;
// The bytes delivered to Java at once, in the bridge and in the floor.
inline constexpr std::size_t kStreamArrayBytes = 255;

// One period of the text followed by the start of the next, so that a run
// of up to kStreamArrayBytes bytes starting anywhere in the period is
// contiguous: the text's byte at stream offset o is text[o % kStreamTextBytes].
inline const char* streamText() {
    static const auto text = [] {
        std::array<char, kStreamTextBytes + kStreamArrayBytes> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::size_t column = i % kStreamLineBytes;
            const std::size_t line = i % kStreamTextBytes / kStreamLineBytes;
            bytes[i] = column == kStreamLineBytes - 1 ? '\n' : static_cast<char>('a' + (line + column) % 26);
        }
        return bytes;
    }();
    return text.data();
}

}  // namespace rvxbench

#endif
