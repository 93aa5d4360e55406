// The remote flavour of rvxjava, loaded without a JVM as in rvxjava_abi,
// against hosts that fail: the faulty test engine in rvxhost (suite
// FaultyHost) and a stand-in host that answers against the protocol
// (StandinHost). The environment variable RVX_HOST names the host command,
// as it does for a JVM; ctest runs each suite with its own. Documents and
// the stand-in's control folder lie in the working folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/bridge/java_world.h"

namespace {

using namespace bridgetest;

// These are the codes the tests expect: kHostEnded when the host ends or breaks the protocol,
// kTimedOut when no answer arrives in time, kNotStarted when a new host does not greet properly.
constexpr jint kHostEnded = -20001;
constexpr jint kTimedOut = -20002;
constexpr jint kNotStarted = -20003;

using InitFIDs = void(JNICALL*)(JNIEnv*, jclass);
using TextCall = jint(JNICALL*)(JNIEnv*, jclass, jbyteArray, jbyteArray, jobject);
using PageTextCall = jint(JNICALL*)(JNIEnv*, jclass, jbyteArray, jbyteArray, jobject, jint);
using FileInfoCall = jobject(JNICALL*)(JNIEnv*, jclass, jbyteArray);
using PropertyCall = jint(JNICALL*)(JNIEnv*, jclass, jbyteArray, jobject, jobject);
using StreamCall = jint(JNICALL*)(JNIEnv*, jclass, jbyteArray, jobject, jobject);

// Opened on the first lookup and kept open for the whole test program.
void* bridge = nullptr;

// A single JavaWorld, built on first use and shared by every test.
JavaWorld& world() {
    static JavaWorld instance;
    return instance;
}

// argumentBytes counts the native arguments at 4 bytes each, which exportName uses to build the
// export's name: getTextV4 has env, class and three objects, 5 × 4 = 20; the page call adds a jint
// for 24; file information has three for 12; initFIDs has two for 8.
template <typename Function>
Function nativeMethod(const std::string& jniName, int argumentBytes) {
    if (bridge == nullptr) {
        bridge = openLibrary(RVXJAVA_LIBRARY);
    }
    void* address = findSymbol(bridge, exportName(jniName, argumentBytes));
    // A missing export fails the test but still returns null, so the caller must not rely on it.
    EXPECT_NE(address, nullptr) << exportName(jniName, argumentBytes);
    return reinterpret_cast<Function>(address);
}

// A document in the working folder, whose text names it.
std::string document(const std::string& name) {
    // E.g. plain.txt holds "The text of plain.txt.\n"; the stream check compares delivered text
    // with this file.
    std::ofstream(name, std::ios::binary) << "The text of " << name << ".\n";
    return name;
}

std::string readAll(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class RemoteCalls : public ::testing::Test {
protected:
    void SetUp() override {
        // Fails the test early if the library or its first export cannot be found.
        ASSERT_NE(nativeMethod<TextCall>("Java_quorvel_rvx_v4_RVXnativeV4_getTextV4", 20), nullptr);
        jvm().resetCounters();
        jvm().clearPending();
        // The one-second timeout is the limit the hang tests measure against.
        jvm().setProperty("quorvel.rvx.timeout", "1");
        jvm().setProperty("quorvel.rvx.hosts", "2");
        for (const char* initFIDs :
             {"Java_quorvel_rvx_v4_RVXTextInfoV4_initFIDs", "Java_quorvel_rvx_v3_RVXTextInfo_initFIDs",
              "Java_quorvel_rvx_v4_RVXPropertyV4_initFIDs"}) {
            // "TextInfoV4" is tested before "TextInfo", since the shorter name also matches the V4
            // class.
            Class& cls = std::string(initFIDs).find("TextInfoV4") != std::string::npos ? world().textInfoV4
                         : std::string(initFIDs).find("TextInfo") != std::string::npos ? world().textInfoV3
                                                                                       : world().propertyV4;
            nativeMethod<InitFIDs>(initFIDs, 8)(env(), world().classRef(cls));
        }
        // Field initialisation must leave no exception pending.
        ASSERT_EQ(jvm().pending(), nullptr) << jvm().pendingClass();
    }
    void TearDown() override {
        // Reports every JNI misuse the fake JVM recorded during the test.
        for (const std::string& misuse : jvm().misuses()) {
            ADD_FAILURE() << "JNI misuse: " << misuse;
        }
    }

    Jvm& jvm() { return world().jvm; }
    JNIEnv* env() { return world().jvm.env(); }

    jint textV4(const std::string& in) {
        return nativeMethod<TextCall>("Java_quorvel_rvx_v4_RVXnativeV4_getTextV4", 20)(
            env(), nullptr, world().bytes(in), world().bytes("out.txt"),
            world().textInfo(world().textInfoV4, "", 0));
    }

    // The page call raises what it returns; the exception's code is compared.
    jint pageTextV3(const std::string& in) {
        const jint result = nativeMethod<PageTextCall>("Java_quorvel_rvx_v3_RVXnativeV3_getPageTextV3", 24)(
            env(), nullptr, world().bytes(in), world().bytes("out.txt"),
            world().textInfo(world().textInfoV3, "", 0), 1);
        // A nonzero result must come with a pending RVXException whose first constructor argument
        // equals it; clearing it keeps the next call clean.
        if (result != 0) {
            EXPECT_EQ(jvm().pendingClass(), "quorvel/rvx/v3/RVXException");
            EXPECT_EQ(jvm().pending() != nullptr ? jvm().pending()->constructorArguments.at(0).number : 0,
                      result);
            jvm().clearPending();
        }
        return result;
    }

    jint fileInfoV4(const std::string& in) {
        const jobject info = nativeMethod<FileInfoCall>("Java_quorvel_rvx_v4_RVXnativeV4_getRVXFileInfoV4",
                                                        12)(env(), nullptr, world().bytes(in));
        if (info != nullptr) {
            return 0;
        }
        EXPECT_EQ(jvm().pendingClass(), "quorvel/rvx/v4/RVXExceptionV4");
        // When nothing is pending the code is 0, after the EXPECT above has already failed.
        const jint code = jvm().pending() != nullptr
                              ? static_cast<jint>(jvm().pending()->constructorArguments.at(0).number)
                              : 0;
        jvm().clearPending();
        return code;
    }

    // The 67 properties must be written as after an engine error without a record.
    jint propertyV4(const std::string& in, bool expectEmpty) {
        // A fresh property object each call, so the 67-field check sees only what this call wrote.
        Object* property = jvm().newObject(world().propertyV4);
        const jint result = nativeMethod<PropertyCall>("Java_quorvel_rvx_v4_RVXnativeV4_getPropertyV4", 20)(
            env(), nullptr, world().bytes(in), world().textInfo(world().textInfoV4, "", 0),
            reinterpret_cast<jobject>(property));
        EXPECT_EQ(property->fields.size(), 67u);
        if (expectEmpty) {
            for (const auto& [name, value] : property->fields) {
                EXPECT_EQ(reinterpret_cast<Object*>(value.object)->bytes, "") << name;
            }
        }
        return result;
    }

    // The text written before the fault must have been delivered.
    jint textStreamV4(const std::string& in) {
        // Only writes made during this call are joined, so earlier calls' text does not count.
        const std::size_t before = jvm().writes().size();
        const jint result = nativeMethod<StreamCall>("Java_quorvel_rvx_v4_RVXnativeV4_getTextStreamV4", 20)(
            env(), nullptr, world().bytes(in),
            reinterpret_cast<jobject>(jvm().newObject(world().outputStream)),
            world().textInfo(world().textInfoV4, "", 0));
        std::string delivered;
        for (std::size_t i = before; i < jvm().writes().size(); ++i) {
            delivered += jvm().writes()[i];
        }
        // The whole document must reach the stream even when the call then fails.
        EXPECT_EQ(delivered, readAll(in));
        return result;
    }

    // Any name not matched earlier falls to the stream call; failing only changes the property
    // check.
    jint callOf(const std::string& kind, const std::string& in, bool failing) {
        if (kind == "getTextV4") return textV4(in);
        if (kind == "getPageTextV3") return pageTextV3(in);
        if (kind == "getRVXFileInfoV4") return fileInfoV4(in);
        if (kind == "getPropertyV4") return propertyV4(in, failing);
        return textStreamV4(in);
    }
};

const char* const kCalls[] = {"getTextV4", "getPageTextV3", "getRVXFileInfoV4", "getPropertyV4",
                              "getTextStreamV4"};

class FaultyHost : public RemoteCalls {};

// Runs first, while no host has started: settings that cannot be read
// raise IllegalArgumentException naming them, and no host starts.
TEST_F(FaultyHost, SettingsThatCannotBeReadAreRefusedByName) {
    const struct {
        const char* property;
        const char* value;
    } cases[] = {
        {"quorvel.rvx.hosts", "0"},      {"quorvel.rvx.hosts", "257"},
        {"quorvel.rvx.hosts", "two"},    {"quorvel.rvx.timeout", "-1"},
        {"quorvel.rvx.timeout", "soon"}, {"quorvel.rvx.host", "\"unclosed quote"},
        {"quorvel.rvx.host", "  "},
    };
    const std::string plain = document("plain.txt");
    for (const auto& setting : cases) {
        // Each bad value is set alone; afterwards the good hosts and timeout values are restored
        // and the host property cleared, so the cases do not mix.
        jvm().setProperty(setting.property, setting.value);
        textV4(plain);
        EXPECT_EQ(jvm().pendingClass(), "java/lang/IllegalArgumentException") << setting.value;
        EXPECT_NE(jvm().pendingMessage().find(setting.property), std::string::npos) << jvm().pendingMessage();
        jvm().clearPending();
        jvm().setProperty("quorvel.rvx.hosts", "2");
        jvm().setProperty("quorvel.rvx.timeout", "1");
        jvm().clearProperty("quorvel.rvx.host");
    }
    // RVX_HOST names the host once the property is gone.
    EXPECT_EQ(textV4(plain), 0);
}

struct Fault {
    const char* call;
    const char* fault;
};

class Faults : public FaultyHost, public ::testing::WithParamInterface<Fault> {};

TEST_P(Faults, FailOnlyTheirCallWithTheReservedCode) {
    // The document's name, e.g. "crash-getTextV4.txt", tells the faulty engine which fault to
    // make.
    const std::string faulty = document(std::string(GetParam().fault) + "-" + GetParam().call + ".txt");
    const bool hangs = std::string(GetParam().fault) == "hang";
    const auto start = std::chrono::steady_clock::now();
    // A hang must end in kTimedOut no sooner than the one-second limit; crash, abort and exit end
    // in kHostEnded.
    EXPECT_EQ(callOf(GetParam().call, faulty, true), hangs ? kTimedOut : kHostEnded);
    if (hangs) {
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    // A plain call right after must succeed, so the bridge has replaced the failed host.
    EXPECT_EQ(callOf(GetParam().call, document("plain.txt"), false), 0) << "the call after it";
}

// Four faults × five calls gives twenty parameters.
std::vector<Fault> faults() {
    std::vector<Fault> all;
    for (const char* fault : {"crash", "abort", "exit", "hang"}) {
        for (const char* call : kCalls) {
            all.push_back({call, fault});
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Faults, ::testing::ValuesIn(faults()),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             // E.g. "hang_getPropertyV4" names the test.
                             return std::string(info.param.fault) + "_" + info.param.call;
                         });

class StandinHost : public RemoteCalls {
protected:
    static std::string control() { return RVX_STANDIN_CONTROL; }
    // Removing the greeting file keeps one test's greeting from reaching hosts started later.
    void TearDown() override {
        std::remove((control() + "/greeting").c_str());
        RemoteCalls::TearDown();
    }
};

TEST_F(StandinHost, EachBadAnswerEndsTheHostAndFailsOnlyItsCall) {
    for (const char* answer :
         {"truncated-header", "truncated-payload", "oversized", "version", "magic", "kind", "request-kind",
          "result-size", "text-without-stream", "refused", "hello-again", "exit"}) {
        EXPECT_EQ(textV4(std::string("/stand-in/") + answer), kHostEnded) << answer;
        // A bad answer must fail with the code alone, with no Java exception raised.
        EXPECT_EQ(jvm().pending(), nullptr) << answer;
        EXPECT_EQ(textV4("/stand-in/ok"), 0) << "after " << answer;
    }
}

TEST_F(StandinHost, NoAnswerRunsIntoTheTimeLimit) {
    EXPECT_EQ(textV4("/stand-in/stall"), kTimedOut);
    EXPECT_EQ(textV4("/stand-in/ok"), 0);
}

TEST_F(StandinHost, AHostThatDoesNotGreetProperlyIsNotStarted) {
    for (const char* greeting : {"version", "short", "exit", "silent"}) {
        // Ending the running host makes the next call start a new one, which reads the greeting
        // file written next.
        EXPECT_EQ(textV4("/stand-in/exit"), kHostEnded) << "ends the running host";
        std::ofstream(control() + "/greeting") << greeting;
        // The file-information call shows the start failure, as its code is read from the raised
        // exception.
        EXPECT_EQ(fileInfoV4("/stand-in/ok"), kNotStarted) << greeting;
        std::remove((control() + "/greeting").c_str());
        // With the greeting file gone, the next host greets properly and calls work again.
        EXPECT_EQ(textV4("/stand-in/ok"), 0) << "after " << greeting;
    }
}

}  // namespace
