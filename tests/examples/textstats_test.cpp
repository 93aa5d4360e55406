// The console example textstats as a user runs it: a child process fed on
// standard input or given files, its report and messages captured.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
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

// The report's figures and frequency table as a plain byte-by-byte reading
// of the rules gives them, to hold the program to: it looks at eight bytes
// at a time and keeps short words in the slots of its table.
struct Model {
    std::uint64_t lines = 0;
    std::uint64_t words = 0;
    std::uint64_t characters = 0;
    std::uint64_t longest = 0;
    std::uint64_t longestLine = 0;
    std::map<std::string, std::uint64_t> counts;
};

bool isWhiteSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isPunctuation(unsigned char c) {
    return c != 0 &&
           std::string_view("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~").find(char(c)) != std::string_view::npos;
}

// The length of the well-formed UTF-8 sequence at text[i], or 0: a lead
// byte's form gives the length, continuation bytes follow, and the code
// point is no overlong form, no surrogate, at most U+10FFFF.
std::size_t sequenceAt(const std::string& text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80       ? 1
                               : lead >> 5 == 6  ? 2
                               : lead >> 4 == 14 ? 3
                               : lead >> 3 == 30 ? 4
                                                 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    std::uint32_t point = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        point = point << 6 | (c & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
    return length;
}

void modelLine(const std::string& line, Model& model) {
    ++model.lines;
    std::string content = line;
    if (!content.empty() && content.back() == '\n') content.pop_back();
    if (!content.empty() && content.back() == '\r' && line.back() == '\n') content.pop_back();
    std::uint64_t characters = 0;
    for (std::size_t i = 0; i < content.size(); ++characters)
        i += std::max<std::size_t>(1, sequenceAt(content, i));
    model.characters += characters + (line.size() - content.size());
    if (model.longestLine == 0 || characters > model.longest) {
        model.longest = characters;
        model.longestLine = model.lines;
    }
    std::string word;
    for (std::size_t i = 0; i <= content.size(); ++i) {
        if (i < content.size() && !isWhiteSpace(static_cast<unsigned char>(content[i]))) {
            const char c = content[i];
            word += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            continue;
        }
        if (word.empty()) continue;
        ++model.words;
        std::size_t first = 0;
        std::size_t last = word.size();
        while (first < last && isPunctuation(static_cast<unsigned char>(word[first]))) ++first;
        while (last > first && isPunctuation(static_cast<unsigned char>(word[last - 1]))) --last;
        if (first < last) ++model.counts[word.substr(first, last - first)];
        word.clear();
    }
}

Model modelOf(const std::string& text) {
    Model model;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t feed = text.find('\n', start);
        const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
        modelLine(text.substr(start, end - start), model);
        start = end;
    }
    return model;
}

// The figure after `label` at the start of a line of the report.
std::uint64_t figureOf(const std::string& report, const std::string& label) {
    const std::size_t at = ("\n" + report).find("\n" + label + " ");
    if (at == std::string::npos) return ~std::uint64_t{0};
    return std::strtoull(report.c_str() + at + label.size(), nullptr, 10);
}

// The rows of the report's table as (count, word), in order.
std::vector<std::pair<std::uint64_t, std::string>> tableOf(const std::string& report) {
    std::vector<std::pair<std::uint64_t, std::string>> rows;
    const std::string header = "rank  count   share  word\n";
    std::size_t at = report.find(header);
    if (at == std::string::npos) return rows;
    for (at += header.size(); at < report.size();) {
        const std::size_t end = report.find('\n', at);
        const std::string row = report.substr(at, end - at);
        // "rank  count  share  word": the word follows the share's '%'.
        std::istringstream fields(row);
        std::uint64_t rank = 0;
        std::uint64_t count = 0;
        fields >> rank >> count;
        rows.emplace_back(count, row.substr(row.find("%  ") + 3));
        at = end + 1;
    }
    return rows;
}

// The report of a run with `--top top` on the text.
void expectModel(const ChildRun& run, const std::string& text, std::size_t top) {
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const Model model = modelOf(text);
    const std::string& report = run.output;
    EXPECT_EQ(figureOf(report, "lines"), model.lines);
    EXPECT_EQ(figureOf(report, "words"), model.words);
    EXPECT_EQ(figureOf(report, "characters"), model.characters);
    EXPECT_EQ(figureOf(report, "bytes"), text.size());
    EXPECT_EQ(figureOf(report, "distinct words"), model.counts.size());
    const std::string longest =
        model.longestLine == 0
            ? "none\n"
            : std::to_string(model.longest) + " characters, line " + std::to_string(model.longestLine) + "\n";
    EXPECT_NE(report.find(longest), std::string::npos) << longest;
    // The map holds the words in byte order, which stays among equal counts.
    std::vector<std::pair<std::uint64_t, std::string>> expected;
    for (const auto& [word, count] : model.counts) expected.emplace_back(count, word);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    expected.resize(std::min(top, expected.size()));
    EXPECT_TRUE(tableOf(report) == expected);
}

