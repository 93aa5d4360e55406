// Reading a file: block reads of FileIFlow against fread with the same block
// size, the flow base's line read (one virtual read per unit) and the text
// reader's lines against std::getline and getline(3), the text reader's
// units against getc(3), and its text up to a delimiter or a sequence against
// the same two. Every contender reads the same generated text
// file of ~80-byte lines and starts over at its start when it runs out, so
// that a run streams through all of it.
#include <stdio.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "bench/line_file.h"
#include "ruz/base/exception.h"
#include "ruz/base/fileflow.h"
#include "ruz/base/filter.h"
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

// One line per iteration through IFlow::readLine of `top`, the end of a
// chain over the file; true from readLine means the end was met.
template <typename Top>
void flowLines(benchmark::State& state, RUZ::FileIFlow& file, Top& top) {
    if (!file.open(lineFile().c_str())) {
        state.SkipWithError("cannot open the line file");
        return;
    }
    RUZ::String<char> line;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        if (top.readLine(line, false)) top.rewind();
        bytes += line.length();
    }
    state.SetBytesProcessed(bytes);
}

void fileIFlowLines(benchmark::State& state) {
    RUZ::FileIFlow file;
    flowLines(state, file, file);
}

void pushbackLines(benchmark::State& state) {
    RUZ::FileIFlow file;
    RUZ::PushbackIFilter<char> filter(&file);
    flowLines(state, file, filter);
}

// std::getline drops the line feed; it counts as read.
void ifstreamLines(benchmark::State& state) {
    std::ifstream in(lineFile(), std::ios::binary);
    if (!in) {
        state.SkipWithError("cannot open the line file");
        return;
    }
    std::string line;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        if (std::getline(in, line)) {
            bytes += static_cast<std::int64_t>(line.size()) + 1;
        } else {
            in.clear();
            in.seekg(0);
        }
    }
    state.SetBytesProcessed(bytes);
}

void getlineLines(benchmark::State& state) {
    FilePtr file(std::fopen(lineFile().c_str(), "rb"));
    if (!file) {
        state.SkipWithError("cannot open the line file");
        return;
    }
    char* line = nullptr;
    std::size_t capacity = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const ssize_t got = getline(&line, &capacity, file.get());
        if (got < 0) {
            std::rewind(file.get());
        } else {
            bytes += got;
        }
    }
    std::free(line);
    state.SetBytesProcessed(bytes);
}

// A text reader with readUnit and unread overridden (and doing nothing
// more), so that every operation takes the path through them.
class HookedReader : public RUZ::TextReader<char> {
public:
    using RUZ::TextReader<char>::TextReader;
    char readUnit() override { return RUZ::TextReader<char>::readUnit(); }
    void unread(char u) override { RUZ::TextReader<char>::unread(u); }
};

// One result of `next` per iteration from a text reader over the file; null
// at the end, where the reader starts over. `consumed` counts the units
// read beyond each result (a delimiter or sequence).
template <typename Reader, typename Next>
void readerResults(benchmark::State& state, Next next, unsigned consumed = 0) {
    RUZ::FileIFlow file;
    if (!file.open(lineFile().c_str())) {
        state.SkipWithError("cannot open the line file");
        return;
    }
    Reader reader(&file);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        if (const std::unique_ptr<RUZ::String<char>> text = next(reader)) {
            bytes += text->length() + consumed;
        } else {
            reader.rewind();
        }
    }
    state.SetBytesProcessed(bytes);
}

template <typename Reader>
void readerLines(benchmark::State& state) {
    readerResults<Reader>(state, [](RUZ::TextReader<char>& reader) { return reader.getLine(); });
}

// The end of the flow raises EndOfFlow here; it becomes the null of the end.
// `consumed` counts the delimiter or sequence, read but not returned.
template <typename Read>
void readerTexts(benchmark::State& state, unsigned consumed, Read read) {
    auto next = [read](RUZ::TextReader<char>& reader) {
        try {
            return read(reader);
        } catch (const RUZ::IOException& e) {
            if (e.code != RUZ::IOException::EndOfFlow) throw;
            return std::unique_ptr<RUZ::String<char>>();
        }
    };
    readerResults<RUZ::TextReader<char>>(state, next, consumed);
}

// Both give what std::getline gives: the line without its line feed.
void readerToSequence(benchmark::State& state) {
    readerTexts(state, 1, [](RUZ::TextReader<char>& reader) { return reader.readToSequence("\n"); });
}

void readerToDelimiter(benchmark::State& state) {
    readerTexts(state, 1, [](RUZ::TextReader<char>& reader) { return reader.readTo('\n'); });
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
        addOurs(caseName, "FileIFlow::readBlock8", [blockBytes](benchmark::State& state) {
            flowBlocks(state, blockBytes);
        });
        addPeer(
            caseName, "fread",
            [blockBytes](benchmark::State& state) { freadBlocks(state, blockBytes); }, ">=0.9");
    }
    const std::string lines = "file read by lines (~80 bytes)";
    addOurs(lines, "IFlow::readLine on FileIFlow", fileIFlowLines);
    addOurs(lines, "IFlow::readLine on PushbackIFilter<char>", pushbackLines);
    addPeer(lines, "std::getline on std::ifstream", ifstreamLines);
    addPeer(lines, "getline(3)", getlineLines);
    const std::string readerLinesCase = "text reader lines (~80 bytes)";
    addOurs(readerLinesCase, "TextReader<char>::getLine on FileIFlow", readerLines<RUZ::TextReader<char>>);
    addPeer(readerLinesCase, "std::getline on std::ifstream", ifstreamLines, ">=1.0");
    addPeer(readerLinesCase, "getline(3)", getlineLines);
    const std::string hooked = "text reader lines through overridden readUnit and unread";
    addOurs(hooked, "TextReader<char> subclass: getLine", readerLines<HookedReader>);
    addPeer(hooked, "floor: TextReader<char>::getLine", readerLines<RUZ::TextReader<char>>);
    const std::string units = "text reader units";
    addOurs(units, "TextReader<char>::readUnit on FileIFlow", readerUnits);
    addPeer(units, "getc(3)", getcUnits);
    const std::string upTo = "text reader: text up to a line feed (~80 bytes)";
    addOurs(upTo, "TextReader<char>::readToSequence(\"\\n\") on FileIFlow", readerToSequence);
    addOurs(upTo, "TextReader<char>::readTo('\\n') on FileIFlow", readerToDelimiter);
    addPeer(upTo, "std::getline on std::ifstream", ifstreamLines);
    addPeer(upTo, "getline(3)", getlineLines);
    return 0;
}();

}  // namespace
