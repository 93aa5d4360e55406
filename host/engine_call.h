// One engine operation as a Call request asks for it: the request read from
// its payload, and the operation run on the engine bound by this program.
#ifndef RVX_HOST_ENGINE_CALL_H
#define RVX_HOST_ENGINE_CALL_H

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "bridge/engine.h"
#include "host/protocol.h"

namespace rvx::host {

struct CallRequest {
    const Operation* operation = nullptr;
    std::int32_t page = 0;
    TextInfoRecV4 textInfo{};
    // The argument bytes; c_str() adds the NUL the engine reads up to.
    std::string in;
    std::string out;
    std::string pwd;
};

// Reads a Call payload. Returns an empty string, or why the payload is not
// one: an unknown operation, sizes that do not add up to the payload, an
// argument the operation does not take.
std::string readCall(std::string_view payload, CallRequest& request);

struct CallOutcome {
    std::int32_t result = 0;
    std::int32_t page = 0;
    std::string record;  // the filled record, for the operations that fill one
};

// Runs the operation. The record to fill starts cleared, as in the bridge;
// the stream operations write into `stream`.
CallOutcome runCall(const CallRequest& request, std::ostream* stream);

}  // namespace rvx::host

#endif
