// Text readers and writers over the codec filters: files in UTF-8 and
// UTF-16 read as lines of 16- and 32-bit units, and written from them.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "codec_test_support.h"
#include "flow_test_support.h"
#include "ruz/base/codec.h"
#include "ruz/base/fileflow.h"
#include "ruz/base/textfilter.h"
#include "temp_file.h"

namespace RUZ {
namespace {

using namespace flowtest;

// Lines of random characters of every class, each ended by a line feed;
// long enough that characters straddle the blocks of the filter and of the
// reader.
std::vector<CodePoints> randomLines(unsigned count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<unsigned> length(0, 400);
    std::vector<CodePoints> lines;
    for (unsigned i = 0; i < count; ++i) {
        CodePoints line = randomCodePoints(length(random), random);
        std::erase(line, ULong('\n'));
        line.push_back('\n');
        lines.push_back(line);
    }
    return lines;
}

template <CodeUnit T>
std::vector<T> contentOfLine(const std::unique_ptr<String<T>>& line) {
    return line ? contentOf(*line) : std::vector<T>{};
}

template <class T>
class CodecTextReaderTest : public ::testing::Test {};
TYPED_TEST_SUITE(CodecTextReaderTest, WideUnitTypes);

TYPED_TEST(CodecTextReaderTest, ATextReaderReadsTheLinesOfAFileInEveryEncoding) {
    using T = TypeParam;
    const std::vector<CodePoints> lines = randomLines(600, 5);
    CodePoints all;
    for (const CodePoints& line : lines) all.insert(all.end(), line.begin(), line.end());
    for (const Encoding encoding : allEncodings) {
        SCOPED_TRACE(nameOf(encoding));
        TempFile file;
        file.write(encodeInBlocks(all, encoding, ByteOrderMark::Use, 1, 5000));
        FileIFlow in;
        ASSERT_TRUE(in.open(file.name()));
        UtfIFilter decoder(&in);
        TextReader<T> reader(&decoder);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            ASSERT_EQ(contentOfLine(reader.getLine()), unitsFor<T>(lines[i]));
        }
        EXPECT_EQ(reader.getLine(), nullptr);
        EXPECT_EQ(reader.lineCount(), static_cast<std::int32_t>(lines.size()));
        EXPECT_EQ(decoder.encoding(), encoding) << "the mark chose the encoding";
    }
}

// A UTF-8 file with a mark, read as 16-bit text: words up to delimiters and
// sequences outside ASCII, and a bad byte that reads as U+FFFD.
TEST(CodecTextTest, A16BitReaderFindsDelimitersAndSequencesOutsideAscii) {
    TempFile file;
    file.write({0xEF, 0xBB, 0xBF, 'n',  'a',  0xC3, 0xAF, 'v', 'e',  0xE2, 0x82,
                0xAC, '1',  '0',  0xF0, 0x9F, 0x98, 0x80, 'x', 0xFF, 'y',  '\n'});
    FileIFlow in;
    ASSERT_TRUE(in.open(file.name()));
    UtfIFilter decoder(&in);
    TextReader<unsigned short> reader(&decoder);
    EXPECT_EQ(contentOfLine(reader.readTo(0x20AC)), (Units16{'n', 'a', 0xEF, 'v', 'e'}));
    const unsigned short smiley[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(contentOfLine(reader.readToSequence(smiley)), (Units16{'1', '0'}));
    EXPECT_TRUE(reader.matchUnit('x'));
    EXPECT_TRUE(reader.matchUnit(0xFFFD));
    EXPECT_EQ(contentOfLine(reader.getLine()), (Units16{'y', '\n'}));
    EXPECT_EQ(reader.getLine(), nullptr);
}

// A decoder that raises at bad bytes hands out the units before them with
// the failure; a reader keeps them, so a caller that catches the failure and
// reads on gets every character of the text around the bad bytes, also when
// a long text comes before them.
TYPED_TEST(CodecTextReaderTest, ACallerThatReadsOnAfterABadByteLosesNoCharacter) {
    using T = TypeParam;
    for (const unsigned before : {0u, 5u, 20000u}) {
        SCOPED_TRACE(std::to_string(before) + " units before the text");
        Bytes bytes;
        std::vector<T> expected;
        for (unsigned i = 0; i < before; ++i) {
            const char c = i % 40 == 39 ? '\n' : static_cast<char>('a' + i % 26);
            bytes.push_back(static_cast<unsigned char>(c));
            expected.push_back(static_cast<T>(c));
        }
        for (const char c : std::string_view("abc\xFF"
                                             "def\n"))
            bytes.push_back(static_cast<unsigned char>(c));
        for (const char c : std::string_view("abcdef\n")) expected.push_back(static_cast<T>(c));
        TempFile file;
        file.write(bytes);
        FileIFlow in;
        ASSERT_TRUE(in.open(file.name()));
        UtfIFilter decoder(&in, Encoding::Utf8, ByteOrderMark::Use, OnMalformed::Raise);
        TextReader<T> reader(&decoder);
        std::vector<T> seen;
        unsigned failures = 0;
        for (;;) {
            try {
                const std::unique_ptr<String<T>> line = reader.getLine();
                if (!line) break;
                const std::vector<T> units = contentOf(*line);
                seen.insert(seen.end(), units.begin(), units.end());
            } catch (const IOException& e) {
                ASSERT_EQ(e.code, IOException::Malformed);
                ASSERT_EQ(++failures, 1u);
            }
        }
        EXPECT_EQ(failures, 1u);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(reader.lineCount(), static_cast<std::int32_t>(before / 40 + 1));
    }
}

// A text writer of 32-bit units writes a UTF-8 file through the codec
// output filter, plain and formatted writes alike; one of 16-bit units
// writes UTF-16BE with a mark, and its file reads back whole.
TEST(CodecTextTest, TextWritersWriteUtf8AndUtf16Files) {
    TempFile file;
    {
        FileOFlow out;
        ASSERT_TRUE(out.open(file.name()));
        UtfOFilter encoder(&out);
        TextWriter<ULong> writer(&encoder);
        const ULong text[] = {'n', 'a', 0xEF, 'v', 'e', ' ', 0x20AC, 0};
        writer.write(text);
        const ULong format[] = {'%', 'd', ' ', 0x1F600, '\n', 0};
        EXPECT_EQ(writer.printf(format, 42), 5);
        EXPECT_TRUE(encoder.close());
    }
    EXPECT_EQ(file.bytes(), (Bytes{'n', 'a', 0xC3, 0xAF, 'v', 'e', ' ', 0xE2, 0x82, 0xAC, '4', '2', ' ', 0xF0,
                                   0x9F, 0x98, 0x80, '\n'}));

    const std::vector<CodePoints> lines = randomLines(300, 9);
    {
        FileOFlow out;
        ASSERT_TRUE(out.open(file.name()));
        UtfOFilter encoder(&out, Encoding::Utf16BE, ByteOrderMark::Use);
        TextWriter<unsigned short> writer(&encoder);
        for (const CodePoints& line : lines) {
            const Units16 units = utf16Of(line);
            writer.write(units.data(), static_cast<unsigned>(units.size()));
        }
        EXPECT_TRUE(encoder.close());
    }
    EXPECT_EQ(file.bytes()[0], 0xFE);
    EXPECT_EQ(file.bytes()[1], 0xFF);
    FileIFlow in;
    ASSERT_TRUE(in.open(file.name()));
    UtfIFilter decoder(&in);
    TextReader<ULong> reader(&decoder);
    for (const CodePoints& line : lines) ASSERT_EQ(contentOfLine(reader.getLine()), line);
    EXPECT_EQ(reader.getLine(), nullptr);
}

}  // namespace
}  // namespace RUZ
