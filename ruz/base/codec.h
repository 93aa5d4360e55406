#ifndef RUZ_BASE_CODEC_H
#define RUZ_BASE_CODEC_H

#include <cstddef>
#include <memory>

#include "ruz/base/filter.h"
#include "ruz/base/flow.h"
#include "ruz/base/transcode.h"

namespace RUZ {

/// Whether a codec filter uses a byte-order mark.
///
/// An input filter that uses one looks for it at the start of its flow, lets
/// it choose the encoding and drops it; an output filter that uses one writes
/// it before its first unit.
enum class ByteOrderMark { Omit, Use };
/// @var ByteOrderMark::Omit
/// No mark: the given encoding holds, and U+FEFF is a character like any other.
/// @var ByteOrderMark::Use
/// A mark: looked for at the start of input, written before the first unit of output.

/// Decodes the bytes of an 8-bit inner flow into 16-bit units (UTF-16, a
/// supplementary character as a surrogate pair) and 32-bit units (code
/// points).
///
/// An input filter: it never owns, closes or deletes its inner flow, and
/// every read without one raises RUZ::IOException InputNotConnected. 8-bit
/// reads raise Unsupported. Its failures name ruz/base/codec.
///
/// Encoding: with ByteOrderMark::Use, the first bytes after construction,
/// attach or rewind are looked at once: EF BB BF chooses UTF-8, FF FE
/// UTF-16LE, FE FF UTF-16BE, and the mark is dropped; without a mark the
/// encoding given to the constructor holds (nothing is guessed from the
/// bytes). With ByteOrderMark::Omit the given encoding holds and a leading
/// U+FEFF is a character like any other.
///
/// Bad input, replaced by U+FFFD (or, with OnMalformed::Raise, raised as
/// IOException Malformed, the bad bytes then consumed so that reading can go
/// on after them; transcode.h tells which text is not well-formed):
/// - UTF-8: each maximal part of an ill-formed sequence that is a prefix of a
///   well-formed one, and each byte that starts none, is one U+FFFD; overlong
///   forms, encoded surrogates and values past U+10FFFF are ill-formed.
/// - UTF-16: an unpaired surrogate is one U+FFFD in both widths, so every
///   width reads the same well-formed text; an odd last byte is one U+FFFD.
/// - A sequence cut off by the end of the inner flow is one U+FFFD; one cut
///   off by the end of a block of the inner flow is completed by the next.
///
/// The end of the inner flow is a block read that brings nothing or raises
/// EndOfFlow; a short block that brings something is read on from.
///
/// Reads take bytes from the inner flow in blocks of up to `bufferBytes` into a
/// buffer that every read of either width draws on, so single-unit and block
/// reads mix freely; bytes read ahead are the filter's, and close, attach and
/// rewind drop them. A failure of the inner flow other than its end passes on;
/// the bytes it delivered before are decoded by the next read. A supplementary
/// character read by a 16-bit read with room for one unit gives its high
/// surrogate and keeps the low one for the next read; a 32-bit read that meets
/// such a kept low surrogate reads U+FFFD (or raises Malformed) for it. close,
/// attach and rewind drop a kept unit too and look for a mark again.
class UtfIFilter : public IFilter {
public:
    /// The size of the byte buffer, and the most one block read of the inner
    /// flow asks for.
    static constexpr std::size_t bufferBytes = 65536;

    /// A decoder over an 8-bit flow.
    /// @param inner the flow it reads, borrowed; not connected while null.
    /// @param encoding the encoding that holds unless a mark chooses another.
    /// @param mark whether to look for a byte-order mark at the start.
    /// @param onMalformed whether bad input reads as U+FFFD or raises
    ///        Malformed.
    /// @throws std::bad_alloc when the buffer cannot be allocated.
    explicit UtfIFilter(IFlow* inner, Encoding encoding = Encoding::Utf8,
                        ByteOrderMark mark = ByteOrderMark::Use,
                        OnMalformed onMalformed = OnMalformed::Replace);

    /// Drops the bytes read ahead and a kept unit, then disconnects as an
    /// input filter; the inner flow stays open.
    bool close() override;
    /// Drops the bytes read ahead and a kept unit, looks for a mark again
    /// and rewinds the inner flow.
    /// @return the inner flow's rewind; false without an inner flow.
    bool rewind() override;
    /// Raises RUZ::IOException Unsupported: the filter reads no 8-bit units.
    char read8() override;
    /// The next UTF-16 unit.
    /// @throws RUZ::IOException EndOfFlow at the end of the text,
    ///         InputNotConnected without an inner flow, Malformed for bad
    ///         input with OnMalformed::Raise, and what the inner flow raises.
    unsigned short read16() override;
    /// The next code point; fails as read16.
    ULong read32() override;
    /// Raises RUZ::IOException Unsupported: the filter reads no 8-bit units.
    void readBlock8(unsigned n, char* dest, unsigned& got) override;
    /// Reads up to n UTF-16 units into `dest`, `got` counting them.
    ///
    /// Fill the block unless the inner flow ends first; then return short.
    /// Malformed (in raise mode) comes with `got` counting the units before
    /// the bad bytes. Single-unit reads raise EndOfFlow at the end.
    /// @throws RUZ::IOException InputNotConnected without an inner flow,
    ///         Malformed as above, and what the inner flow raises but its
    ///         end.
    void readBlock16(unsigned n, unsigned short* dest, unsigned& got) override;
    /// Reads up to n code points into `dest`, as readBlock16 does.
    void readBlock32(unsigned n, ULong* dest, unsigned& got) override;
    /// Drops the bytes read ahead and a kept unit, looks for a mark again
    /// and takes `f` (borrowed; null disconnects) as the inner flow.
    void attach(IFlow* f) override;

