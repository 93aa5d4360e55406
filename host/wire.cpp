/*
 * Encodes and decodes the protocol's little-endian integers and frames. Senders build a frame in a
 * string with beginFrame, then the payload, then endFrame, which patches in the length.
 * FrameReceiver reads from a PipeEnd into one growing buffer and checks each header before it
 * pulls in the payload. It hands out the payload as a view into that buffer. PayloadReader then
 * walks a payload field by field and fails rather than read past its end.
 */
#include "host/wire.h"

#include <cstring>

namespace rvx::host {

void appendU32(std::string& out, std::uint32_t value) {
    // The least significant byte comes first: 0x01020304 is written as 04 03 02 01.
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                           static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    out.append(bytes, sizeof bytes);
}

void appendBlock(std::string& out, std::string_view bytes) {
    appendU32(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

// Returns the header's offset so that several frames can be built in one string; the length stays
// 0 until endFrame patches it.
std::size_t beginFrame(std::string& out, Kind kind) {
    const std::size_t start = out.size();
    appendU32(out, kMagic);
    const auto kindValue = static_cast<std::uint16_t>(kind);
    const char versionAndKind[4] = {static_cast<char>(kVersion), static_cast<char>(kVersion >> 8),
                                    static_cast<char>(kindValue), static_cast<char>(kindValue >> 8)};
    out.append(versionAndKind, sizeof versionAndKind);
    appendU32(out, 0);
    return start;
}

void endFrame(std::string& out, std::size_t start) {
    // Everything after the 12-byte header is counted: a header at offset 0 followed by 8 bytes
    // leaves the string at 20 bytes, so the length is 8.
    const auto length = static_cast<std::uint32_t>(out.size() - start - kHeaderBytes);
    std::string lengthBytes;
    appendU32(lengthBytes, length);
    out.replace(start + 8, 4, lengthBytes);
}

void appendFrame(std::string& out, Kind kind, std::string_view payload) {
    const std::size_t start = beginFrame(out, kind);
    out.append(payload);
    endFrame(out, start);
}

std::uint32_t readU32(const char* bytes) {
    // Reading through unsigned char keeps a byte above 0x7F from sign-extending into the higher
    // bits.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

bool PayloadReader::u32(std::uint32_t& value) {
    if (rest_.size() < 4) {
        return false;
    }
    value = readU32(rest_.data());
    rest_.remove_prefix(4);
    return true;
}

bool PayloadReader::i32(std::int32_t& value) {
    std::uint32_t bits;
    if (!u32(bits)) {
        return false;
    }
    value = static_cast<std::int32_t>(bits);
    return true;
}

bool PayloadReader::bytes(std::size_t count, std::string_view& value) {
    if (rest_.size() < count) {
        return false;
    }
    value = rest_.substr(0, count);
    rest_.remove_prefix(count);
    return true;
}

bool PayloadReader::block(std::string_view& value) {
    // The length is compared with what follows its four bytes, rather than adding 4 to it, which
    // could wrap; with 10 bytes left and a length of 7, the check 7 > 6 fails.
    if (rest_.size() < 4 || readU32(rest_.data()) > rest_.size() - 4) {
        return false;
    }
    const std::uint32_t length = readU32(rest_.data());
    rest_.remove_prefix(4);
    return bytes(length, value);
}

bool travelsTo(Kind kind, Reader reader) {
    switch (kind) {
        case Kind::Call:
        case Kind::TestScript:
            return reader == Reader::Host;
        case Kind::Hello:
        case Kind::Text:
        case Kind::Flush:
        case Kind::Result:
        case Kind::TestReport:
        case Kind::Refused:
            return reader == Reader::Bridge;
    }
    // A kind value outside the enum, such as 5, reaches this line and is accepted by neither side.
    return false;
}

FrameReceiver::Status FrameReceiver::fill(std::size_t count) {
    if (buffered() >= count) {
        return Status::Received;
    }
    // Compacts only when the bytes still needed would run past the buffer's end. For example, with
    // size 64, begin_ 60, end_ 62 and count 12, the 2 buffered bytes move to the front.
    if (begin_ + count > buffer_.size()) {
        // Move what is buffered to the front, and grow for a large frame.
        std::memmove(buffer_.data(), buffer_.data() + begin_, buffered());
        end_ -= begin_;
        begin_ = 0;
        if (count > buffer_.size()) {
            buffer_.resize(count);
        }
    }
    while (buffered() < count) {
        std::size_t got = 0;
        // Asks for all the free space, so one read may also bring in bytes of the following
        // frames; they stay buffered for the next receive.
        switch (pipe_.readSome(buffer_.data() + end_, buffer_.size() - end_, got)) {
            case PipeEnd::Read::Some:
                end_ += got;
                break;
            case PipeEnd::Read::End:
                return Status::Ended;
            case PipeEnd::Read::Failed:
                problem_ = "reading the pipe failed";
                return Status::Broken;
        }
    }
    return Status::Received;
}

FrameReceiver::Status FrameReceiver::receive(Frame& frame) {
    // The previous frame's bytes are dropped only now, which is why its payload view stays valid
    // until this call.
    begin_ += lastFrameBytes_;
    lastFrameBytes_ = 0;
    frame = Frame{};
    if (buffered() == 0) {
        // With nothing buffered, the offsets restart at 0, so fill seldom has to move bytes.
        begin_ = end_ = 0;
    }
    Status status = fill(kHeaderBytes);
    if (status != Status::Received) {
        // An end between frames means the bridge has gone; an end inside a header means a broken
        // frame.
        if (status == Status::Ended && buffered() > 0) {
            problem_ = "the pipe ended inside a frame header";
            return Status::Broken;
        }
        return status;
    }
    const char* header = buffer_.data() + begin_;
    const std::uint32_t magic = readU32(header);
    const unsigned version = static_cast<unsigned char>(header[4]) |
                             static_cast<unsigned>(static_cast<unsigned char>(header[5])) << 8;
    const auto kind = static_cast<Kind>(static_cast<unsigned char>(header[6]) |
                                        static_cast<unsigned>(static_cast<unsigned char>(header[7])) << 8);
    const std::uint32_t length = readU32(header + 8);
    if (magic != kMagic) {
        problem_ = "a frame without the protocol's magic";
        return Status::Broken;
    }
    if (version != kVersion) {
        problem_ =
            "a frame of protocol version " + std::to_string(version) + ", not " + std::to_string(kVersion);
        return Status::Broken;
    }
    if (!travelsTo(kind, reader_)) {
        problem_ = "a frame of kind " + std::to_string(static_cast<unsigned>(kind)) +
                   ", which may not come this way";
        return Status::Broken;
    }
    // Every header check comes before the payload is read, and travelsTo has already rejected
    // unknown kinds, so fill is never asked for more than the kind's limit plus the header,
    // whatever length the bytes claim.
    if (length > maxPayload(kind)) {
        problem_ = "a frame of kind " + std::to_string(static_cast<unsigned>(kind)) + " with " +
                   std::to_string(length) + " bytes, above its limit of " + std::to_string(maxPayload(kind));
        return Status::Broken;
    }
    status = fill(kHeaderBytes + length);
    if (status != Status::Received) {
        // A failed read keeps the reason that fill already set.
        problem_ = status == Status::Ended ? "the pipe ended inside a frame" : problem_;
        return Status::Broken;
    }
    frame.kind = kind;
    frame.payload = std::string_view(buffer_.data() + begin_ + kHeaderBytes, length);
    // Remembered so that the next receive skips past this frame.
    lastFrameBytes_ = kHeaderBytes + length;
    return Status::Received;
}

}  // namespace rvx::host
