#ifndef RUZ_BASE_ITERATOR_H
#define RUZ_BASE_ITERATOR_H

#include "ruz/base/object.h"

/// @file
/// Iterator, the library's cursor over list elements and string units.

namespace RUZ {

/// The library's cursor: over list elements (LinkIterator) and over the code
/// units of a string (SubStringIterator, which iterates `const` units).
/// Lookups answer null, 0 or false where there is nothing; nothing throws.
///
/// The pointers it returns point into what it walks over (an element of a
/// list, a unit of a string) and are not owned by the caller. The iterator
/// owns nothing: what it walks over must outlive it. An iterator that a list
/// hands out (`newIterator()`) belongs to the caller, who deletes it through
/// this class's virtual destructor.
template <class T>
class Iterator : public Object {
public:
    /// Frees only the iterator, never what it walks over.
    virtual ~Iterator() = default;

    /// What the iterator stands on; null when it stands on nothing.
    virtual T* current() const = 0;
    /// What the iterator stands on, after which it moves one forward; null,
    /// and no move, when it stands on nothing.
    virtual T* next() = 0;
    /// What the iterator stands on, after which it moves one back; null, and
    /// no move, when it stands on nothing.
    virtual T* previous() = 0;
    /// Moves to the first element or unit and returns it; null when there is
    /// none.
    virtual T* first() = 0;
    /// Moves to the last element or unit and returns it; null when there is
    /// none.
    virtual T* last() = 0;
    /// Whether the iterator stands on an element or unit.
    virtual bool hasMore() const = 0;
    /// The position of the iterator, counted from 1; 0 over an empty list or
    /// string. Where it stands on nothing, each iterator says what it answers.
    virtual unsigned position() const = 0;
    /// Whether the iterator stands on nothing: the opposite of hasMore().
    virtual bool atEnd() const { return !hasMore(); }
};

}  // namespace RUZ

#endif
