// A stand-in for the engine rvx_txif for the bridge's benchmarks: every
// operation returns 0 at once, except that the two stream operations first
// write the text that rvxBenchSetStream asked for.
#ifndef RVX_BENCH_JVM_BENCH_ENGINE_H
#define RVX_BENCH_JVM_BENCH_ENGINE_H

#include <cstdint>

#include "bridge/engine.h"

extern "C" {

// The stream operations write totalBytes bytes of the stream text in
// ostream::write calls of writeBytes bytes each, which must divide
// kStreamTextBytes. Returns false, changing nothing, when it does not.
RVX_ENGINE_API bool rvxBenchSetStream(std::int64_t totalBytes, std::int32_t writeBytes);

}  // extern "C"

#endif
