#ifndef RUZ_BASE_FILTER_H
#define RUZ_BASE_FILTER_H

#include <algorithm>
#include <memory>
#include <new>
#include <source_location>
#include <type_traits>

#include "ruz/base/exception.h"
#include "ruz/base/flow.h"

namespace RUZ {

// An input flow that forwards every read to an inner flow, which it never
// owns, closes or destroys. It is open while it has an inner flow.
// `unitKinds` are the widths it offers, `filterKinds` those it needs from
// the inner flow.
class IFilter : public IFlow {
public:
    IFilter(int unitKinds, int filterKinds, IFlow* inner);

    // Disconnects; the inner flow stays open for its owner.
    bool close() override;
    bool isOpen() const override;
    // Rewinds the filter, then answers whether the inner flow rewound.
    bool rewind() override;
    // Whether the whole chain below can serve one of the needed widths.
    bool isReady() const override;
    char read8() override;
    unsigned short read16() override;
    ULong read32() override;
    // One block call on the inner flow.
    void readBlock8(unsigned n, char* dest, unsigned& got) override;
    void readBlock16(unsigned n, unsigned short* dest, unsigned& got) override;
    void readBlock32(unsigned n, ULong* dest, unsigned& got) override;

    // Connects to `f` (disconnects for null) without closing the previous
    // inner flow; the filter is at its start either way.
    virtual void attach(IFlow* f);
    virtual int filterKinds() const;
    // The needed widths that the inner flow offers; 0 when not connected.
    virtual int effectiveKinds() const;

protected:
    // isOpen() of this class, for callers that know it is not overridden.
    bool hasInner() const { return inner_ != nullptr; }
    IFlow* innerFlow() const { return inner_; }

    // The forwarding every read of this filter does, for one width; typed
    // filters call it for their own width without a virtual call.
    template <CodeUnit T>
    T readInner() {
        requireInner();
        const T u = flowRead<T>(*inner_);
        setAtStart(false);
        return u;
    }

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

// An output flow that forwards every write to an inner flow, which it never
// owns, closes or destroys. It is open while it has an inner flow.
class OFilter : public OFlow {
public:
    OFilter(int unitKinds, int filterKinds, OFlow* inner);

    // Disconnects; the inner flow stays open for its owner.
    bool close() override;
    bool isOpen() const override;
    // Rewinds the filter, then answers whether the inner flow rewound.
    bool rewind() override;
    bool isReady() const override;
    void flush() override;
    void write8(char u) override;
    void write16(unsigned short u) override;
    void write32(ULong u) override;
    // One block call on the inner flow.
    void writeBlock8(unsigned n, const char* src, unsigned& done) override;
    void writeBlock16(unsigned n, const unsigned short* src, unsigned& done) override;
    void writeBlock32(unsigned n, const ULong* src, unsigned& done) override;

    // Connects to `f` (disconnects for null) without closing the previous
    // inner flow; at start when connecting, not when disconnecting.
    virtual void attach(OFlow* f);

protected:
    // The forwarding every write of this filter does, for one width.
    template <CodeUnit T>
    void writeInner(T u) {
        requireInner();
        flowWrite<T>(*inner_, u);
        setAtStart(false);
    }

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

// Raised by the typed filters for the widths other than their own.
[[noreturn]] inline void refuseFilterWidth(std::source_location at = std::source_location::current()) {
    raiseIO(SourceFile::filter, IOException::Unsupported, at);
}

// An input filter fixed to units of type T; reads of the other two widths
// raise Unsupported.
template <CodeUnit T>
class TIFilter : public IFilter {
public:
    TIFilter(int filterKinds, IFlow* inner) : IFilter(unitKind<T>(), filterKinds, inner) {}

    char read8() override {
        if constexpr (std::is_same_v<T, char>) return IFilter::read8();
        else refuseFilterWidth();
    }
    unsigned short read16() override {
        if constexpr (std::is_same_v<T, unsigned short>) return IFilter::read16();
        else refuseFilterWidth();
    }
    ULong read32() override {
        if constexpr (std::is_same_v<T, ULong>) return IFilter::read32();
        else refuseFilterWidth();
    }
    void readBlock8(unsigned n, char* dest, unsigned& got) override {
        if constexpr (std::is_same_v<T, char>) IFilter::readBlock8(n, dest, got);
        else refuseFilterWidth();
    }
    void readBlock16(unsigned n, unsigned short* dest, unsigned& got) override {
        if constexpr (std::is_same_v<T, unsigned short>) IFilter::readBlock16(n, dest, got);
        else refuseFilterWidth();
    }
    void readBlock32(unsigned n, ULong* dest, unsigned& got) override {
        if constexpr (std::is_same_v<T, ULong>) IFilter::readBlock32(n, dest, got);
        else refuseFilterWidth();
    }

    virtual T readUnit() { return this->template readInner<T>(); }
    virtual void readUnits(unsigned n, T* dest, unsigned& got) {
        this->template readBlockInner<T>(n, dest, got);
    }
};

// An output filter fixed to units of type T; writes of the other two widths
// raise Unsupported.
template <CodeUnit T>
class TOFilter : public OFilter {
public:
    TOFilter(int filterKinds, OFlow* inner) : OFilter(unitKind<T>(), filterKinds, inner) {}

