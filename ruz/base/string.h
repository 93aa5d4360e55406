#ifndef RUZ_BASE_STRING_H
#define RUZ_BASE_STRING_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "ruz/base/iterator.h"
#include "ruz/base/object.h"

namespace RUZ {

template <class T>
class String;

// Storage for the objects of strings (not their blocks, which stay on malloc
// and realloc): each thread keeps a few freed objects of the size of a
// String to hand out again, since readers create and callers drop a string
// per line. Other sizes, and objects freed once the thread's store is gone,
// go to the global operator new and delete.
void* allocateStringObject(std::size_t size);
void freeStringObject(void* object, std::size_t size) noexcept;

// A position inside a string: unit `offset_` counted from the first unit that
// the target's data() returns.
template <class T>
class StringPtr : public Object {
public:
    StringPtr(const StringPtr<T>* target, unsigned offset) : target_(target), offset_(offset) {}
    virtual ~StringPtr() = default;

    virtual const T* data() const { return target_->data() + offset_; }
    virtual unsigned offset() const { return offset_; }
    virtual const T* dataAt(unsigned i) const { return target_->data() + offset_ + i; }

protected:
    StringPtr(const StringPtr&) = default;
    StringPtr& operator=(const StringPtr&) = default;

    const StringPtr<T>* target_;
    unsigned offset_;
};

// A range [offset_, end_) of a string's units; the type through which strings
// are passed to assign, append and the iterator.
template <class T>
class SubString : public StringPtr<T> {
public:
    SubString(const StringPtr<T>* target, unsigned offset, unsigned end)
        : StringPtr<T>(target, offset), end_(end) {}

    virtual unsigned length() const { return end_ - this->offset_; }
    virtual const T* endData() const { return this->target_->data() + end_; }

protected:
    SubString(const SubString&) = default;
    SubString& operator=(const SubString&) = default;

    unsigned end_;
};

// A growable string of code units: the content is units [offset_, end_) of an
// owned malloc block. Dropping units from the front moves only offset_, and
// appending reuses the freed front room before the block is ever enlarged.
// The block grows to exactly the size needed and never shrinks. Running out
// of memory throws std::bad_alloc; the string is then left as it was. A
// moved-from string is empty and has no block until it next grows.
template <class T>
class String : public SubString<T> {
public:
    static constexpr unsigned defaultCapacity = 10;

    String() : SubString<T>(this, 0, 0) { allocate(defaultCapacity); }

    String(const T* units, unsigned n) : SubString<T>(this, 0, 0) {
        if (units == nullptr) {
            allocate(defaultCapacity);
            return;
        }
        allocate(n);
        moveUnits(block_, units, n);
        this->end_ = n;
    }

    explicit String(const T* z) : String(z, zeroTerminatedLength(z)) {}

    String(const String& other) : String(other.data(), other.length()) {}

    String(String&& other) noexcept
        : SubString<T>(this, other.offset_, other.end_),
          block_(std::exchange(other.block_, nullptr)),
          capacityBytes_(std::exchange(other.capacityBytes_, 0)) {
        other.offset_ = other.end_ = 0;
    }

    String& operator=(const String& other) {
        if (this != &other) assign(other);
        return *this;
    }

    String& operator=(String&& other) noexcept {
        if (this != &other) {
            std::free(block_);
            block_ = std::exchange(other.block_, nullptr);
            capacityBytes_ = std::exchange(other.capacityBytes_, 0);
            this->offset_ = std::exchange(other.offset_, 0);
            this->end_ = std::exchange(other.end_, 0);
        }
        return *this;
    }

    ~String() override { std::free(block_); }

    static void* operator new(std::size_t size) { return allocateStringObject(size); }
    static void operator delete(void* object, std::size_t size) noexcept { freeStringObject(object, size); }
    // Placement, which the two above would hide, places as usual.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    const T* data() const override { return block_ + this->offset_; }
    unsigned offset() const override { return 0; }
    const T* dataAt(unsigned i) const override { return block_ + this->offset_ + i; }
    unsigned length() const override { return this->end_ - this->offset_; }
    const T* endData() const override { return block_ + this->end_; }

    // Units the block holds; the content may start after its front.
    unsigned capacity() const { return capacityBytes_ / sizeof(T); }
    // Index of the first content unit inside the block.
    unsigned blockOffset() const { return this->offset_; }

