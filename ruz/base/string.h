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

/// Storage for the objects of strings (not their blocks, which stay on malloc
/// and realloc).
///
/// Each thread keeps a few freed objects of the size of a String to hand out
/// again, since readers create and callers drop a string per line. Other
/// sizes, and objects freed once the thread's store is gone, go to the global
/// operator new and delete. String's own operator new calls it; programs do
/// not.
/// @throws std::bad_alloc when no memory is left.
void* allocateStringObject(std::size_t size);
/// Gives back an object that allocateStringObject handed out, with the same
/// size; String's own operator delete calls it.
void freeStringObject(void* object, std::size_t size) noexcept;

/// A position inside a string: unit `offset_` counted from the first unit that
/// the target's data() returns.
///
/// It borrows its target and owns nothing; the target must outlive it. The
/// string classes are templates over the code unit, instantiated for `char`,
/// `unsigned short` and ULong (8, 16 and 32 bits). No operation interprets
/// unit values, and none appends a terminating zero.
template <class T>
class StringPtr : public Object {
public:
    /// The position `offset` units after the first unit of `target`, which
    /// is borrowed.
    StringPtr(const StringPtr<T>* target, unsigned offset) : target_(target), offset_(offset) {}
    /// Frees nothing: a position owns nothing.
    virtual ~StringPtr() = default;

    /// The unit at the position: the target's data() plus the offset.
    virtual const T* data() const { return target_->data() + offset_; }
    /// The offset from the target's first unit.
    virtual unsigned offset() const { return offset_; }
    /// The unit `i` units after the position.
    virtual const T* dataAt(unsigned i) const { return target_->data() + offset_ + i; }

protected:
    /// Copied only as part of a derived object.
    StringPtr(const StringPtr&) = default;
    /// Assigned only as part of a derived object.
    StringPtr& operator=(const StringPtr&) = default;

    const StringPtr<T>* target_;  ///< The string whose units it designates (not owned).
    unsigned offset_;             ///< The designated unit's index from the target's data().
};

/// A range [offset_, end_) of a string's units; the type through which strings
/// are passed to assign, append and the iterator.
///
/// The only concrete substring in the library is String itself; a
/// SubString parameter takes any String.
template <class T>
class SubString : public StringPtr<T> {
public:
    /// The units [offset, end) counted from the first unit of `target`, which
    /// is borrowed.
    SubString(const StringPtr<T>* target, unsigned offset, unsigned end)
        : StringPtr<T>(target, offset), end_(end) {}

    /// The number of units in the range.
    virtual unsigned length() const { return end_ - this->offset_; }
    /// One past the last unit of the range.
    virtual const T* endData() const { return this->target_->data() + end_; }

protected:
    /// Copied only as part of a derived object.
    SubString(const SubString&) = default;
    /// Assigned only as part of a derived object.
    SubString& operator=(const SubString&) = default;

    unsigned end_;  ///< The index one past the range's last unit.
};

/// A growable string of code units: the content is units [offset_, end_) of an
/// owned malloc block.
///
/// Dropping units from the front moves only offset_, and appending reuses the
/// freed front room before the block is ever enlarged. The block grows to
/// exactly the size needed and never shrinks. Running out of memory throws
/// std::bad_alloc; the string is then left as it was. A moved-from string is
/// empty and has no block until it next grows. Nothing else throws: positions
/// and counts out of range are clipped or ignored.
///
/// Every string owns its block; nothing is shared or copied on write. The
/// reader's results and the formatter's expansions are new strings that the
/// caller owns. Callers read the content as `data()[0 .. length() - 1]`.
///
/// @tparam T the code unit: `char`, `unsigned short` or ULong.
template <class T>
class String : public SubString<T> {
public:
    /// The capacity in units of a string made empty.
    static constexpr unsigned defaultCapacity = 10;

    /// An empty string with a block of defaultCapacity units.
    /// @throws std::bad_alloc when the block cannot be allocated.
    String() : SubString<T>(this, 0, 0) { allocate(defaultCapacity); }

