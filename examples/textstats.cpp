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
#include <bit>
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
#include "ruz/base/transcode.h"

namespace {

using RUZ::IOException;
using RUZ::TextReader;

constexpr unsigned defaultTop = 10;

// The text is read and counted in blocks of about this many bytes.
constexpr std::size_t blockSize = 1 << 16;

// The counters look at eight bytes at once as one 64-bit word whose lowest
// byte comes first.
static_assert(std::endian::native == std::endian::little,
              "the word operations take the first byte as the lowest");

// What each byte value is to the counters, one byte at a time.
struct ByteClasses {
    std::array<bool, 256> punctuation{};

    constexpr ByteClasses() {
        for (char c : std::string_view("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")) {
            punctuation[static_cast<unsigned char>(c)] = true;
        }
    }
};

constexpr ByteClasses classes;

// Eight bytes at once. Each test below adds to the low seven bits of every
// byte, which cannot carry into the next byte, and reads the sum's bit 7.
constexpr std::uint64_t everyByte(unsigned char b) { return 0x0101010101010101u * b; }
constexpr std::uint64_t highBits = everyByte(0x80);
constexpr std::uint64_t lowBits = everyByte(0x7F);

std::uint64_t load8(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Bit 7 set in each byte of w that is white space (space, tab, line feed,
// vertical tab, form feed, carriage return), every other bit clear.
std::uint64_t whiteSpaceBits(std::uint64_t w) {
    const std::uint64_t low = w & lowBits;
    const std::uint64_t notBlank = (low ^ everyByte(' ')) + lowBits;
    const std::uint64_t fromTab = low + everyByte(0x80 - '\t');
    const std::uint64_t pastReturn = low + everyByte(0x80 - '\r' - 1);
    return (~notBlank | (fromTab & ~pastReturn)) & ~w & highBits;
}

// The eight bytes of w with the ASCII capital letters in lower case.
std::uint64_t lowerAscii(std::uint64_t w) {
    const std::uint64_t low = w & lowBits;
    const std::uint64_t fromA = low + everyByte(0x80 - 'A');
    const std::uint64_t pastZ = low + everyByte(0x80 - 'Z' - 1);
    const std::uint64_t capitals = fromA & ~pastZ & ~w & highBits;
    return w | capitals >> 2;  // bit 7 moved to bit 5: 'A' + 0x20 is 'a'
}

// The first n bytes of w, the others 0; n at most 8.
std::uint64_t firstBytes(std::uint64_t w, std::size_t n) {
    static constexpr std::uint64_t masks[] = {0,
                                              0xFF,
                                              0xFFFF,
                                              0xFFFFFF,
                                              0xFFFFFFFF,
                                              0xFFFFFFFFFF,
                                              0xFFFFFFFFFFFF,
                                              0xFFFFFFFFFFFFFF,
                                              0xFFFFFFFFFFFFFFFF};
    return w & masks[n];
}

// Bytes read and not yet counted, followed by `slack` more readable bytes:
// the counters load eight bytes at a time and may look up to fifteen bytes
// past the end, at bytes they then ignore.
class TextBuffer {
public:
    static constexpr std::size_t slack = 16;

    const unsigned char* data() const { return bytes_.data(); }
    std::size_t size() const { return size_; }

    // Room for n bytes after the text; `added` then counts those written.
    char* room(std::size_t n) {
        if (size_ + n + slack > bytes_.size()) bytes_.resize(std::max(2 * bytes_.size(), size_ + n + slack));
        return reinterpret_cast<char*>(bytes_.data() + size_);
    }
    void added(std::size_t n) { size_ += n; }

    // Drops the first n bytes of the text.
    void dropFront(std::size_t n) {
        std::memmove(bytes_.data(), bytes_.data() + n, size_ - n);
        size_ -= n;
    }

private:
    std::vector<unsigned char> bytes_ = std::vector<unsigned char>(slack);
    std::size_t size_ = 0;
};

// The UTF-8 characters among n bytes: well-formed sequences (no overlong
// forms, no surrogates, nothing above U+10FFFF) count one, every other byte
// one.
std::uint64_t countCharacters(const unsigned char* p, std::size_t n) {
    std::uint64_t count = 0;
    std::size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes are eight characters.
        if (n - i >= 8 && (load8(p + i) & highBits) == 0) {
            count += 8;
            i += 8;
            continue;
        }
        ++count;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        // A byte that starts no well-formed sequence stands alone.
        i += std::max(1u, RUZ::wellFormedUtf8Length(p + i, n - i));
    }
    return count;
}

// How often each word occurs. An open-addressing table of a power-of-two
// number of slots, probed linearly and at most three quarters full. A word
// of up to sixteen bytes is kept in its slot, so that nearly every lookup
// compares a few words of memory and looks nowhere else; a longer word's
// text lives in large blocks, which spares it an allocation of its own. A
// general map spends most of such a program's time in its buckets' chains
// and its division by a prime bucket count.
class WordCounts {
public:
    struct Entry {
        // Which member holds the word follows from its length.
        union {
            std::uint64_t pieces[2];  // a word of up to inSlot bytes, zeros after it
            struct {
                std::uint64_t head;  // the first eight bytes
                const char* text;
            } longer;
        };
        std::uint32_t length;  // 0 for an empty slot
        std::uint32_t hash;    // low bits of the hash
        std::uint64_t count;

        std::string_view word() const {
            return {length <= inSlot ? reinterpret_cast<const char*>(pieces) : longer.text, length};
        }
    };

    WordCounts() : slots_(minimumSlots) {}

    // Adds one occurrence of the word of n bytes at `word` (n > 0), its
    // ASCII letters in lower case. Reads up to fifteen bytes past the word.
    // Words wait in a small batch whose slots are all fetched from memory
    // before any is counted: in a table larger than the caches each lookup
    // would otherwise wait for memory on its own.
    void add(const unsigned char* word, std::size_t n) {
        if (pendingCount_ == batchSize) flush();
        Pending& pending = pending_[pendingCount_++];
        pending.length = n;
        pending.pieces[0] = piece(word, n);
        pending.pieces[1] = piece(word + 8, n - std::min<std::size_t>(n, 8));
        std::uint64_t hash = mix(mix(n * factor, pending.pieces[0]), pending.pieces[1]);
        if (n > inSlot) hash = keepLonger(word, pending, hash);
        pending.hash = static_cast<std::uint32_t>(hash ^ (hash >> 32));
        __builtin_prefetch(&slots_[pending.hash & mask_]);
    }

    // Counts the words waiting in the batch.
    void flush() {
        for (std::size_t i = 0; i < pendingCount_; ++i) count(pending_[i]);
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
            if (slot.length != 0) entries.push_back(&slot);
        const auto before = [](const Entry* a, const Entry* b) {
            return a->count != b->count ? a->count > b->count : a->word() < b->word();
        };
        top = std::min(top, entries.size());
        std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(top), entries.end(),
                          before);
        entries.resize(top);
        return entries;
    }

private:
    static constexpr std::size_t inSlot = 16;
    static constexpr std::size_t minimumSlots = 1024;
    static constexpr std::size_t blockSize = 1 << 20;
    static constexpr std::size_t batchSize = 16;
    static constexpr std::uint64_t factor = 0x9E3779B97F4A7C15ull;

    struct Pending {
        std::uint64_t pieces[2];  // the first sixteen bytes, as in a slot
        std::size_t length;
        std::size_t offset;  // of the whole word in batchText_ when it is longer than inSlot
        std::uint32_t hash;
    };

    // The eight bytes at p as the table keeps them: those of the word's
    // `left` bytes (0 or more) in lower case, 0 after them.
    static std::uint64_t piece(const unsigned char* p, std::size_t left) {
        return lowerAscii(firstBytes(load8(p), std::min<std::size_t>(left, 8)));
    }

    // Keeps the whole of a word longer than inSlot in the batch's text, in
    // pieces with zeros after it; returns the hash `first` of its first two
    // pieces continued over the others.
    std::uint64_t keepLonger(const unsigned char* word, Pending& pending, std::uint64_t first) {
        const std::size_t n = pending.length;
        const std::size_t pieces = (n + 7) / 8;
        if (batchUsed_ + 8 * pieces > batchText_.size()) {
            batchText_.resize(std::max(2 * batchText_.size(), batchUsed_ + 8 * pieces));
        }
        pending.offset = batchUsed_;
        char* const text = batchText_.data() + batchUsed_;
        batchUsed_ += 8 * pieces;
        std::memcpy(text, pending.pieces, 16);
        std::uint64_t hash = first;
        for (std::size_t i = 2; i < pieces; ++i) {
            const std::uint64_t next = piece(word + 8 * i, n - 8 * i);
            std::memcpy(text + 8 * i, &next, 8);
            hash = mix(hash, next);
        }
        return hash;
    }

    // One multiply-and-fold step of the hash of a word's pieces.
    static std::uint64_t mix(std::uint64_t hash, std::uint64_t piece) {
        hash = (hash ^ piece) * factor;
        return hash ^ (hash >> 29);
    }

    bool matches(const Entry& slot, const Pending& word) const {
        if (slot.length != word.length) return false;
        if (word.length <= inSlot)
            return slot.pieces[0] == word.pieces[0] && slot.pieces[1] == word.pieces[1];
        return slot.longer.head == word.pieces[0] && slot.hash == word.hash &&
               std::memcmp(slot.longer.text, batchText_.data() + word.offset, word.length) == 0;
    }

    void count(const Pending& word) {
        for (std::size_t i = word.hash & mask_;; i = (i + 1) & mask_) {
            Entry& slot = slots_[i];
            if (matches(slot, word)) {
                ++slot.count;
                return;
            }
            if (slot.length == 0) {
                if (word.length <= inSlot) {
                    slot.pieces[0] = word.pieces[0];
                    slot.pieces[1] = word.pieces[1];
                } else {
                    slot.longer = {word.pieces[0], store(batchText_.data() + word.offset, word.length)};
                }
                slot.length = static_cast<std::uint32_t>(word.length);
                slot.hash = word.hash;
                slot.count = 1;
                if (++size_ * 4 > slots_.size() * 3) grow();
                return;
            }
        }
    }

    // A lasting copy of a long word's text; a word longer than a block gets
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
        mask_ = slots_.size() - 1;
        for (const Entry& entry : old) {
            if (entry.length == 0) continue;
            std::size_t i = entry.hash & mask_;
            while (slots_[i].length != 0) i = (i + 1) & mask_;
            slots_[i] = entry;
        }
    }

