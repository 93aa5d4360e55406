#ifndef RUZ_BASE_TEXTREADER_H
#define RUZ_BASE_TEXTREADER_H

#include <cstdint>
#include <memory>

#include "ruz/base/collection.h"
#include "ruz/base/filter.h"
#include "ruz/base/object.h"
#include "ruz/base/string.h"

namespace RUZ {

/// Turns an input flow into a source of text: units with a line-feed count,
/// lines, text up to a delimiter or a sequence, runs and spans, and tests that
/// consume a unit or a sequence only when it comes next.
///
/// It is a push-back input filter of its unit width over an inner flow that
/// it never owns, closes or deletes; it is open while it has one. The inner
/// flow is read in blocks of readAheadCapacity units, one block read
/// whenever the push-back stack is empty; the block waits on the stack, its
/// first unit on top. Every text operation reads through the virtual readUnit
/// and gives back through the virtual unread, so a derived class that
/// overrides them (or pushBack) changes all of them. A reader whose dynamic
/// type is exactly TextReader<T> has nothing overridden and moves whole
/// stretches of the waiting units at once instead, with the same results,
/// line counts and calls on the inner flow. Of the inherited flow
/// operations, the single-unit read of width T takes waiting units first
/// but neither refills nor counts lines, and the block read of width T goes
/// to the inner flow directly, past the waiting units: text is read through
/// the reader's own operations.
///
/// When the inner flow fails with anything but its end, nothing it delivered
/// is lost: the units of the failing block read wait to be read next, and the
/// operation that was running gives back, through unread, every unit it took
/// before the failure passes on with the inner flow's file, line and code. At
/// the end of the flow each operation keeps its own rule (see the
/// operations).
///
/// Every read raises RUZ::IOException InputNotConnected (from
/// ruz/base/filter) while the reader has no inner flow, even when units
/// are waiting. Line feed is the unit 10 in every width; carriage return is
/// an ordinary unit.
///
/// Texts given as `const T*` end at their first 0 unit; a null text, list
/// element or array counts as empty. Every returned string belongs to the
/// caller. A reader can be moved to another inner flow with attach followed
/// by rewind, keeping its buffers.
///
/// @tparam T the code unit: `char`, `unsigned short` or ULong.
template <CodeUnit T>
class TextReader : public PushbackIFilter<T> {
public:
    /// The units asked of the inner flow by one block read.
    static constexpr unsigned readAheadCapacity = 16384;
    /// The unit that ends a line and that the line count counts.
    static constexpr T lineFeed = T(10);

    /// A reader over `inner`, which it borrows; not connected while `inner`
    /// is null. The line count starts at 0.
    /// @throws std::bad_alloc when the read-ahead block cannot be allocated.
    explicit TextReader(IFlow* inner)
        : PushbackIFilter<T>(inner), readAhead_(std::make_unique_for_overwrite<T[]>(readAheadCapacity)) {}

    /// Drops the waiting units, sets the line count to 0 and rewinds as a
    /// push-back filter.
    /// @return the inner flow's rewind; false without an inner flow.
    bool rewind() override;

    /// The next unit, refilling the stack from the inner flow when it is
    /// empty; counts line feeds.
    /// @throws RUZ::IOException EndOfFlow when the inner flow has no more
    ///         units, InputNotConnected without an inner flow, and what the
    ///         inner flow raises.
    T readUnit() override {
        // Inline for the common case, a unit waiting in a reader with
        // nothing overridden: per-unit loops over a reader they can see
        // then make no call.
        if (isExactly<TextReader>(*this) && this->hasInner() && this->pushedBackCount() != 0)
            return counted(this->popWaiting());
        return readUnitRefilling();
    }

    /// n units through readUnit into `dest`; on an exception `got` counts
    /// those stored.
    /// @throws RUZ::IOException as readUnit, EndOfFlow included.
    void readUnits(unsigned n, T* dest, unsigned& got) override;

    /// Sets the line count to `n`.
    virtual void setLineCount(std::int32_t n) { lines_ = n; }
    /// The line feeds handed out and not given back (it wraps around instead
    /// of overflowing).
    virtual std::int32_t lineCount() const { return lines_; }
    /// Gives a unit back to be read next; needs an inner flow. A line feed
    /// given back lowers the line count by one.
    /// @throws RUZ::IOException InputNotConnected (from ruz/base/textfilter)
    ///         without an inner flow.
    virtual void unread(T u);

