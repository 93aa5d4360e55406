// The text the property calls hand to NewStringUTF, as the JVM reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/modified_utf8.h"

namespace rvx {
namespace {

// The UTF-16 units a JVM reads from modified UTF-8: one unit from each
// sequence of one, two or three bytes. Anything else fails the test.
std::u16string readAsJvm(std::string_view bytes) {
    // The units read so far. On a failure the partial result is returned, so the comparison with
    // the expected units also fails.
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The length comes from the lead byte alone. 0x01 to 0x7F is one byte, 110xxxxx is two,
        // 1110xxxx is three. A zero byte, a continuation byte (10xxxxxx) or a four-byte lead
        // (11110xxx) gives 0, because a JVM reads none of them as the start of a sequence. That is
        // why NUL must appear as C0 80.
        const std::size_t length = lead >= 0x01 && lead <= 0x7F ? 1
                                   : (lead & 0xE0) == 0xC0      ? 2
                                   : (lead & 0xF0) == 0xE0      ? 3
                                                                : 0;
        // A zero length, or a sequence that would run past the end, is reported. The i + length
        // test keeps the inner loop from reading outside the text.
        if (length == 0 || i + length > bytes.size()) {
            ADD_FAILURE() << "no modified UTF-8 sequence starts at byte " << i;
            return units;
        }
        // The payload bits of the lead: 7 bits for one byte, 5 for two, 4 for three. For example,
        // with C3 A9 the lead gives 0x03, and shifting in the continuation (0xA9 & 0x3F = 0x29)
        // yields 0xC0 | 0x29 = 0xE9, matching the "two-byte sequence" case.
        char16_t unit = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(bytes[i + k]);
            // Each following byte must have the form 10xxxxxx. A lead inside a sequence, as in
            // "truncated three-byte sequence" before conversion, would be caught here.
            if ((byte & 0xC0) != 0x80) {
                ADD_FAILURE() << "byte " << i + k << " continues no sequence";
                return units;
            }
            // Overlong forms are not rejected here. The converter's output, not this reader, is
            // what the table's expected units check.
            unit = static_cast<char16_t>(unit << 6 | (byte & 0x3F));
        }
        units.push_back(unit);
        i += length;
    }
    return units;
}

// One conversion case: the raw input bytes, the units a JVM must read from the converted text, and
// whether the input is already modified UTF-8.
struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    std::u16string units;  // what the JVM must read
    bool unchanged;        // whether the bytes pass as they are
};