    void clear() { this->offset_ = this->end_ = 0; }

    void assign(const SubString<T>& s) {
        const unsigned n = s.length();
        reserve(n);
        moveUnits(block_, s.data(), n);
        this->offset_ = 0;
        this->end_ = n;
    }

    void assign(const T* z) { assign(z, zeroTerminatedLength(z)); }

    // Replaces the content with the n units at `units`, which must not lie
    // in this string's block; the block grows only when it holds fewer.
    void assign(const T* units, unsigned n) {
        reserve(n);
        moveUnits(block_, units, n);
        this->offset_ = 0;
        this->end_ = n;
    }

    void append(T u) {
        if (this->end_ < capacity()) {
            block_[this->end_++] = u;
        } else if (this->offset_ > 0) {
            slideTowardsFront(1);
            block_[this->end_ - 1] = u;
        } else {
            reserve(checkedSum(this->end_, 1));
            block_[this->end_++] = u;
        }
    }

    // `s` is read after any move or reallocation, so a string appended to
    // itself doubles.
    void append(const SubString<T>& s) {
        appendUnits(s.length(), [&s] { return s.data(); });
    }

    // Appends the n units at `units`, which must not lie in this string's
    // block; the block grows as for a substring of n units.
    void append(const T* units, unsigned n) {
        appendUnits(n, [units] { return units; });
    }

    // Appends the n units at `units`, which must not lie in this string's
    // block, leaving the string exactly as n calls of append(T) would: the
    // same content, capacity and offset, reached with at most one
    // reallocation and one move. Line reads, which add one unit at a time,
    // take whole stretches with it.
    void appendOneByOne(const T* units, unsigned n) {
        const unsigned room = capacity() - this->end_;
        if (n <= room) {
            moveUnits(block_ + this->end_, units, n);
            this->end_ += n;
            return;
        }
        // Single appends fill the room after the content, then slide the
        // content one unit towards the front while there is room there, then
        // grow the block by one unit each.
        const unsigned beyond = n - room;
        const unsigned slide = std::min(beyond, this->offset_);
        if (beyond > slide) reserve(checkedSum(capacity(), beyond - slide));
        const unsigned len = length();
        if (slide != 0) {
            std::memmove(block_ + this->offset_ - slide, block_ + this->offset_, bytes(len));
            this->offset_ -= slide;
        }
        moveUnits(block_ + this->offset_ + len, units, n);
        this->end_ = this->offset_ + len + n;
    }

    // Enlarges the block to exactly `units` units when it holds fewer, so that
    // a caller that knows how much it will append can grow it once. Appends
    // themselves keep growing the block to exactly the size they need.
    void reserve(unsigned units) {
        if (units <= capacity()) return;
        const std::size_t size = blockBytes(units);
        T* grown = static_cast<T*>(std::realloc(block_, size));
        if (grown == nullptr) throw std::bad_alloc();
        block_ = grown;
        capacityBytes_ = static_cast<unsigned>(size);
    }

    // Removes `count` units at content position `pos`, moving the shorter
    // side of the gap (the front on a tie). Out-of-range requests are clipped
    // or ignored; the result is always true.
    bool remove(unsigned pos, unsigned count) {
        const unsigned len = length();
        if (pos >= len || count == 0) return true;
        if (pos == 0 && count <= len) {
            this->offset_ += count;
        } else if (static_cast<unsigned long long>(pos) + count >= len) {
            this->end_ = this->offset_ + pos;
        } else {
            const unsigned tail = len - pos - count;
            T* content = block_ + this->offset_;
            if (pos <= tail) {
                std::memmove(content + count, content, bytes(pos));
                this->offset_ += count;
            } else {
                std::memmove(content + pos, content + pos + count, bytes(tail));
                this->end_ -= count;
            }
        }
        return true;
    }

    // A null text counts as empty.
    static unsigned zeroTerminatedLength(const T* z) {
        if (z == nullptr) return 0;
        unsigned n = 0;
        while (z[n] != T(0)) ++n;
        return n;
    }

private:
    static std::size_t bytes(unsigned units) { return std::size_t(units) * sizeof(T); }

