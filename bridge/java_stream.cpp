// The Java output stream and the two calls that deliver a document's or a
// page's text to it.
#include "bridge/java_stream.h"

#include <algorithm>

#include "bridge/engine.h"
#include "bridge/engine_seam.h"
#include "bridge/field_caches.h"
#include "bridge/frame.h"

namespace rvx {

JavaOutStreamBuf::JavaOutStreamBuf(JNIEnv* env, jobject stream) : env_(env), stream_(stream) {
    emptyPutArea();
    const jclass cls = env->GetObjectClass(stream);
    write_ = env->GetMethodID(cls, "write", "([B)V");
    env->DeleteLocalRef(cls);
}

JavaOutStreamBuf::~JavaOutStreamBuf() { deliver(); }

void JavaOutStreamBuf::deliver() {
    const auto pending = static_cast<jsize>(pptr() - pbase());
    emptyPutArea();
    deliverBytes(buffer_, pending);
}

void JavaOutStreamBuf::deliverBytes(const char* bytes, jsize count) {
    // Bytes that arrive after a failed write are dropped: JNI allows no
    // further call then. Every JNI call that can raise while the buffer
    // lives is followed by a check that sets writeFailed_ (or, for the
    // lookup of write, leaves ready() false), so no exception is pending
    // otherwise and no further check is needed per delivery.
    if (count == 0 || !ready() || writeFailed_) {
        return;
    }
    const jbyteArray array = env_->NewByteArray(count);
    if (array == nullptr) {
        writeFailed_ = true;
        return;
    }
    env_->SetByteArrayRegion(array, 0, count, reinterpret_cast<const jbyte*>(bytes));
    env_->CallVoidMethod(stream_, write_, array);
    writeFailed_ = env_->ExceptionCheck();
    env_->DeleteLocalRef(array);
}

JavaOutStreamBuf::int_type JavaOutStreamBuf::overflow(int_type value) {
    deliver();
    if (traits_type::eq_int_type(value, traits_type::eof())) {
        return traits_type::not_eof(value);
    }
    const char byte = traits_type::to_char_type(value);
    *pptr() = byte;
    pbump(1);
    return traits_type::to_int_type(byte);
}

std::streamsize JavaOutStreamBuf::xsputn(const char* bytes, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        const auto stored = static_cast<int>(std::min<std::streamsize>(epptr() - pptr(), count - done));
        traits_type::copy(pptr(), bytes + done, static_cast<std::size_t>(stored));
        pbump(stored);
        done += stored;
        if (done == count) {
            break;
        }
        // The put area is full and another byte has arrived. While a whole
        // run and one more byte remain, the run goes out as overflow would
        // send it after copying it through the buffer.
        deliver();
        for (; count - done > kPutAreaBytes; done += kPutAreaBytes) {
            deliverBytes(bytes + done, static_cast<jsize>(kPutAreaBytes));
        }
    }
    return done;
}

// A Java stream cannot seek. Answering position 0 instead of failing is this
// buffer's contract: an engine that asks where it is gets 0, not an error.
JavaOutStreamBuf::pos_type JavaOutStreamBuf::seekpos(pos_type, std::ios_base::openmode) {
    return pos_type(off_type(0));
}

int JavaOutStreamBuf::sync() {
    deliver();
    return 0;
}

JavaOutStream::JavaOutStream(JNIEnv* env, jobject stream) : std::ostream(nullptr), buffer_(env, stream) {
    rdbuf(&buffer_);
}

namespace {

// Runs one stream call. The engine's text is flushed to Java before the call
// returns, so that a page call raises its engine error only after all text
// was delivered; when write has thrown, its exception is the one the caller
// receives. Returns nothing when the engine was not called.
template <typename EngineCall>
std::optional<std::int32_t> streamCall(JNIEnv* env, jbyteArray in, jobject stream, jobject info,
                                       EngineCall engineCall) {
    if (stream == nullptr) {
        throwNullArgument(env, "stream");
        return std::nullopt;
    }
    std::optional<std::int32_t> result;
    {
        NativeBuffer path = copyJavaBytes(env, in, "in");
        TextInfoRecV4 record{};  // cleared as in every text call
        if (!path || !readTextInfo(env, info, textInfoCacheV4(), record)) {
            return std::nullopt;
        }
        JavaOutStream out(env, stream);
        if (!out.ready()) {
            return std::nullopt;
        }
        result = engineCall(path.get(), &out, &record);
        path.reset();
        out.deliverPending();
    }
    return result;
}

}  // namespace
}  // namespace rvx

extern "C" {

JNIEXPORT jint JNICALL Java_quorvel_rvx_v4_RVXnativeV4_getTextStreamV4(JNIEnv* env, jclass, jbyteArray in,
                                                                       jobject stream, jobject info) {
    return rvx::streamCall(env, in, stream, info,
                           [env](const char* path, std::ostream* out, rvx::TextInfoRecV4* record) {
                               return rvx::engine::textStreamV4(env, path, out, record);
                           })
        .value_or(0);
}

JNIEXPORT jint JNICALL Java_quorvel_rvx_v4_RVXnativeV4_getPageTextStreamV4(JNIEnv* env, jclass, jbyteArray in,
                                                                           jobject stream, jobject info,
                                                                           jint page) {
    std::int32_t pageValue = page;
    const auto result = rvx::streamCall(
        env, in, stream, info, [&](const char* path, std::ostream* out, rvx::TextInfoRecV4* record) {
            return rvx::engine::pageTextStreamV4(env, path, out, record, &pageValue);
        });
    if (!result) {
        return 0;
    }
    if (env->ExceptionCheck()) {
        return *result;
    }
    return rvx::pageCallResult(env, rvx::kExceptionClassV4, *result, page, pageValue);
}

}  // extern "C"
