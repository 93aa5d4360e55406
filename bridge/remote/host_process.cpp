/*
 * Starts one host with two anonymous pipes, one for requests and one for answers, and keeps the
 * bridge's end of each. On Windows the host's two ends are the only handles it inherits, and their
 * values are passed after --handles. On POSIX, posix_spawn file actions place them at descriptors
 * 3 and 4, announced by --fds, and close every higher descriptor. Destruction closes both of the
 * bridge's ends, kills the host and waits for it, so the child is reaped.
 */
#include "bridge/remote/host_process.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawnp needs an environment array; passing environ gives the host the JVM's environment.
extern char** environ;
#endif

namespace rvx::remote {

#ifdef _WIN32

namespace {

// Two passes: the first asks only for the number of UTF-16 units, the second fills a string of
// that size.
std::wstring wide(const std::string& text) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), units);
    return result;
}

// One argument as the runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // n backslashes before a quote become 2n+1, so that the quote stays literal; before any
        // other character they are copied as they are.
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    // Trailing backslashes are doubled so that the closing quote is not escaped.
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

std::string lastError(const char* what) {
    return std::string(what) + " failed with error " + std::to_string(GetLastError());
}

// Closes the handles it holds when it goes out of scope.
struct Handles {
    // Every handle still non-null at scope exit is closed, on error paths too.
    HANDLE items[4] = {};
    ~Handles() {
        for (HANDLE handle : items) {
            if (handle != nullptr) {
                CloseHandle(handle);
            }
        }
    }
};

}  // namespace

std::unique_ptr<HostProcess> HostProcess::start(const std::vector<std::string>& command,
                                                std::string& problem) {
    // 0, 1: the request pipe's reading and writing ends; 2, 3: the answer pipe's.
    Handles pipes;
    // Null security attributes make all four ends non-inheritable; only the host's two ends are
    // marked inheritable below.
    if (!CreatePipe(&pipes.items[0], &pipes.items[1], nullptr, 0) ||
        !CreatePipe(&pipes.items[2], &pipes.items[3], nullptr, 0)) {
        problem = lastError("CreatePipe");
        return nullptr;
    }
    // The host reads requests from item 0 and writes answers to item 3.
    HANDLE inherited[2] = {pipes.items[0], pipes.items[3]};
    // Only the host's two ends become inheritable, and only they are
    // inherited: the attribute list names them.
    SIZE_T listBytes = 0;
    // With a null list, this call only reports the size the list needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listBytes);
    std::vector<char> list(listBytes);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
    if (!SetHandleInformation(inherited[0], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) ||
        !SetHandleInformation(inherited[1], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) ||
        !InitializeProcThreadAttributeList(attributes, 1, 0, &listBytes)) {
        problem = lastError("preparing the pipes");
        return nullptr;
    }
    const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                  sizeof inherited, nullptr, nullptr);

    std::wstring line;
    for (const std::string& word : command) {
        // Each word is converted to UTF-16, quoted and joined to the rest by one space.
        line += (line.empty() ? L"" : L" ") + quoted(wide(word));
    }
    // An inherited handle keeps its value in the child, so the host can use these numbers
    // directly.
    line += L" --handles " + std::to_wstring(reinterpret_cast<std::uintptr_t>(inherited[0])) + L" " +
            std::to_wstring(reinterpret_cast<std::uintptr_t>(inherited[1]));

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION created{};
    // bInheritHandles must be TRUE for the handle list to apply; the && skips CreateProcessW when
    // the list could not be set.
    const BOOL started = listed && CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                                  EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr,
                                                  nullptr, &startup.StartupInfo, &created);
    if (!started) {
        problem = lastError(listed ? "CreateProcess" : "UpdateProcThreadAttribute");
    }
    // The attribute list is deleted on both paths, after the error code has been read.
    DeleteProcThreadAttributeList(attributes);
    if (!started) {
        return nullptr;
    }
    // Only the process handle is kept; the thread handle is not needed.
    CloseHandle(created.hThread);
    std::unique_ptr<HostProcess> host(new HostProcess());
    host->process_ = created.hProcess;
    host->requests_ = host::PipeEnd(pipes.items[1]);
    host->answers_ = host::PipeEnd(pipes.items[2]);
    // Clearing items 1 and 2 keeps Handles from closing the ends the PipeEnds now own; items 0 and
    // 3 are still closed, so the host holds the only write end of the answer pipe, and reads see
    // the pipe's end once the host exits.
    pipes.items[1] = pipes.items[2] = nullptr;
    return host;
}