    static unsigned checkedSum(unsigned a, unsigned b) {
        if (b > std::numeric_limits<unsigned>::max() - a) throw std::bad_alloc();
        return a + b;
    }

    // Copies n units, the places possibly overlapping. Nothing is touched for
    // n = 0, when a moved-from string (which has no block) may be either side.
    static void moveUnits(T* dest, const T* src, unsigned n) {
        if (n != 0) std::memmove(dest, src, bytes(n));
    }

    // A block of exactly `units` units (one byte when that is zero). The
    // capacity is the block's size in bytes, so the one byte of an empty
    // block holds one 8-bit unit.
    void allocate(unsigned units) {
        const std::size_t size = blockBytes(units);
        block_ = static_cast<T*>(std::malloc(size));
        if (block_ == nullptr) throw std::bad_alloc();
        capacityBytes_ = static_cast<unsigned>(size);
    }

    // The three append paths; `source` gives the units to copy and is asked
    // after any move or reallocation.
    template <class Source>
    void appendUnits(unsigned n, Source source) {
        // Strictly less, and strictly greater below: an append that would
        // just fill the block slides or grows it, as the contract says.
        if (static_cast<unsigned long long>(this->end_) + n < capacity()) {
            moveUnits(block_ + this->end_, source(), n);
            this->end_ += n;
        } else if (this->offset_ > n) {
            slideTowardsFront(n);
            moveUnits(block_ + this->end_ - n, source(), n);
        } else {
            reserve(checkedSum(this->end_, n));
            moveUnits(block_ + this->end_, source(), n);
            this->end_ += n;
        }
    }

    // Bytes of a block of `units` units; a block is never empty.
    static std::size_t blockBytes(unsigned units) {
        if (units > std::numeric_limits<unsigned>::max() / sizeof(T)) throw std::bad_alloc();
        return units == 0 ? 1 : bytes(units);
    }

    // Moves the content `n` units towards the front of the block; offset_
    // drops by n and end_ stays, leaving n free units at the content's end.
    void slideTowardsFront(unsigned n) {
        std::memmove(block_ + this->offset_ - n, block_ + this->offset_, bytes(length()));
        this->offset_ -= n;
    }

    T* block_ = nullptr;
    unsigned capacityBytes_ = 0;
};

// Walks the units of a substring. The subject's length and storage are read
// afresh at every step, so units appended to a string become visible and a
// string that shrinks invalidates positions past its new end.
template <class T>
class SubStringIterator : public Iterator<const T> {
public:
    explicit SubStringIterator(const SubString<T>& s) : subject_(&s), pos_(s.length() != 0 ? 1 : 0) {}

    const T* current() const override { return valid() ? subject_->data() + pos_ - 1 : nullptr; }

    const T* next() override {
        if (!valid()) return nullptr;
        return subject_->data() + pos_++ - 1;
    }

    const T* previous() override {
        if (!valid()) return nullptr;
        return subject_->data() + pos_-- - 1;
    }

    const T* first() override {
        pos_ = subject_->length() != 0 ? 1 : 0;
        return pos_ != 0 ? subject_->data() : nullptr;
    }

    const T* last() override {
        pos_ = subject_->length();
        return pos_ != 0 ? subject_->data() + pos_ - 1 : nullptr;
    }

    bool hasMore() const override { return valid(); }
    unsigned position() const override { return pos_; }

    // Moves n units forward at once, as n calls of next() would: not past
    // one beyond the last unit, and not at all when not on a unit.
    void skip(unsigned n) {
        if (!valid()) return;
        const unsigned past = subject_->length() + 1;
        pos_ = n < past - pos_ ? pos_ + n : past;
    }

private:
    bool valid() const { return pos_ >= 1 && pos_ <= subject_->length(); }

    const SubString<T>* subject_;
    unsigned pos_;
};

extern template class StringPtr<char>;
extern template class StringPtr<unsigned short>;
extern template class StringPtr<ULong>;
extern template class SubString<char>;
extern template class SubString<unsigned short>;
extern template class SubString<ULong>;
extern template class String<char>;
extern template class String<unsigned short>;
extern template class String<ULong>;
extern template class SubStringIterator<char>;
extern template class SubStringIterator<unsigned short>;
extern template class SubStringIterator<ULong>;

}  // namespace RUZ

#endif