    /// The next line with its line feed; at the end of the flow the units
    /// left, or null when there are none.
    /// @return a new string that the caller owns, or null.
    /// @throws RUZ::IOException what readUnit raises but EndOfFlow.
    virtual std::unique_ptr<String<T>> getLine();
    /// The line getLine() would return, put into `line` in place of its
    /// content, reusing its block: true with the line, false (and `line`
    /// empty) where getLine() answers null. It refills, counts lines and
    /// fails as getLine() does, and on a failure leaves `line` empty. On a
    /// derived class it takes its line from the class's getLine().
    bool getLine(String<T>& line);
    /// The units before the delimiter, which is consumed.
    /// @return a new string that the caller owns.
    /// @throws RUZ::IOException EndOfFlow when the flow ends before the
    ///         delimiter (the units read stay consumed), and what readUnit
    ///         raises.
    virtual std::unique_ptr<String<T>> readTo(T delimiter);
    /// The units before the first of the sequences to be completed (the
    /// earlier one on a tie), which is consumed. `sequences` ends at a null.
    /// @return a new string that the caller owns.
    /// @throws RUZ::IOException BadArgument (from ruz/base/textfilter),
    ///         before anything is read, when there is no sequence or one is
    ///         empty; EndOfFlow when the flow ends before a sequence is
    ///         complete (the units read stay consumed); what readUnit raises.
    virtual std::unique_ptr<String<T>> readToAny(const T* const* sequences);
    /// readToAny over the strings of a list (only its count and at are used).
    virtual std::unique_ptr<String<T>> readToAny(const List<String<T>>& sequences);
    /// The units before the first place where the sequence occurs, which is
    /// consumed.
    /// @return a new string that the caller owns.
    /// @throws RUZ::IOException BadArgument (from ruz/base/textfilter),
    ///         before anything is read, for an empty sequence; EndOfFlow when
    ///         the flow ends before the sequence (the units read stay
    ///         consumed); what readUnit raises.
    virtual std::unique_ptr<String<T>> readToSequence(const T* sequence, unsigned count);
    /// readToSequence of the units of `sequence` before its first 0 unit.
    virtual std::unique_ptr<String<T>> readToSequence(const T* sequence);
    /// readToSequence of the units of a string.
    virtual std::unique_ptr<String<T>> readToSequence(const String<T>& sequence);
    /// Consumes the sequence if it comes next; otherwise leaves the reader as
    /// it was, line count included. An empty sequence never matches.
    /// @throws RUZ::IOException EndOfFlow when the flow ends during the test
    ///         (the units read stay consumed), and what readUnit raises.
    virtual bool matchSequence(const T* sequence);
    /// matchSequence of the units of a string.
    virtual bool matchSequence(const String<T>& sequence);
    /// Consumes the sequence completed first (the earlier one on a tie) and
    /// answers its 1-based index; 0, consuming nothing, when none comes next.
    ///
    /// No sequence at all answers 0 without reading; a sequence that is a
    /// prefix of another wins over it wherever it stands.
    /// @throws RUZ::IOException EndOfFlow when the flow ends during the test
    ///         (the units read stay consumed), and what readUnit raises.
    virtual std::int32_t matchAny(const T* const* sequences);
    /// matchAny over the strings of a list (only its count and at are used).
    virtual std::int32_t matchAny(const List<String<T>>& sequences);
    /// Consumes `u` if it comes next.
    /// @throws RUZ::IOException EndOfFlow at the end of the flow, and what
    ///         readUnit raises.
    virtual bool matchUnit(T u);
    /// The units equal to `u` that come next, possibly none; the end of the
    /// flow ends them without error.
    /// @return a new string that the caller owns.
    /// @throws RUZ::IOException what readUnit raises but EndOfFlow.
    virtual std::unique_ptr<String<T>> readRun(T u);
    /// The units of the set that come next, possibly none; the end of the
    /// flow ends them without error.
    /// @return a new string that the caller owns.
    /// @throws RUZ::IOException what readUnit raises but EndOfFlow.
    virtual std::unique_ptr<String<T>> readSpan(const String<T>& set);
    /// readSpan with the units of `set` before its first 0 unit as the set.
    virtual std::unique_ptr<String<T>> readSpan(const T* set);
    /// readSpan with the `count` units at `set` as the set.
    virtual std::unique_ptr<String<T>> readSpan(const T* set, unsigned count);

private:
    // The bodies of the operations and their helpers (textreader.cpp).
    struct Impl;

    // Counts a line feed handed out; the count wraps around instead of
    // overflowing.
    T counted(T u) {
        if (u == lineFeed) lines_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(lines_) + 1);
        return u;
    }
    // readUnit where no unit waits, or where something may be overridden.
    T readUnitRefilling();

    std::int32_t lines_ = 0;
    std::unique_ptr<T[]> readAhead_;
};

extern template class TextReader<char>;
extern template class TextReader<unsigned short>;
extern template class TextReader<ULong>;

}  // namespace RUZ

#endif
