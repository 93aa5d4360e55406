// The shipped host: no test requests.
#include "host/test_requests.h"

namespace rvx::host {

bool testRequestsAccepted() { return false; }

bool applyTestScript(std::string_view) { return false; }

std::string testReport() { return {}; }

}  // namespace rvx::host
