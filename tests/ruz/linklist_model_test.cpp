// Random operations applied both to a LinkList and to a plain vector model;
// every result and the whole sequence are compared after each step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ruz/base/linklist.h"

namespace RUZ {
namespace {

struct Item {
    char name;
};

using Items = std::vector<Item*>;

// Pointers of the model; numbers count from 1 as in the list.
class VectorModel {
public:
    // The sequence the list should hold; it is compared whole against the list after every step.
    Items elements;

    unsigned size() const { return static_cast<unsigned>(elements.size()); }
    bool hasNumber(unsigned number) const { return number >= 1 && number <= size(); }
    // Answers the 1-based number of the first occurrence, or 0 when the element is absent, the
    // same convention the list's indexOf is checked against.
    unsigned indexOf(Item* element) const {
        const auto found = std::find(elements.begin(), elements.end(), element);
        return found == elements.end() ? 0 : static_cast<unsigned>(found - elements.begin()) + 1;
    }
    // Null for 0 or for any number past the end. This also supplies the expected first() and
    // last(), which are null on an empty list because get(0) is null.
    Item* get(unsigned number) const { return hasNumber(number) ? elements[number - 1] : nullptr; }
    // index is 0-based here, unlike the numbers elsewhere in the model; insertAt(size(), ...)
    // appends.
    void insertAt(unsigned index, const Items& stretch) {
        elements.insert(elements.begin() + index, stretch.begin(), stretch.end());
    }
    // Erases the 0-based half-open range [fromIndex, toIndex).
    void erase(unsigned fromIndex, unsigned toIndex) {
        elements.erase(elements.begin() + fromIndex, elements.begin() + toIndex);
    }

    // Only the first occurrence is removed, matching the list's remove.
    bool remove(Item* element) {
        const unsigned number = indexOf(element);
        if (number != 0) erase(number - 1, number);
        return number != 0;
    }

    // The elements of `collection` numbered from min(from, to) to
    // max(from, to); both bounds are non-zero.
    static Items stretch(const Items& collection, unsigned from, unsigned to) {
        // For a collection of 3 with from 5 and to 2: low is 2 and high is min(5, 3) = 3, giving
        // elements 2..3. For from 7 and to 9: low 7 is above high 3, giving an empty stretch,
        // which the list is expected to accept as a success.
        const std::size_t low = std::min(from, to);
        const std::size_t high = std::min<std::size_t>(std::max(from, to), collection.size());
        return low > high ? Items{} : Items(collection.begin() + (low - 1), collection.begin() + high);
    }

    // Insertion at a number either places all of the stretch or, when the
    // number names no element, fails at the first element.
    bool insertStretch(unsigned number, const Items& stretch, bool after) {
        // An empty stretch succeeds even at a number that names nothing, as the list is expected
        // to do for insertAllAt(9, empty).
        if (stretch.empty()) return true;
        if (!hasNumber(number)) return false;
        // Inserting before number n means 0-based index n-1, and after it means index n. For
        // example, number 2 in a,b,c,b puts the stretch at index 1 (between a and b) or at index 2
        // (after the first b).
        insertAt(after ? number : number - 1, stretch);
        return true;
    }

    // Stops at the first element that is absent but keeps the removals already made, which is what
    // the list's removeRangeOf and removeAllOf are expected to do.
    bool removeEach(const Items& stretch) {
        for (Item* element : stretch) {
            if (!remove(element)) return false;
        }
        return true;
    }
};

// There is one show per compared type, so expectSame and describe can print any value; a lone null
// prints as null, but inside a sequence it prints as 0.
std::string show(const Item* item) { return item == nullptr ? "null" : std::string(1, item->name); }
std::string show(unsigned number) { return std::to_string(number); }
std::string show(bool flag) { return flag ? "true" : "false"; }
std::string show(const Items& items) {
    std::string text = "[";
    for (const Item* item : items) text += item == nullptr ? '0' : item->name;
    return text + "]";
}

// Takes the Collection interface, so the walk goes through the virtual newIterator.
Items contentsOf(const Collection<Item>& list) {
    Items elements;
    const std::unique_ptr<Iterator<Item>> walk(list.newIterator());
    while (walk->hasMore()) elements.push_back(walk->next());
    return elements;
}

// Holds one list and its model, both driven by one seeded generator, so a failing seed replays
// exactly. Each operation draws its arguments, records them in call_, applies the change to both,
// and notes the first disagreement in mismatch_.
class ModelRun {
public:
    explicit ModelRun(std::uint32_t seed) : random_(seed) {}

