// Files that the file benchmarks read and write, in the build tree.
#ifndef RVX_BENCH_LINE_FILE_H
#define RVX_BENCH_LINE_FILE_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace rvxbench {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Size of the text file that the input benchmarks read.
inline constexpr std::int64_t kLineFileBytes = std::int64_t{100} << 20;

// The path of a text file of at least kLineFileBytes bytes in lines of 40 to
// 120 bytes (80 on average), each ending with a line feed. The file is
// generated on first use and kept for later runs. Throws
// std::runtime_error when it cannot be written.
const std::string& lineFile();

// Units of the wide line files: the first kWideLineFileUnits bytes of
// lineFile(), cut after a line feed.
inline constexpr std::int64_t kWideLineFileUnits = std::int64_t{32} << 20;

// The path of a file holding the text of the first kWideLineFileUnits bytes
// of lineFile(), each byte widened to a unit of `unitBytes` (2 or 4) bytes in
// host order. Generated on first use and kept, as lineFile() is.
const std::string& wideLineFile(unsigned unitBytes);

// A path in the same folder for the output benchmarks to write to.
std::string outputFile(const std::string& name);

}  // namespace rvxbench

#endif
