// The sixteen engine operations of the scripted stand-in engine. Script and
// report live in script_store.cpp.
#include "engines/scripted/scripted_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace scripted {
namespace {

// A null pointer becomes an empty optional, so the report tells an absent argument apart from an
// empty string.
std::optional<std::string> argument(const char* text) {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// Appends the value's raw bytes in the machine's own byte order and size.
template <typename Value>
void appendValue(std::string& bytes, Value value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Copies the whole record byte for byte, padding included, so the length is always sizeof the
// record.
std::string textInfoBytes(const rvx::TextInfoRecV4& info) {
    return std::string(reinterpret_cast<const char*>(&info), sizeof info);
}

// Each name buffer contributes all 256 bytes, including any after its terminator, and the scalar
// fields follow in the order listed without padding, so the length is fixed whatever the content.
std::string textInfoBytes(const rvx::TextInfoRecV3& info) {
    std::string bytes(info.groupName, 256);
    bytes.append(info.defLangName, 256);
    appendValue(bytes, info.bigEndian);
    appendValue(bytes, info.option);
    appendValue(bytes, info.option1);
    appendValue(bytes, info.size);
    appendValue(bytes, info.csvC);
    appendValue(bytes, info.reserved);
    return bytes;
}

// Starts the report of a new operation.
Report& begin(std::int32_t ordinal, const char* in) {
    // The call count survives the reset that clears everything else of the previous operation:
    // after three calls the fourth reports calls 4.
    Report& current = report();
    const std::int32_t calls = current.calls;
    current = Report{};
    current.operation = ordinal;
    current.calls = calls + 1;
    current.in = argument(in);
    return current;
}

template <typename Info>
Report& beginText(std::int32_t ordinal, const char* in, const char* out, const Info* info) {
    // out is recorded even when null, as an absent value, which is how the property operations
    // show they have no output path; info is stored only when non-null.
    Report& current = begin(ordinal, in);
    current.out = argument(out);
    if (info != nullptr) {
        current.textInfo = textInfoBytes(*info);
    }
    return current;
}

void handlePage(Report& current, std::int32_t* page) {
    // The caller's value is saved before it may be overwritten; page is dereferenced without a
    // null check, so every page operation needs a valid pointer.
    current.pageOnEntry = *page;
    if (script().storePage) {
        *page = script().storedPage;
    }
}

// Writes the scripted text into the output file, when there is text.
void writeOutputFile(const char* out) {
    const std::string& text = script().text;
    // Nothing is written and no file is created when the text is empty or there is no path; a file
    // that fails to open is skipped silently.
    if (text.empty() || out == nullptr || *out == '\0') {
        return;
    }
    // Mode wb truncates earlier content, so the file holds exactly the scripted text.
    if (std::FILE* file = std::fopen(out, "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

// Calls the protected overflow of a stream buffer, as a class derived from
// the standard stream buffer may.
struct OverflowCaller : std::streambuf {
    static int_type call(std::streambuf& buffer, int_type value) {
        // Taking &OverflowCaller::overflow inside a derived class yields a pointer to the
        // std::streambuf member, which may then be applied to any buffer; the call is virtual, so
        // it reaches that buffer's own overflow.
        return (buffer.*(&OverflowCaller::overflow))(value);
    }
};

// Empties the stream at a flush point: by flushing it, or by handing its
// buffer end-of-file, whose answer end-of-file would fail the stream.
void emptyStream(std::ostream* out) {
    if (!script().flushWithEndOfFile) {
        out->flush();
        return;
    }
    using Traits = std::ostream::traits_type;
    // overflow(eof) asks the buffer to drain without adding a character; an eof answer means
    // failure, so the stream is marked bad as a failed write would mark it.
    if (Traits::eq_int_type(OverflowCaller::call(*out->rdbuf(), Traits::eof()), Traits::eof())) {
        out->setstate(std::ios_base::badbit);
    }
}

// Writes the scripted text into the stream, emptying it after each scripted
// byte count, then asks the stream for its position and to move.
void writeStream(Report& current, std::ostream* out) {
    // For text abcdefgh and points 3, 3 and 20: bytes 0 to 3 are written and the stream emptied,
    // the second 3 writes nothing but empties again, 20 is clamped to 8 so the rest is written and
    // emptied, and the final write adds nothing.
    const std::string& text = script().text;
    std::size_t written = 0;
    for (const std::int32_t flushPoint : script().flushAfter) {
        const auto end = std::min(text.size(), static_cast<std::size_t>(flushPoint));
        if (end > written) {
            out->write(text.data() + written, static_cast<std::streamsize>(end - written));
            written = end;
        }
        emptyStream(out);
    }
    // Whatever follows the last point, or the whole text when there are no points, goes out with
    // no emptying afterwards.
    out->write(text.data() + written, static_cast<std::streamsize>(text.size() - written));
    // tellp answers -1 once the stream has failed, for instance after emptyStream set badbit, and
    // the stream skips writes from then on.
    current.tellp = static_cast<std::int64_t>(out->tellp());
    // pubseekpos goes straight to the buffer, bypassing the stream's state, and whatever it
    // answers, -1 included, is stored.
    current.seekpos = static_cast<std::int64_t>(out->rdbuf()->pubseekpos(7, std::ios_base::out));
    // Set only after both answers are taken, so it marks that the whole stream write ran to its
    // end.
    current.streamTextWritten = true;
}

template <typename Record>
void fillRecord(Report& current, Record* record) {
    // Whether the record held only zeros is judged before the copy; record is dereferenced without
    // a null check.
    const auto* bytes = reinterpret_cast<unsigned char*>(record);
    current.recordWasZero =
        std::all_of(bytes, bytes + sizeof *record, [](unsigned char byte) { return byte == 0; });
    const std::string& scripted = script().record;
    // At most sizeof the record is copied: a shorter scripted record leaves the remaining bytes as
    // the caller had them, a longer one is cut off.
    std::memcpy(record, scripted.data(), std::min(scripted.size(), sizeof *record));
}

}  // namespace
}  // namespace scripted

using scripted::begin;
using scripted::beginText;
using scripted::script;

extern "C" {

// Each export reports its own ordinal, 301 to 307 for V3, 401 to 407 for V4 and 420 and 421 for
// streams, and returns the scripted result whatever happened to the file or record.
std::int32_t RVX_ENGINE_CALL rvxFileInfoV3(const char* in, rvx::FileInfoRec* info) {
    scripted::fillRecord(begin(301, in), info);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxFileInfoV4(const char* in, rvx::FileInfoRec* info) {
    scripted::fillRecord(begin(401, in), info);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxTextV3(const char* in, const char* out, rvx::TextInfoRecV3* info) {
    beginText(302, in, out, info);
    scripted::writeOutputFile(out);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxPageTextV3(const char* in, const char* out, rvx::TextInfoRecV3* info,
                                           std::int32_t* page) {
    // The page is handled on the fresh report from beginText; handling it before would lose
    // pageOnEntry to the reset in begin.
    scripted::handlePage(beginText(303, in, out, info), page);
    scripted::writeOutputFile(out);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxPwdTextV3(const char* in, const char* out, rvx::TextInfoRecV3* info,
                                          const char* pwd) {
    beginText(305, in, out, info).pwd = scripted::argument(pwd);
    scripted::writeOutputFile(out);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxPwdPageTextV3(const char* in, const char* out, rvx::TextInfoRecV3* info,
                                              std::int32_t* page, const char* pwd) {
    scripted::Report& current = beginText(306, in, out, info);
    current.pwd = scripted::argument(pwd);
    scripted::handlePage(current, page);
    scripted::writeOutputFile(out);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxTextV4(const char* in, const char* out, rvx::TextInfoRecV4* info,
                                       void* reserved) {
    // Only whether reserved was null is recorded, never what it points to.
    beginText(402, in, out, info).reservedWasNull = reserved == nullptr;
    scripted::writeOutputFile(out);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxPageTextV4(const char* in, const char* out, rvx::TextInfoRecV4* info,
                                           std::int32_t* page, void* reserved) {
    scripted::Report& current = beginText(403, in, out, info);
    current.reservedWasNull = reserved == nullptr;
    scripted::handlePage(current, page);
    scripted::writeOutputFile(out);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxPwdTextV4(const char* in, const char* out, rvx::TextInfoRecV4* info,
                                          const char* pwd, void* reserved) {
    scripted::Report& current = beginText(405, in, out, info);
    current.pwd = scripted::argument(pwd);
    current.reservedWasNull = reserved == nullptr;
    scripted::writeOutputFile(out);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxPwdPageTextV4(const char* in, const char* out, rvx::TextInfoRecV4* info,
                                              std::int32_t* page, const char* pwd, void* reserved) {
    scripted::Report& current = beginText(406, in, out, info);
    current.pwd = scripted::argument(pwd);
    current.reservedWasNull = reserved == nullptr;
    scripted::handlePage(current, page);
    scripted::writeOutputFile(out);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxPropertyV3(const char* in, rvx::TextInfoRecV3* info,
                                           rvx::PropertyRec* props) {
    // nullptr as out leaves the report's out absent, since property operations have no output
    // path.
    scripted::fillRecord(beginText(304, in, nullptr, info), props);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxPropertyV4(const char* in, rvx::TextInfoRecV4* info,
                                           rvx::PropertyRec* props) {
    scripted::fillRecord(beginText(404, in, nullptr, info), props);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxPwdPropertyV3(const char* in, rvx::TextInfoRecV3* info,
                                              rvx::PropertyRec* props, const char* pwd) {
    scripted::Report& current = beginText(307, in, nullptr, info);
    current.pwd = scripted::argument(pwd);
    scripted::fillRecord(current, props);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxPwdPropertyV4(const char* in, rvx::TextInfoRecV4* info,
                                              rvx::PropertyRec* props, const char* pwd) {
    scripted::Report& current = beginText(407, in, nullptr, info);
    current.pwd = scripted::argument(pwd);
    scripted::fillRecord(current, props);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxTextStreamV4(const char* in, std::ostream* out, rvx::TextInfoRecV4* info,
                                             void* reserved) {
    // A stream is not a path, so out stays absent in the report; the stream itself is dereferenced
    // by writeStream without a null check.
    scripted::Report& current = beginText(420, in, nullptr, info);
    current.reservedWasNull = reserved == nullptr;
    scripted::writeStream(current, out);
    return script().result;
}

std::int32_t RVX_ENGINE_CALL rvxPageTextStreamV4(const char* in, std::ostream* out, rvx::TextInfoRecV4* info,
                                                 std::int32_t* page, void* reserved) {
    scripted::Report& current = beginText(421, in, nullptr, info);
    current.reservedWasNull = reserved == nullptr;
    // The page value is stored before any text reaches the stream.
    scripted::handlePage(current, page);
    scripted::writeStream(current, out);
    return script().result;
}

}  // extern "C"
