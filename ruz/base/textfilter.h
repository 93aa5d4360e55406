#ifndef RUZ_BASE_TEXTFILTER_H
#define RUZ_BASE_TEXTFILTER_H

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ruz/base/collection.h"
#include "ruz/base/exception.h"
#include "ruz/base/filter.h"
#include "ruz/base/formatter.h"
#include "ruz/base/string.h"

namespace RUZ {

// Turns an input flow into a source of text: units with a line-feed count,
// lines, text up to a delimiter or a sequence, runs and spans, and tests that
// consume a unit or a sequence only when it comes next.
//
// The inner flow is read in blocks of readAheadCapacity units, one block read
// whenever the push-back stack is empty; the block waits on the stack, its
// first unit on top. Every text operation reads through the virtual readUnit
// and gives back through the virtual unread, so a derived class that
// overrides them (or pushBack) changes all of them. A reader whose dynamic
// type is exactly TextReader<T> has nothing overridden and moves whole
// stretches of the waiting units at once instead, with the same results,
// line counts and calls on the inner flow.
//
// When the inner flow fails with anything but its end, nothing it delivered
// is lost: the units of the failing block read wait to be read next, and the
// operation that was running gives back, through unread, every unit it took
// before the failure passes on. At the end of the flow each operation keeps
// its own rule (see the operations).
//
// Texts given as `const T*` end at their first 0 unit; a null text, list
// element or array counts as empty. Every returned string belongs to the
// caller. A reader can be moved to another inner flow with attach followed
// by rewind, keeping its buffers.
template <CodeUnit T>
class TextReader : public PushbackIFilter<T> {
public:
    static constexpr unsigned readAheadCapacity = 16384;
    static constexpr T lineFeed = T(10);

    explicit TextReader(IFlow* inner)
        : PushbackIFilter<T>(inner), readAhead_(std::make_unique_for_overwrite<T[]>(readAheadCapacity)) {}

    // Drops the waiting units, sets the line count to 0 and rewinds as a
    // push-back filter.
    bool rewind() override;

    // The next unit, refilling the stack from the inner flow when it is
    // empty; counts line feeds.
    T readUnit() override {
        if (isExact()) return take();
        if (this->pushedBackCount() == 0) refill();
        return counted(PushbackIFilter<T>::readUnit());
    }

    // n units through readUnit; on an exception `got` counts those stored.
    void readUnits(unsigned n, T* dest, unsigned& got) override;

    virtual void setLineCount(std::int32_t n) { lines_ = n; }
    // The line feeds handed out and not given back.
    virtual std::int32_t lineCount() const { return lines_; }
    // Gives a unit back to be read next; needs an inner flow.
    virtual void unread(T u);

    // The next line with its line feed; at the end of the flow the units
    // left, or null when there are none.
    virtual std::unique_ptr<String<T>> getLine();
    // The line getLine() would return, put into `line` in place of its
    // content, reusing its block: true with the line, false (and `line`
    // empty) where getLine() answers null. It refills, counts lines and
    // fails as getLine() does, and on a failure leaves `line` empty. On a
    // derived class it takes its line from the class's getLine().
    bool getLine(String<T>& line);
    // The units before the delimiter, which is consumed.
    virtual std::unique_ptr<String<T>> readTo(T delimiter);
    // The units before the first of the sequences to be completed (the
    // earlier one on a tie), which is consumed. `sequences` ends at a null.
    virtual std::unique_ptr<String<T>> readToAny(const T* const* sequences);
    virtual std::unique_ptr<String<T>> readToAny(const List<String<T>>& sequences);
    // The units before the first place where the sequence occurs, which is
    // consumed.
    virtual std::unique_ptr<String<T>> readToSequence(const T* sequence, unsigned count);
    virtual std::unique_ptr<String<T>> readToSequence(const T* sequence);
    virtual std::unique_ptr<String<T>> readToSequence(const String<T>& sequence);
    // Consumes the sequence if it comes next; otherwise leaves the reader as
    // it was. An empty sequence never matches.
    virtual bool matchSequence(const T* sequence);
    virtual bool matchSequence(const String<T>& sequence);
    // Consumes the sequence completed first (the earlier one on a tie) and
    // answers its 1-based index; 0, consuming nothing, when none comes next.
    virtual std::int32_t matchAny(const T* const* sequences);
    virtual std::int32_t matchAny(const List<String<T>>& sequences);
    // Consumes `u` if it comes next.
    virtual bool matchUnit(T u) {
        if (isExact() && this->hasInner() && this->pushedBackCount() != 0) {
            if (*this->waitingUnits() != u) return false;
            counted(this->popWaiting());
            return true;
        }
        return matchUnitOf(u);
    }
    // The units equal to `u` that come next, possibly none.
    virtual std::unique_ptr<String<T>> readRun(T u);
    // The units of the set that come next, possibly none.
    virtual std::unique_ptr<String<T>> readSpan(const String<T>& set);
    virtual std::unique_ptr<String<T>> readSpan(const T* set);
    virtual std::unique_ptr<String<T>> readSpan(const T* set, unsigned count);

private:
    // The sequences of one readToAny or matchAny call, in order.
    class Sequences;

