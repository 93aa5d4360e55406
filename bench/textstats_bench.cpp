// The console example textstats on 100 MiB beside `wc` counting lines, words
// and characters in the C locale (`LC_ALL=C wc -l -w -m FILE`), each run as a
// child process on a file named on its command line, its output discarded.
// The figure is the child's CPU time, user and system, from wait4.
//
// Two texts: ordinary text (a licence text of 35 kB with 1036 distinct
// words, repeated) and the benchmarks' file of random words (9.8 million
// distinct words), where the word table outgrows the caches.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "bench/line_file.h"

namespace {

const char* const licenceText = "/usr/share/common-licenses/GPL-3";

std::int64_t sizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? std::int64_t{info.st_size} : -1;
}

// The licence text repeated to at least kLineFileBytes bytes, generated in
// the data folder on first use.
const std::string& ordinaryText() {
    static const std::string path = [] {
        const std::string p = rvxbench::outputFile("licence-100MiB.txt");
        if (sizeOf(p) >= rvxbench::kLineFileBytes) return p;
        rvxbench::FilePtr in(std::fopen(licenceText, "rb"));
        if (!in) throw std::runtime_error(std::string("cannot read ") + licenceText);
        std::vector<char> text(1 << 20);
        text.resize(std::fread(text.data(), 1, text.size(), in.get()));
        if (text.empty()) throw std::runtime_error(std::string("empty: ") + licenceText);
        const std::string partial = p + ".partial";
        rvxbench::FilePtr out(std::fopen(partial.c_str(), "wb"));
        if (!out) throw std::runtime_error("cannot create " + partial);
        for (std::int64_t written = 0; written < rvxbench::kLineFileBytes;
             written += std::int64_t(text.size())) {
            if (std::fwrite(text.data(), 1, text.size(), out.get()) != text.size()) {
                throw std::runtime_error("cannot write " + partial);
            }
        }
        if (std::fclose(out.release()) != 0 || std::rename(partial.c_str(), p.c_str()) != 0) {
            throw std::runtime_error("cannot complete " + p);
        }
        return p;
    }();
    return path;
}

// Runs the command with standard output to /dev/null; the CPU time of the
// child in seconds, or a negative value when it could not run or failed.
double childSeconds(const std::vector<std::string>& command, bool cLocale) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(126);
        if (cLocale) setenv("LC_ALL", "C", 1);
        std::vector<char*> argv;
        for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One benchmark: the command on the file, once per iteration.
void runCommand(benchmark::State& state, const std::vector<std::string>& command,
                const std::string& (*file)(), bool cLocale) {
    std::vector<std::string> full = command;
    try {
        full.push_back(file());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        const double seconds = childSeconds(full, cLocale);
        if (seconds < 0) {
            state.SkipWithError(("failed: " + full.front()).c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * sizeOf(full.back()));
}

struct Input {
    const char* caseName;
    const std::string& (*file)();
    const char* goal;
};

[[maybe_unused]] const bool registered = [] {
    const Input inputs[] = {
        {"textstats on ordinary text (100 MiB)", ordinaryText, ">=1.0"},
        {"textstats on random words (100 MiB, 9.8 million distinct)", rvxbench::lineFile, ""},
    };
    for (const Input& input : inputs) {
        const std::string caseName = input.caseName;
        const auto file = input.file;
        rvxbench::addOurs(caseName, "textstats FILE", [file](benchmark::State& state) {
            runCommand(state, {RVX_TEXTSTATS}, file, false);
        })->UseManualTime();
        rvxbench::addPeer(
            caseName, "LC_ALL=C wc -l -w -m FILE",
            [file](benchmark::State& state) {
                runCommand(state, {"wc", "-l", "-w", "-m"}, file, true);
            },
            input.goal)
            ->UseManualTime();
    }
    return true;
}();

}  // namespace
