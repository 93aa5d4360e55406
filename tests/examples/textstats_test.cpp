// The console example textstats as a user runs it: a child process fed on
// standard input or given files, its report and messages captured.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

using rvxtest::ChildRun;
using rvxtest::readFileBytes;
using rvxtest::writeFileBytes;

const std::string fixtures = TEXTSTATS_FIXTURES;

ChildRun textstats(const std::vector<std::string>& arguments, const std::string& input = {}) {
    ChildRun run = rvxtest::runChild(TEXTSTATS, arguments, input);
    EXPECT_EQ(run.failure, "");
    EXPECT_FALSE(run.timedOut);
    return run;
}

void expectReport(const ChildRun& run, const std::string& report) {
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, report);
    EXPECT_EQ(run.errors, "");
}

// The same bytes in, the same bytes out, whichever way the text comes and
// on every system: ties in frequency go by byte order, carriage returns,
// byte 0x1A, 0 bytes and ill-formed UTF-8 pass unchanged.
TEST(Textstats, ReportsOnFixtureTextsFromStandardInputAndFromFiles) {
    struct Fixture {
        const char* name;
        std::vector<std::string> options;
    };
    for (const Fixture& fixture : {Fixture{"harbour", {}}, Fixture{"mixed", {"--top", "30"}}}) {
        SCOPED_TRACE(fixture.name);
        const std::string text = readFileBytes(fixtures + "/" + fixture.name + ".txt");
        const std::string report = readFileBytes(fixtures + "/" + fixture.name + ".report");
        ASSERT_FALSE(text.empty());
        ASSERT_FALSE(report.empty());
        expectReport(textstats(fixture.options, text), report);
        std::vector<std::string> named = fixture.options;
        named.push_back(fixtures + "/" + fixture.name + ".txt");
        expectReport(textstats(named), report);
        named.back() = "-";
        expectReport(textstats(named, text), report);
    }
}

// The same text in UTF-16 reads as in UTF-8: the decoder takes the mark
// and the byte order, and a supplementary character stays one character.
TEST(Textstats, Utf16InputsReportAsTheSameTextInUtf8) {
    const std::string report = readFileBytes(fixtures + "/greetings.report");
    ASSERT_FALSE(report.empty());
    expectReport(textstats({fixtures + "/greetings.txt"}), report);
    expectReport(textstats({"--utf16", fixtures + "/greetings-utf16le.txt"}), report);
    expectReport(textstats({"--utf16", fixtures + "/greetings-utf16be-mark.txt"}), report);
    expectReport(textstats({"--utf16"}, readFileBytes(fixtures + "/greetings-utf16be-mark.txt")), report);
}

TEST(Textstats, IllFormedUtf16ReadsAsReplacementCharacters) {
    // "a", an unpaired high surrogate, a space and an odd last byte.
    const std::string input("a\0\0\xD8 \0b", 7);
    expectReport(textstats({"--utf16"}, input),
                 "lines           1\n"
                 "words           2\n"
                 "characters      4\n"
                 "bytes           8\n"
                 "distinct words  2\n"
                 "longest line    4 characters, line 1\n"
                 "\n"
                 "most frequent words\n"
                 "rank  count   share  word\n"
                 "   1      1   50.0%  a\xEF\xBF\xBD\n"
                 "   2      1   50.0%  \xEF\xBF\xBD\n");
}

// Words and lines longer than the reader's read-ahead and than the blocks
// that keep the words' texts.
TEST(Textstats, CountsWordsAndLinesOfMegabytes) {
    const std::size_t huge = 3 << 19;
    const std::string input = std::string(huge, 'x') + " a A\n" + std::string(huge, 'y') + " a b\n" + "z";
    const ChildRun run = textstats({"--top", "2"}, input);
    const auto row = [](std::string label, std::size_t value) {
        const std::string figure = std::to_string(value);
        label.resize(16, ' ');
        return label + std::string(7 - figure.size(), ' ') + figure + "\n";
    };
    expectReport(run, row("lines", 3) + row("words", 7) + row("characters", input.size()) +
                          row("bytes", input.size()) + row("distinct words", 5) + "longest line    " +
                          std::to_string(huge + 4) +
                          " characters, line 1\n"
                          "\n"
                          "most frequent words\n"
                          "rank  count   share  word\n"
                          "   1      3   42.9%  a\n"
                          "   2      1   14.3%  b\n");
}

