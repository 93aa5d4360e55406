// Line reads of the library's own flows (a file flow, a string flow, and a
// push-back filter or text reader over them) take their units in stretches.
// A class derived from each that overrides nothing reads its lines one unit
// at a time through the flow base's default, as the library's own flows did
// before: the two must answer, consume and leave everything alike. These
// tests run the two side by side over texts with 0 units, lines longer than
// every buffer, ends without a line feed and units cut short by the end of a
// file, on runtime buffers of odd sizes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "flow_test_support.h"
#include "ruz/base/fileflow.h"
#include "ruz/base/filter.h"
#include "ruz/base/strflow.h"
#include "ruz/base/textfilter.h"
#include "temp_file.h"

namespace RUZ {
namespace {

using namespace flowtest;

// The same flows through a derived class that overrides nothing, so that
// they read lines unit by unit.
class UnitByUnitFileIFlow : public FileIFlow {};

template <CodeUnit T>
class UnitByUnitStringIFlow : public StringIFlow<T> {
public:
    using StringIFlow<T>::StringIFlow;
};

template <CodeUnit T>
class UnitByUnitPushbackIFilter : public PushbackIFilter<T> {
public:
    using PushbackIFilter<T>::PushbackIFilter;
};

template <CodeUnit T>
class UnitByUnitTextReader : public TextReader<T> {
public:
    using TextReader<T>::TextReader;
};

enum class Shape {
    File,
    String,
    PushbackOverFile,
    ReaderOverFile,
    PushbackOverString,
    ReaderOverString,
    PushbackOverReaderOverFile,
    ReaderOverFailingFlow,
};
constexpr int shapeCount = static_cast<int>(Shape::ReaderOverFailingFlow) + 1;

bool overFile(Shape s) {
    return s == Shape::File || s == Shape::PushbackOverFile || s == Shape::ReaderOverFile ||
           s == Shape::PushbackOverReaderOverFile;
}

// A text as the flows of a chain hold it: units, and for a file their bytes
// with perhaps the first bytes of one more unit after them.
template <CodeUnit T>
struct Text {
    std::vector<T> units;
    unsigned trailingBytes = 0;

    Bytes bytes() const {
        Bytes b(units.size() * sizeof(T) + trailingBytes, 0x41);
        if (!units.empty()) std::memcpy(b.data(), units.data(), units.size() * sizeof(T));
        return b;
    }
};

// One chain of flows over a text, all of the library's own types or all
// derived from them. The file flow reads a stream whose buffer has a chosen
// size.
template <CodeUnit T>
class Chain {
public:
    Chain(Shape shape, bool unitByUnit, const Text<T>& text, const TempFile& file, unsigned bufferSize,
          const std::vector<std::size_t>& faults)
        : shape_(shape), buffer_(bufferSize) {
        IFlow* bottom = nullptr;
        if (overFile(shape)) {
            stream_ = std::fopen(file.name(), "rb");
            EXPECT_NE(stream_, nullptr);
            EXPECT_EQ(std::setvbuf(stream_, buffer_.data(), _IOFBF, buffer_.size()), 0);
            fileFlow_ = unitByUnit ? std::make_unique<UnitByUnitFileIFlow>() : std::make_unique<FileIFlow>();
            fileFlow_->attach(stream_);
            bottom = fileFlow_.get();
        } else if (shape == Shape::ReaderOverFailingFlow) {
            scripted_ = std::make_unique<ChunkedIFlow<T>>(text.units, 7, BlockEnd::ReturnsEmpty, 50);
            scripted_->failAt(faults);
            bottom = scripted_.get();
        } else {
            string_ =
                std::make_unique<String<T>>(text.units.data(), static_cast<unsigned>(text.units.size()));
            stringFlow_ = unitByUnit ? std::make_unique<UnitByUnitStringIFlow<T>>(string_.get())
                                     : std::make_unique<StringIFlow<T>>(string_.get());
            bottom = stringFlow_.get();
        }
        switch (shape) {
            case Shape::File:
            case Shape::String:
                top_ = bottom;
                break;
            case Shape::PushbackOverFile:
            case Shape::PushbackOverString:
                filter_ = makePushback(unitByUnit, bottom);
                break;
            case Shape::PushbackOverReaderOverFile:
                middle_ = makeReader(unitByUnit, bottom);
                filter_ = makePushback(unitByUnit, middle_.get());
                break;
            default:
                filter_ = makeReader(unitByUnit, bottom);
                reader_ = static_cast<TextReader<T>*>(filter_.get());
                break;
        }
        if (filter_) top_ = filter_.get();
    }

    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    ~Chain() {
        filter_.reset();
        middle_.reset();
        fileFlow_.reset();
        if (stream_ != nullptr) std::fclose(stream_);
    }

