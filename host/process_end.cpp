#include "host/process_end.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace rvx::host {

void endProcess(int status) {
#ifdef _WIN32
    // No DLL detach notifications: the engine may be in the middle of a call.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));
#else
    _exit(status);
#endif
}

}  // namespace rvx::host
