// textstats: a report on a text. Reads standard input, or the files named on
// its command line one after the other, and prints the counts of lines,
// words, characters and bytes, the longest line, and the most frequent words.
//
//   textstats [--top N] [--utf16] [FILE]...      ("-" names standard input)
//
// The inputs are read as bytes, or with --utf16 as UTF-16 text (a byte-order
// mark chooses the byte order, little-endian without one), decoded by the
// codec filter and counted as the same text in UTF-8 would be: its bytes are
// those of the UTF-8 form, and each ill-formed part is one U+FFFD.
//
// What it counts, the same way on every system:
// - Lines end at a line feed; a last line without one counts too. A carriage
//   return right before the line feed belongs to the line's end.
// - Words are maximal runs of bytes other than space, tab, line feed,
//   vertical tab, form feed and carriage return.
// - Characters are UTF-8 characters, line ends included: each well-formed
//   UTF-8 sequence counts one, and so does each byte outside such a sequence.
// - The longest line has the most characters, its line end not counted; the
//   first such line is reported.
// - For the frequency table each word loses the ASCII punctuation at both of
//   its ends and has its ASCII letters in lower case; a word left empty is
//   not listed. More frequent words come first, equally frequent ones in the
//   byte order of their text.
//
// The streams are in binary mode, so the report's bytes, and what is read,
// are the same on Linux and Windows. Exit status: 0, 1 when an input cannot
// be opened or read or the report cannot be written, 2 for a wrong command
// line.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "frame/program.h"
#include "ruz/base/codec.h"
#include "ruz/base/fileflow.h"
#include "ruz/base/stdflows.h"

namespace {

using RUZ::IOException;
using RUZ::TextReader;

constexpr unsigned defaultTop = 10;

// What each byte value is to the counters.
struct ByteClasses {
    std::array<bool, 256> space{};
    std::array<bool, 256> punctuation{};
    std::array<char, 256> folded{};

    constexpr ByteClasses() {
        for (int c = 0; c < 256; ++c) folded[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        for (char c : std::string_view(" \t\n\v\f\r")) space[static_cast<unsigned char>(c)] = true;
        for (char c : std::string_view("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")) {
            punctuation[static_cast<unsigned char>(c)] = true;
        }
    }
};

constexpr ByteClasses classes;

// The UTF-8 characters among n bytes: well-formed sequences (no overlong
// forms, no surrogates, nothing above U+10FFFF) count one, every other byte
// one.
std::uint64_t countCharacters(const unsigned char* p, std::size_t n) {
    std::uint64_t count = 0;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        ++count;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence `lead` starts and the range its second
        // byte must lie in; a byte that starts none stands alone.
        std::size_t length = 1;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        std::size_t taken = 1;
        if (length > 1 && i + 1 < n && p[i + 1] >= low && p[i + 1] <= high) {
            taken = 2;
            while (taken < length && i + taken < n && (p[i + taken] & 0xC0) == 0x80) ++taken;
            if (taken < length) taken = 1;
        }
        i += taken;
    }
    return count;
}

// How often each word occurs. An open-addressing table of a power-of-two
// number of slots, probed linearly and at most three quarters full, whose
// slots point into large blocks that hold the words' texts: a lookup costs
// one hash and usually one slot and one text compared, and a new word no
// allocation of its own. A general map spends most of such a program's time
// in its buckets' chains and its division by a prime bucket count.
class WordCounts {
public:
    struct Entry {
        const char* text;
        std::uint32_t length;
        std::uint32_t check;  // high bits of the hash, to skip most compares
        std::uint64_t count;  // 0 for an empty slot

        std::string_view word() const { return {text, length}; }
    };

    WordCounts() : slots_(minimumSlots) {}

