#ifndef RUZ_BASE_COLLECTION_H
#define RUZ_BASE_COLLECTION_H

#include "ruz/base/iterator.h"
#include "ruz/base/object.h"

namespace RUZ {

/// A container of pointers to elements.
///
/// It never owns, copies or compares the elements themselves: they are
/// compared by identity, and whoever puts an element in keeps ownership of
/// it. Null can be stored, but lookups also answer null when they find
/// nothing. Nothing throws for an absent element or a bad number; only
/// running out of memory for a node throws (std::bad_alloc).
///
/// Searches may write the container (a linked list plants the sought pointer
/// in its end node), which is why they are not const, and why a collection
/// must not be used by two threads at once even for reading.
///
/// LinkList is the one concrete collection; List and XList add the ordered
/// operations.
///
/// @tparam T the element type; the collection holds `T*`.
template <class T>
class Collection : public Object {
public:
    /// Frees the collection's own storage; the elements are left untouched.
    virtual ~Collection() = default;

    /// Whether the collection holds no element.
    virtual bool isEmpty() const = 0;
    /// The number of elements (a linked list walks itself to count them).
    virtual unsigned count() const = 0;
    /// The same as append; always true.
    virtual bool add(T* element) = 0;
    /// Removes the first occurrence; false if absent.
    virtual bool remove(T* element) = 0;
    /// Removes every element; the elements themselves are untouched.
    virtual void clear() = 0;
    /// Whether the element is held (compared by identity).
    virtual bool contains(T* element) = 0;
    /// A new iterator standing on the first element (at the end when the
    /// collection is empty); the caller deletes it, and it must not outlive
    /// the collection.
    virtual Iterator<T>* newIterator() const = 0;
};

/// An ordered collection with the single-element operations.
///
/// Elements are named by numbers counted from 1 (except `at`, which takes a
/// 0-based index); 0 and numbers past the last element name none. Operations
/// given an element act on its first occurrence. Lookups answer null or 0
/// where there is nothing; changes answer false, leaving the list as it
/// was, where the element or number names nothing.
///
/// @tparam T the element type; the list holds `T*`.
template <class T>
class List : public Collection<T> {
public:
    /// The element at a 0-based index; null once the index reaches the end.
    virtual T* at(unsigned index) const = 0;
    /// The element with that number (from 1); null for 0 and past the end.
    virtual T* get(unsigned number) const = 0;
    /// The number of the first occurrence; 0 if absent.
    virtual unsigned indexOf(T* element) = 0;
    /// The element just before the first occurrence; null if absent or first.
    virtual T* before(T* element) = 0;
    /// The element just after the first occurrence; null if absent or last.
    virtual T* after(T* element) = 0;
    /// The first element; null if empty.
    virtual T* first() const = 0;
    /// The last element; null if empty.
    virtual T* last() const = 0;
    /// Puts the element at the front.
    /// @return a non-null handle of the place now holding the element.
    virtual const void* prepend(T* element) = 0;
    /// Takes the first element out and returns it; null if empty.
    virtual T* removeFirst() = 0;
    /// Puts the element at the end.
    /// @return a non-null handle of the place now holding the element.
    virtual const void* append(T* element) = 0;
    /// Takes the last element out and returns it; null if empty.
    virtual T* removeLast() = 0;
    /// Inserts before the first occurrence of `existing`; false if absent.
    virtual bool insertBefore(T* existing, T* element) = 0;
    /// Inserts before the element with that number, so it cannot append;
    /// false for 0 and past the end.
    virtual bool insertAt(unsigned number, T* element) = 0;
    /// Inserts after the first occurrence of `existing`; false if absent.
    virtual bool insertAfter(T* existing, T* element) = 0;
    /// Inserts after the element with that number; false for 0 and past the
    /// end.
    virtual bool insertAfterAt(unsigned number, T* element) = 0;
    /// Removes the element with that number; false for 0 and past the end.
    virtual bool removeAt(unsigned number) = 0;
    /// Puts `element` in the place of the first occurrence of `old`; false if
    /// absent.
    virtual bool replace(T* old, T* element) = 0;
    /// Puts `element` in the place of the element with that number; false for
    /// 0 and past the end.
    virtual bool setAt(unsigned number, T* element) = 0;
    /// Exchanges the elements with the two numbers; false if either names
    /// none.
    virtual bool swapAt(unsigned number1, unsigned number2) = 0;
    /// Exchanges the first occurrences of the two; false if either is absent.
    virtual bool swap(T* element1, T* element2) = 0;
    /// Drops every element before the given one, which becomes the first;
    /// false if absent.
    virtual bool removeBefore(T* element) = 0;
    /// Drops every element before the one with that number; false for 0 and
    /// past the end.
    virtual bool removeBeforeAt(unsigned number) = 0;
    /// Drops every element after the given one, which becomes the last; false
    /// if absent.
    virtual bool removeAfter(T* element) = 0;
    /// Drops every element after the one with that number; false for 0 and
    /// past the end.
    virtual bool removeAfterAt(unsigned number) = 0;
    /// Removes the inclusive stretch between the two, in either order; false
    /// if either is absent.
    virtual bool removeRange(T* element1, T* element2) = 0;
    /// Removes the inclusive stretch between the two numbers, in either
    /// order; false if either names no element.
    virtual bool removeRangeAt(unsigned number1, unsigned number2) = 0;
};

/// A list with the bulk operations over another collection.
///
/// The other collection must not be the list itself; it is only read, with
/// one iterator walked forward once, and must not change during the call.
/// `from` and `to` are element numbers of that collection, given in either
/// order; the Range forms act on the elements numbered from the smaller to
/// the larger (fewer if the collection ends first) and answer false, doing
/// nothing, if either is 0. The other forms act on every element. A failed
/// insertion or removal ends the operation with false; what was done before
/// stays done. Nothing throws but node allocation (std::bad_alloc), which
/// leaves the elements placed before in the list.
///
/// @tparam T the element type; the list holds `T*`.
template <class T>
class XList : public List<T> {
public:
    /// Appended in the collection's order; true unless a bound is 0.
    virtual bool appendRange(const Collection<T>& collection, unsigned from, unsigned to) = 0;
    /// Appends every element in the collection's order; true.
    virtual bool appendAll(const Collection<T>& collection) = 0;
    /// Put at the front, keeping the collection's order.
    virtual bool prependRange(const Collection<T>& collection, unsigned from, unsigned to) = 0;
    /// Puts every element at the front, keeping the collection's order.
    virtual bool prependAll(const Collection<T>& collection) = 0;
    /// The same as appendRange.
    virtual bool addRange(const Collection<T>& collection, unsigned from, unsigned to) = 0;
    /// The same as appendAll.
    virtual bool addAll(const Collection<T>& collection) = 0;
    /// insertRangeAt at the number of `existing` (0 if absent).
    virtual bool insertRangeBefore(T* existing, const Collection<T>& collection, unsigned from,
                                   unsigned to) = 0;
    /// Inserted before the element with that number, keeping their order.
    virtual bool insertRangeAt(unsigned number, const Collection<T>& collection, unsigned from,
                               unsigned to) = 0;
    /// False if `existing` is absent; else insertAllAt at its number.
    virtual bool insertAllBefore(T* existing, const Collection<T>& collection) = 0;
    /// Inserts every element before the element with that number, keeping
    /// their order.
    virtual bool insertAllAt(unsigned number, const Collection<T>& collection) = 0;
    /// insertRangeAfterAt at the number of `existing` (0 if absent).
    virtual bool insertRangeAfter(T* existing, const Collection<T>& collection, unsigned from,
                                  unsigned to) = 0;
    /// Inserted after the element with that number, keeping their order.
    virtual bool insertRangeAfterAt(unsigned number, const Collection<T>& collection, unsigned from,
                                    unsigned to) = 0;
    /// False if `existing` is absent; else insertAllAfterAt at its number.
    virtual bool insertAllAfter(T* existing, const Collection<T>& collection) = 0;
    /// Inserts every element after the element with that number, keeping
    /// their order.
    virtual bool insertAllAfterAt(unsigned number, const Collection<T>& collection) = 0;
    /// Clear first (even when a bound is 0), then appendRange.
    virtual bool assignRange(const Collection<T>& collection, unsigned from, unsigned to) = 0;
    /// Clear first, then appendAll.
    virtual bool assign(const Collection<T>& collection) = 0;
    /// Clear, then prepend each element: the list ends up in reverse order.
    virtual void assignReversed(const Collection<T>& collection) = 0;
    /// Removes the first occurrence of each; false at the first absent one.
    virtual bool removeRangeOf(const Collection<T>& collection, unsigned from, unsigned to) = 0;
    /// Removes the first occurrence of every element of the collection; false
    /// at the first absent one.
    virtual bool removeAllOf(const Collection<T>& collection) = 0;
};

}  // namespace RUZ

#endif
