// The scripted engine's control for a program whose engine runs in a test
// build of the host, behind the remote flavour of the bridge: the script
// and report of each thread live here (script_store.cpp), and the bridge
// carries the script to the host before each call and the report back after
// it through the hooks below (bridge/remote/test_hooks.h).
#include <string>

#include "bridge/remote/test_hooks.h"
#include "engines/scripted/script_codec.h"
#include "engines/scripted/scripted_engine.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace {

const char* threadScript(std::size_t* length) {
    thread_local std::string bytes;
    bytes = scripted::encodeScript(scripted::script());
    *length = bytes.size();
    return bytes.data();
}

// The host counts the calls it served; this thread counts its own.
void threadReport(const char* bytes, std::size_t length) {
    scripted::Report received;
    if (!scripted::decodeReport(std::string_view(bytes, length), received)) {
        received = scripted::Report{};
        received.operation = -1;  // no operation has this ordinal: the tests see it
    }
    received.calls = scripted::report().calls + 1;
    scripted::report() = std::move(received);
}

}  // namespace

extern "C" RVX_SCRIPTED_API const RvxRemoteTestHooks rvxRemoteTestHooks{threadScript, threadReport};

#ifndef _WIN32
namespace {

// A JVM loads a library with its symbols kept local; the bridge looks the
// hooks up among the process's global symbols, so the library makes its
// own symbols global once it is loaded.
const bool madeGlobal = [] {
    Dl_info self{};
    return dladdr(&rvxRemoteTestHooks, &self) != 0 && self.dli_fname != nullptr &&
           dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL) != nullptr;
}();

}  // namespace
#endif
