#include "ruz/base/textreader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "ruz/base/exception.h"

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
        for (const T* p = units; (p = findUnit(p, static_cast<unsigned>(end - p), u)) != nullptr; ++p)
            ++count;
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
        if (!text_) text_.reset(new String<T>());
        else makeRoom(*text_, 1);
        text_->append(u);
    }

    [[gnu::always_inline]] void append(const T* units, unsigned n) {
        if (n == 0) return;
        if (!text_) text_.reset(new String<T>(units, n));
        else appendMore(units, n);
    }
    [[gnu::always_inline]] void appendLast(const T* units, unsigned n) { append(units, n); }

    // Drops the last n units, which were appended.
    void dropLast(unsigned n) { text_->remove(text_->length() - n, n); }

    bool empty() const { return !text_ || text_->length() == 0; }
    const T* data() const { return text_ ? text_->data() : nullptr; }
    unsigned length() const { return text_ ? text_->length() : 0; }

    [[gnu::always_inline]] std::unique_ptr<String<T>> take() {
        if (!text_) return std::make_unique<String<T>>();
        return std::move(text_);
    }

private:
    // Out of line: most results are one stretch.
    [[gnu::noinline]] void appendMore(const T* units, unsigned n) {
        makeRoom(*text_, n);
        text_->append(units, n);
    }

    std::unique_ptr<String<T>> text_;
};

// A caller's string filled as a result: emptied first, it grows as a
// result does, except that a text found whole in one stretch is assigned,
// its block growing to exactly its size where it must grow.
template <CodeUnit T>
class Filling : public Object {
public:
    explicit Filling(String<T>& line) : line_(line) { line_.clear(); }

    // Out of line: most lines are one stretch.
    [[gnu::noinline]] void append(const T* units, unsigned n) {
        makeRoom(line_, n);
        line_.append(units, n);
        appended_ = true;
    }
    [[gnu::always_inline]] void appendLast(const T* units, unsigned n) {
        if (!appended_) line_.assign(units, n);
        else append(units, n);
    }
    const T* data() const { return line_.data(); }
    unsigned length() const { return line_.length(); }
    bool filled() const { return appended_; }

private:
    String<T>& line_;
    bool appended_ = false;
};

// The sequences of one readToAny or matchAny call, in order, with their
// match state. A few of them, the usual case, are kept without allocating.
template <CodeUnit T>
class Sequences : public Object {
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

}  // namespace

// Each operation has one body, written over an access to the units that
// come next:
//   units(n)        the units at hand, n >= 1 of them; raises what readUnit
//                   raises when none can come
//   consume(k)      takes the first k of them (k <= n), counting their line
//                   feeds; consume(k, feeds) when the caller knows the count
//   giveBack(u, k)  gives back k units taken earlier, the last one first
//   find(u, k, x)   the first x among k units at hand, or null
//   append(text, u, k), appendLast(text, u, k)
//                   adds k of the units at hand to a result
// On a reader of exactly this type the access is Waiting: the units at hand
// are all the units waiting on the stack. On a derived class it is Hooked:
// one unit read through the virtual readUnit, which consume(0) gives back
// through the virtual unread, so that the class's overrides see every unit.
template <CodeUnit T>
struct TextReader<T>::Impl {
    using Reader = TextReader<T>;

    class Waiting : public Object {
    public:
        explicit Waiting(Reader& reader) : reader_(reader) {}

        [[gnu::always_inline]] const T* units(unsigned& n) {
            n = reader_.pushedBackCount();
            if (n == 0 || !reader_.hasInner()) {
                Impl::waiting(reader_);
                n = reader_.pushedBackCount();
            }
            return reader_.waitingUnits();
        }
        [[gnu::always_inline]] void consume(unsigned k) {
            consume(k, countUnit(reader_.waitingUnits(), k, lineFeed));
        }
        [[gnu::always_inline]] void consume(unsigned k, unsigned lineFeeds) {
            reader_.dropWaiting(k);
            addLines(reader_, lineFeeds);
        }
        void giveBack(const T* units, unsigned k) { Impl::giveBack(reader_, units, k); }
        static const T* find(const T* units, unsigned k, T u) { return findUnit(units, k, u); }
        template <class Text>
        [[gnu::always_inline]] static void append(Text& text, const T* units, unsigned k) {
            text.append(units, k);
        }
        template <class Text>
        [[gnu::always_inline]] static void appendLast(Text& text, const T* units, unsigned k) {
            text.appendLast(units, k);
        }

    private:
        Reader& reader_;
    };

