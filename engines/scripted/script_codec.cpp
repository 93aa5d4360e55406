/*
 * Turns a Script or Report into a byte string with the wire helpers of host/wire.h, reads one back
 * with PayloadReader, and gives C callers loading of the thread's script and saving of its report.
 * Each decoder reads fields in exactly the order its encoder appends them, so a field added on one
 * side must go at the same place on the other. An optional value always takes a presence flag plus
 * a value, empty or zero when absent, so the layout never depends on which fields are set.
 * Decoding fails on a flag other than 0 or 1, on short input, or on bytes left over.
 */
#include "engines/scripted/script_codec.h"

#include <cstring>

#include "host/wire.h"

namespace scripted {
namespace {

using rvx::host::appendBlock;
using rvx::host::appendI32;
using rvx::host::appendU32;
using rvx::host::PayloadReader;

void appendOptional(std::string& out, const std::optional<std::string>& value) {
    appendU32(out, value ? 1 : 0);
    appendBlock(out, value.value_or(std::string()));
}

// Splits the value into its low and high 32 bits, low first; 2^32 + 5, for example, is written as
// 5 then 1.
void appendI64(std::string& out, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    appendU32(out, static_cast<std::uint32_t>(bits));
    appendU32(out, static_cast<std::uint32_t>(bits >> 32));
}

void appendOptional(std::string& out, const std::optional<std::int64_t>& value) {
    appendU32(out, value ? 1 : 0);
    appendI64(out, value.value_or(0));
}

// Only 0 and 1 are accepted, so any other value makes the whole decode fail instead of reading as
// true.
bool readFlag(PayloadReader& reader, bool& flag) {
    std::uint32_t value = 0;
    if (!reader.u32(value) || value > 1) {
        return false;
    }
    flag = value == 1;
    return true;
}

bool readI64(PayloadReader& reader, std::int64_t& value) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!reader.u32(low) || !reader.u32(high)) {
        return false;
    }
    // Reverses appendI64: low 5 and high 1 give 2^32 + 5, and all bits set give -1 through the
    // signed cast.
    value = static_cast<std::int64_t>(std::uint64_t{high} << 32 | low);
    return true;
}

bool readOptional(PayloadReader& reader, std::optional<std::string>& value) {
    bool present = false;
    std::string_view bytes;
    if (!readFlag(reader, present) || !reader.block(bytes)) {
        return false;
    }
    // The block is read even when the flag says absent, matching appendOptional, which always
    // writes one.
    value = present ? std::optional<std::string>(bytes) : std::nullopt;
    return true;
}

bool readOptional(PayloadReader& reader, std::optional<std::int64_t>& value) {
    bool present = false;
    std::int64_t number = 0;
    if (!readFlag(reader, present) || !readI64(reader, number)) {
        return false;
    }
    value = present ? std::optional<std::int64_t>(number) : std::nullopt;
    return true;
}

}  // namespace

std::string encodeScript(const Script& script) {
    std::string out;
    appendI32(out, script.result);
    appendU32(out, script.storePage ? 1 : 0);
    appendI32(out, script.storedPage);
    appendBlock(out, script.text);
    appendU32(out, static_cast<std::uint32_t>(script.flushAfter.size()));
    for (const std::int32_t point : script.flushAfter) {
        appendI32(out, point);
    }
    appendU32(out, script.flushWithEndOfFile ? 1 : 0);
    appendBlock(out, script.record);
    return out;
}

bool decodeScript(std::string_view bytes, Script& script) {
    PayloadReader reader(bytes);
    std::string_view text;
    std::string_view record;
    std::uint32_t points = 0;
    // Each point takes at least four bytes, so a count above a quarter of the input cannot be met;
    // for 40 bytes at most 10 pass, and the check runs before resize so a bad count never sizes
    // the vector.
    if (!reader.i32(script.result) || !readFlag(reader, script.storePage) || !reader.i32(script.storedPage) ||
        !reader.block(text) || !reader.u32(points) || points > bytes.size() / 4) {
        return false;
    }
    script.text.assign(text);
    script.flushAfter.resize(points);
    for (std::int32_t& point : script.flushAfter) {
        if (!reader.i32(point)) {
            return false;
        }
    }
    if (!readFlag(reader, script.flushWithEndOfFile) || !reader.block(record) || !reader.atEnd()) {
        return false;
    }
    script.record.assign(record);
    return true;
}

std::string encodeReport(const Report& report) {
    std::string out;
    appendI32(out, report.operation);
    appendI32(out, report.calls);
    appendOptional(out, report.in);
    appendOptional(out, report.out);
    appendOptional(out, report.pwd);
    appendOptional(out, report.textInfo);
    // pageOnEntry is written inline as a flag and a 32-bit value, with 0 when absent, and read
    // back the same way.
    appendU32(out, report.pageOnEntry ? 1 : 0);
    appendI32(out, report.pageOnEntry.value_or(0));
    appendU32(out, report.reservedWasNull ? 1 : 0);
    appendU32(out, report.recordWasZero ? 1 : 0);
    appendOptional(out, report.tellp);
    appendOptional(out, report.seekpos);
    appendU32(out, report.streamTextWritten ? 1 : 0);
    return out;
}

bool decodeReport(std::string_view bytes, Report& report) {
    PayloadReader reader(bytes);
    bool hasPage = false;
    std::int32_t page = 0;
    if (!reader.i32(report.operation) || !reader.i32(report.calls) || !readOptional(reader, report.in) ||
        !readOptional(reader, report.out) || !readOptional(reader, report.pwd) ||
        !readOptional(reader, report.textInfo) || !readFlag(reader, hasPage) || !reader.i32(page) ||
        !readFlag(reader, report.reservedWasNull) || !readFlag(reader, report.recordWasZero) ||
        !readOptional(reader, report.tellp) || !readOptional(reader, report.seekpos) ||
        !readFlag(reader, report.streamTextWritten) || !reader.atEnd()) {
        return false;
    }
    report.pageOnEntry = hasPage ? std::optional<std::int32_t>(page) : std::nullopt;
    return true;
}

}  // namespace scripted

extern "C" {

std::int32_t scriptedLoadScript(const char* bytes, std::int32_t length) {
    scripted::Script loaded;
    // A negative length is rejected before its conversion to size_t, and decoding goes into a
    // local so the thread's script changes only when the whole input decodes.
    if (length < 0 ||
        !scripted::decodeScript(std::string_view(bytes, static_cast<std::size_t>(length)), loaded)) {
        return 0;
    }
    scripted::script() = std::move(loaded);
    return 1;
}

std::int32_t scriptedSaveReport(char* buffer, std::int32_t capacity) {
    const std::string bytes = scripted::encodeReport(scripted::report());
    const auto length = static_cast<std::int32_t>(bytes.size());
    // The length is returned either way, so a caller can ask with too little capacity, learn the
    // size, and call again with a large enough buffer.
    if (length <= capacity) {
        std::memcpy(buffer, bytes.data(), bytes.size());
    }
    return length;
}

}  // extern "C"
