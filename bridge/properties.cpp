// Document properties: the engine fills a PropertyRec, the bridge stores its
// 67 strings into the String fields of a Java property object.
#include <jni.h>

#include <cstring>
#include <string_view>

#include "bridge/engine.h"
#include "bridge/engine_seam.h"
#include "bridge/field_caches.h"
#include "bridge/frame.h"
#include "bridge/modified_utf8.h"

namespace rvx {
namespace {

// One entry per fixed-size slot of a PropertyRec: the Java field name and the slot's byte size.
// The sizes are summed to find where each slot starts, so the table's order and sizes must match
// the record's layout exactly.
struct PropertySlot {
    const char* name;
    std::size_t bytes;
};

// Sizes the slot table, the field specs and the caches alike; the first static_assert below ties
// the sum of all slot sizes to sizeof(PropertyRec).
constexpr std::size_t kPropertyCount = 67;

// The slots of a PropertyRec in record order; each Java field has the name
// of its slot.
constexpr std::array<PropertySlot, kPropertyCount> kPropertySlots{{
    {"title", kLongPropertySlot},
    {"author", kLongPropertySlot},
    {"keyword", kLongPropertySlot},
    {"subject", kLongPropertySlot},
    {"comment", kLongPropertySlot},
    {"manager", kLongPropertySlot},
    {"company", kLongPropertySlot},
    {"category", kLongPropertySlot},
    {"createdate", kShortPropertySlot},
    {"revision", kLongPropertySlot},
    {"lastrevisor", kLongPropertySlot},
    {"revisioncount", kShortPropertySlot},
    {"lastprintdate", kShortPropertySlot},
    {"edittime", kShortPropertySlot},
    {"creator", kLongPropertySlot},
    {"producer", kLongPropertySlot},
    {"encryptionflag", kFlagPropertySlot},
    {"slides", kShortPropertySlot},
    {"paragraphs", kShortPropertySlot},
    {"bytes", kShortPropertySlot},
    {"notes", kShortPropertySlot},
    {"presentation", kLongPropertySlot},
    {"doctype", kShortPropertySlot},
    {"lastsavetime", kShortPropertySlot},
    {"owner", kShortPropertySlot},
    {"m_abstract", kShortPropertySlot},
    {"account", kShortPropertySlot},
    {"address", kShortPropertySlot},
    {"attachments", kShortPropertySlot},
    {"authorization", kShortPropertySlot},
    {"bill_to", kShortPropertySlot},
    {"blind_copy", kShortPropertySlot},
    {"carbon_copy", kShortPropertySlot},
    {"checked_by", kShortPropertySlot},
    {"client", kShortPropertySlot},
    {"department", kShortPropertySlot},
    {"descriptive_name", kShortPropertySlot},
    {"descriptive_type", kShortPropertySlot},
    {"destination", kShortPropertySlot},
    {"disposition", kShortPropertySlot},
    {"division", kShortPropertySlot},
    {"document_number", kShortPropertySlot},
    {"editor", kShortPropertySlot},
    {"forward_to", kShortPropertySlot},
    {"group", kShortPropertySlot},
    {"language", kShortPropertySlot},
    {"mail_stop", kShortPropertySlot},
    {"matter", kShortPropertySlot},
    {"office", kShortPropertySlot},
    {"project", kShortPropertySlot},
    {"publisher", kShortPropertySlot},
    {"purpose", kShortPropertySlot},
    {"received_from", kShortPropertySlot},
    {"recorded_by", kShortPropertySlot},
    {"recorded_date", kShortPropertySlot},
    {"reference", kShortPropertySlot},
    {"revision_date", kShortPropertySlot},
    {"revision_notes", kShortPropertySlot},
    {"section", kShortPropertySlot},
    {"security", kShortPropertySlot},
    {"source", kShortPropertySlot},
    {"status", kShortPropertySlot},
    {"telephone_number", kShortPropertySlot},
    {"typist", kShortPropertySlot},
    {"version_date", kShortPropertySlot},
    {"version_notes", kShortPropertySlot},
    {"version_number", kShortPropertySlot},
}};

// Sums the sizes of the slots before index, giving the byte offset where slot index starts; for
// example slotOffset(1) is kLongPropertySlot, the start of author, and slotOffset(kPropertyCount)
// is the size of the whole record. It is constexpr so the checks below run at compile time.
constexpr std::size_t slotOffset(std::size_t index) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < index; ++i) {
        offset += kPropertySlots[i].bytes;
    }
    return offset;
}

