/*
 * Reads the remote flavour's settings: the host command comes from a Java system property, else an
 * environment variable, else rvxhost beside this library, while the host count and the time limit
 * come from system properties with defaults. A bad value raises IllegalArgumentException naming
 * the setting and the rule, and readSettings returns false with it pending. splitCommand turns the
 * command text into words, grouping blanks inside double quotes.
 */
#include "bridge/remote/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>

#include "bridge/frame.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace rvx::remote {
namespace {

// A Java system property: false with an exception pending when it cannot be
// asked for; `value` stays empty when the property is not set.
bool systemProperty(JNIEnv* env, const char* name, std::optional<std::string>& value) {
    // Each JNI step can fail with an exception pending; ok turns true only after getProperty
    // returned without one.
    const jclass system = env->FindClass("java/lang/System");
    if (system == nullptr) {
        return false;
    }
    bool ok = false;
    const jmethodID getProperty =
        env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    // No key is made when the method was not found, so ok stays false.
    const jstring key = getProperty != nullptr ? env->NewStringUTF(name) : nullptr;
    if (key != nullptr) {
        const auto text = static_cast<jstring>(env->CallStaticObjectMethod(system, getProperty, key));
        if (!env->ExceptionCheck()) {
            ok = true;
            if (text != nullptr) {
                // The UTF-8 bytes are copied into value before the chars are released.
                const char* bytes = env->GetStringUTFChars(text, nullptr);
                ok = bytes != nullptr;
                if (ok) {
                    value = bytes;
                    env->ReleaseStringUTFChars(text, bytes);
                }
                env->DeleteLocalRef(text);
            }
        }
        env->DeleteLocalRef(key);
    }
    // Local references are deleted because this native frame can last for many calls before
    // control returns to Java.
    env->DeleteLocalRef(system);
    return ok;
}

std::optional<std::string> environmentVariable(const char* name) {
#ifdef _WIN32
    // Each byte becomes one UTF-16 unit, which is correct for ASCII names.
    std::wstring wideName(name, name + std::char_traits<char>::length(name));
    // With no buffer the size includes the terminating null; the second call returns the length
    // without it, so the resize trims one unit, for example 3 then 2 for a two-letter value.
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring wide(size, L'\0');
    wide.resize(GetEnvironmentVariableW(wideName.c_str(), wide.data(), size));
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes, nullptr,
                        nullptr);
    return text;
#else
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
#endif
}

// rvxhost in the folder of the library that holds this function.
std::string defaultHost() {
#ifdef _WIN32
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&defaultHost), &self);
    std::wstring path(MAX_PATH, L'\0');
    DWORD length;
    // A result equal to the buffer's size means the path was cut, so the buffer is doubled until
    // it fits.
    while ((length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()))) == path.size()) {
        path.resize(path.size() * 2);
    }
    path.resize(length);
    // Keeps the folder, up to and including its last separator.
    path.resize(path.find_last_of(L"\\/") + 1);
    path += L"rvxhost.exe";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), text.data(), bytes, nullptr,
                        nullptr);
    return text;
#else
    Dl_info library{};
    // dladdr on a function of this library gives the library's path; when it gives none, the bare
    // name rvxhost is left for posix_spawnp to look up on PATH.
    std::string path =
        dladdr(reinterpret_cast<void*>(&defaultHost), &library) != 0 && library.dli_fname != nullptr
            ? library.dli_fname
            : "";
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "rvxhost";
#endif
}

void throwBadSetting(JNIEnv* env, const char* name, const std::string& value, const char* rule) {
    // %.160s shows at most 160 bytes of the rejected value.
    throwJava(env, "java/lang/IllegalArgumentException", "%s is \"%.160s\"; it must be %s", name,
              value.c_str(), rule);
}

bool readHostCount(JNIEnv* env, const std::optional<std::string>& text, std::size_t& hosts) {
    if (!text) {
        // hardware_concurrency may return 0, so at least one host is used.
        hosts = std::max(1u, std::thread::hardware_concurrency());
        return true;
    }
    char* end = nullptr;
    const long value = std::strtol(text->c_str(), &end, 10);
    // strtol skips leading blanks but end must reach the terminator, so " 4" is accepted and "4x"
    // is not.
    if (text->empty() || *end != '\0' || value < 1 || value > static_cast<long>(kMaxHosts)) {
        throwBadSetting(env, kHostsProperty, *text, "a whole number from 1 to 256");
        return false;
    }
    hosts = static_cast<std::size_t>(value);
    return true;
}

bool readTimeLimit(JNIEnv* env, const std::optional<std::string>& text, std::chrono::nanoseconds& limit) {
    constexpr double kDefaultSeconds = 120;
    constexpr double kMostSeconds = 1e6;
    double seconds = kDefaultSeconds;
    if (text) {
        char* end = nullptr;
        seconds = std::strtod(text->c_str(), &end);
        // Written as a negation so that NaN, which fails every comparison, is rejected too.
        if (text->empty() || *end != '\0' || !(seconds >= 0 && seconds <= kMostSeconds)) {
            throwBadSetting(env, kTimeoutProperty, *text, "a number of seconds from 0 (no limit) to 1000000");
            return false;
        }
    }
    // Rounded to whole nanoseconds: 1.5 seconds gives 1500000000, and 0 stands for no limit.
    limit = std::chrono::nanoseconds(static_cast<long long>(std::llround(seconds * 1e9)));
    return true;
}

}  // namespace

// A quote toggles quoting and is dropped, so "a b"c gives the single word a bc and "" gives an
// empty word; backslashes have no special meaning. False on an unbalanced quote or when the text
// holds no word.
bool splitCommand(std::string_view text, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return !quoted && !words.empty();
}

bool readSettings(JNIEnv* env, Settings& settings) {
    std::optional<std::string> host;
    std::optional<std::string> hosts;
    std::optional<std::string> timeout;
    // Properties are read in order, and the first failure returns with its exception pending.
    if (!systemProperty(env, kHostProperty, host) || !systemProperty(env, kHostsProperty, hosts) ||
        !systemProperty(env, kTimeoutProperty, timeout)) {
        return false;
    }
    // hostSource names the setting that supplied the command, for the error message.
    const char* hostSource = kHostProperty;
    if (!host) {
        host = environmentVariable(kHostVariable);
        hostSource = kHostVariable;
    }
    if (host) {
        if (!splitCommand(*host, settings.command)) {
            throwBadSetting(env, hostSource, *host,
                            "a command: a program and its arguments, separated by blanks, "
                            "with double quotes around words that hold blanks");
            return false;
        }
    } else {
        settings.command = {defaultHost()};
    }
    // The host count is checked before the time limit; a bad count leaves the time limit unread.
    return readHostCount(env, hosts, settings.hosts) && readTimeLimit(env, timeout, settings.timeLimit);
}

}  // namespace rvx::remote
