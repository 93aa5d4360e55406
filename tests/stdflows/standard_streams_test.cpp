// The standard flows in a real program: the probe runs as a child process
// with its standard input from bytes of the test and its standard output and
// error captured apart.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace {

using rvxtest::ChildRun;
using rvxtest::runChild;

// What the probe's next module writes around every run.
const std::string moduleStarted = "next module started with 12 standard flows\n";
const std::string moduleStopped = "next module stopped with 0 standard flows\n";
const std::string errorAfterShutDown = "standard error after shut-down\n";

ChildRun runProbe(const std::string& job, const std::string& input = {}) {
    ChildRun run = runChild(STDFLOWS_PROBE, {job}, input);
    EXPECT_EQ(run.failure, "");
    EXPECT_FALSE(run.timedOut);
    return run;
}

// The bytes of `text` with each unit widened to `width` bytes, low byte first.
std::string widened(const std::string& text, std::size_t width) {
    std::string bytes;
    for (char c : text) {
        bytes += c;
        bytes.append(width - 1, '\0');
    }
    return bytes;
}

TEST(StandardStreams, WritersReachTheirStreamsAroundTheMainFunctionAndNothingIsLost) {
    const ChildRun run = runProbe("write");
    EXPECT_EQ(run.exitCode, 3);
    // The standard flows exist when the next module starts and are gone
    // when it stops; the runtime's streams still take its output then.
    EXPECT_EQ(run.output, moduleStarted + "plain text\nformatted has 9 units\n" + widened("w16\n", 2) +
                              widened("32\n", 4) + "last line before return\n" + moduleStopped);
    EXPECT_EQ(run.errors, "to standard error\n" + widened("e\n", 2) + widened("e32\n", 4) +
                              "last error line\n" + errorAfterShutDown);
}

// Standard input whose byte i is i modulo 251, so that every position of a
// short stretch tells where it came from.
std::string patternedInput(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// What the probe's readers report on patternedInput(n): the 8-bit reader
// takes the first 16384 bytes or all there are; the 16-bit reader reads from
// there, a trailing odd byte consumed and lost; the 32-bit reader sees
// nothing.
std::string expectedReport(std::size_t n) {
    if (n == 0) return "reader8: end of flow\nreader16: 0 units\nreader32: 0 units\n";
    const std::size_t taken = std::min<std::size_t>(n, 16384);
    std::string report = "reader8: first 0, " + std::to_string(taken - 1) + " waiting\n";
    const std::size_t units = (n - taken) / 2;
    report += "reader16: " + std::to_string(units) + " units";
    if (units != 0) {
        const auto unitAt = [](std::size_t byte) {
            char text[16];
            std::snprintf(text, sizeof text, "%x", unsigned(byte % 251 + 256 * ((byte + 1) % 251)));
            return std::string(text);
        };
        report += ", first " + unitAt(taken) + ", last " + unitAt(taken + 2 * (units - 1));
    }
    return report + "\nreader32: 0 units\n";
}

TEST(StandardStreams, EachReaderReadsAheadOnItsOwn) {
    for (std::size_t n : {0u, 1u, 100u, 16383u, 16384u, 16385u, 16389u, 20000u, 70001u}) {
        SCOPED_TRACE("standard input of " + std::to_string(n) + " bytes");
        const ChildRun run = runProbe("read", patternedInput(n));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, moduleStarted + expectedReport(n) + moduleStopped);
        EXPECT_EQ(run.errors, errorAfterShutDown);
    }
}

}  // namespace
