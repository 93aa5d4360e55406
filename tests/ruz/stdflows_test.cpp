#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame/modules.h"
#include "ruz/base/stdflows.h"

namespace RUZ {
namespace {

std::vector<Flow*> allStandardFlows() {
    return {stdinFlow,     stdoutFlow,     stderrFlow,     stdinReader8,  stdinReader16,  stdinReader32,
            stdoutWriter8, stdoutWriter16, stdoutWriter32, stderrWriter8, stderrWriter16, stderrWriter32};
}

// This program runs no entry, so nothing has started the module; each test
// leaves the standard flows destroyed again.
class StandardFlows : public ::testing::Test {
protected:
    void TearDown() override { destroyStandardFlows(); }
};

TEST_F(StandardFlows, ModuleFillsTheFirstSlotOfTheTable) {
    EXPECT_EQ(moduleTable[standardFlowsSlot], &standardFlowsModule);
}

TEST_F(StandardFlows, CallbackAnswersTrueAndShutDownResetsEveryPointer) {
    for (Flow* flow : allStandardFlows()) ASSERT_EQ(flow, nullptr);

    EXPECT_TRUE(standardFlowsModule(true));
    for (Flow* flow : allStandardFlows()) {
        ASSERT_NE(flow, nullptr);
        EXPECT_TRUE(flow->isOpen());
    }
    // The runtime's streams are lent, and a lent stream is not at its start.
    for (Flow* flow :
         {static_cast<Flow*>(stdinFlow), static_cast<Flow*>(stdoutFlow), static_cast<Flow*>(stderrFlow)})
        EXPECT_FALSE(flow->isAtStart());

    EXPECT_TRUE(standardFlowsModule(false));
    for (Flow* flow : allStandardFlows()) EXPECT_EQ(flow, nullptr);
}

// A file of the current folder, open for reading and writing, closed and
// removed at the end of the test.
class ScratchFile {
public:
    explicit ScratchFile(const char* name)
        : name_(std::string("stdflows-") + name), file_(std::fopen(name_.c_str(), "w+b")) {}
    ~ScratchFile() {
        if (file_) std::fclose(file_);
        std::remove(name_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    std::FILE* get() const { return file_; }

    std::string content() const {
        std::fflush(file_);
        std::rewind(file_);
        std::string bytes;
        for (int c; (c = std::fgetc(file_)) != EOF;) bytes += static_cast<char>(c);
        return bytes;
    }

private:
    std::string name_;
    std::FILE* file_;
};

// The flows take other streams in place of the runtime's, so that what each
// reader and writer moves shows which flow it stands on.
TEST_F(StandardFlows, ReadersAndWritersStandOnTheirStandardFlows) {
    createStandardFlows();
    ScratchFile in("in");
    ScratchFile out("out");
    ScratchFile err("err");
    ASSERT_TRUE(in.get() && out.get() && err.get());
    std::fputs("abcdEFGH", in.get());
    std::rewind(in.get());
    stdinFlow->attach(in.get());
    stdoutFlow->attach(out.get());
    stderrFlow->attach(err.get());

    stdoutWriter8->write("o8");
    stdoutWriter16->printf(std::vector<unsigned short>{'%', 'd', 0}.data(), 7);
    stdoutWriter32->write(std::vector<ULong>{'z', 0}.data());
    stderrWriter8->write("e8");
    stderrWriter16->write(std::vector<unsigned short>{'y', 0}.data());
    stderrWriter32->printf(std::vector<ULong>{'%', 'c', 0}.data(), 'x');
    EXPECT_EQ(out.content(), std::string("o8"
                                         "7\0"
                                         "z\0\0\0",
                                         8));
    EXPECT_EQ(err.content(), std::string("e8"
                                         "y\0"
                                         "x\0\0\0",
                                         8));

    // The 8-bit reader takes the whole short input ahead; the others find
    // the flow at its end.
    EXPECT_EQ(stdinReader8->readUnit(), 'a');
    EXPECT_THROW(stdinReader16->readUnit(), IOException);
    EXPECT_THROW(stdinReader32->readUnit(), IOException);
    EXPECT_EQ(stdinReader8->readUnit(), 'b');

    stdinFlow->rewind();
    EXPECT_EQ(stdinReader32->readUnit(), ULong('a' | 'b' << 8 | 'c' << 16 | 'd' << 24));
    destroyStandardFlows();
    // The lent streams stay open for their owner.
    EXPECT_GE(std::fputs("!", out.get()), 0);
    EXPECT_EQ(out.content(), std::string("o8"
                                         "7\0"
                                         "z\0\0\0"
                                         "!",
                                         9));
}

TEST_F(StandardFlows, ShutDownDeletesWhatExistsOfAPartialSet) {
    stdinFlow = new FileIFlow;
    stdinReader16 = new TextReader<unsigned short>(stdinFlow);
    stderrWriter32 = new TextWriter<ULong>(nullptr);
    destroyStandardFlows();
    for (Flow* flow : allStandardFlows()) EXPECT_EQ(flow, nullptr);
}

}  // namespace
}  // namespace RUZ
