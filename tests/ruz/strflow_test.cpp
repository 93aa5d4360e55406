/*
 * Tests StringIFlow for each unit type: reading a String's units one at a time, in blocks and by
 * line, the EndOfFlow and NotOpen errors, refusal of reads of other widths, rewind and at-start
 * tracking, and reading units appended after the end. Helpers from flow_test_support do the reads
 * and check which source file and IOException kind raised each error. Each flow reads a String
 * declared in the test, and closing the flow leaves that string's units unchanged.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "flow_test_support.h"
#include "ruz/base/strflow.h"

namespace RUZ {
namespace {

using namespace flowtest;

// The fixture is empty; TYPED_TEST_SUITE runs each test once for every type in UnitTypes.
template <class T>
class StringIFlowTest : public ::testing::Test {};
TYPED_TEST_SUITE(StringIFlowTest, UnitTypes);

TYPED_TEST(StringIFlowTest, ReadsEachUnitThenRaisesEndOfFlow) {
    using T = TypeParam;
    const String<T> s = stringOf<T>("ab");
    StringIFlow<T> flow(&s);
    EXPECT_EQ(flow.unitKinds(), unitKind<T>());
    EXPECT_EQ(readOne<T>(flow), T('a'));
    EXPECT_EQ(readOne<T>(flow), T('b'));
    // Two reads past the end both raise EndOfFlow, so the end is reported again on each later
    // read, not only once.
    EXPECT_TRUE(raises(SourceFile::strflow, IOException::EndOfFlow, [&] { readOne<T>(flow); }));
    EXPECT_TRUE(raises(SourceFile::strflow, IOException::EndOfFlow, [&] { readOne<T>(flow); }));
}

TYPED_TEST(StringIFlowTest, HandsOutUnitsOfEveryValueUnchanged) {
    using T = TypeParam;
    // T(0), the all-ones unit and the 0x80 unit are included, so a zero does not stop the read and
    // no unit comes back altered.
    const std::vector<T> units = {T(0), T(10), T(~T(0)), T(0x80)};
    const String<T> s(units.data(), static_cast<unsigned>(units.size()));
    StringIFlow<T> flow(&s);
    EXPECT_EQ(drainByUnits<T>(flow), units);
}

TYPED_TEST(StringIFlowTest, AtStartFollowsThePositionAndRewindReturnsToTheFirstUnit) {
    using T = TypeParam;
    const String<T> s = stringOf<T>("ab");
    StringIFlow<T> flow(&s);
    EXPECT_TRUE(flow.isAtStart());
    readOne<T>(flow);
    EXPECT_FALSE(flow.isAtStart());
    readOne<T>(flow);
    // raisedBy only checks that some exception is thrown; this third read of "ab" hits the end
    // before the rewind.
    EXPECT_TRUE(raisedBy([&] { readOne<T>(flow); }));
    EXPECT_TRUE(flow.rewind());
    EXPECT_TRUE(flow.isAtStart());
    EXPECT_EQ(readOne<T>(flow), T('a'));
}

TYPED_TEST(StringIFlowTest, EmptyStringIsAtStartAndEndsAtOnce) {
    using T = TypeParam;
    const String<T> s;
    StringIFlow<T> flow(&s);
    EXPECT_TRUE(flow.isOpen());
    EXPECT_TRUE(flow.isAtStart());
    EXPECT_TRUE(raises(SourceFile::strflow, IOException::EndOfFlow, [&] { readOne<T>(flow); }));
    // A failed read at the end of an empty string leaves the flow still counted as at its start.
    EXPECT_TRUE(flow.isAtStart());
    String<T> line = stringOf<T>("old");
    // The read returns true and leaves the line empty, so the old content "old" is replaced, not
    // appended to.
    EXPECT_TRUE(flow.readLine(line, false));
    EXPECT_EQ(line.length(), 0u);
}

TYPED_TEST(StringIFlowTest, BlockAndLineReadsEndNormallyAtTheEndOfTheString) {
    using T = TypeParam;
    const String<T> abc = stringOf<T>("abc");
    StringIFlow<T> blocks(&abc);
    std::vector<T> dest(5);
    unsigned got = 99;
    // Asking for 5 units from a 3-unit string raises nothing and sets got to 3; got starts at 99
    // to show that it is written.
    readBlock<T>(blocks, 5, dest.data(), got);
    ASSERT_EQ(got, 3u);
    EXPECT_EQ(std::vector<T>(dest.begin(), dest.begin() + 3), unitsOf<T>("abc"));

    const String<T> lines = stringOf<T>("ab\nc");
    StringIFlow<T> flow(&lines);
    String<T> line;
    // readLine returns false when the line ended at a newline, which stays in the line, and true
    // when the string ended first, as with "c".
    EXPECT_FALSE(flow.readLine(line, false));
    EXPECT_EQ(contentOf(line), unitsOf<T>("ab\n"));
    EXPECT_TRUE(flow.readLine(line, false));
    EXPECT_EQ(contentOf(line), unitsOf<T>("c"));
}

TYPED_TEST(StringIFlowTest, FlowOverNullIsNotOpen) {
    using T = TypeParam;
    StringIFlow<T> flow(nullptr);
    EXPECT_FALSE(flow.isOpen());
    EXPECT_FALSE(flow.isAtStart());
    EXPECT_FALSE(flow.rewind());
    EXPECT_FALSE(flow.close());
    EXPECT_TRUE(raises(SourceFile::strflow, IOException::NotOpen, [&] { readOne<T>(flow); }));
}

TYPED_TEST(StringIFlowTest, ReadsOfTheOtherWidthsAreRefusedOpenOrNot) {
    using T = TypeParam;
    const String<T> s = stringOf<T>("ab");
    StringIFlow<T> open(&s);
    StringIFlow<T> closed(nullptr);
    // The open flow and the flow over null both raise Unsupported, so a wrong width is refused
    // whether or not the flow is open.
    for (IFlow* flow : {static_cast<IFlow*>(&open), static_cast<IFlow*>(&closed)}) {
        if constexpr (!std::is_same_v<T, char>) {
            EXPECT_TRUE(raises(SourceFile::strflow, IOException::Unsupported, [&] { flow->read8(); }));
        }
        if constexpr (!std::is_same_v<T, unsigned short>) {
            EXPECT_TRUE(raises(SourceFile::strflow, IOException::Unsupported, [&] { flow->read16(); }));
        }
        if constexpr (!std::is_same_v<T, ULong>) {
            EXPECT_TRUE(raises(SourceFile::strflow, IOException::Unsupported, [&] { flow->read32(); }));
        }
    }
    EXPECT_EQ(readOne<T>(open), T('a')) << "refused reads do not move the position";
}

// With char units only, a 16-bit block read and a line read into a ULong string raise the same
// Unsupported error.
TEST(StringIFlowTest, RefusalPassesThroughBlockAndLineReads) {
    const String<char> s = stringOf<char>("ab\n");
    StringIFlow<char> flow(&s);
    unsigned short dest[2];
    unsigned got = 99;
    EXPECT_TRUE(
        raises(SourceFile::strflow, IOException::Unsupported, [&] { flow.readBlock16(2, dest, got); }));
    String<ULong> line;
    EXPECT_TRUE(raises(SourceFile::strflow, IOException::Unsupported, [&] { flow.readLine(line, false); }));
}

TYPED_TEST(StringIFlowTest, UnitsAppendedAfterTheEndAreReadNext) {
    using T = TypeParam;
    String<T> s = stringOf<T>("ab");
    StringIFlow<T> flow(&s);
    EXPECT_EQ(drainByUnits<T>(flow), unitsOf<T>("ab"));
    // After the flow reached the end of "ab", the appended 'c' is read next without a rewind.
    s.append(T('c'));
    EXPECT_EQ(readOne<T>(flow), T('c'));
}

// A flow that met the end of an empty string, whether it was made over one or
// rewound after the string was cleared, reads the units appended later, and
// counts as at its start until it has read one.
TYPED_TEST(StringIFlowTest, UnitsAppendedToAnEmptyStringAreReadNext) {
    using T = TypeParam;
    String<T> madeEmpty;
    StringIFlow<T> overEmpty(&madeEmpty);
    String<T> cleared = stringOf<T>("xy");
    StringIFlow<T> rewoundOverEmpty(&cleared);
    readOne<T>(rewoundOverEmpty);
    cleared.clear();
    ASSERT_TRUE(rewoundOverEmpty.rewind());

    // Both flows start at the end of an empty string and take the same steps from here.
    for (auto [s, flow] : {std::pair{&madeEmpty, &overEmpty}, std::pair{&cleared, &rewoundOverEmpty}}) {
        EXPECT_TRUE(raises(SourceFile::strflow, IOException::EndOfFlow, [&] { readOne<T>(*flow); }));
        s->append(T('a'));
        s->append(T('b'));
        EXPECT_TRUE(flow->isAtStart());
        EXPECT_EQ(readOne<T>(*flow), T('a'));
        EXPECT_FALSE(flow->isAtStart());
        EXPECT_EQ(readOne<T>(*flow), T('b'));
        EXPECT_TRUE(raises(SourceFile::strflow, IOException::EndOfFlow, [&] { readOne<T>(*flow); }));
        s->append(T('c'));
        EXPECT_EQ(readOne<T>(*flow), T('c'));
        // Rewind returns to the first unit of the grown string, so draining gives all three units
        // "abc".
        EXPECT_TRUE(flow->rewind());
        EXPECT_EQ(drainByUnits<T>(*flow), unitsOf<T>("abc"));
    }
}

TYPED_TEST(StringIFlowTest, CloseLeavesTheStringForAnotherFlow) {
    using T = TypeParam;
    const String<T> s = stringOf<T>("ab");
    StringIFlow<T> first(&s);
    readOne<T>(first);
    EXPECT_TRUE(first.close());
    EXPECT_FALSE(first.isOpen());
    // A second close returns false, as close does on a flow made over null.
    EXPECT_FALSE(first.close());
    EXPECT_FALSE(first.rewind());
    EXPECT_TRUE(raises(SourceFile::strflow, IOException::NotOpen, [&] { readOne<T>(first); }));

    EXPECT_EQ(contentOf(s), unitsOf<T>("ab"));
    StringIFlow<T> second(&s);
    EXPECT_EQ(drainByUnits<T>(second), unitsOf<T>("ab"));
}

}  // namespace
}  // namespace RUZ
