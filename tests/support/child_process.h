// Runs a program as a child process for tests that look at a whole program:
// its standard input comes from given bytes, its standard output and error
// are captured apart, and a child that does not end in time is killed.
#ifndef RVX_TESTS_SUPPORT_CHILD_PROCESS_H
#define RVX_TESTS_SUPPORT_CHILD_PROCESS_H

#include <string>
#include <vector>

namespace rvxtest {

struct ChildRun {
    // The child's exit status; -1 when it could not be started or did not
    // end normally.
    int exitCode = -1;
    bool timedOut = false;
    std::string output;
    std::string errors;
    // Why the child could not be run; empty when it ran.
    std::string failure;
};

// Runs `program` with `arguments` (each passed as one argument), `input` on
// its standard input, and its standard output and error in files of the
// current folder, which are read back and removed. Kills the child after
// `timeoutSeconds`.
ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& input = {}, int timeoutSeconds = 60);

// The whole content of a file as bytes; empty when it cannot be read.
std::string readFileBytes(const std::string& path);

// Writes `bytes` to a new file; false when it cannot.
bool writeFileBytes(const std::string& path, const std::string& bytes);

}  // namespace rvxtest

#endif
