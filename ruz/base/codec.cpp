/*
 * Decodes the bytes of an 8-bit inner flow into UTF-16 units or code points, and encodes such
 * units back into bytes, each filter through its own fixed-size byte buffer. On input every read
 * draws on buffer_[begin_, end_): fill compacts and tops it up, settleMark decides once about a
 * byte-order mark, and decodeAvailable hands the buffered bytes to decode, with keptLow_ carrying
 * the second half of a pair to the next 16-bit read. On output writeBlockOf puts a due mark and
 * the settling of a waiting high surrogate before the block's own bytes, and writes the buffer to
 * the inner flow each time encode fills it. markDue_ and waitingHigh_ clear only once their bytes
 * went through, and unitsWritten turns a short write back into a count of units.
 */
#include "ruz/base/codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ruz/base/exception.h"

namespace RUZ {

namespace {

// Every failure here goes through raiseIO tagged SourceFile::codec, keeping the caller's source
// location.
[[noreturn]] void raiseCodec(std::int32_t code, std::source_location at = std::source_location::current()) {
    raiseIO(SourceFile::codec, code, at);
}

}  // namespace

// The reads of the decoding filter, over its buffer.
struct UtfIFilter::Impl {
    template <class Out>
    static Out readOne(UtfIFilter& f) {
        // An ASCII byte in UTF-8 is its own unit in either width, so it skips decode; this needs
        // no kept low unit, no pending mark and a buffered byte, otherwise the general path runs.
        if (f.isOpen() && f.keptLow_ == 0 && !f.markPending_ && f.encoding_ == Encoding::Utf8 &&
            f.begin_ != f.end_ && f.buffer_[f.begin_] < 0x80) {
            f.setAtStart(false);
            return static_cast<Out>(f.buffer_[f.begin_++]);
        }
        Out u;
        unsigned got = 0;
        // A one-unit block read leaves got at 0 only when the inner flow ended with nothing left,
        // which a single read reports as EndOfFlow.
        readBlockOf(f, 1, &u, got);
        if (got == 0) raiseCodec(IOException::EndOfFlow);
        return u;
    }

    template <class Out>
    static void readBlockOf(UtfIFilter& f, unsigned n, Out* dest, unsigned& got) {
        if (!f.isOpen()) raiseCodec(IOException::InputNotConnected);
        got = 0;
        if (n == 0) return;
        // keptLow_ is cleared before a possible raise, so the raise consumes it and the next read
        // goes on after it.
        if (f.keptLow_ != 0) {
            const unsigned short low = f.keptLow_;
            f.keptLow_ = 0;
            if constexpr (sizeof(Out) == 2) {
                dest[got++] = low;
            } else {
                if (f.onMalformed_ == OnMalformed::Raise) raiseCodec(IOException::Malformed);
                dest[got++] = replacementCharacter;
            }
        }
        bool atEnd = false;
        // Refilling happens only when the buffered bytes left the block short; after fill reports
        // the end, one more decode runs with atEnd set, so a cut-off sequence becomes U+FFFD
        // before the loop stops.
        while (got < n) {
            decodeAvailable(f, dest, n, got, atEnd);
            if (got == n || atEnd) break;
            atEnd = !fill(f);
        }
        f.setAtStart(false);
    }

    // Decodes what the buffer holds into dest[got..n), adding to `got`; raises
    // Malformed in raise mode, with `got` counting the units before the bad
    // bytes.
    template <class Out>
    static void decodeAvailable(UtfIFilter& f, Out* dest, unsigned n, unsigned& got, bool atEnd) {
        // While too few bytes are buffered to tell a mark from text and the flow has not ended,
        // nothing is decoded, so mark bytes are never read as text.
        if (f.markPending_ && !settleMark(f, atEnd)) return;
        const unsigned char* const in = f.buffer_.get() + f.begin_;
        const std::size_t avail = f.end_ - f.begin_;
        // Only 16-bit output passes keptLow_, where decode can leave the low half of a pair when
        // dest has room for one unit only.
        const Decoded d = [&] {
            if constexpr (sizeof(Out) == 2)
                return decode(f.encoding_, in, avail, dest + got, n - got, atEnd, f.onMalformed_, f.keptLow_);
            else return decode(f.encoding_, in, avail, dest + got, n - got, atEnd, f.onMalformed_);
        }();
        // The bad bytes are skipped before the raise, so the next read continues after them.
        f.begin_ += d.consumed + d.malformed;
        got += static_cast<unsigned>(d.produced);
        if (d.malformed != 0) raiseCodec(IOException::Malformed);
    }