    // Reading and giving back through the virtual hooks.
    struct Hooked : Object {
        explicit Hooked(TextReader& r) : reader(r) {}
        TextReader& reader;
        T read() { return reader.readUnit(); }
        void unread(T u) { reader.unread(u); }
        // Gives back n units read in this order, the last one first.
        void unreadAll(const T* units, unsigned n) {
            while (n > 0) reader.unread(units[--n]);
        }
    };

    // The same for an exact reader, without virtual calls.
    struct Direct : Object {
        explicit Direct(TextReader& r) : reader(r) {}
        TextReader& reader;
        T read() { return reader.take(); }
        void unread(T u) { reader.giveBack(u); }
        void unreadAll(const T* units, unsigned n) { reader.giveBackAll(units, n); }
    };

    // Whether nothing can have overridden readUnit, unread or pushBack.
    // Comparing the type_info objects' addresses can only miss, never
    // mistake another type for this one, and a miss just takes the hooks.
    bool isExact() const { return &typeid(*this) == &typeid(TextReader); }

    T counted(T u) {
        if (u == lineFeed) addLines(1);
        return u;
    }
    // Line counting wraps around instead of overflowing.
    void addLines(unsigned n) { lines_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(lines_) + n); }

    // readUnit of an exact reader.
    T take() {
        if (this->pushedBackCount() == 0 || !this->hasInner()) waiting();
        return counted(this->popWaiting());
    }
    // unread of an exact reader.
    void giveBack(T u);
    // unread of n units, the last one first, for an exact reader.
    void giveBackAll(const T* units, unsigned n);

    // Fills the empty stack with one block read of the inner flow.
    void refill();
    // Reads one block into `dest` and answers how many units came; EndOfFlow
    // only ends it. Any other exception passes on after `keep` has been
    // given the number of units the failing read delivered.
    template <class Keep>
    unsigned readBlock(T* dest, Keep keep);
    // For an exact reader: the waiting units, after making at least one
    // wait as readUnit would, raising what readUnit raises when none can.
    const T* waiting();
    // The same, null at the end of the flow.
    const T* waitingUntilEnd();
    // Hands out the next n waiting units, counting their line feeds.
    void consume(unsigned n);
    // The same for n units of which only the last is `delimiter`.
    void takeThrough(unsigned n, T delimiter);

    // The bodies shared by the forms of an operation, each choosing between
    // the hooks and the direct way.
    std::unique_ptr<String<T>> readToAnyOf(Sequences& sequences);
    std::unique_ptr<String<T>> readToSequenceOf(const T* sequence, unsigned count);
    // readToSequence of a valid sequence by the search for any length.
    std::unique_ptr<String<T>> searchSequence(const T* sequence, unsigned count);
    bool matchSequenceOf(const T* sequence, unsigned count);
    std::int32_t matchAnyOf(Sequences& sequences);
    bool matchUnitOf(T u);
    std::unique_ptr<String<T>> readSpanOf(const T* set, unsigned count);
    template <class Member>
    std::unique_ptr<String<T>> readWhile(Member member);

