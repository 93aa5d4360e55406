// The in-process flavour of the seam: every operation goes straight to the
// engine that rvxjava imports.
#include "bridge/engine_seam.h"

namespace rvx::engine {

// The JNIEnv goes unused because the engine runs in this process and raises no Java exception; the
// engine's code converts into the result, which therefore always holds a value.
Result fileInfoV3(JNIEnv*, const char* in, FileInfoRec* info) { return rvxFileInfoV3(in, info); }

Result fileInfoV4(JNIEnv*, const char* in, FileInfoRec* info) { return rvxFileInfoV4(in, info); }

Result textV3(JNIEnv*, const char* in, const char* out, TextInfoRecV3* info) {
    return rvxTextV3(in, out, info);
}

Result pageTextV3(JNIEnv*, const char* in, const char* out, TextInfoRecV3* info, std::int32_t* page) {
    return rvxPageTextV3(in, out, info, page);
}

Result pwdTextV3(JNIEnv*, const char* in, const char* out, TextInfoRecV3* info, const char* pwd) {
    return rvxPwdTextV3(in, out, info, pwd);
}

Result pwdPageTextV3(JNIEnv*, const char* in, const char* out, TextInfoRecV3* info, std::int32_t* page,
                     const char* pwd) {
    return rvxPwdPageTextV3(in, out, info, page, pwd);
}

// The V4 wrappers supply the engine's trailing reserved argument as null, which keeps it out of
// the seam's signatures.
Result textV4(JNIEnv*, const char* in, const char* out, TextInfoRecV4* info) {
    return rvxTextV4(in, out, info, nullptr);
}

Result pageTextV4(JNIEnv*, const char* in, const char* out, TextInfoRecV4* info, std::int32_t* page) {
    return rvxPageTextV4(in, out, info, page, nullptr);
}

Result pwdTextV4(JNIEnv*, const char* in, const char* out, TextInfoRecV4* info, const char* pwd) {
    return rvxPwdTextV4(in, out, info, pwd, nullptr);
}

// page is forwarded as the caller's pointer, so the engine writes straight into the caller's
// variable.
Result pwdPageTextV4(JNIEnv*, const char* in, const char* out, TextInfoRecV4* info, std::int32_t* page,
                     const char* pwd) {
    return rvxPwdPageTextV4(in, out, info, page, pwd, nullptr);
}

// V3 property calls pass the record whose names point at the bridge's heap copies.
Result propertyV3(JNIEnv*, const char* in, TextInfoRecV3* info, PropertyRec* props) {
    return rvxPropertyV3(in, info, props);
}

Result propertyV4(JNIEnv*, const char* in, TextInfoRecV4* info, PropertyRec* props) {
    return rvxPropertyV4(in, info, props);
}

// pwd only needs to stay valid until the engine returns, since every pointer the engine receives
// is valid only during the call.
Result pwdPropertyV3(JNIEnv*, const char* in, TextInfoRecV3* info, PropertyRec* props, const char* pwd) {
    return rvxPwdPropertyV3(in, info, props, pwd);
}

Result pwdPropertyV4(JNIEnv*, const char* in, TextInfoRecV4* info, PropertyRec* props, const char* pwd) {
    return rvxPwdPropertyV4(in, info, props, pwd);
}

// The stream is handed over as is, and the engine writes into it during the call.
Result textStreamV4(JNIEnv*, const char* in, std::ostream* out, TextInfoRecV4* info) {
    return rvxTextStreamV4(in, out, info, nullptr);
}

Result pageTextStreamV4(JNIEnv*, const char* in, std::ostream* out, TextInfoRecV4* info, std::int32_t* page) {
    return rvxPageTextStreamV4(in, out, info, page, nullptr);
}

}  // namespace rvx::engine