    /// A copy of the `n` units at `units`, in a block of exactly `n` units;
    /// an empty string as String() when `units` is null.
    /// @throws std::bad_alloc when the block cannot be allocated.
    String(const T* units, unsigned n) : SubString<T>(this, 0, 0) {
        if (units == nullptr) {
            allocate(defaultCapacity);
            return;
        }
        allocate(n);
        moveUnits(block_, units, n);
        this->end_ = n;
    }

    /// A copy of the units of `z` before its first 0 unit, which is not
    /// stored; as String() when `z` is null.
    /// @throws std::bad_alloc when the block cannot be allocated.
    explicit String(const T* z) : String(z, zeroTerminatedLength(z)) {}

    /// A copy of the content of `other`, in a block of exactly its length.
    /// @throws std::bad_alloc when the block cannot be allocated.
    String(const String& other) : String(other.data(), other.length()) {}

    /// Takes over the block of `other`, which is left empty without a block.
    String(String&& other) noexcept
        : SubString<T>(this, other.offset_, other.end_),
          block_(std::exchange(other.block_, nullptr)),
          capacityBytes_(std::exchange(other.capacityBytes_, 0)) {
        other.offset_ = other.end_ = 0;
    }

    /// Replaces the content with a copy of that of `other`, as assign does.
    /// @throws std::bad_alloc when the block cannot grow.
    String& operator=(const String& other) {
        if (this != &other) assign(other);
        return *this;
    }

    /// Frees this string's block and takes over that of `other`, which is
    /// left empty without a block.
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

    /// Frees the block.
    ~String() override { std::free(block_); }

    /// Takes the object's memory from allocateStringObject.
    /// @throws std::bad_alloc when no memory is left.
    static void* operator new(std::size_t size) { return allocateStringObject(size); }
    /// Gives the object's memory back through freeStringObject.
    static void operator delete(void* object, std::size_t size) noexcept { freeStringObject(object, size); }
    /// Placement, which the two above would hide, places as usual.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    /// The placement form's counterpart; it frees nothing.
    static void operator delete(void*, void*) noexcept {}

    /// The first unit of the content.
    const T* data() const override { return block_ + this->offset_; }
    /// 0: a string designates its own first unit.
    unsigned offset() const override { return 0; }
    /// Unit `i` of the content.
    const T* dataAt(unsigned i) const override { return block_ + this->offset_ + i; }
    /// The number of units of the content.
    unsigned length() const override { return this->end_ - this->offset_; }
    /// One past the last unit of the content.
    const T* endData() const override { return block_ + this->end_; }

    /// Units the block holds; the content may start after its front.
    unsigned capacity() const { return capacityBytes_ / sizeof(T); }
    /// Index of the first content unit inside the block.
    unsigned blockOffset() const { return this->offset_; }

    /// Empties the string; the block keeps its size.
    void clear() { this->offset_ = this->end_ = 0; }

    /// Replaces the content with a copy of the units of `s`; the block grows
    /// only when it holds fewer.
    /// @throws std::bad_alloc when the block cannot grow.
    void assign(const SubString<T>& s) {
        const unsigned n = s.length();
        reserve(n);
        moveUnits(block_, s.data(), n);
        this->offset_ = 0;
        this->end_ = n;
    }

    /// Replaces the content with the units of `z` before its first 0 unit
    /// (none for a null `z`).
    /// @throws std::bad_alloc when the block cannot grow.
    void assign(const T* z) { assign(z, zeroTerminatedLength(z)); }

    /// Replaces the content with the n units at `units`, which must not lie
    /// in this string's block; the block grows only when it holds fewer.
    /// @throws std::bad_alloc when the block cannot grow.
    void assign(const T* units, unsigned n) {
        reserve(n);
        moveUnits(block_, units, n);
        this->offset_ = 0;
        this->end_ = n;
    }

    /// Appends one unit: into the room after the content, else by sliding
    /// the content into the room freed at the front, else by growing the
    /// block by exactly one unit.
    /// @throws std::bad_alloc when the block cannot grow.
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

