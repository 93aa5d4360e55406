// How the tests of the remote flavour script the scripted engine in a test
// build of the host. A test program that scripts the engine on its own side
// (the Java tests' scripted-engine library, the fake-JVM test programs)
// defines the data symbol rvxRemoteTestHooks, visible to the process's
// symbol lookup. When a host greets with kFeatureTestRequests and the
// symbol exists, each call sends the calling thread's script as a
// TestScript before the Call and hands the TestReport that follows the
// answer back through report. The shipped host refuses test requests, and
// nothing looks for the symbol unless a host offers them.
#ifndef RVX_BRIDGE_REMOTE_TEST_HOOKS_H
#define RVX_BRIDGE_REMOTE_TEST_HOOKS_H

#include <cstddef>

extern "C" {

struct RvxRemoteTestHooks {
    // The calling thread's script for its next call; the bytes stay valid
    // until the thread asks again.
    const char* (*script)(std::size_t* length);
    // The report of the call just made by the calling thread.
    void (*report)(const char* bytes, std::size_t length);
};

}  // extern "C"

// The name under which the bridge looks the hooks up.
inline constexpr const char* kRvxRemoteTestHooksSymbol = "rvxRemoteTestHooks";

#endif