// The table and the record agree slot by slot.
static_assert(slotOffset(kPropertyCount) == sizeof(PropertyRec));
// Spot checks spread through the table: a missing entry or a wrong size before any of these slots
// shifts every later offset and stops the build.
static_assert(slotOffset(1) == offsetof(PropertyRec, author));
static_assert(slotOffset(8) == offsetof(PropertyRec, createdate));
static_assert(slotOffset(9) == offsetof(PropertyRec, revision));
static_assert(slotOffset(16) == offsetof(PropertyRec, encryptionflag));
static_assert(slotOffset(21) == offsetof(PropertyRec, presentation));
static_assert(slotOffset(25) == offsetof(PropertyRec, m_abstract));
static_assert(slotOffset(44) == offsetof(PropertyRec, group));
static_assert(slotOffset(66) == offsetof(PropertyRec, version_number));

// One String field spec per slot, in slot order, so that ids[i] from a cache belongs to
// kPropertySlots[i] in writeProperties.
constexpr std::array<FieldSpec, kPropertyCount> propertyFieldSpecs() {
    std::array<FieldSpec, kPropertyCount> specs{};
    for (std::size_t i = 0; i < kPropertyCount; ++i) {
        specs[i] = FieldSpec{kPropertySlots[i].name, "Ljava/lang/String;"};
    }
    return specs;
}

using PropertyCache = FieldCache<kPropertyCount>;

// A function-local static, built on first use; the V3 class's initFIDs native fills it with the
// class Java hands in.
PropertyCache& propertyCacheV3() {
    static PropertyCache cache("quorvel.rvx.v3.RVXProperty", propertyFieldSpecs());
    return cache;
}

// The V4 counterpart: the same field names and signature, only the class differs.
PropertyCache& propertyCacheV4() {
    static PropertyCache cache("quorvel.rvx.v4.RVXPropertyV4", propertyFieldSpecs());
    return cache;
}

// A new Java string from the bytes at a slot's start up to their NUL, or to
// the slot's end when the slot holds no NUL.
jstring newSlotString(JNIEnv* env, const char* slot, std::size_t slotBytes) {
    // The search is bounded by slotBytes, so a slot the engine filled to its end without a NUL is
    // never read past.
    const auto* end = static_cast<const char*>(std::memchr(slot, '\0', slotBytes));
    const std::string_view text(slot, end != nullptr ? static_cast<std::size_t>(end - slot) : slotBytes);
    // Fast path: with a NUL in the slot and text already modified UTF-8, the slot itself goes to
    // NewStringUTF without a copy.
    if (end != nullptr && isModifiedUtf8(text)) {
        return env->NewStringUTF(slot);
    }
    // Room for kLongPropertySlot bytes of text at three output bytes per input byte, plus the NUL;
    // the text passed holds no NUL, as toModifiedUtf8 requires, since it stops before the slot's
    // first NUL.
    char converted[kModifiedUtf8Growth * kLongPropertySlot + 1];
    toModifiedUtf8(text, converted);
    return env->NewStringUTF(converted);
}

// Stores the 67 strings of record into the object's fields. Returns false
// with an exception pending when a string cannot be made.
bool writeProperties(JNIEnv* env, const PropertyRec& record, jobject property,
                     const PropertyCache::Ids& ids) {
    // The record is walked as raw bytes, the offset advancing by each slot's size just as
    // slotOffset sums them.
    const auto* bytes = reinterpret_cast<const char*>(&record);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < kPropertyCount; ++i) {
        const jstring value = newSlotString(env, bytes + offset, kPropertySlots[i].bytes);
        // A null string leaves NewStringUTF's error pending, after which no further JNI call is
        // allowed; fields stored before this keep their new values, later ones keep what they
        // held.
        if (value == nullptr) {
            return false;
        }
        env->SetObjectField(property, ids[i], value);
        // Each local reference is dropped right after the store, so the 67 strings do not pile up
        // in the native frame's local references.
        env->DeleteLocalRef(value);
        offset += kPropertySlots[i].bytes;
    }
    return true;
}

// The property object and its field IDs, checked before the engine runs.
bool checkPropertyObject(JNIEnv* env, jobject property, const PropertyCache& cache, PropertyCache::Ids& ids) {
    // Both checks run before the engine, so a null object or a failed snapshot of the field IDs
    // costs no engine call.
    if (property == nullptr) {
        throwNullArgument(env, "property");
        return false;
    }
    return cache.snapshot(env, ids);
}

