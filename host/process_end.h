// Ending the host's process at once, from any thread, also while the engine
// is in the middle of a call on another one.
#ifndef RVX_HOST_PROCESS_END_H
#define RVX_HOST_PROCESS_END_H

namespace rvx::host {

// Exit statuses of the host.
inline constexpr int kExitBridgeGone = 0;  // the request pipe ended
inline constexpr int kExitRefused = 2;     // a request was refused, or the command line
inline constexpr int kExitPipeFailed = 3;  // the answer pipe broke

[[noreturn]] void endProcess(int status);

}  // namespace rvx::host

#endif
