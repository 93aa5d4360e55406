// The script and report of each thread, and the C control functions over
// them. Linked into the scripted engine, and on its own into the programs
// that script an engine in another process (the tests of the remote bridge),
// whose scripts travel to that engine through the bridge.
#include <cstring>

#include "engines/scripted/scripted_engine.h"

namespace scripted {

Script& script() {
    thread_local Script current;
    return current;
}

Report& report() {
    thread_local Report current;
    return current;
}

}  // namespace scripted

using scripted::script;

extern "C" {

void scriptedReset(void) {
    script() = scripted::Script{};
    scripted::report() = scripted::Report{};
}

void scriptedSetResult(std::int32_t result) { script().result = result; }

void scriptedSetStoredPage(std::int32_t page) {
    script().storePage = true;
    script().storedPage = page;
}

void scriptedSetText(const char* bytes, std::int32_t length, const std::int32_t* flushAfter,
                     std::int32_t flushCount) {
    script().text.assign(bytes, static_cast<std::size_t>(length));
    script().flushAfter.assign(flushAfter, flushAfter + flushCount);
}

void scriptedSetRecord(const void* bytes, std::int32_t length) {
    script().record.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

std::int32_t scriptedLastOperation(void) { return scripted::report().operation; }

std::int32_t scriptedCalls(void) { return scripted::report().calls; }

std::int32_t scriptedLastArgument(std::int32_t which, char* buffer, std::int32_t capacity) {
    const scripted::Report& current = scripted::report();
    const std::optional<std::string>* arguments[] = {&current.in, &current.out, &current.pwd};
    if (which < 0 || which > 2 || !*arguments[which]) {
        return -1;
    }
    const std::string& value = **arguments[which];
    if (value.size() > static_cast<std::size_t>(capacity)) {
        return -1;
    }
    std::memcpy(buffer, value.data(), value.size());
    return static_cast<std::int32_t>(value.size());
}

std::int32_t scriptedLastTextInfo(unsigned char* buffer) {
    const auto& info = scripted::report().textInfo;
    if (!info) {
        return 0;
    }
    std::memcpy(buffer, info->data(), info->size());
    return 1;
}

std::int32_t scriptedLastPageOnEntry(void) { return scripted::report().pageOnEntry.value_or(0); }

std::int32_t scriptedLastReservedWasNull(void) { return scripted::report().reservedWasNull; }

std::int32_t scriptedLastRecordWasZero(void) { return scripted::report().recordWasZero; }

std::int64_t scriptedLastTellp(void) { return scripted::report().tellp.value_or(0); }

std::int64_t scriptedLastSeekpos(void) { return scripted::report().seekpos.value_or(0); }

}  // extern "C"
