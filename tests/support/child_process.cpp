/*
 * Runs a program as a child process with its standard input fed from a byte string and its
 * standard output and standard error captured separately. runChild writes the input to a temporary
 * file, and runIn starts the program with its three standard streams redirected to the RunFiles
 * paths. runIn then waits up to a timeout and records the exit code, a timeout or a failure text
 * in the ChildRun. Afterwards runChild reads both output files back, and RunFiles deletes all
 * three files when runChild returns. On Windows the child is started with CreateProcess and
 * inherited handles; elsewhere it uses fork, dup2 and execv, and the parent polls waitpid.
 */
#include "tests/support/child_process.h"

#include <chrono>
#include <cstdio>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace rvxtest {
namespace {

// The three files of one run, removed again when it ends.
class RunFiles {
public:
    RunFiles() {
        // The process id keeps names apart between test processes, and the counter keeps them
        // apart between runs of one process; for example, the third run in process 4242 uses
        // child-4242-3.in, .out and .err in the current directory.
        static int runs = 0;
#ifdef _WIN32
        const unsigned long process = GetCurrentProcessId();
#else
        const unsigned long process = static_cast<unsigned long>(getpid());
#endif
        const std::string stem = "child-" + std::to_string(process) + "-" + std::to_string(++runs);
        input = stem + ".in";
        output = stem + ".out";
        errors = stem + ".err";
    }
    ~RunFiles() {
        // Removes all three paths whether or not the run created them; a path that does not exist
        // simply fails to be removed.
        for (const std::string* path : {&input, &output, &errors}) std::remove(path->c_str());
    }
    // Copying is disabled because each copy's destructor would remove the same files.
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;

    std::string input;
    std::string output;
    std::string errors;
};

#ifdef _WIN32
// One argument as the runtime's command-line parser reads it back.
std::string quoted(const std::string& argument) {
    // Backslashes are held back until the next character shows how many are needed: they are
    // doubled and one more is added only before a quote, and they stay as they are elsewhere. For
    // example, a\"b becomes "a\\\"b".
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, '\\');
    return text + "\"";
}

HANDLE openInherited(const std::string& path, bool write) {
    // The handles are inheritable so that the child receives them, because CreateProcessA is
    // called with inheritance on; output files are created or truncated, and the input file must
    // already exist.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inheritable, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void runIn(const RunFiles& files, const std::string& program, const std::vector<std::string>& arguments,
           int timeoutSeconds, ChildRun& run) {
    std::string line = quoted(program);
    for (const std::string& argument : arguments) line += " " + quoted(argument);
    const HANDLE in = openInherited(files.input, false);
    const HANDLE out = openInherited(files.output, true);
    const HANDLE err = openInherited(files.errors, true);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // The process is started only when all three files opened.
    const bool handles =
        in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE;
    const bool created = handles && CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                                   nullptr, &startup, &process);
    // The parent closes its own copies whether or not the start succeeded; the child keeps the
    // copies it inherited.
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!created) {
        run.failure = "cannot start " + program + ": error " + std::to_string(GetLastError());
        return;
    }
    // After a timeout the child is killed with code 99 and waited for, so the output files are
    // complete before they are read back; exitCode keeps its default then.
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeoutSeconds) * 1000) != WAIT_OBJECT_0) {
        run.timedOut = true;
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, INFINITE);
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.exitCode = static_cast<int>(code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
#else
void runIn(const RunFiles& files, const std::string& program, const std::vector<std::string>& arguments,
           int timeoutSeconds, ChildRun& run) {
    // The argument vector is built before fork: program path first, then the arguments, then a
    // null entry that execv requires.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        run.failure = "cannot fork";
        return;
    }
    if (child == 0) {
        const int in = open(files.input.c_str(), O_RDONLY);
        const int out = open(files.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(files.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // In the child, 126 means redirection failed and 127 means execv returned. _exit skips the
        // stdio flushes and exit handlers of the copied parent state.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // Polls without blocking every 5 ms until the deadline, because waitpid itself has no timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            kill(child, SIGKILL);
            // Reaps the killed child so it is not left behind; exitCode stays at its default.
            waitpid(child, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Only a normal exit sets exitCode; a child ended by a signal leaves it at its default.
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    // Exit code 127 is read as a failed execv, so a program that itself exits with 127 is also
    // reported as unable to run.
    if (run.exitCode == 127) run.failure = "cannot run " + program;
}
#endif

}  // namespace

std::string readFileBytes(const std::string& path) {
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened yields empty bytes rather than an error.
    if (file == nullptr) return bytes;
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    std::fclose(file);
    return bytes;
}

bool writeFileBytes(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The result of fclose is checked as well, because buffered write errors can surface only when
    // the file is closed.
    return std::fclose(file) == 0 && written;
}

ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& input, int timeoutSeconds) {
    ChildRun run;
    const RunFiles files;
    // The input file is written even when it is empty, because the child opens it as existing and
    // read-only.
    if (!writeFileBytes(files.input, input)) {
        run.failure = "cannot write " + files.input;
        return run;
    }
    runIn(files, program, arguments, timeoutSeconds, run);
    // Both outputs are read even after a failure or a timeout; a file that was never created reads
    // as empty.
    run.output = readFileBytes(files.output);
    run.errors = readFileBytes(files.errors);
    return run;
}

}  // namespace rvxtest
