#ifndef RUZ_BASE_EXCEPTION_H
#define RUZ_BASE_EXCEPTION_H

#include <cstdint>
#include <source_location>
#include <type_traits>

#include "ruz/base/object.h"
#include "ruz/base/string.h"

/// @file
/// The exceptions of the library: Exception, the root of every failure it
/// reports, with IOException for flows, filters, the text reader and writer
/// and the codec filters, and FmtException for the formatter.

namespace RUZ {

/// Root of every failure the library reports. `file` names the raising source
/// family (for instance "ruz/base/flow") and points to static storage; copies
/// share it.
///
/// The library throws its exceptions by value. A handler of Exception (or
/// Object) catches every failure of the library and nothing else; one of
/// IOException lets a FmtException pass, and the reverse. Making, copying and
/// destroying an exception allocates nothing and cannot fail.
class Exception : public Object {
public:
    /// An exception raised in the source family `file` (kept, not copied: it
    /// must live as long as the program) at `line`.
    Exception(const char* file, std::int32_t line) : file(file), line(line) {}

    /// The raising source family, one of the SourceFile names; static storage,
    /// never freed.
    const char* file;
    /// The line of the raise site, for a person to read.
    std::int32_t line;
};

/// Failures of flows, filters, the text reader and the text writer.
///
/// Its code says what failed; the end of input is the code EndOfFlow, which
/// block reads, line reads and several reader operations turn into a normal
/// end. Where the library catches an IOException only to test its code, any
/// other code passes on unchanged, with the position of the first raise site.
class IOException : public Exception {
public:
    /// The codes of IOException. They are part of the interface: callers and
    /// other programs compare them as numbers; 4 and 9 are never used.
    enum Code : std::int32_t {
        /// The flow has no more units to read.
        EndOfFlow = 1,
        /// The flow took fewer units than it was given.
        WriteFailed = 2,
        /// A transfer or a flush was asked of a flow that is not open.
        NotOpen = 3,
        /// The flow does not implement this operation or this unit width.
        Unsupported = 5,
        /// The input filter has no inner flow.
        InputNotConnected = 6,
        /// The output filter has no inner flow.
        OutputNotConnected = 7,
        /// The runtime stream reported a failure that is not the end of the
        /// file: a short block read not at its end, a failed flush.
        IoError = 8,
        /// An empty sequence or an empty list of sequences was given to the
        /// text reader where it needs at least one unit or one sequence.
        BadArgument = 10,
        /// Bytes or units that are not well-formed Unicode text, met by a
        /// codec filter told to raise rather than replace them.
        Malformed = 11,
    };

    /// An exception raised in the source family `file` (kept, not copied) at
    /// `line`, with one of the codes of Code.
    IOException(const char* file, std::int32_t line, std::int32_t code) : Exception(file, line), code(code) {}

    /// What failed: one of the values of Code.
    std::int32_t code;
};

/// Failures of the format-string engine.
///
/// Raised by the formatter, and so by the text writer's formatted writes, with
/// the source family "ruz/base/formatter".
class FmtException : public Exception {
public:
    /// The codes of FmtException. They are part of the interface: callers and
    /// other programs compare them as numbers.
    enum Code : std::int32_t {
        /// A directive needs an argument that is not there.
        MissingArgument = 0,
        /// An argument's kind does not suit its directive.
        WrongArgumentKind = 1,
        /// A directive's conversion is not one the formatter knows.
        UnknownConversion = 4,
        /// A complete directive's width or precision is above 2^31 - 1:
        /// digits of a larger number, or a '*' width of -2^31. Raised once
        /// its '*' arguments are taken, before its conversion is looked at
        /// and before anything is padded; the C library refuses such
        /// formats too.
        WidthOrPrecisionTooLarge = 5,
    };

    /// An exception raised in the source family `file` (kept, not copied) at
    /// `line`, with one of the codes of Code.
    FmtException(const char* file, std::int32_t line, std::int32_t code)
        : Exception(file, line), code(code) {}

    /// What failed: one of the values of Code.
    std::int32_t code;
};

// The codes are part of the interface: callers and other programs compare
// them as numbers.
static_assert(IOException::EndOfFlow == 1 && IOException::WriteFailed == 2 && IOException::NotOpen == 3 &&
              IOException::Unsupported == 5 && IOException::InputNotConnected == 6 &&
              IOException::OutputNotConnected == 7 && IOException::IoError == 8 &&
              IOException::BadArgument == 10 && IOException::Malformed == 11);
static_assert(FmtException::MissingArgument == 0 && FmtException::WrongArgumentKind == 1 &&
              FmtException::UnknownConversion == 4 && FmtException::WidthOrPrecisionTooLarge == 5);
// A handler of Exception (or Object) catches every failure of the library;
// one of IOException lets a FmtException pass, and the reverse.
static_assert(std::is_base_of_v<Object, Exception> && std::is_base_of_v<Exception, IOException> &&
              std::is_base_of_v<Exception, FmtException>);
static_assert(!std::is_base_of_v<IOException, FmtException> && !std::is_base_of_v<FmtException, IOException>);

/// Names of the source families that raise exceptions; the name is part of
/// every exception and outlives the program's use of it.
namespace SourceFile {
/// The flow base: the default reads and writes that refuse a width.
inline constexpr const char flow[] = "ruz/base/flow";
/// The file flows.
inline constexpr const char fileflow[] = "ruz/base/fileflow";
/// The filters and their typed and push-back layers.
inline constexpr const char filter[] = "ruz/base/filter";
/// The string input flows.
inline constexpr const char strflow[] = "ruz/base/strflow";
/// The text reader and writer (textreader.cpp, textwriter.cpp) raise as
/// "ruz/base/textfilter", the file they once shared: callers may compare it.
inline constexpr const char textfilter[] = "ruz/base/textfilter";
/// The format-string engine.
inline constexpr const char formatter[] = "ruz/base/formatter";
/// The codec filters.
inline constexpr const char codec[] = "ruz/base/codec";
}  // namespace SourceFile

/// Throws an IOException of the given family and code, recording the line of
/// the call site.
/// @param file One of the SourceFile names; kept by the exception.
/// @param code One of the values of IOException::Code.
/// @param at The raise site; its line goes into the exception.
/// @throws RUZ::IOException always.
[[noreturn]] inline void raiseIO(const char* file, std::int32_t code,
                                 std::source_location at = std::source_location::current()) {
    throw IOException(file, static_cast<std::int32_t>(at.line()), code);
}

/// Throws a FmtException from the formatter, recording the call site's line.
/// @param code One of the values of FmtException::Code.
/// @param at The raise site; its line goes into the exception.
/// @throws RUZ::FmtException always, from "ruz/base/formatter".
[[noreturn]] inline void raiseFmt(std::int32_t code,
                                  std::source_location at = std::source_location::current()) {
    throw FmtException(SourceFile::formatter, static_cast<std::int32_t>(at.line()), code);
}

/// @name Accounts of failures
/// A readable English account of an exception for a person: the source file
/// and line that raised it, the name of its code and what the code means, as
/// "ruz/base/fileflow, line 120: IoError (the runtime stream reported a
/// failure)". A code outside the table is shown by its number. The account is
/// a new string that belongs to the caller; at most 511 units long.
/// @throws std::bad_alloc when the string cannot be allocated.
///@{

/// The account of an IOException.
String<char> describe(const IOException& e);
/// The account of a FmtException.
String<char> describe(const FmtException& e);
///@}

}  // namespace RUZ

#endif
