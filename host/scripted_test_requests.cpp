// The test build of the host (rvxhost_scripted): the scripted engine's
// script arrives before a call and its report leaves after it, so that the
// bridge's tests script an engine in another process as they script one in
// their own.
#include <cstdint>

#include "engines/scripted/scripted_engine.h"
#include "host/test_requests.h"

namespace rvx::host {

bool testRequestsAccepted() { return true; }

bool applyTestScript(std::string_view script) {
    return scriptedLoadScript(script.data(), static_cast<std::int32_t>(script.size())) == 1;
}

std::string testReport() {
    std::string report(static_cast<std::size_t>(scriptedSaveReport(nullptr, 0)), '\0');
    scriptedSaveReport(report.data(), static_cast<std::int32_t>(report.size()));
    return report;
}

}  // namespace rvx::host