    // Runs until the first step whose results differ; answers a description
    // of that step, or an empty text.
    std::string run(int steps) {
        // Built once per run; the lambdas in it refer to this run's list and model.
        const auto operations = operationTable();
        for (int step = 1; step <= steps; ++step) {
            const Operation& operation = operations[below(operations.size())];
            call_ = operation.name;
            // Cleared at each step so that expectSame records only this step's first mismatch.
            mismatch_.clear();
            operation.apply();
            // This runs even after a mismatch, but it keeps the earlier message because it writes
            // only when mismatch_ is empty.
            compareWhole();
            if (!mismatch_.empty()) return "step " + std::to_string(step) + ": " + call_ + ": " + mismatch_;
        }
        return {};
    }

private:
    struct Operation {
        const char* name;
        std::function<void()> apply;
    };

    // Draws a value in [0, bound); every caller passes a bound of at least 1.
    std::size_t below(std::size_t bound) { return random_() % bound; }

    // An element of the pool, null, or one that is never placed in any list.
    Item* anyElement() {
        // With five pool elements, pick ranges over 0..6: 0..4 choose an element, 5 gives null,
        // and 6 gives the stranger, which no list or collection ever holds, so every search for it
        // misses.
        const std::size_t pick = below(pool_.size() + 2);
        if (pick < pool_.size()) return &pool_[pick];
        return pick == pool_.size() ? nullptr : &stranger_;
    }
    Item* placedElement() {
        // Null is a possible element to place, so lists may hold nulls and searches for null are
        // exercised too.
        const std::size_t pick = below(pool_.size() + 1);
        return pick < pool_.size() ? &pool_[pick] : nullptr;
    }
    // Usually one that names an element or lies just past the end; now and
    // then the largest number.
    unsigned anyNumber(unsigned size) {
        // One draw in twenty gives the largest unsigned value, to probe the far end of the range.
        // Otherwise the result is 0..size+2, so 0, every valid number and two numbers past the end
        // all occur.
        if (below(20) == 0) return std::numeric_limits<unsigned>::max();
        return static_cast<unsigned>(below(size + 3));
    }
    // One draw in eight gives 0, an invalid bound. Otherwise the result is 1..size+3, so bounds
    // may run past the collection's end, where stretch clips them.
    unsigned bound(unsigned size) { return below(8) == 0 ? 0 : static_cast<unsigned>(below(size + 3)) + 1; }

    // A fresh other collection for a bulk operation.
    void drawCollection() {
        // Each bulk operation gets a new collection of 0 to 5 elements, so empty collections
        // occur.
        other_ = std::make_unique<LinkList<Item>>();
        otherModel_.clear();
        const std::size_t length = below(6);
        for (std::size_t i = 0; i < length; ++i) {
            Item* element = placedElement();
            other_->append(element);
            otherModel_.push_back(element);
        }
        // Adding the collection to call_ makes a failure message show what was inserted or
        // removed.
        call_ += " of " + show(otherModel_);
    }

    template <class Result>
    void expectSame(const Result& actual, const Result& expected) {
        // Only the first difference in a step is kept, so later checks cannot overwrite the cause.
        if (mismatch_.empty() && actual != expected) {
            mismatch_ = "list answered " + show(actual) + ", model " + show(expected);
        }
    }

    template <class... Args>
    void describe(Args... args) {
        std::string text = call_ + "(";
        const char* separator = "";
        ((text += separator + show(args), separator = ", "), ...);
        call_ = text + ")";
    }

    void compareWhole() {
        const Items actual = contentsOf(list_);
        if (mismatch_.empty() && actual != model_.elements) {
            mismatch_ = "list holds " + show(actual) + ", model " + show(model_.elements);
        }
        // Checked apart from the contents, so a wrong count or end element is caught even when a
        // forward walk reads correctly.
        expectSame(list_.count(), model_.size());
        expectSame(list_.isEmpty(), model_.elements.empty());
        expectSame(list_.first(), model_.get(1));
        expectSame(list_.last(), model_.get(model_.size()));
    }

