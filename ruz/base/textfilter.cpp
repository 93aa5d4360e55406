#include "ruz/base/textfilter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace RUZ {
namespace {

// The first place of `u` among the n units at `units`, or null.
template <CodeUnit T>
const T* findUnit(const T* units, unsigned n, T u) {
    if constexpr (sizeof(T) == 1) {
        return static_cast<const T*>(std::memchr(units, static_cast<unsigned char>(u), n));
    } else {
        const T* end = units + n;
        const T* found = std::find(units, end, u);
        return found == end ? nullptr : found;
    }
}

// How often `u` occurs among the n units at `units`. Line feeds are sparse
// in text, so bytes are counted by searching from one to the next.
template <CodeUnit T>
unsigned countUnit(const T* units, unsigned n, T u) {
    if constexpr (sizeof(T) == 1) {
        unsigned count = 0;
        const T* end = units + n;
        for (const T* p = units; (p = findUnit(p, static_cast<unsigned>(end - p), u)) != nullptr; ++p) ++count;
        return count;
    } else {
        return static_cast<unsigned>(std::count(units, units + n, u));
    }
}

// Whether the exception being handled is the end of a flow; called only
// inside a handler.
bool handlingEndOfFlow() {
    try {
        throw;
    } catch (const IOException& e) {
        return e.code == IOException::EndOfFlow;
    } catch (...) {
        return false;
    }
}

// Finding a sequence wherever it occurs, as the Knuth-Morris-Pratt automaton
// does: after each unit, `matched` is the length of the longest prefix of the
// sequence that ends with that unit. So no occurrence is missed, also where
// one starts inside a partial match that failed ("aab" in "aaab").
//
// fallback[k] is the length of the longest proper prefix of the sequence's
// first k + 1 units that is also their suffix.
template <CodeUnit T>
void buildFallback(const T* units, unsigned length, unsigned* fallback) {
    fallback[0] = 0;
    for (unsigned k = 1, m = 0; k < length; ++k) {
        while (m > 0 && units[k] != units[m]) m = fallback[m - 1];
        if (units[k] == units[m]) ++m;
        fallback[k] = m;
    }
}

// Takes the next unit into `matched`; true when it completes the sequence.
template <CodeUnit T>
bool advanceMatch(const T* units, unsigned length, const unsigned* fallback, unsigned& matched, T u) {
    while (matched > 0 && units[matched] != u) matched = fallback[matched - 1];
    if (units[matched] == u) ++matched;
    return matched == length;
}

// Room for the fallback tables of one search; short sequences, the usual
// case, need no allocation.
class FallbackRoom : public Object {
public:
    explicit FallbackRoom(std::size_t units) {
        if (units > fewUnits) more_ = std::make_unique<unsigned[]>(units);
    }
    unsigned* data() { return more_ ? more_.get() : few_; }

private:
    static constexpr std::size_t fewUnits = 32;
    unsigned few_[fewUnits];
    std::unique_ptr<unsigned[]> more_;
};

// Makes room for n more units in a string whose content starts at the front
// of its block, at least doubling the block when it grows, so that a long
// text built by appends costs few reallocations.
template <CodeUnit T>
void makeRoom(String<T>& text, unsigned n) {
    const unsigned length = text.length();
    const unsigned capacity = text.capacity();
    if (n <= capacity - length) return;
    constexpr unsigned long long limit = std::numeric_limits<unsigned>::max() / sizeof(T);
    const unsigned long long needed = static_cast<unsigned long long>(length) + n;
    if (needed > limit) throw std::bad_alloc();
    const unsigned long long grown = std::max(needed, 2ull * capacity);
    text.reserve(static_cast<unsigned>(std::min(grown, limit)));
}

// A result string under construction. It is created on the first unit (or
// by take, empty), holds a first stretch in a block of exactly its size, and
// then grows by at least doubling. Its content always starts at the front of
// the block: nothing is removed from its front while it is built.
template <CodeUnit T>
class Result : public Object {
public:
    void append(T u) {
        if (!text_) text_ = std::make_unique<String<T>>();
        else makeRoom(*text_, 1);
        text_->append(u);
    }

    void append(const T* units, unsigned n) {
        if (n == 0) return;
        if (!text_) {
            text_ = std::make_unique<String<T>>(units, n);
            return;
        }
        makeRoom(*text_, n);
        text_->append(units, n);
    }

