// What the tests of a bridge library need besides the fake JVM: opening a
// library and finding its exports as a JVM of this platform does, and the
// Java classes the bridge meets, as the fake JVM knows them.
#ifndef RVX_TESTS_BRIDGE_JAVA_WORLD_H
#define RVX_TESTS_BRIDGE_JAVA_WORLD_H

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "fake_jvm.h"

namespace bridgetest {

using fakejvm::Class;
using fakejvm::Jvm;
using fakejvm::Object;

// Returns null when the library cannot be loaded. RTLD_NOW resolves every symbol while loading, so
// an unresolved import fails here and not later inside a test. RTLD_LOCAL keeps the library's
// symbols from resolving references in libraries loaded after it.
inline void* openLibrary(const char* path) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(LoadLibraryA(path));
#else
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
}

// Null when the library has no export of that name, so a test can assert on the result before
// calling through it.
inline void* findSymbol(void* library, const std::string& name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
#else
    return dlsym(library, name.c_str());
#endif
}

// The name under which a JVM of this platform looks a native method up.
inline std::string exportName(const std::string& jniName, int argumentBytes) {
#if defined(_WIN32) && !defined(_WIN64)
    // On 32-bit Windows a JVM looks natives up under stdcall decoration: an underscore, the JNI
    // name, '@' and the bytes of all arguments, JNIEnv* and the class or object included. For
    // example, a native that takes the env, its class and one jobject looks for "_<name>@12".
    return "_" + jniName + "@" + std::to_string(argumentBytes);
#else
    // Only the decorated form uses the byte count; the cast keeps an unused-parameter warning
    // away.
    static_cast<void>(argumentBytes);
    return jniName;
#endif
}

// Each name becomes a String field of both property classes through propertyClass, so the field
// set the bridge may look up is exactly this list.
inline const char* const kPropertyNames[] = {
    "title",         "author",           "keyword",          "subject",      "comment",
    "manager",       "company",          "category",         "createdate",   "revision",
    "lastrevisor",   "revisioncount",    "lastprintdate",    "edittime",     "creator",
    "producer",      "encryptionflag",   "slides",           "paragraphs",   "bytes",
    "notes",         "presentation",     "doctype",          "lastsavetime", "owner",
    "m_abstract",    "account",          "address",          "attachments",  "authorization",
    "bill_to",       "blind_copy",       "carbon_copy",      "checked_by",   "client",
    "department",    "descriptive_name", "descriptive_type", "destination",  "disposition",
    "division",      "document_number",  "editor",           "forward_to",   "group",
    "language",      "mail_stop",        "matter",           "office",       "project",
    "publisher",     "purpose",          "received_from",    "recorded_by",  "recorded_date",
    "reference",     "revision_date",    "revision_notes",   "section",      "security",
    "source",        "status",           "telephone_number", "typist",       "version_date",
    "version_notes", "version_number"};

// The Java classes the bridge meets, as the fake JVM knows them.
struct JavaWorld {
    // Must stay the first member: members are initialized in declaration order, and every Class&
    // below is made by calling jvm.defineClass.
    Jvm jvm;
    Class& textInfoV3 = textInfoClass("quorvel/rvx/v3/RVXTextInfo");
    Class& textInfoV4 = textInfoClass("quorvel/rvx/v4/RVXTextInfoV4");
    Class& propertyV3 = propertyClass("quorvel/rvx/v3/RVXProperty");
    Class& propertyV4 = propertyClass("quorvel/rvx/v4/RVXPropertyV4");
    // The constructor takes three byte arrays and two ints. A GetMethodID with any other signature
    // for "<init>" differs from this entry.
    Class& fileInfoV4 = withMethod("quorvel/rvx/v4/RVXfileInfoV4", "<init>", "([B[B[BII)V");
    // Both exception classes are built with a single int, the result code.
    Class& exceptionV3 = withMethod("quorvel/rvx/v3/RVXException", "<init>", "(I)V");
    Class& exceptionV4 = withMethod("quorvel/rvx/v4/RVXExceptionV4", "<init>", "(I)V");
    Class& outputStream = withMethod("java/io/OutputStream", "write", "([B)V");
    // Has no fields or methods, so any field or method lookup on it finds nothing.
    Class& plainObject = jvm.defineClass("java/lang/Object");

    Class& textInfoClass(const char* name) {
        Class& cls = jvm.defineClass(name);
        cls.fields = {{"GroupName", "[B"}, {"DefLangName", "[B"}, {"bBigEndian", "I"}, {"Option", "J"},
                      {"Option1", "J"},    {"Size", "J"},         {"Csv_c", "I"}};
        return cls;
    }
    // Adds one String field for every entry of kPropertyNames, with no methods.
    Class& propertyClass(const char* name) {
        Class& cls = jvm.defineClass(name);
        for (const char* field : kPropertyNames) {
            cls.fields[field] = "Ljava/lang/String;";
        }
        return cls;
    }
    // The fields hold boxed values, typed as Integer, String and Long. A bridge reading them
    // therefore deals with objects, not primitives.
    Class& oleErrClass() {
        Class& cls = jvm.defineClass("quorvel/rvx/v4/RVXOleErr");
        cls.fields = {{"LevNum", "Ljava/lang/Integer;"},
                      {"DtctResult", "Ljava/lang/String;"},
                      {"ErrCode", "Ljava/lang/Long;"}};
        return cls;
    }
    // Methods are keyed by name, so a second call with the same name replaces the earlier
    // signature.
    Class& withMethod(const char* name, const char* method, const char* signature) {
        Class& cls = jvm.defineClass(name);
        cls.methods[method] = signature;
        return cls;
    }

    // Only GroupName, Option and Csv_c are set on the object. Every other declared field has no
    // entry in the object's map, so it reads as whatever the fake JVM gives for an unset field.
    // The object is handed out as its raw pointer cast to jobject, which is how this fake JVM's
    // references are formed.
    jobject textInfo(Class& cls, const std::string& group, jlong option) {
        Object* info = jvm.newObject(cls);
        info->fields["GroupName"].object = jvm.newByteArray(group);
        info->fields["Option"].number = option;
        info->fields["Csv_c"].number = 0x12345;
        return reinterpret_cast<jobject>(info);
    }
    jbyteArray bytes(const std::string& text) { return jvm.newByteArray(text); }
    // A class reference is the address of its Class structure, the same cast as textInfo uses for
    // objects.
    jclass classRef(Class& cls) { return reinterpret_cast<jclass>(&cls); }
};

}  // namespace bridgetest

#endif
