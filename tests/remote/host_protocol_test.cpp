// The protocol of host/protocol.h on both sides: frames through a real pipe
// and the checks a receiver makes, and rvxhost itself as the bridge starts
// it (bridge/remote/host_process.h), bound to the faulty test engine
// (RVX_FAULTY_HOST): its greeting, its answers, its refusal of every
// malformed request, and its end when the request pipe closes, also while
// the engine hangs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bridge/remote/host_process.h"
#include "host/protocol.h"
#include "host/wire.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

using namespace rvx::host;
using rvx::remote::HostProcess;

// The two ends of a new pipe: reading, writing.
std::pair<PipeEnd, PipeEnd> makePipe() {
#ifdef _WIN32
    // The last argument asks for a pipe buffer of 1 << 20 = 1048576 bytes; null security
    // attributes leave both handles uninheritable.
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    CreatePipe(&reading, &writing, nullptr, 1 << 20);
    return {PipeEnd(reading), PipeEnd(writing)};
#else
    // pipe() puts the reading end in ends[0] and the writing end in ends[1]; the -1 start keeps
    // both invalid if the call fails.
    int ends[2] = {-1, -1};
    EXPECT_EQ(pipe(ends), 0);
    return {PipeEnd(ends[0]), PipeEnd(ends[1])};
#endif
}

// Builds a 12-byte frame header by hand, so a test can set any magic, version, kind or length,
// including ones appendFrame would never write: four bytes of magic, version and kind as two bytes
// each with the low byte first, then four bytes of length.
std::string header(std::uint32_t magic, std::uint16_t version, std::uint16_t kind, std::uint32_t length) {
    std::string bytes;
    appendU32(bytes, magic);
    bytes += {static_cast<char>(version), static_cast<char>(version >> 8), static_cast<char>(kind),
              static_cast<char>(kind >> 8)};
    appendU32(bytes, length);
    return bytes;
}

TEST(Frames, TravelWholeAndInOrderThroughAPipe) {
    auto [reading, writing] = makePipe();
    // The payloads cover an empty Flush, a one-byte Text, a Text of exactly kMaxTextBytes and a
    // Result of exactly 8 + kPropertyBytes, so each kind's largest accepted length must pass
    // whole.
    const std::vector<std::pair<Kind, std::string>> sent = {
        {Kind::Hello, std::string(8, 'h')},
        {Kind::Flush, ""},
        {Kind::Text, "x"},
        {Kind::Text, std::string(kMaxTextBytes, 't')},
        {Kind::Result, std::string(8 + kPropertyBytes, 'r')},
        {Kind::Refused, "why"},
    };
    std::string bytes;
    for (const auto& [kind, payload] : sent) {
        appendFrame(bytes, kind, payload);
    }
    // The writer runs on its own thread so that writeAll may block on a full pipe while this
    // thread drains it; writing everything before receiving could wait forever once the buffer
    // filled.
    std::thread writer([&] {
        EXPECT_TRUE(writing.writeAll(bytes.data(), bytes.size()));
        // Closing the writing end is what makes the receive after the last frame report Ended.
        writing.close();
    });
    // Reader::Bridge sets which kinds the receiver accepts: the answers a bridge receives, such as
    // Hello, Flush, Text, Result and Refused.
    FrameReceiver receiver(reading, Reader::Bridge);
    for (const auto& [kind, payload] : sent) {
        Frame frame;
        ASSERT_EQ(receiver.receive(frame), FrameReceiver::Status::Received);
        EXPECT_EQ(frame.kind, kind);
        EXPECT_EQ(frame.payload, payload);
    }
    Frame end;
    // A pipe that closes exactly at a frame boundary is a clean Ended, not Broken.
    EXPECT_EQ(receiver.receive(end), FrameReceiver::Status::Ended);
    writer.join();
}

