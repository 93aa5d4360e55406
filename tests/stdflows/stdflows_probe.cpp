// A console program on the frame's entry that uses the standard flows as
// programs do, through their pointers only; the standard-stream tests run it
// and compare what it writes. Its first argument chooses the job:
//   write  writes through writers of every width to both output streams,
//          the last texts right before its main function returns (code 3);
//   read   reads one unit through the 8-bit reader and the rest of standard
//          input through the 16-bit and then the 32-bit reader, and reports.
// A module of its own in the next slot reports how many standard flows exist
// when it starts and when it stops, after the standard flows have stopped,
// writing then with the runtime's own calls.

#include <cstdio>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "frame/modules.h"
#include "frame/program.h"
#include "ruz/base/stdflows.h"

namespace {

using namespace RUZ;

int existingStandardFlows() {
    const void* pointers[] = {stdinFlow,      stdoutFlow,    stderrFlow,     stdinReader8,
                              stdinReader16,  stdinReader32, stdoutWriter8,  stdoutWriter16,
                              stdoutWriter32, stderrWriter8, stderrWriter16, stderrWriter32};
    int count = 0;
    for (const void* p : pointers) count += p != nullptr;
    return count;
}

bool reportingModule(bool start) {
    if (start) {
        stdoutWriter8->printf("next module started with %d standard flows\n", existingStandardFlows());
    } else {
        std::printf("next module stopped with %d standard flows\n", existingStandardFlows());
        std::fputs("standard error after shut-down\n", stderr);
    }
    return true;
}

const ModuleRegistration<standardFlowsSlot + 1> reporting(reportingModule);

// A 0-ended text of units of T with the values of the bytes of `text`.
template <class T>
std::vector<T> units(const char* text) {
    std::vector<T> result(text, text + std::strlen(text));
    result.push_back(0);
    return result;
}

int writeEverywhere() {
    stdoutWriter8->printf("plain text\n");
    stdoutWriter8->printf("%s has %d units\n", "formatted", 9);
    stderrWriter8->write("to standard error\n");
    stdoutWriter16->write(units<unsigned short>("w16\n").data());
    stdoutWriter32->printf(units<ULong>("%d\n").data(), 32);
    stderrWriter16->printf(units<unsigned short>("%c\n").data(), 'e');
    stderrWriter32->write(units<ULong>("e32\n").data());
    stdoutWriter8->write("last line before return\n");
    stderrWriter8->write("last error line\n");
    return 3;
}

// Reads units of T until the end of standard input and reports them.
template <class T>
void readRest(TextReader<T>& reader, int bits) {
    unsigned count = 0;
    ULong first = 0;
    ULong last = 0;
    try {
        for (;; ++count) {
            last = reader.readUnit();
            if (count == 0) first = last;
        }
    } catch (const IOException& e) {
        if (e.code != IOException::EndOfFlow) throw;
    }
    stdoutWriter8->printf("reader%d: %u units", bits, count);
    if (count != 0) stdoutWriter8->printf(", first %x, last %x", unsigned(first), unsigned(last));
    stdoutWriter8->write("\n");
}

int readAll() {
    try {
        const char first = stdinReader8->readUnit();
        stdoutWriter8->printf("reader8: first %x, %u waiting\n", unsigned(static_cast<unsigned char>(first)),
                              stdinReader8->pushedBackCount());
    } catch (const IOException& e) {
        if (e.code != IOException::EndOfFlow) throw;
        stdoutWriter8->write("reader8: end of flow\n");
    }
    readRest(*stdinReader16, 16);
    readRest(*stdinReader32, 32);
    return 0;
}

}  // namespace

int RUZ::programMain() {
#ifdef _WIN32
    // The wide flows move units' bytes, which text mode would change.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    const char* job = argumentCount > 1 ? argumentValues[1] : "";
    if (std::strcmp(job, "write") == 0) return writeEverywhere();
    if (std::strcmp(job, "read") == 0) return readAll();
    stderrWriter8->printf("unknown job '%s'\n", job);
    return 2;
}
