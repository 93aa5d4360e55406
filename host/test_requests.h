// The requests that only a test build of the host takes: the script of the
// scripted test engine before a call, and its report after it. The shipped
// host (no_test_requests.cpp) takes none and refuses them.
#ifndef RVX_HOST_TEST_REQUESTS_H
#define RVX_HOST_TEST_REQUESTS_H

#include <string>
#include <string_view>

namespace rvx::host {

bool testRequestsAccepted();

// Makes the next calls of this thread follow the script; false when the
// bytes are not a script.
bool applyTestScript(std::string_view script);

// The report of the last call of this thread.
std::string testReport();

}  // namespace rvx::host

#endif
