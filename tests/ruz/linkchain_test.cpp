/*
 * Tests how the list's chain behaves when node allocation fails, and whether lists of different
 * element types share one compiled chain. NodeAllocatorSwap installs a replacement allocator
 * through LinkChain::replaceNodeAllocator for as long as it lives, and it restores the displaced
 * allocator when destroyed. Its subclasses route each request through a static hook that forwards
 * to the saved allocator. NodeAllocationBudget makes allocations fail after a set count, so the
 * tests can check what a failed single or bulk insertion leaves behind, and that only insertions
 * allocate. AllocationCallSite records where each request came from, and the closing static
 * asserts pin the object sizes.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ruz/base/linklist.h"

namespace RUZ {
namespace {

// Elements are told apart by address; the name only lets a list be printed as a short string.
struct Item {
    char name;
};

// Reads the list front to back with a fresh iterator, one character per element; the unique_ptr
// deletes the iterator that newIterator returns.
std::string names(const LinkList<Item>& list) {
    std::string text;
    const std::unique_ptr<Iterator<Item>> walk(list.newIterator());
    while (walk->hasMore()) text += walk->next()->name;
    return text;
}

void fill(LinkList<Item>& list, const std::vector<Item*>& elements) {
    for (Item* element : elements) list.append(element);
}

// While it lives, node allocation goes through `allocate`, which hands each
// request to the allocator it replaced.
class NodeAllocatorSwap {
public:
    // replaceNodeAllocator answers the allocator it displaced. That allocator is kept in replaced_
    // for the destructor and copied to the shared forward_, where the static hooks of the
    // subclasses can reach it.
    explicit NodeAllocatorSwap(LinkChain::NodeAllocator allocate)
        : replaced_(LinkChain::replaceNodeAllocator(allocate)) {
        forward_ = replaced_;
    }
    // Restoring here ends the failure mode with the object's scope, which is why the tests wrap
    // each budget in its own braces.
    ~NodeAllocatorSwap() { LinkChain::replaceNodeAllocator(replaced_); }
    // Copies are deleted so that each displaced allocator has exactly one object that restores it.
    NodeAllocatorSwap(const NodeAllocatorSwap&) = delete;
    NodeAllocatorSwap& operator=(const NodeAllocatorSwap&) = delete;

protected:
    // Static because the hooks are plain functions with no object to reach; it holds whatever
    // allocator the most recent swap displaced.
    static inline LinkChain::NodeAllocator forward_ = nullptr;

private:
    LinkChain::NodeAllocator replaced_;
};

// Lets `budget` more node allocations succeed; every later one fails.
class NodeAllocationBudget : NodeAllocatorSwap {
public:
    // remaining_ is static for the same reason as forward_, so the budget is written here rather
    // than kept per object.
    explicit NodeAllocationBudget(int budget) : NodeAllocatorSwap(&allocate) { remaining_ = budget; }

private:
    // With a budget of 2, the first two calls take remaining_ from 2 to 1 to 0 and forward. The
    // third call sees 0 and throws std::bad_alloc before forwarding, so nothing is allocated for
    // it.
    static void* allocate(std::size_t size) {
        if (remaining_ == 0) throw std::bad_alloc();
        --remaining_;
        return forward_(size);
    }
    static inline int remaining_ = 0;
};

class LinkListAllocationTest : public ::testing::Test {
protected:
    // The elements are fixture members so their addresses stay fixed for the whole test; x is the
    // element whose insertion is made to fail.
    Item a{'a'}, b{'b'}, c{'c'}, d{'d'}, e{'e'}, x{'x'};
};

TEST_F(LinkListAllocationTest, AFailedSingleInsertionLeavesTheListAsItWas) {
    struct Case {
        const char* what;
        std::function<void(LinkList<Item>&)> insert;
    };
    const Case cases[] = {
        {"prepend", [this](LinkList<Item>& l) { l.prepend(&x); }},
        {"append", [this](LinkList<Item>& l) { l.append(&x); }},
        {"add", [this](LinkList<Item>& l) { l.add(&x); }},
        {"insertBefore", [this](LinkList<Item>& l) { l.insertBefore(&a, &x); }},
        {"insertAt", [this](LinkList<Item>& l) { l.insertAt(2, &x); }},
        {"insertAfter", [this](LinkList<Item>& l) { l.insertAfter(&c, &x); }},
        {"insertAfterAt", [this](LinkList<Item>& l) { l.insertAfterAt(1, &x); }},
    };
    // Each case starts from a fresh a, b, c list, so an earlier case cannot affect a later one.
    for (const Case& test : cases) {
        LinkList<Item> list;
        fill(list, {&a, &b, &c});
        // Moving past c parks the iterator on the end node. After the failed insertion it must
        // still hold no element and then pick up the next append, which shows the end node was
        // neither filled nor replaced.
        const std::unique_ptr<Iterator<Item>> atEnd(list.newIterator());
        atEnd->last();
        atEnd->next();
        {
            // The budget lives only inside this block, so the checks and the append of d below
            // allocate normally again.
            NodeAllocationBudget none(0);
            EXPECT_THROW(test.insert(list), std::bad_alloc) << test.what;
        }
        EXPECT_EQ(atEnd->current(), nullptr) << test.what << ": the end node holds no element";
        EXPECT_EQ(names(list), "abc") << test.what;
        EXPECT_EQ(list.last(), &c) << test.what;
        EXPECT_FALSE(list.contains(&x)) << test.what;
        EXPECT_FALSE(atEnd->hasMore()) << test.what;
        // The append is expected to fill the node the parked iterator already stands on, so
        // current() turns from null to d.
        list.append(&d);
        EXPECT_EQ(atEnd->current(), &d) << test.what;
        EXPECT_EQ(names(list), "abcd") << test.what;
    }
}

TEST_F(LinkListAllocationTest, AFailedBulkOperationKeepsWhatItPlacedBefore) {
    struct Case {
        const char* what;
        std::function<void(LinkList<Item>&, const LinkList<Item>&)> place;
        const char* after;
    };
    // Only two nodes can be had, so each operation stops after placing two of d, e, x, and the
    // expected text shows those two kept where they went. prependAll gives deabc, insertRangeAt(2,
    // 1..3) gives adebc, assign keeps only de, and assignReversed, which prepends each element,
    // gives ed.
    const Case cases[] = {
        {"appendAll", [](LinkList<Item>& l, const LinkList<Item>& o) { l.appendAll(o); }, "abcde"},
        {"prependAll", [](LinkList<Item>& l, const LinkList<Item>& o) { l.prependAll(o); }, "deabc"},
        {"insertRangeAt", [](LinkList<Item>& l, const LinkList<Item>& o) { l.insertRangeAt(2, o, 1, 3); },
         "adebc"},
        {"insertAllAfterAt", [](LinkList<Item>& l, const LinkList<Item>& o) { l.insertAllAfterAt(3, o); },
         "abcde"},
        {"assign", [](LinkList<Item>& l, const LinkList<Item>& o) { l.assign(o); }, "de"},
        {"assignReversed", [](LinkList<Item>& l, const LinkList<Item>& o) { l.assignReversed(o); }, "ed"},
    };
    LinkList<Item> dex;
    fill(dex, {&d, &e, &x});
    for (const Case& test : cases) {
        LinkList<Item> list;
        fill(list, {&a, &b, &c});
        {
            NodeAllocationBudget two(2);
            EXPECT_THROW(test.place(list, dex), std::bad_alloc) << test.what;
        }
        EXPECT_EQ(names(list), test.after) << test.what;
    }
}

// Even an empty list is expected to allocate its end node when it is built, so constructing one
// under a zero budget must throw.
TEST_F(LinkListAllocationTest, ANewListThrowsWhenItsEndNodeCannotBeAllocated) {
    NodeAllocationBudget none(0);
    EXPECT_THROW(LinkList<Item>{}, std::bad_alloc);
}

// Removals, searches and in-place changes allocate nothing, so they work
// while every allocation fails.
TEST_F(LinkListAllocationTest, OnlyInsertionsAllocate) {
    LinkList<Item> list;
    fill(list, {&a, &b, &c, &d, &e, &a, &b});
    LinkList<Item> ea;
    fill(ea, {&e, &a});
    // The budget is installed only after both lists are filled, so it blocks only the operations
    // below.
    NodeAllocationBudget none(0);
    EXPECT_EQ(list.indexOf(&c), 3u);
    // On a,b,c,d,e,a,b, swap(a, b) exchanges the first a and b, giving b,a,c,d,e,a,b. Removing c,
    // then d as a one-element range, gives b,a,e,a,b. removeLast and removeFirst each take a b,
    // leaving a,e,a, and removeAllOf(e, a) removes e and the first a, leaving a.
    EXPECT_TRUE(list.swap(&a, &b));
    EXPECT_TRUE(list.remove(&c));
    EXPECT_TRUE(list.removeRange(&d, &d));
    EXPECT_EQ(list.removeLast(), &b);
    EXPECT_EQ(list.removeFirst(), &b);
    EXPECT_TRUE(list.removeAllOf(ea));
    EXPECT_EQ(names(list), "a");
}

// Where the chain asked for its latest node: the return address of the call
// into the node allocator.
class AllocationCallSite : NodeAllocatorSwap {
public:
    AllocationCallSite() : NodeAllocatorSwap(&allocate) {}
    static const void* latest() { return caller_; }

private:
    // __builtin_return_address(0), a GCC and Clang builtin, gives the address this hook returns
    // to, which is the point in the chain's code that asked for a node.
    static void* allocate(std::size_t size) {
        caller_ = __builtin_return_address(0);
        return forward_(size);
    }
    static inline const void* caller_ = nullptr;
};

struct Other {
    double value;
};

// The chain is one plain class compiled once in the library: lists of
// unrelated element types ask for their nodes from the very same machine
// code. Chain code instantiated per element type would call from a different
// place for each type.
TEST(LinkListSharedChainTest, EveryElementTypeRunsTheSameChainCode) {
    Item item{'i'};
    Other other{1.5};
    std::string text = "t";
    LinkList<Item> items;
    LinkList<Other> others;
    LinkList<const std::string> texts;

    // Installed after the three lists are built, so their end nodes come from the normal allocator
    // and only the insertions below are recorded.
    const AllocationCallSite site;
    items.append(&item);
    const void* fromItems = site.latest();
    others.append(&other);
    const void* fromOthers = site.latest();
    texts.append(&text);
    const void* fromTexts = site.latest();
    // A non-null address shows the hook really ran; the equalities then require one call site for
    // all three element types.
    EXPECT_NE(fromItems, nullptr);
    EXPECT_EQ(fromItems, fromOthers);
    EXPECT_EQ(fromItems, fromTexts);

    // insertAt is compared only with another insertAt, since its route into the chain may differ
    // from append's.
    items.insertAt(1, &item);
    const void* insertFromItems = site.latest();
    texts.insertAt(1, &text);
    EXPECT_EQ(site.latest(), insertFromItems);
}

// The per-type classes add nothing to the chain but their virtual table.
static_assert(sizeof(LinkList<Item>) == sizeof(LinkList<std::string>));
// The per-type list adds one pointer to the chain's size, the virtual table pointer that the
// comment above refers to.
static_assert(sizeof(LinkList<Item>) == sizeof(void*) + sizeof(LinkChain));
static_assert(sizeof(LinkIterator<Item>) == sizeof(LinkIterator<Other>));
static_assert(sizeof(LinkNode) == 2 * sizeof(void*));

}  // namespace
}  // namespace RUZ
