/*
 * Builds the readable accounts of IOException and FmtException. Each exception kind has a table
 * pairing every code with its name and meaning. describeWith looks the code up in the given table,
 * then formats the source file, line and found text into a fixed buffer. It copies that buffer
 * into a new String; a code missing from the table is shown by its number.
 */
#include "ruz/base/exception.h"

#include <algorithm>
#include <cstdio>

namespace RUZ {
namespace {

// One table row: a code with the name and meaning shown for it.
struct CodeText {
    std::int32_t code;
    const char* name;
    const char* meaning;
};

constexpr CodeText ioCodes[] = {
    {IOException::EndOfFlow, "EndOfFlow", "the flow has no more units to read"},
    {IOException::WriteFailed, "WriteFailed", "the flow took fewer units than it was given"},
    {IOException::NotOpen, "NotOpen", "the flow is not open"},
    {IOException::Unsupported, "Unsupported",
     "the flow does not implement this operation or this unit width"},
    {IOException::InputNotConnected, "InputNotConnected", "the input filter has no inner flow"},
    {IOException::OutputNotConnected, "OutputNotConnected", "the output filter has no inner flow"},
    {IOException::IoError, "IoError", "the runtime stream reported a failure"},
    {IOException::BadArgument, "BadArgument", "an empty sequence or an empty list of sequences was given"},
    {IOException::Malformed, "Malformed", "the text is not well-formed Unicode"},
};

constexpr CodeText fmtCodes[] = {
    {FmtException::MissingArgument, "MissingArgument", "a directive needs an argument that is not there"},
    {FmtException::WrongArgumentKind, "WrongArgumentKind", "an argument's kind does not suit its directive"},
    {FmtException::UnknownConversion, "UnknownConversion",
     "a directive's conversion is not one the formatter knows"},
    {FmtException::WidthOrPrecisionTooLarge, "WidthOrPrecisionTooLarge",
     "a width or precision is above 2^31 - 1"},
};

template <std::size_t n>
String<char> describeWith(const Exception& e, std::int32_t code, const CodeText (&codes)[n]) {
    const char* name = nullptr;
    const char* meaning = nullptr;
    // The whole table is scanned with no early exit; with no match, name stays null and the second
    // format is chosen.
    for (const CodeText& c : codes) {
        if (c.code != code) continue;
        name = c.name;
        meaning = c.meaning;
    }
    // A null file still yields a readable account rather than passing null to snprintf.
    const char* file = e.file != nullptr ? e.file : "an unknown source file";
    // A file name is a short path of the library's; the rest is at most a
    // hundred units.
    char text[512];
    const int length =
        name != nullptr
            ? std::snprintf(text, sizeof text, "%s, line %ld: %s (%s)", file, static_cast<long>(e.line), name,
                            meaning)
            : std::snprintf(text, sizeof text, "%s, line %ld: code %ld (not one the library raises)", file,
                            static_cast<long>(e.line), static_cast<long>(code));
    // snprintf answers the length it wanted, which may exceed the buffer, or a negative value on
    // error; 600 becomes 511, the text actually kept, and -1 becomes 0.
    const int kept = std::clamp(length, 0, static_cast<int>(sizeof text) - 1);
    return String<char>(text, static_cast<unsigned>(kept));
}

}  // namespace

String<char> describe(const IOException& e) { return describeWith(e, e.code, ioCodes); }

String<char> describe(const FmtException& e) { return describeWith(e, e.code, fmtCodes); }

}  // namespace RUZ
