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

constexpr unsigned block = TextReader<char>::readAheadCapacity;

// Operations built from 8-bit texts, for any width.
template <class T>
std::vector<std::vector<T>> textsOf(std::initializer_list<std::string_view> texts) {
    std::vector<std::vector<T>> all;
    for (const auto t : texts) all.push_back(unitsOf<T>(t));
    return all;
}

template <class T>
Op<T> op(Kind kind, std::initializer_list<std::string_view> texts = {}) {
    return Op<T>{kind, T(0), 0, textsOf<T>(texts)};
}

template <class T>
Op<T> unitOp(Kind kind, char unit) {
    return Op<T>{kind, static_cast<T>(static_cast<unsigned char>(unit)), 0, {}};
}

template <class T>
Op<T> countOp(Kind kind, std::int32_t n) {
    return Op<T>{kind, T(0), n, {}};
}

// One case: the input, operations each with the outcome expected of it (in
// the notation of `describe`), then what the next readUnit gives and the
// line count at that point (before that read).
struct Step {
    Kind kind;
    std::vector<std::string_view> texts;
    char unit = 0;  // the unit of the unit forms; the count of readUnits
    std::string expected;
};

struct Case {
    std::string_view name;
    std::string_view input;
    std::vector<Step> steps;
    std::string next;  // 'x' or "raises 1"
    std::int32_t lines;
};

Step step(Kind kind, std::initializer_list<std::string_view> texts, std::string expected) {
    return Step{kind, texts, 0, std::move(expected)};
}

Step unitStep(Kind kind, char unit, std::string expected) { return Step{kind, {}, unit, std::move(expected)}; }

const std::string endOfFlow = "raises 1";
const std::string badArgument = "raises 10";

const std::vector<Case>& cases() {
    using K = Kind;
    static const std::vector<Case> all = {
        {"line with CR LF, then a last line without LF",
         "ab\r\nde",
         {step(K::GetLine, {}, "'ab\\r\\n'"), step(K::GetLine, {}, "'de'"), step(K::GetLine, {}, "none")},
         endOfFlow,
         1},
        {"getLine on an empty flow", "", {step(K::GetLine, {}, "none")}, endOfFlow, 0},
        {"getLine of an empty line", "\n\nx", {step(K::GetLine, {}, "'\\n'")}, "'\\n'", 1},
        {"readUnits counts each line feed once",
         "a\nb\nd",
         {Step{K::ReadUnits, {}, 5, "'a\\nb\\nd'"}},
         endOfFlow,
         2},
        {"readUnits at the end keeps what it stored", "a\nb", {Step{K::ReadUnits, {}, 5, endOfFlow}}, endOfFlow, 1},
        {"readToSequence restarts after the unit that broke a match",
         "aaab",
         {step(K::ReadToSequence, {"aab"}, endOfFlow)},
         endOfFlow,
         0},
        {"readToSequence", "xxaby", {step(K::ReadToSequence, {"ab"}, "'xx'")}, "'y'", 0},
        {"readToSequence, 0-ended form", "xxaby", {step(K::ReadToSequenceText, {"ab"}, "'xx'")}, "'y'", 0},
        {"readToSequence, string form", "xxaby", {step(K::ReadToSequenceString, {"ab"}, "'xx'")}, "'y'", 0},
        {"readToSequence after a broken match", "aabaab!", {step(K::ReadToSequence, {"aab"}, "''")}, "'a'", 0},
        {"readToSequence keeps a broken partial match", "abxab\nc",
         {step(K::ReadToSequence, {"ab\n"}, "'abx'")}, "'c'", 1},
        {"readToSequence with an empty sequence", "ab", {step(K::ReadToSequence, {""}, badArgument)}, "'a'", 0},
        {"readToSequence, 0-ended, empty", "ab", {step(K::ReadToSequenceText, {""}, badArgument)}, "'a'", 0},
        {"readToSequence, string, empty", "ab", {step(K::ReadToSequenceString, {""}, badArgument)}, "'a'", 0},
        {"readToAny: on a tie the earlier sequence wins", "xab", {step(K::ReadToAny, {"ab", "b"}, "'x'")}, endOfFlow, 0},
        {"readToAny: list form", "xab", {step(K::ReadToAnyList, {"b", "ab"}, "'xa'")}, endOfFlow, 0},
        {"readToAny: the sequence completed first wins", "x-yz:w",
         {step(K::ReadToAny, {"yz:", "-y"}, "'x'")}, "'z'", 0},
        {"readToAny: each sequence restarts on its own", "aaab!c", {step(K::ReadToAny, {"aab", "b!"}, "'aaa'")}, "'c'", 0},
        {"readToAny with no sequence", "ab", {step(K::ReadToAny, {}, badArgument)}, "'a'", 0},
        {"readToAny with an empty list", "ab", {step(K::ReadToAnyList, {}, badArgument)}, "'a'", 0},
        {"readToAny with one empty member", "ab", {step(K::ReadToAny, {"a", ""}, badArgument)}, "'a'", 0},
        {"readToAny, list with one empty member", "ab", {step(K::ReadToAnyList, {"", "b"}, badArgument)}, "'a'", 0},
        {"readToAny to the end", "ab\n", {step(K::ReadToAny, {"x", "yz"}, endOfFlow)}, endOfFlow, 1},
        {"readTo", "key:v", {unitStep(K::ReadTo, ':', "'key'")}, "'v'", 0},
        {"readTo to the end", "key", {unitStep(K::ReadTo, ':', endOfFlow)}, endOfFlow, 0},
        {"readTo a line feed counts it", "a\nb", {unitStep(K::ReadTo, '\n', "'a'")}, "'b'", 1},
        {"matchSequence that fails gives everything back", "abx", {step(K::MatchSequence, {"abd"}, "0")}, "'a'", 0},
        {"matchSequence that fails restores the line count", "a\nx",
         {step(K::MatchSequenceString, {"a\nd"}, "0")}, "'a'", 0},
        {"matchSequence", "a\nd!", {step(K::MatchSequence, {"a\nd"}, "1")}, "'!'", 1},
        {"matchSequence of the empty sequence", "ab", {step(K::MatchSequenceString, {""}, "0")}, "'a'", 0},
        {"matchSequence at the end", "ab", {step(K::MatchSequence, {"abc"}, endOfFlow)}, endOfFlow, 0},
        {"matchAny: a prefix wins", "abde", {step(K::MatchAny, {"ab", "abd"}, "1")}, "'d'", 0},
        {"matchAny: the second", "abx", {step(K::MatchAnyList, {"abd", "ab"}, "2")}, "'x'", 0},
        {"matchAny: none gives everything back", "ab\nx", {step(K::MatchAny, {"ab\nd", "ab\ny", "b"}, "0")}, "'a'", 0},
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
        {"readSpan of white space over lines", " \n \tx", {step(K::ReadSpan, {" \t\n"}, "' \\n \\t'")}, "'x'", 1},
    };
    return all;
}

