// Loads the built demonstration engine the way the bridge binds it (by
// ordinal on Windows, by name elsewhere) and calls it across the library
// boundary, the stream operations with a stream made by this program.
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "bridge/engine.h"

namespace {

namespace fs = std::filesystem;

// Owns a loaded engine library and unloads it when destroyed. The handle is null when loading
// failed, and then nothing is unloaded.
class EngineLibrary {
public:
    explicit EngineLibrary(const char* file) {
#ifdef _WIN32
        // LoadLibraryA and dlopen both give null on failure, which loaded() reports.
        handle_ = LoadLibraryA(file);
#else
        handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
#endif
    }

    ~EngineLibrary() {
        if (handle_ == nullptr) return;
#ifdef _WIN32
        FreeLibrary(handle_);
#else
        dlclose(handle_);
#endif
    }

    // Copying is deleted because two copies would each free the same handle.
    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }

    // The operation that the bridge would bind for this ordinal; null when
    // the library lacks it.
    template <class Function>
    Function* operation([[maybe_unused]] const char* name, [[maybe_unused]] int ordinal) const {
#ifdef _WIN32
        // MAKEINTRESOURCEA puts the ordinal in the low word of the name pointer, which makes
        // GetProcAddress look the export up by ordinal and not by name.
        const FARPROC address = GetProcAddress(handle_, MAKEINTRESOURCEA(ordinal));
        // Going through void* converts the FARPROC to the requested function pointer type.
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(address));
#else
        return reinterpret_cast<Function*>(dlsym(handle_, name));
#endif
    }

private:
#ifdef _WIN32
    HMODULE handle_;
#else
    void* handle_;
#endif
};

// Each test gets the library loaded afresh and a new folder holding a two-page document.
class DemoEngineLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before its body runs, so no test calls into a library
        // that failed to load.
        ASSERT_TRUE(engine_.loaded()) << "cannot load " << RVX_DEMO_ENGINE_FILE;
        // A random suffix keeps concurrent runs from sharing or deleting each other's folder.
        folder_ =
            fs::temp_directory_path() / ("rvx-demo-engine-library-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
        document_ = (folder_ / "pages.txt").string();
        // The form feed splits the text into two pages, and "Title line" is the first line, which
        // later checks expect as the title.
        std::ofstream(document_, std::ios::binary) << "Title line\n\fsecond page\n";
    }

    void TearDown() override { fs::remove_all(folder_); }

    // Loaded from the path that RVX_DEMO_ENGINE_FILE names, once for each fixture instance.
    EngineLibrary engine_{RVX_DEMO_ENGINE_FILE};
    fs::path folder_;
    std::string document_;
};

TEST_F(DemoEngineLibraryTest, EveryOperationIsBound) {
    // Each operation with its export name and the ordinal the bridge binds on Windows. Ordinals
    // 3xx are the V3 calls, 4xx the V4 calls, 420 and 421 the stream calls.
    const std::pair<const char*, int> operations[] = {
        {"rvxFileInfoV3", 301},       {"rvxTextV3", 302},        {"rvxPageTextV3", 303},
        {"rvxPropertyV3", 304},       {"rvxPwdTextV3", 305},     {"rvxPwdPageTextV3", 306},
        {"rvxPwdPropertyV3", 307},    {"rvxFileInfoV4", 401},    {"rvxTextV4", 402},
        {"rvxPageTextV4", 403},       {"rvxPropertyV4", 404},    {"rvxPwdTextV4", 405},
        {"rvxPwdPageTextV4", 406},    {"rvxPwdPropertyV4", 407}, {"rvxTextStreamV4", 420},
        {"rvxPageTextStreamV4", 421},
    };
    for (const auto& [name, ordinal] : operations) {
        // Only presence is checked, so the void() type is never called and does not need to match.
        EXPECT_NE(engine_.operation<void()>(name, ordinal), nullptr) << name << " @" << ordinal;
    }
}

TEST_F(DemoEngineLibraryTest, CallsAcrossTheLibraryBoundary) {
    // decltype of the declarations in engine.h gives each pointer the exact signature and calling
    // convention the engine must export.
    const auto fileInfo = engine_.operation<decltype(rvxFileInfoV4)>("rvxFileInfoV4", 401);
    const auto pageText = engine_.operation<decltype(rvxPageTextV4)>("rvxPageTextV4", 403);
    const auto property = engine_.operation<decltype(rvxPropertyV4)>("rvxPropertyV4", 404);
    const auto textStream = engine_.operation<decltype(rvxTextStreamV4)>("rvxTextStreamV4", 420);
    const auto pageStream = engine_.operation<decltype(rvxPageTextStreamV4)>("rvxPageTextStreamV4", 421);
    ASSERT_TRUE(fileInfo && pageText && property && textStream && pageStream);
    // One zero-filled text-information record, shared by all the calls below.
    rvx::TextInfoRecV4 textInfo{};

    rvx::FileInfoRec info;
    ASSERT_EQ(fileInfo(document_.c_str(), &info), 0);
    EXPECT_STREQ(info.docFormat, "Plain text");
    // second holds the page count: two pages, split at the form feed.
    EXPECT_EQ(info.second, 2);

    const std::string out = (folder_ / "page2.txt").string();
    std::int32_t page = 2;
    // Page 2 is written without the form feed that began it.
    ASSERT_EQ(pageText(document_.c_str(), out.c_str(), &textInfo, &page, nullptr), 0);
    std::ostringstream written;
    written << std::ifstream(out, std::ios::binary).rdbuf();
    EXPECT_EQ(written.str(), "second page\n");

    rvx::PropertyRec props;
    ASSERT_EQ(property(document_.c_str(), &textInfo, &props), 0);
    EXPECT_STREQ(props.title, "Title line");

    std::ostringstream whole;
    // The stream is a std::ostringstream made by this program, so the engine must write through it
    // from across the library boundary.
    ASSERT_EQ(textStream(document_.c_str(), &whole, &textInfo, nullptr), 0);
    EXPECT_EQ(whole.str(), "Title line\n\fsecond page\n");

    std::ostringstream counted;
    // Page 0 asks only for the count. The engine stores 2 into page and writes nothing to the
    // stream.
    page = 0;
    ASSERT_EQ(pageStream(document_.c_str(), &counted, &textInfo, &page, nullptr), 0);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(counted.str(), "");
}

}  // namespace
