#ifndef RUZ_BASE_CODEC_H
#define RUZ_BASE_CODEC_H

#include <cstddef>
#include <memory>

#include "ruz/base/filter.h"
#include "ruz/base/flow.h"
#include "ruz/base/transcode.h"

namespace RUZ {

// Whether a codec filter uses a byte-order mark. An input filter that uses
// one looks for it at the start of its flow, lets it choose the encoding and
// drops it; an output filter that uses one writes it before its first unit.
enum class ByteOrderMark { Omit, Use };

// A codec filter with OnMalformed::Raise raises IOException Malformed where
// text is not well-formed (see transcode.h for which text that is).

// Decodes the bytes of an 8-bit inner flow into 16-bit units (UTF-16, a
// supplementary character as a surrogate pair) and 32-bit units (code
// points). 8-bit reads raise Unsupported.
//
// Encoding: with ByteOrderMark::Use, the first bytes after construction,
// attach or rewind are looked at once: EF BB BF chooses UTF-8, FF FE
// UTF-16LE, FE FF UTF-16BE, and the mark is dropped; without a mark the
// encoding given to the constructor holds (nothing is guessed from the
// bytes). With ByteOrderMark::Omit the given encoding holds and a leading
// U+FEFF is a character like any other.
//
// Bad input, replaced by U+FFFD (or raised as Malformed, the bad bytes then
// consumed so that reading can go on after them):
// - UTF-8: each maximal part of an ill-formed sequence that is a prefix of a
//   well-formed one, and each byte that starts none, is one U+FFFD; overlong
//   forms, encoded surrogates and values past U+10FFFF are ill-formed.
// - UTF-16: an unpaired surrogate is one U+FFFD in both widths, so every
//   width reads the same well-formed text; an odd last byte is one U+FFFD.
// - A sequence cut off by the end of the inner flow is one U+FFFD; one cut
//   off by the end of a block of the inner flow is completed by the next.
// The end of the inner flow is a block read that brings nothing or raises
// EndOfFlow; a short block that brings something is read on from.
//
// Reads take bytes from the inner flow in blocks of up to `bufferBytes` into a
// buffer that every read of either width draws on, so single-unit and block
// reads mix freely; bytes read ahead are the filter's, and close, attach and
// rewind drop them. A failure of the inner flow other than its end passes on;
// the bytes it delivered before are decoded by the next read. A supplementary
// character read by a 16-bit read with room for one unit gives its high
// surrogate and keeps the low one for the next read; a 32-bit read that meets
// such a kept low surrogate reads U+FFFD (or raises Malformed) for it. close,
// attach and rewind drop a kept unit too and look for a mark again.
class UtfIFilter : public IFilter {
public:
    static constexpr std::size_t bufferBytes = 65536;

    explicit UtfIFilter(IFlow* inner, Encoding encoding = Encoding::Utf8,
                        ByteOrderMark mark = ByteOrderMark::Use, OnMalformed onMalformed = OnMalformed::Replace);

    bool close() override;
    bool rewind() override;
    char read8() override;
    unsigned short read16() override;
    ULong read32() override;
    void readBlock8(unsigned n, char* dest, unsigned& got) override;
    // Fill the block unless the inner flow ends first; then return short.
    // Malformed (in raise mode) comes with `got` counting the units before
    // the bad bytes. Single-unit reads raise EndOfFlow at the end.
    void readBlock16(unsigned n, unsigned short* dest, unsigned& got) override;
    void readBlock32(unsigned n, ULong* dest, unsigned& got) override;
    void attach(IFlow* f) override;

    // The encoding being decoded: the one given, until a mark chooses another.
    Encoding encoding() const { return encoding_; }

private:
    // The reads over the buffer (codec.cpp).
    struct Impl;

    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    unsigned short keptLow_ = 0;
    bool markPending_;
    Encoding given_;
    Encoding encoding_;
    ByteOrderMark mark_;
    OnMalformed onMalformed_;
};

// Encodes 16-bit units (UTF-16) and 32-bit units (code points) into the
// bytes of UTF-8, UTF-16LE or UTF-16BE on an 8-bit inner flow. 8-bit writes
// raise Unsupported.
//
// With ByteOrderMark::Use the mark (EF BB BF, FF FE or FE FF) goes before the
// first unit written after construction, attach or a rewind that the inner
// flow performed; a filter that is given no unit writes no mark.
//
// Bad input, replaced by U+FFFD (or raised as Malformed with `done` counting
// the units written before it): an unpaired surrogate among 16-bit units,
// and a 32-bit unit that is a surrogate or beyond U+10FFFF. A high surrogate
// that ends a block waits for the next one; it is settled (its pair
// completed, or U+FFFD written) by the next unit, by a 32-bit write, by
// flush, by close and by attach. rewind drops it. Destruction does not
// touch the inner flow, so a waiting high surrogate is lost unless the
// filter was flushed or closed first.
//
// A block write is one block write on the inner flow per `bufferBytes` of
// encoded bytes. When the inner flow takes fewer bytes, `done` counts the
// units whose bytes all went through (a short return stays a short return;
// a failure passes on); a single-unit write that the inner flow does not
// take whole raises WriteFailed. The mark stays due, and a high surrogate
// keeps waiting, until the bytes that write or settle it all went through,
// also in flush and attach; so a caller that writes the units that `done`
// did not count again gets the bytes of one uninterrupted write, except that
// a character the inner flow took only the first bytes of starts again.
class UtfOFilter : public OFilter {
public:
    static constexpr std::size_t bufferBytes = 65536;

    explicit UtfOFilter(OFlow* inner, Encoding encoding = Encoding::Utf8,
                        ByteOrderMark mark = ByteOrderMark::Omit, OnMalformed onMalformed = OnMalformed::Replace);

    // Settles a waiting high surrogate (false when that fails), then
    // disconnects.
    bool close() override;
    bool rewind() override;
    // Settles a waiting high surrogate, then flushes the inner flow.
    void flush() override;
    void write8(char u) override;
    void write16(unsigned short u) override;
    void write32(ULong u) override;
    void writeBlock8(unsigned n, const char* src, unsigned& done) override;
    void writeBlock16(unsigned n, const unsigned short* src, unsigned& done) override;
    void writeBlock32(unsigned n, const ULong* src, unsigned& done) override;
    // Settles a waiting high surrogate on the previous inner flow first.
    void attach(OFlow* f) override;

    Encoding encoding() const { return encoding_; }

private:
    // The writes over the buffer (codec.cpp).
    struct Impl;

    std::unique_ptr<unsigned char[]> buffer_;
    unsigned short waitingHigh_ = 0;
    bool markDue_;
    Encoding encoding_;
    ByteOrderMark mark_;
    OnMalformed onMalformed_;
};

}  // namespace RUZ

#endif
