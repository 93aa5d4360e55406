/*
 * Finds or builds the data files the benchmarks read, in the folder RVX_BENCH_DATA_DIR names.
 * lineFile() makes a text of at least 100 MiB from a fixed-seed generator, and wideLineFile()
 * widens a prefix of that text, so it calls lineFile() first. Each generator writes to a
 * ".partial" file and renames it only after a full write and a successful close, so an interrupted
 * run leaves nothing under the final name. Each path is worked out once per process, in a
 * function-local static.
 */
#include "bench/line_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace rvxbench {
namespace {

std::int64_t sizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? std::int64_t{info.st_size} : -1;
}

// Lines of lower-case words of 1 to 9 letters. The same generator and seed
// give the same file on every machine.
void generate(const std::string& path) {
    const std::string partial = path + ".partial";
    FilePtr file(std::fopen(partial.c_str(), "wb"));
    if (!file) throw std::runtime_error("cannot create " + partial);
    // A xorshift state of zero would stay zero and make every draw zero, so the seed must be
    // non-zero.
    std::uint32_t state = 0x2545F491u;
    auto next = [&state](std::uint32_t bound) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % bound;
    };
    std::vector<char> chunk;
    std::int64_t written = 0;
    while (written < kLineFileBytes) {
        chunk.clear();
        // Whole lines are added until the chunk holds at least 1 MiB, so the last chunk can carry
        // the file a little past kLineFileBytes.
        while (chunk.size() < (1u << 20)) {
            // 39 to 119 letters and spaces plus the line feed give lines of 40 to 120 bytes; for
            // example, next(81) = 41 gives 80.
            const std::size_t lineEnd = chunk.size() + 39 + next(81);  // the line feed follows
            while (chunk.size() < lineEnd) {
                const std::size_t wordEnd = chunk.size() + 1 + next(9);
                // A word that would pass lineEnd is cut there.
                while (chunk.size() < wordEnd && chunk.size() < lineEnd) {
                    chunk.push_back(static_cast<char>('a' + next(26)));
                }
                if (chunk.size() < lineEnd) chunk.push_back(' ');
            }
            chunk.push_back('\n');
        }
        if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) {
            throw std::runtime_error("cannot write " + partial);
        }
        written += static_cast<std::int64_t>(chunk.size());
    }
    // release() hands the stream to fclose so that FilePtr does not close it a second time.
    if (std::fclose(file.release()) != 0 || std::rename(partial.c_str(), path.c_str()) != 0) {
        throw std::runtime_error("cannot complete " + path);
    }
}

// Widens each byte of the first kWideLineFileUnits bytes of lineFile(), up
// to the last line feed among them, to a unit of type Unit in host order.
template <typename Unit>
void generateWide(const std::string& path) {
    FilePtr narrow(std::fopen(lineFile().c_str(), "rb"));
    if (!narrow) throw std::runtime_error("cannot open " + lineFile());
    std::vector<char> text(static_cast<std::size_t>(kWideLineFileUnits));
    text.resize(std::fread(text.data(), 1, text.size(), narrow.get()));
    while (!text.empty() && text.back() != '\n') text.pop_back();
    const std::string partial = path + ".partial";
    FilePtr file(std::fopen(partial.c_str(), "wb"));
    if (!file) throw std::runtime_error("cannot create " + partial);
    std::vector<Unit> chunk;
    for (std::size_t start = 0; start < text.size(); start += chunk.size()) {
        chunk.assign(text.begin() + static_cast<std::ptrdiff_t>(start),
                     text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), start + (1u << 20))));
        if (std::fwrite(chunk.data(), sizeof(Unit), chunk.size(), file.get()) != chunk.size()) {
            throw std::runtime_error("cannot write " + partial);
        }
    }
    if (std::fclose(file.release()) != 0 || std::rename(partial.c_str(), path.c_str()) != 0) {
        throw std::runtime_error("cannot complete " + path);
    }
}

}  // namespace

const std::string& lineFile() {
    static const std::string path = [] {
        std::string p = outputFile("lines-100MiB.txt");
        // A missing file (-1) or a short one is generated again.
        if (sizeOf(p) < kLineFileBytes) generate(p);
        return p;
    }();
    return path;
}

const std::string& wideLineFile(unsigned unitBytes) {
    static const std::string units16 = [] {
        std::string p = outputFile("lines-32Mi-units16.bin");
        // Only a missing file is regenerated here; its size is not checked.
        if (sizeOf(p) < 0) generateWide<std::uint16_t>(p);
        return p;
    }();
    // Any width other than 2 gives the 32-bit file.
    if (unitBytes == 2) return units16;
    static const std::string units32 = [] {
        std::string p = outputFile("lines-32Mi-units32.bin");
        if (sizeOf(p) < 0) generateWide<std::uint32_t>(p);
        return p;
    }();
    return units32;
}

std::string outputFile(const std::string& name) { return std::string(RVX_BENCH_DATA_DIR) + "/" + name; }

}  // namespace rvxbench
