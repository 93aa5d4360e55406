// The frame of the bridge and the eight calls that extract a document's text
// into an output file.
#include "bridge/frame.h"

#include <cstdarg>
#include <cstdio>

#include "bridge/engine_seam.h"
#include "bridge/field_caches.h"

namespace rvx {

// Formats the message into 256 bytes, so longer text is cut to 255 characters, and then raises
// classPath with it.
void throwJava(JNIEnv* env, const char* classPath, const char* format, ...) {
    char message[256];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    // When the class cannot be found, FindClass's own error stays pending in place of the intended
    // one.
    const jclass cls = env->FindClass(classPath);
    if (cls == nullptr) {
        return;
    }
    env->ThrowNew(cls, message);
    env->DeleteLocalRef(cls);
}

void throwNullArgument(JNIEnv* env, const char* parameter) {
    throwJava(env, "java/lang/NullPointerException", "%s must not be null", parameter);
}

void throwOutOfMemory(JNIEnv* env, const char* what) {
    throwJava(env, "java/lang/OutOfMemoryError", "cannot allocate %s", what);
}

// Returns a NUL-terminated heap copy of a byte[], or null with an exception pending; the extra
// byte turns an empty array into an empty string.
NativeBuffer copyJavaBytes(JNIEnv* env, jbyteArray array, const char* parameter) {
    if (array == nullptr) {
        throwNullArgument(env, parameter);
        return nullptr;
    }
    const jsize length = env->GetArrayLength(array);
    // A 12-byte path gets a 13-byte buffer whose last byte is the terminator.
    NativeBuffer copy(static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1)));
    if (!copy) {
        throwJava(env, "java/lang/OutOfMemoryError", "cannot allocate a native copy of %s", parameter);
        return nullptr;
    }
    env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(copy.get()));
    // Returning null leaves the exception from GetByteArrayRegion pending.
    if (env->ExceptionCheck()) {
        return nullptr;
    }
    copy[length] = '\0';
    return copy;
}

// Builds the exception through its (int) constructor so the Java side receives the engine code;
// any step that fails leaves its own JNI error pending instead.
void throwEngineError(JNIEnv* env, const char* exceptionClass, std::int32_t code) {
    const jclass cls = env->FindClass(exceptionClass);
    if (cls == nullptr) {
        return;
    }
    const jmethodID constructor = env->GetMethodID(cls, "<init>", "(I)V");
    if (constructor != nullptr) {
        const auto error = static_cast<jthrowable>(env->NewObject(cls, constructor, jint{code}));
        if (error != nullptr) {
            env->Throw(error);
            env->DeleteLocalRef(error);
        }
    }
    env->DeleteLocalRef(cls);
}

// For page calls the Java result is the engine's stored page when page 0 was requested and 0
// otherwise: a request for 0 with 12 stored answers 12, and a request for 5 answers 0. A nonzero
// engine result is thrown and also returned.
jint pageCallResult(JNIEnv* env, const char* exceptionClass, std::int32_t result, jint requestedPage,
                    std::int32_t storedPage) {
    if (result != 0) {
        throwEngineError(env, exceptionClass, result);
        return result;
    }
    return requestedPage == 0 ? storedPage : 0;
}

// Copies in, then out and pwd when the call takes them, and then reads info; each step stops at
// the first failure with its exception pending and leaves the later fields of args unfilled.
bool prepareCall(JNIEnv* env, Generation generation, const ByteArgs& arrays, jobject info,
                 BigEndianFlag bigEndian, CallArgs& args) {
    args.in = copyJavaBytes(env, arrays.in, "in");
    if (!args.in) {
        return false;
    }
    // An out or pwd array that is present but null raises NullPointerException through
    // copyJavaBytes.
    if (arrays.out && !(args.out = copyJavaBytes(env, *arrays.out, "out"))) {
        return false;
    }
    if (arrays.pwd && !(args.pwd = copyJavaBytes(env, *arrays.pwd, "pwd"))) {
        return false;
    }
    // The generation picks which class's field IDs are used to read info.
    const TextInfoCache& cache = generation == Generation::V3 ? textInfoCacheV3() : textInfoCacheV4();
    if (!readTextInfo(env, info, cache, args.info)) {
        return false;
    }
    // The override happens after readTextInfo, so it also reaches the V3 copy built below.
    if (bigEndian == BigEndianFlag::ForcedToOne) {
        args.info.bigEndian = 1;
    }
    // V4 calls use args.info directly; V3 calls also need the heap-backed copy, and a failed
    // allocation fails the call.
    return generation == Generation::V4 || makeTextInfoRecV3(env, args.info, args.infoV3);
}

}  // namespace rvx

using rvx::BigEndianFlag;
using rvx::ByteArgs;
using rvx::CallArgs;
using rvx::Generation;
namespace engine = rvx::engine;

