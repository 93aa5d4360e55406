// The main of every Google Benchmark program here. It turns the protocol of
// scripts/bench into Google Benchmark's flags:
//   --quick      one short repetition of each benchmark, a smoke run;
//   (default)    nine repetitions of each, interleaved in random order so
//                that a slow spell of the shared machine hits every
//                contender alike; scripts/bench takes their medians;
//   --out=FILE   the results as JSON in FILE.
// Google Benchmark's own flags given after these take precedence.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    bool quick = false;
    std::vector<std::string> protocol;
    std::vector<std::string> passed;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--quick") {
            quick = true;
        } else if (arg.starts_with("--out=")) {
            protocol.push_back("--benchmark_out=" + std::string(arg.substr(6)));
            protocol.emplace_back("--benchmark_out_format=json");
        } else {
            passed.emplace_back(arg);
        }
    }
    if (quick) {
        protocol.emplace_back("--benchmark_min_time=0.002");
        protocol.emplace_back("--benchmark_repetitions=1");
    } else {
        protocol.emplace_back("--benchmark_min_time=0.3");
        protocol.emplace_back("--benchmark_repetitions=9");
        protocol.emplace_back("--benchmark_enable_random_interleaving=true");
    }

    std::vector<char*> args{argv[0]};
    for (std::string& arg : protocol) args.push_back(arg.data());
    for (std::string& arg : passed) args.push_back(arg.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
