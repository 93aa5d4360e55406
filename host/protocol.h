// The protocol between the remote flavour of rvxjava (the bridge) and rvxhost,
// the program that runs the engine rvx_txif in a process of its own.
//
// Pipes. The bridge starts the host with two pipes: requests flow from the
// bridge to the host, answers from the host to the bridge. The host learns
// them from its command line, after any words the bridge's settings put
// before it:
//
//   rvxhost --fds R W        POSIX file descriptors. A Windows host started
//                            from Linux under wine takes them as the Unix
//                            descriptors of its process.
//   rvxhost --handles R W    Windows: inherited pipe handles, as decimal
//                            numbers.
//
// Standard input, output and error carry nothing of the protocol: under wine
// a crashing program's report is printed on its standard output. The host
// exits at once when the request pipe closes, also while the engine is in
// the middle of a call; so no host outlives its bridge.
//
// Frames. Every message is one frame: a 12-byte header and `length` bytes of
// payload. Integers are little-endian, signed ones in two's complement.
//
//   offset  bytes  field
//        0      4  magic, kMagic ("RVXH")
//        4      2  version, kVersion
//        6      2  kind, Kind below
//        8      4  length of the payload, at most maxPayload(kind)
//
// A receiver checks the magic, the version, that the kind is one it may
// receive and the length against the kind's limit before it reads the
// payload, then the payload's layout. It never trusts a size it reads: any
// mismatch ends the conversation. The host then answers Refused with a
// reason and exits; the bridge kills the host and fails the call with
// kResultHostEnded, as when the host dies.
//
// Conversation.
//
//   host    Hello                        once, as soon as it runs
//   bridge  Call                         one engine operation
//   host    Text / Flush ... Result      Text and Flush only for the stream
//                                        operations 420 and 421
//   ... the next Call, one at a time
//
// A test build of the host, which announces kFeatureTestRequests in its
// Hello, also takes TestScript right before a Call; the answer of that Call
// is then followed by one TestReport. The shipped host refuses both.
//
// Payloads.
//
//   Hello (host)         u32 pointer bits of the host (32 or 64)
//                        u32 features, a set of Feature bits
//   Call (bridge)        i32 ordinal, one of the sixteen operations below
//                        i32 page: the page number of the page operations,
//                            0 for the others
//                        532 bytes of text information in the layout of
//                            TextInfoRecV4; a V3 operation's host builds the
//                            TextInfoRecV3 and its two name buffers from it;
//                            zeros for the operations without one
//                        in, out, pwd: each a u32 length and that many bytes;
//                            the host appends a NUL to each. The length of an
//                            argument the operation lacks is 0.
//   TestScript (bridge)  the script of the scripted test engine
//   Text (host)          1 to kMaxTextBytes bytes the engine wrote to the
//                        stream, in order
//   Flush (host)         empty: the engine flushed the stream (or handed its
//                        buffer end-of-file) here
//   Result (host)        i32 the engine's result
//                        i32 the page value after the call (the page
//                            operations; 0 for the others)
//                        the record the operation filled: FileInfoRec (296
//                            bytes) or PropertyRec (26964 bytes); nothing for
//                            the other operations
//   TestReport (host)    the report of the scripted test engine
//   Refused (host)       why, as UTF-8 text; the host exits after it
//
// Stream operations. The host gives the engine a standard output stream
// that records the bytes written and the points where the stream was
// flushed; it sends the bytes as Text frames (whenever kMaxTextBytes are
// pending, at each flush, and at the end) and each flush as a Flush frame.
// The bridge writes the bytes into its Java stream buffer and flushes that
// buffer at each Flush, so Java receives the same arrays as when the engine
// writes into that buffer itself. Like the bridge's own buffer, the host's
// stream answers tellp() with -1 and moves nowhere when asked to.
//
// Results the bridge reserves. A remote call that the engine's process could
// not complete returns one of these instead of an engine code, and raises it
// where an engine code is raised (the page calls and the file-information
// calls).
#ifndef RVX_HOST_PROTOCOL_H
#define RVX_HOST_PROTOCOL_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace rvx::host {

