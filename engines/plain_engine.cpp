// The sixteen exports of an engine built on plain_engine.h.
#include "engines/plain_engine.h"

namespace engine = rvx::plain_engine;

extern "C" {

// The record pointer goes to fileInformation unchanged and its code comes back as the export's
// result; nothing here checks in or info for null.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxFileInfoV3(const char* in, rvx::FileInfoRec* info) {
    return engine::fileInformation(in, info);
}

// Same body as rvxFileInfoV3, so the V3 and V4 entry points behave alike for every input.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxFileInfoV4(const char* in, rvx::FileInfoRec* info) {
    return engine::fileInformation(in, info);
}

// The text information parameter is unnamed and dropped, so whatever the caller puts there, null
// included, has no effect on the output file.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxTextV3(const char* in, const char* out, rvx::TextInfoRecV3*) {
    return engine::documentToFile(in, out);
}

// page passes through as the same pointer, so a page count the engine stores through it at page 0
// reaches the caller directly.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPageTextV3(const char* in, const char* out,
                                                          rvx::TextInfoRecV3*, std::int32_t* page) {
    return engine::pageToFile(in, out, page);
}

// The trailing password is dropped, which makes this identical to rvxTextV3; the engine never sees
// a password from here.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPwdTextV3(const char* in, const char* out, rvx::TextInfoRecV3*,
                                                         const char*) {
    return engine::documentToFile(in, out);
}

RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPwdPageTextV3(const char* in, const char* out,
                                                             rvx::TextInfoRecV3*, std::int32_t* page,
                                                             const char*) {
    return engine::pageToFile(in, out, page);
}

// The reserved pointer is ignored along with the text information, so V4 text export reduces to
// documentToFile just as the V3 one does.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxTextV4(const char* in, const char* out, rvx::TextInfoRecV4*,
                                                      void*) {
    return engine::documentToFile(in, out);
}

RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPageTextV4(const char* in, const char* out,
                                                          rvx::TextInfoRecV4*, std::int32_t* page, void*) {
    return engine::pageToFile(in, out, page);
}

RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPwdTextV4(const char* in, const char* out, rvx::TextInfoRecV4*,
                                                         const char*, void*) {
    return engine::documentToFile(in, out);
}

RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPwdPageTextV4(const char* in, const char* out,
                                                             rvx::TextInfoRecV4*, std::int32_t* page,
                                                             const char*, void*) {
    return engine::pageToFile(in, out, page);
}

// The text information and, in the Pwd forms, the password are discarded; all four property
// exports call properties with only in and props.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPropertyV3(const char* in, rvx::TextInfoRecV3*,
                                                          rvx::PropertyRec* props) {
    return engine::properties(in, props);
}

RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPropertyV4(const char* in, rvx::TextInfoRecV4*,
                                                          rvx::PropertyRec* props) {
    return engine::properties(in, props);
}

RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPwdPropertyV3(const char* in, rvx::TextInfoRecV3*,
                                                             rvx::PropertyRec* props, const char*) {
    return engine::properties(in, props);
}

RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPwdPropertyV4(const char* in, rvx::TextInfoRecV4*,
                                                             rvx::PropertyRec* props, const char*) {
    return engine::properties(in, props);
}

// out is a stream pointer handed on as it is; writing to and flushing it is left to
// documentToStream.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxTextStreamV4(const char* in, std::ostream* out,
                                                            rvx::TextInfoRecV4*, void*) {
    return engine::documentToStream(in, out);
}

// Like rvxPageTextV4 but into a stream: page still carries the page number in and, at page 0, the
// count out.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPageTextStreamV4(const char* in, std::ostream* out,
                                                                rvx::TextInfoRecV4*, std::int32_t* page,
                                                                void*) {
    return engine::pageToStream(in, out, page);
}

}  // extern "C"