    IFlow& top() { return *top_; }
    PushbackIFilter<T>* filter() { return filter_.get(); }
    TextReader<T>* reader() { return reader_; }
    FileIFlow* fileFlow() { return fileFlow_.get(); }

    // Everything of the chain that a caller can see besides an answer.
    std::string state() const {
        std::ostringstream out;
        out << "top at start " << top_->isAtStart();
        if (stream_ != nullptr)
            out << ", file at " << std::ftell(stream_) << " eof " << (std::feof(stream_) != 0);
        if (fileFlow_) out << ", file flow at start " << fileFlow_->isAtStart();
        if (middle_)
            out << ", middle waiting " << middle_->pushedBackCount() << " lines " << middle_->lineCount();
        if (filter_) out << ", waiting " << filter_->pushedBackCount();
        if (reader_) out << ", lines " << reader_->lineCount();
        if (scripted_) out << ", unit reads " << scripted_->unitReads() << " left " << scripted_->remaining();
        return out.str();
    }

private:
    static std::unique_ptr<PushbackIFilter<T>> makePushback(bool unitByUnit, IFlow* inner) {
        if (unitByUnit) return std::make_unique<UnitByUnitPushbackIFilter<T>>(inner);
        return std::make_unique<PushbackIFilter<T>>(inner);
    }
    static std::unique_ptr<TextReader<T>> makeReader(bool unitByUnit, IFlow* inner) {
        if (unitByUnit) return std::make_unique<UnitByUnitTextReader<T>>(inner);
        return std::make_unique<TextReader<T>>(inner);
    }

