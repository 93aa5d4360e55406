// One end of a pipe between the bridge and a host: a POSIX file descriptor
// or a Windows handle, owned and closed by this object.
#ifndef RVX_HOST_PIPE_H
#define RVX_HOST_PIPE_H

#include <chrono>
#include <cstddef>

namespace rvx::host {

class PipeEnd {
public:
#ifdef _WIN32
    using Native = void*;  // HANDLE
    static constexpr Native kNone = nullptr;
#else
    using Native = int;
    static constexpr Native kNone = -1;
#endif

    PipeEnd() = default;
    explicit PipeEnd(Native native) : native_(native) {}
    ~PipeEnd() { close(); }
    PipeEnd(PipeEnd&& other) noexcept
        : native_(other.release()),
          watched_(other.watched_),
          watchedPid_(other.watchedPid_),
          spin_(other.spin_) {}
    PipeEnd& operator=(PipeEnd&& other) noexcept;
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;

    bool valid() const { return native_ != kNone; }
    Native native() const { return native_; }
    Native release();
    void close();

#ifndef _WIN32
    // Reads also end, as at the end of the pipe, once the process `pid` has
    // ended and nothing more is buffered: other processes may hold a copy
    // of the writing end (wine's services inherit a wine program's
    // descriptors), so the end of the pipe alone does not tell that the
    // writer is gone. `pidfd` (not owned) tells at once; without one, where
    // the kernel has no pidfd_open, the process is looked at every 100 ms.
    void watchProcess(int pid, int pidfd) {
        watchedPid_ = pid;
        watched_ = pidfd;
    }
#endif

    // A read that finds nothing first looks again and again for this long,
    // yielding the processor in between, before it sleeps in the kernel:
    // waking a sleeping reader on an idle processor costs tens of
    // microseconds in a virtual machine, more than a whole round trip of a
    // small call, while the yield lets the writer run where both share one
    // processor. POSIX only.
    void spinBeforeSleeping(std::chrono::microseconds time) { spin_ = time; }

    enum class Read { Some, End, Failed };
    // Reads what is there, at most `capacity` bytes, waiting for at least one.
    Read readSome(char* buffer, std::size_t capacity, std::size_t& got);
    // Writes every byte; false when the pipe is broken. Never raises SIGPIPE.
    bool writeAll(const char* bytes, std::size_t count);

private:
    Native native_ = kNone;
    int watched_ = -1;
    int watchedPid_ = -1;
    std::chrono::microseconds spin_{0};
};

}  // namespace rvx::host

#endif