extern "C" {

// value_or(0) makes the method answer 0 when callEngine yields no value.
JNIEXPORT jint JNICALL Java_quorvel_rvx_v3_RVXnativeV3_getTextV3(JNIEnv* env, jclass, jbyteArray in,
                                                                 jbyteArray out, jobject info) {
    return rvx::callEngine(env, Generation::V3, ByteArgs{in, out, std::nullopt}, info, BigEndianFlag::AsGiven,
                           [env](CallArgs& args) {
                               return engine::textV3(env, args.in.get(), args.out.get(), args.v3());
                           })
        .value_or(0);
}

JNIEXPORT jint JNICALL Java_quorvel_rvx_v3_RVXnativeV3_getPageTextV3(JNIEnv* env, jclass, jbyteArray in,
                                                                     jbyteArray out, jobject info,
                                                                     jint page) {
    // pageValue starts as the requested page and is captured by reference, so the engine's write
    // to it is still there for pageCallResult after the lambda returns.
    std::int32_t pageValue = page;
    const auto result = rvx::callEngine(env, Generation::V3, ByteArgs{in, out, std::nullopt}, info,
                                        BigEndianFlag::AsGiven, [&](CallArgs& args) {
                                            return engine::pageTextV3(env, args.in.get(), args.out.get(),
                                                                      args.v3(), &pageValue);
                                        });
    // An empty result answers 0 without consulting the page.
    return result ? rvx::pageCallResult(env, rvx::kExceptionClassV3, *result, page, pageValue) : 0;
}

JNIEXPORT jint JNICALL Java_quorvel_rvx_v3_RVXnativeV3_getPwdTextV3(JNIEnv* env, jclass, jbyteArray in,
                                                                    jbyteArray out, jobject info,
                                                                    jbyteArray pwd) {
    return rvx::callEngine(env, Generation::V3, ByteArgs{in, out, pwd}, info, BigEndianFlag::AsGiven,
                           [env](CallArgs& args) {
                               return engine::pwdTextV3(env, args.in.get(), args.out.get(), args.v3(),
                                                        args.pwd.get());
                           })
        .value_or(0);
}

// Java passes page before pwd, and the engine takes them in the same order.
JNIEXPORT jint JNICALL Java_quorvel_rvx_v3_RVXnativeV3_getPwdPageTextV3(JNIEnv* env, jclass, jbyteArray in,
                                                                        jbyteArray out, jobject info,
                                                                        jint page, jbyteArray pwd) {
    std::int32_t pageValue = page;
    const auto result = rvx::callEngine(
        env, Generation::V3, ByteArgs{in, out, pwd}, info, BigEndianFlag::AsGiven, [&](CallArgs& args) {
            return engine::pwdPageTextV3(env, args.in.get(), args.out.get(), args.v3(), &pageValue,
                                         args.pwd.get());
        });
    return result ? rvx::pageCallResult(env, rvx::kExceptionClassV3, *result, page, pageValue) : 0;
}

// V4 calls read info through the RVXTextInfoV4 field IDs and need no heap copy of the names.
JNIEXPORT jint JNICALL Java_quorvel_rvx_v4_RVXnativeV4_getTextV4(JNIEnv* env, jclass, jbyteArray in,
                                                                 jbyteArray out, jobject info) {
    return rvx::callEngine(env, Generation::V4, ByteArgs{in, out, std::nullopt}, info, BigEndianFlag::AsGiven,
                           [env](CallArgs& args) {
                               return engine::textV4(env, args.in.get(), args.out.get(), args.v4());
                           })
        .value_or(0);
}

JNIEXPORT jint JNICALL Java_quorvel_rvx_v4_RVXnativeV4_getPageTextV4(JNIEnv* env, jclass, jbyteArray in,
                                                                     jbyteArray out, jobject info,
                                                                     jint page) {
    std::int32_t pageValue = page;
    const auto result = rvx::callEngine(env, Generation::V4, ByteArgs{in, out, std::nullopt}, info,
                                        BigEndianFlag::AsGiven, [&](CallArgs& args) {
                                            return engine::pageTextV4(env, args.in.get(), args.out.get(),
                                                                      args.v4(), &pageValue);
                                        });
    // The page rule is the same as for V3, but engine errors raise the V4 exception class.
    return result ? rvx::pageCallResult(env, rvx::kExceptionClassV4, *result, page, pageValue) : 0;
}

JNIEXPORT jint JNICALL Java_quorvel_rvx_v4_RVXnativeV4_getPwdTextV4(JNIEnv* env, jclass, jbyteArray in,
                                                                    jbyteArray out, jobject info,
                                                                    jbyteArray pwd) {
    return rvx::callEngine(env, Generation::V4, ByteArgs{in, out, pwd}, info, BigEndianFlag::AsGiven,
                           [env](CallArgs& args) {
                               return engine::pwdTextV4(env, args.in.get(), args.out.get(), args.v4(),
                                                        args.pwd.get());
                           })
        .value_or(0);
}

// The engine writes pageValue only during callEngine, which runs before pageCallResult reads it.
JNIEXPORT jint JNICALL Java_quorvel_rvx_v4_RVXnativeV4_getPwdPageTextV4(JNIEnv* env, jclass, jbyteArray in,
                                                                        jbyteArray out, jobject info,
                                                                        jint page, jbyteArray pwd) {
    std::int32_t pageValue = page;
    const auto result = rvx::callEngine(
        env, Generation::V4, ByteArgs{in, out, pwd}, info, BigEndianFlag::AsGiven, [&](CallArgs& args) {
            return engine::pwdPageTextV4(env, args.in.get(), args.out.get(), args.v4(), &pageValue,
                                         args.pwd.get());
        });
    return result ? rvx::pageCallResult(env, rvx::kExceptionClassV4, *result, page, pageValue) : 0;
}

}  // extern "C"
