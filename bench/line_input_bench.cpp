// Reading text by lines: the flow base's line read on our own flows (a file,
// a push-back filter and a text reader over it, a string), the text reader's
// lines as new strings and into a string of the caller's, and its text up to
// a line feed, against getline(3) and std::getline on the same text. The
// 16- and 32-bit forms read the same text widened to units of their width;
// their rows count units, beside getline(3) on the 8-bit text. Every
// contender starts over at the start of its text when it runs out.
#include <stdio.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/compare.h"
#include "bench/line_file.h"
#include "ruz/base/exception.h"
#include "ruz/base/fileflow.h"
#include "ruz/base/filter.h"
#include "ruz/base/strflow.h"
#include "ruz/base/textfilter.h"

namespace {

using RUZ::ULong;
using rvxbench::FilePtr;

// The text file holding units of type T.
template <typename T>
const std::string& textFile() {
    if constexpr (sizeof(T) == 1) return rvxbench::lineFile();
    else return rvxbench::wideLineFile(sizeof(T));
}

// 8-bit rows report bytes, which are units; wide rows report units, so that
// they compare with the 8-bit peers on the same text.
template <typename T>
void reportUnits(benchmark::State& state, std::int64_t units) {
    if constexpr (sizeof(T) == 1) state.SetBytesProcessed(units);
    else state.SetItemsProcessed(units);
}

// One line per iteration through IFlow::readLine of `top`, the end of a
// chain over the file; true from readLine means the end was met.
template <typename T, typename Top>
void flowLines(benchmark::State& state) {
    RUZ::FileIFlow file;
    if (!file.open(textFile<T>().c_str())) {
        state.SkipWithError("cannot open the line file");
        return;
    }
    Top top(&file);
    RUZ::String<T> line;
    std::int64_t units = 0;
    for (auto _ : state) {
        if (top.readLine(line, false)) top.rewind();
        units += line.length();
    }
    reportUnits<T>(state, units);
}

// The file flow itself as the end of the chain.
struct Bare {
    explicit Bare(RUZ::FileIFlow* file) : flow(*file) {}
    template <typename T>
    bool readLine(RUZ::String<T>& line, bool append) {
        return flow.readLine(line, append);
    }
    bool rewind() { return flow.rewind(); }
    RUZ::FileIFlow& flow;
};

// The whole text file in a string.
template <typename T>
std::unique_ptr<RUZ::String<T>> textOfFile() {
    std::ifstream in(textFile<T>(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto text = std::make_unique<RUZ::String<T>>();
    text->reserve(static_cast<unsigned>(bytes.size() / sizeof(T)));
    text->append(reinterpret_cast<const T*>(bytes.data()), static_cast<unsigned>(bytes.size() / sizeof(T)));
    return text;
}

template <typename T>
void stringFlowLines(benchmark::State& state) {
    const std::unique_ptr<RUZ::String<T>> text = textOfFile<T>();
    RUZ::StringIFlow<T> flow(text.get());
    RUZ::String<T> line;
    std::int64_t units = 0;
    for (auto _ : state) {
        if (flow.readLine(line, false)) flow.rewind();
        units += line.length();
    }
    reportUnits<T>(state, units);
}

// std::getline drops the line feed; it counts as read.
template <typename Stream>
void streamLines(benchmark::State& state, Stream& in) {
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

void ifstreamLines(benchmark::State& state) {
    std::ifstream in(rvxbench::lineFile(), std::ios::binary);
    if (!in) {
        state.SkipWithError("cannot open the line file");
        return;
    }
    streamLines(state, in);
}

void istringstreamLines(benchmark::State& state) {
    std::ifstream file(rvxbench::lineFile(), std::ios::binary);
    std::istringstream in(
        std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
    streamLines(state, in);
}

// Lines of the 8-bit text, reported as bytes or, beside the wide rows, as
// units.
template <bool AsUnits>
void getlineLines(benchmark::State& state) {
    FilePtr file(std::fopen(rvxbench::lineFile().c_str(), "rb"));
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
    if (AsUnits) state.SetItemsProcessed(bytes);
    else state.SetBytesProcessed(bytes);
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
template <typename T, typename Reader, typename Next>
void readerResults(benchmark::State& state, Next next, unsigned consumed = 0) {
    RUZ::FileIFlow file;
    if (!file.open(textFile<T>().c_str())) {
        state.SkipWithError("cannot open the line file");
        return;
    }
    Reader reader(&file);
    std::int64_t units = 0;
    for (auto _ : state) {
        if (const std::unique_ptr<RUZ::String<T>> text = next(reader)) {
            units += text->length() + consumed;
        } else {
            reader.rewind();
        }
    }
    reportUnits<T>(state, units);
}

template <typename T, typename Reader = RUZ::TextReader<T>>
void readerLines(benchmark::State& state) {
    readerResults<T, Reader>(state, [](RUZ::TextReader<T>& reader) { return reader.getLine(); });
}

// One line per iteration into a string of the caller's, reused.
template <typename T>
void readerLinesInto(benchmark::State& state) {
    RUZ::FileIFlow file;
    if (!file.open(textFile<T>().c_str())) {
        state.SkipWithError("cannot open the line file");
        return;
    }
    RUZ::TextReader<T> reader(&file);
    RUZ::String<T> line;
    std::int64_t units = 0;
    for (auto _ : state) {
        if (reader.getLine(line)) {
            units += line.length();
        } else {
            reader.rewind();
        }
    }
    reportUnits<T>(state, units);
}

// The end of the flow raises EndOfFlow here; it becomes the null of the end.
// `consumed` counts the delimiter or sequence, read but not returned.
template <typename T, typename Read>
void readerTexts(benchmark::State& state, unsigned consumed, Read read) {
    auto next = [read](RUZ::TextReader<T>& reader) {
        try {
            return read(reader);
        } catch (const RUZ::IOException& e) {
            if (e.code != RUZ::IOException::EndOfFlow) throw;
            return std::unique_ptr<RUZ::String<T>>();
        }
    };
    readerResults<T, RUZ::TextReader<T>>(state, next, consumed);
}

// Both give what std::getline gives: the line without its line feed.
template <typename T>
void readerToSequence(benchmark::State& state) {
    static const T lineFeed[] = {T('\n'), T(0)};
    readerTexts<T>(state, 1, [](RUZ::TextReader<T>& reader) { return reader.readToSequence(lineFeed); });
}

template <typename T>
void readerToDelimiter(benchmark::State& state) {
    readerTexts<T>(state, 1, [](RUZ::TextReader<T>& reader) { return reader.readTo(T('\n')); });
}

template <typename T>
std::string widthName() {
    if constexpr (sizeof(T) == 1) return "char";
    else if constexpr (sizeof(T) == 2) return "unsigned short";
    else return "ULong";
}

// The rows of one width beside getline(3) on the 8-bit text, in units.
template <typename T>
void registerWide() {
    using rvxbench::addOurs;
    using rvxbench::addPeer;
    const std::string bits = std::to_string(8 * sizeof(T));
    const std::string w = widthName<T>();
    const std::string lines = bits + "-bit text by lines (~80 units)";
    addOurs(lines, "IFlow::readLine on FileIFlow, " + bits + "-bit", flowLines<T, Bare>);
    addOurs(lines, "IFlow::readLine on TextReader<" + w + ">", flowLines<T, RUZ::TextReader<T>>);
    addOurs(lines, "IFlow::readLine on StringIFlow<" + w + ">", stringFlowLines<T>);
    addOurs(lines, "TextReader<" + w + ">::getLine", readerLines<T>);
    addOurs(lines, "TextReader<" + w + ">::getLine(String<" + w + ">&)", readerLinesInto<T>);
    addOurs(lines, "TextReader<" + w + ">::readTo('\\n')", readerToDelimiter<T>);
    addOurs(lines, "TextReader<" + w + ">::readToSequence(\"\\n\")", readerToSequence<T>);
    addPeer(lines, "getline(3) on the 8-bit text", getlineLines<true>);
}

[[maybe_unused]] const int registered = [] {
    using rvxbench::addOurs;
    using rvxbench::addPeer;
    const std::string lines = "file read by lines (~80 bytes)";
    addOurs(lines, "IFlow::readLine on FileIFlow", flowLines<char, Bare>);
    addOurs(lines, "IFlow::readLine on PushbackIFilter<char>", flowLines<char, RUZ::PushbackIFilter<char>>);
    addOurs(lines, "IFlow::readLine on TextReader<char>", flowLines<char, RUZ::TextReader<char>>);
    addPeer(lines, "getline(3)", getlineLines<false>, ">=0.9");
    addPeer(lines, "std::getline on std::ifstream", ifstreamLines);
    const std::string stringLines = "string read by lines (~80 bytes)";
    addOurs(stringLines, "IFlow::readLine on StringIFlow<char>", stringFlowLines<char>);
    addPeer(stringLines, "getline(3) on the file", getlineLines<false>, ">=0.9");
    addPeer(stringLines, "std::getline on std::istringstream", istringstreamLines);
    const std::string readerLinesCase = "text reader lines (~80 bytes)";
    addOurs(readerLinesCase, "TextReader<char>::getLine on FileIFlow", readerLines<char>);
    addPeer(readerLinesCase, "std::getline on std::ifstream", ifstreamLines, ">=1.0");
    addPeer(readerLinesCase, "getline(3)", getlineLines<false>);
    const std::string linesInto = "text reader lines into the caller's string (~80 bytes)";
    addOurs(linesInto, "TextReader<char>::getLine(String<char>&) on FileIFlow", readerLinesInto<char>);
    addPeer(linesInto, "getline(3)", getlineLines<false>, ">=1.0");
    addPeer(linesInto, "std::getline on std::ifstream", ifstreamLines);
    const std::string hooked = "text reader lines through overridden readUnit and unread";
    addOurs(hooked, "TextReader<char> subclass: getLine", readerLines<char, HookedReader>);
    addPeer(hooked, "floor: TextReader<char>::getLine", readerLines<char>);
    const std::string upTo = "text reader: text up to a line feed (~80 bytes)";
    addOurs(upTo, "TextReader<char>::readToSequence(\"\\n\") on FileIFlow", readerToSequence<char>);
    addOurs(upTo, "TextReader<char>::readTo('\\n') on FileIFlow", readerToDelimiter<char>);
    addPeer(upTo, "std::getline on std::ifstream", ifstreamLines, ">=0.9");
    addPeer(upTo, "getline(3)", getlineLines<false>);
    registerWide<unsigned short>();
    registerWide<ULong>();
    return 0;
}();

}  // namespace