    /// The encoding being decoded: the one given, until a mark chooses another.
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

/// Encodes 16-bit units (UTF-16) and 32-bit units (code points) into the
/// bytes of UTF-8, UTF-16LE or UTF-16BE on an 8-bit inner flow.
///
/// An output filter: it never owns, closes or deletes its inner flow, and
/// every write and flush without one raises RUZ::IOException
/// OutputNotConnected. 8-bit writes raise Unsupported. Its failures name
/// ruz/base/codec.
///
/// With ByteOrderMark::Use the mark (EF BB BF, FF FE or FE FF) goes before the
/// first unit written after construction, attach or a rewind that the inner
/// flow performed; a filter that is given no unit writes no mark.
///
/// Bad input, replaced by U+FFFD (or, with OnMalformed::Raise, raised as
/// IOException Malformed with `done` counting the units written before it;
/// transcode.h tells which text is not well-formed): an unpaired surrogate
/// among 16-bit units, and a 32-bit unit that is a surrogate or beyond
/// U+10FFFF. A high surrogate that ends a block waits for the next one; it is
/// settled (its pair completed, or U+FFFD written) by the next unit, by a
/// 32-bit write, by flush, by close and by attach. rewind drops it.
/// Destruction does not touch the inner flow, so a waiting high surrogate is
/// lost unless the filter was flushed or closed first.
///
/// A block write is one block write on the inner flow per `bufferBytes` of
/// encoded bytes. When the inner flow takes fewer bytes, `done` counts the
/// units whose bytes all went through (a short return stays a short return;
/// a failure passes on); a single-unit write that the inner flow does not
/// take whole raises WriteFailed. The mark stays due, and a high surrogate
/// keeps waiting, until the bytes that write or settle it all went through,
/// also in flush and attach; so a caller that writes the units that `done`
/// did not count again gets the bytes of one uninterrupted write, except that
/// a character the inner flow took only the first bytes of starts again.
class UtfOFilter : public OFilter {
public:
    /// The size of the byte buffer, and the most one block write of the
    /// inner flow hands on.
    static constexpr std::size_t bufferBytes = 65536;

    /// An encoder onto an 8-bit flow.
    /// @param inner the flow it writes, borrowed; not connected while null.
    /// @param encoding the encoding of the bytes written.
    /// @param mark whether to write a byte-order mark before the first unit.
    /// @param onMalformed whether bad input is written as U+FFFD or raises
    ///        Malformed.
    /// @throws std::bad_alloc when the buffer cannot be allocated.
    explicit UtfOFilter(OFlow* inner, Encoding encoding = Encoding::Utf8,
                        ByteOrderMark mark = ByteOrderMark::Omit,
                        OnMalformed onMalformed = OnMalformed::Replace);

    /// Settles a waiting high surrogate (false when that fails), then
    /// disconnects; the inner flow stays open.
    /// @return whether the filter was open and the settling succeeded.
    bool close() override;
    /// Rewinds the inner flow; when that succeeds, drops a waiting high
    /// surrogate and makes the mark due again.
    /// @return the inner flow's rewind; false without an inner flow.
    bool rewind() override;
    /// Settles a waiting high surrogate, then flushes the inner flow.
    /// @throws RUZ::IOException OutputNotConnected without an inner flow,
    ///         Malformed for a waiting high surrogate with
    ///         OnMalformed::Raise, WriteFailed when the inner flow does not
    ///         take its settling whole, and what the inner flow raises.
    void flush() override;
    /// Raises RUZ::IOException Unsupported: the filter writes no 8-bit units.
    void write8(char u) override;
    /// Writes one UTF-16 unit (a high surrogate waits for its pair).
    /// @throws RUZ::IOException OutputNotConnected without an inner flow,
    ///         Malformed for bad input with OnMalformed::Raise, WriteFailed
    ///         when the inner flow does not take the bytes whole, and what
    ///         the inner flow raises.
    void write16(unsigned short u) override;
    /// Writes one code point; fails as write16.
    void write32(ULong u) override;
    /// Raises RUZ::IOException Unsupported: the filter writes no 8-bit units.
    void writeBlock8(unsigned n, const char* src, unsigned& done) override;
    /// Writes n UTF-16 units, `done` counting those whose bytes all went
    /// through.
    /// @throws RUZ::IOException OutputNotConnected without an inner flow,
    ///         Malformed for bad input with OnMalformed::Raise, and what the
    ///         inner flow raises.
    void writeBlock16(unsigned n, const unsigned short* src, unsigned& done) override;
    /// Writes n code points, as writeBlock16 does.
    void writeBlock32(unsigned n, const ULong* src, unsigned& done) override;
    /// Settles a waiting high surrogate on the previous inner flow first.
    ///
    /// Then takes `f` (borrowed; null disconnects) as the inner flow and
    /// makes the mark due again.
    /// @throws RUZ::IOException as flush for the settling.
    void attach(OFlow* f) override;

    /// The encoding of the bytes written.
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