    class Hooked : public Object {
    public:
        explicit Hooked(Reader& reader) : reader_(reader) {}

        const T* units(unsigned& n) {
            unit_ = reader_.readUnit();
            n = 1;
            return &unit_;
        }
        // readUnit has counted the unit; one not taken goes back.
        void consume(unsigned k) {
            if (k == 0) reader_.unread(unit_);
        }
        void consume(unsigned k, unsigned) { consume(k); }
        void giveBack(const T* units, unsigned k) {
            while (k > 0) reader_.unread(units[--k]);
        }
        // The unit at hand is compared, not searched.
        static const T* find(const T* units, unsigned k, T u) {
            return k != 0 && *units == u ? units : nullptr;
        }
        // A unit at a time, as the string's single append grows it.
        template <class Text>
        static void append(Text& text, const T* units, unsigned k) {
            for (unsigned i = 0; i < k; ++i) text.append(units[i]);
        }
        template <class Text>
        static void appendLast(Text& text, const T* units, unsigned k) {
            append(text, units, k);
        }

    private:
        Reader& reader_;
        T unit_{};
    };

    // Runs `body` with the access that fits the reader.
    template <class Body>
    static auto withUnits(Reader& reader, Body body) {
        if (isExactly<Reader>(reader)) return withWaiting(reader, body);
        return withHooks(reader, body);
    }
    // The body over the waiting units has everything it calls on its way
    // inlined (the slow ways, marked noinline, stay calls): how fast the
    // reader is rests on it.
    template <class Body>
    [[gnu::flatten]] static auto withWaiting(Reader& reader, Body body) {
        Waiting units(reader);
        return body(units);
    }
    template <class Body>
    [[gnu::noinline]] static auto withHooks(Reader& reader, Body body) {
        Hooked units(reader);
        return body(units);
    }

    // Gives back k units that were handed out, the last one first, as k
    // calls of unread would. Out of line: operations call it on failures.
    [[gnu::noinline]] static void giveBack(Reader& reader, const T* units, unsigned k) {
        if (k == 0) return;
        if (!reader.hasInner()) raiseIO(SourceFile::textfilter, IOException::InputNotConnected);
        addLines(reader, 0u - countUnit(units, k, lineFeed));
        reader.pushBackBlock(units, k);
    }

