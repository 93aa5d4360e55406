// rvxjava loaded as a JVM loads it, without a JVM: the library is opened by
// path, its exports are found by the names a JVM of this platform looks up
// (decorated _name@bytes on 32-bit Windows) and called through a JNI
// function table of our own. This proves the export names, argument sizes,
// calling convention and engine bindings end to end, and checks behaviour
// that a real JVM cannot provoke (unfilled caches, failing lookups).
//
// Built twice: rvxjava_abi loads the in-process flavour beside the scripted
// engine; rvxjava_remote_abi (RVX_REMOTE_BRIDGE) loads the remote flavour,
// whose calls run the scripted engine in rvxhost_scripted (RVX_TEST_HOST).
// There the script and report live in this program (the scripted engine's
// store and the bridge's test hooks are linked in), so the same tests
// script and read the engine alike.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "fake_jvm.h"
#include "java_world.h"

namespace {

using fakejvm::Class;
using fakejvm::Jvm;
using fakejvm::Object;
using namespace bridgetest;

// Handle of the bridge library under test. It stays null until loadBridge opens it, and
// SetUpTestSuite checks it so the library is loaded only once per program.
void* bridgeLibrary = nullptr;
// Handle in which the scripted engine's control exports are looked up: the engine library in the
// in-process build, and this program itself in the remote build.
void* engineLibrary = nullptr;

// Looks up a JNI export by the name a JVM of this platform would look up; the argument byte count
// feeds the decorated name used on 32-bit Windows. For example, getTextV4 takes env, class and
// three references, five 4-byte arguments, which makes 20 bytes. A missing export is reported with
// the name that was sought.
template <typename Function>
Function nativeMethod(const std::string& jniName, int argumentBytes) {
    void* address = findSymbol(bridgeLibrary, exportName(jniName, argumentBytes));
    EXPECT_NE(address, nullptr) << exportName(jniName, argumentBytes);
    return reinterpret_cast<Function>(address);
}

// Looks up a control function of the scripted engine by its plain name, afresh on every call. A
// missing one is reported by its name.
template <typename Function>
Function engineControl(const char* name) {
    void* address = findSymbol(engineLibrary, name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<Function>(address);
}

// The scripted engine's control functions.
struct Engine {
    // Clears the engine's script and its record of calls. SetUp runs it before every case, so
    // counts such as calls() start at zero.
    void reset() { engineControl<void (*)()>("scriptedReset")(); }
    void setResult(std::int32_t result) {
        engineControl<void (*)(std::int32_t)>("scriptedSetResult")(result);
    }
    // Sets the page the engine reports back; text calls with a page argument are expected to
    // return it.
    void setStoredPage(std::int32_t page) {
        engineControl<void (*)(std::int32_t)>("scriptedSetStoredPage")(page);
    }
    // Scripts the text the engine produces. The streaming cases check how its length is split into
    // writes.
    void setText(const std::string& text) {
        engineControl<void (*)(const char*, std::int32_t, const std::int32_t*, std::int32_t)>(
            "scriptedSetText")(text.data(), static_cast<std::int32_t>(text.size()), nullptr, 0);
    }
    // Scripts the raw record the engine hands back for file-information and property calls; the
    // cases build it byte by byte at fixed offsets.
    void setRecord(const std::string& record) {
        engineControl<void (*)(const void*, std::int32_t)>("scriptedSetRecord")(
            record.data(), static_cast<std::int32_t>(record.size()));
    }
    // Ordinal of the last operation the engine ran; each call case lists the one it expects, such
    // as 402 for getTextV4.
    std::int32_t lastOperation() { return engineControl<std::int32_t (*)()>("scriptedLastOperation")(); }
    std::int32_t calls() { return engineControl<std::int32_t (*)()>("scriptedCalls")(); }
    std::string lastArgument(std::int32_t which) {
        char buffer[512];
        const std::int32_t length = engineControl<std::int32_t (*)(std::int32_t, char*, std::int32_t)>(
            "scriptedLastArgument")(which, buffer, sizeof buffer);
        return length < 0 ? "<none>" : std::string(buffer, static_cast<std::size_t>(length));
    }
    // Copy of the text-information record the engine last received, 532 bytes long. The cases read
    // 4-byte fields at offsets 512 and 516 and a 2-byte field at 528, all of which lie inside it.
    std::array<unsigned char, 532> lastTextInfo() {
        std::array<unsigned char, 532> bytes{};
        engineControl<std::int32_t (*)(unsigned char*)>("scriptedLastTextInfo")(bytes.data());
        return bytes;
    }
    // Page argument the engine saw on entry, checked by the paged streaming case.
    std::int32_t lastPageOnEntry() { return engineControl<std::int32_t (*)()>("scriptedLastPageOnEntry")(); }
    std::int64_t lastTellp() { return engineControl<std::int64_t (*)()>("scriptedLastTellp")(); }
    std::int64_t lastSeekpos() { return engineControl<std::int64_t (*)()>("scriptedLastSeekpos")(); }
};

using InitFIDs = void(JNICALL*)(JNIEnv*, jclass);
using TextCall = jint(JNICALL*)(JNIEnv*, jclass, jbyteArray, jbyteArray, jobject);
using PageTextCall = jint(JNICALL*)(JNIEnv*, jclass, jbyteArray, jbyteArray, jobject, jint);
using PwdTextCall = jint(JNICALL*)(JNIEnv*, jclass, jbyteArray, jbyteArray, jobject, jbyteArray);
using PwdPageTextCall = jint(JNICALL*)(JNIEnv*, jclass, jbyteArray, jbyteArray, jobject, jint, jbyteArray);
using FileInfoCall = jobject(JNICALL*)(JNIEnv*, jclass, jbyteArray);
using PropertyCall = jint(JNICALL*)(JNIEnv*, jclass, jbyteArray, jobject, jobject);
using PwdPropertyCall = jint(JNICALL*)(JNIEnv*, jclass, jbyteArray, jobject, jobject, jbyteArray);
using StreamCall = jint(JNICALL*)(JNIEnv*, jclass, jbyteArray, jobject, jobject);
using PageStreamCall = jint(JNICALL*)(JNIEnv*, jclass, jbyteArray, jobject, jobject, jint);

// One fake Java world for the whole program, built on first use. Its counters, pending exception
// and classes outlive each case, which is why SetUp resets them and broken classes are repaired at
// once.
JavaWorld& world() {
    static JavaWorld instance;
    return instance;
}

#ifdef RVX_REMOTE_BRIDGE

// This program itself, whose exports hold the scripted engine's control.
void* openThisProgram() {
#if defined(_WIN32)
    // Module handle of the running executable, whose exports hold the linked-in engine controls.
    return reinterpret_cast<void*>(GetModuleHandleW(nullptr));
#else
    // A null path yields the main program's own handle, so lookups find its exports.
    return dlopen(nullptr, RTLD_NOW);
#endif
}

// Loads the library that the tests call, tells the bridge's settings which
// host to start, and makes one call that needs a host. The bridge reads its
// settings at that first call, with local references of its own; so every
// case, in a program of its own or after the others, counts the references
// of a call made after the first. File information fills no cache.
void loadBridge() {
    // Only the bridge is opened as a library here; in this build the engine's calls run in the
    // host process.
    bridgeLibrary = openLibrary(RVXJAVA_LIBRARY);
    engineLibrary = openThisProgram();
    // With either handle missing there is nothing to configure, and the loading case sees the null
    // handle.
    if (bridgeLibrary == nullptr || engineLibrary == nullptr) {
        return;
    }
    Jvm& jvm = world().jvm;
    // These properties must be in place before the first call, because the bridge reads its
    // settings at that call.
    jvm.setProperty("quorvel.rvx.host", RVX_TEST_HOST);
    jvm.setProperty("quorvel.rvx.hosts", "2");
    // The call takes 12 argument bytes: env, class and one array.
    const jobject info = nativeMethod<FileInfoCall>("Java_quorvel_rvx_v4_RVXnativeV4_getRVXFileInfoV4", 12)(
        jvm.env(), nullptr, world().bytes("doc"));
    if (info != nullptr) {
        // The returned object is dropped so that later reference counts start without it.
        jvm.env()->DeleteLocalRef(info);
    }
    // The warm-up call may leave an exception pending; clearing it keeps it out of the first case.
    jvm.clearPending();
}

// Runs first in a program that runs every test: the library loads while
// nothing else is loaded.
TEST(BridgeLoading, TheRemoteFlavourLoadsWithoutAnEngine) {
    // Nothing is loaded yet; this holds only when the case runs before any other in this program.
    ASSERT_EQ(bridgeLibrary, nullptr);
    loadBridge();
    EXPECT_NE(bridgeLibrary, nullptr);
    EXPECT_NE(engineLibrary, nullptr);
}

#else

// Loads the library that the tests call, beside the scripted engine.
void loadBridge() {
    // The engine is opened first because the loading case asserts that the bridge does not load
    // without it.
    engineLibrary = openLibrary(SCRIPTED_ENGINE_LIBRARY);
    bridgeLibrary = openLibrary(RVXJAVA_LIBRARY);
}

// Runs first in a program that runs every test: no engine is loaded yet.
TEST(BridgeLoading, LoadsOnlyBesideTheEngine) {
    ASSERT_EQ(bridgeLibrary, nullptr);
    // Loading the bridge must fail at this point, checked before loadBridge so that no engine is
    // in the process yet.
    EXPECT_EQ(openLibrary(RVXJAVA_LIBRARY), nullptr) << "rvxjava loaded without rvx_txif";
    loadBridge();
    EXPECT_NE(engineLibrary, nullptr);
    EXPECT_NE(bridgeLibrary, nullptr);
}

#endif

// Fixture for calls through the bridge's exports, with the fake JVM reset and the engine's script
// cleared before each case.
class BridgeAbi : public ::testing::Test {
protected:
    // Each test may run in a program of its own (ctest runs one case a
    // program on Linux) or after the others in one program.
    static void SetUpTestSuite() {
        // Skips loading when the loading case, or an earlier suite in this program, has already
        // done it.
        if (bridgeLibrary == nullptr) {
            loadBridge();
        }
    }
    void SetUp() override {
        // A fatal assertion ends the case before it can call through a null export.
        ASSERT_NE(bridgeLibrary, nullptr) << "rvxjava is not loaded";
        // Counters such as peakLocalRefs, fieldLookups and writes are compared per case, so they
        // restart from zero.
        world().jvm.resetCounters();
        world().jvm.clearPending();
        engine.reset();
    }
    void TearDown() override {
        // Each misuse the fake JVM recorded during the case fails that case.
        for (const std::string& misuse : jvm().misuses()) {
            ADD_FAILURE() << "JNI misuse: " << misuse;
        }
    }

    Jvm& jvm() { return world().jvm; }
    JNIEnv* env() { return world().jvm.env(); }

    // Fills the bridge's four field caches, covering the text-information and property classes of
    // both generations; each export takes env and class, 8 bytes. Cases that test an unfilled
    // cache must run before calling it.
    void initAllFIDs() {
        nativeMethod<InitFIDs>("Java_quorvel_rvx_v3_RVXTextInfo_initFIDs", 8)(
            env(), world().classRef(world().textInfoV3));
        nativeMethod<InitFIDs>("Java_quorvel_rvx_v4_RVXTextInfoV4_initFIDs", 8)(
            env(), world().classRef(world().textInfoV4));
        nativeMethod<InitFIDs>("Java_quorvel_rvx_v3_RVXProperty_initFIDs", 8)(
            env(), world().classRef(world().propertyV3));
        nativeMethod<InitFIDs>("Java_quorvel_rvx_v4_RVXPropertyV4_initFIDs", 8)(
            env(), world().classRef(world().propertyV4));
        // A failed lookup here would make every later check meaningless, so it stops the case.
        ASSERT_EQ(jvm().pending(), nullptr) << jvm().pendingClass();
    }

    Engine engine;
};

// Runs before any cache is filled: the first of its suite.
TEST_F(BridgeAbi, AnUnfilledCacheRaisesIllegalStateExceptionNamingTheClass) {
    // The bridge never empties its caches within a program, so once any case has filled them this
    // check can no longer be made.
    const auto getTextV4 = nativeMethod<TextCall>("Java_quorvel_rvx_v4_RVXnativeV4_getTextV4", 20);
    getTextV4(env(), nullptr, world().bytes("in"), world().bytes("out"),
              world().textInfo(world().textInfoV4, "g", 1));
    EXPECT_EQ(jvm().pendingClass(), "java/lang/IllegalStateException");
    // The message must name the Java class whose initFIDs was not run, written in dotted form.
    EXPECT_NE(jvm().pendingMessage().find("quorvel.rvx.v4.RVXTextInfoV4"), std::string::npos);
    jvm().clearPending();

    const auto getPropertyV4 =
        nativeMethod<PropertyCall>("Java_quorvel_rvx_v4_RVXnativeV4_getPropertyV4", 20);
    getPropertyV4(env(), nullptr, world().bytes("in"), world().textInfo(world().textInfoV4, "g", 1),
                  reinterpret_cast<jobject>(jvm().newObject(world().propertyV4)));
    EXPECT_EQ(jvm().pendingClass(), "java/lang/IllegalStateException");
    EXPECT_NE(jvm().pendingMessage().find("quorvel.rvx.v4.RVXPropertyV4"), std::string::npos);
    // Neither call got as far as the engine.
    EXPECT_EQ(engine.calls(), 0);
}

TEST_F(BridgeAbi, InitFIDsStopsAtTheFirstMissingField) {
    const auto initFIDs = nativeMethod<InitFIDs>("Java_quorvel_rvx_v4_RVXTextInfoV4_initFIDs", 8);
    const auto getTextV4 = nativeMethod<TextCall>("Java_quorvel_rvx_v4_RVXnativeV4_getTextV4", 20);
    // bBigEndian is the third field the text-information initFIDs looks up, after GroupName and
    // DefLangName, so a count of 3 lookups means the lookups stopped right at the failure.
    jvm().failLookupOf("bBigEndian");
    initFIDs(env(), world().classRef(world().textInfoV4));
    jvm().failLookupOf("");
    EXPECT_EQ(jvm().pendingClass(), "java/lang/NoSuchFieldError");
    EXPECT_EQ(jvm().fieldLookups(), 3) << "lookups went on after the failure";
    jvm().clearPending();

    // The failed initFIDs left the cache unfilled, so the call is still refused before it reaches
    // the engine.
    getTextV4(env(), nullptr, world().bytes("in"), world().bytes("out"),
              world().textInfo(world().textInfoV4, "g", 1));
    EXPECT_EQ(jvm().pendingClass(), "java/lang/IllegalStateException");
    EXPECT_EQ(engine.calls(), 0);
    jvm().clearPending();

    // After a full initFIDs, the same call reaches the engine and returns 0.
    initAllFIDs();
    EXPECT_EQ(getTextV4(env(), nullptr, world().bytes("in"), world().bytes("out"),
                        world().textInfo(world().textInfoV4, "g", 1)),
              0);
    EXPECT_EQ(engine.lastOperation(), 402);
}

// One text call: its export, its argument bytes and what the engine receives.
struct TextCallCase {
    const char* name;
    // Argument bytes in the decorated name: 20 for env, class and three references, plus 4 for a
    // page int, plus 4 for a password array.
    int argumentBytes;
    // Operation the engine is expected to record for this export.
    int ordinal;
    bool v3;
    // Whether a page int follows the info object; paged calls are expected to return the engine's
    // stored page.
    bool paged;
    bool password;
};

class TextCalls : public BridgeAbi, public ::testing::WithParamInterface<TextCallCase> {};

TEST_P(TextCalls, ReachTheEngineWithEveryArgument) {
    initAllFIDs();
    const TextCallCase& call = GetParam();
    const std::string name =
        std::string("Java_quorvel_rvx_") + (call.v3 ? "v3_RVXnativeV3_" : "v4_RVXnativeV4_") + call.name;
    // The input name carries bytes above 0x7F, and the engine must receive them byte for byte.
    const jbyteArray in = world().bytes("doc\x93\xFA");
    const jbyteArray out = world().bytes("out.txt");
    const jbyteArray pwd = world().bytes("secret");
    // The value 0x100000001 has a bit set above the low 32; its low 32 bits are 1, the value
    // expected in the record's field at offset 516.
    const jobject info =
        world().textInfo(call.v3 ? world().textInfoV3 : world().textInfoV4, "grp", 0x100000001LL);
    // Paged calls return this page, so 77 distinguishes a paged result from the 0 returned by the
    // others.
    engine.setStoredPage(77);

    jint result;
    // Each signature shape needs its own function-pointer type, so that the call passes exactly
    // the bytes its decorated name promises.
    if (call.paged && call.password) {
        result =
            nativeMethod<PwdPageTextCall>(name, call.argumentBytes)(env(), nullptr, in, out, info, 0, pwd);
    } else if (call.paged) {
        result = nativeMethod<PageTextCall>(name, call.argumentBytes)(env(), nullptr, in, out, info, 0);
    } else if (call.password) {
        result = nativeMethod<PwdTextCall>(name, call.argumentBytes)(env(), nullptr, in, out, info, pwd);
    } else {
        result = nativeMethod<TextCall>(name, call.argumentBytes)(env(), nullptr, in, out, info);
    }

    EXPECT_EQ(result, call.paged ? 77 : 0);
    EXPECT_EQ(engine.lastOperation(), call.ordinal);
    EXPECT_EQ(engine.lastArgument(0), "doc\x93\xFA");
    EXPECT_EQ(engine.lastArgument(1), "out.txt");
    EXPECT_EQ(engine.lastArgument(2), call.password ? "secret" : "<none>");
    const auto record = engine.lastTextInfo();
    // The group name is expected at the record's start, followed by a zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data())), "grp");
    std::int32_t option;
    std::uint16_t csv;
    std::memcpy(&option, record.data() + 516, sizeof option);
    std::memcpy(&csv, record.data() + 528, sizeof csv);
    EXPECT_EQ(option, 1);
    EXPECT_EQ(csv, 0x2345);
    // Each call may hold at most two local references at once.
    EXPECT_LE(jvm().peakLocalRefs(), 2);
}

// One instance per text export, four per generation, each carrying the byte count and ordinal that
// export must show.
INSTANTIATE_TEST_SUITE_P(AllEight, TextCalls,
                         ::testing::Values(TextCallCase{"getTextV3", 20, 302, true, false, false},
                                           TextCallCase{"getPageTextV3", 24, 303, true, true, false},
                                           TextCallCase{"getPwdTextV3", 24, 305, true, false, true},
                                           TextCallCase{"getPwdPageTextV3", 28, 306, true, true, true},
                                           TextCallCase{"getTextV4", 20, 402, false, false, false},
                                           TextCallCase{"getPageTextV4", 24, 403, false, true, false},
                                           TextCallCase{"getPwdTextV4", 24, 405, false, false, true},
                                           TextCallCase{"getPwdPageTextV4", 28, 406, false, true, true}),
                         [](const ::testing::TestParamInfo<TextCallCase>& info) {
                             // Each instance is named after its export, so a failure points at the
                             // export.
                             return std::string(info.param.name);
                         });

TEST_F(BridgeAbi, PageCallRaisesTheEngineCodeAsItsGenerationsException) {
    initAllFIDs();
    // The page call must both return this code and raise the V3 exception built with it as the
    // single int argument.
    engine.setResult(42);
    const auto getPageTextV3 =
        nativeMethod<PageTextCall>("Java_quorvel_rvx_v3_RVXnativeV3_getPageTextV3", 24);
    EXPECT_EQ(getPageTextV3(env(), nullptr, world().bytes("in"), world().bytes("out"),
                            world().textInfo(world().textInfoV3, "", 0), 3),
              42);
    ASSERT_EQ(jvm().pendingClass(), "quorvel/rvx/v3/RVXException");
    ASSERT_EQ(jvm().pending()->constructorArguments.size(), 1u);
    EXPECT_EQ(jvm().pending()->constructorArguments[0].number, 42);
}

// Builds a 296-byte file-information record. It holds text at offsets 0 and 128, then two 4-byte
// integers at 288 and 292 that end it (288 + 8 = 296); every other byte is zero.
std::string fileInfoRecord() {
    std::string record(296, '\0');
    std::memcpy(&record[0], "Plain text", 10);
    std::memcpy(&record[128], "UTF-8", 5);
    const std::int32_t numbers[] = {1234, -7};
    std::memcpy(&record[288], numbers, sizeof numbers);
    return record;
}

TEST_F(BridgeAbi, FileInfoBuildsTheResultObject) {
    // File information needs no initFIDs; the test reads back the five constructor arguments of
    // the result.
    const auto getRVXFileInfoV4 =
        nativeMethod<FileInfoCall>("Java_quorvel_rvx_v4_RVXnativeV4_getRVXFileInfoV4", 12);
    engine.setRecord(fileInfoRecord());
    const auto* result = reinterpret_cast<Object*>(getRVXFileInfoV4(env(), nullptr, world().bytes("doc")));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(engine.lastOperation(), 401);
    EXPECT_EQ(result->cls->name, "quorvel/rvx/v4/RVXfileInfoV4");
    ASSERT_EQ(result->constructorArguments.size(), 5u);
    const auto arrayText = [&](std::size_t i) {
        return reinterpret_cast<Object*>(result->constructorArguments[i].object)->bytes;
    };
    EXPECT_EQ(arrayText(0), "Plain text");
    EXPECT_EQ(arrayText(1), "UTF-8");
    // The third text slot is left zero, so an empty array is expected.
    EXPECT_EQ(arrayText(2), "");
    EXPECT_EQ(result->constructorArguments[3].number, 1234);
    EXPECT_EQ(result->constructorArguments[4].number, -7);
    // Only the returned object may still be referenced; every temporary array has been released.
    EXPECT_LE(jvm().liveLocalRefs(), 1) << "only the result stays referenced";
}

TEST_F(BridgeAbi, FileInfoEngineErrorRaisesTheException) {
    const auto getRVXFileInfoV3 =
        nativeMethod<FileInfoCall>("Java_quorvel_rvx_v3_RVXnativeV3_getRVXFileInfoV3", 12);
    // A negative code makes the call return null and raise the V3 exception carrying that code.
    engine.setResult(-3);
    EXPECT_EQ(getRVXFileInfoV3(env(), nullptr, world().bytes("doc")), nullptr);
    EXPECT_EQ(engine.lastOperation(), 301);
    ASSERT_EQ(jvm().pendingClass(), "quorvel/rvx/v3/RVXException");
    EXPECT_EQ(jvm().pending()->constructorArguments.at(0).number, -3);
}

TEST_F(BridgeAbi, FileInfoWithoutItsResultClassLeavesTheLookupErrorPending) {
    const auto getRVXFileInfoV3 =
        nativeMethod<FileInfoCall>("Java_quorvel_rvx_v3_RVXnativeV3_getRVXFileInfoV3", 12);
    // The engine succeeds here, yet the lookup error naming the V3 result class stays pending and
    // null is returned; with -3 above, the V3 exception is pending instead, so the class is needed
    // only after success.
    EXPECT_EQ(getRVXFileInfoV3(env(), nullptr, world().bytes("doc")), nullptr);
    EXPECT_EQ(jvm().pendingClass(), "java/lang/NoClassDefFoundError");
    EXPECT_EQ(jvm().pendingMessage(), "quorvel/rvx/v3/RVXfileInfo");
}

TEST_F(BridgeAbi, FileInfoWithoutJavaHeapLeavesOutOfMemoryErrorPending) {
    const auto getRVXFileInfoV4 =
        nativeMethod<FileInfoCall>("Java_quorvel_rvx_v4_RVXnativeV4_getRVXFileInfoV4", 12);
    engine.setRecord(fileInfoRecord());
    // Every new byte array fails, so not even the first array of the result can be made.
    jvm().failNewByteArray(true);
    EXPECT_EQ(getRVXFileInfoV4(env(), nullptr, world().bytes("doc")), nullptr);
    EXPECT_EQ(jvm().pendingClass(), "java/lang/OutOfMemoryError");
    // The failure path releases every local reference it created.
    EXPECT_EQ(jvm().liveLocalRefs(), 0);
}

TEST_F(BridgeAbi, PropertiesFillAll67FieldsWithFewLocalReferences) {
    initAllFIDs();
    // This is the whole 26964-byte property record. The last slot, version_number, is 256 bytes at
    // offset 26708 and ends exactly at 26964.
    std::string record(26964, '\0');
    std::memcpy(&record[0], "The title", 9);
    std::memcpy(&record[26708], "1.2.3", 5);
    // The author holds a well-formed two-byte UTF-8 sequence, a space and a lone 0xFF byte.
    std::memcpy(&record[1028], "Ren\xC3\xA9 \xFF", 8);
    engine.setRecord(record);
    Object* property = jvm().newObject(world().propertyV3);
    const auto getPwdProperty =
        nativeMethod<PwdPropertyCall>("Java_quorvel_rvx_v3_RVXnativeV3_getPwdProperty", 24);
    EXPECT_EQ(
        getPwdProperty(env(), nullptr, world().bytes("doc"), world().textInfo(world().textInfoV3, "", 0),
                       reinterpret_cast<jobject>(property), world().bytes("pw")),
        0);
    EXPECT_EQ(engine.lastOperation(), 307);
    EXPECT_EQ(engine.lastArgument(2), "pw");
    // All 67 fields are set, even though the record fills only three of them.
    ASSERT_EQ(property->fields.size(), 67u);
    const auto text = [&](const char* name) {
        return reinterpret_cast<Object*>(property->fields[name].object)->bytes;
    };
    EXPECT_EQ(text("title"), "The title");
    // The 0xFF byte is expected as EF BF BD, the UTF-8 form of U+FFFD, while the valid sequence
    // passes through unchanged.
    EXPECT_EQ(text("author"), "Ren\xC3\xA9 \xEF\xBF\xBD");
    EXPECT_EQ(text("version_number"), "1.2.3");
    // A slot of zero bytes gives an empty string rather than a null field.
    EXPECT_EQ(text("keyword"), "");
    // With 67 strings made and at most three references live at once, the strings cannot all be
    // held together.
    EXPECT_LE(jvm().peakLocalRefs(), 3);
}

// One property call: its export, its argument bytes and its engine operation.
struct PropertyCallCase {
    const char* name;
    int argumentBytes;
    int ordinal;
    bool v3;
    bool password;
};

class PropertyCalls : public BridgeAbi, public ::testing::WithParamInterface<PropertyCallCase> {};

TEST_P(PropertyCalls, ReachTheEngineAndFillTheObject) {
    initAllFIDs();
    const PropertyCallCase& call = GetParam();
    const std::string name =
        std::string("Java_quorvel_rvx_") + (call.v3 ? "v3_RVXnativeV3_" : "v4_RVXnativeV4_") + call.name;
    std::string record(26964, '\0');
    std::memcpy(&record[0], "The title", 9);
    std::memcpy(&record[26708], "1.2.3", 5);
    engine.setRecord(record);
    Object* property = jvm().newObject(call.v3 ? world().propertyV3 : world().propertyV4);
    const jbyteArray in = world().bytes("doc");
    const jobject info =
        world().textInfo(call.v3 ? world().textInfoV3 : world().textInfoV4, "grp", 0x100000001LL);
    const auto object = reinterpret_cast<jobject>(property);

    const jint result = call.password ? nativeMethod<PwdPropertyCall>(name, call.argumentBytes)(
                                            env(), nullptr, in, info, object, world().bytes("pw"))
                                      : nativeMethod<PropertyCall>(name, call.argumentBytes)(
                                            env(), nullptr, in, info, object);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(engine.lastOperation(), call.ordinal);
    EXPECT_EQ(engine.lastArgument(0), "doc");
    EXPECT_EQ(engine.lastArgument(2), call.password ? "pw" : "<none>");
    const auto textInfo = engine.lastTextInfo();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(textInfo.data())), "grp");
    std::int32_t bigEndian;
    std::int32_t option;
    std::memcpy(&bigEndian, textInfo.data() + 512, sizeof bigEndian);
    std::memcpy(&option, textInfo.data() + 516, sizeof option);
    // Both the 4-byte field at 512 and the one at 516 are expected to be 1 for this info object.
    EXPECT_EQ(bigEndian, 1);
    EXPECT_EQ(option, 1);
    ASSERT_EQ(property->fields.size(), 67u);
    const auto text = [&](const char* field) {
        return reinterpret_cast<Object*>(property->fields[field].object)->bytes;
    };
    EXPECT_EQ(text("title"), "The title");
    EXPECT_EQ(text("version_number"), "1.2.3");
}

