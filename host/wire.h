// Frames of host/protocol.h: writing them into a byte buffer, reading them
// from a pipe with every check the protocol asks for, and reading the values
// of a payload without ever reading past its end.
#ifndef RVX_HOST_WIRE_H
#define RVX_HOST_WIRE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/pipe.h"
#include "host/protocol.h"

namespace rvx::host {

// Appending little-endian values and frames to a buffer.
void appendU32(std::string& out, std::uint32_t value);
inline void appendI32(std::string& out, std::int32_t value) {
    appendU32(out, static_cast<std::uint32_t>(value));
}
// A u32 length followed by the bytes.
void appendBlock(std::string& out, std::string_view bytes);
// Appends the header of a frame whose payload the caller appends next;
// returns where the frame starts, for endFrame.
std::size_t beginFrame(std::string& out, Kind kind);
// Sets the length of the frame begun at `start` to what follows its header.
void endFrame(std::string& out, std::size_t start);
// A whole frame of the given payload.
void appendFrame(std::string& out, Kind kind, std::string_view payload);

std::uint32_t readU32(const char* bytes);

// The values of one payload, in order. Each read fails, changing nothing,
// when the payload has not that many bytes left.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view payload) : rest_(payload) {}

    bool u32(std::uint32_t& value);
    bool i32(std::int32_t& value);
    bool bytes(std::size_t count, std::string_view& value);
    // A u32 length and that many bytes.
    bool block(std::string_view& value);
    bool atEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// Which side reads the frames: the host reads requests, the bridge answers.
enum class Reader { Host, Bridge };

// Whether a frame of this kind may travel to this reader.
bool travelsTo(Kind kind, Reader reader);

struct Frame {
    Kind kind = Kind::Refused;
    std::string_view payload;  // valid until the next receive
};

// Reads whole frames from a pipe, buffered, so that a small answer costs one
// read. Checks each header before it takes the payload.
class FrameReceiver {
public:
    FrameReceiver(PipeEnd& pipe, Reader reader) : pipe_(pipe), reader_(reader) {}

    enum class Status {
        Received,
        Ended,   // the pipe ended between two frames
        Broken,  // a read failed, the pipe ended inside a frame or a header was refused
    };
    Status receive(Frame& frame);
    // Why the last receive answered Broken.
    const std::string& problem() const { return problem_; }

private:
    std::size_t buffered() const { return end_ - begin_; }

    // Reads until `count` bytes are buffered.
    Status fill(std::size_t count);

    PipeEnd& pipe_;
    Reader reader_;
    std::vector<char> buffer_ = std::vector<char>(128 * 1024);
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t lastFrameBytes_ = 0;  // of the frame handed out last
    std::string problem_;
};

}  // namespace rvx::host

#endif
