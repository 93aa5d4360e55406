/*
 * Turns a Call payload into a CallRequest and runs it on the engine. readCall checks the payload's
 * layout and the arguments the operation takes before it copies the text info and the strings into
 * the request. runCall picks the engine entry point by ordinal and hands it local copies of the
 * text info, in V3 or V4 form, and of the page. It returns the result, the filled record's raw
 * bytes and, for operations that take a page, the page the engine left.
 */
#include "host/engine_call.h"

#include <cstring>
#include <memory>

#include "host/wire.h"

namespace rvx::host {

// The wire sizes must equal the struct sizes, since the memcpy into textInfo and recordBytes move
// exactly sizeof the record.
static_assert(sizeof(TextInfoRecV4) == kTextInfoBytes);
static_assert(sizeof(FileInfoRec) == kFileInfoBytes);
static_assert(sizeof(PropertyRec) == kPropertyBytes);

std::string readCall(std::string_view payload, CallRequest& request) {
    PayloadReader reader(payload);
    std::int32_t ordinal = 0;
    std::string_view textInfo;
    std::string_view in;
    std::string_view out;
    std::string_view pwd;
    // Every read must succeed in this order and atEnd must then hold, so trailing bytes refuse the
    // payload as surely as missing ones.
    if (!reader.i32(ordinal) || !reader.i32(request.page) || !reader.bytes(kTextInfoBytes, textInfo) ||
        !reader.block(in) || !reader.block(out) || !reader.block(pwd) || !reader.atEnd()) {
        return "a Call whose sizes do not add up to its " + std::to_string(payload.size()) + " bytes";
    }
    request.operation = findOperation(ordinal);
    if (request.operation == nullptr) {
        return "a Call of operation " + std::to_string(ordinal) + ", which the engine lacks";
    }
    // An operation without kOut, kPwd or kPage accepts that argument only empty or zero; a page of
    // 1 to an operation without kPage, for example, is refused.
    const unsigned arguments = request.operation->arguments;
    if ((!(arguments & kOut) && !out.empty()) || (!(arguments & kPwd) && !pwd.empty()) ||
        (!(arguments & kPage) && request.page != 0)) {
        return "a Call of operation " + std::to_string(ordinal) +
               " with an argument the operation does not take";
    }
    // Reached only when every check has passed; textInfo holds exactly kTextInfoBytes bytes here.
    std::memcpy(&request.textInfo, textInfo.data(), kTextInfoBytes);
    request.in.assign(in);
    request.out.assign(out);
    request.pwd.assign(pwd);
    return {};
}

namespace {

// The V3 record with its two 256-byte name buffers, built from the V4
// layout as the in-process bridge builds it.
struct TextInfoV3 {
    // Copies the name arrays into this object's own buffers and points the record at them. The
    // record is therefore valid only while this object lives, and a copy of the object would still
    // point into the original's buffers.
    explicit TextInfoV3(const TextInfoRecV4& source) {
        std::memcpy(groupName, source.groupName, sizeof groupName);
        std::memcpy(defLangName, source.defLangName, sizeof defLangName);
        record.groupName = groupName;
        record.defLangName = defLangName;
        record.bigEndian = source.bigEndian;
        record.option = source.option;
        record.option1 = source.option1;
        record.size = source.size;
        record.csvC = source.csvC;
    }

    char groupName[256];
    char defLangName[256];
    TextInfoRecV3 record{};
};

template <typename Record>
std::string recordBytes(const Record& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

}  // namespace

CallOutcome runCall(const CallRequest& request, std::ostream* stream) {
    CallOutcome outcome;
    // These pointers stay valid as long as request lives, which covers the whole engine call.
    const char* in = request.in.c_str();
    const char* out = request.out.c_str();
    const char* pwd = request.pwd.c_str();
    // Local copies: whatever the engine writes into info, infoV3 or page does not reach the
    // request.
    TextInfoRecV4 info = request.textInfo;
    TextInfoV3 infoV3(request.textInfo);
    std::int32_t page = request.page;

    switch (request.operation->ordinal) {
        case 301:
        case 401: {
            // Value-initialized, so the engine fills a cleared record.
            FileInfoRec record{};
            outcome.result =
                request.operation->ordinal == 301 ? rvxFileInfoV3(in, &record) : rvxFileInfoV4(in, &record);
            outcome.record = recordBytes(record);
            break;
        }
        case 302:
            outcome.result = rvxTextV3(in, out, &infoV3.record);
            break;
        case 303:
            outcome.result = rvxPageTextV3(in, out, &infoV3.record, &page);
            break;
        case 305:
            outcome.result = rvxPwdTextV3(in, out, &infoV3.record, pwd);
            break;
        case 306:
            outcome.result = rvxPwdPageTextV3(in, out, &infoV3.record, &page, pwd);
            break;
        case 402:
            outcome.result = rvxTextV4(in, out, &info, nullptr);
            break;
        case 403:
            outcome.result = rvxPageTextV4(in, out, &info, &page, nullptr);
            break;
        case 405:
            outcome.result = rvxPwdTextV4(in, out, &info, pwd, nullptr);
            break;
        case 406:
            outcome.result = rvxPwdPageTextV4(in, out, &info, &page, pwd, nullptr);
            break;
        case 304:
        case 307:
        case 404:
        case 407: {
            // 27 KB: on the heap rather than on the stack of a small thread.
            const auto record = std::make_unique<PropertyRec>();
            // make_unique value-initializes, so this record also starts cleared.
            switch (request.operation->ordinal) {
                case 304:
                    outcome.result = rvxPropertyV3(in, &infoV3.record, record.get());
                    break;
                case 307:
                    outcome.result = rvxPwdPropertyV3(in, &infoV3.record, record.get(), pwd);
                    break;
                case 404:
                    outcome.result = rvxPropertyV4(in, &info, record.get());
                    break;
                default:
                    outcome.result = rvxPwdPropertyV4(in, &info, record.get(), pwd);
                    break;
            }
            outcome.record = recordBytes(*record);
            break;
        }
        case 420:
            // Only these two ordinals read stream; the other operations never touch it.
            outcome.result = rvxTextStreamV4(in, stream, &info, nullptr);
            break;
        case 421:
            outcome.result = rvxPageTextStreamV4(in, stream, &info, &page, nullptr);
            break;
    }
    // Operations without kPage report page 0, the CallOutcome default, whatever their local copy
    // holds.
    if (request.operation->arguments & kPage) {
        outcome.page = page;
    }
    return outcome;
}

}  // namespace rvx::host
