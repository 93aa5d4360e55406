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

void flowBlocks(benchmark::State& state, unsigned blockBytes) {
    RUZ::FileOFlow flow;
    if (!flow.open(rvxbench::outputFile("FileOFlow.out").c_str())) {
        state.SkipWithError("cannot create the output file");
        return;
    }
    const std::vector<char> block = textBlock(blockBytes);
    std::int64_t bytes = 0;
    std::int64_t sinceStart = 0;
    for (auto _ : state) {
        unsigned done = 0;
        flow.writeBlock8(blockBytes, block.data(), done);
        bytes += done;
        sinceStart += done;
        if (sinceStart >= kWrapBytes) {
            flow.rewind();
            sinceStart = 0;
        }
    }
    state.SetBytesProcessed(bytes);
}

void fwriteBlocks(benchmark::State& state, unsigned blockBytes) {
    FilePtr file(std::fopen(rvxbench::outputFile("fwrite.out").c_str(), "wb"));
    if (!file) {
        state.SkipWithError("cannot create the output file");
        return;
    }
    const std::vector<char> block = textBlock(blockBytes);
    std::int64_t bytes = 0;
    std::int64_t sinceStart = 0;
    for (auto _ : state) {
        const std::size_t done = std::fwrite(block.data(), 1, blockBytes, file.get());
        bytes += static_cast<std::int64_t>(done);
        sinceStart += static_cast<std::int64_t>(done);
        if (sinceStart >= kWrapBytes) {
            std::rewind(file.get());
            sinceStart = 0;
        }
    }
    state.SetBytesProcessed(bytes);
}

[[maybe_unused]] const int registered = [] {
    for (const unsigned blockBytes : {16384u, 256u}) {
        const std::string caseName = "file write, " + std::to_string(blockBytes) + "-byte blocks";
        rvxbench::addOurs(caseName, "FileOFlow::writeBlock8", [blockBytes](benchmark::State& state) {
            flowBlocks(state, blockBytes);
        });
        rvxbench::addPeer(
            caseName, "fwrite",
            [blockBytes](benchmark::State& state) { fwriteBlocks(state, blockBytes); }, ">=0.9");
    }
    return 0;
}();

}  // namespace
