// The remote flavour of the seam: each engine operation is sent to a host
// process of the pool (host/protocol.h) and its answer is read back into the
// bridge's own records, page value and Java stream buffer. A call that the
// host could not complete returns one of the reserved results.
#include <bit>
#include <chrono>
#include <cstring>
#include <string>

#include "bridge/engine_seam.h"
#include "bridge/frame.h"
#include "bridge/remote/host_pool.h"
#include "host/protocol.h"
#include "host/wire.h"

namespace rvx::engine {
namespace {

using remote::HostPool;
using remote::HostSlot;
using remote::Watchdog;

// The records cross the pipe in the bytes of the bridge's own structures,
// which are the protocol's little-endian layouts.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(TextInfoRecV4) == host::kTextInfoBytes);
static_assert(sizeof(FileInfoRec) == host::kFileInfoBytes);
static_assert(sizeof(PropertyRec) == host::kPropertyBytes);

// One operation's arguments, and where its answer goes.
struct RemoteCall {
    std::int32_t ordinal = 0;
    const char* in = nullptr;
    const char* out = nullptr;
    const char* pwd = nullptr;
    const TextInfoRecV4* info = nullptr;
    const TextInfoRecV3* infoV3 = nullptr;
    std::int32_t* page = nullptr;
    void* record = nullptr;
    std::ostream* stream = nullptr;
};

// The text information in the V4 layout; a V3 record contributes the 256
// bytes of each of its name buffers.
void appendTextInfo(std::string& out, const RemoteCall& call) {
    if (call.info != nullptr) {
        out.append(reinterpret_cast<const char*>(call.info), sizeof *call.info);
        return;
    }
    TextInfoRecV4 layout{};
    if (call.infoV3 != nullptr) {
        std::memcpy(layout.groupName, call.infoV3->groupName, sizeof layout.groupName);
        std::memcpy(layout.defLangName, call.infoV3->defLangName, sizeof layout.defLangName);
        layout.bigEndian = call.infoV3->bigEndian;
        layout.option = call.infoV3->option;
        layout.option1 = call.infoV3->option1;
        layout.size = call.infoV3->size;
        layout.csvC = call.infoV3->csvC;
    }
    out.append(reinterpret_cast<const char*>(&layout), sizeof layout);
}

std::string_view bytesOf(const char* text) {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

// The Call frame. Returns false with IllegalArgumentException pending when
// the arguments exceed what a host takes.
bool encodeCall(JNIEnv* env, const RemoteCall& call, std::string& frame) {
    const std::size_t argumentBytes =
        bytesOf(call.in).size() + bytesOf(call.out).size() + bytesOf(call.pwd).size();
    if (argumentBytes > host::kMaxCallBytes - host::kCallFixedBytes) {
        throwJava(env, "java/lang/IllegalArgumentException",
                  "in, out and pwd are %lu bytes together; the engine's process takes at most %lu",
                  static_cast<unsigned long>(argumentBytes),
                  static_cast<unsigned long>(host::kMaxCallBytes - host::kCallFixedBytes));
        return false;
    }
    const std::size_t start = host::beginFrame(frame, host::Kind::Call);
    host::appendI32(frame, call.ordinal);
    host::appendI32(frame, call.page != nullptr ? *call.page : 0);
    appendTextInfo(frame, call);
    host::appendBlock(frame, bytesOf(call.in));
    host::appendBlock(frame, bytesOf(call.out));
    host::appendBlock(frame, bytesOf(call.pwd));
    host::endFrame(frame, start);
    return true;
}

// Replays what the engine wrote into the Java stream buffer; the time spent
// in Java's write does not count against the call's limit.
void replay(const RemoteCall& call, const host::Frame& frame, Watchdog::Timer& timer) {
    std::streambuf* buffer = call.stream->rdbuf();
    timer.pause();
    if (frame.kind == host::Kind::Text) {
        buffer->sputn(frame.payload.data(), static_cast<std::streamsize>(frame.payload.size()));
    } else {
        buffer->pubsync();
    }
    timer.resume();
}

// How long the wait for the start of an answer looks at the pipe before it
// sleeps: a small call's answer comes within microseconds, and waking a
// sleeping thread can cost more than that (host::PipeEnd). The rest of an
// answer, such as a stream's text, is waited for asleep.
constexpr std::chrono::microseconds kAnswerSpin{50};

// Reads the answer of one call up to its Result. Returns false with the
// reason in `problem` (empty when the host just ended) when the host did not
// answer as the protocol says.
bool readAnswer(HostSlot& slot, const RemoteCall& call, const host::Operation& operation,
                Watchdog::Timer& timer, std::int32_t& result, std::string& problem) {
    slot.process->answers().spinBeforeSleeping(kAnswerSpin);
    for (;;) {
        host::Frame frame;
        const auto status = slot.answers->receive(frame);
        slot.process->answers().spinBeforeSleeping(std::chrono::microseconds(0));
        switch (status) {
            case host::FrameReceiver::Status::Received:
                break;
            case host::FrameReceiver::Status::Ended:
                return false;
            case host::FrameReceiver::Status::Broken:
                problem = slot.answers->problem();
                return false;
        }
        switch (frame.kind) {
            case host::Kind::Text:
            case host::Kind::Flush:
                if (call.stream == nullptr) {
                    problem = "stream text for an operation without a stream";
                    return false;
                }
                replay(call, frame, timer);
                break;
            case host::Kind::Result: {
                host::PayloadReader reader(frame.payload);
                std::int32_t page = 0;
                std::string_view record;
                if (!reader.i32(result) || !reader.i32(page) ||
                    !reader.bytes(operation.recordBytes, record) || !reader.atEnd()) {
                    problem = "a Result of " + std::to_string(frame.payload.size()) +
                              " bytes for operation " + std::to_string(operation.ordinal);
                    return false;
                }
                if (call.page != nullptr) {
                    *call.page = page;
                }
                if (call.record != nullptr) {
                    std::memcpy(call.record, record.data(), record.size());
                }
                return true;
            }
            case host::Kind::Refused:
                problem = std::string(frame.payload);
                return false;
            default:
                problem = "a frame of kind " + std::to_string(static_cast<unsigned>(frame.kind)) +
                          " inside an answer";
                return false;
        }
    }
}

// Hands the TestReport that follows the answer to the test program.
bool readTestReport(HostSlot& slot, std::string& problem) {
    host::Frame frame;
    if (slot.answers->receive(frame) != host::FrameReceiver::Status::Received ||
        frame.kind != host::Kind::TestReport) {
        problem = "no TestReport after a scripted call";
        return false;
    }
    slot.testHooks->report(frame.payload.data(), frame.payload.size());
    return true;
}

// What one attempt of a call came to: its result, or a host found gone
// before it could read the request.
struct Attempt {
    bool hostWasGone = false;
    std::int32_t result = 0;
};

// One attempt of a call on a slot of the pool.
Attempt runOnHost(HostPool& pool, HostSlot& slot, const RemoteCall& call, const std::string& request) {
    if (!slot.process && !pool.start(slot)) {
        return {.result = host::kResultNotStarted};
    }
    std::string frames;
    if (slot.testHooks != nullptr) {
        std::size_t length = 0;
        const char* script = slot.testHooks->script(&length);
        host::appendFrame(frames, host::Kind::TestScript, std::string_view(script, length));
    }
    frames += request;
    if (!slot.process->requests().writeAll(frames.data(), frames.size())) {
        pool.discard(slot);
        return {.hostWasGone = true};
    }
    const host::Operation& operation = *host::findOperation(call.ordinal);
    std::int32_t result = 0;
    std::string problem;
    bool answered;
    bool ranOut;
    {
        Watchdog::Timer timer(pool.watchdog(), *slot.process, pool.settings().timeLimit);
        answered = readAnswer(slot, call, operation, timer, result, problem);
        ranOut = timer.stop();
    }
    if (answered && slot.testHooks != nullptr) {
        answered = readTestReport(slot, problem);
    }
    if (!answered || ranOut) {
        if (!answered && !ranOut && !problem.empty()) {
            remote::reportProblem("the engine's process answered against the protocol (" + problem +
                                  "); it was ended");
        }
        pool.discard(slot);
    }
    if (!answered) {
        return {.result = ranOut ? host::kResultTimedOut : host::kResultHostEnded};
    }
    return {.result = result};
}

Result run(JNIEnv* env, const RemoteCall& call) {
    HostPool* pool = nullptr;
    std::string request;
    try {
        pool = HostPool::get(env);
        if (pool == nullptr || !encodeCall(env, call, request)) {
            return std::nullopt;
        }
    } catch (const std::bad_alloc&) {
        throwOutOfMemory(env, "the request to the engine's process");
        return std::nullopt;
    }
    // A host found gone when the request is written never saw it; the call
    // goes to a fresh host once. A failure of the bridge's own in the middle
    // of a call (no memory for a frame, no thread for the time limit) ends
    // the host as a failure of the host's would: no Java exception may be
    // raised while text may be pending for the Java stream.
    for (int attempts = 0; attempts < 2; ++attempts) {
        HostPool::Lease lease(*pool);
        try {
            const Attempt attempt = runOnHost(*pool, lease.slot(), call, request);
            if (!attempt.hostWasGone) {
                return attempt.result;
            }
        } catch (const std::exception& failure) {
            remote::reportProblem(std::string("a remote call failed: ") + failure.what());
            pool->discard(lease.slot());
            return host::kResultHostEnded;
        }
    }
    return host::kResultHostEnded;
}

}  // namespace

Result fileInfoV3(JNIEnv* env, const char* in, FileInfoRec* info) {
    return run(env, {.ordinal = 301, .in = in, .record = info});
}

Result fileInfoV4(JNIEnv* env, const char* in, FileInfoRec* info) {
    return run(env, {.ordinal = 401, .in = in, .record = info});
}

Result textV3(JNIEnv* env, const char* in, const char* out, TextInfoRecV3* info) {
    return run(env, {.ordinal = 302, .in = in, .out = out, .infoV3 = info});
}

Result pageTextV3(JNIEnv* env, const char* in, const char* out, TextInfoRecV3* info, std::int32_t* page) {
    return run(env, {.ordinal = 303, .in = in, .out = out, .infoV3 = info, .page = page});
}

Result pwdTextV3(JNIEnv* env, const char* in, const char* out, TextInfoRecV3* info, const char* pwd) {
    return run(env, {.ordinal = 305, .in = in, .out = out, .pwd = pwd, .infoV3 = info});
}

Result pwdPageTextV3(JNIEnv* env, const char* in, const char* out, TextInfoRecV3* info, std::int32_t* page,
                     const char* pwd) {
    return run(env, {.ordinal = 306, .in = in, .out = out, .pwd = pwd, .infoV3 = info, .page = page});
}

Result textV4(JNIEnv* env, const char* in, const char* out, TextInfoRecV4* info) {
    return run(env, {.ordinal = 402, .in = in, .out = out, .info = info});
}

Result pageTextV4(JNIEnv* env, const char* in, const char* out, TextInfoRecV4* info, std::int32_t* page) {
    return run(env, {.ordinal = 403, .in = in, .out = out, .info = info, .page = page});
}

Result pwdTextV4(JNIEnv* env, const char* in, const char* out, TextInfoRecV4* info, const char* pwd) {
    return run(env, {.ordinal = 405, .in = in, .out = out, .pwd = pwd, .info = info});
}

Result pwdPageTextV4(JNIEnv* env, const char* in, const char* out, TextInfoRecV4* info, std::int32_t* page,
                     const char* pwd) {
    return run(env, {.ordinal = 406, .in = in, .out = out, .pwd = pwd, .info = info, .page = page});
}

Result propertyV3(JNIEnv* env, const char* in, TextInfoRecV3* info, PropertyRec* props) {
    return run(env, {.ordinal = 304, .in = in, .infoV3 = info, .record = props});
}

Result propertyV4(JNIEnv* env, const char* in, TextInfoRecV4* info, PropertyRec* props) {
    return run(env, {.ordinal = 404, .in = in, .info = info, .record = props});
}

Result pwdPropertyV3(JNIEnv* env, const char* in, TextInfoRecV3* info, PropertyRec* props, const char* pwd) {
    return run(env, {.ordinal = 307, .in = in, .pwd = pwd, .infoV3 = info, .record = props});
}

Result pwdPropertyV4(JNIEnv* env, const char* in, TextInfoRecV4* info, PropertyRec* props, const char* pwd) {
    return run(env, {.ordinal = 407, .in = in, .pwd = pwd, .info = info, .record = props});
}

Result textStreamV4(JNIEnv* env, const char* in, std::ostream* out, TextInfoRecV4* info) {
    return run(env, {.ordinal = 420, .in = in, .info = info, .stream = out});
}

Result pageTextStreamV4(JNIEnv* env, const char* in, std::ostream* out, TextInfoRecV4* info,
                        std::int32_t* page) {
    return run(env, {.ordinal = 421, .in = in, .info = info, .page = page, .stream = out});
}

}  // namespace rvx::engine