TEST(Textstats, EmptyInputHasNoLongestLineAndNoTable) {
    expectReport(textstats({}),
                 "lines              0\n"
                 "words              0\n"
                 "characters         0\n"
                 "bytes              0\n"
                 "distinct words     0\n"
                 "longest line    none\n");
}

TEST(Textstats, SeveralInputsMakeOneReportThatNamesTheLongestLinesInput) {
    ASSERT_TRUE(writeFileBytes("textstats-one.txt", "b a\nA\n"));
    ASSERT_TRUE(writeFileBytes("textstats-two.txt", "c\nlonger line\nb"));
    const ChildRun run = textstats({"--top", "3", "textstats-one.txt", "-", "textstats-two.txt"}, "a.\n");
    expectReport(run,
                 "lines            6\n"
                 "words            8\n"
                 "characters      24\n"
                 "bytes           24\n"
                 "distinct words   5\n"
                 "longest line    11 characters, line 2 of textstats-two.txt\n"
                 "\n"
                 "most frequent words\n"
                 "rank  count   share  word\n"
                 "   1      3   37.5%  a\n"
                 "   2      2   25.0%  b\n"
                 "   3      1   12.5%  c\n");
    std::remove("textstats-one.txt");
    std::remove("textstats-two.txt");
}

TEST(Textstats, TopChoosesTheNumberOfRows) {
    const ChildRun none = textstats({"--top", "0"}, "x y\n");
    expectReport(none,
                 "lines           1\n"
                 "words           2\n"
                 "characters      4\n"
                 "bytes           4\n"
                 "distinct words  2\n"
                 "longest line    3 characters, line 1\n");
    const ChildRun one = textstats({"--top", "1"}, "y x y\n");
    expectReport(one,
                 "lines           1\n"
                 "words           3\n"
                 "characters      6\n"
                 "bytes           6\n"
                 "distinct words  2\n"
                 "longest line    5 characters, line 1\n"
                 "\n"
                 "most frequent words\n"
                 "rank  count   share  word\n"
                 "   1      2   66.7%  y\n");
}

// A file that cannot be opened stops the program before any report: a
// report of the other inputs could be taken for a complete one.
TEST(Textstats, UnopenableFileIsNamedOnStandardErrorWithExitStatusOne) {
    ASSERT_TRUE(writeFileBytes("textstats-present.txt", "here\n"));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"textstats-no-such-file.txt"},
          std::vector<std::string>{"textstats-present.txt", "textstats-no-such-file.txt"}}) {
        SCOPED_TRACE(arguments.size());
        const ChildRun run = textstats(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "textstats: cannot open textstats-no-such-file.txt: No such file or directory\n");
    }
    std::remove("textstats-present.txt");
}

TEST(Textstats, WrongCommandLinesShowTheUsageWithExitStatusTwo) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--top"}, std::vector<std::string>{"--top", "x"},
          std::vector<std::string>{"--top", "-1"}, std::vector<std::string>{"--top", ""},
          std::vector<std::string>{"-q"}, std::vector<std::string>{"--lines", "a.txt"}}) {
        SCOPED_TRACE(arguments.back());
        const ChildRun run = textstats(arguments, "text\n");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "usage: textstats [--top N] [--utf16] [FILE]...\n");
    }
}

TEST(Textstats, DoubleDashEndsTheOptions) {
    ASSERT_TRUE(writeFileBytes("--top", "w\n"));
    const ChildRun run = textstats({"--", "--top"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("words           1\n"), std::string::npos) << run.output;
    std::remove("--top");
}

}  // namespace
