// Formats arbitrary format texts. The first input byte chooses the unit
// width; the other bytes are the format's units, one a byte, except that a
// byte 0xFF makes the byte after it a unit beyond 8 bits (0x100 above its
// value) in the wide widths.
//
// Every format goes through a formatter holding a fixed list of arguments of
// every kind, whose pointers are all valid: expanding twice must give the
// same text, and a clearing expansion must empty the formatter. A format
// whose directives take at most three arguments also goes through printf of
// a plain writer and of a writer that overrides format, with arguments of
// the types the format asks for; both must write the same text in one block
// write, store the same counts, and agree with a formatter holding the same
// values, or fail alike.
//
// Formats with a run of digits worth 10000 to 2^31 - 1 are skipped: a width
// or precision of many millions is legal and makes that many units, more
// than a fuzzer should allocate thousands of times. Larger ones are refused
// before anything is padded, so they stay.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "flow_test_support.h"
#include "ruz/base/formatter.h"
#include "ruz/base/textfilter.h"

namespace {

using namespace RUZ;
using flowtest::BlockCollectingOFlow;
using RUZ::detail::DirectiveSyntax;
using RUZ::detail::FormatCursor;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "formatter fuzz: %s\n", what);
    std::abort();
}

void check(bool good, const char* what) {
    if (!good) fail(what);
}

template <CodeUnit T>
std::vector<T> formatUnits(const std::uint8_t* data, std::size_t size) {
    std::vector<T> units;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && i + 1 < size && sizeof(T) > 1)
            units.push_back(static_cast<T>(0x100 + data[++i]));
        else units.push_back(static_cast<T>(data[i]));
    }
    return units;
}

constexpr std::uint64_t largestAmount = 2147483647;

// The values of the runs of digits in a format, each kept at
// largestAmount + 1 once it passes it.
template <CodeUnit T>
std::vector<std::uint64_t> digitRuns(const std::vector<T>& units) {
    std::vector<std::uint64_t> runs;
    std::optional<std::uint64_t> run;
    for (std::size_t i = 0; i <= units.size(); ++i) {
        if (i < units.size() && units[i] >= T('0') && units[i] <= T('9')) {
            const auto digit = static_cast<std::uint64_t>(units[i] - T('0'));
            run = std::min(run.value_or(0) * 10 + digit, largestAmount + 1);
        } else if (run) {
            runs.push_back(*run);
            run.reset();
        }
    }
    return runs;
}

// A width or precision of many millions: legal, and that many units.
bool costly(std::uint64_t run) { return run >= 10000 && run <= largestAmount; }

// A text or the code of a FmtException.
template <CodeUnit T>
using Outcome = std::variant<std::vector<T>, std::int32_t>;

template <CodeUnit T, class Action>
Outcome<T> outcomeOf(Action&& action) {
    try {
        const std::unique_ptr<String<T>> s = action();
        return std::vector<T>(s->data(), s->data() + s->length());
    } catch (const FmtException& e) {
        return e.code;
    }
}

// The formatter alone, with one argument of every kind.
template <CodeUnit T>
void formatAlone(const std::vector<T>& format) {
    static const T text[] = {T('t'), T('e'), T('x'), T('t'), T(0)};
    static const String<T> string(text, 4);
    static int pointee = 0;
    std::int32_t counter = -1;
    Formatter<T> f;
    f.setFormat(String<T>(format.data(), static_cast<unsigned>(format.size())));
    f.addArg(FmtArg<T>(3));
    f.addArg(FmtArg<T>(-7));
    f.addArg(FmtArg<T>(4294967295u));
    f.addArg(FmtArg<T>(8u));
    f.addArg(FmtArg<T>(3.25));
    f.addArg(FmtArg<T>(1e300));
    f.addArg(FmtArg<T>(std::nan("")));
    f.addArg(FmtArg<T>(-0.5f));
    f.addArg(FmtArg<T>(static_cast<const T*>(text)));
    f.addArg(FmtArg<T>(static_cast<const T*>(nullptr)));
    f.addArg(FmtArg<T>(&string));
    f.addArg(FmtArg<T>(static_cast<const void*>(&pointee)));
    f.addArg(FmtArg<T>(&counter));
    f.addArg(FmtArg<T>(static_cast<std::int32_t*>(nullptr)));
    f.addArg(FmtArg<T>(std::int8_t(-23)));
    f.addArg(FmtArg<T>(std::uint8_t(0xE9)));
    f.addArg(FmtArg<T>(std::int16_t(-300)));
    f.addArg(FmtArg<T>(std::uint16_t(60000)));
    f.addArg(FmtArg<T>(1000));
    f.addArg(FmtArg<T>(-HUGE_VAL));
    f.addArg(FmtArg<T>(std::numeric_limits<std::int32_t>::min()));

    const Outcome<T> first = outcomeOf<T>([&] { return f.format(false); });
    if (first == Outcome<T>(std::int32_t{FmtException::WidthOrPrecisionTooLarge})) {
        const std::vector<std::uint64_t> runs = digitRuns(format);
        check(std::find(runs.begin(), runs.end(), largestAmount + 1) != runs.end() ||
                  std::find(format.begin(), format.end(), T('*')) != format.end(),
              "a width or precision that fits was refused");
    }
    check(outcomeOf<T>([&] { return f.format(false); }) == first, "a second expansion differs");
    const Outcome<T> cleared = outcomeOf<T>([&] { return f.format(true); });
    check(cleared == first, "a clearing expansion differs");
    if (std::holds_alternative<std::vector<T>>(cleared))
        check(f.format(false)->length() == 0, "a clearing expansion left something to expand");
}

