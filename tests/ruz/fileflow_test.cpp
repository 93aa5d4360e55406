/*
 * Tests the file-backed flows FileIFlow and FileOFlow against temporary files, for each unit width
 * in UnitTypes, through the flowtest helpers. On disk, each unit must be its little-endian bytes,
 * and a partial unit at the end must be consumed as the flow ends. The atStart flag must follow
 * open, attach, rewind and transfers. Streams the flow opened by name belong to it and are closed
 * on close, reopen, attach and destruction. Streams lent through attach stay open. Failures must
 * raise the expected IOException code and leave the expected count from block calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "flow_test_support.h"
#include "ruz/base/fileflow.h"
#include "temp_file.h"

namespace RUZ {
namespace {

using namespace flowtest;

// A unit whose bytes in memory are 1, 2, ... from the first to the last, so
// that its file image on a little-endian host is the bytes 01 02 ...
template <CodeUnit T>
constexpr T countingUnit() {
    // Narrower types keep only the low bytes of the constant: as char it is 0x01, and as unsigned
    // short it is 0x0201.
    return static_cast<T>(0x04030201u);
}

// Gives the expected file image of `units` counting units: the bytes 1 to sizeof(T), repeated. For
// example, 3 units of 2 bytes give 01 02 01 02 01 02.
template <CodeUnit T>
Bytes countingBytes(unsigned units) {
    Bytes bytes;
    for (unsigned u = 0; u < units; ++u)
        for (unsigned char b = 1; b <= sizeof(T); ++b) bytes.push_back(b);
    return bytes;
}

// A default-built flow accepts every width but has no stream. So it is neither open nor ready, and
// close and rewind both return false.
TEST(FileFlowTest, FlowsHandleAllWidthsAndStartNotOpen) {
    FileIFlow input;
    FileOFlow output;
    for (Flow* flow : {static_cast<Flow*>(&input), static_cast<Flow*>(&output)}) {
        EXPECT_EQ(flow->unitKinds(), AllUnitKinds);
        EXPECT_FALSE(flow->isOpen());
        EXPECT_FALSE(flow->isReady());
        EXPECT_FALSE(flow->close());
        EXPECT_FALSE(flow->rewind());
    }
    // Flushing without a stream raises NotOpen rather than returning a result.
    EXPECT_TRUE(raises(SourceFile::fileflow, IOException::NotOpen, [&] { output.flush(); }));
}

template <class T>
class FileFlowWidthTest : public ::testing::Test {};
TYPED_TEST_SUITE(FileFlowWidthTest, UnitTypes);

TYPED_TEST(FileFlowWidthTest, TransfersOnAFlowThatIsNotOpenRaiseNotOpen) {
    using T = TypeParam;
    FileIFlow input;
    FileOFlow output;
    T units[2] = {};
    // The count starts at 99, so the last check shows that a refused block transfer never writes
    // it.
    unsigned count = 99;
    const int notOpen = IOException::NotOpen;
    EXPECT_TRUE(raises(SourceFile::fileflow, notOpen, [&] { readOne<T>(input); }));
    EXPECT_TRUE(raises(SourceFile::fileflow, notOpen, [&] { readBlock<T>(input, 2, units, count); }));
    EXPECT_TRUE(raises(SourceFile::fileflow, notOpen, [&] { writeOne<T>(output, T(1)); }));
    EXPECT_TRUE(raises(SourceFile::fileflow, notOpen, [&] { writeBlock<T>(output, 2, units, count); }));
    EXPECT_EQ(count, 99u);
}

// The inner scope destroys the output flow. That closes its owned stream and puts its bytes on
// disk before they are read back.
TYPED_TEST(FileFlowWidthTest, UnitsAreStoredAsTheirLittleEndianBytes) {
    using T = TypeParam;
    TempFile file;
    {
        FileOFlow output;
        ASSERT_TRUE(output.open(file.name()));
        writeOne<T>(output, countingUnit<T>());
        const T block[2] = {countingUnit<T>(), countingUnit<T>()};
        unsigned done = 99;
        writeBlock<T>(output, 2, block, done);
        EXPECT_EQ(done, 2u);
    }
    // One single write plus a block of two makes three units.
    ASSERT_EQ(file.bytes(), countingBytes<T>(3));

    FileIFlow input;
    ASSERT_TRUE(input.open(file.name()));
    EXPECT_EQ(readOne<T>(input), countingUnit<T>());
    T block[2] = {};
    unsigned got = 99;
    readBlock<T>(input, 2, block, got);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(block[0], countingUnit<T>());
    EXPECT_EQ(block[1], countingUnit<T>());
    // After all three units, the next single read finds nothing and raises EndOfFlow.
    EXPECT_TRUE(raises(SourceFile::fileflow, IOException::EndOfFlow, [&] { readOne<T>(input); }));
}

// writeText writes no terminating zero, so "hi" is two bytes. write16(0x1234) gives 34 12, and
// 0xFFEEDDCC gives CC DD EE FF, low byte first.
TEST(FileFlowTest, ExactBytesOfTextsAndWideUnits) {
    TempFile file;
    {
        FileOFlow output;
        ASSERT_TRUE(output.open(file.name()));
        EXPECT_TRUE(output.writeText("hi"));
        output.write16(0x1234);
        output.write32(1);
        output.write32(0xFFEEDDCCu);
    }
    EXPECT_EQ(file.bytes(), (Bytes{'h', 'i', 0x34, 0x12, 0x01, 0x00, 0x00, 0x00, 0xCC, 0xDD, 0xEE, 0xFF}));
}

// The file holds three bytes. The first 16-bit read takes 41 42 as 0x4241. The second finds only
// 43 and raises EndOfFlow, and that lone byte is used up, so a byte read then ends too.
TEST(FileFlowTest, ATrailingPartialUnitIsConsumedAndEndsTheFlow) {
    TempFile file;
    file.write({0x41, 0x42, 0x43});
    FileIFlow input;
    ASSERT_TRUE(input.open(file.name()));
    EXPECT_EQ(input.read16(), 0x4241);
    EXPECT_TRUE(raises(SourceFile::fileflow, IOException::EndOfFlow, [&] { input.read16(); }));
    EXPECT_TRUE(raises(SourceFile::fileflow, IOException::EndOfFlow, [&] { input.read8(); }));

    ASSERT_TRUE(input.rewind());
    // After rewinding, a 32-bit read finds only three of its four bytes; it raises and consumes
    // them the same way.
    EXPECT_TRUE(raises(SourceFile::fileflow, IOException::EndOfFlow, [&] { input.read32(); }));
    EXPECT_TRUE(raises(SourceFile::fileflow, IOException::EndOfFlow, [&] { input.read8(); }));
}

// Reading a block of two 16-bit units over three bytes yields one whole unit, sets got to 1 and
// still raises EndOfFlow.
TEST(FileFlowTest, ShortBlockReadAtTheEndRaisesEndOfFlowWithTheCount) {
    TempFile file;
    file.write({0x41, 0x42, 0x43});
    FileIFlow input;
    ASSERT_TRUE(input.open(file.name()));
    unsigned short wide[2] = {};
    unsigned got = 99;
    EXPECT_TRUE(
        raises(SourceFile::fileflow, IOException::EndOfFlow, [&] { input.readBlock16(2, wide, got); }));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(wide[0], 0x4241);
    EXPECT_TRUE(input.isAtStart()) << "a short block leaves atStart alone";

    ASSERT_TRUE(input.rewind());
    char bytes[3] = {};
    // Three bytes fit exactly, so nothing is raised, and a block read that succeeds moves the flow
    // off its start.
    input.readBlock8(3, bytes, got);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::string(bytes, 3), "ABC");
    EXPECT_FALSE(input.isAtStart());
    ULong none[1];
    EXPECT_TRUE(
        raises(SourceFile::fileflow, IOException::EndOfFlow, [&] { input.readBlock32(1, none, got); }));
    // At the end, a block read sets got to 0 before it raises.
    EXPECT_EQ(got, 0u);
}

// A line read into a String of some width reads units of that width. The char read stops after the
// newline and keeps it. The 16-bit read then pairs 'c',0x0A into 0x0A63 and 0x0A,0x00 into 0x000A,
// and ends at that newline unit. The last char read finds 'z' with no newline and returns true for
// the end.
TEST(FileFlowTest, LineReadsGoThroughTheReadOfTheStringsWidth) {
    TempFile file;
    file.write({'a', 'b', '\n', 'c', 0x0A, 0x0A, 0x00, 'z'});
    FileIFlow input;
    ASSERT_TRUE(input.open(file.name()));
    String<char> line;
    EXPECT_FALSE(input.readLine(line, false));
    EXPECT_EQ(contentOf(line), unitsOf<char>("ab\n"));
    String<unsigned short> wide;
    EXPECT_FALSE(input.readLine(wide, false));
    EXPECT_EQ(contentOf(wide), (std::vector<unsigned short>{0x0A63, 0x000A}));
    EXPECT_TRUE(input.readLine(line, false));
    EXPECT_EQ(contentOf(line), unitsOf<char>("z"));
}

// One stream is lent to both flows. attach cannot know where the stream stands, so isAtStart is
// false until a rewind.
TEST(FileFlowTest, AtStartAfterAttachRewindAndTransfers) {
    TempFile file;
    file.write({'a', 'b'});
    // "r+b" opens the existing file for reading and writing without truncating it.
    std::FILE* stream = std::fopen(file.name(), "r+b");
    ASSERT_NE(stream, nullptr);
    FileIFlow input;
    FileOFlow output;
    input.attach(stream);
    EXPECT_TRUE(input.isOpen());
    EXPECT_FALSE(input.isAtStart()) << "a lent stream may be anywhere";
    EXPECT_TRUE(input.rewind());
    EXPECT_TRUE(input.isAtStart());
    EXPECT_EQ(input.read8(), 'a');
    EXPECT_FALSE(input.isAtStart());

    output.attach(stream);
    EXPECT_FALSE(output.isAtStart());
    EXPECT_TRUE(output.rewind());
    EXPECT_TRUE(output.isAtStart());
    output.write8('z');
    EXPECT_FALSE(output.isAtStart());
    // The write is flushed so that the input side, reading the same stream after its rewind, sees
    // the new byte.
    output.flush();
    EXPECT_TRUE(input.rewind());
    EXPECT_EQ(input.read8(), 'z') << "the rewound writer overwrote the first byte";
    EXPECT_EQ(input.read8(), 'b');

    // Both closes return true, though the stream is lent and stays open.
    EXPECT_TRUE(input.close());
    EXPECT_TRUE(output.close());
    EXPECT_EQ(std::fclose(stream), 0) << "the lent stream was left open";
}

// The flow's writes and the direct fputc calls go through the same FILE, so the bytes land in call
// order. Getting a to f proves that no close, reattach or destruction closed first.
TEST(FileFlowTest, LentStreamsOutliveCloseAttachAndDestruction) {
    TempFile file;
    std::FILE* first = std::fopen(file.name(), "wb");
    ASSERT_NE(first, nullptr);
    {
        FileOFlow output;
        output.attach(first);
        output.write8('a');
        EXPECT_TRUE(output.close());
        EXPECT_FALSE(output.isOpen());
        // A second close on a flow that is already closed returns false.
        EXPECT_FALSE(output.close());
        ASSERT_NE(std::fputc('b', first), EOF);

        output.attach(first);
        output.write8('c');
        // Attaching another stream drops first without closing it, so the next fputc still
        // succeeds.
        output.attach(stdout);
        ASSERT_NE(std::fputc('d', first), EOF);
        output.attach(first);
        output.write8('e');
    }
    ASSERT_NE(std::fputc('f', first), EOF);
    ASSERT_EQ(std::fclose(first), 0);
    EXPECT_EQ(file.bytes(), (Bytes{'a', 'b', 'c', 'd', 'e', 'f'}));
}

// stdout is only lent, so close disconnects it, and fflush on it still succeeds afterwards.
TEST(FileFlowTest, CloseLeavesTheProcessStandardOutputOpen) {
    FileOFlow output;
    output.attach(stdout);
    EXPECT_TRUE(output.close());
    EXPECT_FALSE(output.isOpen());
    EXPECT_EQ(std::fflush(stdout), 0);
}

// open and openForAppend create streams that the flow owns. close returns true once it has closed
// them, and destruction closes them too. Opening or attaching again closes the owned stream first,
// which is what puts its bytes on disk before the checks.
TEST(FileFlowTest, NamedFilesAreOwnedAndClosedByTheFlow) {
    TempFile file;
    FileOFlow output;
    ASSERT_TRUE(output.open(file.name()));
    EXPECT_TRUE(output.isOpen());
    EXPECT_TRUE(output.isAtStart());
    EXPECT_TRUE(output.writeText("abc"));
    EXPECT_TRUE(output.close()) << "fclose of an owned stream succeeded";
    EXPECT_EQ(file.bytes(), (Bytes{'a', 'b', 'c'}));

    {
        FileOFlow appending;
        ASSERT_TRUE(appending.openForAppend(file.name()));
        EXPECT_TRUE(appending.writeText("de"));
    }
    EXPECT_EQ(file.bytes(), (Bytes{'a', 'b', 'c', 'd', 'e'})) << "destruction closed the stream";

    TempFile other;
    // Opening the first file again for writing truncates it, so only 'x' is left of "abcde".
    ASSERT_TRUE(output.open(file.name()));
    output.write8('x');
    ASSERT_TRUE(output.open(other.name()));
    EXPECT_EQ(file.bytes(), Bytes{'x'}) << "opening closed the stream the flow had opened";
    output.write8('y');
    output.attach(stdout);
    EXPECT_EQ(other.bytes(), Bytes{'y'}) << "attaching closed the stream the flow had opened";
    EXPECT_TRUE(output.close());
}

// Opening by name sets atStart, even when the flow was attached to a lent stream before. This
// holds for open and for openForAppend.
TEST(FileFlowTest, OpeningANamedFileAfterALentStreamIsAtTheStart) {
    TempFile file;
    file.write({'a'});
    FileIFlow input;
    input.attach(stdin);
    ASSERT_FALSE(input.isAtStart());
    ASSERT_TRUE(input.open(file.name()));
    EXPECT_TRUE(input.isAtStart());
    EXPECT_EQ(input.read8(), 'a');

    TempFile other;
    FileOFlow output;
    output.attach(stdout);
    ASSERT_FALSE(output.isAtStart());
    ASSERT_TRUE(output.openForAppend(other.name()));
    EXPECT_TRUE(output.isAtStart());
    output.attach(stdout);
    ASSERT_TRUE(output.open(other.name()));
    EXPECT_TRUE(output.isAtStart());
}

TEST(FileFlowTest, OpeningAMissingFileFailsAndLeavesTheFlowNotOpen) {
    TempFile file;
    file.write({'a'});
    // A path under a file's name cannot exist, so every open of it fails.
    const std::string missing = std::string(file.name()) + ".missing/none";
    FileIFlow input;
    ASSERT_TRUE(input.open(file.name()));
    // The failed open also leaves the file opened before it closed: the flow is not open, and
    // reads raise NotOpen.
    EXPECT_FALSE(input.open(missing.c_str()));
    EXPECT_FALSE(input.isOpen());
    EXPECT_TRUE(raises(SourceFile::fileflow, IOException::NotOpen, [&] { input.read8(); }));

    FileOFlow output;
    EXPECT_FALSE(output.open(missing.c_str()));
    EXPECT_FALSE(output.openForAppend(missing.c_str()));
    EXPECT_FALSE(output.isOpen());
}

// A stream opened "rb" refuses writes. A single write raises WriteFailed, a block write raises it
// with done left at 0, and the file keeps its two bytes.
TEST(FileFlowTest, WritesToAReadOnlyStreamFail) {
    TempFile file;
    file.write({'a', 'b'});
    std::FILE* readOnly = std::fopen(file.name(), "rb");
    ASSERT_NE(readOnly, nullptr);
    FileOFlow output;
    output.attach(readOnly);
    EXPECT_TRUE(raises(SourceFile::fileflow, IOException::WriteFailed, [&] { output.write8('x'); }));
    const ULong units[2] = {1, 2};
    unsigned done = 99;
    EXPECT_TRUE(
        raises(SourceFile::fileflow, IOException::WriteFailed, [&] { output.writeBlock32(2, units, done); }));
    EXPECT_EQ(done, 0u);
    // close only disconnects a lent stream, so it is closed directly on the next line.
    output.close();
    std::fclose(readOnly);
    EXPECT_EQ(file.bytes(), (Bytes{'a', 'b'}));
}

// Reading a stream opened "wb" fails in the runtime rather than hitting the end of the file. The
// flow reports this as IoError, with got set to 0.
TEST(FileFlowTest, ReadsFromAWriteOnlyStreamAreIoErrors) {
    TempFile file;
    std::FILE* writeOnly = std::fopen(file.name(), "wb");
    ASSERT_NE(writeOnly, nullptr);
    FileIFlow input;
    input.attach(writeOnly);
    char bytes[4];
    unsigned got = 99;
    EXPECT_TRUE(raises(SourceFile::fileflow, IOException::IoError, [&] { input.readBlock8(4, bytes, got); }));
    EXPECT_EQ(got, 0u);
    input.close();
    std::fclose(writeOnly);
}

// /dev/full opens but refuses every write for lack of space. The single byte waits in the stream's
// buffer until the flush, which reports IoError.
TEST(FileFlowTest, AFullDeviceFailsFlushesAndLongWrites) {
    FileOFlow output;
    if (!output.open("/dev/full")) GTEST_SKIP() << "no full device here";
    output.write8('x');
    EXPECT_TRUE(raises(SourceFile::fileflow, IOException::IoError, [&] { output.flush(); }));

    // A megabyte block is expected to reach the device during the call and raise WriteFailed. done
    // then counts the units taken before the failure, which is fewer than all.
    const std::vector<char> large(1 << 20, 'y');
    unsigned done = 99;
    EXPECT_TRUE(raises(SourceFile::fileflow, IOException::WriteFailed,
                       [&] { output.writeBlock8(static_cast<unsigned>(large.size()), large.data(), done); }));
    EXPECT_LT(done, large.size());
}

// Units written in random blocks and single units come back whole, whether
// read unit by unit or in blocks of random lengths.
TYPED_TEST(FileFlowWidthTest, RandomTextsSurviveTheRoundTrip) {
    using T = TypeParam;
    // Five seeds give five texts and five write patterns; SCOPED_TRACE names the seed of any
    // failure.
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<T> text = randomText<T>(3000, seed);
        TempFile file;
        {
            FileOFlow output;
            ASSERT_TRUE(output.open(file.name()));
            std::mt19937 random(seed);
            std::uniform_int_distribution<unsigned> length(0, 40);
            for (unsigned at = 0; at < text.size();) {
                // Block lengths are drawn from 0 to 40 and cut down to what is left. A drawn 0
                // writes an empty block and moves nothing, and a 1 goes through the single-unit
                // write.
                const unsigned n =
                    std::min<unsigned>(length(random), static_cast<unsigned>(text.size()) - at);
                if (n == 1) {
                    writeOne<T>(output, text[at]);
                } else {
                    unsigned done = 0;
                    writeBlock<T>(output, n, text.data() + at, done);
                    ASSERT_EQ(done, n);
                }
                at += n;
            }
        }
        // Every unit takes exactly sizeof(T) bytes on disk.
        EXPECT_EQ(file.bytes().size(), text.size() * sizeof(T));
        FileIFlow input;
        ASSERT_TRUE(input.open(file.name()));
        // The text is read back once through drainByBlocks with the seed and 64, then rewound and
        // read again unit by unit.
        EXPECT_EQ(drainByBlocks<T>(input, seed, 64), text);
        ASSERT_TRUE(input.rewind());
        EXPECT_EQ(drainByUnits<T>(input), text);
    }
}

}  // namespace
}  // namespace RUZ
