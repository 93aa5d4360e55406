/*
 * Collects the host's answer frames in one pending string and writes them to the pipe in send.
 * text calls send once kMaxTextBytes is pending, and flushMark always calls it. CaptureStreamBuf
 * buffers the engine's stream output in a kMaxTextBytes array. It hands that output to text on
 * overflow, sync or finish, and adds a Flush frame at end-of-file and at sync.
 */
#include "host/answers.h"

#include <algorithm>

#include "host/process_end.h"
#include "host/wire.h"

namespace rvx::host {

void Answers::text(const char* bytes, std::size_t count) {
    while (count > 0) {
        const std::size_t chunk = std::min(count, kMaxTextBytes);
        frame(Kind::Text, std::string_view(bytes, chunk));
        bytes += chunk;
        count -= chunk;
        // A short tail stays pending until a later text or flushMark sends it.
        if (pending_.size() >= kMaxTextBytes) {
            send();
        }
    }
}

void Answers::flushMark() {
    frame(Kind::Flush, {});
    send();
}

void Answers::frame(Kind kind, std::string_view payload) { appendFrame(pending_, kind, payload); }

void Answers::send() {
    if (!pipe_.writeAll(pending_.data(), pending_.size())) {
        endProcess(kExitPipeFailed);
    }
    pending_.clear();
}

CaptureStreamBuf::CaptureStreamBuf(Answers& answers) : answers_(answers) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

void CaptureStreamBuf::emit() {
    answers_.text(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
}

CaptureStreamBuf::int_type CaptureStreamBuf::overflow(int_type value) {
    emit();
    if (traits_type::eq_int_type(value, traits_type::eof())) {
        // The bridge's buffer delivers what is pending when handed
        // end-of-file, as at a flush, and succeeds.
        answers_.flushMark();
        return traits_type::not_eof(value);
    }
    *pptr() = traits_type::to_char_type(value);
    pbump(1);
    return value;
}

CaptureStreamBuf::pos_type CaptureStreamBuf::seekpos(pos_type, std::ios_base::openmode) {
    return pos_type(off_type(0));
}

int CaptureStreamBuf::sync() {
    emit();
    answers_.flushMark();
    return 0;
}

}  // namespace rvx::host
