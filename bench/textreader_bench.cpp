// Reading a 100 MB text file line by line and unit by unit: the text reader
// over a file flow beside std::getline on an std::ifstream, getline(3) and
// getc(3). Build and run:
//
//   g++ -std=c++20 -O2 -DNDEBUG -I. bench/textreader_bench.cpp ruz/base/*.cpp -lbenchmark -lpthread -o build/trb
//   RVX_BENCH_DATA=build build/trb
//
// The file is made in RVX_BENCH_DATA (default: the current folder) on the
// first run and kept.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>

#include "ruz/base/fileflow.h"
#include "ruz/base/textfilter.h"

namespace {

using namespace RUZ;

// Lines of words, 0 to 120 bytes long, 100 MB in all; made once.
const std::string& textFile() {
    static const std::string path = [] {
        const char* dir = std::getenv("RVX_BENCH_DATA");
        std::string p = std::string(dir != nullptr ? dir : ".") + "/text-100MB.txt";
        struct stat st;
        if (stat(p.c_str(), &st) == 0 && st.st_size >= 100'000'000) return p;
        std::mt19937 random(1);
        std::uniform_int_distribution<int> lineLength(0, 120), wordLength(1, 9), letter(0, 25);
        std::string text;
        text.reserve(100'000'200);
        while (text.size() < 100'000'000) {
            const std::size_t end = text.size() + static_cast<std::size_t>(lineLength(random));
            while (text.size() < end) {
                for (int n = wordLength(random); n > 0; --n) text += static_cast<char>('a' + letter(random));
                text += ' ';
            }
            text += '\n';
        }
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return p;
    }();
    return path;
}

long long fileSize() {
    struct stat st;
    stat(textFile().c_str(), &st);
    return st.st_size;
}

// Runs `body` on a text reader over a fresh file flow once per iteration.
template <class Reader, class Body>
void overFile(benchmark::State& state, Body body) {
    for (auto _ : state) {
        std::FILE* f = std::fopen(textFile().c_str(), "rb");
        FileIFlow flow;
        flow.attach(f);
        Reader reader(&flow);
        body(reader);
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}

// A reader with its hooks overridden, so that it takes the path through
// the virtual readUnit and unread.
class HookedReader : public TextReader<char> {
public:
    using TextReader<char>::TextReader;
    char readUnit() override { return TextReader<char>::readUnit(); }
    void unread(char u) override { TextReader<char>::unread(u); }
};

template <class Reader>
void getLine(benchmark::State& state) {
    overFile<Reader>(state, [](TextReader<char>& reader) {
        long long units = 0;
        while (std::unique_ptr<String<char>> line = reader.getLine()) units += line->length();
        benchmark::DoNotOptimize(units);
    });
}

void BM_TextReader_getLine(benchmark::State& state) { getLine<TextReader<char>>(state); }
void BM_TextReader_getLine_hooked(benchmark::State& state) { getLine<HookedReader>(state); }

void BM_std_getline_ifstream(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(textFile(), std::ios::binary);
        std::string line;
        long long units = 0;
        while (std::getline(in, line)) units += static_cast<long long>(line.size()) + 1;
        benchmark::DoNotOptimize(units);
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}

void BM_getline3(benchmark::State& state) {
    for (auto _ : state) {
        std::FILE* f = std::fopen(textFile().c_str(), "rb");
        char* line = nullptr;
        std::size_t capacity = 0;
        long long units = 0;
        for (ssize_t n; (n = getline(&line, &capacity, f)) != -1;) units += n;
        std::free(line);
        std::fclose(f);
        benchmark::DoNotOptimize(units);
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}

void BM_TextReader_readUnit(benchmark::State& state) {
    overFile<TextReader<char>>(state, [](TextReader<char>& reader) {
        unsigned sum = 0;
        try {
            for (;;) sum += static_cast<unsigned char>(reader.readUnit());
        } catch (const IOException&) {
        }
        benchmark::DoNotOptimize(sum);
    });
}

void BM_TextReader_readToSequence(benchmark::State& state) {
    overFile<TextReader<char>>(state, [](TextReader<char>& reader) {
        long long units = 0;
        try {
            for (;;) units += reader.readToSequence("e ")->length();
        } catch (const IOException&) {
        }
        benchmark::DoNotOptimize(units);
    });
}

void BM_getc(benchmark::State& state) {
    for (auto _ : state) {
        std::FILE* f = std::fopen(textFile().c_str(), "rb");
        unsigned sum = 0;
        for (int c; (c = std::getc(f)) != EOF;) sum += static_cast<unsigned>(c);
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}

// Names are "CASE;ours;LABEL" or "CASE;peer;LABEL[;GOAL]": for every case a
// comparing script sets each of ours against each peer, a goal bounding the
// ratio of their bytes per second.
const bool registered = [] {
    auto add = [](const std::string& name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond);
    };
    const std::string lines = "lines of a 100 MB file (char)";
    add(lines + ";ours;TextReader<char>::getLine over FileIFlow", BM_TextReader_getLine);
    add(lines + ";peer;std::getline on std::ifstream;>=0.5", BM_std_getline_ifstream);
    add(lines + ";peer;getline(3)", BM_getline3);
    const std::string hooked = "lines through overridden readUnit and unread (char)";
    add(hooked + ";ours;TextReader<char> subclass getLine over FileIFlow", BM_TextReader_getLine_hooked);
    add(hooked + ";peer;TextReader<char>::getLine over FileIFlow", BM_TextReader_getLine);
    const std::string units = "units of a 100 MB file (char)";
    add(units + ";ours;TextReader<char>::readUnit over FileIFlow", BM_TextReader_readUnit);
    add(units + ";peer;getc(3)", BM_getc);
    add("text up to a two-unit sequence (char);ours;TextReader<char>::readToSequence over FileIFlow",
        BM_TextReader_readToSequence);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
