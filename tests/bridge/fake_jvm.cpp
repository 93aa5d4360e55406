#include "fake_jvm.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace fakejvm {
namespace {

// Set by the Jvm constructor and read by Jvm::of, so the most recently constructed Jvm serves
// every JNIEnv.
Jvm* current = nullptr;

Object* asObject(jobject ref) { return reinterpret_cast<Object*>(ref); }
Class* asClass(jclass ref) { return reinterpret_cast<Class*>(ref); }
Member* asMember(jfieldID id) { return reinterpret_cast<Member*>(id); }
Member* asMember(jmethodID id) { return reinterpret_cast<Member*>(id); }

// Whether text is modified UTF-8 as NewStringUTF requires: no four-byte
// forms, no stray continuation bytes, no truncated sequences.
bool isModifiedUtf8(const char* text) {
    // The bytes are read as unsigned so that lead bytes at 0x80 and above compare correctly. For
    // example, "é" is 0xC3 0xA9: the lead gives length 2, and 0xA9 & 0xC0 is 0x80, so it passes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; bytes[i] != 0;) {
        const unsigned char lead = bytes[i];
        // A length of 0 marks a stray continuation byte (0x80..0xBF) or a four-byte-or-longer lead
        // (0xF0 and up).
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC0 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                                                            : 0;
        if (length == 0) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            // A sequence truncated by the end of the string meets the terminating 0 here, and 0 &
            // 0xC0 is not 0x80, so the loop stops before reading past the terminator.
            if ((bytes[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// The types of the parameters of a method signature, one letter each ('L'
// for objects and arrays).
std::string parameterKinds(const std::string& signature) {
    std::string kinds;
    // Starts at 1 to skip '(' and stops at ')'. For example, "(I[BLjava/lang/String;)V" yields
    // "ILL".
    for (std::size_t i = 1; i < signature.size() && signature[i] != ')'; ++i) {
        if (signature[i] == '[') {
            while (signature[i] == '[') {
                ++i;
            }
            // For a primitive array such as "[B", i is left on 'B', and the loop's ++i steps past
            // it. For an object array, it jumps to the ';' that ends the class name.
            if (signature[i] == 'L') {
                i = signature.find(';', i);
            }
            kinds += 'L';
        } else if (signature[i] == 'L') {
            i = signature.find(';', i);
            kinds += 'L';
        } else {
            kinds += signature[i];
        }
    }
    return kinds;
}

jclass JNICALL jniFindClass(JNIEnv* env, const char* name) {
    Jvm& jvm = Jvm::of(env);
    // With an exception already pending, it returns null without looking up the class.
    if (!jvm.checkNoPending("FindClass")) {
        return nullptr;
    }
    Class* cls = jvm.findClass(name);
    if (cls == nullptr) {
        // An unknown name leaves NoClassDefFoundError pending, with the name as its message.
        // Classes are known only after defineClass.
        jvm.setPending(jvm.throwable("java/lang/NoClassDefFoundError", name));
        return nullptr;
    }
    // Each returned class handle is counted as a live local reference.
    return reinterpret_cast<jclass>(jvm.localRef(cls));
}

jint JNICALL jniThrowObject(JNIEnv* env, jthrowable error) {
    Jvm& jvm = Jvm::of(env);
    // If an exception is already pending, this logs a misuse but still replaces it with the new
    // one.
    jvm.checkNoPending("Throw");
    jvm.setPending(asObject(error));
    return 0;
}

jint JNICALL jniThrowNew(JNIEnv* env, jclass cls, const char* message) {
    Jvm& jvm = Jvm::of(env);
    jvm.checkNoPending("ThrowNew");
    // The thrown object is a fresh instance of the given class, with the message stored in its
    // bytes.
    jvm.setPending(jvm.throwable(asClass(cls)->name, message));
    return 0;
}

jboolean JNICALL jniExceptionCheck(JNIEnv* env) {
    return Jvm::of(env).pending() != nullptr ? JNI_TRUE : JNI_FALSE;
}

void JNICALL jniDeleteLocalRef(JNIEnv* env, jobject ref) { Jvm::of(env).deleteLocalRef(ref); }

jclass JNICALL jniGetObjectClass(JNIEnv* env, jobject object) {
    Jvm& jvm = Jvm::of(env);
    jvm.checkNoPending("GetObjectClass");
    return reinterpret_cast<jclass>(jvm.localRef(asObject(object)->cls));
}

jmethodID lookUpMember(JNIEnv* env, jclass cls, const char* name, const char* signature, bool method,
                       const char* function) {
    Jvm& jvm = Jvm::of(env);
    // The function name is passed in so the misuse log names the JNI call that was actually made.
    if (!jvm.checkNoPending(function)) {
        return nullptr;
    }
    Member* found = jvm.member(asClass(cls), name, signature, method);
    // The lookup fails on an unknown name, on a different signature, or when the name equals the
    // injected failing field name; this holds for methods as well as fields.
    if (found == nullptr) {
        const char* error = method ? "java/lang/NoSuchMethodError" : "java/lang/NoSuchFieldError";
        jvm.setPending(jvm.throwable(error, name));
    }
    return reinterpret_cast<jmethodID>(found);
}

jmethodID JNICALL jniGetMethodID(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    return lookUpMember(env, cls, name, signature, true, "GetMethodID");
}

jfieldID JNICALL jniGetFieldID(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    // The lookup is recorded before the pending check, so it is counted even when the call is a
    // misuse.
    Jvm::of(env).recordFieldLookup(name, signature);
    return reinterpret_cast<jfieldID>(lookUpMember(env, cls, name, signature, false, "GetFieldID"));
}

jobject JNICALL jniNewObjectV(JNIEnv* env, jclass cls, jmethodID constructor, va_list arguments) {
    Jvm& jvm = Jvm::of(env);
    if (!jvm.checkNoPending("NewObject")) {
        return nullptr;
    }
    Object* object = jvm.newObject(*asClass(cls));
    // Arguments are pulled in signature order: object kinds as jobject, everything else as jint.
    // Small integer types are promoted to int when passed through varargs. They are kept on the
    // object for tests to inspect.
    for (const char kind : parameterKinds(asMember(constructor)->signature)) {
        Value value;
        if (kind == 'L') {
            value.object = va_arg(arguments, jobject);
        } else {
            value.number = va_arg(arguments, jint);
        }
        object->constructorArguments.push_back(value);
    }
    return jvm.localRef(object);
}

jobject JNICALL jniNewObject(JNIEnv* env, jclass cls, jmethodID constructor, ...) {
    va_list arguments;
    va_start(arguments, constructor);
    const jobject object = jniNewObjectV(env, cls, constructor, arguments);
    va_end(arguments);
    return object;
}

// The only method the bridge calls is the stream's write([B)V.
void JNICALL jniCallVoidMethodV(JNIEnv* env, jobject object, jmethodID method, va_list arguments) {
    Jvm& jvm = Jvm::of(env);
    if (!jvm.checkNoPending("CallVoidMethod")) {
        return;
    }
    // Exactly one object argument is read, which fits write([B)V. Calls to other method names are
    // accepted and ignored.
    const jobject argument = va_arg(arguments, jobject);
    if (asMember(method)->name == "write") {
        jvm.recordWrite(object, static_cast<jbyteArray>(argument));
    }
}

void JNICALL jniCallVoidMethod(JNIEnv* env, jobject object, jmethodID method, ...) {
    va_list arguments;
    va_start(arguments, method);
    jniCallVoidMethodV(env, object, method, arguments);
    va_end(arguments);
}

// Fields are keyed by the member's name alone, so the owning class in the field ID plays no part
// in the storage.
Value& field(jobject object, jfieldID id) { return asObject(object)->fields[asMember(id)->name]; }

jobject JNICALL jniGetObjectField(JNIEnv* env, jobject object, jfieldID id) {
    Jvm& jvm = Jvm::of(env);
    jvm.checkNoPending("GetObjectField");
    const jobject value = field(object, id).object;
    // A null field returns null without counting a local reference; a non-null one counts a new
    // one.
    return value != nullptr ? jvm.localRef(asObject(value)) : nullptr;
}

jint JNICALL jniGetIntField(JNIEnv* env, jobject object, jfieldID id) {
    Jvm::of(env).checkNoPending("GetIntField");
    // The stored number is truncated to jint.
    return static_cast<jint>(field(object, id).number);
}

jlong JNICALL jniGetLongField(JNIEnv* env, jobject object, jfieldID id) {
    Jvm::of(env).checkNoPending("GetLongField");
    return field(object, id).number;
}

void JNICALL jniSetObjectField(JNIEnv* env, jobject object, jfieldID id, jobject value) {
    Jvm::of(env).checkNoPending("SetObjectField");
    // The raw handle is stored without any change to the local reference counts.
    field(object, id).object = value;
}

jsize JNICALL jniGetArrayLength(JNIEnv* env, jarray array) {
    Jvm::of(env).checkNoPending("GetArrayLength");
    // A byte array's length is the size of its byte string.
    return static_cast<jsize>(asObject(array)->bytes.size());
}

bool inBounds(Jvm& jvm, jbyteArray array, jsize start, jsize length) {
    const auto size = static_cast<jsize>(asObject(array)->bytes.size());
    // For example, with 4 bytes, start 2 and length 3 give 5 > 4, so
    // ArrayIndexOutOfBoundsException is left pending and nothing is copied.
    if (start < 0 || length < 0 || start + length > size) {
        jvm.setPending(jvm.throwable("java/lang/ArrayIndexOutOfBoundsException", "region"));
        return false;
    }
    return true;
}

void JNICALL jniGetByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length, jbyte* target) {
    Jvm& jvm = Jvm::of(env);
    // When the call is a misuse or out of bounds, target is left untouched.
    if (jvm.checkNoPending("GetByteArrayRegion") && inBounds(jvm, array, start, length)) {
        std::memcpy(target, asObject(array)->bytes.data() + start, static_cast<std::size_t>(length));
    }
}

void JNICALL jniSetByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                   const jbyte* source) {
    Jvm& jvm = Jvm::of(env);
    if (jvm.checkNoPending("SetByteArrayRegion") && inBounds(jvm, array, start, length)) {
        std::memcpy(asObject(array)->bytes.data() + start, source, static_cast<std::size_t>(length));
    }
}

jbyteArray JNICALL jniNewByteArray(JNIEnv* env, jsize length) {
    Jvm& jvm = Jvm::of(env);
    if (!jvm.checkNoPending("NewByteArray")) {
        return nullptr;
    }
    // The injected failure mimics heap exhaustion, so the bridge's out-of-memory path can be
    // tested.
    if (jvm.newByteArrayFails()) {
        jvm.setPending(jvm.throwable("java/lang/OutOfMemoryError", "Java heap space"));
        return nullptr;
    }
    // The new array is zero-filled to the requested length. Unlike Jvm::newByteArray used
    // directly, the handle returned here is counted as a local reference.
    const jbyteArray array = jvm.newByteArray(std::string(static_cast<std::size_t>(length), '\0'));
    return static_cast<jbyteArray>(jvm.localRef(asObject(array)));
}

jmethodID JNICALL jniGetStaticMethodID(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    return lookUpMember(env, cls, name, signature, true, "GetStaticMethodID");
}

// The only static method the bridge calls is System.getProperty(String).
jobject JNICALL jniCallStaticObjectMethodV(JNIEnv* env, jclass, jmethodID method, va_list arguments) {
    Jvm& jvm = Jvm::of(env);
    if (!jvm.checkNoPending("CallStaticObjectMethod")) {
        return nullptr;
    }
    // Exactly one jstring argument is read as the property key.
    const auto key = static_cast<jstring>(va_arg(arguments, jobject));
    if (asMember(method)->name != "getProperty" || key == nullptr) {
        // A call to any other method, or one with a null key, is logged as a misuse and returns
        // null with no exception pending.
        jvm.addMisuse("CallStaticObjectMethod of " + asMember(method)->name);
        return nullptr;
    }
    const std::string* value = jvm.property(asObject(key)->bytes);
    // An unset property returns null without throwing, as System.getProperty does.
    if (value == nullptr) {
        return nullptr;
    }
    Object* string = jvm.newObject(jvm.defineClass("java/lang/String"));
    string->bytes = *value;
    return jvm.localRef(string);
}

jobject JNICALL jniCallStaticObjectMethod(JNIEnv* env, jclass cls, jmethodID method, ...) {
    va_list arguments;
    va_start(arguments, method);
    const jobject result = jniCallStaticObjectMethodV(env, cls, method, arguments);
    va_end(arguments);
    return result;
}

const char* JNICALL jniGetStringUTFChars(JNIEnv* env, jstring text, jboolean* isCopy) {
    // The returned pointer refers to the string's own bytes, marked as not a copy, so the release
    // below has nothing to free.
    Jvm::of(env).checkNoPending("GetStringUTFChars");
    if (isCopy != nullptr) {
        *isCopy = JNI_FALSE;
    }
    return asObject(text)->bytes.c_str();
}

void JNICALL jniReleaseStringUTFChars(JNIEnv*, jstring, const char*) {}

jstring JNICALL jniNewStringUTF(JNIEnv* env, const char* text) {
    Jvm& jvm = Jvm::of(env);
    if (!jvm.checkNoPending("NewStringUTF")) {
        return nullptr;
    }
    if (!isModifiedUtf8(text)) {
        // Invalid text is logged as a misuse, but the string is still created.
        jvm.addMisuse(std::string("NewStringUTF with bytes that are not modified UTF-8: ") + text);
    }
    Object* string = jvm.newObject(jvm.defineClass("java/lang/String"));
    string->bytes = text;
    return static_cast<jstring>(jvm.localRef(string));
}

}  // namespace

Jvm::Jvm() {
    // Any Jvm constructed later replaces this one for all JNI calls.
    current = this;
    env_.functions = &table_;
    table_.FindClass = jniFindClass;
    table_.Throw = jniThrowObject;
    table_.ThrowNew = jniThrowNew;
    table_.ExceptionCheck = jniExceptionCheck;
    table_.DeleteLocalRef = jniDeleteLocalRef;
    table_.GetObjectClass = jniGetObjectClass;
    table_.GetMethodID = jniGetMethodID;
    table_.GetFieldID = jniGetFieldID;
    table_.NewObject = jniNewObject;
    table_.NewObjectV = jniNewObjectV;
    table_.CallVoidMethod = jniCallVoidMethod;
    table_.CallVoidMethodV = jniCallVoidMethodV;
    table_.GetObjectField = jniGetObjectField;
    table_.GetIntField = jniGetIntField;
    table_.GetLongField = jniGetLongField;
    table_.SetObjectField = jniSetObjectField;
    table_.GetArrayLength = jniGetArrayLength;
    table_.GetByteArrayRegion = jniGetByteArrayRegion;
    table_.SetByteArrayRegion = jniSetByteArrayRegion;
    table_.NewByteArray = jniNewByteArray;
    table_.NewStringUTF = jniNewStringUTF;
    table_.GetStaticMethodID = jniGetStaticMethodID;
    table_.CallStaticObjectMethod = jniCallStaticObjectMethod;
    table_.CallStaticObjectMethodV = jniCallStaticObjectMethodV;
    table_.GetStringUTFChars = jniGetStringUTFChars;
    table_.ReleaseStringUTFChars = jniReleaseStringUTFChars;
    // Predefines System.getProperty with its exact signature, so GetStaticMethodID for it
    // succeeds, together with the exception classes the bridge may find by name.
    defineClass("java/lang/System").methods["getProperty"] = "(Ljava/lang/String;)Ljava/lang/String;";
    for (const char* error : {"java/lang/NullPointerException", "java/lang/IllegalArgumentException",
                              "java/lang/IllegalStateException", "java/lang/OutOfMemoryError"}) {
        defineClass(error);
    }
}

// The env argument is ignored, so handles from an earlier Jvm are served by the current one.
Jvm& Jvm::of(JNIEnv*) { return *current; }

const std::string* Jvm::property(const std::string& name) const {
    const auto found = properties_.find(name);
    // A pointer into the stored map is returned, or null when the name is unset.
    return found != properties_.end() ? &found->second : nullptr;
}

Class& Jvm::defineClass(const std::string& name) {
    // Defining the same name twice returns the existing class, so each name maps to exactly one
    // Class.
    if (Class* existing = findClass(name.c_str())) {
        return *existing;
    }
    classes_.push_back(Class{name, {}, {}});
    return classes_.back();
}

Class* Jvm::findClass(const char* name) {
    for (Class& cls : classes_) {
        if (cls.name == name) {
            return &cls;
        }
    }
    return nullptr;
}

Object* Jvm::newObject(Class& cls) {
    objects_.push_back(Object{});
    objects_.back().cls = &cls;
    return &objects_.back();
}

jbyteArray Jvm::newByteArray(const std::string& bytes) {
    Object* array = newObject(defineClass("[B"));
    array->bytes = bytes;
    return reinterpret_cast<jbyteArray>(array);
}

Member* Jvm::member(Class* cls, const char* name, const char* signature, bool method) {
    const auto& members = method ? cls->methods : cls->fields;
    const auto found = members.find(name);
    // Each successful lookup appends a new Member, so repeated lookups of the same member yield
    // distinct IDs. Code must therefore compare members by name, not by ID.
    if (found == members.end() || found->second != signature || failingField_ == name) {
        return nullptr;
    }
    members_.push_back(Member{cls, name, signature});
    return &members_.back();
}

Object* Jvm::throwable(const std::string& className, const std::string& message) {
    Object* error = newObject(defineClass(className));
    // The message lives in the throwable's bytes, which pendingMessage reads.
    error->bytes = message;
    return error;
}

// Returns an empty string when nothing is pending; pendingMessage below does the same.
std::string Jvm::pendingClass() const { return pending_ != nullptr ? pending_->cls->name : ""; }

std::string Jvm::pendingMessage() const { return pending_ != nullptr ? pending_->bytes : ""; }

bool Jvm::checkNoPending(const char* function) {
    if (pending_ != nullptr) {
        // The log text names the call and the pending class, for example "GetFieldID called with
        // java/lang/IllegalStateException pending".
        misuses_.push_back(std::string(function) + " called with " + pending_->cls->name + " pending");
        return false;
    }
    return true;
}

jobject Jvm::localRef(Object* object) {
    ++liveLocalRefs_;
    // For example, creating two refs gives live 2, peak 2; deleting one gives live 1; creating
    // another gives live 2, and peak stays 2.
    peakLocalRefs_ = std::max(peakLocalRefs_, liveLocalRefs_);
    return reinterpret_cast<jobject>(object);
}

jobject Jvm::localRef(Class* cls) {
    ++liveLocalRefs_;
    peakLocalRefs_ = std::max(peakLocalRefs_, liveLocalRefs_);
    return reinterpret_cast<jobject>(cls);
}

void Jvm::deleteLocalRef(jobject ref) {
    // Deleting null is a no-op. Any other handle decrements the count, whether or not it was
    // counted when created.
    if (ref != nullptr) {
        --liveLocalRefs_;
    }
}

void Jvm::recordWrite(jobject, jbyteArray bytes) {
    // failingWrite_ is the zero-based index of the first write to fail. With 2, the first two
    // writes are recorded and the third leaves IOException pending without recording anything.
    if (writes_.size() >= failingWrite_) {
        pending_ = throwable("java/io/IOException", "write failed");
        return;
    }
    writes_.push_back(asObject(bytes)->bytes);
}

void Jvm::resetCounters() {
    // Setting failingWrite_ to the largest size_t disables write failures.
    failingWrite_ = static_cast<std::size_t>(-1);
    failNewByteArray_ = false;
    writes_.clear();
    misuses_.clear();
    fieldLookups_.clear();
    liveLocalRefs_ = 0;
    // The pending exception, properties, failingField_, classes and objects are left as they are.
    peakLocalRefs_ = 0;
}

}  // namespace fakejvm