    static bool settleMark(UtfIFilter& f, bool atEnd) {
        const unsigned char* const b = f.buffer_.get() + f.begin_;
        const std::size_t avail = f.end_ - f.begin_;
        // An empty flow is looked at again when bytes come.
        if (avail == 0) return atEnd;
        // A partial match defers the choice while more bytes may come, but counts as no mark at
        // the end. Example: EF BB buffered returns false; when BF arrives UTF-8 is chosen and 3
        // bytes skipped.
        for (const Encoding e : {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE}) {
            unsigned char mark[3];
            const std::size_t length = putByteOrderMark(e, mark);
            const std::size_t seen = std::min(avail, length);
            if (std::memcmp(b, mark, seen) != 0) continue;
            if (seen < length) {
                if (!atEnd) return false;
                continue;
            }
            f.encoding_ = e;
            f.begin_ += length;
            break;
        }
        // Whether or not a mark matched, the bytes are not looked at again until reset.
        f.markPending_ = false;
        return true;
    }

    static bool fill(UtfIFilter& f) {
        // Moving the unread bytes to the front gives the inner read the whole room bufferBytes -
        // end_.
        if (f.begin_ != 0) {
            std::memmove(f.buffer_.get(), f.buffer_.get() + f.begin_, f.end_ - f.begin_);
            f.end_ -= f.begin_;
            f.begin_ = 0;
        }
        unsigned got = 0;
        try {
            f.readBlockInner<char>(static_cast<unsigned>(bufferBytes - f.end_),
                                   reinterpret_cast<char*>(f.buffer_.get() + f.end_), got);
        } catch (const IOException& e) {
            f.end_ += got;
            if (e.code != IOException::EndOfFlow) throw;
            return false;
        }
        f.end_ += got;
        // A read that brings nothing is the end; a short read that brings something is read on
        // from.
        return got != 0;
    }

    // Restores the state after construction: no buffered bytes, no kept unit, the given encoding,
    // and the mark looked for again.
    static void reset(UtfIFilter& f) {
        f.begin_ = f.end_ = 0;
        f.keptLow_ = 0;
        f.markPending_ = f.mark_ == ByteOrderMark::Use;
        f.encoding_ = f.given_;
    }
};

// The writes of the encoding filter, over its buffer.
struct UtfOFilter::Impl {
    // Example: a 3-byte mark plus U+FFFD makes prefixBytes 6; written 4 clears markDue_ but keeps
    // waitingHigh_.
    static void prefixWritten(UtfOFilter& f, std::size_t written, std::size_t markBytes,
                              std::size_t prefixBytes) {
        if (written >= markBytes) f.markDue_ = false;
        if (written >= prefixBytes) f.waitingHigh_ = 0;
    }

    // Raise mode drops the surrogate before raising; replace mode writes U+FFFD, after the mark
    // when still due, in one inner write that fits in bytes[8].
    static void settleHigh(UtfOFilter& f) {
        if (f.waitingHigh_ == 0) return;
        if (f.onMalformed_ == OnMalformed::Raise) {
            f.waitingHigh_ = 0;
            raiseCodec(IOException::Malformed);
        }
        unsigned char bytes[8];
        const std::size_t markBytes = f.markDue_ ? putByteOrderMark(f.encoding_, bytes) : 0;
        const ULong replacement = replacementCharacter;
        const std::size_t used = markBytes + encode(f.encoding_, &replacement, 1, bytes + markBytes,
                                                    sizeof bytes - markBytes, OnMalformed::Replace)
                                                 .bytes;
        unsigned written = 0;
        try {
            f.writeBlockInner<char>(static_cast<unsigned>(used), reinterpret_cast<const char*>(bytes),
                                    written);
        } catch (...) {
            prefixWritten(f, written, markBytes, used);
            throw;
        }
        prefixWritten(f, written, markBytes, used);
        // What the inner flow did not take stays due for a later settling.
        if (written != used) raiseCodec(IOException::WriteFailed);
    }

