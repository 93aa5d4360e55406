#ifndef RUZ_BASE_FILTER_H
#define RUZ_BASE_FILTER_H

#include <algorithm>
#include <memory>
#include <new>
#include <source_location>
#include <type_traits>

#include "ruz/base/exception.h"
#include "ruz/base/flow.h"

/// @file
/// Filters: flows that stand on an inner flow and forward to it (IFilter,
/// OFilter), their typed layers fixed to one unit width (TIFilter, TOFilter),
/// and the input filter to which read units can be given back
/// (PushbackIFilter), on which the text reader is built.

namespace RUZ {

/// An input flow that forwards every read to an inner flow, which it never
/// owns, closes or destroys. It is open while it has an inner flow.
/// `unitKinds` are the widths it offers, `filterKinds` those it needs from
/// the inner flow.
///
/// Filters stack into chains (a text reader over a push-back filter over a
/// file flow). The caller keeps the inner flow alive as long as the filter is
/// connected to it. Reads without an inner flow raise IOException code
/// InputNotConnected (from "ruz/base/filter"); every exception of the inner
/// flow passes on unchanged, leaving the filter's at-start state as it was.
/// Line reads keep the IFlow default and so read through the filter's own
/// single-unit reads.
class IFilter : public IFlow {
public:
    /// A filter over `inner`, which is kept but not owned; not connected (not
    /// open) when `inner` is null.
    IFilter(int unitKinds, int filterKinds, IFlow* inner);

    /// Disconnects; the inner flow stays open for its owner.
    /// @return True when the filter was connected, false otherwise.
    bool close() override;
    /// Whether the filter has an inner flow.
    bool isOpen() const override;
    /// Rewinds the filter, then answers whether the inner flow rewound; false
    /// without an inner flow.
    bool rewind() override;
    /// Whether the whole chain below can serve one of the needed widths: the
    /// filter is connected, its inner flow offers one of them (effectiveKinds())
    /// and is ready itself.
    bool isReady() const override;

    /// @name Forwarded reads
    /// Each is the same read of the inner flow, with its result; the filter is
    /// no longer at its start afterwards. A block read is one block call on the
    /// inner flow, not a loop of single units.
    /// @throws RUZ::IOException InputNotConnected without an inner flow;
    ///         whatever the inner flow raises, unchanged.
    ///@{

    /// The inner flow's next 8-bit unit.
    char read8() override;
    /// The inner flow's next 16-bit unit.
    unsigned short read16() override;
    /// The inner flow's next 32-bit unit.
    ULong read32() override;
    /// The inner flow's block read of 8-bit units.
    void readBlock8(unsigned n, char* dest, unsigned& got) override;
    /// The inner flow's block read of 16-bit units.
    void readBlock16(unsigned n, unsigned short* dest, unsigned& got) override;
    /// The inner flow's block read of 32-bit units.
    void readBlock32(unsigned n, ULong* dest, unsigned& got) override;
    ///@}

    /// Connects to `f` (disconnects for null) without closing the previous
    /// inner flow; the filter is at its start either way. `f` is kept, not
    /// owned.
    virtual void attach(IFlow* f);
    /// The widths the filter needs from its inner flow, as given at construction.
    virtual int filterKinds() const;
    /// The needed widths that the inner flow offers; 0 when not connected.
    virtual int effectiveKinds() const;

protected:
    /// isOpen() of this class, for callers that know it is not overridden.
    bool hasInner() const { return inner_ != nullptr; }
    /// The inner flow, null when not connected; still owned by the caller.
    IFlow* innerFlow() const { return inner_; }

    /// The forwarding every read of this filter does, for one width; typed
    /// filters call it for their own width without a virtual call.
    /// @throws RUZ::IOException InputNotConnected without an inner flow;
    ///         whatever the inner flow raises, unchanged.
    template <CodeUnit T>
    T readInner() {
        requireInner();
        const T u = flowRead<T>(*inner_);
        setAtStart(false);
        return u;
    }

    /// The forwarding every block read of this filter does, for one width.
    /// @throws RUZ::IOException InputNotConnected without an inner flow;
    ///         whatever the inner flow raises, unchanged.
    template <CodeUnit T>
    void readBlockInner(unsigned n, T* dest, unsigned& got) {
        requireInner();
        flowReadBlock<T>(*inner_, n, dest, got);
        setAtStart(false);
    }

private:
    void requireInner() const;

