// A stand-in for rvxhost that answers against the protocol on purpose, so
// that the tests can show the remote bridge failing each such call cleanly
// (host/protocol.h).
//
//   standin_host CONTROL_FOLDER --fds R W       (POSIX)
//   standin_host CONTROL_FOLDER --handles R W   (Windows)
//
// When it starts it reads the file "greeting" in CONTROL_FOLDER, if there
// is one, and greets as its first word says:
//   version  a Hello of protocol version 9     short   a Hello of 4 bytes
//   exit     no Hello: it ends at once          silent  no Hello: it waits
// and with a proper Hello otherwise. Then it answers each Call as the file
// name of the call's document (without folders) says:
//   ok                   a proper Result (and, for a stream, the text "ok")
//   truncated-header     5 bytes of a header, then it ends
//   truncated-payload    a Result header and 4 bytes of its payload, then it ends
//   oversized            a Result header claiming 0xFFFFFF00 bytes
//   oversized-text       a Text header one byte above the limit
//   version              a Result of protocol version 9
//   magic                text of another protocol
//   kind                 a frame of an unknown kind
//   request-kind         a Call, which only goes to a host
//   result-size          a Result whose record has 10 bytes
//   text-without-stream  a Text frame for an operation without a stream
//   refused              a Refused frame
//   hello-again          a Hello inside the answer
//   exit                 it ends without an answer
//   stall                no answer
// After a bad frame it sends nothing more and waits until its request pipe
// closes, so a bridge that waited for more would run into its time limit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "host/pipe.h"
#include "host/protocol.h"
#include "host/wire.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace rvx::host;

std::string header(std::uint32_t magic, std::uint16_t version, std::uint16_t kind, std::uint32_t length) {
    std::string bytes;
    appendU32(bytes, magic);
    bytes += static_cast<char>(version);
    bytes += static_cast<char>(version >> 8);
    bytes += static_cast<char>(kind);
    bytes += static_cast<char>(kind >> 8);
    appendU32(bytes, length);
    return bytes;
}

std::string frame(Kind kind, std::string_view payload) {
    std::string bytes;
    appendFrame(bytes, kind, payload);
    return bytes;
}

std::string hello(std::size_t bytes = 8) {
    std::string payload;
    appendU32(payload, static_cast<std::uint32_t>(sizeof(void*) * 8));
    appendU32(payload, 0);
    return frame(Kind::Hello, payload.substr(0, bytes));
}

std::string result(const Operation& operation, std::size_t recordBytes) {
    std::string payload;
    appendI32(payload, 0);
    appendI32(payload, 0);
    std::string record(recordBytes, '\0');
    if (recordBytes >= 10) {
        record.replace(0, 8, "Stand-in");
    }
    payload += record;
    std::string bytes;
    if (operation.arguments & kStream) {
        bytes += frame(Kind::Text, "ok");
    }
    return bytes + frame(Kind::Result, payload);
}

class Standin {
public:
    Standin(PipeEnd requests, PipeEnd answers)
        : requests_(std::move(requests)), answers_(std::move(answers)) {}

    void send(const std::string& bytes) {
        if (!answers_.writeAll(bytes.data(), bytes.size())) {
            std::exit(3);
        }
    }

    // Reads the request pipe until it closes, then ends.
    [[noreturn]] void waitForTheEnd() {
        char sink[4096];
        std::size_t got = 0;
        while (requests_.readSome(sink, sizeof sink, got) == PipeEnd::Read::Some) {
        }
        std::exit(0);
    }

    [[noreturn]] void serve(const std::string& greeting) {
        if (greeting == "exit") {
            std::exit(4);
        }
        if (greeting == "silent") {
            waitForTheEnd();
        }
        std::string bytes = greeting == "short" ? hello(4) : hello();
        if (greeting == "version") {
            bytes[4] = 9;
        }
        send(bytes);
        FrameReceiver receiver(requests_, Reader::Host);
        for (;;) {
            Frame request;
            if (receiver.receive(request) != FrameReceiver::Status::Received) {
                std::exit(0);
            }
            PayloadReader reader(request.payload);
            std::int32_t ordinal = 0;
            std::int32_t page = 0;
            std::string_view textInfo;
            std::string_view in;
            if (request.kind != Kind::Call || !reader.i32(ordinal) || !reader.i32(page) ||
                !reader.bytes(kTextInfoBytes, textInfo) || !reader.block(in) ||
                findOperation(ordinal) == nullptr) {
                std::exit(5);
            }
            answer(*findOperation(ordinal), in.substr(in.find_last_of("/\\") + 1));
        }
    }

private:
    void answer(const Operation& operation, std::string_view name) {
        if (name == "ok") {
            send(result(operation, operation.recordBytes));
            return;
        }
        if (name == "text-without-stream") {
            send(frame(Kind::Text, "x") + result(operation, operation.recordBytes));
            return;
        }
        if (name == "truncated-header") {
            send(header(kMagic, kVersion, static_cast<std::uint16_t>(Kind::Result), 8).substr(0, 5));
            std::exit(0);
        }
        if (name == "truncated-payload") {
            send(header(kMagic, kVersion, static_cast<std::uint16_t>(Kind::Result),
                        static_cast<std::uint32_t>(8 + operation.recordBytes)) +
                 std::string(4, '\0'));
            std::exit(0);
        }
        if (name == "exit") {
            std::exit(6);
        }
        const auto resultKind = static_cast<std::uint16_t>(Kind::Result);
        if (name == "oversized") {
            send(header(kMagic, kVersion, resultKind, 0xFFFFFF00));
        } else if (name == "oversized-text") {
            send(header(kMagic, kVersion, static_cast<std::uint16_t>(Kind::Text),
                        static_cast<std::uint32_t>(kMaxTextBytes + 1)));
        } else if (name == "version") {
            send(header(kMagic, 9, resultKind, 8) + std::string(8, '\0'));
        } else if (name == "magic") {
            send("HTTP/1.1 400 Bad Request\r\n\r\n");
        } else if (name == "kind") {
            send(header(kMagic, kVersion, 99, 0));
        } else if (name == "request-kind") {
            send(frame(Kind::Call, std::string(kCallFixedBytes, '\0')));
        } else if (name == "result-size") {
            send(result(operation, 10));
        } else if (name == "refused") {
            send(frame(Kind::Refused, "the stand-in refuses"));
        } else if (name == "hello-again") {
            send(hello());
        }
        waitForTheEnd();
    }

    PipeEnd requests_;
    PipeEnd answers_;
};

std::string firstWord(const std::string& path) {
    std::ifstream file(path);
    std::string word;
    file >> word;
    return word;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: standin_host CONTROL_FOLDER --fds|--handles REQUESTS ANSWERS\n");
        return 2;
    }
    const unsigned long long requests = std::strtoull(argv[3], nullptr, 10);
    const unsigned long long answers = std::strtoull(argv[4], nullptr, 10);
#ifdef _WIN32
    PipeEnd requestPipe(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(requests)));
    PipeEnd answerPipe(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(answers)));
#else
    PipeEnd requestPipe(static_cast<int>(requests));
    PipeEnd answerPipe(static_cast<int>(answers));
#endif
    Standin standin(std::move(requestPipe), std::move(answerPipe));
    standin.serve(firstWord(std::string(argv[1]) + "/greeting"));
}