    static void addLines(Reader& reader, unsigned n) {
        reader.lines_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(reader.lines_) + n);
    }

    // The waiting units of an exact reader, after making at least one wait
    // as readUnit would, raising what readUnit raises when none can.
    [[gnu::noinline]] static const T* waiting(Reader& reader) {
        if (!reader.hasInner()) raiseIO(SourceFile::filter, IOException::InputNotConnected);
        if (reader.pushedBackCount() == 0) {
            refill(reader);
            if (reader.pushedBackCount() == 0) {
                // As readUnit: with no block, one unit straight from the flow.
                const T u = reader.template readInner<T>();
                reader.pushBackBlock(&u, 1);
            }
        }
        return reader.waitingUnits();
    }

    // Fills the empty stack with one block read of the inner flow. The units
    // of a block read wait on the stack also when the read failed after
    // delivering them.
    static void refill(Reader& reader) {
        if (isExactly<Reader>(reader)) {
            // Nothing can observe the single pushes, so the block goes to the
            // stack at once, read straight into it once it is large enough.
            if (T* room = reader.blockRoom(readAheadCapacity)) {
                auto keep = [&reader](unsigned got) { reader.takeBlockRead(readAheadCapacity, got); };
                keep(readBlock(reader, room, keep));
                return;
            }
            auto keep = [&reader](unsigned got) { reader.pushBackBlock(reader.readAhead_.get(), got); };
            keep(readBlock(reader, reader.readAhead_.get(), keep));
            return;
        }
        auto keep = [&reader](unsigned got) {
            const std::int32_t remembered = reader.lines_;
            for (unsigned i = got; i-- > 0;) reader.unread(reader.readAhead_[i]);
            reader.lines_ = remembered;
        };
        keep(readBlock(reader, reader.readAhead_.get(), keep));
    }

    // Reads one block into `dest` and answers how many units came; EndOfFlow
    // only ends it. Any other exception passes on after `keep` has been
    // given the number of units the failing read delivered.
    template <class Keep>
    static unsigned readBlock(Reader& reader, T* dest, Keep keep) {
        unsigned got = 0;
        try {
            reader.template readBlockInner<T>(readAheadCapacity, dest, got);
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

    template <class Units>
    static void readUnits(Units& units, unsigned n, T* dest, unsigned& got) {
        got = 0;
        while (got < n) {
            unsigned available;
            const T* at = units.units(available);
            const unsigned k = std::min(n - got, available);
            std::copy_n(at, k, dest + got);
            units.consume(k);
            got += k;
        }
    }

    // Takes the line into `line` (a result or a caller's string); true when
    // a line feed ended it. At the end of the flow it keeps what it took, on
    // any other failure it gives that back.
    template <class Units, class Line>
    static bool takeLine(Units& units, Line& line) {
        try {
            for (;;) {
                unsigned n;
                const T* at = units.units(n);
                if (const T* end = units.find(at, n, lineFeed)) {
                    const auto k = static_cast<unsigned>(end - at) + 1;
                    units.appendLast(line, at, k);
                    units.consume(k, 1);
                    return true;
                }
                units.append(line, at, n);
                units.consume(n, 0);
            }
        } catch (...) {
            if (!handlingEndOfFlow()) {
                units.giveBack(line.data(), line.length());
                throw;
            }
        }
        return false;
    }

    template <class Units>
    static std::unique_ptr<String<T>> readTo(Units& units, T delimiter) {
        // Before a line feed as delimiter there is none to count.
        const bool toLineFeed = delimiter == lineFeed;
        Result<T> text;
        try {
            for (;;) {
                unsigned n;
                const T* at = units.units(n);
                if (const T* found = units.find(at, n, delimiter)) {
                    const auto k = static_cast<unsigned>(found - at);
                    units.appendLast(text, at, k);
                    if (toLineFeed) units.consume(k + 1, 1);
                    else units.consume(k + 1);
                    return text.take();
                }
                units.append(text, at, n);
                if (toLineFeed) units.consume(n, 0);
                else units.consume(n);
            }
        } catch (...) {
            if (!handlingEndOfFlow()) units.giveBack(text.data(), text.length());
            throw;
        }
    }

    // Where a search found what it looks for in a stretch: `through` units
    // up to and including its end (0: not in this stretch), the last
    // `length` of them its own.
    struct Found {
        unsigned through;
        unsigned length;
    };

    // The units before the first place where `scan`, which sees the stretches
    // in order, finds what it looks for; that is consumed. The units of a
    // partial match are the last ones of the text.
    template <class Units, class Scan>
    static std::unique_ptr<String<T>> readThrough(Units& units, Scan scan) {
        Result<T> text;
        try {
            for (;;) {
                unsigned n;
                const T* at = units.units(n);
                if (const Found found = scan(units, at, n); found.through != 0) {
                    units.append(text, at, found.through);
                    units.consume(found.through);
                    text.dropLast(found.length);
                    return text.take();
                }
                units.append(text, at, n);
                units.consume(n);
            }
        } catch (...) {
            if (!handlingEndOfFlow()) units.giveBack(text.data(), text.length());
            throw;
        }
    }

    // Outside a partial match the search skips to the next unit that can
    // start one.
    template <class Units>
    static std::unique_ptr<String<T>> readToSequence(Units& units, const T* sequence, unsigned count,
                                                     const unsigned* fallback) {
        unsigned matched = 0;
        return readThrough(units, [&](Units& access, const T* at, unsigned n) {
            unsigned i = 0;
            while (i < n) {
                if (matched == 0) {
                    const T* start = access.find(at + i, n - i, sequence[0]);
                    if (start == nullptr) break;
                    i = static_cast<unsigned>(start - at);
                }
                if (advanceMatch(sequence, count, fallback, matched, at[i++])) return Found{i, count};
            }
            return Found{0, 0};
        });
    }

    // Every sequence keeps the length of its longest prefix that ends at the
    // last unit read; the units before it are the sequence's own result, so
    // one text serves them all. On a unit that completes several sequences,
    // the earliest in the list wins.
    template <class Units>
    static std::unique_ptr<String<T>> readToAny(Units& units, Sequences<T>& sequences) {
        return readThrough(units, [&sequences](Units&, const T* at, unsigned n) {
            for (unsigned i = 0; i < n; ++i) {
                for (auto& s : sequences)
                    if (advanceMatch(s.units, s.length, s.fallback, s.position, at[i]))
                        return Found{i + 1, s.length};
            }
            return Found{0, 0};
        });
    }

    // A failure of the reading itself gives back the units taken; one of
    // unread while giving back after a mismatch passes on as it comes.
    template <class Units>
    static bool matchSequence(Units& units, const T* sequence, unsigned count) {
        unsigned matched = 0;
        while (matched < count) {
            unsigned n;
            const T* at;
            try {
                at = units.units(n);
            } catch (...) {
                // At the end of the flow the units taken stay taken, as the
                // contract has it for every operation that raises there.
                if (!handlingEndOfFlow()) units.giveBack(sequence, matched);
                throw;
            }
            const unsigned m = std::min(n, count - matched);
            const auto same = static_cast<unsigned>(std::mismatch(at, at + m, sequence + matched).first - at);
            units.consume(same);
            if (same < m) {
                // The units taken are the sequence's first ones.
                units.giveBack(sequence, matched + same);
                return false;
            }
            matched += m;
        }
        return true;
    }

    // All live sequences have matched every unit read so far, so the last one
    // to fail gives back exactly the units the call consumed.
    template <class Units>
    static std::int32_t matchAny(Units& units, Sequences<T>& sequences) {
        auto live = sequences.size();
        for (;;) {
            unsigned n;
            const T* at;
            try {
                at = units.units(n);
            } catch (...) {
                if (!handlingEndOfFlow()) {
                    const auto first = std::find_if(sequences.begin(), sequences.end(),
                                                    [](const auto& s) { return s.live; });
                    if (first != sequences.end()) units.giveBack(first->units, first->position);
                }
                throw;
            }
            for (unsigned i = 0; i < n; ++i) {
                for (std::size_t k = 0; k < sequences.size(); ++k) {
                    auto& s = sequences.begin()[k];
                    if (s.live && s.position < s.length && at[i] == s.units[s.position]) {
                        if (++s.position < s.length) continue;
                        units.consume(i + 1);
                        return static_cast<std::int32_t>(k + 1);
                    }
                    if (s.live) {
                        s.live = false;
                        --live;
                    }
                    if (live != 0) continue;
                    units.consume(i);
                    units.giveBack(s.units, s.position);
                    return 0;
                }
            }
            units.consume(n);
        }
    }

    template <class Units>
    static bool matchUnit(Units& units, T u) {
        unsigned n;
        const bool match = *units.units(n) == u;
        units.consume(match ? 1 : 0);
        return match;
    }

    // The first unit outside the span stays: reading it and giving it back
    // leaves the same stack and line count.
    template <class Units, class Member>
    static std::unique_ptr<String<T>> readWhile(Units& units, Member member) {
        Result<T> span;
        try {
            unsigned n;
            unsigned k;
            do {
                const T* at = units.units(n);
                for (k = 0; k < n && member(at[k]);) ++k;
                units.append(span, at, k);
                units.consume(k);
            } while (k == n);
        } catch (...) {
            if (!handlingEndOfFlow()) {
                units.giveBack(span.data(), span.length());
                throw;
            }
        }
        return span.take();
    }

    static std::unique_ptr<String<T>> readSpan(Reader& reader, const T* set, unsigned count) {
        const auto member = [set, count](T u) { return std::find(set, set + count, u) != set + count; };
        return withUnits(reader, [member](auto& units) { return readWhile(units, member); });
    }

    static std::unique_ptr<String<T>> readToAny(Reader& reader, Sequences<T>& sequences) {
        if (sequences.empty() || sequences.hasEmptyOne())
            raiseIO(SourceFile::textfilter, IOException::BadArgument);
        FallbackRoom room(sequences.totalLength());
        unsigned* fallback = room.data();
        for (auto& s : sequences) {
            s.fallback = fallback;
            buildFallback(s.units, s.length, fallback);
            fallback += s.length;
        }
        return withUnits(reader, [&sequences](auto& units) { return readToAny(units, sequences); });
    }

    static std::unique_ptr<String<T>> readToSequence(Reader& reader, const T* sequence, unsigned count) {
        if (sequence == nullptr || count == 0) raiseIO(SourceFile::textfilter, IOException::BadArgument);
        // A sequence of one unit is found where that unit is, as a delimiter
        // is.
        if (count == 1 && isExactly<Reader>(reader)) return reader.Reader::readTo(sequence[0]);
        FallbackRoom room(count);
        buildFallback(sequence, count, room.data());
        const unsigned* fallback = room.data();
        return withUnits(reader,
                         [=](auto& units) { return readToSequence(units, sequence, count, fallback); });
    }

    static bool matchSequence(Reader& reader, const T* sequence, unsigned count) {
        if (count == 0) return false;
        return withUnits(reader, [=](auto& units) { return matchSequence(units, sequence, count); });
    }

    static std::int32_t matchAny(Reader& reader, Sequences<T>& sequences) {
        if (sequences.empty()) return 0;
        return withUnits(reader, [&sequences](auto& units) { return matchAny(units, sequences); });
    }
};

template <CodeUnit T>
bool TextReader<T>::rewind() {
    lines_ = 0;
    return PushbackIFilter<T>::rewind();
}

template <CodeUnit T>
T TextReader<T>::readUnitRefilling() {
    if (isExactly<TextReader>(*this)) {
        Impl::waiting(*this);
        return counted(this->popWaiting());
    }
    if (this->pushedBackCount() == 0) Impl::refill(*this);
    return counted(PushbackIFilter<T>::readUnit());
}

template <CodeUnit T>
void TextReader<T>::readUnits(unsigned n, T* dest, unsigned& got) {
    Impl::withUnits(*this, [&](auto& units) { Impl::readUnits(units, n, dest, got); });
}

template <CodeUnit T>
void TextReader<T>::unread(T u) {
    // This failure names the reader's own source file, while the reads name
    // the push-back filter's: the contract of both.
    if (!this->isOpen()) raiseIO(SourceFile::textfilter, IOException::InputNotConnected);
    if (u == lineFeed) Impl::addLines(*this, ~0u);
    this->pushBack(u);
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::getLine() {
    return Impl::withUnits(*this, [](auto& units) -> std::unique_ptr<String<T>> {
        Result<T> line;
        if (Impl::takeLine(units, line) || !line.empty()) return line.take();
        return nullptr;
    });
}

template <CodeUnit T>
bool TextReader<T>::getLine(String<T>& line) {
    if (!isExactly<TextReader>(*this)) {
        line.clear();
        const std::unique_ptr<String<T>> taken = getLine();
        if (!taken) return false;
        line.assign(*taken);
        return true;
    }
    typename Impl::Waiting units(*this);
    Filling<T> filling(line);
    try {
        return Impl::takeLine(units, filling) || filling.filled();
    } catch (...) {
        line.clear();
        throw;
    }
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readTo(T delimiter) {
    return Impl::withUnits(*this, [delimiter](auto& units) { return Impl::readTo(units, delimiter); });
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToAny(const T* const* sequences) {
    Sequences<T> all(sequences);
    return Impl::readToAny(*this, all);
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToAny(const List<String<T>>& sequences) {
    Sequences<T> all(sequences);
    return Impl::readToAny(*this, all);
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToSequence(const T* sequence, unsigned count) {
    return Impl::readToSequence(*this, sequence, count);
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToSequence(const T* sequence) {
    // The common sequence of one unit, such as a line feed, goes straight to
    // where Impl::readToSequence sends it.
    if (sequence != nullptr && sequence[0] != T(0) && sequence[1] == T(0) && isExactly<TextReader>(*this))
        return TextReader::readTo(sequence[0]);
    return Impl::readToSequence(*this, sequence, String<T>::zeroTerminatedLength(sequence));
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readToSequence(const String<T>& sequence) {
    return Impl::readToSequence(*this, sequence.data(), sequence.length());
}

template <CodeUnit T>
bool TextReader<T>::matchSequence(const T* sequence) {
    return Impl::matchSequence(*this, sequence, String<T>::zeroTerminatedLength(sequence));
}

template <CodeUnit T>
bool TextReader<T>::matchSequence(const String<T>& sequence) {
    return Impl::matchSequence(*this, sequence.data(), sequence.length());
}

template <CodeUnit T>
std::int32_t TextReader<T>::matchAny(const T* const* sequences) {
    Sequences<T> all(sequences);
    return Impl::matchAny(*this, all);
}

template <CodeUnit T>
std::int32_t TextReader<T>::matchAny(const List<String<T>>& sequences) {
    Sequences<T> all(sequences);
    return Impl::matchAny(*this, all);
}

template <CodeUnit T>
bool TextReader<T>::matchUnit(T u) {
    return Impl::withUnits(*this, [u](auto& units) { return Impl::matchUnit(units, u); });
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readRun(T u) {
    return Impl::withUnits(
        *this, [u](auto& units) { return Impl::readWhile(units, [u](T next) { return next == u; }); });
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readSpan(const String<T>& set) {
    return Impl::readSpan(*this, set.data(), set.length());
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readSpan(const T* set) {
    return Impl::readSpan(*this, set, String<T>::zeroTerminatedLength(set));
}

template <CodeUnit T>
std::unique_ptr<String<T>> TextReader<T>::readSpan(const T* set, unsigned count) {
    return Impl::readSpan(*this, set, set == nullptr ? 0 : count);
}

template class TextReader<char>;
template class TextReader<unsigned short>;
template class TextReader<ULong>;

}  // namespace RUZ