    // A random walk of an iterator against positions in the model, where
    // `index` equal to the size stands for the end.
    void walkIterator() {
        const std::unique_ptr<Iterator<Item>> walk(list_.newIterator());
        const Items& v = model_.elements;
        const std::size_t n = v.size();
        std::size_t index = 0;
        for (int move = 0; move < 8 && mismatch_.empty(); ++move) {
            // The element the iterator should stand on before this move; null when it is at the
            // end.
            const Item* onIndex = index < n ? v[index] : nullptr;
            switch (below(4)) {
                case 0:
                    // next answers the current element and then advances. At the end it answers
                    // null and stays put.
                    expectSame<const Item*>(walk->next(), onIndex);
                    if (index < n) ++index;
                    break;
                case 1:
                    // previous also answers the current element and then steps back. From the
                    // first element it moves to the end (index 0 becomes n), and at the end it
                    // stays.
                    expectSame<const Item*>(walk->previous(), onIndex);
                    if (index < n) index = index == 0 ? n : index - 1;
                    break;
                case 2:
                    index = 0;
                    // first and last move there and answer that element. On an empty list both
                    // answer null and leave the iterator at the end, since index 0 equals n.
                    expectSame<const Item*>(walk->first(), n == 0 ? nullptr : v[0]);
                    break;
                default:
                    index = n == 0 ? 0 : n - 1;
                    expectSame<const Item*>(walk->last(), n == 0 ? nullptr : v[n - 1]);
                    break;
            }
            expectSame(walk->hasMore(), index < n);
            // position is 1-based on an element and equals the element count at the end. With 3
            // elements, index 1 gives position 2, and the end gives 3.
            expectSame(walk->position(), static_cast<unsigned>(index < n ? index + 1 : n));
            expectSame<const Item*>(walk->current(), index < n ? v[index] : nullptr);
        }
    }

    // The insertions of the other list, or a stretch of it, before or after a
    // place of this one, named by an element or by its number.
    void insertRangeNextTo(bool after) {
        drawCollection();
        Item* existing = anyElement();
        const unsigned from = bound(otherModel_.size()), to = bound(otherModel_.size());
        describe(existing, from, to);
        // A zero bound makes the operation fail without placing anything, and the short-circuit
        // below then leaves the model alone.
        const bool valid = from != 0 && to != 0;
        const bool done = after ? list_.insertRangeAfter(existing, *other_, from, to)
                                : list_.insertRangeBefore(existing, *other_, from, to);
        // The stretch exists only for valid bounds, so the model is asked only then.
        expectSame(done, valid && model_.insertStretch(model_.indexOf(existing),
                                                       model_.stretch(otherModel_, from, to), after));
    }

    void insertRangeAtNumber(bool after) {
        drawCollection();
        const unsigned n = anyNumber(model_.size());
        const unsigned from = bound(otherModel_.size()), to = bound(otherModel_.size());
        describe(n, from, to);
        const bool valid = from != 0 && to != 0;
        const bool done = after ? list_.insertRangeAfterAt(n, *other_, from, to)
                                : list_.insertRangeAt(n, *other_, from, to);
        expectSame(done, valid && model_.insertStretch(n, model_.stretch(otherModel_, from, to), after));
    }

    void insertAllNextTo(bool after) {
        drawCollection();
        Item* existing = anyElement();
        describe(existing);
        const unsigned n = model_.indexOf(existing);
        const bool done =
            after ? list_.insertAllAfter(existing, *other_) : list_.insertAllBefore(existing, *other_);
        // The model changes only when existing is present. An absent element fails even with an
        // empty collection, unlike insertion at a number.
        expectSame(done, n != 0 && model_.insertStretch(n, otherModel_, after));
    }

    void insertAllAtNumber(bool after) {
        drawCollection();
        const unsigned n = anyNumber(model_.size());
        describe(n);
        const bool done = after ? list_.insertAllAfterAt(n, *other_) : list_.insertAllAt(n, *other_);
        // No separate validity test is needed: insertStretch already succeeds for an empty
        // collection and fails for a number that names nothing.
        expectSame(done, model_.insertStretch(n, otherModel_, after));
    }

