// The bridge's requests, one frame at a time, and the watch on the request
// pipe: when the bridge closes it (or dies), the host ends at once, also
// while the engine is busy with a call, since a host hung in the engine
// would otherwise never notice.
#ifndef RVX_HOST_REQUEST_SOURCE_H
#define RVX_HOST_REQUEST_SOURCE_H

#include <memory>
#include <string>
#include <string_view>

#include "host/pipe.h"
#include "host/protocol.h"

namespace rvx::host {

class RequestSource {
public:
    explicit RequestSource(PipeEnd requests);
    ~RequestSource();
    RequestSource(const RequestSource&) = delete;
    RequestSource& operator=(const RequestSource&) = delete;

    // Starts the watch.
    void start();

    // The next request; its payload stays valid until the next call. Ends
    // the process when the pipe has ended. Returns false with the reason in
    // `problem` when the bytes are not a frame the host may receive.
    bool next(Kind& kind, std::string_view& payload, std::string& problem);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rvx::host

#endif
