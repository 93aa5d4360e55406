/*
 * Runs probe programs built on the frame's console entry and, on Windows, its GUI entry as child
 * processes. Each run's whole standard output and exit code are compared with expected text.
 * runProgram starts a program with its output in a pipe and fills a Finished. check drives one
 * EntryCase, optionally setting RVX_PROBE_FAILING_START through FailingStart so the child inherits
 * it. The expected text fixes the order of module start-up lines, main's report and shut-down
 * lines.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace {

struct Finished {
    // The exit code stays -1 when the program could not be started or, on POSIX, did not exit
    // normally.
    int exitCode = -1;
    std::string output;
};

// While it lives, the probe programs see RVX_PROBE_FAILING_START.
class FailingStart {
public:
#ifdef _WIN32
    // A child started while this object lives inherits the variable from this process's
    // environment. A null value removes the variable again.
    FailingStart() { SetEnvironmentVariableA(name, "1"); }
    ~FailingStart() { SetEnvironmentVariableA(name, nullptr); }
#else
    FailingStart() { setenv(name, "1", 1); }
    ~FailingStart() { unsetenv(name); }
#endif
    FailingStart(const FailingStart&) = delete;
    FailingStart& operator=(const FailingStart&) = delete;

private:
    static constexpr const char* name = "RVX_PROBE_FAILING_START";
};

#ifdef _WIN32
// Runs `"program" arguments` with its standard output and error in a pipe and
// the given show command; fails the test when it does not end within a minute.
Finished runProgram(const std::string& program, const std::string& arguments, WORD show = SW_SHOWNORMAL) {
    Finished run;
    // The pipe handles are inheritable, so the child can receive the write end.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16)) {
        ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
        return run;
    }
    // Only the write end goes to the child; an inherited read end would be left open in the child.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    // Quoting keeps a program path with spaces as one token. CreateProcessA takes a writable
    // command line, hence `data()` of a non-const string.
    std::string line = "\"" + program + "\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL created =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // Once this process's copy of the write end is closed, the child holds the only one, so
    // ReadFile sees the end of the pipe when the child exits instead of blocking.
    CloseHandle(writeEnd);
    if (!created) {
        ADD_FAILURE() << "cannot start " << program << ": " << GetLastError();
        CloseHandle(readEnd);
        return run;
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << program << " did not end within a minute";
        // The exit code 99 then fails the check for 7.
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    run.exitCode = static_cast<int>(code);
    char block[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, block, sizeof block, &got, nullptr) && got > 0) run.output.append(block, got);
    // The C runtime writes text mode; compare lines without carriage returns.
    std::erase(run.output, '\r');
    CloseHandle(readEnd);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}
#else
Finished runProgram(const std::string& program, const std::string& arguments) {
    Finished run;
    // `timeout 60` ends a run that lasts longer than a minute. Quoting the path keeps it as one
    // word for the shell, and popen captures standard output only.
    const std::string command = "timeout 60 '" + program + "' " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) run.output.append(block, got);
    const int status = pclose(pipe);
    // WEXITSTATUS is meaningful only for a normal exit, so a killed program is reported as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
#endif

#ifdef _WIN32
// Under the console entry, the probe reports null for the previous instance, 0 for the show
// command and a null command line. Off Windows, it prints no such line.
constexpr const char* consoleValues = "instance=module previous=null show=0 line=[(null)]\n";
#else
constexpr const char* consoleValues = "";
#endif

// One run of an entry program: its arguments, whether its first module
// fails to start, and everything it must print. Every run ends with the main
// function's code, 7.
struct EntryCase {
    const char* what;
    const char* program;
    const char* arguments;
    bool failingStart;
    std::string output;
#ifdef _WIN32
    WORD show = SW_SHOWNORMAL;
#endif
};

void check(const EntryCase& entry) {
    SCOPED_TRACE(entry.what);
    // The variable exists only for a failing case and disappears when check returns, after the
    // child has ended.
    std::optional<FailingStart> failing;
    if (entry.failingStart) failing.emplace();
#ifdef _WIN32
    const Finished run = runProgram(entry.program, entry.arguments, entry.show);
#else
    const Finished run = runProgram(entry.program, entry.arguments);
#endif
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_EQ(run.output, entry.output);
}

TEST(ConsoleEntry, RunsTheModulesAroundTheMainFunctionAndReturnsItsCode) {
    // The quoted "beta gamma" reaches the probe as one argument. Stop lines follow main's report,
    // and main's code 7 becomes the exit code.
    check({"console entry", CONSOLE_PROBE, "alpha \"beta gamma\"", false,
           std::string("start 1\nstart 5\nmain started=1 stopped=0\narguments [alpha] [beta gamma]\n") +
               consoleValues + "stop 1\nstop 5\n"});
    // After a failed start-up the main function still runs, and shut-down
    // calls no module.
    check({"console entry, failing module", CONSOLE_PROBE, "", true,
           std::string("start 1 failed\nmain started=0 stopped=0\narguments\n") + consoleValues});
}

#ifdef _WIN32
TEST(GuiEntry, StoresItsValuesAndRunsTheModulesAroundTheMainFunction) {
    // show=7 is SW_SHOWMINNOACTIVE passed through STARTUPINFO, and show=1 below is the default
    // SW_SHOWNORMAL. The GUI entry reports no separate arguments, only the command line after the
    // program's name.
    check({"GUI entry", GUI_PROBE, "alpha \"beta gamma\"", false,
           "start 1\nstart 5\nmain started=1 stopped=0\narguments\n"
           "instance=module previous=null show=7 line=[alpha \"beta gamma\"]\nstop 1\nstop 5\n",
           SW_SHOWMINNOACTIVE});
    check({"GUI entry, failing module", GUI_PROBE, "x", true,
           "start 1 failed\nmain started=0 stopped=0\narguments\n"
           "instance=module previous=null show=1 line=[x]\n"});
}
#endif

}  // namespace