    // Drops the last n units, which were appended.
    void dropLast(unsigned n) { text_->remove(text_->length() - n, n); }

    bool empty() const { return !text_ || text_->length() == 0; }
    const T* data() const { return text_ ? text_->data() : nullptr; }
    unsigned length() const { return text_ ? text_->length() : 0; }

    std::unique_ptr<String<T>> take() {
        if (!text_) text_ = std::make_unique<String<T>>();
        return std::move(text_);
    }

private:
    std::unique_ptr<String<T>> text_;
};

// A caller's string filled as a result: emptied first, it grows as a
// result does.
template <CodeUnit T>
class Filling : public Object {
public:
    explicit Filling(String<T>& line) : line_(line) { line_.clear(); }

    void append(const T* units, unsigned n) {
        makeRoom(line_, n);
        line_.append(units, n);
    }
    const T* data() const { return line_.data(); }
    unsigned length() const { return line_.length(); }

private:
    String<T>& line_;
};

}  // namespace

// The sequences of one call with their match state. A few of them, the
// usual case, are kept without allocating.
template <CodeUnit T>
class TextReader<T>::Sequences : public Object {
public:
    struct Sequence : Object {
        const T* units;
        unsigned length;
        unsigned position;
        bool live;
        // The search's fallback table, where the call searches.
        unsigned* fallback;
    };

    explicit Sequences(const T* const* array) {
        if (array == nullptr) return;
        for (; *array != nullptr; ++array) add(*array, String<T>::zeroTerminatedLength(*array));
    }

    explicit Sequences(const List<String<T>>& list) {
        const unsigned count = list.count();
        for (unsigned i = 0; i < count; ++i) {
            const String<T>* s = list.at(i);
            if (s != nullptr) add(s->data(), s->length());
            else add(nullptr, 0);
        }
    }

