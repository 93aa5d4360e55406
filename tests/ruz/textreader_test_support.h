#ifndef RUZ_TESTS_TEXTREADER_TEST_SUPPORT_H
#define RUZ_TESTS_TEXTREADER_TEST_SUPPORT_H

// Text-reader operations as data, so that tables of cases, random sequences
// and the fuzz target can run the same operations on a reader, on a reader
// that goes through its virtual hooks, and on a plain model, and compare
// what they answer.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flow_test_support.h"
#include "ruz/base/exception.h"
#include "ruz/base/linklist.h"
#include "ruz/base/string.h"
#include "ruz/base/textfilter.h"

namespace RUZ::readertest {

enum class Kind {
    ReadUnit,
    ReadUnits,
    Unread,
    SetLineCount,
    GetLine,
    ReadTo,
    ReadToAny,
    ReadToAnyList,
    ReadToSequence,
    ReadToSequenceText,
    ReadToSequenceString,
    MatchSequence,
    MatchSequenceString,
    MatchAny,
    MatchAnyList,
    MatchUnit,
    ReadRun,
    ReadSpan,
    ReadSpanText,
    ReadSpanCounted,
    GetLineInto,
    ReadLine,
    Rewind,
};
inline constexpr int kindCount = static_cast<int>(Kind::Rewind) + 1;

// One operation with its arguments: `unit` for the unit forms, `n` for
// readUnits and setLineCount (and its lowest bit for the `append` of
// readLine), `texts` for sequences and sets (the first one where the
// operation takes one, and for getLine into a string and readLine the text
// the string holds before).
template <class T>
struct Op {
    Kind kind;
    T unit = T(0);
    std::int32_t n = 0;
    std::vector<std::vector<T>> texts;
};

// What an operation answered: a text (or none), a value, or the code of the
// IOException it raised; and the line count after it. readLine answers a
// text with the value 1 when it met the end of the flow.
template <class T>
struct Outcome {
    enum Form { Text, None, Value, Raised } form = Value;
    std::vector<T> text;
    long long value = 0;
    std::int32_t lines = 0;

    bool operator==(const Outcome&) const = default;
};

template <class T>
std::string unitsText(const std::vector<T>& units) {
    std::ostringstream out;
    for (const T u : units) {
        const auto v = static_cast<unsigned long>(u);
        if (v == 10) out << "\\n";
        else if (v == 13) out << "\\r";
        else if (v == 9) out << "\\t";
        else if (v >= 32 && v < 127) out << static_cast<char>(v);
        else out << "\\x{" << std::hex << v << std::dec << "}";
    }
    return out.str();
}

// The outcome in the notation of the tables: 'text', none, a value, or
// "raises CODE"; the line count is not part of it.
template <class T>
std::string describe(const Outcome<T>& o) {
    switch (o.form) {
        case Outcome<T>::Text:
            return "'" + unitsText(o.text) + "'" + (o.value != 0 ? " at the end" : "");
        case Outcome<T>::None:
            return "none";
        case Outcome<T>::Raised:
            return "raises " + std::to_string(o.value);
        case Outcome<T>::Value:
            break;
    }
    return std::to_string(o.value);
}

template <class T>
std::ostream& operator<<(std::ostream& out, const Outcome<T>& o) {
    return out << describe(o) << " (lines " << o.lines << ")";
}

// The arguments of an operation in every form the reader takes.
template <class T>
class Arguments {
public:
    explicit Arguments(const std::vector<std::vector<T>>& texts) {
        for (const auto& t : texts) {
            zeroEnded_.push_back(t);
            zeroEnded_.back().push_back(T(0));
            strings_.push_back(std::make_unique<String<T>>(t.data(), static_cast<unsigned>(t.size())));
            list_.append(strings_.back().get());
        }
        for (const auto& z : zeroEnded_) pointers_.push_back(z.data());
        pointers_.push_back(nullptr);
    }

