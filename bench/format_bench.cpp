// Formatted output: one line of an integer, a text and a fixed-point double
// per call, as a program writes its log or report. TextWriter::printf into a
// FileOFlow, in all three unit widths, beside fprintf, snprintf + fwrite and
// fmt::print into a runtime stream; and the formatter alone, expanding the
// line into a new string in all three widths, beside snprintf into a buffer.
// The wide rows write the same line in 16- and 32-bit units. Every file contender writes a file
// of its own and starts over at its start every 100 MiB. Last, one format
// with 10,000 arguments, where looking up an argument by its number must not
// cost more as the arguments grow, beside fmt formatting the same text from
// arguments stored at run time.
#include <fmt/args.h>
#include <fmt/core.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/compare.h"
#include "bench/line_file.h"
#include "ruz/base/fileflow.h"
#include "ruz/base/formatter.h"
#include "ruz/base/textfilter.h"

namespace {

using rvxbench::FilePtr;

constexpr std::int64_t kWrapBytes = rvxbench::kLineFileBytes;
constexpr const char kFormat[] = "%d %s %.2f\n";
constexpr const char kName[] = "benchmark";

// The values of line i.
int number(std::int64_t i) { return static_cast<int>(i * 7919 % 1000000007); }
double amount(std::int64_t i) { return static_cast<double>(i % 100000) * 0.37; }

// Counts lines and bytes and starts the file over when it has grown to
// kWrapBytes; `restart` rewinds it.
template <class Restart>
class Lines {
public:
    explicit Lines(Restart restart) : restart_(restart) {}

    void wrote(std::int64_t bytes, std::int64_t lines = 1) {
        lines_ += lines;
        bytes_ += bytes;
        sinceStart_ += bytes;
        if (sinceStart_ >= kWrapBytes) {
            restart_();
            sinceStart_ = 0;
        }
    }

    void report(benchmark::State& state) const {
        state.SetItemsProcessed(lines_);
        state.counters["bytes_per_line"] = lines_ != 0 ? static_cast<double>(bytes_) / lines_ : 0;
    }

private:
    Restart restart_;
    std::int64_t lines_ = 0;
    std::int64_t bytes_ = 0;
    std::int64_t sinceStart_ = 0;
};

FilePtr openOutput(benchmark::State& state, const char* name) {
    FilePtr file(std::fopen(rvxbench::outputFile(name).c_str(), "wb"));
    if (!file) state.SkipWithError("cannot create the output file");
    return file;
}

// The units of an 8-bit text in the unit width T, with the ending 0.
template <RUZ::CodeUnit T>
std::vector<T> widened(const char* text) {
    std::vector<T> units;
    for (; *text != '\0'; ++text) units.push_back(static_cast<T>(*text));
    units.push_back(T(0));
    return units;
}

template <RUZ::CodeUnit T>
void writerPrintf(benchmark::State& state) {
    RUZ::FileOFlow flow;
    const std::string name = "TextWriter" + std::to_string(8 * sizeof(T)) + ".out";
    if (!flow.open(rvxbench::outputFile(name).c_str())) {
        state.SkipWithError("cannot create the output file");
        return;
    }
    RUZ::TextWriter<T> writer(&flow);
    const std::vector<T> format = widened<T>(kFormat);
    const std::vector<T> text = widened<T>(kName);
    Lines lines([&flow] { flow.rewind(); });
    std::int64_t i = 0;
    for (auto _ : state) {
        lines.wrote(writer.printf(format.data(), number(i), text.data(), amount(i)) *
                    std::int64_t{sizeof(T)});
        ++i;
    }
    lines.report(state);
}

void cFprintf(benchmark::State& state) {
    const FilePtr file = openOutput(state, "fprintf.out");
    if (!file) return;
    Lines lines([&file] { std::rewind(file.get()); });
    std::int64_t i = 0;
    for (auto _ : state) {
        lines.wrote(std::fprintf(file.get(), kFormat, number(i), kName, amount(i)));
        ++i;
    }
    lines.report(state);
}

void cSnprintfFwrite(benchmark::State& state) {
    const FilePtr file = openOutput(state, "snprintf.out");
    if (!file) return;
    Lines lines([&file] { std::rewind(file.get()); });
    char line[256];
    std::int64_t i = 0;
    for (auto _ : state) {
        const int n = std::snprintf(line, sizeof line, kFormat, number(i), kName, amount(i));
        lines.wrote(static_cast<std::int64_t>(std::fwrite(line, 1, static_cast<std::size_t>(n), file.get())));
        ++i;
    }
    lines.report(state);
}

void fmtPrint(benchmark::State& state) {
    const FilePtr file = openOutput(state, "fmt.out");
    if (!file) return;
    // fmt::print tells no length; fmt::formatted_size would format twice,
    // and asking the stream's position costs a system call. The stream's
    // position is therefore read once every 4096 lines.
    Lines lines([&file] { std::rewind(file.get()); });
    std::int64_t i = 0;
    long position = 0;
    for (auto _ : state) {
        fmt::print(file.get(), "{} {} {:.2f}\n", number(i), kName, amount(i));
        ++i;
        if (i % 4096 == 0) {
            const long now = std::ftell(file.get());
            lines.wrote(now - position, 4096);
            position = std::ftell(file.get());
        }
    }
    lines.wrote(std::ftell(file.get()) - position, i % 4096);
    lines.report(state);
}

template <RUZ::CodeUnit T>
void formatterAlone(benchmark::State& state) {
    RUZ::Formatter<T> formatter;
    const std::vector<T> units = widened<T>(kFormat);
    const RUZ::String<T> format(units.data());
    const std::vector<T> text = widened<T>(kName);
    std::int64_t i = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        formatter.setFormat(format);
        formatter.addArg(RUZ::FmtArg<T>(number(i)));
        formatter.addArg(RUZ::FmtArg<T>(static_cast<const T*>(text.data())));
        formatter.addArg(RUZ::FmtArg<T>(amount(i)));
        const auto line = formatter.format(true);
        bytes += line->length() * std::int64_t{sizeof(T)};
        benchmark::DoNotOptimize(line->data());
        ++i;
    }
    state.SetItemsProcessed(i);
    state.counters["bytes_per_line"] = i != 0 ? static_cast<double>(bytes) / i : 0;
}