    Shape shape_;
    std::vector<char> buffer_;
    std::FILE* stream_ = nullptr;
    std::unique_ptr<FileIFlow> fileFlow_;
    std::unique_ptr<String<T>> string_;
    std::unique_ptr<StringIFlow<T>> stringFlow_;
    std::unique_ptr<ChunkedIFlow<T>> scripted_;
    std::unique_ptr<TextReader<T>> middle_;
    std::unique_ptr<PushbackIFilter<T>> filter_;
    TextReader<T>* reader_ = nullptr;
    IFlow* top_ = nullptr;
};

// What an operation answered, exceptions with their source position.
template <class Action>
std::string answerOf(Action&& action) {
    try {
        return "answered " + std::forward<Action>(action)();
    } catch (const IOException& e) {
        return "raised " + std::to_string(e.code) + " from " + e.file + ":" + std::to_string(e.line);
    }
}

template <CodeUnit T>
std::string describeUnits(const String<T>& s) {
    std::ostringstream out;
    out << "'";
    for (unsigned i = 0; i < s.length(); ++i) out << static_cast<unsigned long>(s.data()[i]) << ' ';
    return out.str() + "'";
}

// The line reads fill the caller's string as single appends would: its
// block is part of what they leave.
template <CodeUnit T>
std::string describeString(const String<T>& s) {
    return "capacity " + std::to_string(s.capacity()) + " offset " + std::to_string(s.blockOffset()) + " " +
           describeUnits(s);
}

enum class Action { ReadLine, ReadLineAppending, ReadUnit, PushBack, GetLine, DropFront, Rewind };

// One action on a chain and the string it reads lines into; the answer with
// the string and the chain's state after it.
template <CodeUnit T>
std::string perform(Chain<T>& chain, String<T>& line, Action action, T unit) {
    std::string answer;
    switch (action) {
        case Action::ReadLine:
        case Action::ReadLineAppending:
            answer = answerOf([&] {
                return std::to_string(chain.top().readLine(line, action == Action::ReadLineAppending));
            });
            break;
        case Action::ReadUnit:
            answer =
                answerOf([&] { return std::to_string(static_cast<unsigned long>(readOne<T>(chain.top()))); });
            break;
        case Action::PushBack:
            if (chain.filter() != nullptr) chain.filter()->pushBack(unit);
            break;
        case Action::GetLine:
            if (chain.reader() != nullptr) {
                answer = answerOf([&] {
                    const std::unique_ptr<String<T>> got = chain.reader()->getLine();
                    return got ? describeUnits(*got) : std::string("none");
                });
            }
            break;
        case Action::DropFront:
            line.remove(0, unit % 4);
            break;
        case Action::Rewind:
            answer = std::to_string(chain.top().rewind());
            break;
    }
    return answer + "; line " + describeString(line) + "; " + chain.state();
}

// Random texts: mostly letters, with line feeds, 0 units and, for the wide
// widths, units whose low byte is a line feed or 0; with `longLines`, now
// and then a line far longer than every buffer.
template <CodeUnit T>
Text<T> randomText(std::mt19937& random, bool longLines) {
    auto pick = [&random](unsigned bound) {
        return std::uniform_int_distribution<unsigned>(0, bound - 1)(random);
    };
    Text<T> text;
    const unsigned lines = pick(40);
    for (unsigned l = 0; l < lines; ++l) {
        const unsigned length = longLines && pick(10) == 0 ? 20000 + pick(20000) : pick(200);
        for (unsigned i = 0; i < length; ++i) {
            const unsigned p = pick(100);
            if (p < 3) text.units.push_back(T(0));
            else if (p < 6 && sizeof(T) > 1) text.units.push_back(static_cast<T>(0x010A));
            else if (p < 8 && sizeof(T) > 1) text.units.push_back(static_cast<T>(0x0A00));
            else text.units.push_back(static_cast<T>('a' + p % 26));
        }
        if (l + 1 < lines || pick(2) == 0) text.units.push_back(T(10));
    }
    text.trailingBytes = pick(sizeof(T));
    return text;
}

// Runs random actions on a chain of the library's flows and on the same
// chain through derived classes; every answer and state must be the same.
template <CodeUnit T>
void compareChains(Shape shape, unsigned seed) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", shape " + std::to_string(static_cast<int>(shape)));
    std::mt19937 random(seed);
    auto pick = [&random](unsigned bound) {
        return std::uniform_int_distribution<unsigned>(0, bound - 1)(random);
    };
    // A line read adds one unit at a time, and a full block grows by one unit
    // per append: the strings get room for long lines beforehand.
    const bool longLines = seed % 2 == 0;
    const Text<T> text = randomText<T>(random, longLines);
    TempFile file;
    file.write(text.bytes());
    static constexpr unsigned bufferSizes[] = {2, 3, 7, 64, 4096};
    const unsigned bufferSize = bufferSizes[pick(5)];
    std::vector<std::size_t> faults;
    for (unsigned i = pick(4); i > 0; --i)
        faults.push_back(pick(static_cast<unsigned>(text.units.size()) + 1));
    Chain<T> fast(shape, false, text, file, bufferSize, faults);
    Chain<T> unitByUnit(shape, true, text, file, bufferSize, faults);
    String<T> fastLine;
    String<T> unitLine;
    if (longLines) {
        fastLine.reserve(1u << 16);
        unitLine.reserve(1u << 16);
    }
    for (unsigned step = 0; step < 120; ++step) {
        const unsigned p = pick(100);
        const Action action = p < 40   ? Action::ReadLine
                              : p < 60 ? Action::ReadLineAppending
                              : p < 75 ? Action::ReadUnit
                              : p < 85 ? Action::PushBack
                              : p < 92 ? Action::GetLine
                              : p < 98 ? Action::DropFront
                                       : Action::Rewind;
        const T unit = pick(3) == 0 ? T(10) : pick(4) == 0 ? T(0) : static_cast<T>('A' + pick(26));
        const std::string expected = perform(unitByUnit, unitLine, action, unit);
        ASSERT_EQ(perform(fast, fastLine, action, unit), expected)
            << "step " << step << ", action " << static_cast<int>(action);
    }
}