    const T* const* array() const { return pointers_.data(); }
    const List<String<T>>& list() const { return list_; }
    const T* text() const { return pointers_.front(); }
    const T* units() const { return zeroEnded_.empty() ? nullptr : zeroEnded_.front().data(); }
    unsigned length() const {
        return zeroEnded_.empty() ? 0 : static_cast<unsigned>(zeroEnded_.front().size() - 1);
    }
    const String<T>& string() const { return strings_.empty() ? empty_ : *strings_.front(); }

private:
    std::vector<std::vector<T>> zeroEnded_;
    std::vector<const T*> pointers_;
    std::vector<std::unique_ptr<String<T>>> strings_;
    LinkList<String<T>> list_;
    String<T> empty_;
};

template <class T>
Outcome<T> textOutcome(const std::unique_ptr<String<T>>& s) {
    Outcome<T> o;
    if (!s) {
        o.form = Outcome<T>::None;
    } else {
        o.form = Outcome<T>::Text;
        o.text.assign(s->data(), s->data() + s->length());
    }
    return o;
}

template <class T>
Outcome<T> valueOutcome(long long value) {
    Outcome<T> o;
    o.value = value;
    return o;
}

// The string given to getLine into a string and to readLine: the operation's
// first text with its first unit removed, so that the block has room in
// front of the content. readLine adds one unit at a time, which grows a full
// block by one unit per append; its string gets room for the longest text of
// the tests after the content.
template <class T>
String<T> givenString(const Op<T>& op) {
    String<T> s;
    if (op.kind == Kind::ReadLine) s.reserve(1u << 16);
    if (!op.texts.empty()) s.assign(op.texts.front().data(), static_cast<unsigned>(op.texts.front().size()));
    s.remove(0, 1);
    return s;
}

// Runs one operation on anything with the reader's interface.
template <class T, class Reader>
Outcome<T> perform(Reader& reader, const Op<T>& op) {
    const Arguments<T> args(op.texts);
    Outcome<T> o;
    try {
        switch (op.kind) {
            case Kind::ReadUnit:
                o = valueOutcome<T>(static_cast<long long>(reader.readUnit()));
                break;
            case Kind::ReadUnits: {
                std::vector<T> dest(static_cast<unsigned>(op.n));
                unsigned got = 0;
                try {
                    reader.readUnits(static_cast<unsigned>(op.n), dest.data(), got);
                } catch (const IOException& e) {
                    // The count of units stored must be right also when it raises.
                    o.form = Outcome<T>::Raised;
                    o.value = e.code;
                    o.text.assign(dest.begin(), dest.begin() + got);
                    o.lines = reader.lineCount();
                    return o;
                }
                o.form = Outcome<T>::Text;
                o.text.assign(dest.begin(), dest.begin() + got);
                break;
            }
            case Kind::Unread:
                reader.unread(op.unit);
                break;
            case Kind::SetLineCount:
                reader.setLineCount(op.n);
                break;
            case Kind::GetLine:
                o = textOutcome(reader.getLine());
                break;
            case Kind::ReadTo:
                o = textOutcome(reader.readTo(op.unit));
                break;
            case Kind::ReadToAny:
                o = textOutcome(reader.readToAny(args.array()));
                break;
            case Kind::ReadToAnyList:
                o = textOutcome(reader.readToAny(args.list()));
                break;
            case Kind::ReadToSequence:
                o = textOutcome(reader.readToSequence(args.units(), args.length()));
                break;
            case Kind::ReadToSequenceText:
                o = textOutcome(reader.readToSequence(args.text()));
                break;
            case Kind::ReadToSequenceString:
                o = textOutcome(reader.readToSequence(args.string()));
                break;
            case Kind::MatchSequence:
                o = valueOutcome<T>(reader.matchSequence(args.text()));
                break;
            case Kind::MatchSequenceString:
                o = valueOutcome<T>(reader.matchSequence(args.string()));
                break;
            case Kind::MatchAny:
                o = valueOutcome<T>(reader.matchAny(args.array()));
                break;
            case Kind::MatchAnyList:
                o = valueOutcome<T>(reader.matchAny(args.list()));
                break;
            case Kind::MatchUnit:
                o = valueOutcome<T>(reader.matchUnit(op.unit));
                break;
            case Kind::ReadRun:
                o = textOutcome(reader.readRun(op.unit));
                break;
            case Kind::ReadSpan:
                o = textOutcome(reader.readSpan(args.string()));
                break;
            case Kind::ReadSpanText:
                o = textOutcome(reader.readSpan(args.text()));
                break;
            case Kind::ReadSpanCounted:
                o = textOutcome(reader.readSpan(args.units(), args.length()));
                break;
            case Kind::GetLineInto: {
                // The string must be left empty wherever no line is answered: its
                // content is part of the outcome then.
                String<T> line = givenString(op);
                try {
                    o = reader.getLine(line) ? textOutcome(std::make_unique<String<T>>(line))
                                             : textOutcome<T>(nullptr);
                } catch (const IOException& e) {
                    o.form = Outcome<T>::Raised;
                    o.value = e.code;
                }
                if (o.form != Outcome<T>::Text) o.text = flowtest::contentOf(line);
                o.lines = reader.lineCount();
                return o;
            }
            case Kind::ReadLine: {
                // Units read before a failure stay in the string.
                String<T> s = givenString(op);
                try {
                    o.value = reader.readLine(s, (op.n & 1) != 0);
                    o.form = Outcome<T>::Text;
                } catch (const IOException& e) {
                    o.form = Outcome<T>::Raised;
                    o.value = e.code;
                }
                o.text = flowtest::contentOf(s);
                o.lines = reader.lineCount();
                return o;
            }
            case Kind::Rewind:
                o = valueOutcome<T>(reader.rewind());
                break;
        }
    } catch (const IOException& e) {
        o = Outcome<T>{};
        o.form = Outcome<T>::Raised;
        o.value = e.code;
    }
    o.lines = reader.lineCount();
    return o;
}

// A reader that takes every unit through the virtual hooks without changing
// anything, so that it must answer exactly what a plain reader answers.
template <class T>
class HookedReader : public TextReader<T> {
public:
    using TextReader<T>::TextReader;

