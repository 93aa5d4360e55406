/*
 * Tests TextReader over char and wide unit types. The reader pulls blocks from an inner flow onto
 * a stack of given-back units and hands units out one at a time. A table of cases is run by
 * runCase over three kinds of flow: one that serves single units, one that serves random-sized
 * chunks, and one whose input is shifted so it straddles the first refill. Each case runs on a
 * plain TextReader and on a HookedReader, and each case lists an input, operations with expected
 * outcomes in describe notation, the next unit and the line count. Further tests cover the line
 * count, the block requests sent to the inner flow, calls through an overridden readUnit and
 * unread, close, attach and rewind, recovery after inner-flow failures, null texts, and a real
 * file read through FileIFlow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "flow_test_support.h"
#include "ruz/base/fileflow.h"
#include "ruz/base/strflow.h"
#include "ruz/base/textfilter.h"
#include "textreader_test_support.h"

namespace RUZ {
namespace {

using namespace flowtest;
using namespace readertest;

// The read-ahead length of the char reader, used for every unit width: to place filler so that
// input meets the end of the first block, and to predict the length of each block request.
constexpr unsigned block = TextReader<char>::readAheadCapacity;

// Operations built from 8-bit texts, for any width.
template <class T>
std::vector<std::vector<T>> textsOf(std::initializer_list<std::string_view> texts) {
    std::vector<std::vector<T>> all;
    // Each text becomes its own unit vector, in the order given; an empty list gives no texts,
    // which the "no sequence" cases rely on.
    for (const auto t : texts) all.push_back(unitsOf<T>(t));
    return all;
}

// An operation that carries only texts, with unit and count zero, for kinds that take sequences or
// nothing, such as ReadUnit and GetLine.
template <class T>
Op<T> op(Kind kind, std::initializer_list<std::string_view> texts = {}) {
    return Op<T>{kind, T(0), 0, textsOf<T>(texts)};
}

template <class T>
Op<T> unitOp(Kind kind, char unit) {
    // Going through unsigned char keeps a char of 0x80 or above positive when widened to a wider
    // unit, instead of taking its sign.
    return Op<T>{kind, static_cast<T>(static_cast<unsigned char>(unit)), 0, {}};
}

template <class T>
Op<T> countOp(Kind kind, std::int32_t n) {
    // An operation that carries only the count n, with no unit and no texts.
    return Op<T>{kind, T(0), n, {}};
}

// One case: the input, operations each with the outcome expected of it (in
// the notation of `describe`), then what the next readUnit gives and the
// line count at that point (before that read).
struct Step {
    Kind kind;
    std::vector<std::string_view> texts;
    char unit = 0;  // the unit of the unit forms; the count of readUnits
    // The describe form of the outcome: a quoted text, a number, none, a text followed by "at the
    // end", or "raises" with a code.
    std::string expected;
};

struct Case {
    std::string_view name;
    std::string_view input;
    // Steps run in order on one reader, so each sees exactly what the earlier steps left on the
    // stack and in the flow.
    std::vector<Step> steps;
    std::string next;  // 'x' or "raises 1"
    // Checked before next is read: with input of two line feeds then x, one getLine counts 1, and
    // next then reads the second line feed.
    std::int32_t lines;
};

// Leaves unit zero; a step that needs a count is written as a Step literal with the count in unit.
Step step(Kind kind, std::initializer_list<std::string_view> texts, std::string expected) {
    return Step{kind, texts, 0, std::move(expected)};
}

Step unitStep(Kind kind, char unit, std::string expected) {
    return Step{kind, {}, unit, std::move(expected)};
}

// Outcomes many cases share: the code raised when the flow ends, and the one raised for an empty
// sequence or empty list.
const std::string endOfFlow = "raises 1";
const std::string badArgument = "raises 10";

const std::vector<Case>& cases() {
    using K = Kind;
    // Built once on first call and shared by every test and unit type. Worked example: with input
    // aabaabaaab, readToSequence of aabaaab must restart after a broken match at the longest
    // prefix still fitting, and so returns aab, the match filling the other seven units. With
    // aab-aa, readToAny of aa- and ab returns a, because ab completes at the third unit, before
    // aa- could.
    static const std::vector<Case> all = {
        {"line with CR LF, then a last line without LF",
         "ab\r\nde",
         {step(K::GetLine, {}, "'ab\\r\\n'"), step(K::GetLine, {}, "'de'"), step(K::GetLine, {}, "none")},
         endOfFlow,
         1},
        {"getLine on an empty flow", "", {step(K::GetLine, {}, "none")}, endOfFlow, 0},
        {"getLine of an empty line", "\n\nx", {step(K::GetLine, {}, "'\\n'")}, "'\\n'", 1},
        {"getLine into a string: a line with CR LF, a last line without LF, then none",
         "ab\r\nde",
         {step(K::GetLineInto, {"old text"}, "'ab\\r\\n'"), step(K::GetLineInto, {}, "'de'"),
          step(K::GetLineInto, {"old"}, "none")},
         endOfFlow,
         1},
        {"getLine into a string on an empty flow", "", {step(K::GetLineInto, {"old"}, "none")}, endOfFlow, 0},
        {"getLine into a string of a line longer than its block",
         "abcdefghijklmnopqrstuvwxyz\nz",
         {step(K::GetLineInto, {"abc"}, "'abcdefghijklmnopqrstuvwxyz\\n'")},
         "'z'",
         1},
        {"readLine ends at a 0 unit, which it does not store, and counts no line",
         std::string_view("ab\0cd\nef", 8),
         {step(K::ReadLine, {}, "'ab'"), step(K::ReadLine, {}, "'cd\\n'"),
          step(K::ReadLine, {}, "'ef' at the end"), step(K::ReadLine, {}, "'' at the end")},
         endOfFlow,
         0},
        {"readLine appends to the string", "cd\nx", {Step{K::ReadLine, {"-ab"}, 1, "'abcd\\n'"}}, "'x'", 0},
        {"readLine takes the units given back first",
         "b\nc",
         {unitStep(K::Unread, 'a', "0"), step(K::ReadLine, {}, "'ab\\n'")},
         "'c'",
         0},
        {"readUnits counts each line feed once",
         "a\nb\nd",
         {Step{K::ReadUnits, {}, 5, "'a\\nb\\nd'"}},
         endOfFlow,
         2},
        {"readUnits at the end keeps what it stored",
         "a\nb",
         {Step{K::ReadUnits, {}, 5, endOfFlow}},
         endOfFlow,
         1},
        {"readToSequence finds a sequence that starts inside a broken match",
         "aaab",
         {step(K::ReadToSequence, {"aab"}, "'a'")},
         endOfFlow,
         0},
        {"readToSequence of a sequence that overlaps itself",
         "abababc!",
         {step(K::ReadToSequence, {"ababc"}, "'ab'")},
         "'!'",
         0},
        {"readToSequence of CR LF after a lone CR",
         "x\r\r\ny\r\n",
         {step(K::ReadToSequenceString, {"\r\n"}, "'x\\r'"), step(K::ReadToSequenceText, {"\r\n"}, "'y'")},
         endOfFlow,
         2},
        {"readToSequence restarts at the longest prefix that fits",
         "aabaabaaab",
         {step(K::ReadToSequence, {"aabaaab"}, "'aab'")},
         endOfFlow,
         0},
        {"readToSequence", "xxaby", {step(K::ReadToSequence, {"ab"}, "'xx'")}, "'y'", 0},
        {"readToSequence, 0-ended form", "xxaby", {step(K::ReadToSequenceText, {"ab"}, "'xx'")}, "'y'", 0},
        {"readToSequence, string form", "xxaby", {step(K::ReadToSequenceString, {"ab"}, "'xx'")}, "'y'", 0},
        {"readToSequence after a broken match",
         "aabaab!",
         {step(K::ReadToSequence, {"aab"}, "''")},
         "'a'",
         0},
        {"readToSequence keeps a broken partial match",
         "abxab\nc",
         {step(K::ReadToSequence, {"ab\n"}, "'abx'")},
         "'c'",
         1},
        {"readToSequence with an empty sequence",
         "ab",
         {step(K::ReadToSequence, {""}, badArgument)},
         "'a'",
         0},
        {"readToSequence, 0-ended, empty", "ab", {step(K::ReadToSequenceText, {""}, badArgument)}, "'a'", 0},
        {"readToSequence, string, empty", "ab", {step(K::ReadToSequenceString, {""}, badArgument)}, "'a'", 0},
        {"readToAny: on a tie the earlier sequence wins",
         "xab",
         {step(K::ReadToAny, {"ab", "b"}, "'x'")},
         endOfFlow,
         0},
        {"readToAny: list form", "xab", {step(K::ReadToAnyList, {"b", "ab"}, "'xa'")}, endOfFlow, 0},
        {"readToAny: the sequence completed first wins",
         "x-yz:w",
         {step(K::ReadToAny, {"yz:", "-y"}, "'x'")},
         "'z'",
         0},
        {"readToAny: each sequence restarts on its own",
         "aaab!c",
         {step(K::ReadToAny, {"aab", "b!"}, "'a'")},
         "'!'",
         0},
        {"readToAny: a sequence that overlaps itself",
         "ababac-",
         {step(K::ReadToAnyList, {"xyz", "abac"}, "'ab'")},
         "'-'",
         0},
        {"readToAny: the earlier of two occurrences wins over the order",
         "aab-aa",
         {step(K::ReadToAny, {"aa-", "ab"}, "'a'")},
         "'-'",
         0},
        {"readToAny with no sequence", "ab", {step(K::ReadToAny, {}, badArgument)}, "'a'", 0},
        {"readToAny with an empty list", "ab", {step(K::ReadToAnyList, {}, badArgument)}, "'a'", 0},
        {"readToAny with one empty member", "ab", {step(K::ReadToAny, {"a", ""}, badArgument)}, "'a'", 0},
        {"readToAny, list with one empty member",
         "ab",
         {step(K::ReadToAnyList, {"", "b"}, badArgument)},
         "'a'",
         0},
        {"readToAny to the end", "ab\n", {step(K::ReadToAny, {"x", "yz"}, endOfFlow)}, endOfFlow, 1},
        {"readTo", "key:v", {unitStep(K::ReadTo, ':', "'key'")}, "'v'", 0},
        {"readTo to the end", "key", {unitStep(K::ReadTo, ':', endOfFlow)}, endOfFlow, 0},
        {"readTo a line feed counts it", "a\nb", {unitStep(K::ReadTo, '\n', "'a'")}, "'b'", 1},
        {"matchSequence that fails gives everything back",
         "abx",
         {step(K::MatchSequence, {"abd"}, "0")},
         "'a'",
         0},
        {"matchSequence that fails restores the line count",
         "a\nx",
         {step(K::MatchSequenceString, {"a\nd"}, "0")},
         "'a'",
         0},
        {"matchSequence", "a\nd!", {step(K::MatchSequence, {"a\nd"}, "1")}, "'!'", 1},
        {"matchSequence of the empty sequence", "ab", {step(K::MatchSequenceString, {""}, "0")}, "'a'", 0},
        {"matchSequence at the end", "ab", {step(K::MatchSequence, {"abc"}, endOfFlow)}, endOfFlow, 0},
        {"matchAny: a prefix wins", "abde", {step(K::MatchAny, {"ab", "abd"}, "1")}, "'d'", 0},
        {"matchAny: the second", "abx", {step(K::MatchAnyList, {"abd", "ab"}, "2")}, "'x'", 0},
        {"matchAny: none gives everything back",
         "ab\nx",
         {step(K::MatchAny, {"ab\nd", "ab\ny", "b"}, "0")},
         "'a'",
         0},
        {"matchAny among many sequences",
         "aq9",
         {step(K::MatchAnyList, {"q1", "q2", "q3", "q4", "q5", "q6", "q7", "q8", "aq8", "aq9", "aqx"}, "10")},
         endOfFlow,
         0},
        {"readToAny among many sequences",
         "xxq9q",
         {step(K::ReadToAny, {"q1", "q2", "q3", "q4", "q5", "q6", "q7", "q8", "9q", "q0"}, "'xxq'")},
         endOfFlow,
         0},
        {"matchAny: only empty sequences", "ab", {step(K::MatchAny, {"", ""}, "0")}, "'a'", 0},
        {"matchAny: no sequence", "", {step(K::MatchAny, {}, "0")}, endOfFlow, 0},
        {"matchAny at the end", "a", {step(K::MatchAnyList, {"ab"}, endOfFlow)}, endOfFlow, 0},
        {"matchUnit", "ab", {unitStep(K::MatchUnit, 'a', "1"), unitStep(K::MatchUnit, 'a', "0")}, "'b'", 0},
        {"matchUnit at the end", "", {unitStep(K::MatchUnit, 'a', endOfFlow)}, endOfFlow, 0},
        {"readRun", "--x", {unitStep(K::ReadRun, '-', "'--'")}, "'x'", 0},
        {"readRun to the end", "--", {unitStep(K::ReadRun, '-', "'--'")}, endOfFlow, 0},
        {"readRun of nothing", "x", {unitStep(K::ReadRun, '-', "''")}, "'x'", 0},
        {"readRun of line feeds", "\n\nx", {unitStep(K::ReadRun, '\n', "'\\n\\n'")}, "'x'", 2},
        {"readSpan", "12a", {step(K::ReadSpan, {"0123456789"}, "'12'")}, "'a'", 0},
        {"readSpan, 0-ended form", "12a", {step(K::ReadSpanText, {"0123456789"}, "'12'")}, "'a'", 0},
        {"readSpan, counted form", "12a", {step(K::ReadSpanCounted, {"0123456789"}, "'12'")}, "'a'", 0},
        {"readSpan on an empty flow", "", {step(K::ReadSpan, {"0123456789"}, "''")}, endOfFlow, 0},
        {"readSpan with an empty set", "ab", {step(K::ReadSpanText, {""}, "''")}, "'a'", 0},
        {"readSpan of white space over lines",
         " \n \tx",
         {step(K::ReadSpan, {" \t\n"}, "' \\n \\t'")},
         "'x'",
         1},
    };
    return all;
}

template <class T>
Op<T> opOf(const Step& s) {
    // Step's unit is used as both the unit and the count, since no step needs both: ReadUnits
    // steps keep their count there, unit steps their unit.
    Op<T> o{s.kind, static_cast<T>(static_cast<unsigned char>(s.unit)), s.unit, {}};
    for (const auto t : s.texts) o.texts.push_back(unitsOf<T>(t));
    return o;
}

// What the next readUnit gives, a unit written as a one-unit text.
template <class T>
std::string nextOf(TextReader<T>& reader) {
    Outcome<T> o = perform(reader, op<T>(Kind::ReadUnit));
    // ReadUnit gives a Value outcome; recasting it as a one-unit Text makes describe quote it like
    // a case's next field, while an end of flow keeps its raises form.
    if (o.form == Outcome<T>::Value) {
        o.form = Outcome<T>::Text;
        o.text = {static_cast<T>(o.value)};
        o.value = 0;
    }
    return describe(o);
}

// Runs every case on `reader` after it has read `skip` filler units, so that
// the case's input starts anywhere in a block.
template <class T>
void runCase(const Case& c, TextReader<T>& reader, unsigned skip) {
    SCOPED_TRACE(std::string(c.name));
    // Filler is taken in one readUnits call; the ASSERT stops the case if fewer units came, since
    // every later step would be shifted.
    if (skip != 0) {
        std::vector<T> filler(skip);
        unsigned got = 0;
        reader.readUnits(skip, filler.data(), got);
        ASSERT_EQ(got, skip);
    }
    for (const Step& s : c.steps) EXPECT_EQ(describe(perform(reader, opOf<T>(s))), s.expected);
    // Checked before nextOf, which may read a line feed; the '~' filler has none, so the count
    // comes from the case's input alone.
    EXPECT_EQ(reader.lineCount(), c.lines);
    EXPECT_EQ(nextOf(reader), c.next);
}

template <class T>
std::vector<T> withFiller(unsigned skip, std::string_view input) {
    // '~' occurs in no case's input or sequence, so filler never takes part in a match; runCase
    // must be given the same skip to read it away.
    std::vector<T> text(skip, T('~'));
    const std::vector<T> rest = unitsOf<T>(input);
    text.insert(text.end(), rest.begin(), rest.end());
    return text;
}

template <class T>
class TextReaderTest : public ::testing::Test {};
// Every TextReaderTest below runs once for each type in UnitTypes.
TYPED_TEST_SUITE(TextReaderTest, UnitTypes);

TYPED_TEST(TextReaderTest, CasesOverAFlowOfSingleUnits) {
    using T = TypeParam;
    for (const Case& c : cases()) {
        // A reader consumes its flow, so each case gets a fresh flow for the plain reader and
        // another for the hooked one.
        ScriptedIFlow<T> exactSource(unitsOf<T>(c.input));
        TextReader<T> exact(&exactSource);
        runCase(c, exact, 0);
        ScriptedIFlow<T> hookedSource(unitsOf<T>(c.input));
        HookedReader<T> hooked(&hookedSource);
        runCase<T>(c, hooked, 0);
    }
}

TYPED_TEST(TextReaderTest, CasesDoNotDependOnHowTheFlowCutsItsBlocks) {
    using T = TypeParam;
    const BlockEnd ends[] = {BlockEnd::ReturnsEmpty, BlockEnd::RaisesEndOfFlow,
                             BlockEnd::RaisesEndOfFlowAtRandom};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (const Case& c : cases()) {
            // Seeds 1 to 12 cycle through the three block ends and through chunk limits of 1 to 4.
            // Seed 5, for instance, picks ends[2], RaisesEndOfFlowAtRandom, with chunks of up to 2
            // units; the seed itself also goes to the flow.
            const BlockEnd end = ends[seed % 3];
            ChunkedIFlow<T> exactSource(unitsOf<T>(c.input), seed, end, 1 + seed % 4);
            TextReader<T> exact(&exactSource);
            runCase(c, exact, 0);
            ChunkedIFlow<T> hookedSource(unitsOf<T>(c.input), seed, end, 1 + seed % 4);
            HookedReader<T> hooked(&hookedSource);
            runCase<T>(c, hooked, 0);
        }
    }
}

// Each case starts a few units before the end of the first block, so that
// its lines, sequences and partial matches straddle the refill.
TYPED_TEST(TextReaderTest, CasesStraddlingTheRefill) {
    using T = TypeParam;
    // With before at 2, block - 2 filler units come first, so the first block holds the case's
    // first two units and the rest arrives only with the second block.
    for (const unsigned before : {1u, 2u, 3u, 5u}) {
        SCOPED_TRACE("starting " + std::to_string(before) + " units before the refill");
        for (const Case& c : cases()) {
            ScriptedIFlow<T> exactSource(withFiller<T>(block - before, c.input));
            TextReader<T> exact(&exactSource);
            runCase(c, exact, block - before);
            ScriptedIFlow<T> hookedSource(withFiller<T>(block - before, c.input));
            HookedReader<T> hooked(&hookedSource);
            runCase<T>(c, hooked, block - before);
        }
    }
}

TYPED_TEST(TextReaderTest, LineCountFollowsTheLineFeedsHandedOutAndGivenBack) {
    using T = TypeParam;
    ScriptedIFlow<T> source(unitsOf<T>("\n\n\nx"));
    TextReader<T> reader(&source);
    // Three line feeds read give 3; unread of unit 10 takes one off, and reading it again adds it
    // back.
    for (int i = 0; i < 3; ++i) reader.readUnit();
    EXPECT_EQ(reader.lineCount(), 3);
    reader.unread(T(10));
    EXPECT_EQ(reader.lineCount(), 2);
    EXPECT_EQ(reader.readUnit(), T(10));
    EXPECT_EQ(reader.lineCount(), 3);
    // Any value is accepted, negatives too. Unreading 10 after 'x' was read still subtracts, so
    // the count follows the unit given back, not the unit read.
    reader.setLineCount(-7);
    EXPECT_EQ(reader.readUnit(), T('x'));
    EXPECT_EQ(reader.lineCount(), -7);
    reader.unread(T(10));
    EXPECT_EQ(reader.lineCount(), -8);
}

// A refill puts a whole block on the stack without counting its line feeds:
// only the units handed out count.
TYPED_TEST(TextReaderTest, ARefillNeverChangesTheLineCount) {
    using T = TypeParam;
    // The two texts differ only in whether the first unit is a line feed. Each fits in one block,
    // as the size - 1 units waiting after a single read show.
    for (const std::string_view text : {"\nb\nc\nd\ne\nf\ng\nh\ni\nj\n", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n"}) {
        ScriptedIFlow<T> exactSource(unitsOf<T>(text));
        TextReader<T> exact(&exactSource);
        ScriptedIFlow<T> hookedSource(unitsOf<T>(text));
        HookedReader<T> hooked(&hookedSource);
        const std::int32_t expected = text.front() == '\n' ? 1 : 0;
        for (TextReader<T>* reader : {&exact, static_cast<TextReader<T>*>(&hooked)}) {
            reader->readUnit();
            EXPECT_EQ(reader->lineCount(), expected);
            EXPECT_EQ(reader->pushedBackCount(), text.size() - 1);
        }
        // A refill gives back all text.size() units through unread, one more than wait afterwards,
        // since readUnit then takes the first.
        EXPECT_EQ(hooked.unreads, text.size()) << "the block is given back through unread";
    }
}

// Serves whole blocks and records the length of every block it was asked for.
template <class T>
class RequestRecordingIFlow : public ScriptedIFlow<T> {
public:
    using ScriptedIFlow<T>::ScriptedIFlow;

    // One override per unit width, so the request is recorded whichever width the reader calls.
    void readBlock8(unsigned n, char* dest, unsigned& got) override { record(n, dest, got); }
    void readBlock16(unsigned n, unsigned short* dest, unsigned& got) override { record(n, dest, got); }
    void readBlock32(unsigned n, ULong* dest, unsigned& got) override { record(n, dest, got); }

    std::vector<unsigned> requests;

private:
    template <class U>
    void record(unsigned n, U* dest, unsigned& got) {
        requests.push_back(n);
        // Only the width matching T serves units through take; a call of any other width just
        // records n and leaves got as it was.
        if constexpr (std::is_same_v<U, T>) got = this->take(n, dest);
    }
};

// The inner flow sees one block read of a full read-ahead whenever the stack
// runs empty, and a single-unit read only when a block brought nothing; the
// stack grows to a block on the first refill. Plain and hooked readers make
// the same calls.
TYPED_TEST(TextReaderTest, TheInnerFlowIsReadInWholeBlocksOnlyWhenTheStackIsEmpty) {
    using T = TypeParam;
    // Two full blocks plus 100 units, so reaching the end takes two full block reads and a third
    // of 100 units.
    const std::vector<T> text = randomText<T>(2 * block + 100, 3);

    // A snapshot taken after each stage; comparing the vectors with == shows the hooked reader
    // makes the same calls as the plain one.
    struct Counts {
        unsigned blockReads, unitReads, capacity;
        bool operator==(const Counts&) const = default;
    };
    auto run = [&](TextReader<T>& reader, RequestRecordingIFlow<T>& source) {
        std::vector<Counts> seen;
        reader.readUnit();
        seen.push_back(
            {static_cast<unsigned>(source.requests.size()), source.unitReads(), reader.pushBackCapacity()});
        std::vector<T> dest(block);
        unsigned got = 0;
        // With the first unit, these block - 1 take the whole first block and leave the stack
        // empty, yet no refill happens until a read finds it empty.
        reader.readUnits(block - 1, dest.data(), got);
        seen.push_back(
            {static_cast<unsigned>(source.requests.size()), source.unitReads(), reader.pushBackCapacity()});
        // Given-back units come out last in, first out, and are served before any new block, so
        // the request count stays at 1.
        reader.unread(T('u'));
        reader.unread(T('v'));
        EXPECT_EQ(reader.readUnit(), T('v'));
        EXPECT_EQ(reader.readUnit(), T('u'));
        seen.push_back(
            {static_cast<unsigned>(source.requests.size()), source.unitReads(), reader.pushBackCapacity()});
        // This read finds the stack empty and makes the second block request.
        reader.readUnit();
        seen.push_back(
            {static_cast<unsigned>(source.requests.size()), source.unitReads(), reader.pushBackCapacity()});
        while (reader.getLine()) {
        }
        seen.push_back(
            {static_cast<unsigned>(source.requests.size()), source.unitReads(), reader.pushBackCapacity()});
        return seen;
    };
    RequestRecordingIFlow<T> exactSource(text);
    TextReader<T> exact(&exactSource);
    RequestRecordingIFlow<T> hookedSource(text);
    HookedReader<T> hooked(&hookedSource);
    const std::vector<Counts> plain = run(exact, exactSource);
    EXPECT_EQ(run(hooked, hookedSource), plain);
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_EQ(plain[0].blockReads, 1u);
    EXPECT_EQ(plain[0].capacity, block) << "a full first block grows the stack to a block";
    EXPECT_EQ(plain[1].blockReads, 1u) << "no refill while units wait";
    EXPECT_EQ(plain[2].blockReads, 1u) << "given-back units come before the next block";
    EXPECT_EQ(plain[3].blockReads, 2u);
    // The last unit must not be a line feed, so the last getLine has to meet the end instead of
    // stopping at one.
    ASSERT_NE(text.back(), T(10));
    // Counting to the end: the third block brings 100 units; the last line then meets the end with
    // an empty fourth block and one unit read; the null getLine does the same with a fifth, giving
    // five requests and two unit reads.
    EXPECT_EQ(plain.back().unitReads, 2u)
        << "the last line and the none after it each meet the end: an empty block, then one unit read";
    EXPECT_EQ(plain.back().capacity, block) << "the stack keeps its size";
    EXPECT_EQ(exactSource.requests, std::vector<unsigned>(5, block));
}

TYPED_TEST(TextReaderTest, EveryRefillAsksForAFullReadAhead) {
    using T = TypeParam;
    RequestRecordingIFlow<T> source(unitsOf<T>("ab\ncd"));
    TextReader<T> reader(&source);
    // ab, a line feed and cd are fewer than a block, so the first request brings all five units at
    // once.
    EXPECT_EQ(contentOf(*reader.getLine()), unitsOf<T>("ab\n"));
    EXPECT_EQ(reader.pushBackCapacity(), 16u) << "a short block grows the stack only as far as it needs";
    EXPECT_EQ(contentOf(*reader.getLine()), unitsOf<T>("cd"));
    EXPECT_EQ(reader.getLine(), nullptr);
    // Three requests in all: the first refill, then the second getLine finds the stack empty after
    // cd and refills to meet the end, and the third getLine does the same.
    EXPECT_EQ(source.requests, std::vector<unsigned>(3, block)) << "each getLine that meets the end refills";
}

// Upper-cases every unit it reads and counts the units given back.
template <class T>
class UpperCasingReader : public TextReader<T> {
public:
    using TextReader<T>::TextReader;

    // Up-cases only a to z, by offset from 'a'; every other unit passes unchanged.
    T readUnit() override {
        const T u = TextReader<T>::readUnit();
        return u >= T('a') && u <= T('z') ? static_cast<T>(u - T('a') + T('A')) : u;
    }
    // Counts every unit given back, including those a refill pushes, and stores it as given.
    void unread(T u) override {
        ++unreads;
        TextReader<T>::unread(u);
    }

    unsigned unreads = 0;
};

TYPED_TEST(TextReaderTest, ADerivedReaderChangesEveryOperation) {
    using T = TypeParam;
    const std::vector<T> text = unitsOf<T>("key:value\nabc abd--xx12yy/end*zz(x)");
    ScriptedIFlow<T> source(text);
    UpperCasingReader<T> reader(&source);
    TextReader<T>& base = reader;
    EXPECT_EQ(reader.unreads, 0u);
    // readTo reaches units only through readUnit, so its text is upper case; the refill of the
    // whole text made one unread per unit.
    EXPECT_EQ(contentOf(*base.readTo(T(':'))), unitsOf<T>("KEY"));
    EXPECT_EQ(reader.unreads, text.size()) << "the refill gives the block back through unread";
    EXPECT_EQ(contentOf(*base.getLine()), unitsOf<T>("VALUE\n"));
    EXPECT_EQ(base.lineCount(), 1);
    const std::vector<T> abx = unitsOf<T>("ABX");
    reader.unreads = 0;
    // The remaining input starts abc, read as A, B, C; C differs from X, and all three units go
    // back.
    EXPECT_FALSE(base.matchSequence(String<T>(abx.data(), 3)));
    EXPECT_EQ(reader.unreads, 3u) << "the differing unit and the two matched ones";
    EXPECT_TRUE(base.matchUnit(T('A')));
    // The comparison is made after up-casing, so lower-case b fails, and the B read is given back.
    EXPECT_FALSE(base.matchUnit(T('b'))) << "the unit read is upper case";
    const std::vector<std::vector<T>> sequences = textsOf<T>({"BD", "BC "});
    const Arguments<T> args(sequences);
    // At "bc abd" the reads give B, C and a space, so BD fails at C and the second sequence
    // matches; matchAny answers its 1-based position, 2.
    EXPECT_EQ(base.matchAny(args.array()), 2);
    // The input holds abd followed by dashes; the sequence D- is consumed, leaving AB before it
    // and one dash for the next readRun.
    EXPECT_EQ(contentOf(*base.readToSequence(stringOf<T>("D-"))), unitsOf<T>("AB"));
    EXPECT_EQ(contentOf(*base.readRun(T('-'))), unitsOf<T>("-"));
    // Upper-case X matches the input's lower-case xx, because the comparison is made after
    // up-casing.
    EXPECT_EQ(contentOf(*base.readRun(T('X'))), unitsOf<T>("XX"));
    EXPECT_EQ(contentOf(*base.readSpan(stringOf<T>("0123456789"))), unitsOf<T>("12"));
    EXPECT_EQ(contentOf(*base.readSpan(stringOf<T>("Y"))), unitsOf<T>("YY"));
    const Arguments<T> ends(textsOf<T>({"*ZZ", "/END"}));
    // /END starts at once, so the text before it is empty and *zz(x) remains.
    EXPECT_EQ(contentOf(*base.readToAny(ends.list())), unitsOf<T>(""));
    std::vector<T> rest(5);
    unsigned got = 0;
    base.readUnits(5, rest.data(), got);
    // readUnits also goes through readUnit, so the five units come up-cased.
    EXPECT_EQ(rest, unitsOf<T>("*ZZ(X"));
}

// Wide units whose low byte is a line feed or a delimiter are other units.
template <class T>
class WideTextReaderTest : public ::testing::Test {};
// Runs only for the wider unit types.
TYPED_TEST_SUITE(WideTextReaderTest, WideUnitTypes);

TYPED_TEST(WideTextReaderTest, OnlyTheUnitTenIsALineFeed) {
    using T = TypeParam;
    const T wideFeed = 0x010A;
    const T wideColon = static_cast<T>(0x3A00 | ':');
    // 0x010A and 0x0A00 each contain a byte equal to a line feed, and wideColon a byte equal to
    // ':', yet none of them ends readTo or counts a line.
    const std::vector<T> text = {T('a'), wideFeed, T(0x0A00), wideColon, T(':'), T('b'), T(10), T('c')};
    for (const bool hooked : {false, true}) {
        ScriptedIFlow<T> source(text);
        std::unique_ptr<TextReader<T>> reader =
            hooked ? std::make_unique<HookedReader<T>>(&source) : std::make_unique<TextReader<T>>(&source);
        EXPECT_EQ(contentOf(*reader->readTo(T(':'))),
                  (std::vector<T>{T('a'), wideFeed, T(0x0A00), wideColon}));
        EXPECT_EQ(reader->lineCount(), 0);
        EXPECT_EQ(contentOf(*reader->getLine()), (std::vector<T>{T('b'), T(10)}));
        EXPECT_EQ(reader->lineCount(), 1);
        // A unit that differs from 'c' only above its low byte does not match, and the c read is
        // given back for readRun.
        EXPECT_FALSE(reader->matchUnit(static_cast<T>(0x0100 | 'c')));
        EXPECT_EQ(contentOf(*reader->readRun(T('c'))), (std::vector<T>{T('c')}));
    }
}

TYPED_TEST(TextReaderTest, WithoutAnInnerFlowEveryReadRaisesAlsoWithUnitsWaiting) {
    using T = TypeParam;
    ScriptedIFlow<T> source(unitsOf<T>("abc\ndef"));
    for (const bool hooked : {false, true}) {
        std::unique_ptr<TextReader<T>> reader =
            hooked ? std::make_unique<HookedReader<T>>(&source) : std::make_unique<TextReader<T>>(&source);
        // Both readers share the one source, which is rewound before each.
        source.rewind();
        EXPECT_EQ(reader->readUnit(), T('a'));
        // close detaches the inner flow, but the six units after 'a' stay on the stack.
        EXPECT_TRUE(reader->close());
        EXPECT_EQ(reader->pushedBackCount(), 6u);
        const int notConnected = IOException::InputNotConnected;
        // readUnit raises although units wait, naming SourceFile::filter as its file.
        EXPECT_TRUE(raises(SourceFile::filter, notConnected, [&] { reader->readUnit(); }));
        for (const Kind kind : {Kind::GetLine, Kind::ReadToSequence, Kind::ReadUnits, Kind::MatchSequence,
                                Kind::MatchAny, Kind::ReadSpan}) {
            // Each kind gets the text bc and a count of 2, arguments the waiting units could
            // satisfy, so the raise comes from the missing flow alone.
            Op<T> o = op<T>(kind, {"bc"});
            o.n = 2;
            EXPECT_EQ(describe(perform(*reader, o)), "raises 6") << static_cast<int>(kind);
        }
        for (const Kind kind : {Kind::ReadTo, Kind::MatchUnit, Kind::ReadRun})
            EXPECT_EQ(describe(perform(*reader, unitOp<T>(kind, 'b'))), "raises 6") << static_cast<int>(kind);
        // unread raises too, from SourceFile::textfilter, and leaves the stack at six units.
        EXPECT_TRUE(raises(SourceFile::textfilter, notConnected, [&] { reader->unread(T('x')); }));
        EXPECT_EQ(reader->pushedBackCount(), 6u) << "nothing was taken";
        // After attach the waiting units come first: getLine takes bc and the line feed from the
        // stack.
        reader->attach(&source);
        EXPECT_EQ(contentOf(*reader->getLine()), unitsOf<T>("bc\n"));
    }
}

TYPED_TEST(TextReaderTest, RewindDropsEverythingBufferedAndRewindsTheInnerFlow) {
    using T = TypeParam;
    ChunkedIFlow<T> source(unitsOf<T>("ab\ncd\nef"), 5, BlockEnd::ReturnsEmpty, 4);
    TextReader<T> reader(&source);
    EXPECT_EQ(contentOf(*reader.getLine()), unitsOf<T>("ab\n"));
    reader.unread(T('z'));
    // rewind drops the stack, the unread z included, resets the line count and restarts the inner
    // flow.
    EXPECT_TRUE(reader.rewind());
    EXPECT_TRUE(reader.isAtStart());
    EXPECT_EQ(reader.lineCount(), 0);
    EXPECT_EQ(reader.pushedBackCount(), 0u);
    // Reading resumes from the flow's start, counting both line feeds again.
    EXPECT_EQ(contentOf(*reader.readTo(T('f'))), unitsOf<T>("ab\ncd\ne"));
    EXPECT_EQ(reader.lineCount(), 2);

    reader.unread(T('z'));
    EXPECT_TRUE(reader.close());
    // Without an inner flow rewind answers false, yet still empties the stack.
    EXPECT_FALSE(reader.rewind());
    EXPECT_EQ(reader.pushedBackCount(), 0u) << "also without an inner flow";
}

// A reader moved to another flow with attach and rewind reads it from its
// start, keeping its buffers.
TYPED_TEST(TextReaderTest, AttachAndRewindMoveAReaderToAnotherFlow) {
    using T = TypeParam;
    const String<T> first = stringOf<T>("one\ntwo");
    const String<T> second = stringOf<T>("three\n");
    StringIFlow<T> firstFlow(&first);
    StringIFlow<T> secondFlow(&second);
    TextReader<T> reader(&firstFlow);
    EXPECT_EQ(contentOf(*reader.getLine()), unitsOf<T>("one\n"));
    // rewind drops whatever the first flow left waiting and starts secondFlow from its start, with
    // the count back at 0.
    reader.attach(&secondFlow);
    EXPECT_TRUE(reader.rewind());
    EXPECT_EQ(contentOf(*reader.getLine()), unitsOf<T>("three\n"));
    EXPECT_EQ(reader.lineCount(), 1);
    EXPECT_EQ(reader.getLine(), nullptr);
}

// The units a reader hands out with readUnit until the end of its flow.
template <class T>
std::vector<T> restOf(TextReader<T>& reader) {
    std::vector<T> units;
    for (;;) {
        const Outcome<T> o = perform(reader, op<T>(Kind::ReadUnit));
        // Stops at the first outcome that is not a unit, whether the end or a raised failure, and
        // returns the units read before it.
        if (o.form != Outcome<T>::Value) return units;
        units.push_back(static_cast<T>(o.value));
    }
}

// Every operation that reads past a failure of the inner flow (other than
// its end) takes nothing: a caller that catches the failure and goes on gets
// what it would have got without it, and every unit exactly once, whichever
// unit the flow fails at, however it cuts its blocks, and also when the
// failure falls into a refill in the middle of the operation.
TYPED_TEST(TextReaderTest, AFailureOfTheInnerFlowLosesNoUnit) {
    using T = TypeParam;
    using K = Kind;
    // Ten a's, '!', a line feed, then rest: 16 units, with '!' at index 10 and the line feed at
    // 11.
    const std::string_view input = "aaaaaaaaaa!\nrest";
    // Each operation with the number of units it reads from the input.
    const std::pair<Step, unsigned> operations[] = {
        {step(K::GetLine, {}, ""), 12},
        {step(K::GetLineInto, {"old"}, ""), 12},
        {unitStep(K::ReadTo, '!', ""), 11},
        {step(K::ReadToSequence, {"a!\n"}, ""), 12},
        {step(K::ReadToAny, {"!\n", "zz"}, ""), 12},
        {step(K::MatchSequence, {"aaaaaaaaaa!"}, ""), 11},
        {step(K::MatchAnyList, {"aaaaaaaaaa!x", "aaaaaaaaaa!\n"}, ""), 12},
        {step(K::ReadSpan, {"a"}, ""), 11},
        {unitStep(K::ReadRun, 'a', ""), 11},
    };
    for (const auto& [s, reads] : operations) {
        const Op<T> o = opOf<T>(s);
        SCOPED_TRACE("operation of kind " + std::to_string(static_cast<int>(s.kind)));
        // skip at block - 4 puts the input four units before the end of the first block, so the
        // operation crosses a refill.
        for (const unsigned skip : {0u, block - 4}) {
            // Starts the input `skip` units into the flow, with 7 lines
            // counted; answers how often the flow failed meanwhile (a refill
            // may reach into the input).
            auto start = [skip](TextReader<T>& reader) {
                std::vector<T> filler(skip);
                unsigned failures = 0;
                // The filler read is repeated until skip units are taken, counting every failure
                // it meets, since a refill here may already reach the failing unit.
                for (unsigned taken = 0, got = 0; taken < skip; taken += got) {
                    if (raisedBy([&] { reader.readUnits(skip - taken, filler.data(), got); })) ++failures;
                }
                // A count of 7 lets the retry loop tell given-back line feeds apart from a count
                // left at 0 or raised past 7.
                reader.setLineCount(7);
                return failures;
            };
            const std::vector<T> text = withFiller<T>(skip, input);
            ScriptedIFlow<T> cleanSource(text);
            TextReader<T> clean(&cleanSource);
            start(clean);
            // The reference outcome and the rest after it come from a flow that never fails.
            const Outcome<T> expected = perform(clean, o);
            const std::vector<T> expectedRest = restOf(clean);
            // fault runs from 0 to reads inclusive; at reads the failure sits just past what the
            // operation needs, so it may or may not be met.
            for (unsigned fault = 0; fault <= reads; ++fault) {
                for (const unsigned maxChunk : {1u, 3u, block}) {
                    // Short blocks make refills in the middle of the operation
                    // already; a long filler is for the full block only.
                    if (skip > 0 && maxChunk != block) continue;
                    for (const bool hooked : {false, true}) {
                        SCOPED_TRACE("skip " + std::to_string(skip) + ", failure at " +
                                     std::to_string(fault) + ", blocks of up to " + std::to_string(maxChunk) +
                                     (hooked ? ", hooked" : ""));
                        ChunkedIFlow<T> source(text, fault + maxChunk, BlockEnd::ReturnsEmpty, maxChunk);
                        // The failure index counts from the start of the flow, filler included.
                        source.failAt({skip + fault});
                        std::unique_ptr<TextReader<T>> reader =
                            hooked ? std::make_unique<HookedReader<T>>(&source)
                                   : std::make_unique<TextReader<T>>(&source);
                        unsigned failures = start(*reader);
                        Outcome<T> seen = perform(*reader, o);
                        // Each IoError raise is retried with the same operation; the flow fails
                        // once, so a second failure stops the test.
                        while (seen.form == Outcome<T>::Raised && seen.value == IOException::IoError) {
                            ++failures;
                            ASSERT_EQ(seen.lines, 7) << "the line feeds taken are given back";
                            ASSERT_LE(failures, 1u);
                            seen = perform(*reader, o);
                        }
                        // Below reads the operation must reach the failing unit, so exactly one
                        // failure was met, in the filler refill or in the operation.
                        if (fault < reads) {
                            EXPECT_EQ(failures, 1u) << "the failure must have been met";
                        }
                        // After the retries the outcome and every remaining unit must match the
                        // clean run, none lost or doubled.
                        EXPECT_EQ(seen, expected);
                        EXPECT_EQ(restOf(*reader), expectedRest);
                        // Returns at the first failing combination, so later combinations are not
                        // run.
                        if (::testing::Test::HasFailure()) return;
                    }
                }
            }
        }
    }
}

// The units of a failing block read are not lost when nothing waits: read
// on unit by unit after the failure, they come first.
TYPED_TEST(TextReaderTest, UnitsOfAFailingRefillComeNext) {
    using T = TypeParam;
    for (const bool hooked : {false, true}) {
        // One chunk may hold a whole block; the failure is at index 4, the d after the line feed.
        ChunkedIFlow<T> source(unitsOf<T>("abc\ndef"), 1, BlockEnd::ReturnsEmpty, block);
        source.failAt({4});
        std::unique_ptr<TextReader<T>> reader =
            hooked ? std::make_unique<HookedReader<T>>(&source) : std::make_unique<TextReader<T>>(&source);
        EXPECT_TRUE(raises(testFlowFile, IOException::IoError, [&] { reader->readUnit(); }));
        // The four units before the failure, abc and the line feed, wait on the stack.
        EXPECT_EQ(reader->pushedBackCount(), 4u);
        EXPECT_EQ(reader->lineCount(), 0) << "a refill counts no line feed";
        // Read on, they come first and the rest follows from the flow; only now does the line feed
        // count.
        EXPECT_EQ(restOf(*reader), unitsOf<T>("abc\ndef"));
        EXPECT_EQ(reader->lineCount(), 1);
    }
}

TYPED_TEST(TextReaderTest, FailuresOfTheInnerFlowPassUnchanged) {
    using T = TypeParam;
    for (const bool hooked : {false, true}) {
        // A flow serving ab and then raising IoError.
        ScriptedIFlow<T> source(unitsOf<T>("ab"), IOException::IoError);
        std::unique_ptr<TextReader<T>> reader =
            hooked ? std::make_unique<HookedReader<T>>(&source) : std::make_unique<TextReader<T>>(&source);
        const std::optional<IOException> e = raisedBy([&] { reader->getLine(); });
        ASSERT_TRUE(e.has_value());
        ASSERT_TRUE(source.lastRaised().has_value());
        EXPECT_EQ(e->code, IOException::IoError);
        // The exception keeps the code, line and file the flow raised with, so the reader passes
        // it on unchanged.
        EXPECT_EQ(e->line, source.lastRaised()->line);
        EXPECT_STREQ(e->file, testFlowFile);
        EXPECT_TRUE(raises(testFlowFile, IOException::IoError, [&] { reader->readSpan(stringOf<T>("ab")); }));
        EXPECT_EQ(reader->pushedBackCount(), 2u) << "the units before the failure wait";
    }
}

// Texts given as null pointers, and null list elements, count as empty.
TYPED_TEST(TextReaderTest, NullTextsCountAsEmpty) {
    using T = TypeParam;
    ScriptedIFlow<T> source(unitsOf<T>("ab"));
    TextReader<T> reader(&source);
    const int bad = IOException::BadArgument;
    // A null pointer with length 3 counts as empty, so the empty-sequence rule raises BadArgument.
    EXPECT_TRUE(raises(SourceFile::textfilter, bad, [&] { reader.readToSequence(nullptr, 3); }));
    EXPECT_TRUE(
        raises(SourceFile::textfilter, bad, [&] { reader.readToSequence(static_cast<const T*>(nullptr)); }));
    EXPECT_TRUE(raises(SourceFile::textfilter, bad,
                       [&] { reader.readToAny(static_cast<const T* const*>(nullptr)); }));
    String<T> b = stringOf<T>("b");
    LinkList<String<T>> withNull;
    withNull.append(&b);
    withNull.append(nullptr);
    // A null list element counts as an empty member, which makes the whole list bad.
    EXPECT_TRUE(raises(SourceFile::textfilter, bad, [&] { reader.readToAny(withNull); }));
    EXPECT_EQ(reader.pushedBackCount(), 0u) << "nothing was read";
    // An empty sequence never matches, so matchSequence is false and matchAny 0, with nothing
    // read.
    EXPECT_FALSE(reader.matchSequence(static_cast<const T*>(nullptr)));
    EXPECT_EQ(reader.matchAny(static_cast<const T* const*>(nullptr)), 0);
    EXPECT_EQ(contentOf(*reader.readSpan(nullptr, 4)), unitsOf<T>(""));
    // At 'a' neither b nor the empty member matches; once 'a' is read, b, the first member,
    // matches.
    EXPECT_EQ(reader.matchAny(withNull), 0) << "'a' is neither 'b' nor the empty sequence";
    EXPECT_EQ(reader.readUnit(), T('a'));
    EXPECT_EQ(reader.matchAny(withNull), 1);
}

TEST(TextReaderFileTest, LinesOfAFileWhoseLastBlockEndsWithEndOfFlow) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\r\n";
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    std::rewind(file);
    FileIFlow flow;
    // The file was rewound after writing, so the flow reads it from its first byte.
    flow.attach(file);
    TextReader<char> reader(&flow);
    int count = 0;
    std::string seen;
    // getLine returns null at the end; each line keeps its CR LF, so the joined lines must equal
    // the written text, with no unit lost or repeated across blocks.
    while (const std::unique_ptr<String<char>> line = reader.getLine()) {
        seen.append(line->data(), line->length());
        ++count;
    }
    EXPECT_EQ(count, 5000);
    // Each line ends in one line feed, counted once, so the count equals the number of lines.
    EXPECT_EQ(reader.lineCount(), 5000);
    EXPECT_EQ(seen, text);
    std::fclose(file);
}

}  // namespace
}  // namespace RUZ
