#ifndef RUZ_BASE_FILEFLOW_H
#define RUZ_BASE_FILEFLOW_H

#include <cstdio>

#include "ruz/base/flow.h"

/// @file
/// File flows: FileIFlow and FileOFlow end a chain at a runtime file stream
/// (`std::FILE*`), lent by its owner or opened by name, in all three unit
/// widths.

namespace RUZ {

/// The runtime stream of a file flow and whether it was lent to the flow. A
/// lent stream is never closed here; a stream the flow opened itself is
/// closed by close() and on destruction.
class FileHandle : public Object {
public:
    /// No stream.
    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;             ///< A stream has one handle.
    FileHandle& operator=(const FileHandle&) = delete;  ///< A stream has one handle.
    /// Does what close() does: closes an owned stream, leaves a lent one open.
    ~FileHandle() { close(); }

    /// The stream, null when there is none; a lent one still belongs to its
    /// owner, an owned one to this handle.
    std::FILE* get() const { return handle_; }
    /// Whether there is a stream.
    bool isOpen() const { return handle_ != nullptr; }

    /// Takes a lent stream in place of the current one. A lent stream is
    /// replaced without being closed; an owned one is closed, as nothing else
    /// could close it.
    void lend(std::FILE* f);
    /// Opens a named file with `mode` after closing the current stream as
    /// close() does; false, and no stream, when the runtime cannot open it.
    bool open(const char* path, const char* mode);
    /// False without a stream. Otherwise drops the stream, closing it when
    /// owned: true when lent or when fclose succeeded. Whether the stream was
    /// lent is kept.
    bool close();
    /// Seeks to the start; false when the stream cannot seek. Needs a stream.
    bool seekToStart();

private:
    std::FILE* handle_ = nullptr;
    bool attached_ = false;
};

/// Reads units of all three widths from a runtime stream, each as its bytes
/// in host order.
///
/// A 16-bit or 32-bit unit is its in-memory image in the file (little-endian
/// on x86); an 8-bit unit is one byte. The flow is open while it has a stream:
/// one lent with attach(), which it never closes, or one it opened with
/// open(), which it closes on close() and on destruction. Every failure
/// raises an IOException from "ruz/base/fileflow"; close() and rewind()
/// answer false instead. Bytes consumed stay consumed after a failure.
class FileIFlow : public IFlow {
public:
    /// A flow without a stream: not open until attach() or open().
    FileIFlow() : IFlow(AllUnitKinds) {}

    /// Does what close() does.
    ~FileIFlow() override;
    /// Drops the stream, closing it with fclose when the flow opened it and
    /// leaving a lent one open for its owner.
    /// @return False when there was no stream or fclose failed; true otherwise.
    bool close() override;
    /// Whether the flow has a stream.
    bool isOpen() const override;
    /// Seeks the stream to its start.
    /// @return False when not open or when the stream cannot seek; true
    ///         otherwise, the flow then at its start.
    bool rewind() override;

    /// @name Single-unit reads
    /// Each reads the unit's bytes one at a time. A unit cut short by the end
    /// of the file is lost: its bytes are consumed. A read error of the stream
    /// counts as its end here.
    /// @throws RUZ::IOException NotOpen when the flow is not open; EndOfFlow
    ///         when the file ends before the unit's last byte.
    ///@{

    /// The next 8-bit unit: one byte.
    char read8() override;
    /// The next 16-bit unit from two bytes.
    unsigned short read16() override;
    /// The next 32-bit unit from four bytes.
    ULong read32() override;
    ///@}

    /// @name Block reads
    /// One runtime read per block. Unlike the default, a short block raises
    /// EndOfFlow (at end of file) or IoError, with `got` counting the units.
    /// A trailing part of a unit at the end of the file is consumed and not
    /// counted.
    /// @throws RUZ::IOException NotOpen when the flow is not open (`got`
    ///         untouched); EndOfFlow for a short block at end of file; IoError
    ///         for a short block otherwise.
    ///@{

    /// Reads n 8-bit units.
    void readBlock8(unsigned n, char* dest, unsigned& got) override;
    /// Reads n 16-bit units.
    void readBlock16(unsigned n, unsigned short* dest, unsigned& got) override;
    /// Reads n 32-bit units.
    void readBlock32(unsigned n, ULong* dest, unsigned& got) override;
    ///@}

