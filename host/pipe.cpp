#include "host/pipe.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace rvx::host {

PipeEnd& PipeEnd::operator=(PipeEnd&& other) noexcept {
    if (this != &other) {
        close();
        watched_ = other.watched_;
        watchedPid_ = other.watchedPid_;
        spin_ = other.spin_;
        native_ = other.release();
    }
    return *this;
}

PipeEnd::Native PipeEnd::release() {
    const Native native = native_;
    native_ = kNone;
    return native;
}

#ifdef _WIN32

void PipeEnd::close() {
    if (valid()) {
        CloseHandle(native_);
        native_ = kNone;
    }
}

PipeEnd::Read PipeEnd::readSome(char* buffer, std::size_t capacity, std::size_t& got) {
    DWORD read = 0;
    const DWORD wanted = capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
    if (!ReadFile(native_, buffer, wanted, &read, nullptr)) {
        const DWORD error = GetLastError();
        return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? Read::End : Read::Failed;
    }
    got = read;
    return read == 0 ? Read::End : Read::Some;
}

bool PipeEnd::writeAll(const char* bytes, std::size_t count) {
    while (count > 0) {
        DWORD written = 0;
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        if (!WriteFile(native_, bytes, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

#else

void PipeEnd::close() {
    if (valid()) {
        ::close(native_);
        native_ = kNone;
    }
}

namespace {

// Whether the process has ended; it stays a zombie for its parent to wait for.
bool hasEnded(int pid) {
    siginfo_t state{};
    return waitid(P_PID, static_cast<id_t>(pid), &state, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           state.si_pid == pid;
}

// Waits until the pipe has bytes or has ended, or the watched process has
// ended. Returns false when the process ended and the pipe has nothing.
bool waitForBytes(int pipe, int pid, int pidfd) {
    constexpr int kLookEveryMilliseconds = 100;
    pollfd watched[2] = {{pipe, POLLIN, 0}, {pidfd, POLLIN, 0}};
    for (;;) {
        const int ready = poll(watched, pidfd >= 0 ? 2 : 1, pidfd >= 0 ? -1 : kLookEveryMilliseconds);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || watched[0].revents != 0) {
            return true;  // read() tells what it is
        }
        if (ready > 0 || hasEnded(pid)) {
            // The process has ended: what it wrote is in the pipe already.
            pollfd pending{pipe, POLLIN, 0};
            return poll(&pending, 1, 0) > 0;
        }
    }
}

}  // namespace

PipeEnd::Read PipeEnd::readSome(char* buffer, std::size_t capacity, std::size_t& got) {
    if (spin_.count() > 0) {
        const auto until = std::chrono::steady_clock::now() + spin_;
        pollfd ready{native_, POLLIN, 0};
        // Yielding lets the writer run first when both share one processor.
        while (poll(&ready, 1, 0) == 0 && std::chrono::steady_clock::now() < until) {
            sched_yield();
        }
    }
    if (watchedPid_ >= 0 && !waitForBytes(native_, watchedPid_, watched_)) {
        return Read::End;
    }
    for (;;) {
        const ssize_t read = ::read(native_, buffer, capacity);
        if (read > 0) {
            got = static_cast<std::size_t>(read);
            return Read::Some;
        }
        if (read == 0) {
            return Read::End;
        }
        if (errno != EINTR) {
            return Read::Failed;
        }
    }
}

bool PipeEnd::writeAll(const char* bytes, std::size_t count) {
    // A write to a pipe without reader raises SIGPIPE, which would end a
    // process that does not ignore it (a JVM might not). The signal is
    // blocked in this thread for the write and taken back if the write
    // raised it.
    sigset_t pipeSignal;
    sigset_t before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const bool alreadyPending = sigismember(&pendingBefore, SIGPIPE) == 1;

    bool ok = true;
    while (count > 0) {
        const ssize_t written = ::write(native_, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            ok = false;
            break;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    if (!ok && errno == EPIPE && !alreadyPending) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok;
}

#endif

}  // namespace rvx::host