// Runs one property call: the record is cleared, so an engine that fails
// without filling it gives 67 empty strings; the object is written whatever
// the engine's result, which is returned unchanged.
template <typename EngineCall>
jint propertyCall(JNIEnv* env, Generation generation, const ByteArgs& arrays, jobject info, jobject property,
                  EngineCall engineCall) {
    // V3 and V4 property classes have separate caches, chosen by generation.
    const PropertyCache& cache = generation == Generation::V3 ? propertyCacheV3() : propertyCacheV4();
    PropertyCache::Ids ids;
    if (!checkPropertyObject(env, property, cache, ids)) {
        return 0;
    }
    PropertyRec record{};
    const auto result = callEngine(env, generation, arrays, info, BigEndianFlag::ForcedToOne,
                                   [&](CallArgs& args) { return engineCall(env, args, &record); });
    // No result means prepareCall failed with an exception pending; the property object is then
    // left untouched.
    if (!result) {
        return 0;
    }
    // A failure here is not reported through the return value: its exception stays pending for the
    // Java caller and the engine's result is still returned.
    writeProperties(env, record, property, ids);
    return *result;
}

}  // namespace
}  // namespace rvx

using rvx::ByteArgs;
using rvx::CallArgs;
using rvx::Generation;
using rvx::PropertyRec;
namespace engine = rvx::engine;

extern "C" {

// Takes only the input path: no output path, no password. The info object is read as a V3 record
// with bBigEndian forced to 1.
JNIEXPORT jint JNICALL Java_quorvel_rvx_v3_RVXnativeV3_getProperty(JNIEnv* env, jclass, jbyteArray in,
                                                                   jobject info, jobject property) {
    return rvx::propertyCall(env, Generation::V3, ByteArgs{in, std::nullopt, std::nullopt}, info, property,
                             [](JNIEnv* env, CallArgs& args, PropertyRec* record) {
                                 return engine::propertyV3(env, args.in.get(), args.v3(), record);
                             });
}

// The password is present in ByteArgs, so a null pwd array is refused before the engine runs.
JNIEXPORT jint JNICALL Java_quorvel_rvx_v3_RVXnativeV3_getPwdProperty(JNIEnv* env, jclass, jbyteArray in,
                                                                      jobject info, jobject property,
                                                                      jbyteArray pwd) {
    return rvx::propertyCall(env, Generation::V3, ByteArgs{in, std::nullopt, pwd}, info, property,
                             [](JNIEnv* env, CallArgs& args, PropertyRec* record) {
                                 return engine::pwdPropertyV3(env, args.in.get(), args.v3(), record,
                                                              args.pwd.get());
                             });
}

// Same as the V3 call but the engine receives the V4 record.
JNIEXPORT jint JNICALL Java_quorvel_rvx_v4_RVXnativeV4_getPropertyV4(JNIEnv* env, jclass, jbyteArray in,
                                                                     jobject info, jobject property) {
    return rvx::propertyCall(env, Generation::V4, ByteArgs{in, std::nullopt, std::nullopt}, info, property,
                             [](JNIEnv* env, CallArgs& args, PropertyRec* record) {
                                 return engine::propertyV4(env, args.in.get(), args.v4(), record);
                             });
}

// V4 with a password; a null pwd is refused before the engine runs, as in the V3 form.
JNIEXPORT jint JNICALL Java_quorvel_rvx_v4_RVXnativeV4_getPwdPropertyV4(JNIEnv* env, jclass, jbyteArray in,
                                                                        jobject info, jobject property,
                                                                        jbyteArray pwd) {
    return rvx::propertyCall(env, Generation::V4, ByteArgs{in, std::nullopt, pwd}, info, property,
                             [](JNIEnv* env, CallArgs& args, PropertyRec* record) {
                                 return engine::pwdPropertyV4(env, args.in.get(), args.v4(), record,
                                                              args.pwd.get());
                             });
}

// Fills the V3 field cache from the class Java passes in, which is RVXProperty itself.
JNIEXPORT void JNICALL Java_quorvel_rvx_v3_RVXProperty_initFIDs(JNIEnv* env, jclass cls) {
    rvx::propertyCacheV3().fill(env, cls);
}

// Fills the V4 field cache from RVXPropertyV4 the same way.
JNIEXPORT void JNICALL Java_quorvel_rvx_v4_RVXPropertyV4_initFIDs(JNIEnv* env, jclass cls) {
    rvx::propertyCacheV4().fill(env, cls);
}

}  // extern "C"
