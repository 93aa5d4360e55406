// Reading a file: block reads of FileIFlow against fread with the same block
// size, and the text reader's units against getc(3). Every contender reads
// the same generated text file of ~80-byte lines and starts over at its
// start when it runs out, so that a run streams through all of it. Reading
// by lines is measured by line_input_bench.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "bench/line_file.h"
#include "ruz/base/exception.h"
#include "ruz/base/fileflow.h"
#include "ruz/base/textfilter.h"

namespace {

using rvxbench::FilePtr;
using rvxbench::lineFile;

// A short block from a FileIFlow raises EndOfFlow; the units it read count.
void flowBlocks(benchmark::State& state, unsigned blockBytes) {
    RUZ::FileIFlow flow;
    if (!flow.open(lineFile().c_str())) {
        state.SkipWithError("cannot open the line file");
        return;
    }
    std::vector<char> block(blockBytes);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        unsigned got = 0;
        try {
            flow.readBlock8(blockBytes, block.data(), got);
        } catch (const RUZ::IOException& e) {
            if (e.code != RUZ::IOException::EndOfFlow) throw;
            flow.rewind();
        }
        bytes += got;
    }
    state.SetBytesProcessed(bytes);
}

void freadBlocks(benchmark::State& state, unsigned blockBytes) {
    FilePtr file(std::fopen(lineFile().c_str(), "rb"));
    if (!file) {
        state.SkipWithError("cannot open the line file");
        return;
    }
    std::vector<char> block(blockBytes);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const std::size_t got = std::fread(block.data(), 1, blockBytes, file.get());
        if (got < blockBytes) std::rewind(file.get());
        bytes += static_cast<std::int64_t>(got);
    }
    state.SetBytesProcessed(bytes);
}

void readerUnits(benchmark::State& state) {
    RUZ::FileIFlow file;
    if (!file.open(lineFile().c_str())) {
        state.SkipWithError("cannot open the line file");
        return;
    }
    RUZ::TextReader<char> reader(&file);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(reader.readUnit());
            ++bytes;
        } catch (const RUZ::IOException& e) {
            if (e.code != RUZ::IOException::EndOfFlow) throw;
            reader.rewind();
        }
    }
    state.SetBytesProcessed(bytes);
}

void getcUnits(benchmark::State& state) {
    FilePtr file(std::fopen(lineFile().c_str(), "rb"));
    if (!file) {
        state.SkipWithError("cannot open the line file");
        return;
    }
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const int c = std::getc(file.get());
        if (c == EOF) {
            std::rewind(file.get());
        } else {
            benchmark::DoNotOptimize(c);
            ++bytes;
        }
    }
    state.SetBytesProcessed(bytes);
}

[[maybe_unused]] const int registered = [] {
    using rvxbench::addOurs;
    using rvxbench::addPeer;
    for (const unsigned blockBytes : {16384u, 256u}) {
        const std::string caseName = "file read, " + std::to_string(blockBytes) + "-byte blocks";
        addOurs(caseName, "FileIFlow::readBlock8",
                [blockBytes](benchmark::State& state) { flowBlocks(state, blockBytes); });
        addPeer(
            caseName, "fread", [blockBytes](benchmark::State& state) { freadBlocks(state, blockBytes); },
            ">=0.9");
    }
    const std::string units = "text reader units";
    addOurs(units, "TextReader<char>::readUnit on FileIFlow", readerUnits);
    addPeer(units, "getc(3)", getcUnits);
    return 0;
}();

}  // namespace