    IFlow* inner_;
    int filterKinds_;
};

/// An output flow that forwards every write to an inner flow, which it never
/// owns, closes or destroys. It is open while it has an inner flow.
///
/// `unitKinds` are the widths it offers, `filterKinds` those it needs from the
/// inner flow. The caller keeps the inner flow alive as long as the filter is
/// connected to it. Writes and flushes without an inner flow raise IOException
/// code OutputNotConnected (from "ruz/base/filter"); every exception of the
/// inner flow passes on unchanged. Text and string writes keep the OFlow
/// default and so write through the filter's own block writes.
class OFilter : public OFlow {
public:
    /// A filter over `inner`, which is kept but not owned; not connected (not
    /// open) when `inner` is null.
    OFilter(int unitKinds, int filterKinds, OFlow* inner);

    /// Disconnects; the inner flow stays open for its owner.
    /// @return True when the filter was connected, false otherwise.
    bool close() override;
    /// Whether the filter has an inner flow.
    bool isOpen() const override;
    /// Rewinds the filter, then answers whether the inner flow rewound; false
    /// without an inner flow.
    bool rewind() override;
    /// Whether the whole chain below can take one of the needed widths: the
    /// filter is connected, its inner flow offers one of them and is ready
    /// itself.
    bool isReady() const override;
    /// Flushes the inner flow; the at-start state is not touched.
    /// @throws RUZ::IOException OutputNotConnected without an inner flow;
    ///         whatever the inner flow's flush raises, unchanged.
    void flush() override;

    /// @name Forwarded writes
    /// Each is the same write of the inner flow; the filter is no longer at its
    /// start afterwards. A block write is one block call on the inner flow, not
    /// a loop of single units, and `done` is what the inner flow set.
    /// @throws RUZ::IOException OutputNotConnected without an inner flow;
    ///         whatever the inner flow raises, unchanged.
    ///@{

    /// Writes one 8-bit unit to the inner flow.
    void write8(char u) override;
    /// Writes one 16-bit unit to the inner flow.
    void write16(unsigned short u) override;
    /// Writes one 32-bit unit to the inner flow.
    void write32(ULong u) override;
    /// The inner flow's block write of 8-bit units.
    void writeBlock8(unsigned n, const char* src, unsigned& done) override;
    /// The inner flow's block write of 16-bit units.
    void writeBlock16(unsigned n, const unsigned short* src, unsigned& done) override;
    /// The inner flow's block write of 32-bit units.
    void writeBlock32(unsigned n, const ULong* src, unsigned& done) override;
    ///@}

    /// Connects to `f` (disconnects for null) without closing the previous
    /// inner flow; at start when connecting, not when disconnecting. `f` is
    /// kept, not owned.
    virtual void attach(OFlow* f);

protected:
    /// The forwarding every write of this filter does, for one width.
    /// @throws RUZ::IOException OutputNotConnected without an inner flow;
    ///         whatever the inner flow raises, unchanged.
    template <CodeUnit T>
    void writeInner(T u) {
        requireInner();
        flowWrite<T>(*inner_, u);
        setAtStart(false);
    }

    /// The forwarding every block write of this filter does, for one width.
    /// @throws RUZ::IOException OutputNotConnected without an inner flow;
    ///         whatever the inner flow raises, unchanged.
    template <CodeUnit T>
    void writeBlockInner(unsigned n, const T* src, unsigned& done) {
        requireInner();
        flowWriteBlock<T>(*inner_, n, src, done);
        setAtStart(false);
    }

private:
    void requireInner() const;

    OFlow* inner_;
    int filterKinds_;
};

/// Raised by the typed filters for the widths other than their own.
/// @throws RUZ::IOException always: Unsupported from "ruz/base/filter", at the
///         line of the call site `at`.
[[noreturn]] inline void refuseFilterWidth(std::source_location at = std::source_location::current()) {
    raiseIO(SourceFile::filter, IOException::Unsupported, at);
}

/// An input filter fixed to units of type T; reads of the other two widths
/// raise Unsupported.
///
/// It offers the one width of T (unitKind<T>()) and adds readUnit() and
/// readUnits(), the reads of that width under one name for all three widths.
/// Like every filter it never owns its inner flow.
template <CodeUnit T>
class TIFilter : public IFilter {
public:
    /// A filter of width T over `inner` (kept, not owned; null leaves it not
    /// connected) that needs the widths `filterKinds` from it.
    TIFilter(int filterKinds, IFlow* inner) : IFilter(unitKind<T>(), filterKinds, inner) {}