template <class T>
Op<T> opOf(const Step& s) {
    Op<T> o{s.kind, static_cast<T>(static_cast<unsigned char>(s.unit)), s.unit, {}};
    for (const auto t : s.texts) o.texts.push_back(unitsOf<T>(t));
    return o;
}

// What the next readUnit gives, a unit written as a one-unit text.
template <class T>
std::string nextOf(TextReader<T>& reader) {
    Outcome<T> o = perform(reader, op<T>(Kind::ReadUnit));
    if (o.form == Outcome<T>::Value) {
        o.form = Outcome<T>::Text;
        o.text = {static_cast<T>(o.value)};
    }
    return describe(o);
}

// Runs every case on `reader` after it has read `skip` filler units, so that
// the case's input starts anywhere in a block.
template <class T>
void runCase(const Case& c, TextReader<T>& reader, unsigned skip) {
    SCOPED_TRACE(std::string(c.name));
    if (skip != 0) {
        std::vector<T> filler(skip);
        unsigned got = 0;
        reader.readUnits(skip, filler.data(), got);
        ASSERT_EQ(got, skip);
    }
    for (const Step& s : c.steps) EXPECT_EQ(describe(perform(reader, opOf<T>(s))), s.expected);
    EXPECT_EQ(reader.lineCount(), c.lines);
    EXPECT_EQ(nextOf(reader), c.next);
}

template <class T>
std::vector<T> withFiller(unsigned skip, std::string_view input) {
    std::vector<T> text(skip, T('~'));
    const std::vector<T> rest = unitsOf<T>(input);
    text.insert(text.end(), rest.begin(), rest.end());
    return text;
}

template <class T>
class TextReaderTest : public ::testing::Test {};
TYPED_TEST_SUITE(TextReaderTest, UnitTypes);

TYPED_TEST(TextReaderTest, CasesOverAFlowOfSingleUnits) {
    using T = TypeParam;
    for (const Case& c : cases()) {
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
    const BlockEnd ends[] = {BlockEnd::ReturnsEmpty, BlockEnd::RaisesEndOfFlow, BlockEnd::RaisesEndOfFlowAtRandom};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (const Case& c : cases()) {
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

}  // namespace
}  // namespace RUZ
