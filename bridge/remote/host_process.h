// One host process started by the bridge, with the bridge's ends of its two
// pipes. The host inherits its two pipe ends and nothing else of the JVM's
// (standard input reads nothing, standard output goes to the JVM's standard
// error); destroying the object kills the process if it still runs and
// waits for it, so that no zombie is left.
#ifndef RVX_BRIDGE_REMOTE_HOST_PROCESS_H
#define RVX_BRIDGE_REMOTE_HOST_PROCESS_H

#include <memory>
#include <string>
#include <vector>

#include "host/pipe.h"

namespace rvx::remote {

class HostProcess {
public:
    // Starts `command` with the pipes' arguments appended. Returns null with
    // the reason in `problem` when the program cannot be started.
    static std::unique_ptr<HostProcess> start(const std::vector<std::string>& command, std::string& problem);
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    host::PipeEnd& requests() { return requests_; }
    host::PipeEnd& answers() { return answers_; }

    // Ends the process at once. Safe from another thread while one reads
    // the answers, as long as the object lives: reads then end.
    void kill();

private:
    HostProcess() = default;

    host::PipeEnd requests_;
    host::PipeEnd answers_;
#ifdef _WIN32
    void* process_ = nullptr;  // HANDLE
#else
    int pid_ = -1;
    int pidfd_ = -1;  // -1 where the kernel has no pidfd_open
#endif
};

}  // namespace rvx::remote

#endif
