#include "host/request_source.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "host/process_end.h"
#include "host/wire.h"

#ifndef _WIN32
#include <poll.h>
#endif

namespace rvx::host {

#ifdef _WIN32

// A reader thread takes every frame off the pipe and queues it for the
// engine's thread; the end of the pipe ends the process from the reader.
// Windows has no wait for the end of an anonymous pipe without reading it.
class RequestSource::Impl {
public:
    explicit Impl(PipeEnd requests) : pipe_(std::move(requests)) {}

    void start() {
        std::thread([this] { readAll(); }).detach();
    }

    bool next(Kind& kind, std::string_view& payload, std::string& problem) {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return !queue_.empty(); });
        current_ = std::move(queue_.front());
        queue_.pop_front();
        if (!current_.problem.empty()) {
            problem = current_.problem;
            return false;
        }
        kind = current_.kind;
        payload = current_.payload;
        return true;
    }

private:
    struct Request {
        Kind kind = Kind::Refused;
        std::string payload;
        std::string problem;
    };

    void readAll() {
        FrameReceiver receiver(pipe_, Reader::Host);
        for (;;) {
            Frame frame;
            const FrameReceiver::Status status = receiver.receive(frame);
            if (status == FrameReceiver::Status::Ended) {
                endProcess(kExitBridgeGone);
            }
            Request request;
            if (status == FrameReceiver::Status::Received) {
                request.kind = frame.kind;
                request.payload.assign(frame.payload);
            } else {
                request.problem = receiver.problem();
            }
            {
                std::lock_guard lock(mutex_);
                queue_.push_back(std::move(request));
            }
            arrived_.notify_one();
            if (status != FrameReceiver::Status::Received) {
                return;  // the engine's thread refuses and ends the process
            }
        }
    }

    PipeEnd pipe_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Request> queue_;
    Request current_;
};

#else

// The engine's thread reads the pipe itself; a watcher thread waits for
// the pipe's end alone (poll with no events reports only the hang-up) and
// ends the process then.
class RequestSource::Impl {
public:
    explicit Impl(PipeEnd requests) : pipe_(std::move(requests)), receiver_(pipe_, Reader::Host) {
        // The next request of a busy caller comes within microseconds, sooner
        // than a sleeping thread wakes (PipeEnd::spinBeforeSleeping).
        pipe_.spinBeforeSleeping(std::chrono::microseconds(50));
    }

    void start() {
        const int watched = pipe_.native();
        std::thread([watched] {
            pollfd end{watched, 0, 0};
            while (poll(&end, 1, -1) < 0 || end.revents == 0) {
            }
            endProcess(kExitBridgeGone);
        }).detach();
    }

    bool next(Kind& kind, std::string_view& payload, std::string& problem) {
        Frame frame;
        switch (receiver_.receive(frame)) {
            case FrameReceiver::Status::Received:
                kind = frame.kind;
                payload = frame.payload;
                return true;
            case FrameReceiver::Status::Ended:
                endProcess(kExitBridgeGone);
            case FrameReceiver::Status::Broken:
                break;
        }
        problem = receiver_.problem();
        return false;
    }

private:
    PipeEnd pipe_;
    FrameReceiver receiver_;
};

#endif

RequestSource::RequestSource(PipeEnd requests) : impl_(std::make_unique<Impl>(std::move(requests))) {}

// Never runs while the watch does: the host ends through endProcess.
RequestSource::~RequestSource() = default;

void RequestSource::start() { impl_->start(); }

bool RequestSource::next(Kind& kind, std::string_view& payload, std::string& problem) {
    return impl_->next(kind, payload, problem);
}

}  // namespace rvx::host