    template <class In>
    static void writeBlockOf(UtfOFilter& f, unsigned n, const In* src, unsigned& done) {
        if (!f.isOpen()) raiseCodec(IOException::OutputNotConnected);
        done = 0;
        if (n == 0) return;
        unsigned char* const out = f.buffer_.get();

        // A high surrogate left by the previous block pairs with this block's
        // first unit or is settled before it.
        bool completesPair = false;
        // Only 16-bit input can complete a pair; for 32-bit input a waiting high surrogate is
        // always settled with U+FFFD or a raise.
        if constexpr (sizeof(In) == 2) completesPair = f.waitingHigh_ != 0 && isLowSurrogate(src[0]);
        // The surrogate is dropped before the raise, with done still 0.
        if (f.waitingHigh_ != 0 && !completesPair && f.onMalformed_ == OnMalformed::Raise) {
            f.waitingHigh_ = 0;
            raiseCodec(IOException::Malformed);
        }
        // The mark when it is due, and the character that settles a waiting
        // high surrogate, come first; the state they stand for changes only once
        // their bytes went through.
        std::size_t markBytes = f.markDue_ ? putByteOrderMark(f.encoding_, out) : 0;
        std::size_t used = markBytes;
        if (f.waitingHigh_ != 0) {
            const ULong c = completesPair ? joinSurrogates(f.waitingHigh_, src[0]) : replacementCharacter;
            used += encode(f.encoding_, &c, 1, out + used, bufferBytes - used, OnMalformed::Replace).bytes;
        }
        // The low surrogate that completed the pair is already in the buffer's prefix.
        unsigned i = completesPair ? 1 : 0;
        // A high surrogate that ends the block waits for the next one.
        unsigned end = n;
        if constexpr (sizeof(In) == 2) {
            // For n == 1 with a high surrogate, end is 0 and only a prefix, if any, is written.
            if (isHighSurrogate(src[n - 1])) end = n - 1;
        }

        // The buffer holds `prefixBytes` that complete the units before `chunk`
        // (the mark, a completed pair), then the bytes of src[chunk..i).
        std::size_t prefixBytes = used;
        unsigned chunk = i;
        // Each pass encodes what fits after the bytes held, writes the buffer and starts the next
        // pass empty; the prefix belongs to the first pass only.
        for (;;) {
            const Encoded e =
                encode(f.encoding_, src + i, end - i, out + used, bufferBytes - used, f.onMalformed_);
            i += e.consumed;
            used += e.bytes;
            // used stays 0 when there is neither prefix nor unit to encode, and no empty write is
            // made.
            if (used != 0) {
                unsigned written = 0;
                try {
                    f.writeBlockInner<char>(static_cast<unsigned>(used), reinterpret_cast<const char*>(out),
                                            written);
                } catch (...) {
                    prefixWritten(f, written, markBytes, prefixBytes);
                    // done counts only units whose bytes all went through before the failure
                    // passes on.
                    done = unitsWritten(f, src, chunk, i, prefixBytes, written);
                    throw;
                }
                prefixWritten(f, written, markBytes, prefixBytes);
                if (written != used) {
                    // A short write returns normally with the partial count.
                    done = unitsWritten(f, src, chunk, i, prefixBytes, written);
                    return;
                }
            }
            done = i;
            // Raised after the bytes before the bad unit went through, with done already counting
            // them.
            if (e.malformed) raiseCodec(IOException::Malformed);
            if (i == end) break;
            used = prefixBytes = markBytes = 0;
            chunk = i;
        }
        // The held-back high surrogate counts as done and waits, stored only after every earlier
        // byte went through.
        if (end != n) {
            f.waitingHigh_ = static_cast<unsigned short>(src[n - 1]);
            done = n;
        }
    }