void cSnprintf(benchmark::State& state) {
    char line[256];
    std::int64_t i = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        bytes += std::snprintf(line, sizeof line, kFormat, number(i), kName, amount(i));
        benchmark::DoNotOptimize(line);
        ++i;
    }
    state.SetItemsProcessed(i);
    state.counters["bytes_per_line"] = i != 0 ? static_cast<double>(bytes) / i : 0;
}

constexpr int kManyArguments = 10000;

// A text of `count` copies of `directive`.
std::string repeated(std::string_view directive, int count) {
    std::string text;
    text.reserve(directive.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) text += directive;
    return text;
}

void formatterManyArguments(benchmark::State& state) {
    RUZ::Formatter<char> formatter;
    const RUZ::String<char> format(repeated("%d ", kManyArguments).c_str());
    std::int64_t bytes = 0;
    for (auto _ : state) {
        formatter.setFormat(format);
        for (int i = 0; i < kManyArguments; ++i) formatter.addArg(RUZ::FmtArg<char>(i));
        const auto text = formatter.format(true);
        bytes += text->length();
        benchmark::DoNotOptimize(text->data());
    }
    state.SetItemsProcessed(state.iterations() * kManyArguments);
    state.counters["bytes_per_format"] =
        state.iterations() != 0 ? static_cast<double>(bytes) / state.iterations() : 0;
}

void fmtManyArguments(benchmark::State& state) {
    const std::string format = repeated("{} ", kManyArguments);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        fmt::dynamic_format_arg_store<fmt::format_context> args;
        args.reserve(kManyArguments, 0);
        for (int i = 0; i < kManyArguments; ++i) args.push_back(i);
        const std::string text = fmt::vformat(format, args);
        bytes += static_cast<std::int64_t>(text.size());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kManyArguments);
    state.counters["bytes_per_format"] =
        state.iterations() != 0 ? static_cast<double>(bytes) / state.iterations() : 0;
}

[[maybe_unused]] const int registered = [] {
    const std::string toFile = "formatted line into a file";
    rvxbench::addOurs(toFile, "TextWriter<char>::printf", writerPrintf<char>);
    rvxbench::addPeer(toFile, "fprintf", cFprintf, ">=1.5");
    rvxbench::addPeer(toFile, "snprintf+fwrite", cSnprintfFwrite);
    rvxbench::addPeer(toFile, "fmt::print", fmtPrint);

    // The same line in wider units: two and four bytes a unit into the
    // file, beside the 8-bit line of fprintf.
    const std::string wideToFile = "formatted 16- and 32-bit line into a file";
    rvxbench::addOurs(wideToFile, "TextWriter<unsigned short>::printf", writerPrintf<unsigned short>);
    rvxbench::addOurs(wideToFile, "TextWriter<ULong>::printf", writerPrintf<RUZ::ULong>);
    rvxbench::addPeer(wideToFile, "fprintf", cFprintf);

    const std::string toString = "formatted line into memory";
    rvxbench::addOurs(toString, "Formatter<char>::format", formatterAlone<char>);
    rvxbench::addPeer(toString, "snprintf", cSnprintf, ">=1.0");

    const std::string wideToString = "formatted 16- and 32-bit line into memory";
    rvxbench::addOurs(wideToString, "Formatter<unsigned short>::format", formatterAlone<unsigned short>);
    rvxbench::addOurs(wideToString, "Formatter<ULong>::format", formatterAlone<RUZ::ULong>);
    rvxbench::addPeer(wideToString, "snprintf", cSnprintf);

    // The figures count arguments.
    const std::string many = "format with 10,000 arguments";
    rvxbench::addOurs(many, "Formatter<char>::format", formatterManyArguments);
    rvxbench::addPeer(many, "fmt::vformat", fmtManyArguments);
    return 0;
}();

}  // namespace
