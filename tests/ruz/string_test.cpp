/*
 * Typed tests for String and SubString of char, unsigned short and ULong, checking how a single
 * block is managed. They fix the exact capacity that each constructor, assign and append leaves,
 * and where the content sits inside the block after units are removed from the front. They also
 * fix which append path a call takes: room after the content, sliding into room in front, or
 * growing. Helpers widen 8-bit literal text into unit vectors, and contentOf compares content unit
 * by unit. Further tests cover copies, moves, moved-from strings, substrings, SubStringIterator
 * positions as the string changes, and reuse of freed string objects per thread.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ruz/base/string.h"

namespace RUZ {
namespace {

// Each byte goes through unsigned char before widening, so a byte above 127 keeps the same value
// in every unit type and is not sign-extended. The terminating zero is not copied.
template <class T>
std::vector<T> units(const char* text) {
    std::vector<T> v;
    for (const char* p = text; *p; ++p) v.push_back(static_cast<T>(static_cast<unsigned char>(*p)));
    return v;
}

// Zero-terminated copy of an 8-bit text in unit type T.
template <class T>
std::vector<T> text(const char* t) {
    std::vector<T> v = units<T>(t);
    // The trailing zero lets the zero-terminated String constructor and assign find the end of the
    // text.
    v.push_back(0);
    return v;
}

// Copies length() units starting at data(), so comparisons see only the content and ignore the
// block offset and spare capacity. Whole Strings are passed here as well.
template <class T>
std::vector<T> contentOf(const SubString<T>& s) {
    return std::vector<T>(s.data(), s.data() + s.length());
}

template <class T>
class StringTest : public ::testing::Test {
protected:
    // The temporary vector from text() lives until the end of the full expression, so the
    // constructor reads valid units. The result's capacity equals its length.
    static String<T> make(const char* t) { return String<T>(text<T>(t).data()); }
    static std::vector<T> u(const char* t) { return units<T>(t); }
};

using UnitTypes = ::testing::Types<char, unsigned short, ULong>;
// Every TYPED_TEST below runs once for each of the three unit types.
TYPED_TEST_SUITE(StringTest, UnitTypes);

// The default capacity is ten, and filling it leaves it unchanged. The eleventh append grows the
// block by exactly one unit, not by a factor, so the capacity becomes 11.
TYPED_TEST(StringTest, DefaultStringHasTenUnitsAndGrowsExactlyOnTheEleventh) {
    String<TypeParam> s;
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.capacity(), 10u);
    for (int i = 0; i < 10; ++i) s.append(TypeParam('a' + i));
    EXPECT_EQ(s.capacity(), 10u);
    s.append(TypeParam('k'));
    EXPECT_EQ(s.capacity(), 11u);
    EXPECT_EQ(contentOf(s), this->u("abcdefghijk"));
}

// Both constructors allocate exactly length units. A counted source copies only the first count
// units: 3 of "vwxyz" gives "vwx". A zero count still gives a string that accepts appends.
TYPED_TEST(StringTest, ConstructorsSizeTheBlockExactly) {
    String<TypeParam> abc = this->make("abc");
    EXPECT_EQ(abc.length(), 3u);
    EXPECT_EQ(abc.capacity(), 3u);
    abc.append(TypeParam('d'));
    EXPECT_EQ(abc.capacity(), 4u);
    EXPECT_EQ(contentOf(abc), this->u("abcd"));

    const std::vector<TypeParam> five = this->u("vwxyz");
    String<TypeParam> counted(five.data(), 3);
    EXPECT_EQ(contentOf(counted), this->u("vwx"));
    EXPECT_EQ(counted.capacity(), 3u);

    String<TypeParam> empty(five.data(), 0);
    EXPECT_EQ(empty.length(), 0u);
    empty.append(TypeParam('q'));
    EXPECT_EQ(contentOf(empty), this->u("q"));
}

// An empty text gets a block of one byte, which holds one 8-bit unit, so that
// the first append needs no reallocation, and no wider unit.
TYPED_TEST(StringTest, EmptyTextsGetAOneByteBlock) {
    // A one-byte block holds a unit only for char, so the expected empty capacity is 1 for char
    // and 0 for the wider types.
    const bool oneUnitFits = sizeof(TypeParam) == 1;
    const std::vector<TypeParam> some = this->u("vw");
    String<TypeParam> counted(some.data(), 0);
    String<TypeParam> zeroTerminated(text<TypeParam>("").data());
    for (String<TypeParam>* s : {&counted, &zeroTerminated}) {
        EXPECT_EQ(s->length(), 0u);
        EXPECT_EQ(s->capacity(), oneUnitFits ? 1u : 0u);
        const TypeParam* block = s->data();
        s->append(TypeParam('a'));
        EXPECT_EQ(s->capacity(), 1u);
        if (oneUnitFits) {
            // Pointer equality proves that for char the first append reused the existing block.
            EXPECT_EQ(s->data(), block) << "the block was reallocated";
        }
        s->append(TypeParam('b'));
        // Going from 1 to 2 shows that growth here is still exactly one unit.
        EXPECT_EQ(s->capacity(), 2u);
        EXPECT_EQ(contentOf(*s), this->u("ab"));
    }
}

// A null source, with or without a count, yields the default ten-unit string, and the count 5 is
// ignored. Assigning null empties the content but keeps the existing three-unit block.
TYPED_TEST(StringTest, NullSourcesGiveTheDefaultString) {
    String<TypeParam> counted(static_cast<const TypeParam*>(nullptr), 5);
    EXPECT_EQ(counted.length(), 0u);
    EXPECT_EQ(counted.capacity(), 10u);
    String<TypeParam> zeroTerminated(static_cast<const TypeParam*>(nullptr));
    EXPECT_EQ(zeroTerminated.length(), 0u);
    EXPECT_EQ(zeroTerminated.capacity(), 10u);

    String<TypeParam> assigned = this->make("abc");
    assigned.assign(static_cast<const TypeParam*>(nullptr));
    EXPECT_EQ(assigned.length(), 0u);
    EXPECT_EQ(assigned.capacity(), 3u);
}

// Removing two units from the front only advances the offset inside the block, so data() now
// points at the old third unit. Four units at offset 2 fill the six-unit block, so the next append
// finds no room after the content. It slides the content one unit forward, to offset 1, instead of
// growing the block.
TYPED_TEST(StringTest, FrontRemovalMovesNothingAndAppendSlidesBeforeGrowing) {
    String<TypeParam> s = this->make("abcdef");
    const TypeParam* third = s.data() + 2;
    EXPECT_TRUE(s.remove(0, 2));
    EXPECT_EQ(s.blockOffset(), 2u);
    EXPECT_EQ(s.data(), third);
    EXPECT_EQ(contentOf(s), this->u("cdef"));

    s.append(TypeParam('g'));
    EXPECT_EQ(contentOf(s), this->u("cdefg"));
    EXPECT_EQ(s.blockOffset(), 1u);
    EXPECT_EQ(s.capacity(), 6u);
}

TYPED_TEST(StringTest, RemoveMovesTheShorterSide) {
    struct Case {
        unsigned pos, count;
        const char* expected;
        unsigned offsetAfter;
    };
    // Each case starts from "abcdef" at offset 0. If no more units lie before the gap than after
    // it, the front shifts right and the offset grows by count; otherwise the tail shifts left and
    // the offset stays. For example, remove(1,1) has one unit before the gap and four after, so
    // 'a' moves and the offset becomes 1. remove(3,1) has three before and two after, so "ef"
    // moves and the offset stays 0.
    const Case cases[] = {
        {4, 10, "abcd", 0},   // tail dropped
        {1, 1, "acdef", 1},   // one unit before the gap moves
        {3, 1, "abcef", 0},   // two units after the gap move
        {2, 2, "abef", 2},    // tie: the front moves
        {0, 6, "", 6},        // whole content dropped from the front
        {0, 9, "", 0},        // more than the content: the tail rule empties it
        {6, 1, "abcdef", 0},  // position past the end
        {0, 0, "abcdef", 0},  // nothing to remove
    };
    for (const Case& c : cases) {
        String<TypeParam> s = this->make("abcdef");
        // remove reports true in every case, even for a position past the end or a zero count.
        EXPECT_TRUE(s.remove(c.pos, c.count));
        EXPECT_EQ(contentOf(s), this->u(c.expected)) << "remove(" << c.pos << ", " << c.count << ")";
        EXPECT_EQ(s.blockOffset(), c.offsetAfter) << "remove(" << c.pos << ", " << c.count << ")";
    }
}

// Positions count from the start of the content, not the block. After three units are dropped,
// remove(3,1) and remove(7,2) lie past the three-unit content "def", so they change neither the
// content nor the offset 3.
TYPED_TEST(StringTest, RemovePastTheEndOfAnOffsetContentChangesNothing) {
    String<TypeParam> s = this->make("abcdef");
    s.remove(0, 3);
    s.remove(3, 1);
    s.remove(7, 2);
    EXPECT_EQ(contentOf(s), this->u("def"));
    EXPECT_EQ(s.blockOffset(), 3u);
}

// The three append paths: room after the content, room at the front only,
// and growing the block. Appending a string to itself doubles it in each.
TYPED_TEST(StringTest, AppendToItselfDoublesOnEveryPath) {
    // roomAfter holds "abc" in a four-unit block. Assigning it into the default ten-unit string
    // leaves room after the three units, as the assertion checks, so appending the string to
    // itself takes the room-after path.
    String<TypeParam> roomAfter = this->make("abc");
    roomAfter.append(TypeParam('x'));
    roomAfter.remove(3, 1);
    String<TypeParam> big;  // 10 units
    big.assign(roomAfter);
    ASSERT_LT(big.length() * 2, big.capacity());
    big.append(big);
    EXPECT_EQ(contentOf(big), this->u("abcabc"));

    // Dropping the front four units of "zzzzabc" leaves "abc" at offset 4 in a seven-unit block.
    // There is no room after the content, and offset 4 exceeds the three units to add, so the
    // content slides forward and the capacity stays 7.
    String<TypeParam> roomInFront = this->make("zzzzabc");
    roomInFront.remove(0, 4);
    ASSERT_GT(roomInFront.blockOffset(), roomInFront.length());
    roomInFront.append(roomInFront);
    EXPECT_EQ(contentOf(roomInFront), this->u("abcabc"));
    EXPECT_EQ(roomInFront.capacity(), 7u);

    // "abc" fills its three-unit block, so appending it to itself grows the block to exactly 6.
    // The doubled text shows the appended units come out right even though the source is the
    // string being grown.
    String<TypeParam> growing = this->make("abc");
    growing.append(growing);
    EXPECT_EQ(contentOf(growing), this->u("abcabc"));
    EXPECT_EQ(growing.capacity(), 6u);
}

// With seven units in the ten-unit default, appending three makes end + n equal to 10, and offset
// 0 leaves no room in front. The string therefore takes the growing path and ends with a block of
// exactly 10.
TYPED_TEST(StringTest, AppendSubstringFillingTheBlockExactlyGrowsIt) {
    String<TypeParam> s;  // 10 units
    String<TypeParam> seven = this->make("abcdefg");
    String<TypeParam> three = this->make("hij");
    s.append(seven);
    s.append(three);  // end + n == capacity is not "strictly less": grows to exactly 10
    EXPECT_EQ(contentOf(s), this->u("abcdefghij"));
    EXPECT_EQ(s.capacity(), 10u);
}

// Which append path a substring takes decides where the content ends up in
// the block: room after the content is used only while end + n stays strictly
// below the capacity, and room in front only when the offset strictly
// exceeds n; otherwise the block grows to exactly end + n units.
TYPED_TEST(StringTest, SubstringAppendPathsUseStrictComparisons) {
    struct Case {
        const char* what;
        const char* initial;
        unsigned capacity;   // of the block holding `initial`
        unsigned dropFront;  // units removed from the front before appending
        const char* appended;
        const char* expected;
        unsigned offsetAfter;
        unsigned capacityAfter;
    };
    // Take the case "offset equals n". "abcdef" in six units, minus two from the front, sits at
    // offset 2 with its end at 6. Appending 2 units gives end + n = 8, which is not below 6, and
    // offset 2 does not exceed n = 2. So the block grows to exactly 8 and the offset 2 is kept.
    const Case cases[] = {
        {"room after the content", "abcd", 10, 0, "xy", "abcdxy", 0, 10},
        {"end + n equals the capacity, room in front", "zzzzabcd", 10, 4, "xy", "abcdxy", 2, 10},
        {"end + n equals the capacity, no room in front", "abcdefgh", 10, 0, "xy", "abcdefghxy", 0, 10},
        {"offset equals n", "abcdef", 6, 2, "xy", "cdefxy", 2, 8},
        {"offset exceeds n", "abcdef", 6, 3, "xy", "defxy", 1, 6},
    };
    for (const Case& c : cases) {
        String<TypeParam> s;
        // assign keeps the default string's ten-unit block, which gives the capacity-10 cases.
        // make() sizes the block to the text, which gives the capacity-6 cases.
        if (c.capacity == 10) s.assign(text<TypeParam>(c.initial).data());
        else s = this->make(c.initial);
        ASSERT_EQ(s.capacity(), c.capacity) << c.what;
        s.remove(0, c.dropFront);
        s.append(this->make(c.appended));
        EXPECT_EQ(contentOf(s), this->u(c.expected)) << c.what;
        EXPECT_EQ(s.blockOffset(), c.offsetAfter) << c.what;
        EXPECT_EQ(s.capacity(), c.capacityAfter) << c.what;
    }
}

// Assigning shorter content, zero-terminated or from a string, reuses the block, so 8 stays 8.
// Longer content needs a block of exactly its length, here 12. clear empties the content but keeps
// the block.
TYPED_TEST(StringTest, AssignAndClearKeepTheBlock) {
    String<TypeParam> s = this->make("abcdefgh");
    s.assign(text<TypeParam>("xy").data());
    EXPECT_EQ(contentOf(s), this->u("xy"));
    EXPECT_EQ(s.capacity(), 8u);
    String<TypeParam> longer = this->make("0123456789ab");
    s.assign(longer);
    EXPECT_EQ(contentOf(s), this->u("0123456789ab"));
    EXPECT_EQ(s.capacity(), 12u);
    s.clear();
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.capacity(), 12u);
}

// The content first sits at offset 2 of a ten-unit block. A counted assign of 3 units writes them
// at the start of the block, offset 0, and keeps capacity 10. 13 units exceed that capacity and
// give a block of exactly 13.
TYPED_TEST(StringTest, AssignOfCountedUnitsKeepsALargeEnoughBlock) {
    String<TypeParam> s = this->make("zzabcdefgh");
    s.remove(0, 2);
    const std::vector<TypeParam> xyz = this->u("xyz");
    s.assign(xyz.data(), 3);
    EXPECT_EQ(contentOf(s), xyz);
    EXPECT_EQ(s.blockOffset(), 0u);
    EXPECT_EQ(s.capacity(), 10u);
    const std::vector<TypeParam> longer = this->u("0123456789abc");
    s.assign(longer.data(), 13);
    EXPECT_EQ(contentOf(s), longer);
    EXPECT_EQ(s.capacity(), 13u);
}

// appendOneByOne stands for a run of single appends, which fill the room
// after the content, then slide the content one unit towards the front while
// there is room there, then grow the block one unit at a time: every layout,
// on strings whose content starts anywhere in the block, must end as theirs.
TYPED_TEST(StringTest, AppendingOneByOneLeavesTheStringAsSingleAppends) {
    using T = TypeParam;
    // Thirty-six distinct units cover the largest n of 20 and keep every appended position
    // recognisable.
    const std::vector<T> added = this->u("0123456789abcdefghijklmnopqrstuvwxyz");
    // The loops cover every starting layout up to 12 units, with any number dropped from the
    // front, followed by up to 20 appended units. For more than 10 initial units, the block has
    // already grown one unit at a time before the removal.
    for (unsigned initial = 0; initial <= 12; ++initial) {
        for (unsigned dropped = 0; dropped <= initial; ++dropped) {
            for (unsigned n = 0; n <= 20; ++n) {
                auto make = [&] {
                    String<T> s;
                    for (unsigned i = 0; i < initial; ++i) s.append(T('A' + i));
                    s.remove(0, dropped);
                    return s;
                };
                String<T> single = make();
                for (unsigned i = 0; i < n; ++i) single.append(added[i]);
                String<T> stretch = make();
                stretch.appendOneByOne(added.data(), n);
                SCOPED_TRACE(std::to_string(initial) + " units, " + std::to_string(dropped) + " dropped, " +
                             std::to_string(n) + " appended");
                ASSERT_EQ(contentOf(stretch), contentOf(single));
                // Offsets and capacities are compared as well as content, so appendOneByOne must
                // reach the same layout as the single appends.
                ASSERT_EQ(stretch.blockOffset(), single.blockOffset());
                ASSERT_EQ(stretch.capacity(), single.capacity());
            }
        }
    }
    // A long run from offset 2 compares the two over thousands of one-unit growths.
    const std::vector<T> many(5000, T('m'));
    String<T> single = this->make("zzabc");
    single.remove(0, 2);
    String<T> stretch = this->make("zzabc");
    stretch.remove(0, 2);
    for (const T u : many) single.append(u);
    stretch.appendOneByOne(many.data(), 5000);
    EXPECT_EQ(contentOf(stretch), contentOf(single));
    EXPECT_EQ(stretch.capacity(), single.capacity());

    // A moved-from string accepts appendOneByOne and ends with a block of exactly the three
    // appended units.
    String<T> movedFrom = this->make("abc");
    String<T> taker(std::move(movedFrom));
    movedFrom.appendOneByOne(added.data(), 3);
    EXPECT_EQ(contentOf(movedFrom), this->u("012"));
    EXPECT_EQ(movedFrom.capacity(), 3u);
}

TYPED_TEST(StringTest, UnitsAreNeverInterpreted) {
    // The units include zero and the all-ones value of the type. The counted constructor keeps all
    // five, and the embedded zero does not end the string.
    const TypeParam raw[] = {TypeParam(0x7f), TypeParam(~TypeParam(0)), TypeParam(1), 0, TypeParam(9)};
    String<TypeParam> s(raw, 5);
    EXPECT_EQ(s.length(), 5u);
    EXPECT_EQ(s.data()[1], TypeParam(~TypeParam(0)));
    EXPECT_EQ(s.data()[3], TypeParam(0));
    // endData and dataAt are pointer arithmetic from data(). offset() of a whole string is 0 here,
    // while a substring reports its start within its target.
    EXPECT_EQ(s.endData(), s.data() + 5);
    EXPECT_EQ(s.dataAt(4), s.data() + 4);
    EXPECT_EQ(s.offset(), 0u);
}

// A copy owns its own block: changing the original leaves the copy alone, and after
// copy-assignment the two data() pointers differ. Move-assignment replaces the target's content
// with the source's.
TYPED_TEST(StringTest, CopiesAndMovesOwnTheirBlocks) {
    String<TypeParam> original = this->make("copy me");
    String<TypeParam> copy(original);
    original.clear();
    original.append(TypeParam('x'));
    EXPECT_EQ(contentOf(copy), this->u("copy me"));
    String<TypeParam> moved(std::move(copy));
    EXPECT_EQ(contentOf(moved), this->u("copy me"));
    copy = moved;
    EXPECT_EQ(contentOf(copy), this->u("copy me"));
    EXPECT_NE(copy.data(), moved.data());
    moved = std::move(original);
    EXPECT_EQ(contentOf(moved), this->u("x"));
}

// A moved-from string reports length 0. It then serves as both source and target of append, assign
// and copy, and a later append grows it normally.
TYPED_TEST(StringTest, MovedFromStringsStayUsable) {
    String<TypeParam> source = this->make("ab");
    String<TypeParam> taken(std::move(source));
    String<TypeParam> empty;
    EXPECT_EQ(source.length(), 0u);
    source.append(empty);
    source.assign(empty);
    empty.append(source);
    empty.assign(source);
    const String<TypeParam> copy(source);
    EXPECT_EQ(copy.length(), 0u);
    source.append(TypeParam('c'));
    source.append(taken);
    EXPECT_EQ(contentOf(source), this->u("cab"));

    String<TypeParam> assigned = this->make("xyz");
    assigned = std::move(taken);
    taken.append(this->make("de"));
    EXPECT_EQ(contentOf(taken), this->u("de"));
    EXPECT_EQ(contentOf(assigned), this->u("ab"));
}

// A substring names a range of another string's content; the string
// operations and the iterator take it like a whole string.
TYPED_TEST(StringTest, SubstringsDesignateARangeOfTheirTarget) {
    const String<TypeParam> s = this->make("abcdef");
    // The range 2 to 5 is half-open and covers units 2, 3 and 4, so the length is 3.
    const SubString<TypeParam> middle(&s, 2, 5);
    EXPECT_EQ(middle.length(), 3u);
    EXPECT_EQ(middle.offset(), 2u);
    EXPECT_EQ(middle.data(), s.data() + 2);
    EXPECT_EQ(middle.dataAt(1), s.data() + 3);
    EXPECT_EQ(middle.endData(), s.data() + 5);
    EXPECT_EQ(middle.endData(), middle.data() + middle.length());

    String<TypeParam> appended = this->make("x");
    appended.append(middle);
    EXPECT_EQ(contentOf(appended), this->u("xcde"));
    String<TypeParam> assigned;
    assigned.assign(middle);
    EXPECT_EQ(contentOf(assigned), this->u("cde"));

    // first() returns the first unit without stepping past it, so the next() that follows yields
    // 'c' again. next() returns the unit at the position and then advances.
    SubStringIterator<TypeParam> it(middle);
    EXPECT_EQ(*it.last(), TypeParam('e'));
    EXPECT_EQ(*it.first(), TypeParam('c'));
    EXPECT_EQ(*it.next(), TypeParam('c'));
    EXPECT_EQ(*it.next(), TypeParam('d'));
    EXPECT_EQ(*it.next(), TypeParam('e'));
    EXPECT_EQ(it.next(), nullptr);
}

// On an empty string, position 0 is the place before any unit. Nothing is current there, and every
// stepping call answers nullptr.
TYPED_TEST(StringTest, IteratorOverEmptyStringAnswersNull) {
    String<TypeParam> s;
    SubStringIterator<TypeParam> it(s);
    EXPECT_FALSE(it.hasMore());
    EXPECT_TRUE(it.atEnd());
    EXPECT_EQ(it.position(), 0u);
    EXPECT_EQ(it.current(), nullptr);
    EXPECT_EQ(it.next(), nullptr);
    EXPECT_EQ(it.previous(), nullptr);
    EXPECT_EQ(it.first(), nullptr);
    EXPECT_EQ(it.last(), nullptr);
}

// The iterator reads the live string, not a snapshot. At position 3, past the end, next() answers
// null and previous() does not move, yet after an append next() finds the new unit.
TYPED_TEST(StringTest, IteratorSeesUnitsAppendedAfterTheEnd) {
    String<TypeParam> s = this->make("ab");
    SubStringIterator<TypeParam> it(s);
    EXPECT_EQ(*it.next(), TypeParam('a'));
    EXPECT_EQ(*it.next(), TypeParam('b'));
    EXPECT_EQ(it.next(), nullptr);
    EXPECT_TRUE(it.atEnd());
    EXPECT_EQ(it.position(), 3u);
    EXPECT_EQ(it.current(), nullptr);
    EXPECT_EQ(it.previous(), nullptr) << "past the end there is no unit to step back from";
    EXPECT_EQ(it.position(), 3u);
    s.append(TypeParam('c'));
    EXPECT_EQ(*it.next(), TypeParam('c'));
}

// last() stands on the final unit at position 2. previous() returns the unit at the position and
// steps back, so the walk yields b, then a, then null at position 0. From there next() is also
// null until first() restarts at position 1.
TYPED_TEST(StringTest, BackwardWalkStopsBeforeTheFirstUnit) {
    String<TypeParam> s = this->make("ab");
    SubStringIterator<TypeParam> it(s);
    EXPECT_EQ(*it.last(), TypeParam('b'));
    EXPECT_EQ(it.position(), 2u);
    EXPECT_EQ(*it.previous(), TypeParam('b'));
    EXPECT_EQ(*it.previous(), TypeParam('a'));
    EXPECT_EQ(it.previous(), nullptr);
    EXPECT_EQ(it.position(), 0u);
    EXPECT_EQ(it.current(), nullptr);
    EXPECT_EQ(it.next(), nullptr);
    EXPECT_EQ(*it.first(), TypeParam('a'));
    EXPECT_EQ(it.position(), 1u);
}

// Position 2 was valid while the string held three units. After clear it lies beyond the content,
// and the iterator answers nullptr instead of giving more units.
TYPED_TEST(StringTest, IteratorOnAShrunkStringBecomesInvalid) {
    String<TypeParam> s = this->make("abc");
    SubStringIterator<TypeParam> it(s);
    it.next();
    ASSERT_EQ(it.position(), 2u);
    s.clear();
    EXPECT_FALSE(it.hasMore());
    EXPECT_EQ(it.current(), nullptr);
    EXPECT_EQ(it.next(), nullptr);
}

// skip moves as that many calls of next() would.
TYPED_TEST(StringTest, IteratorSkipsAsManyCallsOfNext) {
    const String<TypeParam> s = this->make("abcde");
    // start up to 6 and n up to 8 go beyond the five units, so skips that run past the end are
    // compared too.
    for (unsigned start = 0; start <= 6; ++start) {
        for (unsigned n = 0; n <= 8; ++n) {
            SubStringIterator<TypeParam> stepped(s);
            SubStringIterator<TypeParam> skipped(s);
            for (unsigned i = 0; i < start; ++i) {
                stepped.next();
                skipped.next();
            }
            for (unsigned i = 0; i < n; ++i) stepped.next();
            skipped.skip(n);
            EXPECT_EQ(skipped.position(), stepped.position()) << "from " << start << " by " << n;
        }
    }
    // On an empty string, position 0 is not on a unit, so skip leaves the iterator there.
    String<TypeParam> empty;
    SubStringIterator<TypeParam> before(empty);
    before.skip(3);
    EXPECT_EQ(before.position(), 0u) << "not on a unit, it stays";
}

// The iterator follows the start of the content. After two units are removed from the front, its
// current unit is 'c'.
TYPED_TEST(StringTest, IteratorFollowsTheContentAfterFrontRemoval) {
    String<TypeParam> s = this->make("abcd");
    SubStringIterator<TypeParam> it(s);
    s.remove(0, 2);
    EXPECT_EQ(*it.current(), TypeParam('c'));
}

TEST(StringAllocation, ImpossibleSizesThrowBadAlloc) {
    String<ULong> s;
    String<ULong> grown;
    // A count whose byte size does not fit in 32 bits cannot be allocated.
    EXPECT_THROW((String<ULong>(s.data(), 0x40000001u)), std::bad_alloc);
    // The failed construction leaves other strings untouched: grown still has the default ten
    // units.
    EXPECT_EQ(grown.capacity(), 10u);
}

// The objects of strings are kept for reuse by the thread that frees them;
// a derived class of another size gets and returns its own storage.
TEST(StringAllocation, FreedStringObjectsAreReused) {
    // Taking more than the thread keeps leaves its store empty.
    std::vector<std::unique_ptr<String<char>>> held;
    // A hundred live strings empty the thread's store, so the one freed next is the only object
    // kept. The next string allocated, of any width, is expected at its address.
    for (int i = 0; i < 100; ++i) held.push_back(std::make_unique<String<char>>("abc"));
    const void* place = held.back().get();
    held.pop_back();
    auto again = std::make_unique<String<unsigned short>>();
    EXPECT_EQ(static_cast<const void*>(again.get()), place)
        << "the object of another width has the same size";

    struct Longer : String<char> {
        using String<char>::String;
        char more[64] = {};
    };
    // Longer is bigger than String<char>, so its object must come from other storage. It is still
    // built and read through the base's constructor and accessors.
    auto longer = std::make_unique<Longer>("xyz");
    EXPECT_EQ(std::string(longer->data(), longer->length()), "xyz");
    std::unique_ptr<String<char>> asBase = std::move(longer);
    asBase.reset();

    // Strings freed by a thread that ends go back to the heap with it.
    std::thread([] {
        // These hundred freed objects are the ones that go back to the heap when the thread ends.
        // join() makes that happen inside this test.
        std::vector<std::unique_ptr<String<ULong>>> many;
        for (int i = 0; i < 100; ++i) many.push_back(std::make_unique<String<ULong>>());
    }).join();
}

}  // namespace
}  // namespace RUZ
