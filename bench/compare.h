// Registration of benchmarks that compare our code with its peers.
//
// A case is one job done several ways. Its contenders run in the same
// program, so they share the run's conditions: ours (one or more) and the
// peers, which are what a user would use instead or a floor of our own.
// scripts/bench prints, for every case, each of ours against each peer with
// the ratio of their figures. The figure is the counter bytes_per_second
// (state.SetBytesProcessed) or items_per_second (state.SetItemsProcessed)
// when the benchmark sets it, otherwise its CPU time per iteration.
//
// The roles travel in the benchmark's name, "CASE;ours;LABEL" or
// "CASE;peer;LABEL;GOAL", so that any program writing Google Benchmark's
// JSON can take part. A goal is a bound on the ratio ours/peer such as
// ">=0.9"; scripts/bench says whether the run met it.
#ifndef RVX_BENCH_COMPARE_H
#define RVX_BENCH_COMPARE_H

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace rvxbench {

template <typename Fn>
benchmark::internal::Benchmark* addOurs(const std::string& caseName, const std::string& label, Fn&& fn) {
    return benchmark::RegisterBenchmark((caseName + ";ours;" + label).c_str(), std::forward<Fn>(fn));
}

template <typename Fn>
benchmark::internal::Benchmark* addPeer(const std::string& caseName, const std::string& label, Fn&& fn,
                                        const std::string& goal = "") {
    std::string name = caseName + ";peer;" + label;
    if (!goal.empty()) {
        name += ";" + goal;
    }
    return benchmark::RegisterBenchmark(name.c_str(), std::forward<Fn>(fn));
}

}  // namespace rvxbench

#endif