TEST(Frames, EveryHeaderOutsideTheProtocolBreaksTheConversation) {
    // Result's numeric value is used as a raw kind; the "an answer to the host" case expects "kind
    // 18", so Result travels as 18, and Flush as the 17 used below.
    const auto result = static_cast<std::uint16_t>(Kind::Result);
    const struct {
        const char* what;
        std::string bytes;
        Reader reader;
        const char* problem;
    } cases[] = {
        {"wrong magic", header(0x50545448, kVersion, result, 8), Reader::Bridge, "magic"},
        {"version 2", header(kMagic, 2, result, 8), Reader::Bridge, "version 2"},
        {"version 0", header(kMagic, 0, result, 8), Reader::Bridge, "version 0"},
        {"unknown kind", header(kMagic, kVersion, 99, 0), Reader::Bridge, "kind 99"},
        {"a request to the bridge", header(kMagic, kVersion, 2, 0), Reader::Bridge, "kind 2"},
        {"an answer to the host", header(kMagic, kVersion, result, 8), Reader::Host, "kind 18"},
        {"Result above its limit", header(kMagic, kVersion, result, 8 + kPropertyBytes + 1), Reader::Bridge,
         "above its limit"},
        {"length near 4 GB", header(kMagic, kVersion, result, 0xFFFFFFF0), Reader::Bridge, "above its limit"},
        {"Flush with a payload", header(kMagic, kVersion, 17, 1) + "x", Reader::Bridge, "above its limit"},
        {"Call above its limit", header(kMagic, kVersion, 2, kMaxCallBytes + 1), Reader::Host,
         "above its limit"},
        {"end inside a header", header(kMagic, kVersion, result, 8).substr(0, 7), Reader::Bridge,
         "inside a frame header"},
        {"end inside a payload", header(kMagic, kVersion, result, 8) + "1234", Reader::Bridge,
         "inside a frame"},
    };
    // Each case gets a fresh pipe that is written whole and closed before reading, so the
    // truncated cases end where the pipe closes.
    for (const auto& bad : cases) {
        auto [reading, writing] = makePipe();
        ASSERT_TRUE(writing.writeAll(bad.bytes.data(), bad.bytes.size()));
        writing.close();
        FrameReceiver receiver(reading, bad.reader);
        Frame frame;
        // The very first receive must already be Broken, and problem() must contain the case's
        // fragment, e.g. "kind 2" for a request sent to the bridge.
        EXPECT_EQ(receiver.receive(frame), FrameReceiver::Status::Broken) << bad.what;
        EXPECT_NE(receiver.problem().find(bad.problem), std::string::npos)
            << bad.what << ": " << receiver.problem();
    }
}

TEST(Frames, PayloadReadsNeverPassTheEnd) {
    std::string payload;
    appendI32(payload, -5);
    appendBlock(payload, "abc");
    // The six bytes are a four-byte length of 16 followed by only "zz".
    payload += std::string("\x10\x00\x00\x00zz", 6);  // a block claiming 16 bytes, holding 2
    PayloadReader reader(payload);
    std::int32_t number = 0;
    std::string_view block;
    ASSERT_TRUE(reader.i32(number));
    EXPECT_EQ(number, -5);
    ASSERT_TRUE(reader.block(block));
    EXPECT_EQ(block, "abc");
    // The block claims 16 bytes where only 2 follow its length, so the read must fail.
    EXPECT_FALSE(reader.block(block));
    std::string_view rest;
    // The failed block read left the position before its length prefix, so exactly the 6 remaining
    // bytes can be read, and one more byte then fails.
    ASSERT_TRUE(reader.bytes(6, rest)) << "a failed read consumes nothing";
    EXPECT_FALSE(reader.bytes(1, rest));
    EXPECT_TRUE(reader.atEnd());
}

// rvxhost as the bridge starts it, with the faulty engine.
class Host : public ::testing::Test {
protected:
    // Starts rvxhost the way the bridge does, then reads its greeting; every test in this fixture
    // begins after the Hello.
    void SetUp() override {
#ifndef _WIN32
        // The started host inherits this environment, so its dynamic loader also searches
        // RVX_FAULTY_ENGINE_DIR; the 1 overwrites any earlier value.
        setenv("LD_LIBRARY_PATH", RVX_FAULTY_ENGINE_DIR, 1);
#endif
        std::string problem;
        host = HostProcess::start({RVX_FAULTY_HOST}, problem);
        ASSERT_NE(host, nullptr) << problem;
        answers = std::make_unique<FrameReceiver>(host->answers(), Reader::Bridge);
        Frame hello;
        // The greeting must be a Hello holding exactly two u32 values, pointer bits and features;
        // one more byte would fail atEnd.
        ASSERT_EQ(answers->receive(hello), FrameReceiver::Status::Received);
        ASSERT_EQ(hello.kind, Kind::Hello);
        PayloadReader reader(hello.payload);
        ASSERT_TRUE(reader.u32(pointerBits) && reader.u32(features) && reader.atEnd());
    }