    T readUnit() override {
        ++unitReads;
        return TextReader<T>::readUnit();
    }
    void unread(T u) override {
        ++unreads;
        TextReader<T>::unread(u);
    }
    void pushBack(T u) override {
        ++pushBacks;
        TextReader<T>::pushBack(u);
    }

    unsigned unitReads = 0;
    unsigned unreads = 0;
    unsigned pushBacks = 0;
};

// The reader's operations written plainly over a deque of the units still
// to come, step by step as they are described, with no buffering at all.
template <class T>
class ModelReader {
public:
    explicit ModelReader(std::vector<T> text) : text_(std::move(text)), rest_(text_.begin(), text_.end()) {}

    bool rewind() {
        rest_.assign(text_.begin(), text_.end());
        lines_ = 0;
        return true;
    }
    T readUnit() {
        if (rest_.empty()) throw IOException("model", 0, IOException::EndOfFlow);
        const T u = rest_.front();
        rest_.pop_front();
        if (u == T(10)) lines_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(lines_) + 1);
        return u;
    }
    void readUnits(unsigned n, T* dest, unsigned& got) {
        for (got = 0; got < n; ++got) dest[got] = readUnit();
    }
    void unread(T u) {
        if (u == T(10)) lines_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(lines_) - 1);
        rest_.push_front(u);
    }
    void setLineCount(std::int32_t n) { lines_ = n; }
    std::int32_t lineCount() const { return lines_; }

    std::unique_ptr<String<T>> getLine() {
        std::vector<T> line;
        try {
            for (;;) {
                line.push_back(readUnit());
                if (line.back() == T(10)) break;
            }
        } catch (const IOException&) {
            if (line.empty()) return nullptr;
        }
        return make(line);
    }
    bool getLine(String<T>& line) {
        const std::unique_ptr<String<T>> taken = getLine();
        line.clear();
        if (taken) line.assign(*taken);
        return taken != nullptr;
    }
    // The flow base's line read through the push-back filter's single-unit
    // read: no line is counted.
    bool readLine(String<T>& s, bool append) {
        if (!append) s.clear();
        for (;;) {
            if (rest_.empty()) return true;
            const T u = rest_.front();
            rest_.pop_front();
            if (u == T(0)) return false;
            s.append(u);
            if (u == T(10)) return false;
        }
    }
    // Takes the next n units (fewer at the end) as readLine does before a
    // failure, without counting lines.
    std::vector<T> takeForLine(std::size_t n) {
        const auto taken = static_cast<std::ptrdiff_t>(std::min(n, rest_.size()));
        std::vector<T> units(rest_.begin(), rest_.begin() + taken);
        rest_.erase(rest_.begin(), rest_.begin() + taken);
        return units;
    }
    std::unique_ptr<String<T>> readTo(T delimiter) {
        std::vector<T> text;
        for (T u = readUnit(); u != delimiter; u = readUnit()) text.push_back(u);
        return make(text);
    }
    // Reads until the units read end with one of the sequences, the first
    // in the list when several do.
    std::unique_ptr<String<T>> readToAny(const std::vector<std::vector<T>>& sequences) {
        if (sequences.empty()) badArgument();
        for (const auto& s : sequences)
            if (s.empty()) badArgument();
        std::vector<T> read;
        for (;;) {
            read.push_back(readUnit());
            for (const auto& s : sequences) {
                if (read.size() >= s.size() && std::equal(s.begin(), s.end(), read.end() - s.size())) {
                    read.resize(read.size() - s.size());
                    return make(read);
                }
            }
        }
    }
    std::unique_ptr<String<T>> readToAny(const T* const* array) { return readToAny(fromArray(array)); }
    std::unique_ptr<String<T>> readToAny(const List<String<T>>& list) { return readToAny(fromList(list)); }
    std::unique_ptr<String<T>> readToSequence(const T* units, unsigned count) {
        if (units == nullptr || count == 0) badArgument();
        return readToAny({std::vector<T>(units, units + count)});
    }
    std::unique_ptr<String<T>> readToSequence(const T* z) {
        return readToSequence(z, String<T>::zeroTerminatedLength(z));
    }
    std::unique_ptr<String<T>> readToSequence(const String<T>& s) {
        return readToSequence(s.data(), s.length());
    }

    bool matchSequence(const std::vector<T>& sequence) {
        if (sequence.empty()) return false;
        for (std::size_t k = 0; k < sequence.size(); ++k) {
            const T u = readUnit();
            if (u != sequence[k]) {
                unread(u);
                while (k-- > 0) unread(sequence[k]);
                return false;
            }
        }
        return true;
    }
    bool matchSequence(const T* z) {
        return matchSequence(std::vector<T>(z, z + String<T>::zeroTerminatedLength(z)));
    }
    bool matchSequence(const String<T>& s) {
        return matchSequence(std::vector<T>(s.data(), s.data() + s.length()));
    }

    std::int32_t matchAny(const std::vector<std::vector<T>>& sequences) {
        if (sequences.empty()) return 0;
        std::vector<std::size_t> positions(sequences.size(), 0);
        std::vector<bool> live(sequences.size(), true);
        for (;;) {
            const T u = readUnit();
            for (std::size_t i = 0; i < sequences.size(); ++i) {
                const auto& s = sequences[i];
                if (live[i] && positions[i] < s.size() && u == s[positions[i]]) {
                    if (++positions[i] == s.size()) return static_cast<std::int32_t>(i + 1);
                    continue;
                }
                live[i] = false;
                if (std::find(live.begin(), live.end(), true) != live.end()) continue;
                unread(u);
                while (positions[i] > 0) unread(s[--positions[i]]);
                return 0;
            }
        }
    }
    std::int32_t matchAny(const T* const* array) { return matchAny(fromArray(array)); }
    std::int32_t matchAny(const List<String<T>>& list) { return matchAny(fromList(list)); }

    bool matchUnit(T u) {
        const T next = readUnit();
        if (next == u) return true;
        unread(next);
        return false;
    }
    std::unique_ptr<String<T>> readRun(T u) { return readSpan(&u, 1); }
    std::unique_ptr<String<T>> readSpan(const T* set, unsigned count) {
        std::vector<T> span;
        try {
            for (;;) {
                const T u = readUnit();
                if (std::find(set, set + count, u) == set + count) {
                    unread(u);
                    break;
                }
                span.push_back(u);
            }
        } catch (const IOException&) {
        }
        return make(span);
    }
    std::unique_ptr<String<T>> readSpan(const T* z) {
        return readSpan(z, String<T>::zeroTerminatedLength(z));
    }
    std::unique_ptr<String<T>> readSpan(const String<T>& s) { return readSpan(s.data(), s.length()); }

    std::size_t remaining() const { return rest_.size(); }

