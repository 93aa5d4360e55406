/*
 * Tests the filter flows that sit on an inner flow. IFilter and OFilter forward transfers for the
 * widths they are given. TIFilter and TOFilter serve one width and refuse the others.
 * PushbackIFilter keeps a stack of pushed-back units ahead of its inner flow. The flowtest fakes
 * count unit and block calls and record what they raised. With them the tests check that a block
 * transfer is one block call below, that failures pass up unchanged, and how atStart, rewind,
 * attach, close, readiness and effective kinds follow the inner flow. Seeded random tests then mix
 * reads, push-backs and line reads and compare the result with a straight read of the same text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <type_traits>
#include <vector>

#include "flow_test_support.h"
#include "ruz/base/fileflow.h"
#include "ruz/base/filter.h"

namespace RUZ {
namespace {

using namespace flowtest;

// Returns the first n units; n must not exceed units.size().
template <class T>
std::vector<T> prefix(const std::vector<T>& units, unsigned n) {
    return std::vector<T>(units.begin(), units.begin() + n);
}

// Calls `check(width)` with a null pointer of each unit type other than T.
template <class T, class Check>
void forEachOtherWidth(Check check) {
    // The if constexpr branches skip T itself, so check runs exactly twice for each unit type.
    if constexpr (!std::is_same_v<T, char>) check(static_cast<char*>(nullptr));
    if constexpr (!std::is_same_v<T, unsigned short>) check(static_cast<unsigned short*>(nullptr));
    if constexpr (!std::is_same_v<T, ULong>) check(static_cast<ULong*>(nullptr));
}

template <class T>
class FilterTest : public ::testing::Test {};
TYPED_TEST_SUITE(FilterTest, UnitTypes);

// A filter built with a null inner flow is neither open, nor ready, nor at its start. Every
// transfer, and a flush, raises InputNotConnected or OutputNotConnected from the filter's own
// source file, and no count is written.
TYPED_TEST(FilterTest, UnconnectedFiltersRefuseEveryTransfer) {
    using T = TypeParam;
    IFilter input(AllUnitKinds, AllUnitKinds, nullptr);
    OFilter output(AllUnitKinds, AllUnitKinds, nullptr);
    for (Flow* filter : {static_cast<Flow*>(&input), static_cast<Flow*>(&output)}) {
        EXPECT_FALSE(filter->isOpen());
        EXPECT_FALSE(filter->isAtStart());
        EXPECT_FALSE(filter->isReady());
        EXPECT_FALSE(filter->close());
        EXPECT_FALSE(filter->rewind());
    }
    // With no inner flow, no width is effective, whatever widths the filter was given.
    EXPECT_EQ(input.effectiveKinds(), 0);

    T units[2] = {T('a'), T('b')};
    unsigned count = 99;
    const int in = IOException::InputNotConnected;
    const int out = IOException::OutputNotConnected;
    EXPECT_TRUE(raises(SourceFile::filter, in, [&] { readOne<T>(input); }));
    EXPECT_TRUE(raises(SourceFile::filter, in, [&] { readBlock<T>(input, 2, units, count); }));
    EXPECT_TRUE(raises(SourceFile::filter, out, [&] { writeOne<T>(output, T('a')); }));
    EXPECT_TRUE(raises(SourceFile::filter, out, [&] { writeBlock<T>(output, 2, units, count); }));
    EXPECT_TRUE(raises(SourceFile::filter, out, [&] { output.flush(); }));
    EXPECT_EQ(count, 99u);
}

// The filter must pass a request for 8 units down as a single block call and hand back whatever
// that call returns. It does not loop to fill the rest, so a short chunk from the source comes
// back as a short result.
TYPED_TEST(FilterTest, BlockTransfersAreOneBlockCallOnTheInnerFlow) {
    using T = TypeParam;
    const std::vector<T> text = unitsOf<T>("abcdefgh");
    ChunkedIFlow<T> source(text, 1, BlockEnd::ReturnsEmpty, 3);
    IFilter input(AllUnitKinds, AllUnitKinds, &source);
    std::vector<T> dest(8);
    unsigned got = 99;
    readBlock<T>(input, 8, dest.data(), got);
    EXPECT_EQ(source.blockReads(), 1u);
    EXPECT_EQ(source.unitReads(), 0u);
    ASSERT_GE(got, 1u);
    ASSERT_LE(got, 3u) << "a short block comes back short";
    EXPECT_EQ(prefix(dest, got), prefix(text, got));

    // On output, the 5 units reach the sink in one block write and none as single units.
    BlockCollectingOFlow<T> sink;
    OFilter output(AllUnitKinds, AllUnitKinds, &sink);
    const std::vector<T> src = unitsOf<T>("hello");
    unsigned done = 99;
    writeBlock<T>(output, 5, src.data(), done);
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(sink.blockWrites(), 1u);
    EXPECT_EQ(sink.unitWrites(), 0u);
    EXPECT_EQ(sink.units(), src);
}

// The empty scripted source raises EndOfFlow itself. The filter lets that very exception through
// with the same file and line, and the failed read leaves the filter at its start.
TYPED_TEST(FilterTest, InnerFailuresPassOnUnchangedAndLeaveAtStart) {
    using T = TypeParam;
    ScriptedIFlow<T> empty(std::vector<T>{});
    IFilter input(AllUnitKinds, AllUnitKinds, &empty);
    const std::optional<IOException> end = raisedBy([&] { readOne<T>(input); });
    ASSERT_TRUE(end && empty.lastRaised());
    EXPECT_EQ(end->code, IOException::EndOfFlow);
    EXPECT_EQ(end->file, empty.lastRaised()->file);
    EXPECT_EQ(end->line, empty.lastRaised()->line);
    EXPECT_TRUE(input.isAtStart());

    ChunkedIFlow<T> raising(std::vector<T>{}, 1, BlockEnd::RaisesEndOfFlow);
    input.attach(&raising);
    T dest[3];
    unsigned got = 99;
    // Here the end comes from a block read that raises instead of returning nothing. got is 0, and
    // the exception carries the fakes' file, not the filter's.
    EXPECT_TRUE(raises(testFlowFile, IOException::EndOfFlow, [&] { readBlock<T>(input, 3, dest, got); }));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(input.isAtStart());

    // The sink built with 0 raises WriteFailed on the first write, and the failed write does not
    // move the filter off its start.
    CollectingOFlow<T> full(0);
    OFilter output(AllUnitKinds, AllUnitKinds, &full);
    EXPECT_TRUE(raises(testFlowFile, IOException::WriteFailed, [&] { writeOne<T>(output, T('a')); }));
    EXPECT_TRUE(output.isAtStart());
}

// Only a transfer that succeeds clears atStart. Rewinding the filter rewinds the inner flow too,
// so the same first unit comes back. A flush is passed down once but counts as no transfer.
TYPED_TEST(FilterTest, SuccessfulTransfersLeaveTheStartButFlushDoesNot) {
    using T = TypeParam;
    ScriptedIFlow<T> source(unitsOf<T>("ab"));
    IFilter input(AllUnitKinds, AllUnitKinds, &source);
    EXPECT_TRUE(input.isAtStart());
    EXPECT_EQ(readOne<T>(input), T('a'));
    EXPECT_FALSE(input.isAtStart());
    EXPECT_TRUE(input.rewind());
    EXPECT_TRUE(input.isAtStart());
    EXPECT_EQ(readOne<T>(input), T('a')) << "the inner flow was rewound too";

    CollectingOFlow<T> sink;
    OFilter output(AllUnitKinds, AllUnitKinds, &sink);
    output.flush();
    EXPECT_EQ(sink.flushes(), 1u);
    EXPECT_TRUE(output.isAtStart());
    writeOne<T>(output, T('z'));
    EXPECT_FALSE(output.isAtStart());
    EXPECT_EQ(sink.units(), unitsOf<T>("z"));
}

// The filter resets its own atStart before it asks the inner flow to rewind. So when the inner
// rewind fails because the source was closed, rewind returns false while the filter still reads as
// at its start.
TEST(FilterTest, RewindAnswersWhetherTheInnerFlowRewound) {
    ScriptedIFlow<char> source(unitsOf<char>("ab"));
    IFilter input(Unit8, Unit8, &source);
    // The source is read directly and then through the filter, so the filter has left its start
    // before the rewind.
    source.read8();
    input.read8();
    source.close();
    EXPECT_FALSE(input.rewind());
    EXPECT_TRUE(input.isAtStart()) << "the filter itself rewinds before asking the inner flow";

    CollectingOFlow<char> sink;
    OFilter output(Unit8, Unit8, &sink);
    output.write8('a');
    ASSERT_FALSE(output.isAtStart());
    EXPECT_TRUE(output.rewind());
    EXPECT_TRUE(output.isAtStart());
    output.write8('b');
    sink.close();
    EXPECT_FALSE(output.rewind());
    EXPECT_TRUE(output.isAtStart()) << "the filter itself rewinds before asking the inner flow";
}

// attach swaps the inner flow without closing the old one. An input filter is reset to its start
// by any attach, null included, while an output filter attached to null reports not being at its
// start.
TEST(FilterTest, AttachConnectsAndDisconnectsWithoutClosing) {
    ScriptedIFlow<char> first(unitsOf<char>("a"));
    ScriptedIFlow<char> second(unitsOf<char>("b"));
    IFilter input(Unit8, Unit8, &first);
    input.read8();
    input.attach(&second);
    EXPECT_TRUE(first.isOpen());
    EXPECT_TRUE(input.isAtStart());
    EXPECT_EQ(input.read8(), 'b');
    input.attach(nullptr);
    EXPECT_FALSE(input.isOpen());
    EXPECT_TRUE(input.isAtStart()) << "an input filter is at its start after any attach";

    CollectingOFlow<char> sink;
    OFilter output(Unit8, Unit8, nullptr);
    output.attach(&sink);
    EXPECT_TRUE(output.isOpen());
    EXPECT_TRUE(output.isAtStart());
    output.attach(nullptr);
    EXPECT_FALSE(output.isOpen());
    EXPECT_FALSE(output.isAtStart()) << "an output filter that disconnects is not at its start";
}

// close disconnects the filter: it returns true the first time and false once disconnected.
// Neither close nor destruction closes the inner flows, which stay open and usable.
TEST(FilterTest, CloseAndDestructionLeaveTheInnerFlowToItsOwner) {
    ScriptedIFlow<char> source(unitsOf<char>("ab"));
    CollectingOFlow<char> sink;
    {
        IFilter input(Unit8, Unit8, &source);
        OFilter output(Unit8, Unit8, &sink);
        EXPECT_TRUE(input.close());
        EXPECT_FALSE(input.close());
        EXPECT_TRUE(output.close());
        EXPECT_FALSE(output.isOpen());
    }
    { IFilter stillConnected(Unit8, Unit8, &source); }
    EXPECT_TRUE(source.isOpen());
    EXPECT_EQ(source.read8(), 'a');
    EXPECT_TRUE(sink.isOpen());
    sink.write8('x');
}

// isReady holds only when the whole chain can serve. The narrow sink offers no 16-bit units, and
// the file flow is not open, so both filters start unready. After stdout is attached to the file,
// the filter over it and a filter over that become ready.
TEST(FilterTest, ReadinessAsksTheWholeChain) {
    CollectingOFlow<char> narrow(~0u, Unit8);
    FileOFlow file;
    TOFilter<unsigned short> overNarrow(Unit16, &narrow);
    TOFilter<unsigned short> overFile(Unit16, &file);
    EXPECT_FALSE(overNarrow.isReady()) << "the inner flow offers no 16-bit units";
    EXPECT_FALSE(overFile.isReady()) << "the file flow is not open";

    file.attach(stdout);
    EXPECT_TRUE(overFile.isReady());
    OFilter upper(Unit16, Unit16, &overFile);
    EXPECT_TRUE(upper.isReady());
    // Closing a flow two levels down is seen at the top, so readiness is asked of the chain each
    // time rather than kept.
    file.close();
    EXPECT_FALSE(upper.isReady());
}

// Effective kinds are the filter's needed widths (the second argument, which filterKinds returns)
// that the inner flow offers. wide gets Unit16|Unit32 over bytes, so what bytes offers upward
// follows its first argument, not the Unit8 it needs. An inner flow that is merely not open still
// counts, but a closed, disconnected filter has none.
TEST(FilterTest, EffectiveKindsAreTheNeededWidthsTheInnerFlowOffers) {
    FileIFlow file;
    IFilter bytes(AllUnitKinds, Unit8, &file);
    IFilter wide(AllUnitKinds, Unit16 | Unit32, &bytes);
    EXPECT_EQ(bytes.filterKinds(), Unit8);
    EXPECT_EQ(bytes.effectiveKinds(), Unit8);
    EXPECT_EQ(wide.effectiveKinds(), Unit16 | Unit32);
    EXPECT_FALSE(bytes.isReady()) << "the file flow is not open";

    IFilter overBytes(AllUnitKinds, Unit16, nullptr);
    ScriptedIFlow<char> source(unitsOf<char>("a"));
    overBytes.attach(&source);
    // A char scripted source offers no 16-bit units, so a filter needing Unit16 gets none and is
    // not ready.
    EXPECT_EQ(overBytes.effectiveKinds(), 0);
    EXPECT_FALSE(overBytes.isReady());

    bytes.close();
    EXPECT_EQ(bytes.effectiveKinds(), 0);
}

template <class T>
class TypedFilterTest : public ::testing::Test {};
TYPED_TEST_SUITE(TypedFilterTest, UnitTypes);

// A typed filter offers only unitKind<T>(). Transfers of another width raise Unsupported from the
// filter's file, leave the count untouched and keep the filter at its start.
TYPED_TEST(TypedFilterTest, OwnWidthIsForwardedAndTheOthersAreRefused) {
    using T = TypeParam;
    ScriptedIFlow<T> source(unitsOf<T>("abcd"));
    TIFilter<T> input(unitKind<T>(), &source);
    BlockCollectingOFlow<T> sink;
    TOFilter<T> output(unitKind<T>(), &sink);
    EXPECT_EQ(input.unitKinds(), unitKind<T>());
    EXPECT_EQ(output.unitKinds(), unitKind<T>());

    // The templated lambda receives a null pointer of each other type only so that U can be
    // deduced.
    forEachOtherWidth<T>([&]<class U>(U*) {
        U units[1] = {U('a')};
        unsigned count = 99;
        const int refused = IOException::Unsupported;
        EXPECT_TRUE(raises(SourceFile::filter, refused, [&] { readOne<U>(input); }));
        EXPECT_TRUE(raises(SourceFile::filter, refused, [&] { readBlock<U>(input, 1, units, count); }));
        EXPECT_TRUE(raises(SourceFile::filter, refused, [&] { writeOne<U>(output, U('a')); }));
        EXPECT_TRUE(raises(SourceFile::filter, refused, [&] { writeBlock<U>(output, 1, units, count); }));
        EXPECT_EQ(count, 99u);
    });
    EXPECT_TRUE(input.isAtStart());
    EXPECT_TRUE(output.isAtStart());

    // The generic read, readUnit and readUnits all draw from the same source in order: a, b, then
    // c and d.
    EXPECT_EQ(readOne<T>(input), T('a'));
    EXPECT_EQ(input.readUnit(), T('b'));
    T dest[2];
    unsigned got = 99;
    input.readUnits(2, dest, got);
    EXPECT_EQ(std::vector<T>(dest, dest + got), unitsOf<T>("cd"));

    output.writeUnit(T('x'));
    const std::vector<T> src = unitsOf<T>("yz");
    unsigned done = 99;
    output.writeUnits(2, src.data(), done);
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(sink.units(), unitsOf<T>("xyz"));
    // Of the two writes, only writeUnits reaches the sink as a block write; the single writeUnit
    // is not counted as one.
    EXPECT_EQ(sink.blockWrites(), 1u);
}

// writeText stops at the zero unit and writeString sends the string's units. Each reaches the sink
// as one block write and moves the filter off its start.
TYPED_TEST(TypedFilterTest, TextWritesReachTheInnerFlowAsOneBlock) {
    using T = TypeParam;
    BlockCollectingOFlow<T> sink;
    TOFilter<T> output(unitKind<T>(), &sink);
    const T text[] = {T('h'), T('i'), T(0)};
    EXPECT_TRUE(output.writeText(text));
    EXPECT_TRUE(output.writeString(stringOf<T>("!")));
    EXPECT_EQ(sink.units(), unitsOf<T>("hi!"));
    EXPECT_EQ(sink.blockWrites(), 2u);
    EXPECT_FALSE(output.isAtStart());
}

template <class T>
class PushbackIFilterTest : public ::testing::Test {};
TYPED_TEST_SUITE(PushbackIFilterTest, UnitTypes);

// Pushed-back units form a stack, so b, pushed last, comes out first. Units taken from the stack
// leave atStart as it was; only the first unit from the inner flow clears it. Once both the stack
// and the source are empty, the source's EndOfFlow comes through.
TYPED_TEST(PushbackIFilterTest, PushedBackUnitsAreReadFirstLastPushedFirst) {
    using T = TypeParam;
    ScriptedIFlow<T> source(unitsOf<T>("xy"));
    PushbackIFilter<T> filter(&source);
    filter.pushBack(T('a'));
    filter.pushBack(T('b'));
    EXPECT_EQ(filter.pushedBackCount(), 2u);
    EXPECT_EQ(readOne<T>(filter), T('b'));
    EXPECT_EQ(filter.readUnit(), T('a'));
    EXPECT_TRUE(filter.isAtStart()) << "pushed-back units do not move the filter from its start";
    EXPECT_EQ(filter.readUnit(), T('x'));
    EXPECT_FALSE(filter.isAtStart());
    EXPECT_EQ(readOne<T>(filter), T('y'));
    EXPECT_EQ(filter.pushedBackCount(), 0u);
    EXPECT_TRUE(raises(testFlowFile, IOException::EndOfFlow, [&] { filter.readUnit(); }));
}

// The stack's capacity starts at 16 and doubles to 32 on the 17th push. A read still needs an
// inner flow even while units wait, and attaching one keeps the waiting units.
TYPED_TEST(PushbackIFilterTest, TheStackDoublesWhenFull) {
    using T = TypeParam;
    PushbackIFilter<T> filter(nullptr);
    EXPECT_EQ(filter.pushBackCapacity(), 16u);
    for (unsigned i = 0; i < 16; ++i) filter.pushBack(T('a' + i));
    EXPECT_EQ(filter.pushBackCapacity(), 16u);
    filter.pushBack(T('q'));
    EXPECT_EQ(filter.pushBackCapacity(), 32u);
    EXPECT_EQ(filter.pushedBackCount(), 17u);
    EXPECT_TRUE(raises(SourceFile::filter, IOException::InputNotConnected, [&] { filter.readUnit(); }))
        << "reads need an inner flow even while units wait";

    ScriptedIFlow<T> source(std::vector<T>{});
    filter.attach(&source);
    EXPECT_EQ(filter.pushedBackCount(), 17u) << "attaching keeps the units";
    // i counts down from 16 to 0, so the units come back in reverse push order, starting with
    // 'a'+16, which is 'q'.
    for (unsigned i = 17; i-- > 0;) EXPECT_EQ(filter.readUnit(), T('a' + i));
    EXPECT_EQ(filter.pushBackCapacity(), 32u) << "the stack never shrinks";
}

// Block reads skip the stack and go straight to the inner flow. With 'a' waiting, readBlock and
// readUnits give x, y and z, and only the next single read returns 'a', before 'w'.
TYPED_TEST(PushbackIFilterTest, BlockReadsGoPastPushedBackUnits) {
    using T = TypeParam;
    ScriptedIFlow<T> source(unitsOf<T>("xyzw"));
    PushbackIFilter<T> filter(&source);
    filter.pushBack(T('a'));
    T dest[2];
    unsigned got = 99;
    readBlock<T>(filter, 2, dest, got);
    EXPECT_EQ(std::vector<T>(dest, dest + got), unitsOf<T>("xy"));
    filter.readUnits(1, dest, got);
    EXPECT_EQ(std::vector<T>(dest, dest + got), unitsOf<T>("z"));
    EXPECT_EQ(readOne<T>(filter), T('a'));
    EXPECT_EQ(readOne<T>(filter), T('w'));
}

// rewind always empties the stack, then returns whatever the inner rewind gives. That is false
// once the source is closed, and false when the filter has no inner flow at all.
TYPED_TEST(PushbackIFilterTest, RewindDiscardsPushedBackUnitsAndAnswersForTheInnerFlow) {
    using T = TypeParam;
    ScriptedIFlow<T> source(unitsOf<T>("xy"));
    PushbackIFilter<T> filter(&source);
    readOne<T>(filter);
    filter.pushBack(T('a'));
    EXPECT_TRUE(filter.rewind());
    EXPECT_EQ(filter.pushedBackCount(), 0u);
    EXPECT_EQ(readOne<T>(filter), T('x'));

    filter.pushBack(T('a'));
    source.close();
    EXPECT_FALSE(filter.rewind());
    EXPECT_EQ(filter.pushedBackCount(), 0u);

    filter.pushBack(T('a'));
    // close disconnects the filter from the source, so the next rewind has no inner flow to ask.
    filter.close();
    EXPECT_FALSE(filter.rewind());
    EXPECT_EQ(filter.pushedBackCount(), 0u) << "discarded also when not connected";
}

// Other widths are refused with Unsupported, even by readLine and even while a unit waits, and the
// waiting unit stays on the stack. A line read of T's width takes that waiting 'a' first, giving
// "aab\n".
TYPED_TEST(PushbackIFilterTest, OtherWidthsAreRefusedAlsoByLineReads) {
    using T = TypeParam;
    ScriptedIFlow<T> source(unitsOf<T>("ab\n"));
    PushbackIFilter<T> filter(&source);
    filter.pushBack(T('a'));
    forEachOtherWidth<T>([&]<class U>(U*) {
        U dest[2];
        unsigned got = 99;
        String<U> line;
        const int refused = IOException::Unsupported;
        EXPECT_TRUE(raises(SourceFile::filter, refused, [&] { readOne<U>(filter); }));
        EXPECT_TRUE(raises(SourceFile::filter, refused, [&] { readBlock<U>(filter, 2, dest, got); }));
        EXPECT_TRUE(raises(SourceFile::filter, refused, [&] { filter.readLine(line, false); }));
    });
    EXPECT_EQ(filter.pushedBackCount(), 1u);
    String<T> line;
    EXPECT_FALSE(filter.readLine(line, false));
    EXPECT_EQ(contentOf(line), unitsOf<T>("aab\n"));
}

// Reads a text through a push-back filter over a chunking flow, mixing unit
// reads, reads that are pushed back again and block reads of random lengths;
// whatever the mix, the units come out as a straight read gives them.
TYPED_TEST(PushbackIFilterTest, MixedReadsGiveTheTextOfAStraightRead) {
    using T = TypeParam;
    // Twenty seeds vary the text, the chunking of the source and whether its block reads end by
    // returning nothing or by raising.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<T> text = randomText<T>(300, seed);
        ChunkedIFlow<T> source(text, seed, seed % 2 ? BlockEnd::ReturnsEmpty : BlockEnd::RaisesEndOfFlow);
        PushbackIFilter<T> filter(&source);
        std::mt19937 random(seed);
        std::uniform_int_distribution<unsigned> pick(0, 5);
        std::vector<T> read;
        for (bool ended = false; !ended;) {
            const unsigned choice = pick(random);
            std::vector<T> taken;
            try {
                // Block reads are drawn only when the stack is empty, since they go past waiting
                // units and would put them out of order. Their sizes run 1, 4, 7 and so on up to
                // 16.
                if (choice == 0 && filter.pushedBackCount() == 0) {
                    std::vector<T> block(1 + pick(random) * 3);
                    unsigned got = 0;
                    try {
                        filter.readUnits(static_cast<unsigned>(block.size()), block.data(), got);
                    } catch (const IOException&) {
                        // A block read that raises still keeps the units it got; they are stored
                        // before the exception goes on to the outer handler.
                        read.insert(read.end(), block.begin(), block.begin() + got);
                        throw;
                    }
                    read.insert(read.end(), block.begin(), block.begin() + got);
                    // A block of 0 units without an exception is how a ReturnsEmpty source signals
                    // its end.
                    ended = got == 0;
                } else if (choice <= 2) {
                    // Reads choice+1 units (1 to 3) and pushes them back in reverse. The next
                    // reads give them in their first order, and nothing is added to read.
                    for (unsigned i = 0; i <= choice; ++i) taken.push_back(filter.readUnit());
                    for (auto u = taken.rbegin(); u != taken.rend(); ++u) filter.pushBack(*u);
                } else {
                    read.push_back(filter.readUnit());
                }
            } catch (const IOException& e) {
                ASSERT_EQ(e.code, IOException::EndOfFlow);
                // If the end came in the middle of a look-ahead, the units already taken are
                // pushed back. The loop stops only once the stack is also empty, so units still
                // waiting are read in later rounds.
                for (auto u = taken.rbegin(); u != taken.rend(); ++u) filter.pushBack(*u);
                ended = filter.pushedBackCount() == 0;
            }
        }
        EXPECT_EQ(read, text);
    }
}

// Line reads through a push-back filter with units waiting on its stack give
// the lines of a straight line read of the same text.
TYPED_TEST(PushbackIFilterTest, LineReadsOverPushedBackUnitsGiveTheLinesOfAStraightRead) {
    using T = TypeParam;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<T> text = randomText<T>(200, seed);
        ScriptedIFlow<T> straight(text);
        ChunkedIFlow<T> source(text, seed);
        PushbackIFilter<T> filter(&source);
        std::mt19937 random(seed);
        std::uniform_int_distribution<unsigned> lookAhead(0, 4);
        String<T> expected;
        String<T> line;
        bool atEnd = false;
        while (!atEnd) {
            std::vector<T> taken;
            // The look-ahead never goes past the units that are left, so the look-ahead itself
            // cannot hit the end.
            const std::size_t waiting = filter.pushedBackCount() + source.remaining();
            for (std::size_t n = std::min<std::size_t>(lookAhead(random), waiting); n > 0; --n)
                taken.push_back(filter.readUnit());
            for (auto u = taken.rbegin(); u != taken.rend(); ++u) filter.pushBack(*u);
            // The straight read of the same text gives the expected line and whether it was the
            // last one.
            atEnd = straight.readLine(expected, false);
            ASSERT_EQ(filter.readLine(line, false), atEnd);
            ASSERT_EQ(contentOf(line), contentOf(expected));
        }
    }
}

// A chain of filters passes the chunks of its source through unchanged.
TYPED_TEST(PushbackIFilterTest, ChainsOfFiltersPassTheTextThroughWhateverTheChunking) {
    using T = TypeParam;
    // An untyped filter needing T's width sits over the chunked source, with a typed filter above
    // it. Block reads through both must give back the whole text with no single-unit reads
    // reaching the source.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<T> text = randomText<T>(500, seed);
        ChunkedIFlow<T> source(text, seed, seed % 2 ? BlockEnd::ReturnsEmpty : BlockEnd::RaisesEndOfFlow);
        IFilter untyped(AllUnitKinds, unitKind<T>(), &source);
        TIFilter<T> typed(unitKind<T>(), &untyped);
        EXPECT_EQ(drainByBlocks<T>(typed, seed + 100), text);
        EXPECT_EQ(source.unitReads(), 0u);
    }
}

}  // namespace
}  // namespace RUZ