    // Writes raw bytes to the host's request pipe; a failed ASSERT here only returns from this
    // helper.
    void send(const std::string& bytes) {
        ASSERT_TRUE(host->requests().writeAll(bytes.data(), bytes.size()));
    }

    // Lays out a Call payload as ordinal, page, a zeroed text-info record of kTextInfoBytes, then
    // three blocks: the input path, the output path and an empty one.
    static std::string call(std::int32_t ordinal, const std::string& in, const std::string& out = "",
                            std::int32_t page = 0) {
        std::string payload;
        appendI32(payload, ordinal);
        appendI32(payload, page);
        payload += std::string(kTextInfoBytes, '\0');
        appendBlock(payload, in);
        appendBlock(payload, out);
        appendBlock(payload, "");
        std::string frame;
        appendFrame(frame, Kind::Call, payload);
        return frame;
    }

    static std::string document(const std::string& name, const std::string& text) {
        // The temporary stream is flushed and closed at the end of this statement, before the path
        // reaches the host.
        std::ofstream(name, std::ios::binary) << text;
        return name;
    }

    std::unique_ptr<HostProcess> host;
    std::unique_ptr<FrameReceiver> answers;
    std::uint32_t pointerBits = 0;
    std::uint32_t features = 0;
};

TEST_F(Host, GreetsWithItsPointerSizeAndNoTestRequests) {
    EXPECT_TRUE(pointerBits == 32 || pointerBits == 64) << pointerBits;
    EXPECT_EQ(features, 0u);
}

TEST_F(Host, AnswersAStreamCallWithTextFlushesAndTheResult) {
    const std::string text(100000, 'a');
    // Ordinal 421 with page 1 is the stream call over a document of 100000 'a' bytes.
    send(call(421, document("plain-stream.txt", text), "", 1));
    std::string received;
    std::vector<Kind> kinds;
    Frame frame;
    // Collects the kind of each frame and joins the Text payloads until the Result arrives.
    while (answers->receive(frame) == FrameReceiver::Status::Received) {
        kinds.push_back(frame.kind);
        if (frame.kind == Kind::Text) {
            received += frame.payload;
        }
        if (frame.kind == Kind::Result) {
            break;
        }
    }
    // The engine writes the text in one piece and flushes once.
    ASSERT_EQ(kinds, (std::vector<Kind>{Kind::Text, Kind::Text, Kind::Flush, Kind::Result}));
    // The joined Text payloads must equal the whole document, so the two frames lose and reorder
    // nothing.
    EXPECT_EQ(received, text);
    PayloadReader result(frame.payload);
    std::int32_t code = -1;
    std::int32_t page = -1;
    // A Result payload here is two i32 values, code and page, and nothing after them; page 1 comes
    // back as sent.
    ASSERT_TRUE(result.i32(code) && result.i32(page) && result.atEnd());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(page, 1);
}

TEST_F(Host, AnswersAFileInformationCallWithItsRecord) {
    send(call(401, document("plain-info.txt", "12345")));
    Frame frame;
    ASSERT_EQ(answers->receive(frame), FrameReceiver::Status::Received);
    ASSERT_EQ(frame.kind, Kind::Result);
    // A file-information Result carries 8 bytes of code and page followed by a record of
    // kFileInfoBytes.
    ASSERT_EQ(frame.payload.size(), 8 + kFileInfoBytes);
    // Building the string from the record's start reads up to its first NUL, so the record opens
    // with the engine's name.
    EXPECT_EQ(std::string(frame.payload.data() + 8), "Faulty test engine");
    // At offset 288 in the record lies a u32 that must be 5, the length of "12345".
    EXPECT_EQ(readU32(frame.payload.data() + 8 + 288), 5u) << "the file's size";
}

