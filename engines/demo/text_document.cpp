/*
 * Loads a file as plain text and converts it to UTF-8. loadDocument checks the path's status and
 * size and reads all its bytes. decodeText then picks the encoding: a byte-order mark first, then
 * strict UTF-8, then Latin-1. It refuses any content holding a C0 control that isTextCharacter
 * does not allow. The remaining functions work on that UTF-8 text: splitPages cuts at form feeds,
 * firstNonEmptyLine and countParagraphs treat line feed and form feed as line breaks, and
 * copyToSlot fits text into fixed NUL-terminated byte arrays.
 */
#include "engines/demo/text_document.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace rvx::demo {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
// Blanks within a line; line feed and form feed are left out because they break lines
// (isLineBreak).
constexpr std::string_view kLineWhiteSpace = " \t\r\v";

// Control characters found in ordinary text: tab, line feed, vertical tab,
// form feed, carriage return, the DOS end-of-file mark and escape (coloured
// terminal logs). Any other C0 control, NUL first, marks binary content.
bool isTextCharacter(char32_t c) { return c >= 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x1B; }

// Encodes one code point as one to four bytes; every caller passes at most U+10FFFF. Example:
// U+00E9 gives 0xC0|(0xE9>>6) = C3, then 0x80|0x29 = A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point and length of the valid UTF-8 sequence that starts s;
// nothing for a stray continuation byte, an overlong form, a surrogate, a
// value beyond U+10FFFF or a truncated sequence.
std::optional<std::pair<char32_t, std::size_t>> leadingUtf8(std::string_view s) {
    // s must not be empty; nextUtf8 only calls this with pos before the end.
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
    std::size_t length;
    char32_t smallest;
    // Leads C0 and C1 could only start overlong two-byte forms, and leads above F4 exceed
    // U+10FFFF, so they are refused at once.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (s.size() < length) return std::nullopt;
    // Keeps the payload bits of the lead: 0x7F >> 2 = 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto unit = static_cast<unsigned char>(s[i]);
        if ((unit & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (unit & 0x3F);
    }
    // E0 and F0 leads pass the lead check but may still be overlong, and smallest catches them: E0
    // 80 80 decodes to 0, which is below 0x800.
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return std::pair{c, length};
}

// Decodes the UTF-8 sequence at pos and moves pos past it; an invalid
// sequence gives nothing and moves pos by one byte.
std::optional<char32_t> nextUtf8(std::string_view s, std::size_t& pos) {
    const auto sequence = leadingUtf8(s.substr(pos));
    // Moving one byte on failure lets decoding resume at the next byte. For example, a broken lead
    // followed by ASCII loses only the lead.
    pos += sequence ? sequence->second : 1;
    if (!sequence) return std::nullopt;
    return sequence->first;
}

// Collects the characters of a document as UTF-8 and notices the first one
// that plain text does not hold.
class TextCollector {
public:
    explicit TextCollector(std::size_t expectedBytes) { text_.reserve(expectedBytes); }

    bool add(char32_t c) {
        // Refusing here lets the decoders stop at the first binary control and return nothing
        // rather than partial text.
        if (!isTextCharacter(c)) return false;
        appendUtf8(text_, c);
        return true;
    }

    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

// Used after a UTF-8 mark. Each invalid byte becomes U+FFFD instead of refusing the file; only a
// control that text does not hold refuses it.
std::optional<std::string> decodeUtf8Lenient(std::string_view raw) {
    TextCollector collector(raw.size());
    for (std::size_t pos = 0; pos < raw.size();) {
        if (!collector.add(nextUtf8(raw, pos).value_or(kReplacementCharacter))) return std::nullopt;
    }
    return collector.take();
}

// Valid UTF-8 as it is; nothing when the bytes are not valid UTF-8 or hold
// a character that text does not.
std::optional<std::string> decodeUtf8Strict(std::string_view raw, bool& pureAscii) {
    pureAscii = true;
    for (std::size_t pos = 0; pos < raw.size();) {
        const std::optional<char32_t> c = nextUtf8(raw, pos);
        if (!c || !isTextCharacter(*c)) return std::nullopt;
        // Any code point from 0x80 up makes the document UTF-8 rather than ASCII; empty input
        // stays ASCII.
        if (*c >= 0x80) pureAscii = false;
    }
    // Valid bytes are already the output, so they are copied unchanged.
    return std::string(raw);
}

std::optional<std::string> decodeLatin1(std::string_view raw) {
    // Reserves a quarter more than the input, since bytes 0x80 to 0xFF grow to two UTF-8 bytes.
    TextCollector collector(raw.size() + raw.size() / 4);
    for (const char byte : raw) {
        // Each byte becomes the code point of equal value, so 0xE9 gives U+00E9. Bytes 0x80 to
        // 0x9F pass isTextCharacter and are kept.
        if (!collector.add(static_cast<unsigned char>(byte))) return std::nullopt;
    }
    return collector.take();
}

// Unpaired surrogates become U+FFFD; an odd byte count is not UTF-16 text.
std::optional<std::string> decodeUtf16(std::string_view raw, bool littleEndian) {
    if (raw.size() % 2 != 0) return std::nullopt;
    const auto unitAt = [&](std::size_t index) -> char32_t {
        const auto first = static_cast<unsigned char>(raw[2 * index]);
        const auto second = static_cast<unsigned char>(raw[2 * index + 1]);
        // Little-endian puts the high byte second: bytes 41 00 give U+0041.
        return littleEndian ? (second << 8) | first : (first << 8) | second;
    };
    const std::size_t units = raw.size() / 2;
    TextCollector collector(raw.size());
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unitAt(i);
        // A high surrogate joins a following low one: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            const char32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Reached by a high surrogate that is last or has no low surrogate after it, and by a lone
        // low surrogate.
        if (c >= 0xD800 && c <= 0xDFFF) c = kReplacementCharacter;
        if (!collector.add(c)) return std::nullopt;
    }
    return collector.take();
}

std::optional<DecodedText> withEncoding(Encoding encoding, std::optional<std::string> text) {
    if (!text) return std::nullopt;
    return DecodedText{encoding, std::move(*text)};
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool isBlank(std::string_view line) {
    return line.find_first_not_of(kLineWhiteSpace) == std::string_view::npos;
}

bool isLineBreak(char c) { return c == '\n' || c == '\f'; }

// The file system's view of a path, with 64-bit sizes and times also on
// 32-bit Windows, whose plain stat fails for files beyond 2 GiB.
#ifdef _WIN32
using FileStatus = struct _stat64;
int fileStatus(const char* path, FileStatus& status) { return _stat64(path, &status); }
#else
using FileStatus = struct stat;
int fileStatus(const char* path, FileStatus& status) { return stat(path, &status); }
#endif

}  // namespace

const char* encodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Ascii:
            return "ASCII";
        case Encoding::Utf8:
            return "UTF-8";
        case Encoding::Utf8WithBom:
            return "UTF-8 with BOM";
        case Encoding::Utf16LeWithBom:
            return "UTF-16LE with BOM";
        case Encoding::Utf16BeWithBom:
            return "UTF-16BE with BOM";
        case Encoding::Latin1:
            return "Latin-1";
    }
    return "unknown";
}

