// Floors for the bridge's benchmarks: native methods of
// quorvel.rvx.bench.Floors that do the least a JNI method must do for the
// same job, written plainly, and the control of the stand-in engine.
#include <jni.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "bench/jvm/bench_engine.h"
#include "bench/jvm/stream_text.h"

namespace {

// GroupName, DefLangName, bBigEndian, Option, Option1, Size, Csv_c.
std::array<jfieldID, 7> infoFields{};

// Keeps a result the compiler would otherwise find unused.
void keep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

// The array's bytes and a NUL in a new heap buffer; null when it fails.
char* copyBytes(JNIEnv* env, jbyteArray array) {
    const jsize length = env->GetArrayLength(array);
    auto* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (copy == nullptr) return nullptr;
    env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(copy));
    if (env->ExceptionCheck()) {
        std::free(copy);
        return nullptr;
    }
    copy[length] = '\0';
    return copy;
}

// A byte[] field into a 256-byte field of the record, cut at 255 bytes.
bool readName(JNIEnv* env, jobject info, jfieldID field, char* target) {
    const auto array = static_cast<jbyteArray>(env->GetObjectField(info, field));
    const jsize length = array == nullptr ? 0 : std::min<jsize>(env->GetArrayLength(array), 255);
    if (length > 0) {
        env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(target));
        if (env->ExceptionCheck()) return false;
    }
    target[length] = '\0';
    return true;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_quorvel_rvx_bench_Floors_cacheInfoFields(JNIEnv* env, jclass, jclass info) {
    const std::array<std::pair<const char*, const char*>, 7> specs{{{"GroupName", "[B"},
                                                                    {"DefLangName", "[B"},
                                                                    {"bBigEndian", "I"},
                                                                    {"Option", "J"},
                                                                    {"Option1", "J"},
                                                                    {"Size", "J"},
                                                                    {"Csv_c", "I"}}};
    for (std::size_t i = 0; i < specs.size(); ++i) {
        infoFields[i] = env->GetFieldID(info, specs[i].first, specs[i].second);
        if (infoFields[i] == nullptr) return JNI_FALSE;
    }
    return JNI_TRUE;
}

JNIEXPORT jint JNICALL Java_quorvel_rvx_bench_Floors_emptyCall(JNIEnv*, jclass, jbyteArray, jbyteArray,
                                                               jobject) {
    return 0;
}

// Copies both paths into heap buffers and reads the seven fields into the
// engine's record, as a text call must before it calls the engine.
JNIEXPORT jint JNICALL Java_quorvel_rvx_bench_Floors_copyCall(JNIEnv* env, jclass, jbyteArray in,
                                                              jbyteArray out, jobject info) {
    char* inCopy = copyBytes(env, in);
    char* outCopy = inCopy == nullptr ? nullptr : copyBytes(env, out);
    rvx::TextInfoRecV4 record;
    if (outCopy != nullptr && readName(env, info, infoFields[0], record.groupName) &&
        readName(env, info, infoFields[1], record.defLangName)) {
        record.bigEndian = env->GetIntField(info, infoFields[2]);
        record.option = static_cast<std::int32_t>(env->GetLongField(info, infoFields[3]));
        record.option1 = static_cast<std::int32_t>(env->GetLongField(info, infoFields[4]));
        record.size = static_cast<std::int32_t>(env->GetLongField(info, infoFields[5]));
        record.csvC = static_cast<std::uint16_t>(env->GetIntField(info, infoFields[6]));
        keep(inCopy);
        keep(outCopy);
        keep(&record);
    }
    std::free(inCopy);
    std::free(outCopy);
    return 0;
}

// Hands `total` bytes of the stream text to stream.write([B)V in new arrays
// of the bridge's size.
JNIEXPORT void JNICALL Java_quorvel_rvx_bench_Floors_deliver(JNIEnv* env, jclass, jobject stream,
                                                             jlong total) {
    const jclass cls = env->GetObjectClass(stream);
    const jmethodID write = env->GetMethodID(cls, "write", "([B)V");
    env->DeleteLocalRef(cls);
    if (write == nullptr) return;
    const char* text = rvxbench::streamText();
    for (jlong done = 0; done < total;) {
        const auto n = static_cast<jsize>(
            std::min<jlong>(static_cast<jlong>(rvxbench::kStreamArrayBytes), total - done));
        const jbyteArray bytes = env->NewByteArray(n);
        if (bytes == nullptr) return;
        env->SetByteArrayRegion(bytes, 0, n,
                                reinterpret_cast<const jbyte*>(text + done % rvxbench::kStreamTextBytes));
        env->CallVoidMethod(stream, write, bytes);
        env->DeleteLocalRef(bytes);
        if (env->ExceptionCheck()) return;
        done += n;
    }
}

JNIEXPORT jboolean JNICALL Java_quorvel_rvx_bench_Floors_setEngineStream(JNIEnv*, jclass, jlong totalBytes,
                                                                         jint writeBytes) {
    return rvxBenchSetStream(totalBytes, writeBytes) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
