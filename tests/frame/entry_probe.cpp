// A program on one of the frame's entries. Two modules of its own report
// their start-up and shut-down on standard output, and its main function
// reports what it finds; the entry tests read the report. With
// RVX_PROBE_FAILING_START set, the first module fails to start.

#include <cstdio>
#include <cstdlib>

#include "frame/modules.h"
#include "frame/program.h"

namespace {

bool failingStart() { return std::getenv("RVX_PROBE_FAILING_START") != nullptr; }

bool firstModule(bool start) {
    const bool answer = !(start && failingStart());
    std::printf("%s 1%s\n", start ? "start" : "stop", answer ? "" : " failed");
    return answer;
}

bool lastModule(bool start) {
    std::printf("%s 5\n", start ? "start" : "stop");
    return true;
}

const RUZ::ModuleRegistration<1> first(firstModule);
const RUZ::ModuleRegistration<5> last(lastModule);

}  // namespace

int RUZ::programMain() {
    std::printf("main started=%d stopped=%d\n", modulesStarted, modulesStopped);
    std::printf("arguments");
    for (int i = 1; i < argumentCount; ++i) std::printf(" [%s]", argumentValues[i]);
    std::printf("\n");
#ifdef _WIN32
    std::printf("instance=%s previous=%s show=%d line=[%s]\n",
                instanceHandle == GetModuleHandleA(nullptr) ? "module" : "other",
                previousInstanceHandle ? "set" : "null", showCommand, commandLine ? commandLine : "(null)");
#endif
    return 7;
}
