// The host's answer frames: collected and written to the answer pipe in as
// few writes as the protocol allows, and the stream that the engine's
// stream operations write into.
#ifndef RVX_HOST_ANSWERS_H
#define RVX_HOST_ANSWERS_H

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "host/pipe.h"
#include "host/protocol.h"

namespace rvx::host {

class Answers {
public:
    explicit Answers(PipeEnd& pipe) : pipe_(pipe) {}

    // Text the engine wrote, as Text frames of at most kMaxTextBytes; sent
    // once that much is pending.
    void text(const char* bytes, std::size_t count);
    // A Flush frame; everything pending goes out, so the bridge delivers it
    // now, as a flush of its own buffer would.
    void flushMark();
    void frame(Kind kind, std::string_view payload);
    // Writes everything pending. Ends the process when the pipe is broken:
    // the bridge is gone or has given up on this host.
    void send();

private:
    PipeEnd& pipe_;
    std::string pending_;
};

// The standard output stream buffer handed to the engine's stream
// operations. It behaves towards the engine as the bridge's Java stream
// buffer does (flushing and end-of-file succeed, no position, no moving) and
// records what the engine writes and where it flushes as Text and Flush
// frames.
class CaptureStreamBuf : public std::streambuf {
public:
    explicit CaptureStreamBuf(Answers& answers);
    CaptureStreamBuf(const CaptureStreamBuf&) = delete;
    CaptureStreamBuf& operator=(const CaptureStreamBuf&) = delete;

    // Hands the bytes still pending to the answers, after the operation.
    void finish() { emit(); }

protected:
    int_type overflow(int_type value) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    int sync() override;

private:
    void emit();

    Answers& answers_;
    char buffer_[kMaxTextBytes];
};

}  // namespace rvx::host

#endif