    /// @name Reads of the three widths
    /// Those of width T forward to the inner flow as IFilter's do; those of
    /// the two other widths refuse.
    /// @throws RUZ::IOException Unsupported (from "ruz/base/filter") for the
    ///         two widths other than T; InputNotConnected without an inner
    ///         flow; whatever the inner flow raises, unchanged.
    ///@{

    /// The next 8-bit unit, when T is `char`.
    char read8() override {
        if constexpr (std::is_same_v<T, char>) return IFilter::read8();
        else refuseFilterWidth();
    }
    /// The next 16-bit unit, when T is `unsigned short`.
    unsigned short read16() override {
        if constexpr (std::is_same_v<T, unsigned short>) return IFilter::read16();
        else refuseFilterWidth();
    }
    /// The next 32-bit unit, when T is ULong.
    ULong read32() override {
        if constexpr (std::is_same_v<T, ULong>) return IFilter::read32();
        else refuseFilterWidth();
    }
    /// A block of 8-bit units, when T is `char`.
    void readBlock8(unsigned n, char* dest, unsigned& got) override {
        if constexpr (std::is_same_v<T, char>) IFilter::readBlock8(n, dest, got);
        else refuseFilterWidth();
    }
    /// A block of 16-bit units, when T is `unsigned short`.
    void readBlock16(unsigned n, unsigned short* dest, unsigned& got) override {
        if constexpr (std::is_same_v<T, unsigned short>) IFilter::readBlock16(n, dest, got);
        else refuseFilterWidth();
    }
    /// A block of 32-bit units, when T is ULong.
    void readBlock32(unsigned n, ULong* dest, unsigned& got) override {
        if constexpr (std::is_same_v<T, ULong>) IFilter::readBlock32(n, dest, got);
        else refuseFilterWidth();
    }
    ///@}

    /// Reads one unit of width T from the inner flow.
    /// @throws RUZ::IOException InputNotConnected without an inner flow;
    ///         whatever the inner flow raises (EndOfFlow at its end), unchanged.
    virtual T readUnit() { return this->template readInner<T>(); }
    /// The inner flow's block read of width T: up to n units into `dest`, `got`
    /// counting those stored.
    /// @throws RUZ::IOException InputNotConnected without an inner flow;
    ///         whatever the inner flow's block read raises, unchanged.
    virtual void readUnits(unsigned n, T* dest, unsigned& got) {
        this->template readBlockInner<T>(n, dest, got);
    }
};

/// An output filter fixed to units of type T; writes of the other two widths
/// raise Unsupported.
///
/// It offers the one width of T (unitKind<T>()) and adds writeUnit() and
/// writeUnits(), the writes of that width under one name for all three
/// widths. The text writer is one. Like every filter it never owns its inner
/// flow.
template <CodeUnit T>
class TOFilter : public OFilter {
public:
    /// A filter of width T over `inner` (kept, not owned; null leaves it not
    /// connected) that needs the widths `filterKinds` from it.
    TOFilter(int filterKinds, OFlow* inner) : OFilter(unitKind<T>(), filterKinds, inner) {}

    /// @name Writes of the three widths
    /// Those of width T forward to the inner flow as OFilter's do; those of
    /// the two other widths refuse.
    /// @throws RUZ::IOException Unsupported (from "ruz/base/filter") for the
    ///         two widths other than T; OutputNotConnected without an inner
    ///         flow; whatever the inner flow raises, unchanged.
    ///@{

    /// Writes one 8-bit unit, when T is `char`.
    void write8(char u) override {
        if constexpr (std::is_same_v<T, char>) OFilter::write8(u);
        else refuseFilterWidth();
    }
    /// Writes one 16-bit unit, when T is `unsigned short`.
    void write16(unsigned short u) override {
        if constexpr (std::is_same_v<T, unsigned short>) OFilter::write16(u);
        else refuseFilterWidth();
    }
    /// Writes one 32-bit unit, when T is ULong.
    void write32(ULong u) override {
        if constexpr (std::is_same_v<T, ULong>) OFilter::write32(u);
        else refuseFilterWidth();
    }
    /// Writes a block of 8-bit units, when T is `char`.
    void writeBlock8(unsigned n, const char* src, unsigned& done) override {
        if constexpr (std::is_same_v<T, char>) OFilter::writeBlock8(n, src, done);
        else refuseFilterWidth();
    }
    /// Writes a block of 16-bit units, when T is `unsigned short`.
    void writeBlock16(unsigned n, const unsigned short* src, unsigned& done) override {
        if constexpr (std::is_same_v<T, unsigned short>) OFilter::writeBlock16(n, src, done);
        else refuseFilterWidth();
    }
    /// Writes a block of 32-bit units, when T is ULong.
    void writeBlock32(unsigned n, const ULong* src, unsigned& done) override {
        if constexpr (std::is_same_v<T, ULong>) OFilter::writeBlock32(n, src, done);
        else refuseFilterWidth();
    }
    ///@}