// Text made to trip scans that look at eight bytes at a time and keys kept
// in 8-byte pieces: words of 1 to 40 bytes and some far longer, letters of
// both cases and the bytes next to them, ASCII punctuation, bytes 0x80 to
// 0xFF (0xA0 and 0x89 to 0x8D look like white space in their low seven
// bits, 0xC1 to 0xDA like capitals), well-formed and broken UTF-8, control
// bytes, every white space and runs of it, words alike in their first eight
// or sixteen bytes, and lines longer than the program's 64 KiB blocks.
std::string trickyText(std::mt19937& random, std::size_t size) {
    const auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const std::vector<std::string> spaces = {" ",  " ",  " ",  "\t",   "\n",    "\n",
                                             "\v", "\f", "\r", "\r\n", "  \n\r"};
    const std::vector<std::string> odd = {"\xC3\xA9",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80",
                                          "\xE2\x82",
                                          "\xF4\x90\x80\x80",
                                          "\xED\xA0\x80",
                                          "\xC0\xAF",
                                          "\x1A",
                                          "\x7F",
                                          std::string(1, '\0'),
                                          "\x08"};
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{";
    const std::string punctuation = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    // Words alike in their first eight or sixteen bytes, and as long.
    const std::vector<std::string> alike = {
        "Parametrised",         "parametriseS",    "parametriser",         "sixteen-letterS!",
        "Sixteen-letters?",     "sixteen-letterz", "Internationalisation", "internationalisatioN",
        "internationalisatioM", "eightchR",        std::string(40, 'Q'),   std::string(17, 'q')};
    std::string text;
    while (text.size() < size) {
        const std::size_t kind = pick(1000);
        if (kind == 0) {
            text.append(70000 + pick(70000), 'w');  // a line and a word past a block
        } else if (kind < 60) {
            text += alike[pick(alike.size())];
        } else if (kind < 200) {
            text += pick(2) == 0 ? "Parametr" : "internationalisa";
            for (std::size_t n = 1 + pick(8); n > 0; --n) text += letters[pick(26)];
        } else {
            for (std::size_t n = 1 + pick(pick(3) == 0 ? 40 : 12); n > 0; --n) {
                const std::size_t what = pick(20);
                if (what < 12) text += letters[pick(letters.size())];
                else if (what < 14) text += punctuation[pick(punctuation.size())];
                else if (what < 17) text += char(0x80 + pick(0x80));
                else text += odd[pick(odd.size())];
            }
        }
        text += spaces[pick(spaces.size())];
    }
    text.resize(size);  // the last line may end without a line feed, in a word
    return text;
}

TEST(Textstats, FiguresAndTableMatchAPlainReadingOfTheRules) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const std::string text = trickyText(random, seed == 1 ? 1000 : 150000 * seed);
        expectModel(textstats({"--top", "1000000"}, text), text, 1000000);
        ASSERT_TRUE(writeFileBytes("textstats-tricky.txt", text));
        expectModel(textstats({"--top", "1000000", "textstats-tricky.txt"}), text, 1000000);
    }
    std::remove("textstats-tricky.txt");
}

// UTF-16 goes through the same counters in blocks of its UTF-8 form.
TEST(Textstats, LongUtf16TextReportsAsItsUtf8Form) {
    std::mt19937 random(7);
    std::string utf8;
    std::string utf16;
    const std::vector<char32_t> points = {U'a',      U'B',      U'z',          U'Z',      U' ',
                                          U'\n',     U'\t',     U'.',          U'\u00E9', U'\u00C9',
                                          U'\u20AC', U'\u65E5', U'\U0001F600', U'\r'};
    while (utf8.size() < 300000) {
        const char32_t c = points[std::uniform_int_distribution<std::size_t>(0, points.size() - 1)(random)];
        if (c < 0x80) {
            utf8 += char(c);
        } else if (c < 0x800) {
            utf8 += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            utf8 += {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
        } else {
            utf8 += {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
                     char(0x80 | (c & 0x3F))};
        }
        const auto unit = [&utf16](char32_t u) { utf16 += {char(u & 0xFF), char(u >> 8)}; };
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    const ChildRun fromUtf8 = textstats({"--top", "20"}, utf8);
    expectModel(fromUtf8, utf8, 20);
    expectReport(textstats({"--utf16", "--top", "20"}, utf16), fromUtf8.output);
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
        EXPECT_EQ(run.errors,
                  "textstats: cannot open textstats-no-such-file.txt: No such file or directory\n");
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