    // Adds one occurrence of the word of n bytes (n > 0), each byte
    // replaced by its entry in `fold`. Words wait in a small batch whose
    // slots are all fetched from memory before any is counted: in a table
    // larger than the caches each lookup would otherwise wait for memory on
    // its own.
    void add(const unsigned char* word, std::size_t n, const std::array<char, 256>& fold) {
        if (pendingCount_ == batchSize) flush();
        const std::size_t offset = batchUsed_;
        if (n > batchText_.size() - offset) batchText_.resize(std::max(2 * batchText_.size(), offset + n));
        batchUsed_ += n;
        char* text = batchText_.data() + offset;
        for (std::size_t i = 0; i < n; ++i) text[i] = fold[word[i]];
        const std::uint64_t hash = hashOf(text, n);
        __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)]);
        pending_[pendingCount_++] = {offset, n, hash};
    }

    // Counts the words waiting in the batch.
    void flush() {
        for (std::size_t i = 0; i < pendingCount_; ++i) {
            count(batchText_.data() + pending_[i].offset, pending_[i].length, pending_[i].hash);
        }
        pendingCount_ = 0;
        batchUsed_ = 0;
    }

    std::size_t size() {
        flush();
        return size_;
    }

    // The `top` most frequent words, the most frequent first; equally
    // frequent ones in byte order.
    std::vector<const Entry*> mostFrequent(std::size_t top) {
        flush();
        std::vector<const Entry*> entries;
        entries.reserve(size_);
        for (const Entry& slot : slots_)
            if (slot.count != 0) entries.push_back(&slot);
        const auto before = [](const Entry* a, const Entry* b) {
            return a->count != b->count ? a->count > b->count : a->word() < b->word();
        };
        top = std::min(top, entries.size());
        std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(top), entries.end(), before);
        entries.resize(top);
        return entries;
    }

private:
    static constexpr std::size_t minimumSlots = 1024;
    static constexpr std::size_t blockSize = 1 << 20;
    static constexpr std::size_t batchSize = 16;

    struct Pending {
        std::size_t offset;
        std::size_t length;
        std::uint64_t hash;
    };

    void count(const char* word, std::size_t n, std::uint64_t hash) {
        const auto check = static_cast<std::uint32_t>(hash >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
            Entry& slot = slots_[i];
            if (slot.count == 0) {
                slot = {store(word, n), static_cast<std::uint32_t>(n), check, 1};
                if (++size_ * 4 > slots_.size() * 3) grow();
                return;
            }
            if (slot.check == check && slot.length == n && std::memcmp(slot.text, word, n) == 0) {
                ++slot.count;
                return;
            }
        }
    }

    // Eight bytes at a time through a multiply-and-fold mix.
    static std::uint64_t hashOf(const char* p, std::size_t n) {
        constexpr std::uint64_t factor = 0x9E3779B97F4A7C15ull;
        std::uint64_t h = n * factor;
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            h = (h ^ chunk) * factor;
            h ^= h >> 29;
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        h = (h ^ tail) * factor;
        return h ^ (h >> 32);
    }

    // A lasting copy of a new word's text; a word longer than a block gets
    // a block of its own size.
    const char* store(const char* word, std::size_t n) {
        if (n > room_) {
            room_ = std::max(n, blockSize);
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(room_));
            next_ = blocks_.back().get();
        }
        char* copy = next_;
        std::memcpy(copy, word, n);
        next_ += n;
        room_ -= n;
        return copy;
    }

    void grow() {
        std::vector<Entry> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Entry& entry : old) {
            if (entry.count == 0) continue;
            std::size_t i = static_cast<std::size_t>(hashOf(entry.text, entry.length)) & mask;
            while (slots_[i].count != 0) i = (i + 1) & mask;
            slots_[i] = entry;
        }
    }

    std::vector<Entry> slots_;
    std::size_t size_ = 0;
    std::array<Pending, batchSize> pending_;
    std::size_t pendingCount_ = 0;
    // The batch's words, one after the other; grown, never shrunk.
    std::vector<char> batchText_ = std::vector<char>(1024);
    std::size_t batchUsed_ = 0;
    std::vector<std::unique_ptr<char[]>> blocks_;
    // Where the next word's text goes in the last block, and the bytes left
    // there.
    char* next_ = nullptr;
    std::size_t room_ = 0;
};

// The counts of everything read so far.
class TextStats {
public:
    // Starts a new input: line numbers count from 1 again.
    void startInput(std::string name) {
        inputName_ = std::move(name);
        lineNumber_ = 0;
    }

    // One line as the reader hands it out, its line feed included when it
    // has one.
    void addLine(const char* text, std::size_t n) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        ++lines_;
        ++lineNumber_;
        bytes_ += n;
        std::size_t content = n;
        if (content > 0 && bytes[content - 1] == '\n') {
            --content;
            if (content > 0 && bytes[content - 1] == '\r') --content;
        }
        const std::uint64_t length = countCharacters(bytes, content);
        characters_ += length + (n - content);
        if (length > longest_ || longestLine_ == 0) {
            longest_ = length;
            longestLine_ = lineNumber_;
            longestInput_ = inputName_;
        }
        addWords(bytes, content);
    }

    std::uint64_t lines() const { return lines_; }
    std::uint64_t words() const { return words_; }
    std::uint64_t characters() const { return characters_; }
    std::uint64_t bytes() const { return bytes_; }
    std::uint64_t longest() const { return longest_; }
    // 0 before the first line.
    std::uint64_t longestLine() const { return longestLine_; }
    const std::string& longestInput() const { return longestInput_; }
    std::size_t distinctWords() { return counts_.size(); }
    std::vector<const WordCounts::Entry*> mostFrequent(std::size_t top) { return counts_.mostFrequent(top); }