    /// Writes one unit of width T to the inner flow.
    /// @throws RUZ::IOException OutputNotConnected without an inner flow;
    ///         whatever the inner flow raises, unchanged.
    virtual void writeUnit(T u) { this->template writeInner<T>(u); }
    /// The inner flow's block write of width T: the n units at `src`, `done`
    /// counting those written.
    /// @throws RUZ::IOException OutputNotConnected without an inner flow;
    ///         whatever the inner flow's block write raises, unchanged.
    virtual void writeUnits(unsigned n, const T* src, unsigned& done) {
        this->template writeBlockInner<T>(n, src, done);
    }
};

/// A typed input filter to which read units can be given back. Single-unit
/// reads of its width take the most recently pushed-back unit first; block
/// reads go to the inner flow directly and leave pushed-back units waiting.
///
/// The stack grows downward from the end of its array: the waiting units lie
/// in the order they will be read, so that a derived class can hand out or
/// take in a whole stretch of them at once.
///
/// The filter owns its stack and frees it on destruction; it never owns its
/// inner flow. It needs the width T from the inner flow and offers only T. The
/// text reader is a PushbackIFilter.
template <CodeUnit T>
class PushbackIFilter : public TIFilter<T> {
public:
    /// The number of units the stack holds when the filter is made; it doubles
    /// when full and never shrinks.
    static constexpr unsigned initialCapacity = 16;

    /// A push-back filter over `inner` (kept, not owned; null leaves it not
    /// connected) with an empty stack.
    /// @throws std::bad_alloc when the stack cannot be allocated.
    explicit PushbackIFilter(IFlow* inner)
        : TIFilter<T>(unitKind<T>(), inner), buffer_(std::make_unique<T[]>(initialCapacity)) {}

    /// Discards the pushed-back units, also when not connected, then rewinds
    /// as IFilter::rewind() does: false without an inner flow, otherwise
    /// whether the inner flow rewound.
    bool rewind() override {
        top_ = capacity_;
        return IFilter::rewind();
    }
    /// @name Single-unit reads
    /// The read of width T takes the most recently pushed-back unit when one
    /// waits (the at-start state unchanged), otherwise the inner flow's next
    /// unit; the reads of the two other widths refuse as TIFilter's do.
    /// @throws RUZ::IOException InputNotConnected without an inner flow, even
    ///         with units waiting; Unsupported for the two widths other than T;
    ///         whatever the inner flow raises (EndOfFlow at its end), unchanged.
    ///@{

    /// The next 8-bit unit, when T is `char`.
    char read8() override {
        if constexpr (std::is_same_v<T, char>) return takeUnit();
        else return TIFilter<T>::read8();
    }
    /// The next 16-bit unit, when T is `unsigned short`.
    unsigned short read16() override {
        if constexpr (std::is_same_v<T, unsigned short>) return takeUnit();
        else return TIFilter<T>::read16();
    }
    /// The next 32-bit unit, when T is ULong.
    ULong read32() override {
        if constexpr (std::is_same_v<T, ULong>) return takeUnit();
        else return TIFilter<T>::read32();
    }
    /// The unit of width T, taken as read8() and its kin take it.
    T readUnit() override { return takeUnit(); }
    ///@}

    /// The line reads of the two widths other than T, as IFlow has them: they
    /// read through the refused single-unit reads and so raise Unsupported.
    using IFlow::readLine;
    /// A line read through the single-unit read of width T, which takes the
    /// waiting units first and neither refills a read-ahead nor counts lines.
    /// On a PushbackIFilter<T> or TextReader<T> itself (not a derived class)
    /// the waiting units are taken in one stretch, and the rest of the line
    /// comes from the inner flow's own line read where every flow down the
    /// chain is one of the library's whose line read is the unit-by-unit one
    /// made fast: the same units, results and states.
    /// @return True exactly when the end of the flow was met.
    /// @throws RUZ::IOException InputNotConnected without an inner flow; any
    ///         code but EndOfFlow that the inner flow raises, unchanged.
    /// @throws std::bad_alloc when `s` cannot grow.
    bool readLine(String<T>& s, bool append) override;