// Entries marked unchanged are already valid modified UTF-8, surrogates encoded one by one
// included, and must pass byte for byte. The others either hold real four-byte UTF-8, which must
// become a surrogate pair of two three-byte sequences, or bytes that start no valid sequence,
// which must become U+FFFD (one per byte, as in the overlong and truncated cases).
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"empty", {}, u"", true},
        {"ASCII", {0x48, 0x69, 0x7F}, u"Hi\x7F", true},
        {"two-byte sequence", {0x48, 0xC3, 0xA9}, u"H\u00E9", true},
        {"largest two-byte sequence", {0xDF, 0xBF}, u"\u07FF", true},
        {"three-byte sequence", {0xE2, 0x82, 0xAC}, u"\u20AC", true},
        {"largest three-byte sequence", {0xEF, 0xBF, 0xBF}, u"\uFFFF", true},
        {"NUL in two bytes", {0x41, 0xC0, 0x80, 0x42}, std::u16string(u"A\0B", 3), true},
        {"NUL in two bytes only", {0xC0, 0x80}, std::u16string(1, u'\0'), true},
        {"surrogate pair", {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, u"\xD83D\xDE00", true},
        {"lone high surrogate",
         {0x41, 0xED, 0xA0, 0x80, 0x42},
         u"A\xD800"
         u"B",
         true},
        {"lone low surrogate", {0xED, 0xBF, 0xBF}, u"\xDFFF", true},
        {"surrogates in reverse order", {0xED, 0xB8, 0x80, 0xED, 0xA0, 0xBD}, u"\xDE00\xD83D", true},
        {"four-byte sequence", {0xF0, 0x9F, 0x98, 0x80}, u"\xD83D\xDE00", false},
        {"smallest four-byte sequence", {0xF0, 0x90, 0x80, 0x80}, u"\xD800\xDC00", false},
        {"largest four-byte sequence", {0x41, 0xF4, 0x8F, 0xBF, 0xBF}, u"A\xDBFF\xDFFF", false},
        {"four-byte sequence beside a NUL in two bytes",
         {0xC0, 0x80, 0xF0, 0x9F, 0x98, 0x80},
         std::u16string(u"\0\xD83D\xDE00", 3),
         false},
        {"byte that leads nothing",
         {0x41, 0xFF, 0x42},
         u"A\uFFFD"
         u"B",
         false},
        {"stray continuation byte",
         {0x80, 0x41},
         u"\uFFFD"
         u"A",
         false},
        {"truncated three-byte sequence",
         {0x41, 0xE2, 0x82, 0x41},
         u"A\uFFFD\uFFFD"
         u"A",
         false},
        {"three-byte sequence cut by the end", {0xE2, 0x82}, u"\uFFFD\uFFFD", false},
        {"two-byte lead at the end", {0x41, 0xC0}, u"A\uFFFD", false},
        {"two-byte lead before another lead", {0xC0, 0xC3, 0xA9}, u"\uFFFD\u00E9", false},
        {"overlong two-byte form", {0xC1, 0xBF}, u"\uFFFD\uFFFD", false},
        {"overlong two-byte form of 1", {0xC0, 0x81}, u"\uFFFD\uFFFD", false},
        {"overlong three-byte NUL", {0xE0, 0x80, 0x80}, u"\uFFFD\uFFFD\uFFFD", false},
        {"overlong three-byte form", {0xE0, 0x9F, 0xBF}, u"\uFFFD\uFFFD\uFFFD", false},
        {"overlong four-byte form", {0xF0, 0x8F, 0xBF, 0xBF}, u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"beyond U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"five-byte lead", {0xF8, 0x88, 0x80, 0x80, 0x80}, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", false},
    };
    return table;
}

TEST(ModifiedUtf8, TheJvmReadsTheIntendedUnitsAndValidTextPassesUnchanged) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const std::string text(c.bytes.begin(), c.bytes.end());
        // Exactly the room the converter may use, so that a sanitizer sees any
        // write beyond it.
        std::vector<char> out(kModifiedUtf8Growth * text.size() + 1, 'x');
        // The converter returns the number of bytes written before its terminating NUL.
        const std::size_t written = toModifiedUtf8(text, out.data());
        // The written count must leave room for the terminator inside the buffer, or the next
        // check would read past it.
        ASSERT_LT(written, out.size());
        EXPECT_EQ(out[written], '\0');
        // strlen stops at the first zero byte. An embedded NUL would make it shorter than the
        // written count, which a JVM reading NewStringUTF input would take as the end of the
        // string.
        EXPECT_EQ(std::strlen(out.data()), written) << "a NUL inside the converted text";
        const std::string converted(out.data(), written);

        EXPECT_EQ(readAsJvm(converted), c.units);
        // Checked for every case, so the validity test and the unchanged flag must agree on each
        // input.
        EXPECT_EQ(isModifiedUtf8(text), c.unchanged);
        if (c.unchanged) {
            EXPECT_EQ(converted, text);
        }
    }
}

// Each byte that starts no sequence grows to three: the most the converter
// can write.
TEST(ModifiedUtf8, TextOfStrayBytesFillsTheLargestOutput) {
    // 1028 continuation bytes, none of which can start a sequence.
    const std::string text(1028, '\x80');
    std::vector<char> out(kModifiedUtf8Growth * text.size() + 1);
    // The returned length must equal the whole buffer less its terminator. The converter must
    // therefore reach exactly the bound that kModifiedUtf8Growth sets, and the buffer sized from
    // it is just large enough.
    EXPECT_EQ(toModifiedUtf8(text, out.data()), out.size() - 1);
    // Each input byte is read back as one U+FFFD, so 1028 units come out.
    EXPECT_EQ(readAsJvm(std::string_view(out.data(), out.size() - 1)),
              std::u16string(text.size(), u'\uFFFD'));
}

}  // namespace
}  // namespace rvx
