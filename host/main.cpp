// rvxhost: runs the engine rvx_txif in a process of its own for the remote
// flavour of the bridge, one call at a time, over the two pipes it is given
// (host/protocol.h). The engine is bound as the bridge binds it: through the
// import table, by ordinal on Windows and by name elsewhere.
//
//   rvxhost --fds R W        POSIX descriptors (under wine: the Unix ones)
//   rvxhost --handles R W    Windows pipe handles
//
// Exit status: 0 when the bridge closed the request pipe, 2 for a refused
// request or command line, 3 when the answer pipe broke.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/pipe.h"
#include "host/process_end.h"
#include "host/server.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>

#include <csignal>
#endif

namespace {

using rvx::host::PipeEnd;

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "rvxhost: %s\n"
                 "usage: rvxhost --fds REQUESTS ANSWERS | --handles REQUESTS ANSWERS\n"
                 "rvxhost is started by the remote flavour of rvxjava, not by hand.\n",
                 why);
    std::exit(rvx::host::kExitRefused);
}

bool parseNumber(const char* text, unsigned long long& value) {
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

#ifdef _WIN32

// wine's ntdll turns a Unix descriptor of the process into a handle; only a
// program under wine started from Linux is given descriptors.
using FdToHandle = long(__cdecl*)(int fd, unsigned access, unsigned attributes, HANDLE* handle);

PipeEnd pipeFromDescriptor(unsigned long long fd, DWORD access) {
    const auto fdToHandle = reinterpret_cast<FdToHandle>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_server_fd_to_handle")));
    if (fdToHandle == nullptr) {
        usage("--fds takes POSIX descriptors, which only a program under wine has");
    }
    HANDLE handle = nullptr;
    if (fdToHandle(static_cast<int>(fd), access | SYNCHRONIZE, 0, &handle) != 0) {
        usage("a descriptor of --fds is not open");
    }
    return PipeEnd(handle);
}

PipeEnd pipeFromHandle(unsigned long long value) {
    const auto handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
    // Nothing the engine starts may keep the pipe open.
    if (!SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0)) {
        usage("a handle of --handles is not open");
    }
    return PipeEnd(handle);
}

// A crash of the engine ends the process at once and quietly: no error
// dialog, and under wine no debugger that would print its report.
LONG WINAPI endOnCrash(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

void prepareProcess() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endOnCrash);
}

#else

PipeEnd pipeFromDescriptor(unsigned long long fd, int) {
    // Nothing the engine starts may keep the pipe open.
    if (fd > 1024 || fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) < 0) {
        usage("a descriptor of --fds is not open");
    }
    return PipeEnd(static_cast<int>(fd));
}

void prepareProcess() {
    // A broken answer pipe is a failed write, handled there.
    std::signal(SIGPIPE, SIG_IGN);
}

#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        usage("wrong number of arguments");
    }
    unsigned long long requests = 0;
    unsigned long long answers = 0;
    if (!parseNumber(argv[2], requests) || !parseNumber(argv[3], answers)) {
        usage("the pipes must be given as decimal numbers");
    }
    prepareProcess();
    if (std::strcmp(argv[1], "--fds") == 0) {
#ifdef _WIN32
        rvx::host::serve(pipeFromDescriptor(requests, GENERIC_READ),
                         pipeFromDescriptor(answers, GENERIC_WRITE));
#else
        rvx::host::serve(pipeFromDescriptor(requests, 0), pipeFromDescriptor(answers, 0));
#endif
    }
#ifdef _WIN32
    if (std::strcmp(argv[1], "--handles") == 0) {
        rvx::host::serve(pipeFromHandle(requests), pipeFromHandle(answers));
    }
#endif
    usage("unknown option");
}