// Each malformed request: the host answers Refused with the reason and ends.
TEST_F(Host, RefusesAMalformedRequestAndEnds) {
    // The fixture's host is dropped first, because each case starts its own host and must read
    // that host's greeting.
    host.reset();
    const auto callKind = static_cast<std::uint16_t>(Kind::Call);
    // Ordinal 308 is no operation the host knows.
    std::string unknownOrdinal = call(308, "x");
    std::string shortCall;
    // Four bytes cannot hold even the ordinal, the page and the text-info record.
    appendFrame(shortCall, Kind::Call, "1234");
    std::string trailing = call(401, "x");
    trailing.replace(8, 4, std::string("\x01\x00\x00\x00", 4));
    std::string overlong;  // a block length beyond the payload
    {
        std::string payload;
        appendI32(payload, 401);
        appendI32(payload, 0);
        payload += std::string(kTextInfoBytes, '\0');
        // The fixed part is complete, but the first block claims 1000 bytes and none follow.
        appendU32(payload, 1000);
        appendFrame(overlong, Kind::Call, payload);
    }
    std::string testScript;
    // TestScript travels as kind 3, which this host refuses, as its greeting offered no features.
    appendFrame(testScript, Kind::TestScript, "script");
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"wrong magic", header(0x12345678, kVersion, callKind, 0), "magic"},
        {"wrong version", header(kMagic, 7, callKind, 0), "version 7"},
        {"an answer kind", header(kMagic, kVersion, 18, 8) + std::string(8, '\0'), "kind 18"},
        {"unknown kind", header(kMagic, kVersion, 77, 0), "kind 77"},
        {"Call above its limit", header(kMagic, kVersion, callKind, kMaxCallBytes + 1), "above its limit"},
        {"unknown operation", unknownOrdinal, "operation 308"},
        {"short Call", shortCall, "do not add up"},
        {"block beyond the payload", overlong, "do not add up"},
        {"out for file information", call(401, "x", "out.txt"), "does not take"},
        {"page for a text call", call(402, "x", "out.txt", 3), "does not take"},
        {"a test request", testScript, "kind 3"},
    };
    // Per case: a new host, its Hello read and dropped, the bad bytes sent, then exactly one
    // Refused with the reason and nothing more.
    for (const auto& bad : cases) {
        std::string problem;
        host = HostProcess::start({RVX_FAULTY_HOST}, problem);
        ASSERT_NE(host, nullptr) << problem;
        answers = std::make_unique<FrameReceiver>(host->answers(), Reader::Bridge);
        Frame frame;
        ASSERT_EQ(answers->receive(frame), FrameReceiver::Status::Received);
        send(bad.bytes);
        ASSERT_EQ(answers->receive(frame), FrameReceiver::Status::Received) << bad.what;
        EXPECT_EQ(frame.kind, Kind::Refused) << bad.what;
        EXPECT_NE(std::string(frame.payload).find(bad.reason), std::string::npos)
            << bad.what << ": " << frame.payload;
        // Ended right after the Refused shows that the host closed its answer pipe instead of
        // waiting for another request.
        EXPECT_EQ(answers->receive(frame), FrameReceiver::Status::Ended) << bad.what;
        answers.reset();
        host.reset();
    }
}

// The bridge is gone: the request pipe closes while the engine hangs in a
// call, and the host ends all the same.
TEST_F(Host, EndsWhenTheRequestPipeClosesAlsoWhileTheEngineHangs) {
    // The document's name makes the faulty engine hang inside this text call.
    send(call(402, document("hang-host.txt", "text"), "out.txt"));
    // Closing the request pipe is the only signal; the host must notice it although its engine
    // call never returns.
    host->requests().close();
    Frame frame;
    // Ended means the answer pipe closed with no further frame, neither a Result nor a Refused.
    EXPECT_EQ(answers->receive(frame), FrameReceiver::Status::Ended);
}

}  // namespace
