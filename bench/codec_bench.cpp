// Decoding UTF-8 into 16-bit units: block reads of the codec input filter
// against iconv (UTF-8 to UTF-16LE) on the same 100 MB in memory, for a
// mostly ASCII text and for a text mixing scripts of every UTF-8 length.
// Both hand out 16384 units at a time, the read-ahead of the text reader.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "ruz/base/codec.h"
#include "ruz/base/exception.h"
#include "ruz/base/flow.h"

namespace {

constexpr std::size_t textBytes = 100u << 20;
constexpr unsigned blockUnits = 16384;

// Collects the bytes written to it.
class StringOFlow : public RUZ::OFlow {
public:
    explicit StringOFlow(std::string& bytes) : RUZ::OFlow(RUZ::Unit8), bytes_(bytes) {}

    void writeBlock8(unsigned n, const char* src, unsigned& done) override {
        bytes_.append(src, n);
        done = n;
    }

private:
    std::string& bytes_;
};

// Words of 2 to 9 characters from the ranges given with their weights,
// separated by spaces, in lines of about 80 characters, encoded by the
// output filter; cut to textBytes at a character boundary.
std::string makeText(const std::vector<std::pair<RUZ::ULong, RUZ::ULong>>& ranges,
                     const std::vector<unsigned>& weights) {
    std::mt19937 random(1);
    std::discrete_distribution<unsigned> script(weights.begin(), weights.end());
    std::uniform_int_distribution<unsigned> wordLength(2, 9);
    std::string text;
    text.reserve(textBytes + 1024);
    StringOFlow sink(text);
    RUZ::UtfOFilter encoder(&sink);
    std::vector<RUZ::ULong> line;
    while (text.size() < textBytes) {
        const auto [low, high] = ranges[script(random)];
        std::uniform_int_distribution<RUZ::ULong> pick(low, high);
        for (unsigned n = wordLength(random); n > 0; --n) line.push_back(pick(random));
        line.push_back(line.size() > 80 ? '\n' : ' ');
        if (line.back() == '\n') {
            unsigned done = 0;
            encoder.writeBlock32(static_cast<unsigned>(line.size()), line.data(), done);
            line.clear();
        }
    }
    std::size_t end = textBytes;
    while ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// English-like: ASCII letters, a word with an accented letter in 50, an
// emoji in 1000.
const std::string& mostlyAscii() {
    static const std::string text = makeText({{'a', 'z'}, {0xE0, 0xFF}, {0x1F600, 0x1F64F}}, {949, 50, 1});
    return text;
}

// ASCII, Cyrillic and Greek (two bytes), CJK (three bytes), emoji (four).
const std::string& mixedScripts() {
    static const std::string text =
        makeText({{'a', 'z'}, {0x0400, 0x04FF}, {0x0391, 0x03C9}, {0x4E00, 0x9FFF}, {0x1F300, 0x1F5FF}},
                 {30, 15, 10, 35, 10});
    return text;
}

// Serves bytes from memory, one copy per block read.
class MemoryIFlow : public RUZ::IFlow {
public:
    explicit MemoryIFlow(const std::string& bytes) : RUZ::IFlow(RUZ::Unit8), bytes_(bytes) {}

    bool rewind() override {
        at_ = 0;
        return RUZ::IFlow::rewind();
    }
    void readBlock8(unsigned n, char* dest, unsigned& got) override {
        got = static_cast<unsigned>(std::min<std::size_t>(n, bytes_.size() - at_));
        std::memcpy(dest, bytes_.data() + at_, got);
        at_ += got;
    }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};

void filterDecode(benchmark::State& state, const std::string& (*text)()) {
    const std::string& bytes = text();
    MemoryIFlow source(bytes);
    RUZ::UtfIFilter filter(&source, RUZ::Encoding::Utf8, RUZ::ByteOrderMark::Omit);
    std::vector<unsigned short> block(blockUnits);
    std::uint64_t units = 0;
    for (auto _ : state) {
        filter.rewind();
        unsigned got;
        do {
            filter.readBlock16(blockUnits, block.data(), got);
            units += got;
        } while (got == blockUnits);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["units"] = static_cast<double>(units / state.iterations());
}

void iconvDecode(benchmark::State& state, const std::string& (*text)()) {
    const std::string& bytes = text();
    const iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv cannot convert UTF-8 to UTF-16LE");
        return;
    }
    std::vector<unsigned short> block(blockUnits);
    std::uint64_t units = 0;
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        while (inLeft > 0) {
            char* out = reinterpret_cast<char*>(block.data());
            std::size_t outLeft = blockUnits * sizeof(unsigned short);
            if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) && errno != E2BIG) {
                state.SkipWithError("iconv failed on the text");
                break;
            }
            units += (blockUnits * sizeof(unsigned short) - outLeft) / sizeof(unsigned short);
        }
        benchmark::DoNotOptimize(block.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["units"] = static_cast<double>(units / state.iterations());
}

const bool registered = [] {
    const std::pair<const char*, const std::string& (*)()> texts[] = {
        {"UTF-8 to 16-bit units, mostly ASCII (100 MB)", mostlyAscii},
        {"UTF-8 to 16-bit units, mixed scripts (100 MB)", mixedScripts},
    };
    for (const auto& [name, text] : texts) {
        rvxbench::addOurs(name, "UtfIFilter::readBlock16", [text](benchmark::State& state) {
            filterDecode(state, text);
        })->Unit(benchmark::kMillisecond);
        rvxbench::addPeer(
            name, "iconv, UTF-8 to UTF-16LE", [text](benchmark::State& state) { iconvDecode(state, text); },
            ">=1.0")
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
