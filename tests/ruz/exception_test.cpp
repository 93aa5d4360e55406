/*
 * Checks the exception types that the flows and the formatter throw. raiseIO and raiseFmt must
 * record the source file's text, the line of the raise and the code. Both kinds must be catchable
 * as Exception, and a copy must keep the same file pointer. describe must turn an exception into
 * one line of text naming the file, the line, the code's name and its meaning. Codes with no name,
 * negative ones included, fall back to "code N (not one the library raises)".
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ruz/base/exception.h"

namespace RUZ {
namespace {

TEST(Exception, CarriesFileLineAndCode) {
    // The raise sits two lines below this one, so the line it records is this line plus two.
    // Adding or moving a line inside the try breaks the check below.
    const int raiseLine = __LINE__ + 2;
    try {
        raiseIO(SourceFile::fileflow, IOException::WriteFailed);
        // This is reached only if raiseIO returns normally, which the test counts as a failure.
        FAIL() << "nothing was thrown";
    } catch (const IOException& e) {
        // The SourceFile enumerator is recorded as a path-like text with no extension.
        EXPECT_STREQ(e.file, "ruz/base/fileflow");
        EXPECT_EQ(e.line, raiseLine);
        EXPECT_EQ(e.code, IOException::WriteFailed);
    }
}

// Each kind is caught through the common Exception base, and each handler adds one to the count,
// so both must land to reach two.
TEST(Exception, ExceptionHandlerCatchesBothKinds) {
    int caught = 0;
    try {
        // The exception is built directly rather than raised, so its line is whatever the
        // constructor is given.
        throw IOException(SourceFile::flow, 1, IOException::NotOpen);
    } catch (const Exception& e) {
        EXPECT_STREQ(e.file, "ruz/base/flow");
        ++caught;
    }
    try {
        // raiseFmt takes no source file, yet the exception it throws names the formatter.
        raiseFmt(FmtException::WrongArgumentKind);
    } catch (const Exception& e) {
        EXPECT_STREQ(e.file, "ruz/base/formatter");
        ++caught;
    }
    EXPECT_EQ(caught, 2);
}

// EXPECT_EQ on two char pointers compares addresses, not texts, so the copy must point at the very
// characters of the original.
TEST(Exception, CopiesShareTheFileText) {
    IOException original(SourceFile::textfilter, 42, IOException::BadArgument);
    IOException copy = original;
    EXPECT_EQ(copy.file, original.file);
    EXPECT_EQ(copy.line, 42);
    EXPECT_EQ(copy.code, IOException::BadArgument);
}

// An exception and the account describe gives of it.
template <class E>
struct Described {
    E e;
    // The whole text that describe is expected to give; a prefix match is not enough.
    const char* text;
};

// The array reference keeps n as the number of cases, so the loop covers every entry without a
// separate count.
template <class E, std::size_t n>
void expectDescriptions(const Described<E> (&cases)[n]) {
    for (const Described<E>& c : cases) {
        const String<char> text = describe(c.e);
        // The String is turned into a std::string through its data and length, so the comparison
        // does not rely on a terminating zero.
        EXPECT_EQ(std::string(text.data(), text.length()), c.text);
    }
}

TEST(Describe, NamesTheSourceTheLineTheCodeAndItsMeaning) {
    // Each named IO code appears with a different source file and line. Code 4, and a negative
    // line with code -9, take the fallback wording.
    const Described<IOException> ioCases[] = {
        {{SourceFile::fileflow, 120, IOException::EndOfFlow},
         "ruz/base/fileflow, line 120: EndOfFlow (the flow has no more units to read)"},
        {{SourceFile::fileflow, 7, IOException::WriteFailed},
         "ruz/base/fileflow, line 7: WriteFailed (the flow took fewer units than it was given)"},
        {{SourceFile::strflow, 1, IOException::NotOpen},
         "ruz/base/strflow, line 1: NotOpen (the flow is not open)"},
        {{SourceFile::flow, 30, IOException::Unsupported},
         "ruz/base/flow, line 30: Unsupported (the flow does not implement this operation or this unit "
         "width)"},
        {{SourceFile::textfilter, 2, IOException::InputNotConnected},
         "ruz/base/textfilter, line 2: InputNotConnected (the input filter has no inner flow)"},
        {{SourceFile::filter, 3, IOException::OutputNotConnected},
         "ruz/base/filter, line 3: OutputNotConnected (the output filter has no inner flow)"},
        {{SourceFile::fileflow, 4, IOException::IoError},
         "ruz/base/fileflow, line 4: IoError (the runtime stream reported a failure)"},
        {{SourceFile::textfilter, 5, IOException::BadArgument},
         "ruz/base/textfilter, line 5: BadArgument (an empty sequence or an empty list of sequences was "
         "given)"},
        {{SourceFile::codec, 6, IOException::Malformed},
         "ruz/base/codec, line 6: Malformed (the text is not well-formed Unicode)"},
        {{SourceFile::flow, 8, 4}, "ruz/base/flow, line 8: code 4 (not one the library raises)"},
        {{SourceFile::flow, -1, -9}, "ruz/base/flow, line -1: code -9 (not one the library raises)"},
    };
    expectDescriptions(ioCases);
    // The formatter's named codes come first. Code 2 has no name among them, so it takes the
    // fallback wording.
    const Described<FmtException> fmtCases[] = {
        {{SourceFile::formatter, 1, FmtException::MissingArgument},
         "ruz/base/formatter, line 1: MissingArgument (a directive needs an argument that is not there)"},
        {{SourceFile::formatter, 2, FmtException::WrongArgumentKind},
         "ruz/base/formatter, line 2: WrongArgumentKind (an argument's kind does not suit its directive)"},
        {{SourceFile::formatter, 3, FmtException::UnknownConversion},
         "ruz/base/formatter, line 3: UnknownConversion (a directive's conversion is not one the formatter "
         "knows)"},
        {{SourceFile::formatter, 4, FmtException::WidthOrPrecisionTooLarge},
         "ruz/base/formatter, line 4: WidthOrPrecisionTooLarge (a width or precision is above 2^31 - 1)"},
        {{SourceFile::formatter, 5, 2}, "ruz/base/formatter, line 5: code 2 (not one the library raises)"},
    };
    expectDescriptions(fmtCases);
}

// The same code means different things in the two kinds: 1 is the end of a
// flow for one and a wrong argument kind for the other.
TEST(Describe, ReadsTheCodeOfItsOwnKind) {
    // Both exceptions are given code 1, so describe must pick the name from the exception's own
    // type.
    const String<char> io = describe(IOException(SourceFile::flow, 1, 1));
    const String<char> fmt = describe(FmtException(SourceFile::formatter, 1, 1));
    EXPECT_NE(std::string(io.data(), io.length()).find("EndOfFlow"), std::string::npos);
    EXPECT_NE(std::string(fmt.data(), fmt.length()).find("WrongArgumentKind"), std::string::npos);
}

// The expected line is taken from the caught exception, because it is wherever raiseIO was called;
// only the rest of the text is fixed.
TEST(Describe, TellsAnExceptionRaisedByTheLibrary) {
    try {
        raiseIO(SourceFile::strflow, IOException::EndOfFlow);
    } catch (const IOException& e) {
        const String<char> text = describe(e);
        EXPECT_EQ(std::string(text.data(), text.length()),
                  "ruz/base/strflow, line " + std::to_string(e.line) +
                      ": EndOfFlow (the flow has no more units to read)");
    }
}

}  // namespace
}  // namespace RUZ