void HostProcess::kill() { TerminateProcess(process_, 1); }

// Both pipes are closed before the kill, so a host blocked on its request pipe sees it end; the
// wait then holds until the process has ended.
HostProcess::~HostProcess() {
    requests_.close();
    answers_.close();
    kill();
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
}

#else

namespace {

// The descriptors the host keeps: standard input, output and error, then
// its two pipe ends at fixed numbers.
constexpr int kHostRequests = 3;
constexpr int kHostAnswers = 4;
constexpr int kFirstFree = 5;

// Moves a descriptor to kFirstFree or above, close-on-exec, so that the
// host's file actions can place its pipes at 3 and 4 without overwriting it.
int moveAboveKept(int fd) {
    // Needed because pipe2 may return 3 or 4: with the request end at 4 and the answer end at 3,
    // dup2(4, 3) would overwrite the answer end before it could be copied to 4.
    const int raised = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFree);
    ::close(fd);
    return raised;
}

struct Descriptors {
    // Every descriptor still at zero or above at scope exit is closed, on error paths too.
    int items[4] = {-1, -1, -1, -1};
    ~Descriptors() {
        for (const int fd : items) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
};

}  // namespace

std::unique_ptr<HostProcess> HostProcess::start(const std::vector<std::string>& command,
                                                std::string& problem) {
    // 0, 1: the request pipe's reading and writing ends; 2, 3: the answer pipe's.
    Descriptors pipes;
    // O_CLOEXEC keeps these descriptors out of any other program the JVM starts; in the host, dup2
    // gives the copies at 3 and 4 without close-on-exec.
    if (pipe2(pipes.items, O_CLOEXEC) != 0 || pipe2(pipes.items + 2, O_CLOEXEC) != 0) {
        problem = std::string("pipe2 failed: ") + std::strerror(errno);
        return nullptr;
    }
    pipes.items[0] = moveAboveKept(pipes.items[0]);
    pipes.items[3] = moveAboveKept(pipes.items[3]);
    if (pipes.items[0] < 0 || pipes.items[3] < 0) {
        problem = std::string("fcntl failed: ") + std::strerror(errno);
        return nullptr;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input reads /dev/null, and standard output becomes a copy of standard error.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    posix_spawn_file_actions_adddup2(&actions, pipes.items[0], kHostRequests);
    posix_spawn_file_actions_adddup2(&actions, pipes.items[3], kHostAnswers);
    // Closes every descriptor from 5 upward in the child, including any the JVM left without
    // close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, kFirstFree);

    // The JVM blocks and handles signals for itself; the host starts with
    // none blocked and the usual dispositions.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t usual;
    sigemptyset(&usual);
    // These signals go back to their default action in the host, whatever the JVM set for them.
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2}) {
        sigaddset(&usual, signal);
    }
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &usual);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // A copy whose strings give the non-const char pointers the argument array needs.
    std::vector<std::string> words = command;
    words.insert(words.end(), {"--fds", std::to_string(kHostRequests), std::to_string(kHostAnswers)});
    std::vector<char*> arguments;
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawnp searches PATH when the program name has no slash, and returns an error number
    // rather than setting errno.
    const int failure = posix_spawnp(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) {
        problem = "cannot start " + command[0] + ": " + std::strerror(failure);
        return nullptr;
    }
    std::unique_ptr<HostProcess> host(new HostProcess());
    host->pid_ = pid;
    // pidfd_open may fail and give -1; the pid is kept either way.
    host->pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (host->pidfd_ >= 0) {
        fcntl(host->pidfd_, F_SETFD, FD_CLOEXEC);
    }
    host->requests_ = host::PipeEnd(pipes.items[1]);
    host->answers_ = host::PipeEnd(pipes.items[2]);
    host->answers_.watchProcess(pid, host->pidfd_);
    pipes.items[1] = pipes.items[2] = -1;
    return host;
}

// SIGKILL cannot be caught or ignored, so the host ends even when it does not read its pipes.
void HostProcess::kill() { ::kill(pid_, SIGKILL); }

HostProcess::~HostProcess() {
    requests_.close();
    answers_.close();
    kill();
    // waitpid is retried when a signal interrupts it; reaping the host leaves no zombie.
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The pidfd is closed only after the process has been reaped.
    if (pidfd_ >= 0) {
        ::close(pidfd_);
    }
}

#endif

}  // namespace rvx::remote