    Sequence* begin() { return more_.empty() ? few_ : more_.data(); }
    Sequence* end() { return begin() + count_; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool hasEmptyOne() {
        return std::any_of(begin(), end(), [](const Sequence& s) { return s.length == 0; });
    }
    std::size_t totalLength() {
        std::size_t total = 0;
        for (const Sequence& s : *this) total += s.length;
        return total;
    }

private:
    static constexpr std::size_t fewCount = 8;

    void add(const T* units, unsigned length) {
        const Sequence s{{}, units, length, 0, true, nullptr};
        if (count_ < fewCount) {
            few_[count_++] = s;
            return;
        }
        if (more_.empty()) more_.assign(few_, few_ + fewCount);
        more_.push_back(s);
        ++count_;
    }

    Sequence few_[fewCount];
    std::vector<Sequence> more_;
    std::size_t count_ = 0;
};

template <CodeUnit T>
bool TextReader<T>::rewind() {
    lines_ = 0;
    return PushbackIFilter<T>::rewind();
}

template <CodeUnit T>
void TextReader<T>::readUnits(unsigned n, T* dest, unsigned& got) {
    got = 0;
    if (!isExact()) {
        for (; got < n; ++got) dest[got] = readUnit();
        return;
    }
    while (got < n) {
        const T* units = waiting();
        const unsigned k = std::min(n - got, this->pushedBackCount());
        std::copy_n(units, k, dest + got);
        consume(k);
        got += k;
    }
}

template <CodeUnit T>
void TextReader<T>::unread(T u) {
    if (!this->isOpen()) raiseIO(SourceFile::textfilter, IOException::InputNotConnected);
    if (u == lineFeed) addLines(~0u);
    this->pushBack(u);
}

template <CodeUnit T>
void TextReader<T>::giveBack(T u) {
    if (!this->hasInner()) raiseIO(SourceFile::textfilter, IOException::InputNotConnected);
    if (u == lineFeed) addLines(~0u);
    PushbackIFilter<T>::pushBack(u);
}

template <CodeUnit T>
void TextReader<T>::giveBackAll(const T* units, unsigned n) {
    if (n == 0) return;
    if (!this->hasInner()) raiseIO(SourceFile::textfilter, IOException::InputNotConnected);
    addLines(0u - countUnit(units, n, lineFeed));
    this->pushBackBlock(units, n);
}

// The units of a block read wait on the stack also when the read failed
// after delivering them.
template <CodeUnit T>
void TextReader<T>::refill() {
    if (isExact()) {
        // Nothing can observe the single pushes, so the block goes to the
        // stack at once, read straight into it once it is large enough.
        if (T* room = this->blockRoom(readAheadCapacity)) {
            auto keep = [this](unsigned got) { this->takeBlockRead(readAheadCapacity, got); };
            keep(readBlock(room, keep));
            return;
        }
        auto keep = [this](unsigned got) { this->pushBackBlock(readAhead_.get(), got); };
        keep(readBlock(readAhead_.get(), keep));
        return;
    }
    auto keep = [this](unsigned got) {
        const std::int32_t remembered = lines_;
        for (unsigned i = got; i-- > 0;) unread(readAhead_[i]);
        lines_ = remembered;
    };
    keep(readBlock(readAhead_.get(), keep));
}

template <CodeUnit T>
template <class Keep>
unsigned TextReader<T>::readBlock(T* dest, Keep keep) {
    unsigned got = 0;
    try {
        this->template readBlockInner<T>(readAheadCapacity, dest, got);
    } catch (...) {
        // A flow that claims more than it was asked for gets no more trust.
        got = std::min(got, readAheadCapacity);
        if (!handlingEndOfFlow()) {
            keep(got);
            throw;
        }
    }
    return std::min(got, readAheadCapacity);
}

template <CodeUnit T>
const T* TextReader<T>::waiting() {
    if (!this->hasInner()) raiseIO(SourceFile::filter, IOException::InputNotConnected);
    if (this->pushedBackCount() == 0) {
        refill();
        if (this->pushedBackCount() == 0) {
            // As readUnit: with no block, one unit straight from the flow.
            const T u = this->template readInner<T>();
            this->pushBackBlock(&u, 1);
        }
    }
    return this->waitingUnits();
}

template <CodeUnit T>
const T* TextReader<T>::waitingUntilEnd() {
    try {
        return waiting();
    } catch (const IOException& e) {
        if (e.code != IOException::EndOfFlow) throw;
        return nullptr;
    }
}

template <CodeUnit T>
void TextReader<T>::consume(unsigned n) {
    addLines(countUnit(this->waitingUnits(), n, lineFeed));
    this->dropWaiting(n);
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::getLine() {
    if (!isExact()) return getLineWith(Hooked{*this});
    // Most lines end among the waiting units: one search, one string of
    // exactly their size.
    if (this->hasInner() && this->pushedBackCount() != 0) {
        const T* units = this->waitingUnits();
        if (const T* end = findUnit(units, this->pushedBackCount(), lineFeed)) {
            const auto k = static_cast<unsigned>(end - units) + 1;
            auto line = std::make_unique<String<T>>(units, k);
            this->dropWaiting(k);
            addLines(1);
            return line;
        }
    }
    Result<T> line;
    getLineExact(line);
    return line.empty() ? nullptr : line.take();
}

template <CodeUnit T>
bool TextReader<T>::getLine(String<T>& line) {
    line.clear();
    if (!isExact()) {
        const std::unique_ptr<String<T>> taken = getLine();
        if (!taken) return false;
        line.assign(*taken);
        return true;
    }
    if (this->hasInner() && this->pushedBackCount() != 0) {
        const T* units = this->waitingUnits();
        if (const T* end = findUnit(units, this->pushedBackCount(), lineFeed)) {
            const auto k = static_cast<unsigned>(end - units) + 1;
            line.assign(units, k);
            this->dropWaiting(k);
            addLines(1);
            return true;
        }
    }
    Filling<T> filling(line);
    try {
        getLineExact(filling);
    } catch (...) {
        line.clear();
        throw;
    }
    return line.length() != 0;
}

template <CodeUnit T>
template <class Units>
std::unique_ptr<String<T>> TextReader<T>::getLineWith(Units units) {
    Result<T> line;
    try {
        for (;;) {
            const T u = units.read();
            line.append(u);
            if (u == lineFeed) return line.take();
        }
    } catch (...) {
        if (!handlingEndOfFlow()) {
            units.unreadAll(line.data(), line.length());
            throw;
        }
    }
    return line.empty() ? nullptr : line.take();
}

// Takes the line into `line` (a result or a caller's string); on a failure
// other than the end of the flow it gives back what it took.
template <CodeUnit T>
template <class Line>
void TextReader<T>::getLineExact(Line& line) {
    try {
        while (const T* units = waitingUntilEnd()) {
            const unsigned n = this->pushedBackCount();
            if (const T* end = findUnit(units, n, lineFeed)) {
                const auto k = static_cast<unsigned>(end - units) + 1;
                line.append(units, k);
                this->dropWaiting(k);
                addLines(1);
                return;
            }
            line.append(units, n);
            this->dropWaiting(n);
        }
    } catch (...) {
        giveBackAll(line.data(), line.length());
        throw;
    }
}

// Most delimiters are found among the waiting units: one search, one string
// of exactly the units before it.
template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readTo(T delimiter) {
    if (!isExact()) return readToWith(Hooked{*this}, delimiter);
    if (this->hasInner() && this->pushedBackCount() != 0) {
        const T* units = this->waitingUnits();
        if (const T* found = findUnit(units, this->pushedBackCount(), delimiter)) {
            const auto k = static_cast<unsigned>(found - units);
            auto text = std::make_unique<String<T>>(units, k);
            takeThrough(k + 1, delimiter);
            return text;
        }
    }
    return readToExact(delimiter);
}

template <CodeUnit T>
template <class Units>
std::unique_ptr<String<T>> TextReader<T>::readToWith(Units units, T delimiter) {
    Result<T> text;
    try {
        for (;;) {
            const T u = units.read();
            if (u == delimiter) return text.take();
            text.append(u);
        }
    } catch (...) {
        if (!handlingEndOfFlow()) units.unreadAll(text.data(), text.length());
        throw;
    }
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToExact(T delimiter) {
    Result<T> text;
    try {
        for (;;) {
            const T* units = waiting();
            const unsigned n = this->pushedBackCount();
            const T* found = findUnit(units, n, delimiter);
            if (found == nullptr) {
                text.append(units, n);
                consume(n);
                continue;
            }
            const auto k = static_cast<unsigned>(found - units);
            text.append(units, k);
            takeThrough(k + 1, delimiter);
            return text.take();
        }
    } catch (...) {
        if (!handlingEndOfFlow()) giveBackAll(text.data(), text.length());
        throw;
    }
}

// Hands out the next n waiting units, the last of them the delimiter.
template <CodeUnit T>
void TextReader<T>::takeThrough(unsigned n, T delimiter) {
    // Before a line feed as delimiter there is none to count.
    if (delimiter == lineFeed) {
        this->dropWaiting(n);
        addLines(1);
    } else {
        consume(n);
    }
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToAny(const T* const* sequences) {
    Sequences all(sequences);
    return readToAnyOf(all);
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToAny(const List<String<T>>& sequences) {
    Sequences all(sequences);
    return readToAnyOf(all);
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToAnyOf(Sequences& sequences) {
    if (sequences.empty() || sequences.hasEmptyOne()) raiseIO(SourceFile::textfilter, IOException::BadArgument);
    FallbackRoom room(sequences.totalLength());
    unsigned* fallback = room.data();
    for (auto& s : sequences) {
        s.fallback = fallback;
        buildFallback(s.units, s.length, fallback);
        fallback += s.length;
    }
    return isExact() ? readToAnyWith(Direct{*this}, sequences) : readToAnyWith(Hooked{*this}, sequences);
}

// Every sequence keeps the length of its longest prefix that ends at the
// last unit read; the units before it are the sequence's own result, so one
// text serves them all. On a unit that completes several sequences, the
// earliest in the list wins.
template <CodeUnit T>
template <class Units>
std::unique_ptr<String<T>> TextReader<T>::readToAnyWith(Units units, Sequences& sequences) {
    Result<T> text;
    try {
        for (;;) {
            const T u = units.read();
            text.append(u);
            for (auto& s : sequences) {
                if (advanceMatch(s.units, s.length, s.fallback, s.position, u)) {
                    text.dropLast(s.length);
                    return text.take();
                }
            }
        }
    } catch (...) {
        if (!handlingEndOfFlow()) units.unreadAll(text.data(), text.length());
        throw;
    }
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToSequence(const T* sequence, unsigned count) {
    return readToSequenceOf(sequence, count);
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToSequence(const T* sequence) {
    // The common sequence of one unit, such as a line feed, goes straight to
    // where readToSequenceOf sends it.
    if (sequence != nullptr && sequence[0] != T(0) && sequence[1] == T(0) && isExact())
        return TextReader::readTo(sequence[0]);
    return readToSequenceOf(sequence, String<T>::zeroTerminatedLength(sequence));
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToSequence(const String<T>& sequence) {
    return readToSequenceOf(sequence.data(), sequence.length());
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToSequenceOf(const T* sequence, unsigned count) {
    if (sequence == nullptr || count == 0) raiseIO(SourceFile::textfilter, IOException::BadArgument);
    // A sequence of one unit is found where that unit is, as a delimiter is.
    if (count == 1 && isExact()) return TextReader::readTo(sequence[0]);
    return searchSequence(sequence, count);
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::searchSequence(const T* sequence, unsigned count) {
    FallbackRoom room(count);
    buildFallback(sequence, count, room.data());
    return isExact() ? readToSequenceExact(sequence, count, room.data())
                     : readToSequenceWith(Hooked{*this}, sequence, count, room.data());
}

// The units of the current partial match are the last ones of the text.
template <CodeUnit T>
template <class Units>
std::unique_ptr<String<T>> TextReader<T>::readToSequenceWith(Units units, const T* sequence, unsigned count,
                                                              const unsigned* fallback) {
    Result<T> text;
    unsigned matched = 0;
    try {
        for (;;) {
            const T u = units.read();
            text.append(u);
            if (advanceMatch(sequence, count, fallback, matched, u)) {
                text.dropLast(count);
                return text.take();
            }
        }
    } catch (...) {
        if (!handlingEndOfFlow()) units.unreadAll(text.data(), text.length());
        throw;
    }
}

// Outside a partial match the search skips to the next unit that can start
// one.
template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToSequenceExact(const T* sequence, unsigned count,
                                                               const unsigned* fallback) {
    Result<T> text;
    unsigned matched = 0;
    try {
        for (;;) {
            const T* units = waiting();
            const unsigned n = this->pushedBackCount();
            unsigned i = 0;
            while (i < n) {
                if (matched == 0) {
                    const T* start = findUnit(units + i, n - i, sequence[0]);
                    if (start == nullptr) break;
                    i = static_cast<unsigned>(start - units);
                }
                if (advanceMatch(sequence, count, fallback, matched, units[i++])) {
                    text.append(units, i);
                    consume(i);
                    text.dropLast(count);
                    return text.take();
                }
            }
            text.append(units, n);
            consume(n);
        }
    } catch (...) {
        if (!handlingEndOfFlow()) giveBackAll(text.data(), text.length());
        throw;
    }
}

template <CodeUnit T>
bool TextReader<T>::matchSequence(const T* sequence) {
    return matchSequenceOf(sequence, String<T>::zeroTerminatedLength(sequence));
}

template <CodeUnit T>
bool TextReader<T>::matchSequence(const String<T>& sequence) {
    return matchSequenceOf(sequence.data(), sequence.length());
}

template <CodeUnit T>
bool TextReader<T>::matchSequenceOf(const T* sequence, unsigned count) {
    if (count == 0) return false;
    if (!isExact()) return matchSequenceWith(Hooked{*this}, sequence, count);
    // When the units to compare all wait on the stack, a mismatch leaves the
    // reader exactly as reading and giving them back would.
    if (this->hasInner() && this->pushedBackCount() >= count) {
        if (!std::equal(sequence, sequence + count, this->waitingUnits())) return false;
        consume(count);
        return true;
    }
    return matchSequenceWith(Direct{*this}, sequence, count);
}

template <CodeUnit T>
template <class Units>
bool TextReader<T>::matchSequenceWith(Units units, const T* sequence, unsigned count) {
    for (unsigned k = 0; k < count; ++k) {
        T u;
        try {
            u = units.read();
        } catch (...) {
            // The units read so far are the sequence's first k.
            if (!handlingEndOfFlow()) units.unreadAll(sequence, k);
            throw;
        }
        if (u != sequence[k]) {
            units.unread(u);
            units.unreadAll(sequence, k);
            return false;
        }
    }
    return true;
}

template <CodeUnit T>
std::int32_t TextReader<T>::matchAny(const T* const* sequences) {
    Sequences all(sequences);
    return matchAnyOf(all);
}

template <CodeUnit T>
std::int32_t TextReader<T>::matchAny(const List<String<T>>& sequences) {
    Sequences all(sequences);
    return matchAnyOf(all);
}

template <CodeUnit T>
std::int32_t TextReader<T>::matchAnyOf(Sequences& sequences) {
    if (sequences.empty()) return 0;
    return isExact() ? matchAnyWith(Direct{*this}, sequences) : matchAnyWith(Hooked{*this}, sequences);
}

// All live sequences have matched every unit read so far, so the last one
// to fail gives back exactly the units the call consumed.
template <CodeUnit T>
template <class Units>
std::int32_t TextReader<T>::matchAnyWith(Units units, Sequences& sequences) {
    auto live = sequences.size();
    for (;;) {
        T u;
        try {
            u = units.read();
        } catch (...) {
            if (!handlingEndOfFlow()) {
                const auto first = std::find_if(sequences.begin(), sequences.end(), [](const auto& s) { return s.live; });
                if (first != sequences.end()) units.unreadAll(first->units, first->position);
            }
            throw;
        }
        for (std::size_t i = 0; i < sequences.size(); ++i) {
            auto& s = sequences.begin()[i];
            if (s.live && s.position < s.length && u == s.units[s.position]) {
                if (++s.position == s.length) return static_cast<std::int32_t>(i + 1);
                continue;
            }
            if (s.live) {
                s.live = false;
                --live;
            }
            if (live != 0) continue;
            units.unread(u);
            units.unreadAll(s.units, s.position);
            return 0;
        }
    }
}

template <CodeUnit T>
bool TextReader<T>::matchUnitOf(T u) {
    return isExact() ? matchUnitWith(Direct{*this}, u) : matchUnitWith(Hooked{*this}, u);
}

template <CodeUnit T>
template <class Units>
bool TextReader<T>::matchUnitWith(Units units, T u) {
    const T next = units.read();
    if (next == u) return true;
    units.unread(next);
    return false;
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readRun(T u) {
    return readWhile([u](T next) { return next == u; });
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readSpan(const String<T>& set) {
    return readSpanOf(set.data(), set.length());
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readSpan(const T* set) {
    return readSpanOf(set, String<T>::zeroTerminatedLength(set));
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readSpan(const T* set, unsigned count) {
    return readSpanOf(set, set == nullptr ? 0 : count);
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readSpanOf(const T* set, unsigned count) {
    return readWhile([set, count](T next) { return std::find(set, set + count, next) != set + count; });
}

template <CodeUnit T>
template <class Member>
std::unique_ptr<String<T>> TextReader<T>::readWhile(Member member) {
    return isExact() ? readWhileExact(member) : readWhileWith(Hooked{*this}, member);
}

template <CodeUnit T>
template <class Units, class Member>
std::unique_ptr<String<T>> TextReader<T>::readWhileWith(Units units, Member member) {
    Result<T> span;
    try {
        for (;;) {
            const T u = units.read();
            if (!member(u)) {
                units.unread(u);
                return span.take();
            }
            span.append(u);
        }
    } catch (...) {
        if (!handlingEndOfFlow()) {
            units.unreadAll(span.data(), span.length());
            throw;
        }
    }
    return span.take();
}

// The first unit outside the span stays waiting: reading it and giving it
// back would leave the same stack and line count.
template <CodeUnit T>
template <class Member>
std::unique_ptr<String<T>> TextReader<T>::readWhileExact(Member member) {
    Result<T> span;
    try {
        while (const T* units = waitingUntilEnd()) {
            const unsigned n = this->pushedBackCount();
            unsigned k = 0;
            while (k < n && member(units[k])) ++k;
            span.append(units, k);
            consume(k);
            if (k < n) break;
        }
    } catch (...) {
        giveBackAll(span.data(), span.length());
        throw;
    }
    return span.take();
}

template class TextReader<char>;
template class TextReader<unsigned short>;
template class TextReader<ULong>;

namespace {

// Takes from `args` the values that one directive consumes, in its order:
// an int for a '*' width, one for a '*' precision, then the value of the
// conversion as the type its letter names. Each becomes a format argument
// handed to `take`. False for a conversion outside the table: nothing may
// be written then. A directive cut off by the end of the format takes what
// its stars need.
template <CodeUnit T, class Take>
bool takeDirectiveArguments(const DirectiveSyntax<T>& d, std::va_list* args, Take& take) {
    if (d.width == DirectiveSyntax<T>::Star) take(FmtArg<T>(static_cast<std::int32_t>(va_arg(*args, int))));
    if (d.precision == DirectiveSyntax<T>::Star) take(FmtArg<T>(static_cast<std::int32_t>(va_arg(*args, int))));
    if (!d.complete) return true;
    switch (static_cast<std::make_unsigned_t<T>>(d.conversion)) {
    case '%':
        return true;
    case 'c':
    case 'd':
    case 'i':
        take(FmtArg<T>(static_cast<std::int32_t>(va_arg(*args, int))));
        return true;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        take(FmtArg<T>(static_cast<std::uint32_t>(va_arg(*args, unsigned))));
        return true;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
        take(FmtArg<T>(va_arg(*args, double)));
        return true;
    case 's':
        take(FmtArg<T>(va_arg(*args, const T*)));
        return true;
    case 'p':
        take(FmtArg<T>(static_cast<const void*>(va_arg(*args, void*))));
        return true;
    case 'n':
        take(FmtArg<T>(static_cast<std::int32_t*>(va_arg(*args, int*))));
        return true;
    default:
        return false;
    }
}

// The arguments of every directive of the format, in the order of the
// format. False at a conversion outside the table.
template <CodeUnit T, class Take>
bool takeArguments(const T* units, unsigned length, std::va_list args, Take take) {
    // A copy, as va_arg cannot reach a va_list parameter through a pointer
    // on every platform.
    std::va_list scan;
    va_copy(scan, args);
    try {
        FormatCursor<T> cursor(units, length);
        const T* run;
        unsigned runLength;
        bool known = true;
        while (known && cursor.plainRun(run, runLength)) known = takeDirectiveArguments(cursor.directive(), &scan, take);
        va_end(scan);
        return known;
    } catch (...) {
        va_end(scan);
        throw;
    }
}

// The format arguments of one directive: those of a '*' width, a '*'
// precision and the conversion, numbered from 1.
template <CodeUnit T>
class DirectiveArguments {
public:
    void operator()(FmtArg<T> a) { slots_[count_++].arg = a; }

    // Puts `a` in place of the last argument; returns the one it replaced.
    FmtArg<T> replaceLast(FmtArg<T> a) { return std::exchange(slots_[count_ - 1].arg, a); }

    static const FmtArg<T>* find(const void* table, std::uint32_t number) {
        const auto& self = *static_cast<const DirectiveArguments*>(table);
        return number >= 1 && number <= self.count_ ? &self.slots_[number - 1].arg : nullptr;
    }

private:
    // Filled in order before they are read.
    union Slot {
        Slot() {}
        FmtArg<T> arg;
    };
    Slot slots_[3];
    unsigned count_ = 0;
};

}  // namespace

template <CodeUnit T>
void TextWriter<T>::write(const T* data, unsigned count) {
    unsigned done = 0;
    writeUnits(data != nullptr ? count : 0, data, done);
}

template <CodeUnit T>
void TextWriter<T>::write(const T* text) {
    unsigned done = 0;
    writeUnits(String<T>::zeroTerminatedLength(text), text, done);
}

template <CodeUnit T>
void TextWriter<T>::write(const SubString<T>& s) {
    unsigned done = 0;
    writeUnits(s.length(), s.data(), done);
}

template <CodeUnit T>
void TextWriter<T>::write(const String<T>& s) {
    unsigned done = 0;
    writeUnits(s.length(), s.data(), done);
}

template <CodeUnit T>
std::int32_t TextWriter<T>::printf(unsigned count, const T* format, ...) {
    std::va_list args;
    va_start(args, format);
    try {
        const std::int32_t written = vprintf(count, format, args);
        va_end(args);
        return written;
    } catch (...) {
        va_end(args);
        throw;
    }
}

template <CodeUnit T>
std::int32_t TextWriter<T>::printf(const T* format, ...) {
    std::va_list args;
    va_start(args, format);
    try {
        const std::int32_t written = vprintf(format, args);
        va_end(args);
        return written;
    } catch (...) {
        va_end(args);
        throw;
    }
}

template <CodeUnit T>
std::int32_t TextWriter<T>::printf(std::reference_wrapper<const String<T>> format, ...) {
    std::va_list args;
    va_start(args, format);
    try {
        const std::int32_t written = vprintf(format.get(), args);
        va_end(args);
        return written;
    } catch (...) {
        va_end(args);
        throw;
    }
}

template <CodeUnit T>
std::int32_t TextWriter<T>::vprintf(unsigned count, const T* format, std::va_list args) {
    if (format == nullptr) count = 0;
    if (writesDirectly()) return writeDirectly(format, count, args);
    const String<T> copy(format, count);
    return vprintf(copy, args);
}

template <CodeUnit T>
std::int32_t TextWriter<T>::vprintf(const T* format, std::va_list args) {
    const unsigned length = String<T>::zeroTerminatedLength(format);
    if (writesDirectly()) return writeDirectly(format, length, args);
    const String<T> copy(format, length);
    return vprintf(copy, args);
}

template <CodeUnit T>
std::int32_t TextWriter<T>::vprintf(const String<T>& format, std::va_list args) {
    if (writesDirectly()) return writeDirectly(format.data(), format.length(), args);
    return writeThroughFormatter(format, args);
}

template <CodeUnit T>
bool TextWriter<T>::writesDirectly() {
    if (type_ == Type::Unknown) type_ = typeid(*this) == typeid(TextWriter<T>) ? Type::Plain : Type::Derived;
    return type_ == Type::Plain && !this->holdsArguments();
}

// The formatted write as the formatter's users see it: the arguments join
// the formatter's list, the formatter expands a copy of the format into a
// new string with the virtual format, and write hands it on.
template <CodeUnit T>
std::int32_t TextWriter<T>::writeThroughFormatter(const String<T>& format, std::va_list args) {
    try {
        const bool known =
            takeArguments(format.data(), format.length(), args, [this](FmtArg<T> a) { this->addArg(a); });
        if (!known) {
            this->reset();
            return 0;
        }
        this->setFormat(format);
        const std::unique_ptr<String<T>> text = this->format(true);
        write(*text);
        return static_cast<std::int32_t>(text->length());
    } catch (...) {
        this->reset();
        throw;
    }
}

// The same write for a plain TextWriter<T>, in one pass over the format
// where it can be, else in two: all arguments first, then the text. The
// text is built in the formatter's scratch; with two passes the arguments
// wait in `pending_`.
template <CodeUnit T>
std::int32_t TextWriter<T>::writeDirectly(const T* format, unsigned length, std::va_list args) {
    if (this->holdsFormat()) this->reset();
    FormatBuffer<T>& text = this->scratch_;
    text.clear();
    counts_.clear();
    std::va_list scan;
    va_copy(scan, args);
    Pass pass;
    try {
        pass = formatInOnePass(format, length, &scan);
    } catch (...) {
        va_end(scan);
        throw;
    }
    va_end(scan);
    if (pass == Pass::UnknownConversion) return 0;
    if (pass == Pass::NumberedArgument || pass == Pass::Refused) {
        pending_.clear();
        if (!takeArguments(format, length, args, [this](FmtArg<T> a) { pending_.push_back(a); })) return 0;
        text.clear();
        this->expand(format, length, &pendingArg, &pending_, text);
    } else {
        for (const auto& [counter, units] : counts_)
            if (counter != nullptr) *counter = units;
    }
    unsigned done = 0;
    writeUnits(text.size(), text.data(), done);
    const auto written = static_cast<std::int32_t>(text.size());
    text.trim(Formatter<T>::keptScratchUnits);
    return written;
}

template <CodeUnit T>
typename TextWriter<T>::Pass TextWriter<T>::formatInOnePass(const T* format, unsigned length, std::va_list* args) {
    FormatCursor<T> cursor(format, length);
    while (this->expandPlainRun(cursor, this->scratch_)) {
        const DirectiveSyntax<T> d = cursor.directive();
        if (d.hasNumber) return Pass::NumberedArgument;
        DirectiveArguments<T> taken;
        if (!takeDirectiveArguments(d, args, taken)) return Pass::UnknownConversion;
        // A count is stored only once the whole format is known to be good:
        // until then it waits in `counts_`.
        const bool counts = d.complete && d.conversion == T('n');
        std::int32_t units = 0;
        std::int32_t* const counter = counts ? taken.replaceLast(FmtArg<T>(&units)).value.counter : nullptr;
        std::uint32_t running = 1;
        try {
            this->expandDirective(d, running, &DirectiveArguments<T>::find, &taken, this->scratch_);
        } catch (const FmtException&) {
            // Two passes take every argument first and then raise the same.
            return Pass::Refused;
        }
        if (counts) counts_.emplace_back(counter, units);
    }
    return Pass::Done;
}

template <CodeUnit T>
const FmtArg<T>* TextWriter<T>::pendingArg(const void* pending, std::uint32_t number) {
    const auto& args = *static_cast<const std::vector<FmtArg<T>>*>(pending);
    return number >= 1 && number <= args.size() ? &args[number - 1] : nullptr;
}

template class TextWriter<char>;
template class TextWriter<unsigned short>;
template class TextWriter<ULong>;

}  // namespace RUZ