    std::vector<Operation> operationTable();

    // Seeded per run so that every failure can be replayed from its seed.
    std::mt19937 random_;
    // Only five elements, so lists often hold duplicates and the first-occurrence rules get
    // exercised.
    std::vector<Item> pool_{{'a'}, {'b'}, {'c'}, {'d'}, {'e'}};
    Item stranger_{'z'};
    LinkList<Item> list_;
    VectorModel model_;
    std::unique_ptr<LinkList<Item>> other_;
    Items otherModel_;
    std::string call_;
    std::string mismatch_;
};

std::vector<ModelRun::Operation> ModelRun::operationTable() {
    // Short names for the lambdas below. The lambdas refer to this run's members, so the table
    // must not outlive the run.
    VectorModel& m = model_;
    LinkList<Item>& l = list_;
    return {
        {"add",
         [&] {
             Item* e = placedElement();
             describe(e);
             expectSame(l.add(e), true);
             m.elements.push_back(e);
         }},
        {"remove",
         [&] {
             Item* e = anyElement();
             describe(e);
             expectSame(l.remove(e), m.remove(e));
         }},
        {"clear",
         [&] {
             // Clearing on only one of four turns keeps the list from being emptied too often to
             // grow long.
             if (below(4) == 0) {
                 l.clear();
                 m.elements.clear();
             }
         }},
        {"contains",
         [&] {
             Item* e = anyElement();
             describe(e);
             expectSame(l.contains(e), m.indexOf(e) != 0);
         }},
        {"iterate", [&] { walkIterator(); }},
        {"at",
         [&] {
             const unsigned i = anyNumber(m.size());
             describe(i);
             // at takes a 0-based index, unlike get; the largest unsigned value, and anything at
             // or past the size, answer null.
             expectSame(l.at(i), i < m.size() ? m.elements[i] : nullptr);
         }},
        {"get",
         [&] {
             const unsigned n = anyNumber(m.size());
             describe(n);
             expectSame(l.get(n), m.get(n));
         }},
        {"indexOf",
         [&] {
             Item* e = anyElement();
             describe(e);
             expectSame(l.indexOf(e), m.indexOf(e));
         }},
        {"before",
         [&] {
             Item* e = anyElement();
             describe(e);
             const unsigned n = m.indexOf(e);
             // before answers null for the first element and for an absent one; n > 1 covers both
             // cases.
             expectSame(l.before(e), n > 1 ? m.get(n - 1) : nullptr);
         }},
        {"after",
         [&] {
             Item* e = anyElement();
             describe(e);
             const unsigned n = m.indexOf(e);
             // after answers null for the last element, because get(n + 1) lies past the end.
             expectSame(l.after(e), n != 0 ? m.get(n + 1) : nullptr);
         }},
        {"prepend",
         [&] {
             Item* e = placedElement();
             describe(e);
             // Only the non-null result of prepend and append is checked; its value is not.
             expectSame(l.prepend(e) != nullptr, true);
             m.insertAt(0, {e});
         }},
        {"removeFirst",
         [&] {
             expectSame(l.removeFirst(), m.get(1));
             // Guarded because removeFirst on an empty list answers null and changes nothing.
             if (m.size() != 0) m.erase(0, 1);
         }},
        {"append",
         [&] {
             Item* e = placedElement();
             describe(e);
             expectSame(l.append(e) != nullptr, true);
             m.elements.push_back(e);
         }},
        {"removeLast",
         [&] {
             expectSame(l.removeLast(), m.get(m.size()));
             if (m.size() != 0) m.elements.pop_back();
         }},
        {"insertBefore",
         [&] {
             Item* existing = anyElement();
             Item* e = placedElement();
             describe(existing, e);
             expectSame(l.insertBefore(existing, e), m.insertStretch(m.indexOf(existing), {e}, false));
         }},
        {"insertAt",
         [&] {
             const unsigned n = anyNumber(m.size());
             Item* e = placedElement();
             describe(n, e);
             expectSame(l.insertAt(n, e), m.insertStretch(n, {e}, false));
         }},
        {"insertAfter",
         [&] {
             Item* existing = anyElement();
             Item* e = placedElement();
             describe(existing, e);
             expectSame(l.insertAfter(existing, e), m.insertStretch(m.indexOf(existing), {e}, true));
         }},
        {"insertAfterAt",
         [&] {
             const unsigned n = anyNumber(m.size());
             Item* e = placedElement();
             describe(n, e);
             expectSame(l.insertAfterAt(n, e), m.insertStretch(n, {e}, true));
         }},
        {"removeAt",
         [&] {
             const unsigned n = anyNumber(m.size());
             describe(n);
             expectSame(l.removeAt(n), m.hasNumber(n));
             if (m.hasNumber(n)) m.erase(n - 1, n);
         }},
        {"replace",
         [&] {
             Item* old = anyElement();
             Item* e = placedElement();
             describe(old, e);
             const unsigned n = m.indexOf(old);
             expectSame(l.replace(old, e), n != 0);
             // replace overwrites only the first occurrence, in place.
             if (n != 0) m.elements[n - 1] = e;
         }},
        {"setAt",
         [&] {
             const unsigned n = anyNumber(m.size());
             Item* e = placedElement();
             describe(n, e);
             expectSame(l.setAt(n, e), m.hasNumber(n));
             if (m.hasNumber(n)) m.elements[n - 1] = e;
         }},
        {"swapAt",
         [&] {
             const unsigned n1 = anyNumber(m.size()), n2 = anyNumber(m.size());
             describe(n1, n2);
             const bool both = m.hasNumber(n1) && m.hasNumber(n2);
             expectSame(l.swapAt(n1, n2), both);
             // Swapping a number with itself succeeds and changes nothing.
             if (both) std::swap(m.elements[n1 - 1], m.elements[n2 - 1]);
         }},
        {"swap",
         [&] {
             Item* e1 = anyElement();
             Item* e2 = anyElement();
             describe(e1, e2);
             const unsigned n1 = m.indexOf(e1), n2 = m.indexOf(e2);
             expectSame(l.swap(e1, e2), n1 != 0 && n2 != 0);
             if (n1 != 0 && n2 != 0) std::swap(m.elements[n1 - 1], m.elements[n2 - 1]);
         }},
        {"removeBefore",
         [&] {
             Item* e = anyElement();
             describe(e);
             const unsigned n = m.indexOf(e);
             expectSame(l.removeBefore(e), n != 0);
             // removeBefore drops everything ahead of the first occurrence but keeps the element
             // itself, which is erase [0, n-1). For example, n = 3 removes numbers 1 and 2.
             if (n != 0) m.erase(0, n - 1);
         }},
        {"removeBeforeAt",
         [&] {
             const unsigned n = anyNumber(m.size());
             describe(n);
             expectSame(l.removeBeforeAt(n), m.hasNumber(n));
             if (m.hasNumber(n)) m.erase(0, n - 1);
         }},
        {"removeAfter",
         [&] {
             Item* e = anyElement();
             describe(e);
             const unsigned n = m.indexOf(e);
             expectSame(l.removeAfter(e), n != 0);
             // removeAfter keeps the element and drops everything after it, which is erase [n,
             // size).
             if (n != 0) m.erase(n, m.size());
         }},
        {"removeAfterAt",
         [&] {
             const unsigned n = anyNumber(m.size());
             describe(n);
             expectSame(l.removeAfterAt(n), m.hasNumber(n));
             if (m.hasNumber(n)) m.erase(n, m.size());
         }},
        {"removeRange",
         [&] {
             Item* e1 = anyElement();
             Item* e2 = anyElement();
             describe(e1, e2);
             const unsigned n1 = m.indexOf(e1), n2 = m.indexOf(e2);
             expectSame(l.removeRange(e1, e2), n1 != 0 && n2 != 0);
             // Either order works: the range runs from the smaller number to the larger, both ends
             // included. With n1 = 4 and n2 = 2, erase [1, 4) removes numbers 2..4.
             if (n1 != 0 && n2 != 0) m.erase(std::min(n1, n2) - 1, std::max(n1, n2));
         }},
        {"removeRangeAt",
         [&] {
             const unsigned n1 = anyNumber(m.size()), n2 = anyNumber(m.size());
             describe(n1, n2);
             const bool both = m.hasNumber(n1) && m.hasNumber(n2);
             expectSame(l.removeRangeAt(n1, n2), both);
             if (both) m.erase(std::min(n1, n2) - 1, std::max(n1, n2));
         }},
        {"appendRange",
         [&] {
             drawCollection();
             const unsigned from = bound(otherModel_.size()), to = bound(otherModel_.size());
             describe(from, to);
             const bool valid = from != 0 && to != 0;
             expectSame(l.appendRange(*other_, from, to), valid);
             // With valid bounds this succeeds even when the clipped stretch is empty.
             if (valid) m.insertAt(m.size(), m.stretch(otherModel_, from, to));
         }},
        {"appendAll",
         [&] {
             drawCollection();
             expectSame(l.appendAll(*other_), true);
             m.insertAt(m.size(), otherModel_);
         }},
        {"prependRange",
         [&] {
             drawCollection();
             const unsigned from = bound(otherModel_.size()), to = bound(otherModel_.size());
             describe(from, to);
             const bool valid = from != 0 && to != 0;
             expectSame(l.prependRange(*other_, from, to), valid);
             if (valid) m.insertAt(0, m.stretch(otherModel_, from, to));
         }},
        {"prependAll",
         [&] {
             drawCollection();
             expectSame(l.prependAll(*other_), true);
             m.insertAt(0, otherModel_);
         }},
        {"addRange",
         [&] {
             drawCollection();
             const unsigned from = bound(otherModel_.size()), to = bound(otherModel_.size());
             describe(from, to);
             const bool valid = from != 0 && to != 0;
             expectSame(l.addRange(*other_, from, to), valid);
             if (valid) m.insertAt(m.size(), m.stretch(otherModel_, from, to));
         }},
        {"addAll",
         [&] {
             drawCollection();
             expectSame(l.addAll(*other_), true);
             m.insertAt(m.size(), otherModel_);
         }},
        {"insertRangeBefore", [&] { insertRangeNextTo(false); }},
        {"insertRangeAt", [&] { insertRangeAtNumber(false); }},
        {"insertAllBefore", [&] { insertAllNextTo(false); }},
        {"insertAllAt", [&] { insertAllAtNumber(false); }},
        {"insertRangeAfter", [&] { insertRangeNextTo(true); }},
        {"insertRangeAfterAt", [&] { insertRangeAtNumber(true); }},
        {"insertAllAfter", [&] { insertAllNextTo(true); }},
        {"insertAllAfterAt", [&] { insertAllAtNumber(true); }},
        {"assignRange",
         [&] {
             drawCollection();
             const unsigned from = bound(otherModel_.size()), to = bound(otherModel_.size());
             describe(from, to);
             const bool valid = from != 0 && to != 0;
             expectSame(l.assignRange(*other_, from, to), valid);
             // A failed assignRange still empties the list, so the model is emptied too.
             m.elements = valid ? m.stretch(otherModel_, from, to) : Items{};
         }},
        {"assign",
         [&] {
             drawCollection();
             expectSame(l.assign(*other_), true);
             m.elements = otherModel_;
         }},
        {"assignReversed",
         [&] {
             drawCollection();
             // No result is compared for assignReversed, only the contents afterwards.
             l.assignReversed(*other_);
             m.elements.assign(otherModel_.rbegin(), otherModel_.rend());
         }},
        {"removeRangeOf",
         [&] {
             drawCollection();
             const unsigned from = bound(otherModel_.size()), to = bound(otherModel_.size());
             describe(from, to);
             const bool valid = from != 0 && to != 0;
             // Partial removals stay in place; removeEach mirrors the list stopping at the first
             // absent element.
             expectSame(l.removeRangeOf(*other_, from, to),
                        valid && m.removeEach(m.stretch(otherModel_, from, to)));
         }},
        {"removeAllOf",
         [&] {
             drawCollection();
             expectSame(l.removeAllOf(*other_), m.removeEach(otherModel_));
         }},
    };
}

// Twenty seeds of 600 steps each. ASSERT stops at the first failing seed, and the message names
// the step and its arguments.
TEST(LinkListModelTest, RandomOperationsMatchAVectorModel) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        ModelRun run(seed);
        const std::string failure = run.run(600);
        ASSERT_EQ(failure, "") << "seed " << seed;
    }
}

}  // namespace
}  // namespace RUZ