std::optional<DecodedText> decodeText(std::string_view raw) {
    // A mark decides the encoding and is stripped, so it never reaches the text.
    if (raw.starts_with("\xEF\xBB\xBF")) {
        return withEncoding(Encoding::Utf8WithBom, decodeUtf8Lenient(raw.substr(3)));
    }
    if (raw.starts_with("\xFF\xFE")) {
        return withEncoding(Encoding::Utf16LeWithBom, decodeUtf16(raw.substr(2), true));
    }
    if (raw.starts_with("\xFE\xFF")) {
        return withEncoding(Encoding::Utf16BeWithBom, decodeUtf16(raw.substr(2), false));
    }
    // Pure ASCII bytes are also valid UTF-8 and are labelled ASCII here.
    bool pureAscii = false;
    if (std::optional<std::string> text = decodeUtf8Strict(raw, pureAscii)) {
        return DecodedText{pureAscii ? Encoding::Ascii : Encoding::Utf8, std::move(*text)};
    }
    // Not valid UTF-8: an 8-bit document, unless it holds binary controls.
    return withEncoding(Encoding::Latin1, decodeLatin1(raw));
}

// document is written only after every check has passed, so a failure leaves it as it was.
ResultCode loadDocument(const char* path, TextDocument& document) {
    if (path == nullptr) return kInvalidArgument;
    FileStatus status;
    if (fileStatus(path, status) != 0) {
        // errno from the failed status call separates a missing path from one that exists but
        // cannot be examined.
        return errno == ENOENT || errno == ENOTDIR ? kMissingFile : kUnreadableFile;
    }
    if (S_ISDIR(status.st_mode)) return kUnreadableFile;
    // Refuses large files before reading them. The check in the loop below also catches a file
    // that grew after this check.
    if (status.st_size > kMaxDocumentBytes) return kTooLarge;

    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) return kUnreadableFile;
    std::string raw;
    char block[65536];
    std::size_t got;
    // Reads until fread gives nothing, so the status size is never trusted for the byte count.
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) {
        raw.append(block, got);
        if (static_cast<std::int64_t>(raw.size()) > kMaxDocumentBytes) return kTooLarge;
    }
    // fread gives zero both at end of file and on error; ferror tells them apart.
    if (std::ferror(file.get())) return kUnreadableFile;

    std::optional<DecodedText> decoded = decodeText(raw);
    if (!decoded) return kNotText;
    document.encoding = decoded->encoding;
    document.text = std::move(decoded->utf8);
    document.fileBytes = static_cast<std::int64_t>(raw.size());
    document.modifiedSeconds = static_cast<std::int64_t>(status.st_mtime);
    return kOk;
}