    void write8(char u) override {
        if constexpr (std::is_same_v<T, char>) OFilter::write8(u);
        else refuseFilterWidth();
    }
    void write16(unsigned short u) override {
        if constexpr (std::is_same_v<T, unsigned short>) OFilter::write16(u);
        else refuseFilterWidth();
    }
    void write32(ULong u) override {
        if constexpr (std::is_same_v<T, ULong>) OFilter::write32(u);
        else refuseFilterWidth();
    }
    void writeBlock8(unsigned n, const char* src, unsigned& done) override {
        if constexpr (std::is_same_v<T, char>) OFilter::writeBlock8(n, src, done);
        else refuseFilterWidth();
    }
    void writeBlock16(unsigned n, const unsigned short* src, unsigned& done) override {
        if constexpr (std::is_same_v<T, unsigned short>) OFilter::writeBlock16(n, src, done);
        else refuseFilterWidth();
    }
    void writeBlock32(unsigned n, const ULong* src, unsigned& done) override {
        if constexpr (std::is_same_v<T, ULong>) OFilter::writeBlock32(n, src, done);
        else refuseFilterWidth();
    }

    virtual void writeUnit(T u) { this->template writeInner<T>(u); }
    virtual void writeUnits(unsigned n, const T* src, unsigned& done) {
        this->template writeBlockInner<T>(n, src, done);
    }
};

// A typed input filter to which read units can be given back. Single-unit
// reads of its width take the most recently pushed-back unit first; block
// reads go to the inner flow directly and leave pushed-back units waiting.
//
// The stack grows downward from the end of its array: the waiting units lie
// in the order they will be read, so that a derived class can hand out or
// take in a whole stretch of them at once.
template <CodeUnit T>
class PushbackIFilter : public TIFilter<T> {
public:
    static constexpr unsigned initialCapacity = 16;

    explicit PushbackIFilter(IFlow* inner)
        : TIFilter<T>(unitKind<T>(), inner), buffer_(std::make_unique<T[]>(initialCapacity)) {}

    // Discards the pushed-back units, also when not connected.
    bool rewind() override {
        top_ = capacity_;
        return IFilter::rewind();
    }
    char read8() override {
        if constexpr (std::is_same_v<T, char>) return takeUnit();
        else return TIFilter<T>::read8();
    }
    unsigned short read16() override {
        if constexpr (std::is_same_v<T, unsigned short>) return takeUnit();
        else return TIFilter<T>::read16();
    }
    ULong read32() override {
        if constexpr (std::is_same_v<T, ULong>) return takeUnit();
        else return TIFilter<T>::read32();
    }
    T readUnit() override { return takeUnit(); }

    using IFlow::readLine;
    // A line read through the single-unit read of width T, which takes the
    // waiting units first and neither refills a read-ahead nor counts lines.
    // On a PushbackIFilter<T> or TextReader<T> itself (not a derived class)
    // the waiting units are taken in one stretch, and the rest of the line
    // comes from the inner flow's own line read where every flow down the
    // chain is one of the library's whose line read is the unit-by-unit one
    // made fast (linesReadUnitByUnit): the same units, results and states.
    bool readLine(String<T>& s, bool append) override;

    // Pushes `u` to be read next. Needs no inner flow. The stack doubles when
    // full; if that allocation fails, std::bad_alloc leaves it unchanged.
    virtual void pushBack(T u) {
        if (top_ == 0) grow();
        buffer_[--top_] = u;
    }

    unsigned pushedBackCount() const { return capacity_ - top_; }
    unsigned pushBackCapacity() const { return capacity_; }

protected:
    // The waiting units, pushedBackCount() of them, in reading order.
    const T* waitingUnits() const { return buffer_.get() + top_; }

    // Takes the next n waiting units off the stack (n <= pushedBackCount()).
    void dropWaiting(unsigned n) { top_ += n; }

    // Pushes the n units at `units` so that units[0] is read first: the same
    // stack, capacity included, as pushing units[n-1] down to units[0] one by
    // one, without the per-unit calls.
    void pushBackBlock(const T* units, unsigned n) {
        while (top_ < n) grow();
        top_ -= n;
        std::copy_n(units, n, buffer_.get() + top_);
    }

    // Where a block of up to n units can be read straight into the stack: a
    // place in the array, when the stack is empty and holds n units without
    // growing; null otherwise. takeBlockRead then makes the units read there
    // the waiting units.
    T* blockRoom(unsigned n) {
        return top_ == capacity_ && n <= capacity_ ? buffer_.get() + capacity_ - n : nullptr;
    }

    // Makes the first `got` of the n units read into blockRoom(n) the waiting
    // units, the first of them on top.
    void takeBlockRead(unsigned n, unsigned got) {
        T* room = buffer_.get() + capacity_ - n;
        top_ = capacity_ - got;
        if (got < n) std::copy_backward(room, room + got, buffer_.get() + capacity_);
    }

    // Takes the unit on top; the caller has checked that there is one.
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
