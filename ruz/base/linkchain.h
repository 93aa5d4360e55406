#ifndef RUZ_BASE_LINKCHAIN_H
#define RUZ_BASE_LINKCHAIN_H

#include <cstddef>

#include "ruz/base/object.h"

namespace RUZ {

/// One node of a linked list; the same layout for every element type.
///
/// Nodes belong to their LinkChain, which allocates and frees them.
struct LinkNode : Object {
    void* element;   ///< The element (not owned); null in the end node.
    LinkNode* next;  ///< The following node; the end node links to itself.
};

/// The machinery of every linked list, over untyped element pointers.
///
/// It is a plain class compiled once in linkchain.cpp, so all element types
/// share one implementation and LinkList<T> only converts pointers.
///
/// The chain always ends in an end node whose `next` is itself and whose
/// element is null. A search plants the sought pointer in the end node, so its
/// walk needs no end test, and puts null back before returning. Appending
/// fills the end node and links a fresh one after it. Removing a node makes it
/// take over its successor's element and link, and frees the successor.
///
/// Elements are compared by identity and never owned; the chain owns its
/// nodes. Numbers count elements from 1; 0 and numbers past the last element
/// name none. Nothing throws but node allocation, which throws
/// std::bad_alloc and leaves the chain as it was. Searches write the end
/// node, so even they must not overlap other uses.
class LinkChain : public Object {
public:
    /// Where node memory comes from: room for `size` bytes, or an exception.
    ///
    /// Nodes are freed with the global operator delete, so a replacement must
    /// hand out memory that the global operator new (or the allocator it
    /// replaced) gave it.
    using NodeAllocator = void* (*)(std::size_t size);

    /// Installs the allocator used for every node of every chain, by default
    /// the global operator new, and returns the previous one.
    static NodeAllocator replaceNodeAllocator(NodeAllocator allocator);

    /// An empty chain: allocates its end node.
    /// @throws std::bad_alloc (or what the node allocator throws) when the
    ///         end node cannot be allocated.
    LinkChain();
    /// Frees every node, the end node too; the elements are untouched.
    ~LinkChain();
    /// Chains are not copied.
    LinkChain(const LinkChain&) = delete;
    /// Chains are not assigned.
    LinkChain& operator=(const LinkChain&) = delete;

    // The list operations: each does what the List operation of the same
    // name does, over untyped element pointers.
    /// Whether the chain holds no element.
    bool isEmpty() const;
    /// The number of elements, counted by a walk.
    unsigned count() const;
    /// Removes the first occurrence; false if absent.
    bool remove(void* element);
    /// Frees every element node; the end node stays.
    void clear();
    /// Whether the element is held.
    bool contains(void* element);

    /// The element at a 0-based index; null once the index reaches the end.
    void* at(unsigned index) const;
    /// The number of the first occurrence; 0 if absent.
    unsigned indexOf(void* element);
    /// The element just before the first occurrence; null if absent or first.
    void* before(void* element);
    /// The element just after the first occurrence; null if absent or last.
    void* after(void* element);
    /// The first element; null if empty.
    void* first() const;
    /// The last element, found by a walk; null if empty.
    void* last() const;
    /// Puts the element at the front and answers the node now holding it.
    const LinkNode* prepend(void* element);
    /// Takes the first element out and returns it; null if empty.
    void* removeFirst();
    /// Fills the end node with the element, links a new end node after it and
    /// answers the filled node.
    const LinkNode* append(void* element);
    /// Takes the last element out and returns it; null if empty.
    void* removeLast();
    /// Inserts before the first occurrence of `existing`; false if absent.
    bool insertBefore(void* existing, void* element);
    /// Inserts before the element with that number; false for 0 and past the
    /// end.
    bool insertAt(unsigned number, void* element);
    /// Inserts after the first occurrence of `existing`; false if absent.
    bool insertAfter(void* existing, void* element);
    /// Inserts after the element with that number; false for 0 and past the
    /// end.
    bool insertAfterAt(unsigned number, void* element);
    /// Removes the element with that number; false for 0 and past the end.
    bool removeAt(unsigned number);
    /// Puts `element` in the place of the first occurrence of `old`; false if
    /// absent.
    bool replace(void* old, void* element);
    /// Puts `element` in the place of the element with that number; false
    /// for 0 and past the end.
    bool setAt(unsigned number, void* element);
    /// Exchanges the elements with the two numbers; false if either names
    /// none.
    bool swapAt(unsigned number1, unsigned number2);
    /// Exchanges the first occurrences of the two; false if either is absent.
    bool swap(void* element1, void* element2);
    /// Frees every node before the first occurrence, which becomes the first;
    /// false if absent.
    bool removeBefore(void* element);
    /// Frees every node before the element with that number; false for 0 and
    /// past the end.
    bool removeBeforeAt(unsigned number);
    /// Frees every element node after the first occurrence, which becomes the
    /// last; false if absent.
    bool removeAfter(void* element);
    /// Frees every element node after the element with that number; false for
    /// 0 and past the end.
    bool removeAfterAt(unsigned number);
    /// Removes the inclusive stretch between the first occurrences of the two,
    /// in either order; false if either is absent.
    bool removeRange(void* element1, void* element2);
    /// Removes the inclusive stretch between the two numbers, in either
    /// order; false if either names no element.
    bool removeRangeAt(unsigned number1, unsigned number2);

    // For iterators. The nodes stay the chain's; a node handed out is valid
    // until a change of the chain frees it.

    /// The first node (the end node when empty).
    const LinkNode* head() const;
    /// The end node.
    const LinkNode* end() const;
    /// The last element node (the end node when empty).
    const LinkNode* lastNode() const;
    /// The node before `node` (the end node when it is the first).
    const LinkNode* nodeBefore(const LinkNode* node) const;
    /// The number of `node` (the element count when it is the end node).
    unsigned numberOf(const LinkNode* node) const;

private:
    static LinkNode* newNode(void* element, LinkNode* next);
    static void freeNode(LinkNode* node);

    LinkNode* find(void* element);
    LinkNode* find(void* element, LinkNode*& previous);
    LinkNode* locate(unsigned number) const;
    LinkNode* locate(unsigned number, LinkNode*& previous) const;
    LinkNode* lastElementNode() const;

    void linkBefore(LinkNode* previous, LinkNode* node, void* element);
    void removeStretch(LinkNode* from, LinkNode* to);
    void dropBefore(LinkNode* node);
    void dropAfter(LinkNode* node);

    LinkNode* head_;
    LinkNode* end_;
};

}  // namespace RUZ

#endif
