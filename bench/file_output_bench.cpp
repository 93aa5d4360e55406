// Writing a file: block writes of FileOFlow against fwrite of the same
// blocks. Each contender writes into a file of its own in the build tree and
// starts over at its start every 100 MiB, so that the file stays that size
// however long the run.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "bench/line_file.h"
#include "ruz/base/fileflow.h"

namespace {

using rvxbench::FilePtr;

constexpr std::int64_t kWrapBytes = rvxbench::kLineFileBytes;

// A block of text lines such as a program writes.
std::vector<char> textBlock(unsigned bytes) {
    std::vector<char> block(bytes);
    for (unsigned i = 0; i < bytes; ++i) block[i] = i % 80 == 79 ? '\n' : static_cast<char>('a' + i % 26);
    return block;
}

// Writes the block once per iteration through `write`, which answers the
// bytes written, and goes back to the file's start through `rewind` every
// kWrapBytes.
template <typename Write, typename Rewind>
void writeBlocks(benchmark::State& state, unsigned blockBytes, Write write, Rewind rewind) {
    const std::vector<char> block = textBlock(blockBytes);
    std::int64_t bytes = 0;
    std::int64_t sinceStart = 0;
    for (auto _ : state) {
        const std::int64_t done = write(block);
        bytes += done;
        sinceStart += done;
        if (sinceStart >= kWrapBytes) {
            rewind();
            sinceStart = 0;
        }
    }
    state.SetBytesProcessed(bytes);
}

void flowBlocks(benchmark::State& state, unsigned blockBytes) {
    RUZ::FileOFlow flow;
    if (!flow.open(rvxbench::outputFile("FileOFlow.out").c_str())) {
        state.SkipWithError("cannot create the output file");
        return;
    }
    writeBlocks(
        state, blockBytes,
        [&flow](const std::vector<char>& block) {
            unsigned done = 0;
            flow.writeBlock8(static_cast<unsigned>(block.size()), block.data(), done);
            return std::int64_t{done};
        },
        [&flow] { flow.rewind(); });
}

void fwriteBlocks(benchmark::State& state, unsigned blockBytes) {
    FilePtr file(std::fopen(rvxbench::outputFile("fwrite.out").c_str(), "wb"));
    if (!file) {
        state.SkipWithError("cannot create the output file");
        return;
    }
    writeBlocks(
        state, blockBytes,
        [&file](const std::vector<char>& block) {
            return static_cast<std::int64_t>(std::fwrite(block.data(), 1, block.size(), file.get()));
        },
        [&file] { std::rewind(file.get()); });
}

[[maybe_unused]] const int registered = [] {
    for (const unsigned blockBytes : {16384u, 256u}) {
        const std::string caseName = "file write, " + std::to_string(blockBytes) + "-byte blocks";
        rvxbench::addOurs(caseName, "FileOFlow::writeBlock8",
                          [blockBytes](benchmark::State& state) { flowBlocks(state, blockBytes); });
        rvxbench::addPeer(
            caseName, "fwrite", [blockBytes](benchmark::State& state) { fwriteBlocks(state, blockBytes); },
            ">=0.9");
    }
    return 0;
}();

}  // namespace