    template <class Units>
    std::unique_ptr<String<T>> getLineWith(Units units);
    template <class Units>
    std::unique_ptr<String<T>> readToWith(Units units, T delimiter);
    template <class Units>
    std::unique_ptr<String<T>> readToAnyWith(Units units, Sequences& sequences);
    template <class Units>
    std::unique_ptr<String<T>> readToSequenceWith(Units units, const T* sequence, unsigned count,
                                                  const unsigned* fallback);
    template <class Units>
    bool matchSequenceWith(Units units, const T* sequence, unsigned count);
    template <class Units>
    std::int32_t matchAnyWith(Units units, Sequences& sequences);
    template <class Units>
    bool matchUnitWith(Units units, T u);
    template <class Units, class Member>
    std::unique_ptr<String<T>> readWhileWith(Units units, Member member);

    // The same operations moving whole stretches of waiting units.
    template <class Line>
    void getLineExact(Line& line);
    std::unique_ptr<String<T>> readToExact(T delimiter);
    std::unique_ptr<String<T>> readToSequenceExact(const T* sequence, unsigned count, const unsigned* fallback);
    template <class Member>
    std::unique_ptr<String<T>> readWhileExact(Member member);

    std::int32_t lines_ = 0;
    std::unique_ptr<T[]> readAhead_;
};

extern template class TextReader<char>;
extern template class TextReader<unsigned short>;
extern template class TextReader<ULong>;

// Writes text to an output flow: runs of units, 0-ended texts, strings, and
// printf-style formatted text. It is a typed output filter over the inner
// flow, which it never owns, flushes or closes, and at the same time the
// formatter that expands its formats. A formatted write takes its arguments
// from the variable argument list in the order the format asks for them,
// has the formatter expand the whole text, and hands it to the inner flow in
// one block write.
template <CodeUnit T>
class TextWriter : public TOFilter<T>, public Formatter<T> {
public:
    // Not connected while `inner` is null.
    explicit TextWriter(OFlow* inner) : TOFilter<T>(unitKind<T>(), inner) {}
    ~TextWriter() override = default;

    void writeUnits(unsigned n, const T* src, unsigned& done) override { TOFilter<T>::writeUnits(n, src, done); }

    // Every write goes through writeUnits. Null data or text writes nothing
    // (an empty block).
    virtual void write(const T* data, unsigned count);
    virtual void write(const T* text);
    virtual void write(const SubString<T>& s);
    virtual void write(const String<T>& s);

    // Formatted writes: the number of units written; 0, and nothing written,
    // when a directive has a conversion that is not one of
    // d i o u x X c s p n e E f g G %. A formatted write leaves the formatter
    // without format and arguments, whether it completes or not.
    virtual std::int32_t printf(unsigned count, const T* format, ...);
    virtual std::int32_t printf(const T* format, ...);
    // The format is passed as a reference wrapper because a variable argument
    // list cannot start after a reference parameter; callers pass the string.
    virtual std::int32_t printf(std::reference_wrapper<const String<T>> format, ...);
    virtual std::int32_t vprintf(unsigned count, const T* format, std::va_list args);
    virtual std::int32_t vprintf(const T* format, std::va_list args);
    virtual std::int32_t vprintf(const String<T>& format, std::va_list args);

private:
    // Whether this is a TextWriter<T> itself, with none of its operations
    // overridden, and the formatter holds no arguments of its caller: then a
    // formatted write keeps its arguments below and builds its text in the
    // formatter's scratch instead of the formatter's list and a new string,
    // which nobody can tell apart.
    bool writesDirectly();
    std::int32_t writeDirectly(const T* format, unsigned length, std::va_list args);
    std::int32_t writeThroughFormatter(const String<T>& format, std::va_list args);

    enum class Pass { Done, UnknownConversion, NumberedArgument, Refused };
    // Expands the format into the formatter's scratch, each directive right
    // after taking its arguments. Stops at a directive with an argument
    // number, which may use arguments that come later, and at one that the
    // formatter refuses, as a conversion outside the table further on makes
    // the write write nothing instead; "%n" counts wait in `counts_`.
    Pass formatInOnePass(const T* format, unsigned length, std::va_list* args);

    static const FmtArg<T>* pendingArg(const void* pending, std::uint32_t number);

    enum class Type { Unknown, Plain, Derived };
    Type type_ = Type::Unknown;
    std::vector<FmtArg<T>> pending_;
    std::vector<std::pair<std::int32_t*, std::int32_t>> counts_;
};

extern template class TextWriter<char>;
extern template class TextWriter<unsigned short>;
extern template class TextWriter<ULong>;

}  // namespace RUZ

#endif
