#ifndef RUZ_BASE_EXCEPTION_H
#define RUZ_BASE_EXCEPTION_H

#include <cstdint>
#include <source_location>
#include <type_traits>

#include "ruz/base/object.h"
#include "ruz/base/string.h"

namespace RUZ {

// Root of every failure the library reports. `file` names the raising source
// family (for instance "ruz/base/flow") and points to static storage; copies
// share it.
class Exception : public Object {
public:
    Exception(const char* file, std::int32_t line) : file(file), line(line) {}

    const char* file;
    std::int32_t line;
};

// Failures of flows, filters, the text reader and the text writer.
class IOException : public Exception {
public:
    enum Code : std::int32_t {
        EndOfFlow = 1,
        WriteFailed = 2,
        NotOpen = 3,
        Unsupported = 5,
        InputNotConnected = 6,
        OutputNotConnected = 7,
        IoError = 8,
        BadArgument = 10,
        // Bytes or units that are not well-formed Unicode text, met by a
        // codec filter told to raise rather than replace them.
        Malformed = 11,
    };

    IOException(const char* file, std::int32_t line, std::int32_t code)
        : Exception(file, line), code(code) {}

    std::int32_t code;
};

// Failures of the format-string engine.
class FmtException : public Exception {
public:
    enum Code : std::int32_t {
        MissingArgument = 0,
        WrongArgumentKind = 1,
        UnknownConversion = 4,
        // A complete directive's width or precision is above 2^31 - 1:
        // digits of a larger number, or a '*' width of -2^31. Raised once
        // its '*' arguments are taken, before its conversion is looked at
        // and before anything is padded; the C library refuses such
        // formats too.
        WidthOrPrecisionTooLarge = 5,
    };

    FmtException(const char* file, std::int32_t line, std::int32_t code)
        : Exception(file, line), code(code) {}

    std::int32_t code;
};

// The codes are part of the interface: callers and other programs compare
// them as numbers.
static_assert(IOException::EndOfFlow == 1 && IOException::WriteFailed == 2 && IOException::NotOpen == 3 &&
              IOException::Unsupported == 5 && IOException::InputNotConnected == 6 &&
              IOException::OutputNotConnected == 7 && IOException::IoError == 8 && IOException::BadArgument == 10 &&
              IOException::Malformed == 11);
static_assert(FmtException::MissingArgument == 0 && FmtException::WrongArgumentKind == 1 &&
              FmtException::UnknownConversion == 4 && FmtException::WidthOrPrecisionTooLarge == 5);
// A handler of Exception (or Object) catches every failure of the library;
// one of IOException lets a FmtException pass, and the reverse.
static_assert(std::is_base_of_v<Object, Exception> && std::is_base_of_v<Exception, IOException> &&
              std::is_base_of_v<Exception, FmtException>);
static_assert(!std::is_base_of_v<IOException, FmtException> && !std::is_base_of_v<FmtException, IOException>);

// Names of the source families that raise exceptions; the name is part of
// every exception and outlives the program's use of it.
namespace SourceFile {
inline constexpr const char flow[] = "ruz/base/flow";
inline constexpr const char fileflow[] = "ruz/base/fileflow";
inline constexpr const char filter[] = "ruz/base/filter";
inline constexpr const char strflow[] = "ruz/base/strflow";
// The text reader and writer (textreader.cpp, textwriter.cpp) raise as
// "ruz/base/textfilter", the file they once shared: callers may compare it.
inline constexpr const char textfilter[] = "ruz/base/textfilter";
inline constexpr const char formatter[] = "ruz/base/formatter";
inline constexpr const char codec[] = "ruz/base/codec";
}  // namespace SourceFile

// Throws an IOException of the given family and code, recording the line of
// the call site.
[[noreturn]] inline void raiseIO(const char* file, std::int32_t code,
                                 std::source_location at = std::source_location::current()) {
    throw IOException(file, static_cast<std::int32_t>(at.line()), code);
}

// Throws a FmtException from the formatter, recording the call site's line.
[[noreturn]] inline void raiseFmt(std::int32_t code,
                                  std::source_location at = std::source_location::current()) {
    throw FmtException(SourceFile::formatter, static_cast<std::int32_t>(at.line()), code);
}

// A readable English account of an exception for a person: the source file
// and line that raised it, the name of its code and what the code means, as
// "ruz/base/fileflow, line 120: IoError (the runtime stream reported a
// failure)". A code outside the table is shown by its number.
String<char> describe(const IOException& e);
String<char> describe(const FmtException& e);

}  // namespace RUZ

#endif