private:
    void addWords(const unsigned char* p, std::size_t n) {
        std::size_t i = 0;
        for (;;) {
            while (i < n && classes.space[p[i]]) ++i;
            if (i == n) return;
            const std::size_t start = i;
            while (i < n && !classes.space[p[i]]) ++i;
            ++words_;
            countWord(p + start, i - start);
        }
    }

    void countWord(const unsigned char* p, std::size_t n) {
        while (n > 0 && classes.punctuation[p[0]]) ++p, --n;
        while (n > 0 && classes.punctuation[p[n - 1]]) --n;
        if (n != 0) counts_.add(p, n, classes.folded);
    }

    std::uint64_t lines_ = 0;
    std::uint64_t words_ = 0;
    std::uint64_t characters_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint64_t longest_ = 0;
    std::uint64_t longestLine_ = 0;
    std::string longestInput_;
    std::string inputName_;
    std::uint64_t lineNumber_ = 0;
    WordCounts counts_;
};

// A count in decimal; the writer's conversions take 32-bit values only.
class Decimal {
public:
    explicit Decimal(std::uint64_t value) {
        char* p = text_ + sizeof text_ - 1;
        *p = '\0';
        do {
            *--p = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        start_ = p;
    }
    const char* text() const { return start_; }
    int width() const { return static_cast<int>(text_ + sizeof text_ - 1 - start_); }

private:
    char text_[24];
    const char* start_;
};

// A share in per cent with one decimal, rounded half up: the same text on
// every runtime.
std::string percent(std::uint64_t part, std::uint64_t whole) {
    const std::uint64_t tenths = (part * 2000 / whole + 1) / 2;
    return Decimal(tenths / 10).text() + std::string(".") + Decimal(tenths % 10).text() + "%";
}

void printReport(TextStats& stats, std::size_t top, bool severalInputs) {
    auto& out = *RUZ::stdoutWriter8;
    const Decimal figures[] = {Decimal(stats.lines()), Decimal(stats.words()), Decimal(stats.characters()),
                               Decimal(stats.bytes()), Decimal(stats.distinctWords())};
    const Decimal longest(stats.longest());
    const char* none = "none";
    int width = stats.longestLine() == 0 ? static_cast<int>(std::strlen(none)) : longest.width();
    for (const Decimal& d : figures) width = std::max(width, d.width());
    const char* labels[] = {"lines", "words", "characters", "bytes", "distinct words"};
    for (std::size_t i = 0; i < std::size(labels); ++i) out.printf("%-15s %*s\n", labels[i], width, figures[i].text());
    if (stats.longestLine() == 0) {
        out.printf("%-15s %*s\n", "longest line", width, none);
    } else {
        out.printf("%-15s %*s characters, line %s", "longest line", width, longest.text(),
                   Decimal(stats.longestLine()).text());
        if (severalInputs) {
            out.write(" of ");
            out.write(stats.longestInput().c_str());
        }
        out.write("\n");
    }

    const auto words = stats.mostFrequent(top);
    if (words.empty()) return;
    out.printf("\nmost frequent words\n");
    const int countWidth = std::max(5, Decimal(words.front()->count).width());
    const int rankWidth = std::max(4, Decimal(words.size()).width());
    out.printf("%*s  %*s  %6s  %s\n", rankWidth, "rank", countWidth, "count", "share", "word");
    for (std::size_t i = 0; i < words.size(); ++i) {
        out.printf("%*s  %*s  %6s  ", rankWidth, Decimal(i + 1).text(), countWidth, Decimal(words[i]->count).text(),
                   percent(words[i]->count, stats.words()).c_str());
        // Written by its length: a word may hold a 0 byte.
        out.write(words[i]->text, words[i]->length);
        out.write("\n");
    }
}

// Reads every line of one input into the counts.
void readLines(TextReader<char>& reader, TextStats& stats) {
    while (const auto line = reader.getLine()) stats.addLine(line->data(), line->length());
}

// Appends the UTF-8 form of n code points, all of them Unicode scalar
// values as the decoder hands them out.
void appendUtf8(const RUZ::ULong* points, unsigned n, std::string& bytes) {
    for (unsigned i = 0; i < n; ++i) {
        const RUZ::ULong c = points[i];
        if (c < 0x80) {
            bytes += static_cast<char>(c);
            continue;
        }
        constexpr unsigned char leads[] = {0, 0xC0, 0xE0, 0xF0};
        const int continuations = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        bytes += static_cast<char>(leads[continuations] | (c >> (6 * continuations)));
        for (int k = continuations - 1; k >= 0; --k) bytes += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
    }
}

// Reads every line of UTF-16 text, decoded into code points by the codec's
// input filter (a byte-order mark chooses the byte order, little-endian
// without one; ill-formed parts read as U+FFFD), and counts it as the same
// text in UTF-8.
void readUtf16Lines(RUZ::IFlow& bytes, TextStats& stats) {
    RUZ::UtfIFilter decoder(&bytes, RUZ::Encoding::Utf16LE);
    TextReader<RUZ::ULong> reader(&decoder);
    std::string line;
    while (const auto points = reader.getLine()) {
        line.clear();
        appendUtf8(points->data(), points->length(), line);
        stats.addLine(line.data(), line.size());
    }
}

// Tells standard error why the program stops. If even that fails there is
// nobody left to tell, and the exit status still says it.
void complain(const char* what, const char* name, const char* reason) {
    try {
        RUZ::stderrWriter8->printf("textstats: %s %s: %s\n", what, name, reason);
    } catch (const IOException&) {
    }
}

const char* ioReason(const IOException& e) {
    return e.code == IOException::NotOpen ? "not open" : "read error";
}

// Reads one input, standard input for "-", as bytes or as UTF-16; false
// after telling why it could not be read.
bool readInput(const char* name, bool utf16, TextStats& stats) {
    stats.startInput(name);
    try {
        const bool standard = std::strcmp(name, "-") == 0;
        RUZ::FileIFlow file;
        errno = 0;
        if (!standard && !file.open(name)) {
            complain("cannot open", name, errno != 0 ? std::strerror(errno) : "unknown reason");
            return false;
        }
        if (utf16) {
            readUtf16Lines(standard ? static_cast<RUZ::IFlow&>(*RUZ::stdinFlow) : file, stats);
        } else if (standard) {
            readLines(*RUZ::stdinReader8, stats);
        } else {
            TextReader<char> reader(&file);
            readLines(reader, stats);
        }
        return true;
    } catch (const IOException& e) {
        complain("cannot read", name, ioReason(e));
        return false;
    }
}

int usage() {
    RUZ::stderrWriter8->write("usage: textstats [--top N] [--utf16] [FILE]...\n");
    return 2;
}

// The number of an option's argument, or false.
bool parseCount(const char* text, std::size_t& value) {
    if (*text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno != 0 || *text == '-' || parsed > 1000000) return false;
    value = static_cast<std::size_t>(parsed);
    return true;
}

int run() {
    std::size_t top = defaultTop;
    bool utf16 = false;
    std::vector<const char*> inputs;
    bool options = true;
    for (int i = 1; i < RUZ::argumentCount; ++i) {
        const char* argument = RUZ::argumentValues[i];
        if (options && std::strcmp(argument, "--") == 0) {
            options = false;
        } else if (options && std::strcmp(argument, "--top") == 0) {
            if (++i == RUZ::argumentCount || !parseCount(RUZ::argumentValues[i], top)) return usage();
        } else if (options && std::strcmp(argument, "--utf16") == 0) {
            utf16 = true;
        } else if (options && argument[0] == '-' && argument[1] != '\0') {
            return usage();
        } else {
            inputs.push_back(argument);
        }
    }
    if (inputs.empty()) inputs.push_back("-");

    TextStats stats;
    for (const char* input : inputs)
        if (!readInput(input, utf16, stats)) return 1;
    printReport(stats, top, inputs.size() > 1);
    // Buffered output fails late: a full disk shows only when it is flushed.
    RUZ::stdoutFlow->flush();
    return 0;
}

}  // namespace

int RUZ::programMain() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    try {
        return run();
    } catch (const IOException&) {
        complain("cannot write", "the report", "write error");
    } catch (const std::bad_alloc&) {
        complain("cannot finish", "the report", "out of memory");
    }
    return 1;
}