ResultCode writeTextFile(const char* path, std::string_view text) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wb"));
    if (!file) return kOutputNotWritable;
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // fclose flushes buffered output, so a write error may first show here. release hands over the
    // handle so the deleter does not close it again.
    const bool closed = std::fclose(file.release()) == 0;
    return written && closed ? kOk : kOutputNotWritable;
}

// Gives the pieces between form feeds. A form feed at the very end adds no empty last page, and
// empty text gives one empty page. For example, "a\f\fb" gives "a", "" and "b", and "\f" alone
// gives one empty page.
std::vector<std::string_view> splitPages(std::string_view text) {
    std::vector<std::string_view> pages;
    std::size_t start = 0;
    for (;;) {
        const std::size_t formFeed = text.find('\f', start);
        if (formFeed == std::string_view::npos) {
            if (start < text.size() || pages.empty()) pages.push_back(text.substr(start));
            return pages;
        }
        pages.push_back(text.substr(start, formFeed - start));
        start = formFeed + 1;
    }
}

std::string_view firstNonEmptyLine(std::string_view text) {
    std::size_t start = 0;
    // Using <= lets a text ending in a line break still check its empty last line; end + 1 then
    // passes the size and ends the loop. All-blank text gives an empty view.
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isLineBreak(text[end])) ++end;
        std::string_view line = text.substr(start, end - start);
        const std::size_t first = line.find_first_not_of(kLineWhiteSpace);
        if (first != std::string_view::npos) {
            const std::size_t last = line.find_last_not_of(kLineWhiteSpace);
            return line.substr(first, last - first + 1);
        }
        start = end + 1;
    }
    return {};
}

// Counts runs of non-blank lines. A blank line or a form feed ends a paragraph, so "a\nb\n\nc"
// gives 2 and "a\fb" gives 2.
std::size_t countParagraphs(std::string_view text) {
    std::size_t paragraphs = 0;
    bool inParagraph = false;
    std::size_t start = 0;
    // i equal to the size closes the last line, which has no line break after it.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i])) continue;
        if (isBlank(text.substr(start, i - start))) {
            inParagraph = false;
        } else if (!inParagraph) {
            ++paragraphs;
            inParagraph = true;
        }
        if (i < text.size() && text[i] == '\f') inParagraph = false;
        start = i + 1;
    }
    return paragraphs;
}

// Floors to days, so times before 1970 still get a time of day from 00:00:00 to 23:59:59: -1 gives
// 1969-12-31T23:59:59Z and 86400 gives 1970-01-02T00:00:00Z.
std::string formatUtcTime(std::int64_t secondsSinceEpoch) {
    using namespace std::chrono;
    const sys_seconds when{seconds{secondsSinceEpoch}};
    const sys_days day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{when - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return text;
}

std::string_view baseName(std::string_view path) {
    // Both separators count on every platform.
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// slotBytes must be at least 1. The text is re-encoded one character at a time: invalid bytes, NUL
// and code points above U+FFFF become U+FFFD.
void copyToSlot(char* slot, std::size_t slotBytes, std::string_view text) {
    std::string encoded;
    std::size_t used = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = nextUtf8(text, pos).value_or(kReplacementCharacter);
        if (c == 0 || c > 0xFFFF) c = kReplacementCharacter;
        encoded.clear();
        appendUtf8(encoded, c);
        // Stops before a character that would leave no room for the closing NUL, so the slot never
        // ends in a partial sequence. With 4 bytes and "aé€", only "aé" (3 bytes) fits.
        if (used + encoded.size() >= slotBytes) break;
        std::memcpy(slot + used, encoded.data(), encoded.size());
        used += encoded.size();
    }
    slot[used] = '\0';
}

}  // namespace rvx::demo