    // The units of a block whose bytes all went through when the inner flow
    // took only `written` bytes of the buffer, found by encoding the buffer's
    // units again into as many bytes.
    template <class In>
    static unsigned unitsWritten(UtfOFilter& f, const In* src, unsigned chunk, unsigned end,
                                 std::size_t prefixBytes, unsigned written) {
        // Prefix bytes come only before the first units of a block.
        if (written < prefixBytes) return 0;
        // Encoding the units again into written - prefixBytes bytes consumes exactly those that
        // fit whole. Example: UTF-8 units 'a', U+00E9, U+20AC with 4 bytes of room: the first two
        // fit in 3 bytes, the third needs 3 more, so chunk + 2.
        return chunk + encode(f.encoding_, src + chunk, end - chunk, f.buffer_.get(), written - prefixBytes,
                              f.onMalformed_)
                           .consumed;
    }
};

// The buffer starts uninitialised; only bytes between begin_ and end_ are ever read.
UtfIFilter::UtfIFilter(IFlow* inner, Encoding encoding, ByteOrderMark mark, OnMalformed onMalformed)
    : IFilter(Unit16 | Unit32, Unit8, inner),
      buffer_(std::make_unique_for_overwrite<unsigned char[]>(bufferBytes)),
      markPending_(mark == ByteOrderMark::Use),
      given_(encoding),
      encoding_(encoding),
      mark_(mark),
      onMalformed_(onMalformed) {}

bool UtfIFilter::close() {
    Impl::reset(*this);
    return IFilter::close();
}

// The state is reset even when the inner rewind fails.
bool UtfIFilter::rewind() {
    Impl::reset(*this);
    return IFilter::rewind();
}

char UtfIFilter::read8() { raiseCodec(IOException::Unsupported); }
unsigned short UtfIFilter::read16() { return Impl::readOne<unsigned short>(*this); }
ULong UtfIFilter::read32() { return Impl::readOne<ULong>(*this); }

void UtfIFilter::readBlock8(unsigned, char*, unsigned&) { raiseCodec(IOException::Unsupported); }
void UtfIFilter::readBlock16(unsigned n, unsigned short* dest, unsigned& got) {
    Impl::readBlockOf(*this, n, dest, got);
}
void UtfIFilter::readBlock32(unsigned n, ULong* dest, unsigned& got) {
    Impl::readBlockOf(*this, n, dest, got);
}

// The state is dropped before the new flow is taken, so no byte of the old flow is decoded as the
// new one's.
void UtfIFilter::attach(IFlow* f) {
    Impl::reset(*this);
    IFilter::attach(f);
}

UtfOFilter::UtfOFilter(OFlow* inner, Encoding encoding, ByteOrderMark mark, OnMalformed onMalformed)
    : OFilter(Unit16 | Unit32, Unit8, inner),
      buffer_(std::make_unique_for_overwrite<unsigned char[]>(bufferBytes)),
      markDue_(mark == ByteOrderMark::Use),
      encoding_(encoding),
      mark_(mark),
      onMalformed_(onMalformed) {}

// A failed settling still disconnects and drops the surrogate, and shows only in the result; only
// IOException is caught.
bool UtfOFilter::close() {
    bool settled = true;
    if (isOpen()) {
        try {
            Impl::settleHigh(*this);
        } catch (const IOException&) {
            settled = false;
        }
    }
    waitingHigh_ = 0;
    return OFilter::close() && settled;
}

// When the inner rewind fails, the waiting surrogate and the mark state stay as they were.
bool UtfOFilter::rewind() {
    if (!OFilter::rewind()) return false;
    waitingHigh_ = 0;
    markDue_ = mark_ == ByteOrderMark::Use;
    return true;
}

// Settling first puts the bytes of a waiting surrogate on the inner flow before it is flushed.
void UtfOFilter::flush() {
    if (!isOpen()) raiseCodec(IOException::OutputNotConnected);
    Impl::settleHigh(*this);
    OFilter::flush();
}

void UtfOFilter::write8(char) { raiseCodec(IOException::Unsupported); }

// A lone high surrogate counts as done while it waits, so only a short write raises WriteFailed
// here.
void UtfOFilter::write16(unsigned short u) {
    unsigned done = 0;
    Impl::writeBlockOf(*this, 1, &u, done);
    if (done != 1) raiseCodec(IOException::WriteFailed);
}

void UtfOFilter::write32(ULong u) {
    unsigned done = 0;
    Impl::writeBlockOf(*this, 1, &u, done);
    if (done != 1) raiseCodec(IOException::WriteFailed);
}

void UtfOFilter::writeBlock8(unsigned, const char*, unsigned&) { raiseCodec(IOException::Unsupported); }
void UtfOFilter::writeBlock16(unsigned n, const unsigned short* src, unsigned& done) {
    Impl::writeBlockOf(*this, n, src, done);
}
void UtfOFilter::writeBlock32(unsigned n, const ULong* src, unsigned& done) {
    Impl::writeBlockOf(*this, n, src, done);
}

// The settling goes to the old inner flow; if it raises, the old flow stays attached.
void UtfOFilter::attach(OFlow* f) {
    if (isOpen()) Impl::settleHigh(*this);
    OFilter::attach(f);
    waitingHigh_ = 0;
    markDue_ = mark_ == ByteOrderMark::Use;
}

}  // namespace RUZ
