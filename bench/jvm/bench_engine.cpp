/*
 * Implements the engine's C entry points with no work of their own, for the bridge's benchmarks:
 * each returns 0 at once, except the two stream operations, which first write text through
 * writeStreamText. rvxBenchSetStream sets the two shared values that decide how many bytes those
 * writes produce and in what pieces.
 */
#include "bench/jvm/bench_engine.h"

#include <algorithm>

#include "bench/jvm/stream_text.h"

namespace {

// Zero until rvxBenchSetStream succeeds, so the stream operations write nothing before that.
std::int64_t streamBytes = 0;
std::int32_t streamWriteBytes = rvxbench::kStreamLineBytes;

void writeStreamText(std::ostream& out) {
    const char* text = rvxbench::streamText();
    for (std::int64_t done = 0; done < streamBytes;) {
        const std::int64_t n = std::min<std::int64_t>(streamWriteBytes, streamBytes - done);
        // done % kStreamTextBytes cycles through the text; since writeBytes divides
        // kStreamTextBytes and only the last write is short, no write runs past the text's end. If
        // kStreamTextBytes were 4096, with writeBytes 1024 and 5000 bytes in total, the writes
        // would start at offsets 0, 1024, 2048, 3072 and 0, the last one 904 bytes long.
        out.write(text + done % rvxbench::kStreamTextBytes, n);
        done += n;
    }
}

}  // namespace

extern "C" {

bool rvxBenchSetStream(std::int64_t totalBytes, std::int32_t writeBytes) {
    // All checks come before either assignment, so a refused call keeps the previous settings.
    if (totalBytes < 0 || writeBytes <= 0 || rvxbench::kStreamTextBytes % writeBytes != 0) {
        return false;
    }
    streamBytes = totalBytes;
    streamWriteBytes = writeBytes;
    return true;
}

std::int32_t rvxFileInfoV3(const char*, rvx::FileInfoRec*) { return 0; }
std::int32_t rvxFileInfoV4(const char*, rvx::FileInfoRec*) { return 0; }
std::int32_t rvxTextV3(const char*, const char*, rvx::TextInfoRecV3*) { return 0; }
std::int32_t rvxPageTextV3(const char*, const char*, rvx::TextInfoRecV3*, std::int32_t*) { return 0; }
std::int32_t rvxPwdTextV3(const char*, const char*, rvx::TextInfoRecV3*, const char*) { return 0; }
std::int32_t rvxPwdPageTextV3(const char*, const char*, rvx::TextInfoRecV3*, std::int32_t*, const char*) {
    return 0;
}
std::int32_t rvxTextV4(const char*, const char*, rvx::TextInfoRecV4*, void*) { return 0; }
std::int32_t rvxPageTextV4(const char*, const char*, rvx::TextInfoRecV4*, std::int32_t*, void*) { return 0; }
std::int32_t rvxPwdTextV4(const char*, const char*, rvx::TextInfoRecV4*, const char*, void*) { return 0; }
std::int32_t rvxPwdPageTextV4(const char*, const char*, rvx::TextInfoRecV4*, std::int32_t*, const char*,
                              void*) {
    return 0;
}
std::int32_t rvxPropertyV3(const char*, rvx::TextInfoRecV3*, rvx::PropertyRec*) { return 0; }
std::int32_t rvxPropertyV4(const char*, rvx::TextInfoRecV4*, rvx::PropertyRec*) { return 0; }
std::int32_t rvxPwdPropertyV3(const char*, rvx::TextInfoRecV3*, rvx::PropertyRec*, const char*) { return 0; }
std::int32_t rvxPwdPropertyV4(const char*, rvx::TextInfoRecV4*, rvx::PropertyRec*, const char*) { return 0; }

std::int32_t rvxTextStreamV4(const char*, std::ostream* out, rvx::TextInfoRecV4*, void*) {
    writeStreamText(*out);
    return 0;
}

std::int32_t rvxPageTextStreamV4(const char*, std::ostream* out, rvx::TextInfoRecV4*, std::int32_t*, void*) {
    writeStreamText(*out);
    return 0;
}

}  // extern "C"