    /// @name Line reads
    /// Reads a line as the unit-by-unit default does, consuming exactly the
    /// same bytes, but takes the units waiting in the stream's buffer in
    /// stretches while holding the stream's lock. A class derived from
    /// FileIFlow reads its lines through its own single-unit reads. Returns
    /// true exactly when the end of the file was met.
    /// @throws RUZ::IOException NotOpen when the flow is not open.
    /// @throws std::bad_alloc when `s` cannot grow.
    ///@{

    /// Reads a line of 32-bit units.
    bool readLine(String<ULong>& s, bool append) override;
    /// Reads a line of 16-bit units.
    bool readLine(String<unsigned short>& s, bool append) override;
    /// Reads a line of 8-bit units.
    bool readLine(String<char>& s, bool append) override;
    ///@}

    /// Reads from a stream lent by its owner, who keeps it open afterwards. A
    /// lent stream is not assumed to be at its beginning. A stream the flow
    /// opened itself is closed first; a lent one is replaced without closing.
    void attach(std::FILE* f);
    /// Opens a named file for binary reading, after closing the current stream
    /// as close() does; false when it cannot be opened, leaving the flow not
    /// open. The flow owns the stream it opens.
    bool open(const char* path);

private:
    // The reads for each width (fileflow.cpp).
    struct Impl;

    FileHandle handle_;
};

/// Writes units of all three widths to a runtime stream, each as its bytes in
/// host order.
///
/// A unit is written as its in-memory image (little-endian on x86). The flow
/// is open while it has a stream: one lent with attach(), which it never
/// closes, or one it opened with open() or openForAppend(), which it closes
/// on close() and on destruction. Every failure raises an IOException from
/// "ruz/base/fileflow"; close() and rewind() answer false instead. Units
/// written stay written after a failure.
class FileOFlow : public OFlow {
public:
    /// A flow without a stream: not open until attach(), open() or
    /// openForAppend().
    FileOFlow() : OFlow(AllUnitKinds) {}

    /// Does what close() does.
    ~FileOFlow() override;
    /// Drops the stream, closing it with fclose when the flow opened it and
    /// leaving a lent one open for its owner. Nothing is flushed first beyond
    /// what fclose does.
    /// @return False when there was no stream or fclose failed; true otherwise.
    bool close() override;
    /// Whether the flow has a stream.
    bool isOpen() const override;
    /// Seeks the stream to its start.
    /// @return False when not open or when the stream cannot seek; true
    ///         otherwise, the flow then at its start.
    bool rewind() override;
    /// Flushes the stream's buffer; the at-start state is not touched.
    /// @throws RUZ::IOException NotOpen when the flow is not open; IoError when
    ///         the runtime's flush fails.
    void flush() override;

    /// @name Single-unit writes
    /// Each writes the unit's bytes with one runtime write.
    /// @throws RUZ::IOException NotOpen when the flow is not open; WriteFailed
    ///         when the stream does not take the unit.
    ///@{

    /// Writes one 8-bit unit: one byte.
    void write8(char u) override;
    /// Writes one 16-bit unit as two bytes.
    void write16(unsigned short u) override;
    /// Writes one 32-bit unit as four bytes.
    void write32(ULong u) override;
    ///@}

    /// @name Block writes
    /// One runtime write per block; a short write raises WriteFailed with
    /// `done` counting the units written.
    /// @throws RUZ::IOException NotOpen when the flow is not open (`done`
    ///         untouched); WriteFailed for a short write.
    ///@{

    /// Writes n 8-bit units.
    void writeBlock8(unsigned n, const char* src, unsigned& done) override;
    /// Writes n 16-bit units.
    void writeBlock16(unsigned n, const unsigned short* src, unsigned& done) override;
    /// Writes n 32-bit units.
    void writeBlock32(unsigned n, const ULong* src, unsigned& done) override;
    ///@}

    /// Writes to a stream lent by its owner, who keeps it open afterwards. A
    /// lent stream is not assumed to be at its beginning. A stream the flow
    /// opened itself is closed first; a lent one is replaced without closing.
    void attach(std::FILE* f);
    /// Creates or empties a named file for binary writing, after closing the
    /// current stream as close() does; false when it cannot be opened, leaving
    /// the flow not open. The flow owns the stream it opens.
    bool open(const char* path);
    /// Opens a named file for binary writing after its current content,
    /// creating it when missing, after closing the current stream as close()
    /// does; false when it cannot be opened, leaving the flow not open. The
    /// flow owns the stream it opens.
    bool openForAppend(const char* path);

private:
    // The writes for each width (fileflow.cpp).
    struct Impl;

    FileHandle handle_;
};

}  // namespace RUZ

#endif