    std::vector<Entry> slots_;
    std::size_t mask_ = minimumSlots - 1;
    std::size_t size_ = 0;
    std::array<Pending, batchSize> pending_;
    std::size_t pendingCount_ = 0;
    // The batch's words longer than inSlot, one after the other; grown,
    // never shrunk.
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

    // The first n bytes of the text: whole lines, each with its line feed
    // but the last line of an input.
    void addLines(const TextBuffer& text, std::size_t n) {
        const unsigned char* p = text.data();
        const unsigned char* const end = p + n;
        while (p != end) {
            const auto left = static_cast<std::size_t>(end - p);
            const auto* feed = static_cast<const unsigned char*>(std::memchr(p, '\n', left));
            const unsigned char* next = feed ? feed + 1 : end;
            addLine(p, static_cast<std::size_t>(next - p));
            p = next;
        }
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
    // One line of n bytes, its line feed included when it has one, in a
    // TextBuffer.
    void addLine(const unsigned char* bytes, std::size_t n) {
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
        addWords(bytes, bytes + content);
    }

    // Counts the words from p to end. Eight bytes at a time: a word starts
    // or ends wherever a byte differs in being white space from the byte
    // before it, and the bytes past `end` count as white space.
    void addWords(const unsigned char* p, const unsigned char* const end) {
        const unsigned char* wordStart = nullptr;  // of a word whose end is still to come
        std::uint64_t whiteBefore = 0x80;          // bit 7 set: the byte before p is white space
        for (; p < end; p += 8) {
            std::uint64_t white = whiteSpaceBits(load8(p));
            if (end - p < 8) white |= highBits << (8 * (end - p));
            std::uint64_t changes = white ^ (white << 8 | whiteBefore);
            whiteBefore = white >> 56;
            for (; changes != 0; changes &= changes - 1) {
                const unsigned char* const at = p + std::countr_zero(changes) / 8;
                if (!wordStart) {
                    wordStart = at;
                } else {
                    countWord(wordStart, static_cast<std::size_t>(at - wordStart));
                    wordStart = nullptr;
                }
            }
        }
        if (wordStart) countWord(wordStart, static_cast<std::size_t>(end - wordStart));
    }

    void countWord(const unsigned char* p, std::size_t n) {
        ++words_;
        while (n > 0 && classes.punctuation[p[0]]) ++p, --n;
        while (n > 0 && classes.punctuation[p[n - 1]]) --n;
        if (n != 0) counts_.add(p, n);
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
    for (std::size_t i = 0; i < std::size(labels); ++i)
        out.printf("%-15s %*s\n", labels[i], width, figures[i].text());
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
        out.printf("%*s  %*s  %6s  ", rankWidth, Decimal(i + 1).text(), countWidth,
                   Decimal(words[i]->count).text(), percent(words[i]->count, stats.words()).c_str());
        // Written by its length: a word may hold a 0 byte.
        const std::string_view word = words[i]->word();
        out.write(word.data(), static_cast<unsigned>(word.size()));
        out.write("\n");
    }
}

// Reads one input in blocks and counts the whole lines in each; what
// follows the last line feed is the input's last line. `readBlock(n, dest,
// got)` reads as a flow's block read does, raising EndOfFlow at the end
// with `got` counting the bytes it stored.
template <class ReadBlock>
void readBytes(ReadBlock readBlock, TextStats& stats) {
    TextBuffer text;
    for (bool atEnd = false; !atEnd;) {
        // The bytes waiting from the last block are a line begun there.
        const std::size_t waiting = text.size();
        unsigned got = 0;
        try {
            readBlock(static_cast<unsigned>(blockSize), text.room(blockSize), got);
        } catch (const IOException& e) {
            if (e.code != IOException::EndOfFlow) throw;
            atEnd = true;
        }
        text.added(got);
        std::size_t whole = text.size();
        if (!atEnd) {
            while (whole > waiting && text.data()[whole - 1] != '\n') --whole;
            if (whole == waiting) continue;  // no line ended yet
        }
        stats.addLines(text, whole);
        text.dropFront(whole);
    }
}

// Appends the UTF-8 form of n code points, all of them Unicode scalar
// values as the decoder hands them out.
void appendUtf8(const RUZ::ULong* points, unsigned n, TextBuffer& text) {
    const std::size_t room = 4 * std::size_t{n};
    auto* const bytes = reinterpret_cast<unsigned char*>(text.room(room));
    text.added(RUZ::encode(RUZ::Encoding::Utf8, points, n, bytes, room, RUZ::OnMalformed::Replace).bytes);
}

// Reads every line of UTF-16 text, decoded into code points by the codec's
// input filter (a byte-order mark chooses the byte order, little-endian
// without one; ill-formed parts read as U+FFFD), and counts it as the same
// text in UTF-8.
void readUtf16Lines(RUZ::IFlow& bytes, TextStats& stats) {
    RUZ::UtfIFilter decoder(&bytes, RUZ::Encoding::Utf16LE);
    TextReader<RUZ::ULong> reader(&decoder);
    TextBuffer text;
    while (const auto points = reader.getLine()) {
        appendUtf8(points->data(), points->length(), text);
        if (text.size() >= blockSize) {
            stats.addLines(text, text.size());
            text.dropFront(text.size());
        }
    }
    stats.addLines(text, text.size());
}

// Tells standard error why the program stops. If even that fails there is
// nobody left to tell, and the exit status still says it.
void complain(const char* what, const char* name, const char* reason) {
    try {
        RUZ::stderrWriter8->printf("textstats: %s %s: %s\n", what, name, reason);
    } catch (const IOException&) {
    }
}

// What went wrong, in the library's words.
std::string reasonOf(const IOException& e) {
    const RUZ::String<char> text = RUZ::describe(e);
    return std::string(text.data(), text.length());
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
            // Through the standard-flows module's reader, which may hold
            // bytes it has read ahead.
            readBytes(
                [](unsigned n, char* dest, unsigned& got) { RUZ::stdinReader8->readUnits(n, dest, got); },
                stats);
        } else {
            // Straight from the file: a reader would copy each block once more.
            readBytes([&file](unsigned n, char* dest, unsigned& got) { file.readBlock8(n, dest, got); },
                      stats);
        }
        return true;
    } catch (const IOException& e) {
        complain("cannot read", name, reasonOf(e).c_str());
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
    } catch (const IOException& e) {
        complain("cannot write", "the report", reasonOf(e).c_str());
    } catch (const std::bad_alloc&) {
        complain("cannot finish", "the report", "out of memory");
    }
    return 1;
}