// Each generation has two property exports, with and without a password; the password array raises
// 20 argument bytes to 24.
INSTANTIATE_TEST_SUITE_P(AllFour, PropertyCalls,
                         ::testing::Values(PropertyCallCase{"getProperty", 20, 304, true, false},
                                           PropertyCallCase{"getPwdProperty", 24, 307, true, true},
                                           PropertyCallCase{"getPropertyV4", 20, 404, false, false},
                                           PropertyCallCase{"getPwdPropertyV4", 24, 407, false, true}),
                         [](const ::testing::TestParamInfo<PropertyCallCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(BridgeAbi, StreamDeliversIn255ByteArraysAndReleasesEach) {
    initAllFIDs();
    // 600 bytes of text are to be streamed.
    engine.setText(std::string(600, 's'));
    const auto getTextStreamV4 =
        nativeMethod<StreamCall>("Java_quorvel_rvx_v4_RVXnativeV4_getTextStreamV4", 20);
    EXPECT_EQ(getTextStreamV4(env(), nullptr, world().bytes("doc"),
                              reinterpret_cast<jobject>(jvm().newObject(world().outputStream)),
                              world().textInfo(world().textInfoV4, "", 0)),
              0);
    EXPECT_EQ(engine.lastOperation(), 420);
    std::vector<std::size_t> sizes;
    for (const std::string& bytes : jvm().writes()) {
        sizes.push_back(bytes.size());
    }
    // 600 = 255 + 255 + 90: two full 255-byte arrays, then the remainder.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{255, 255, 90}));
    // At most two references live at once, so each array is released before the next one is made.
    EXPECT_LE(jvm().peakLocalRefs(), 2);
    EXPECT_EQ(engine.lastTellp(), -1);
    EXPECT_EQ(engine.lastSeekpos(), 0);
}

TEST_F(BridgeAbi, AFailedWriteEndsDeliveryAndIsTheExceptionRaised) {
    initAllFIDs();
    engine.setText(std::string(2000, 's'));
    engine.setResult(5);
    // Writes fail from the fake JVM's index 1 on. The case expects a single recorded write and the
    // IOException left pending.
    jvm().failWritesFrom(1);
    const auto getPageTextStreamV4 =
        nativeMethod<PageStreamCall>("Java_quorvel_rvx_v4_RVXnativeV4_getPageTextStreamV4", 24);
    getPageTextStreamV4(env(), nullptr, world().bytes("doc"),
                        reinterpret_cast<jobject>(jvm().newObject(world().outputStream)),
                        world().textInfo(world().textInfoV4, "", 0), 2);
    EXPECT_EQ(engine.lastOperation(), 421);
    // The page argument 2 reaches the engine unchanged.
    EXPECT_EQ(engine.lastPageOnEntry(), 2);
    EXPECT_EQ(jvm().writes().size(), 1u);
    EXPECT_EQ(jvm().pendingClass(), "java/io/IOException");
}

TEST_F(BridgeAbi, AStreamWithoutJavaHeapStopsDeliveringAndKeepsTheError) {
    initAllFIDs();
    engine.setText(std::string(1000, 's'));
    engine.setResult(6);
    // No byte array can be made, so not even the first block can be written.
    jvm().failNewByteArray(true);
    const auto getPageTextStreamV4 =
        nativeMethod<PageStreamCall>("Java_quorvel_rvx_v4_RVXnativeV4_getPageTextStreamV4", 24);
    // The engine's code 6 is still returned, with OutOfMemoryError left pending.
    EXPECT_EQ(getPageTextStreamV4(env(), nullptr, world().bytes("doc"),
                                  reinterpret_cast<jobject>(jvm().newObject(world().outputStream)),
                                  world().textInfo(world().textInfoV4, "", 0), 1),
              6);
    EXPECT_TRUE(jvm().writes().empty());
    EXPECT_EQ(jvm().pendingClass(), "java/lang/OutOfMemoryError");
}

TEST_F(BridgeAbi, AStreamWithoutWriteIsRefusedBeforeTheEngineRuns) {
    initAllFIDs();
    const auto getTextStreamV4 =
        nativeMethod<StreamCall>("Java_quorvel_rvx_v4_RVXnativeV4_getTextStreamV4", 20);
    getTextStreamV4(env(), nullptr, world().bytes("doc"),
                    reinterpret_cast<jobject>(jvm().newObject(world().plainObject)),
                    world().textInfo(world().textInfoV4, "", 0));
    EXPECT_EQ(jvm().pendingClass(), "java/lang/NoSuchMethodError");
    EXPECT_EQ(engine.calls(), 0);
}

TEST_F(BridgeAbi, EveryOleErrFieldIsLookedUp) {
    // initAllFIDs does not fill this class's cache, so the case runs its initFIDs directly.
    Class& oleErr = world().oleErrClass();
    nativeMethod<InitFIDs>("Java_quorvel_rvx_v4_RVXOleErr_initFIDs", 8)(env(), world().classRef(oleErr));
    EXPECT_EQ(jvm().pending(), nullptr);
    // Three lookups, one for each field in the OleErr list of the next case.
    EXPECT_EQ(jvm().fieldLookups(), 3);
}

TEST_F(BridgeAbi, EachInitFIDsLooksUpItsFieldsInOrderWithTheirSignatures) {
    const std::vector<std::string> textInfo = {"GroupName [B", "DefLangName [B", "bBigEndian I", "Option J",
                                               "Option1 J",    "Size J",         "Csv_c I"};
    std::vector<std::string> property;
    // Every property field is looked up with the String signature, in the order of kPropertyNames.
    for (const char* name : kPropertyNames) {
        property.push_back(std::string(name) + " Ljava/lang/String;");
    }
    const std::vector<std::string> oleErr = {"LevNum Ljava/lang/Integer;", "DtctResult Ljava/lang/String;",
                                             "ErrCode Ljava/lang/Long;"};
    const struct {
        const char* function;
        Class& cls;
        const std::vector<std::string>& lookups;
    } cases[] = {
        {"Java_quorvel_rvx_v3_RVXTextInfo_initFIDs", world().textInfoV3, textInfo},
        {"Java_quorvel_rvx_v4_RVXTextInfoV4_initFIDs", world().textInfoV4, textInfo},
        {"Java_quorvel_rvx_v3_RVXProperty_initFIDs", world().propertyV3, property},
        {"Java_quorvel_rvx_v4_RVXPropertyV4_initFIDs", world().propertyV4, property},
        {"Java_quorvel_rvx_v4_RVXOleErr_initFIDs", world().oleErrClass(), oleErr},
    };
    for (const auto& initFIDs : cases) {
        // Lookups accumulate across the loop, so each case keeps only those its own call added.
        const std::size_t before = jvm().lookedUpFields().size();
        nativeMethod<InitFIDs>(initFIDs.function, 8)(env(), world().classRef(initFIDs.cls));
        EXPECT_EQ(jvm().pending(), nullptr) << initFIDs.function;
        const std::vector<std::string> lookups(jvm().lookedUpFields().begin() + before,
                                               jvm().lookedUpFields().end());
        EXPECT_EQ(lookups, initFIDs.lookups) << initFIDs.function;
    }
}

// A page call whose exception class cannot be built leaves the error of the
// failing step pending, still returns the engine's code and releases its
// local references.
TEST_F(BridgeAbi, AnExceptionThatCannotBeBuiltLeavesTheFailingStepsError) {
    initAllFIDs();
    const auto getPageTextV4 =
        nativeMethod<PageTextCall>("Java_quorvel_rvx_v4_RVXnativeV4_getPageTextV4", 24);
    // The V4 exception class is broken in place for each case and repaired right after the call,
    // because the shared world outlives this case.
    Class& exception = world().exceptionV4;
    const struct {
        const char* broken;
        void (*breakClass)(Class&);
        void (*repairClass)(Class&);
        const char* error;
    } cases[] = {
        {"no (I)V constructor", [](Class& cls) { cls.methods.erase("<init>"); },
         [](Class& cls) { cls.methods["<init>"] = "(I)V"; }, "java/lang/NoSuchMethodError"},
        {"no class", [](Class& cls) { cls.name = "missing/RVXExceptionV4"; },
         [](Class& cls) { cls.name = "quorvel/rvx/v4/RVXExceptionV4"; }, "java/lang/NoClassDefFoundError"},
    };
    // Each case breaks the class in one way: no int constructor, or a name that cannot be found.
    for (const auto& failure : cases) {
        engine.setResult(9);
        failure.breakClass(exception);
        const jint result = getPageTextV4(env(), nullptr, world().bytes("in"), world().bytes("out"),
                                          world().textInfo(world().textInfoV4, "", 0), 3);
        // Repair comes before the checks, so a failed expectation cannot leave the class broken
        // for later cases.
        failure.repairClass(exception);
        // The engine's code 9 is returned even though its exception could not be raised.
        EXPECT_EQ(result, 9) << failure.broken;
        EXPECT_EQ(jvm().pendingClass(), failure.error) << failure.broken;
        EXPECT_EQ(jvm().liveLocalRefs(), 0) << failure.broken;
        jvm().clearPending();
    }
}

// Strings that fill their slot to its last byte are cut there; the last
// slot ends the record, so reading on would leave it (which the sanitizer
// build reports).
TEST_F(BridgeAbi, PropertySlotsWithoutNulAreCutAtTheirEnd) {
    initAllFIDs();
    std::string record(26964, '\0');
    // 26708 + 256 = 26964, so this slot runs to the record's end with no zero byte after it.
    record.replace(26708, 256, std::string(256, 'v'));  // version_number, the last slot
    // This 32-byte slot at offset 13360 is also filled to its last byte.
    record.replace(13360, 32, std::string(32, 'e'));    // encryptionflag
    engine.setRecord(record);
    Object* property = jvm().newObject(world().propertyV4);
    const auto getPropertyV4 =
        nativeMethod<PropertyCall>("Java_quorvel_rvx_v4_RVXnativeV4_getPropertyV4", 20);
    EXPECT_EQ(getPropertyV4(env(), nullptr, world().bytes("doc"), world().textInfo(world().textInfoV4, "", 0),
                            reinterpret_cast<jobject>(property)),
              0);
    const auto text = [&](const char* name) {
        return reinterpret_cast<Object*>(property->fields[name].object)->bytes;
    };
    // Strings are cut at their slot's length, 256 and 32 bytes.
    EXPECT_EQ(text("version_number"), std::string(256, 'v'));
    EXPECT_EQ(text("encryptionflag"), std::string(32, 'e'));
    // Another slot that stays zero reads as empty, so the full slots spill into no other field.
    EXPECT_EQ(text("slides"), "");
}

}  // namespace