template <class T>
class LineReadTest : public ::testing::Test {};
TYPED_TEST_SUITE(LineReadTest, UnitTypes);

TYPED_TEST(LineReadTest, EveryChainOfOurFlowsReadsLinesAsUnitByUnit) {
    for (int shape = 0; shape < shapeCount; ++shape) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            compareChains<TypeParam>(static_cast<Shape>(shape), seed * 31 + static_cast<unsigned>(shape));
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// Once a second thread has run, the file flow reads under the stream's lock.
TYPED_TEST(LineReadTest, LinesAreTheSameOnceTheProcessHasHadOtherThreads) {
    std::thread([] {}).join();
    for (const Shape shape : {Shape::File, Shape::ReaderOverFile}) {
        compareChains<TypeParam>(shape, 7);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// A filter leaves its start with the first unit its inner flow hands over,
// also to a line read that meets the end of the flow; units that waited on
// its stack do not count.
TYPED_TEST(LineReadTest, AFilterLeavesItsStartWithTheFirstUnitFromItsInnerFlow) {
    using T = TypeParam;
    struct Case {
        std::string_view text;
        bool pushedBack;
        bool ended;
        bool atStart;
    };
    const Case cases[] = {
        {"", false, true, true},     {"", true, true, true},
        {"ab", false, true, false},  {"ab", true, true, false},
        {"\n", false, false, false}, {std::string_view("\0", 1), false, false, false},
    };
    for (const Case& c : cases) {
        for (const bool unitByUnit : {false, true}) {
            SCOPED_TRACE("text of " + std::to_string(c.text.size()) + " units" +
                         (c.pushedBack ? " after a push-back" : "") + (unitByUnit ? ", unit by unit" : ""));
            String<T> text = stringOf<T>(c.text);
            StringIFlow<T> flow(&text);
            std::unique_ptr<PushbackIFilter<T>> filter =
                unitByUnit ? std::make_unique<UnitByUnitPushbackIFilter<T>>(&flow)
                           : std::make_unique<PushbackIFilter<T>>(&flow);
            if (c.pushedBack) filter->pushBack(T('x'));
            ASSERT_TRUE(filter->isAtStart());
            String<T> line;
            EXPECT_EQ(filter->readLine(line, false), c.ended);
            EXPECT_EQ(filter->isAtStart(), c.atStart);
        }
    }
}

// A unit cut short by the end of the file is lost, as by a single-unit read.
TYPED_TEST(LineReadTest, AUnitCutShortAtTheEndOfAFileIsLost) {
    using T = TypeParam;
    if (sizeof(T) == 1) return;
    TempFile file;
    Bytes bytes(sizeof(T), 0x41);
    bytes.push_back(0x0A);
    bytes.insert(bytes.end(), sizeof(T) - 1, 0);
    bytes.push_back(0x43);
    file.write(bytes);
    FileIFlow flow;
    ASSERT_TRUE(flow.open(file.name()));
    String<T> line;
    EXPECT_FALSE(flow.readLine(line, false));
    EXPECT_EQ(contentOf(line),
              (std::vector<T>{static_cast<T>(sizeof(T) == 2 ? 0x4141u : 0x41414141u), T(10)}));
    EXPECT_TRUE(flow.readLine(line, false));
    EXPECT_EQ(line.length(), 0u);
    EXPECT_TRUE(raises(SourceFile::fileflow, IOException::EndOfFlow, [&] { readOne<char>(flow); }))
        << "the byte of the cut unit was consumed";
}

// A byte given back to the stream with ungetc comes first, as from getc.
TEST(LineReadFileTest, ABytePutBackOnTheStreamComesFirst) {
    TempFile file;
    file.write(Bytes{'b', 'c', '\n', 'd'});
    for (const bool unitByUnit : {false, true}) {
        std::FILE* stream = std::fopen(file.name(), "rb");
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(std::fgetc(stream), 'b');
        ASSERT_EQ(std::ungetc('a', stream), 'a');
        std::unique_ptr<FileIFlow> flow =
            unitByUnit ? std::make_unique<UnitByUnitFileIFlow>() : std::make_unique<FileIFlow>();
        flow->attach(stream);
        String<char> line;
        EXPECT_FALSE(flow->readLine(line, false));
        EXPECT_EQ(std::string(line.data(), line.length()), "ac\n");
        EXPECT_TRUE(flow->readLine(line, false));
        EXPECT_EQ(std::string(line.data(), line.length()), "d");
        flow.reset();
        std::fclose(stream);
    }
}

// Upper-cases the letters its 8-bit read hands out.
class UpperCasingFileIFlow : public FileIFlow {
public:
    char read8() override {
        const char u = FileIFlow::read8();
        return u >= 'a' && u <= 'z' ? static_cast<char>(u - 'a' + 'A') : u;
    }
};

// A flow whose own line read must never be used by a filter over it.
class LineRefusingFileIFlow : public FileIFlow {
public:
    bool readLine(String<char>&, bool) override {
        ADD_FAILURE() << "a filter read lines through the inner flow's readLine";
        return true;
    }
};

TEST(LineReadFileTest, DerivedFlowsAreReadThroughTheirOwnOperations) {
    TempFile file;
    file.write(Bytes{'a', 'b', '\n', 'c'});
    UpperCasingFileIFlow upper;
    ASSERT_TRUE(upper.open(file.name()));
    String<char> line;
    EXPECT_FALSE(upper.readLine(line, false));
    EXPECT_EQ(std::string(line.data(), line.length()), "AB\n");

    LineRefusingFileIFlow refusing;
    ASSERT_TRUE(refusing.open(file.name()));
    for (const bool reader : {false, true}) {
        ASSERT_TRUE(refusing.rewind());
        std::unique_ptr<PushbackIFilter<char>> filter =
            reader ? std::make_unique<TextReader<char>>(&refusing)
                   : std::make_unique<PushbackIFilter<char>>(&refusing);
        EXPECT_FALSE(filter->readLine(line, false));
        EXPECT_EQ(std::string(line.data(), line.length()), "ab\n");
        EXPECT_TRUE(filter->readLine(line, false));
        EXPECT_EQ(std::string(line.data(), line.length()), "c");
    }
}

// The failures of a line read on a flow that is not open come from where
// the single-unit read raises them.
TYPED_TEST(LineReadTest, NotOpenFlowsRaiseAsTheirSingleUnitReads) {
    using T = TypeParam;
    FileIFlow closedFile;
    const std::optional<IOException> fromRead = raisedBy([&] { readOne<T>(closedFile); });
    ASSERT_TRUE(fromRead.has_value());
    String<T> line = stringOf<T>("kept");
    for (const bool append : {false, true}) {
        const std::optional<IOException> fromLine = raisedBy([&] { closedFile.readLine(line, append); });
        ASSERT_TRUE(fromLine.has_value());
        EXPECT_EQ(fromLine->code, IOException::NotOpen);
        EXPECT_EQ(fromLine->line, fromRead->line);
        EXPECT_STREQ(fromLine->file, fromRead->file);
    }
    EXPECT_EQ(line.length(), 0u) << "the string is emptied before the first read";

    PushbackIFilter<T> overClosed(&closedFile);
    overClosed.pushBack(T('x'));
    EXPECT_TRUE(
        raises(SourceFile::fileflow, IOException::NotOpen, [&] { overClosed.readLine(line, false); }));
    EXPECT_EQ(contentOf(line), std::vector<T>{T('x')}) << "the waiting unit was taken before the failure";
    EXPECT_TRUE(overClosed.isAtStart()) << "no unit came from the inner flow";

    PushbackIFilter<T> unconnected(nullptr);
    unconnected.pushBack(T('x'));
    const std::optional<IOException> fromFilterRead = raisedBy([&] { readOne<T>(unconnected); });
    ASSERT_TRUE(fromFilterRead.has_value());
    const std::optional<IOException> fromFilterLine = raisedBy([&] { unconnected.readLine(line, false); });
    ASSERT_TRUE(fromFilterLine.has_value());
    EXPECT_EQ(fromFilterLine->code, IOException::InputNotConnected);
    EXPECT_EQ(fromFilterLine->line, fromFilterRead->line);
    EXPECT_EQ(unconnected.pushedBackCount(), 1u);

    StringIFlow<T> closedString(nullptr);
    EXPECT_TRUE(
        raises(SourceFile::strflow, IOException::NotOpen, [&] { closedString.readLine(line, false); }));
}

// A string flow that reads lines into its own string sees the units it
// appends, as unit by unit.
TYPED_TEST(LineReadTest, AStringFlowReadingIntoItsOwnStringReadsUnitByUnit) {
    using T = TypeParam;
    for (const bool unitByUnit : {false, true}) {
        String<T> text = stringOf<T>("ab\ncd");
        std::unique_ptr<StringIFlow<T>> flow = unitByUnit ? std::make_unique<UnitByUnitStringIFlow<T>>(&text)
                                                          : std::make_unique<StringIFlow<T>>(&text);
        EXPECT_FALSE(flow->readLine(text, true));
        EXPECT_EQ(contentOf(text), unitsOf<T>("ab\ncdab\n"));
        EXPECT_FALSE(flow->readLine(text, true));
        EXPECT_EQ(contentOf(text), unitsOf<T>("ab\ncdab\ncdab\n"));
    }
}

// Units appended to the string after the flow met its end are read next,
// also when the string was empty when the flow was made.
TYPED_TEST(LineReadTest, AStringFlowReadsUnitsAppendedAfterItsEnd) {
    using T = TypeParam;
    for (const bool unitByUnit : {false, true}) {
        for (const std::string_view first : {"", "ab"}) {
            String<T> text = stringOf<T>(first);
            std::unique_ptr<StringIFlow<T>> flow = unitByUnit
                                                       ? std::make_unique<UnitByUnitStringIFlow<T>>(&text)
                                                       : std::make_unique<StringIFlow<T>>(&text);
            String<T> line;
            EXPECT_TRUE(flow->readLine(line, false));
            EXPECT_EQ(contentOf(line), unitsOf<T>(first));
            text.append(stringOf<T>("cd\nef"));
            EXPECT_FALSE(flow->readLine(line, false));
            EXPECT_EQ(contentOf(line), unitsOf<T>("cd\n"));
            EXPECT_TRUE(flow->readLine(line, true));
            EXPECT_EQ(contentOf(line), unitsOf<T>("cd\nef"));
            EXPECT_FALSE(flow->isAtStart());
            EXPECT_TRUE(flow->rewind());
            EXPECT_FALSE(flow->readLine(line, false));
            EXPECT_EQ(contentOf(line), unitsOf<T>(std::string(first) + "cd\n"));
        }
    }
}

// A string flow over a class derived from String reads it through the
// class's operations; the answers stay those of the plain string.
TYPED_TEST(LineReadTest, AStringFlowOverADerivedStringAnswersAlike) {
    using T = TypeParam;
    class CountingString : public String<T> {
    public:
        using String<T>::String;
        unsigned length() const override {
            ++lengthCalls;
            return String<T>::length();
        }
        mutable unsigned lengthCalls = 0;
    };
    const std::vector<T> units = unitsOf<T>("ab\ncd");
    CountingString text(units.data(), static_cast<unsigned>(units.size()));
    StringIFlow<T> flow(&text);
    String<T> line;
    EXPECT_FALSE(flow.readLine(line, false));
    EXPECT_EQ(contentOf(line), unitsOf<T>("ab\n"));
    EXPECT_TRUE(flow.readLine(line, false));
    EXPECT_EQ(contentOf(line), unitsOf<T>("cd"));
    EXPECT_GE(text.lengthCalls, 5u) << "each unit was read through the string's operations";
}

}  // namespace
}  // namespace RUZ
