// The one place where the native methods reach the engine. Each function
// runs one engine operation with the call's arguments in native form and
// answers the engine's result, or nothing when the operation did not run
// and a Java exception is pending instead. The V4 operations receive their
// trailing null pointer here.
//
// Two flavours of rvxjava implement it over the same native methods:
// engine_import.cpp calls the engine that rvxjava imports, in the JVM's
// process; remote/remote_engine.cpp has an engine host process run each
// operation (host/protocol.h), so that rvxjava imports no engine at all.
#ifndef RVX_BRIDGE_ENGINE_SEAM_H
#define RVX_BRIDGE_ENGINE_SEAM_H

#include <jni.h>

#include <cstdint>
#include <optional>
#include <ostream>

#include "bridge/engine.h"

namespace rvx::engine {

using Result = std::optional<std::int32_t>;

Result fileInfoV3(JNIEnv* env, const char* in, FileInfoRec* info);
Result fileInfoV4(JNIEnv* env, const char* in, FileInfoRec* info);

Result textV3(JNIEnv* env, const char* in, const char* out, TextInfoRecV3* info);
Result pageTextV3(JNIEnv* env, const char* in, const char* out, TextInfoRecV3* info, std::int32_t* page);
Result pwdTextV3(JNIEnv* env, const char* in, const char* out, TextInfoRecV3* info, const char* pwd);
Result pwdPageTextV3(JNIEnv* env, const char* in, const char* out, TextInfoRecV3* info, std::int32_t* page,
                     const char* pwd);

Result textV4(JNIEnv* env, const char* in, const char* out, TextInfoRecV4* info);
Result pageTextV4(JNIEnv* env, const char* in, const char* out, TextInfoRecV4* info, std::int32_t* page);
Result pwdTextV4(JNIEnv* env, const char* in, const char* out, TextInfoRecV4* info, const char* pwd);
Result pwdPageTextV4(JNIEnv* env, const char* in, const char* out, TextInfoRecV4* info, std::int32_t* page,
                     const char* pwd);

Result propertyV3(JNIEnv* env, const char* in, TextInfoRecV3* info, PropertyRec* props);
Result propertyV4(JNIEnv* env, const char* in, TextInfoRecV4* info, PropertyRec* props);
Result pwdPropertyV3(JNIEnv* env, const char* in, TextInfoRecV3* info, PropertyRec* props, const char* pwd);
Result pwdPropertyV4(JNIEnv* env, const char* in, TextInfoRecV4* info, PropertyRec* props, const char* pwd);

Result textStreamV4(JNIEnv* env, const char* in, std::ostream* out, TextInfoRecV4* info);
Result pageTextStreamV4(JNIEnv* env, const char* in, std::ostream* out, TextInfoRecV4* info,
                        std::int32_t* page);

}  // namespace rvx::engine

#endif