    /// Pushes `u` to be read next. Needs no inner flow and leaves the at-start
    /// state alone. The stack doubles when full; if that allocation fails,
    /// std::bad_alloc leaves it unchanged.
    virtual void pushBack(T u) {
        if (top_ == 0) grow();
        buffer_[--top_] = u;
    }

    /// The number of units pushed back and not yet read again.
    unsigned pushedBackCount() const { return capacity_ - top_; }
    /// The number of units the stack holds before it must grow.
    unsigned pushBackCapacity() const { return capacity_; }

protected:
    /// The waiting units, pushedBackCount() of them, in reading order. The
    /// pointer is into the filter's own stack and is valid until the stack
    /// next changes.
    const T* waitingUnits() const { return buffer_.get() + top_; }

    /// Takes the next n waiting units off the stack (n <= pushedBackCount()).
    void dropWaiting(unsigned n) { top_ += n; }

    /// Pushes the n units at `units` so that units[0] is read first: the same
    /// stack, capacity included, as pushing units[n-1] down to units[0] one by
    /// one, without the per-unit calls. The units are copied.
    /// @throws std::bad_alloc when the stack cannot grow; the waiting units
    ///         are then unchanged.
    void pushBackBlock(const T* units, unsigned n) {
        while (top_ < n) grow();
        top_ -= n;
        std::copy_n(units, n, buffer_.get() + top_);
    }

    /// Where a block of up to n units can be read straight into the stack: a
    /// place in the array, when the stack is empty and holds n units without
    /// growing; null otherwise. takeBlockRead() then makes the units read there
    /// the waiting units.
    T* blockRoom(unsigned n) {
        return top_ == capacity_ && n <= capacity_ ? buffer_.get() + capacity_ - n : nullptr;
    }

    /// Makes the first `got` of the n units read into blockRoom(n) the waiting
    /// units, the first of them on top.
    void takeBlockRead(unsigned n, unsigned got) {
        T* room = buffer_.get() + capacity_ - n;
        top_ = capacity_ - got;
        if (got < n) std::copy_backward(room, room + got, buffer_.get() + capacity_);
    }

    /// Takes the unit on top; the caller has checked that there is one.
    T popWaiting() { return buffer_[top_++]; }

private:
    // Whether `flow` is a FileIFlow or StringIFlow<T>, or a PushbackIFilter<T>
    // or TextReader<T> over such a chain, each of exactly that type: then its
    // line read of width T answers and consumes what reading it unit by unit
    // does, and runs no code but the library's. `depth` bounds the walk down
    // a chain that loops.
    static bool linesReadUnitByUnit(const IFlow& flow, unsigned depth = 0);

    T takeUnit() {
        if (!this->isOpen()) raiseIO(SourceFile::filter, IOException::InputNotConnected);
        if (top_ != capacity_) return popWaiting();
        return this->template readInner<T>();
    }

    // Doubles the array; the waiting units keep their place at its end.
    void grow() {
        if (capacity_ > ~0u / 2) throw std::bad_alloc();
        const unsigned count = pushedBackCount();
        auto grown = std::make_unique_for_overwrite<T[]>(2 * capacity_);
        std::copy_n(buffer_.get() + top_, count, grown.get() + 2 * capacity_ - count);
        buffer_ = std::move(grown);
        capacity_ *= 2;
        top_ = capacity_ - count;
    }

    std::unique_ptr<T[]> buffer_;
    unsigned capacity_ = initialCapacity;
    // Index of the unit on top; the stack is empty when it equals capacity_.
    unsigned top_ = initialCapacity;
};

extern template class TIFilter<char>;
extern template class TIFilter<unsigned short>;
extern template class TIFilter<ULong>;
extern template class TOFilter<char>;
extern template class TOFilter<unsigned short>;
extern template class TOFilter<ULong>;
extern template class PushbackIFilter<char>;
extern template class PushbackIFilter<unsigned short>;
extern template class PushbackIFilter<ULong>;

}  // namespace RUZ

#endif