private:
    static std::vector<std::vector<T>> fromArray(const T* const* array) {
        std::vector<std::vector<T>> all;
        for (; *array != nullptr; ++array)
            all.emplace_back(*array, *array + String<T>::zeroTerminatedLength(*array));
        return all;
    }
    static std::vector<std::vector<T>> fromList(const List<String<T>>& list) {
        std::vector<std::vector<T>> all;
        for (unsigned i = 0; i < list.count(); ++i) {
            const String<T>* s = list.at(i);
            all.emplace_back(s->data(), s->data() + s->length());
        }
        return all;
    }
    static std::unique_ptr<String<T>> make(const std::vector<T>& units) {
        return std::make_unique<String<T>>(units.data(), static_cast<unsigned>(units.size()));
    }
    [[noreturn]] static void badArgument() { throw IOException("model", 0, IOException::BadArgument); }

    std::vector<T> text_;
    std::deque<T> rest_;
    std::int32_t lines_ = 0;
};

// What the model must answer for an operation that the readers answered
// with `seen`. When they met a failure of their flow other than its end,
// they must have taken no unit, so the model does nothing; readUnits hands
// out the units it stored before the failure, and readLine keeps them in its
// string, so the model takes as many.
template <class T>
Outcome<T> expectedOf(ModelReader<T>& model, const Op<T>& op, const Outcome<T>& seen) {
    if (seen.form != Outcome<T>::Raised || seen.value != IOException::IoError) return perform(model, op);
    Outcome<T> o;
    o.form = Outcome<T>::Raised;
    o.value = IOException::IoError;
    if (op.kind == Kind::ReadUnits) {
        o.text.resize(seen.text.size());
        unsigned got = 0;
        model.readUnits(static_cast<unsigned>(o.text.size()), o.text.data(), got);
    }
    if (op.kind == Kind::ReadLine) {
        // A failure comes before any 0 unit or line feed would have ended the
        // line, so the units taken are all in the string.
        String<T> s = givenString(op);
        if ((op.n & 1) == 0) s.clear();
        const std::size_t kept = s.length();
        for (const T u : model.takeForLine(seen.text.size() >= kept ? seen.text.size() - kept : 0))
            s.append(u);
        o.text = flowtest::contentOf(s);
    }
    o.lines = model.lineCount();
    return o;
}