    /// Appends the units of `s`, growing the block to exactly the size
    /// needed when neither the room after the content nor that freed at the
    /// front takes them.
    ///
    /// `s` is read after any move or reallocation, so a string appended to
    /// itself doubles.
    /// @throws std::bad_alloc when the block cannot grow.
    void append(const SubString<T>& s) {
        appendUnits(s.length(), [&s] { return s.data(); });
    }

    /// Appends the n units at `units`, which must not lie in this string's
    /// block; the block grows as for a substring of n units.
    /// @throws std::bad_alloc when the block cannot grow.
    void append(const T* units, unsigned n) {
        appendUnits(n, [units] { return units; });
    }

    /// Appends the n units at `units`, which must not lie in this string's
    /// block, leaving the string exactly as n calls of append(T) would.
    ///
    /// The result has the same content, capacity and offset, reached with at
    /// most one reallocation and one move. Line reads, which add one unit at
    /// a time, take whole stretches with it.
    /// @throws std::bad_alloc when the block cannot grow.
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

    /// Enlarges the block to exactly `units` units when it holds fewer, so that
    /// a caller that knows how much it will append can grow it once.
    ///
    /// Appends themselves keep growing the block to exactly the size they
    /// need. The content keeps its place in the block.
    /// @throws std::bad_alloc when the block cannot grow; it then stays as
    ///         it was.
    void reserve(unsigned units) {
        if (units <= capacity()) return;
        const std::size_t size = blockBytes(units);
        T* grown = static_cast<T*>(std::realloc(block_, size));
        if (grown == nullptr) throw std::bad_alloc();
        block_ = grown;
        capacityBytes_ = static_cast<unsigned>(size);
    }

    /// Removes `count` units at content position `pos` (0 is the first unit),
    /// moving the shorter side of the gap (the front on a tie).
    ///
    /// Removing from the front only moves the start of the content. Out-of-
    /// range requests are clipped or ignored; the block never shrinks.
    /// @return true, always.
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

    /// The number of units of `z` before its first 0 unit; a null text counts
    /// as empty.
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

/// Walks the units of a substring.
///
/// The subject's length and storage are read afresh at every step, so units
/// appended to a string become visible and a string that shrinks invalidates
/// positions past its new end. Positions count from 1; the iterator is valid
/// (stands on a unit) while its position lies between 1 and the subject's
/// length. It borrows the subject, which must outlive it, and throws
/// nothing: where it stands on no unit it answers null.
///
/// Once previous() has passed the first unit it stays invalid until first()
/// or last(); once next() has passed the last unit it becomes valid again on
/// the first unit appended to the subject.
template <class T>
class SubStringIterator : public Iterator<const T> {
public:
    /// Stands on the first unit of `s` (position 1), or at position 0 when
    /// `s` is empty; `s` is borrowed.
    explicit SubStringIterator(const SubString<T>& s) : subject_(&s), pos_(s.length() != 0 ? 1 : 0) {}

    /// The unit it stands on; null when it is not on a unit.
    const T* current() const override { return valid() ? subject_->data() + pos_ - 1 : nullptr; }

    /// The unit it stands on, then one step forward; null, without a move,
    /// when it is not on a unit.
    const T* next() override {
        if (!valid()) return nullptr;
        return subject_->data() + pos_++ - 1;
    }

    /// The unit it stands on, then one step back; null, without a move, when
    /// it is not on a unit.
    const T* previous() override {
        if (!valid()) return nullptr;
        return subject_->data() + pos_-- - 1;
    }

    /// Moves to the first unit and returns it; null (position 0) when the
    /// subject is empty.
    const T* first() override {
        pos_ = subject_->length() != 0 ? 1 : 0;
        return pos_ != 0 ? subject_->data() : nullptr;
    }

    /// Moves to the last unit and returns it; null (position 0) when the
    /// subject is empty.
    const T* last() override {
        pos_ = subject_->length();
        return pos_ != 0 ? subject_->data() + pos_ - 1 : nullptr;
    }

    /// Whether it stands on a unit.
    bool hasMore() const override { return valid(); }
    /// Its position, counted from 1; 0 before the first unit.
    unsigned position() const override { return pos_; }

    /// Moves n units forward at once, as n calls of next() would: not past
    /// one beyond the last unit, and not at all when not on a unit.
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
