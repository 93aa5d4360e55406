// The host's work: greet the bridge, then serve one request after another
// until the bridge goes away.
#ifndef RVX_HOST_SERVER_H
#define RVX_HOST_SERVER_H

#include "host/pipe.h"

namespace rvx::host {

[[noreturn]] void serve(PipeEnd requests, PipeEnd answers);

}  // namespace rvx::host

#endif