// Draws units, texts and operations from `pick(bound)`, a number below
// `bound`: a seeded random engine in the tests, the input bytes in the fuzz
// target. Units come mostly from a few letters, line feed, carriage return
// and 0, so that sequences match often; wide units also get values whose low
// byte is a line feed. Some texts hold only 'a' and 'b', so that sequences
// overlap themselves and partial matches fail inside longer ones.
template <class T, class Pick>
T pickUnit(Pick& pick, bool twoLetters = false) {
    if (twoLetters) return pick(3) == 0 ? T('b') : T('a');
    switch (pick(8)) {
        case 0:
            return T('a');
        case 1:
            return T('b');
        case 2:
            return T('c');
        case 3:
            return T(10);
        case 4:
            return T(13);
        case 5:
            return T(0);
        case 6:
            return sizeof(T) > 1 ? static_cast<T>(0x010A) : static_cast<T>(0xFF);
        default:
            return static_cast<T>(pick(256));
    }
}

template <class T, class Pick>
std::vector<T> pickText(Pick& pick, unsigned maxLength) {
    const bool twoLetters = pick(4) == 0;
    std::vector<T> text(pick(maxLength + 1));
    for (T& u : text) u = pickUnit<T>(pick, twoLetters);
    return text;
}

template <class T, class Pick>
Op<T> pickOp(Pick& pick) {
    Op<T> o{static_cast<Kind>(pick(kindCount)), T(0), 0, {}};
    o.unit = pickUnit<T>(pick);
    switch (pick(4)) {
        case 0:
            o.n = static_cast<std::int32_t>(pick(4));
            break;
        case 1:
            o.n = static_cast<std::int32_t>(pick(40));
            break;
        case 2:
            o.n = static_cast<std::int32_t>(TextReader<T>::readAheadCapacity - 4 + pick(8));
            break;
        default:
            o.n = pick(2) == 0 ? INT32_MAX : INT32_MIN;
            break;
    }
    // The extremes are for setLineCount; readUnits gets a buffer of n units.
    if (o.kind == Kind::ReadUnits && (o.n < 0 || o.n > 2 * 16384)) o.n = 1;
    const unsigned texts = pick(4);
    for (unsigned i = 0; i < texts; ++i) o.texts.push_back(pickText<T>(pick, 4));
    return o;
}

}  // namespace RUZ::readertest

#endif