// The types that printf takes for the format, in order, up to the end or
// up to a conversion outside the writer's table, which makes it write
// nothing.
enum class Type { Int, UInt, Double, Text, Pointer, Counter };

struct Scan {
    std::vector<Type> types;
    bool known = true;
};

template <CodeUnit T>
Scan argumentTypes(const std::vector<T>& format) {
    Scan scan;
    FormatCursor<T> cursor(format.data(), static_cast<unsigned>(format.size()));
    const T* run;
    unsigned length;
    while (cursor.plainRun(run, length)) {
        const DirectiveSyntax<T> d = cursor.directive();
        if (d.width == DirectiveSyntax<T>::Star) scan.types.push_back(Type::Int);
        if (d.precision == DirectiveSyntax<T>::Star) scan.types.push_back(Type::Int);
        if (!d.complete) break;
        const auto c = static_cast<std::make_unsigned_t<T>>(d.conversion);
        if (c == '%') continue;
        if (c == 'c' || c == 'd' || c == 'i') scan.types.push_back(Type::Int);
        else if (c == 'o' || c == 'u' || c == 'x' || c == 'X') scan.types.push_back(Type::UInt);
        else if (c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G') scan.types.push_back(Type::Double);
        else if (c == 's') scan.types.push_back(Type::Text);
        else if (c == 'p') scan.types.push_back(Type::Pointer);
        else if (c == 'n') scan.types.push_back(Type::Counter);
        else {
            scan.known = false;
            break;
        }
    }
    return scan;
}

constexpr std::size_t maxWriterArguments = 3;

// The value of each type at each argument position. The pointers are the
// same for every road, as "%p" shows them; the counters start at -1 before
// each road.
template <CodeUnit T>
struct Values {
    static constexpr int ints[] = {5, -12, 1000};
    static constexpr unsigned uints[] = {4294967295u, 8u, 0u};
    static constexpr double doubles[] = {2.5, -1e300, -0.0};
    static constexpr T text[] = {T('a'), T('b'), T(0)};
    static inline int pointee = 0;
    static inline std::int32_t counters[maxWriterArguments];

    Values() { std::fill(std::begin(counters), std::end(counters), -1); }

    static FmtArg<T> argument(Type type, std::size_t i) {
        switch (type) {
            case Type::Int:
                return FmtArg<T>(static_cast<std::int32_t>(ints[i]));
            case Type::UInt:
                return FmtArg<T>(static_cast<std::uint32_t>(uints[i]));
            case Type::Double:
                return FmtArg<T>(doubles[i]);
            case Type::Text:
                return FmtArg<T>(static_cast<const T*>(text));
            case Type::Pointer:
                return FmtArg<T>(static_cast<const void*>(&pointee));
            default:
                return FmtArg<T>(&counters[i]);
        }
    }
};

// printf with one argument per type, built up one type at a time.
template <CodeUnit T, class... A>
std::int32_t printWith(TextWriter<T>& w, const T* format, const std::vector<Type>& types, Values<T>& v,
                       A... args) {
    constexpr std::size_t i = sizeof...(A);
    if (i == types.size()) return w.printf(format, args...);
    if constexpr (i < maxWriterArguments) {
        switch (types[i]) {
            case Type::Int:
                return printWith(w, format, types, v, args..., Values<T>::ints[i]);
            case Type::UInt:
                return printWith(w, format, types, v, args..., Values<T>::uints[i]);
            case Type::Double:
                return printWith(w, format, types, v, args..., Values<T>::doubles[i]);
            case Type::Text:
                return printWith(w, format, types, v, args..., static_cast<const T*>(Values<T>::text));
            case Type::Pointer:
                return printWith(w, format, types, v, args..., static_cast<void*>(&Values<T>::pointee));
            case Type::Counter:
                return printWith(w, format, types, v, args..., &Values<T>::counters[i]);
        }
    }
    fail("more arguments than the writers take");
}

template <CodeUnit T>
class DerivedWriter : public TextWriter<T> {
public:
    using TextWriter<T>::TextWriter;
    std::unique_ptr<String<T>> format(bool clear) override { return TextWriter<T>::format(clear); }
};

// What a formatted write gave: its text or FmtException, and the counts.
template <CodeUnit T>
struct Written {
    Outcome<T> outcome;
    std::vector<std::int32_t> counters;
    bool operator==(const Written&) const = default;
};

template <CodeUnit T>
Written<T> printThrough(TextWriter<T>& w, BlockCollectingOFlow<T>& sink, std::vector<T> format,
                        const Scan& scan) {
    format.push_back(T(0));
    Values<T> v;
    Written<T> written;
    const unsigned blocksBefore = sink.blockWrites();
    const std::size_t unitsBefore = sink.units().size();
    try {
        const std::int32_t result = printWith(w, format.data(), scan.types, v);
        const std::vector<T> units(sink.units().begin() + static_cast<std::ptrdiff_t>(unitsBefore),
                                   sink.units().end());
        check(sink.blockWrites() == blocksBefore + (scan.known ? 1 : 0),
              "a formatted write did not take one block write");
        check(units.size() == static_cast<std::size_t>(result),
              "a formatted write reported another length than it wrote");
        check(scan.known || result == 0, "a format outside the table wrote");
        written.outcome = units;
    } catch (const FmtException& e) {
        check(sink.blockWrites() == blocksBefore, "a failed formatted write wrote");
        written.outcome = e.code;
    }
    written.counters.assign(v.counters, v.counters + maxWriterArguments);
    return written;
}

// A formatter holding the values that printf takes for the format.
template <CodeUnit T>
Written<T> formatWithSameValues(const std::vector<T>& format, const Scan& scan) {
    Values<T> v;
    Formatter<T> f;
    f.setFormat(String<T>(format.data(), static_cast<unsigned>(format.size())));
    for (std::size_t i = 0; i < scan.types.size(); ++i) f.addArg(v.argument(scan.types[i], i));
    Written<T> written;
    written.outcome = outcomeOf<T>([&] { return f.format(true); });
    written.counters.assign(v.counters, v.counters + maxWriterArguments);
    return written;
}

template <CodeUnit T>
void printThroughWriters(const std::vector<T>& format) {
    if (std::find(format.begin(), format.end(), T(0)) != format.end()) return;  // printf stops at a 0 unit
    const Scan scan = argumentTypes(format);
    if (scan.types.size() > maxWriterArguments) return;

    BlockCollectingOFlow<T> plainSink;
    BlockCollectingOFlow<T> derivedSink;
    TextWriter<T> plain(&plainSink);
    DerivedWriter<T> derived(&derivedSink);
    const Written<T> a = printThrough<T>(plain, plainSink, format, scan);
    check(printThrough<T>(derived, derivedSink, format, scan) == a, "the two writers differ");
    // Each writer is empty again: a second write of the same format agrees.
    check(printThrough<T>(plain, plainSink, format, scan) == a, "a second write differs");
    if (scan.known) check(formatWithSameValues(format, scan) == a, "the writer and the formatter differ");
}

template <CodeUnit T>
void run(const std::uint8_t* data, std::size_t size) {
    const std::vector<T> format = formatUnits<T>(data, size);
    const std::vector<std::uint64_t> runs = digitRuns(format);
    if (std::any_of(runs.begin(), runs.end(), costly)) return;
    formatAlone(format);
    printThroughWriters(format);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 3) {
        case 0:
            run<char>(data + 1, size - 1);
            break;
        case 1:
            run<unsigned short>(data + 1, size - 1);
            break;
        default:
            run<ULong>(data + 1, size - 1);
            break;
    }
    return 0;
}
