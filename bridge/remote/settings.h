// The settings of the remote flavour: which host program runs the engine,
// how many may run at once and how long a call may take. They are read once,
// when the first call needs a host:
//
//   quorvel.rvx.host      system property: the command that starts a host,
//   RVX_HOST              or this environment variable when the property is
//                         not set; default: rvxhost (rvxhost.exe) beside the
//                         bridge. Words are separated by blanks; a word in
//                         double quotes may hold blanks. The bridge appends
//                         the pipes' arguments (host/protocol.h), so that
//                         "wine /opt/rvx/remote/win32/rvxhost.exe" runs a
//                         Windows host under wine.
//   quorvel.rvx.hosts     system property: the most hosts that run at once
//                         (1 to 256); default: the number of processors.
//   quorvel.rvx.timeout   system property: the time limit of one call in
//                         seconds, a decimal number; 0 for none; default 120.
#ifndef RVX_BRIDGE_REMOTE_SETTINGS_H
#define RVX_BRIDGE_REMOTE_SETTINGS_H

#include <jni.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rvx::remote {

inline constexpr const char* kHostProperty = "quorvel.rvx.host";
inline constexpr const char* kHostVariable = "RVX_HOST";
inline constexpr const char* kHostsProperty = "quorvel.rvx.hosts";
inline constexpr const char* kTimeoutProperty = "quorvel.rvx.timeout";
inline constexpr std::size_t kMaxHosts = 256;

struct Settings {
    std::vector<std::string> command;  // the program, then its first arguments
    std::size_t hosts = 1;
    std::chrono::nanoseconds timeLimit{0};  // zero: no limit
};

// Reads the settings. Returns false with IllegalArgumentException pending
// (naming the setting and its value) when a value cannot be read, or with
// the JVM's error pending when a property cannot be asked for.
bool readSettings(JNIEnv* env, Settings& settings);

// Splits a command into its words: blanks separate them, double quotes group
// blanks into a word and are dropped. Returns false for an unclosed quote or
// a command without a word.
bool splitCommand(std::string_view text, std::vector<std::string>& words);

}  // namespace rvx::remote

#endif