// The engine's process ended during the call: it crashed, aborted, exited
// or was killed, or its answer was not one the protocol allows.
inline constexpr std::int32_t kResultHostEnded = -20001;
// The call ran past its time limit; its process was killed.
inline constexpr std::int32_t kResultTimedOut = -20002;
// The engine's process could not be started: no such program, a program
// that ends before it greets, or one that does not greet within the limit.
inline constexpr std::int32_t kResultNotStarted = -20003;

inline constexpr std::uint32_t kMagic = 0x48585652;  // "RVXH"
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kHeaderBytes = 12;

enum class Kind : std::uint16_t {
    Hello = 1,
    Call = 2,
    TestScript = 3,
    Text = 16,
    Flush = 17,
    Result = 18,
    TestReport = 19,
    Refused = 20,
};

enum Feature : std::uint32_t {
    kFeatureTestRequests = 1,
};

inline constexpr std::size_t kTextInfoBytes = 532;
inline constexpr std::size_t kFileInfoBytes = 296;
inline constexpr std::size_t kPropertyBytes = 26964;

inline constexpr std::size_t kMaxTextBytes = 64 * 1024;
// A Call's payload; its three byte arrays share what the fixed part leaves.
inline constexpr std::size_t kMaxCallBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxTestBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxRefusalBytes = 1024;
inline constexpr std::size_t kCallFixedBytes = 4 + 4 + kTextInfoBytes + 3 * 4;
inline constexpr std::size_t kResultFixedBytes = 8;

// The largest payload a frame of the kind may carry.
constexpr std::size_t maxPayload(Kind kind) {
    switch (kind) {
        case Kind::Hello:
            return 8;
        case Kind::Call:
            return kMaxCallBytes;
        case Kind::TestScript:
        case Kind::TestReport:
            return kMaxTestBytes;
        case Kind::Text:
            return kMaxTextBytes;
        case Kind::Flush:
            return 0;
        case Kind::Result:
            return kResultFixedBytes + kPropertyBytes;
        case Kind::Refused:
            return kMaxRefusalBytes;
    }
    return 0;
}

// The arguments an operation takes besides the input path.
enum Argument : unsigned {
    kOut = 1,
    kPwd = 2,
    kPage = 4,
    kTextInfo = 8,
    kStream = 16,
};

struct Operation {
    std::int32_t ordinal;
    unsigned arguments;       // Argument bits
    std::size_t recordBytes;  // of the record the Result carries
};

inline constexpr std::array<Operation, 16> kOperations{{
    {301, 0, kFileInfoBytes},
    {302, kOut | kTextInfo, 0},
    {303, kOut | kTextInfo | kPage, 0},
    {304, kTextInfo, kPropertyBytes},
    {305, kOut | kTextInfo | kPwd, 0},
    {306, kOut | kTextInfo | kPage | kPwd, 0},
    {307, kTextInfo | kPwd, kPropertyBytes},
    {401, 0, kFileInfoBytes},
    {402, kOut | kTextInfo, 0},
    {403, kOut | kTextInfo | kPage, 0},
    {404, kTextInfo, kPropertyBytes},
    {405, kOut | kTextInfo | kPwd, 0},
    {406, kOut | kTextInfo | kPage | kPwd, 0},
    {407, kTextInfo | kPwd, kPropertyBytes},
    {420, kTextInfo | kStream, 0},
    {421, kTextInfo | kStream | kPage, 0},
}};

// The operation of an ordinal, or null for an ordinal the engine lacks.
constexpr const Operation* findOperation(std::int32_t ordinal) {
    for (const Operation& operation : kOperations) {
        if (operation.ordinal == ordinal) {
            return &operation;
        }
    }
    return nullptr;
}

}  // namespace rvx::host

#endif
