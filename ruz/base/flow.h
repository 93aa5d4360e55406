#ifndef RUZ_BASE_FLOW_H
#define RUZ_BASE_FLOW_H

#include <type_traits>

#include "ruz/base/object.h"
#include "ruz/base/string.h"

/// @file
/// Flows: the sources (IFlow) and sinks (OFlow) of code units that files,
/// strings, filters, the text reader and the text writer are built on, in the
/// three unit widths of 8, 16 and 32 bits.

namespace RUZ {

/// @name Unit kinds
/// The bits of the mask by which a flow declares the unit widths it handles
/// (Flow::unitKinds()); a filter declares the widths it needs from its inner
/// flow with the same bits.
///@{

/// The 8-bit unit, `char`.
inline constexpr int Unit8 = 1;
/// The 16-bit unit, `unsigned short`.
inline constexpr int Unit16 = 2;
/// The 32-bit unit, ULong.
inline constexpr int Unit32 = 4;
/// All three widths, as the file flows declare them.
inline constexpr int AllUnitKinds = Unit8 | Unit16 | Unit32;
///@}

/// The three code-unit types that flows move: `char`, `unsigned short` and
/// ULong. Every text template of the library is instantiated for these.
template <class T>
concept CodeUnit = std::is_same_v<T, char> || std::is_same_v<T, unsigned short> || std::is_same_v<T, ULong>;

/// The unit-kind bit of a code-unit type: Unit8, Unit16 or Unit32.
template <CodeUnit T>
constexpr int unitKind() {
    if constexpr (std::is_same_v<T, char>) return Unit8;
    else if constexpr (std::is_same_v<T, unsigned short>) return Unit16;
    else return Unit32;
}

/// @name Line ends
/// The first of the n units at `units` that ends a line read, a 0 unit or a
/// line feed; null when none does. Nothing is kept; nothing throws.
///@{

/// For 8-bit units.
const char* findLineEnd(const char* units, unsigned n);
/// For 16-bit units.
const unsigned short* findLineEnd(const unsigned short* units, unsigned n);
/// For 32-bit units.
const ULong* findLineEnd(const ULong* units, unsigned n);
///@}

/// What a line read took from a stretch of units at hand: how many units it
/// consumed, and whether the line ended among them.
struct LineStretch : Object {
    unsigned consumed;  ///< Units taken from the stretch, an ending 0 unit or line feed included.
    bool ended;         ///< Whether the line ended within the stretch.
};

/// Takes the units of a line read from the n units at `units` exactly as
/// reading them one at a time would: up to and including the first line feed,
/// which is stored, or the first 0 unit, which is consumed but not stored.
/// The units are appended to `s` as single appends would leave it.
/// @return How many units were consumed and whether the line ended.
/// @throws std::bad_alloc when `s` cannot grow.
template <CodeUnit T>
LineStretch takeLineStretch(String<T>& s, const T* units, unsigned n) {
    const T* end = findLineEnd(units, n);
    if (end == nullptr) {
        s.appendOneByOne(units, n);
        return {{}, n, false};
    }
    const auto before = static_cast<unsigned>(end - units);
    s.appendOneByOne(units, *end == T(10) ? before + 1 : before);
    return {{}, before + 1, true};
}

/// The state every flow shares: its own open flag, the widths it handles, and
/// whether anything has been transferred since it was opened or rewound.
///
/// A flow is a source (IFlow) or a sink (OFlow) of code units of up to three
/// widths: 8-bit `char`, 16-bit `unsigned short` and 32-bit ULong, declared
/// by the unit-kind mask (Unit8, Unit16, Unit32). Concrete flows end a chain
/// at a file (FileIFlow, FileOFlow) or a string (StringIFlow); filters
/// (IFilter, OFilter) stand on another flow. Flows are not copied; a flow is
/// used by one thread at a time. close() and rewind() answer false rather
/// than throw; transfers report every failure as an IOException.
///
/// Destroying a flow closes or frees nothing that the derived class does not
/// close itself.
class Flow : public Object {
public:
    Flow(const Flow&) = delete;             ///< Flows are not copied.
    Flow& operator=(const Flow&) = delete;  ///< Flows are not assigned.

    /// Does nothing here; derived flows close what they own.
    virtual ~Flow() = default;
    /// Closes the flow: clears its open flag.
    /// @return True when it was open, false when it was closed already.
    virtual bool close();
    /// Whether the flow is open; here its own open flag.
    virtual bool isOpen() const;
    /// The unit-kind mask given at construction: the widths the flow handles.
    virtual int unitKinds() const;
    /// Whether the flow handles at least one of the widths in `kinds`.
    virtual bool supports(int kinds) const;
    /// Goes back to the start of the flow.
    /// @return False when the flow is not open (or, in derived flows, cannot
    ///         go back); true when it is at its start again.
    virtual bool rewind();
    /// Whether nothing has been transferred since the flow was opened or
    /// rewound.
    virtual bool isAtStart() const;
    /// Whether the flow can transfer units: here whether it is open; a filter
    /// asks the whole chain below it.
    virtual bool isReady() const;

protected:
    /// An open flow at its start that handles the widths in `unitKinds`.
    explicit Flow(int unitKinds) : unitKinds_(unitKinds) {}

    /// Sets the open flag. A flow that becomes open is at its start; one that
    /// becomes closed is not.
    void setOpen(bool b) { open_ = atStart_ = b; }
    /// Sets whether the flow counts as at its start; derived flows clear it
    /// after every successful transfer.
    void setAtStart(bool b) { atStart_ = b; }

private:
    bool open_ = true;
    int unitKinds_;
    bool atStart_ = true;
};

/// A source of code units. Single-unit reads refuse every width until a
/// derived flow overrides them; block and line reads loop over them.
///
/// Every override of a single-unit read returns the next unit, raises
/// IOException code EndOfFlow when there is none, and another code for any
/// other failure: the block and line reads rely on exactly that. The flow
/// never interprets units, except that a line read stops at 0 and line feed
/// (10); a carriage return is an ordinary unit.
class IFlow : public Flow {
public:
    /// An open input flow at its start that handles the widths in `unitKinds`.
    explicit IFlow(int unitKinds) : Flow(unitKinds) {}
    /// Abstract: only derived flows are made. Closes nothing.
    ~IFlow() override = 0;

    /// @name Single-unit reads
    /// Each returns the next unit of its width.
    /// @throws RUZ::IOException EndOfFlow when the flow has no more units;
    ///         Unsupported (from "ruz/base/flow") from these defaults, for every
    ///         width a derived flow does not serve.
    ///@{

    /// The next 8-bit unit.
    virtual char read8();
    /// The next 16-bit unit.
    virtual unsigned short read16();
    /// The next 32-bit unit.
    virtual ULong read32();
    ///@}

    /// @name Block reads
    /// Each reads up to n units of its width into `dest` (which has room for
    /// n) through the single-unit read, and stops normally at EndOfFlow with
    /// `got` counting the units stored. Any other failure passes on unchanged,
    /// `got` still valid. Some flows raise EndOfFlow for a short block instead
    /// (FileIFlow): a caller treats both a normal return with `got` < n and
    /// EndOfFlow as the end of the flow.
    /// @throws RUZ::IOException any code but EndOfFlow that the single-unit
    ///         read raises, Unsupported included.
    ///@{

    /// Reads up to n 8-bit units.
    virtual void readBlock8(unsigned n, char* dest, unsigned& got);
    /// Reads up to n 16-bit units.
    virtual void readBlock16(unsigned n, unsigned short* dest, unsigned& got);
    /// Reads up to n 32-bit units.
    virtual void readBlock32(unsigned n, ULong* dest, unsigned& got);
    ///@}

    /// @name Line reads
    /// Each reads up to and including a line feed, through the single-unit read
    /// of the string's width, into `s`: emptied first unless `append`, added to
    /// otherwise. A 0 unit ends the line and is consumed but not stored.
    /// Returns true exactly when the end of the flow was met, whether or not
    /// units were stored in this call; the units read before stay in `s`.
    /// @throws RUZ::IOException any code but EndOfFlow that the single-unit
    ///         read raises, Unsupported included.
    /// @throws std::bad_alloc when `s` cannot grow.
    ///@{

    /// Reads a line of 32-bit units.
    virtual bool readLine(String<ULong>& s, bool append);
    /// Reads a line of 16-bit units.
    virtual bool readLine(String<unsigned short>& s, bool append);
    /// Reads a line of 8-bit units.
    virtual bool readLine(String<char>& s, bool append);
    ///@}
};

/// A sink of code units. Single-unit writes refuse every width until a
/// derived flow overrides them; block, text and string writes go through them.
///
/// Writes keep no pointer to what they are given. Exceptions are never caught
/// here: a failing write passes its exception to the caller.
class OFlow : public Flow {
public:
    /// An open output flow at its start that handles the widths in `unitKinds`.
    explicit OFlow(int unitKinds) : Flow(unitKinds) {}
    /// Abstract: only derived flows are made. Closes nothing.
    ~OFlow() override = 0;

    /// Hands buffered units on to where they go; does nothing here.
    virtual void flush();

    /// @name Single-unit writes
    /// Each writes one unit of its width.
    /// @throws RUZ::IOException Unsupported (from "ruz/base/flow") from these
    ///         defaults, for every width a derived flow does not serve; the
    ///         derived flow's own codes otherwise.
    ///@{

    /// Writes one 8-bit unit.
    virtual void write8(char u);
    /// Writes one 16-bit unit.
    virtual void write16(unsigned short u);
    /// Writes one 32-bit unit.
    virtual void write32(ULong u);
    ///@}

    /// @name Block writes
    /// Each writes the n units at `src` in order through the single-unit write
    /// of its width; `done` counts the units written, also when a write fails.
    /// @throws RUZ::IOException whatever the single-unit write raises, unchanged.
    ///@{

    /// Writes n 8-bit units.
    virtual void writeBlock8(unsigned n, const char* src, unsigned& done);
    /// Writes n 16-bit units.
    virtual void writeBlock16(unsigned n, const unsigned short* src, unsigned& done);
    /// Writes n 32-bit units.
    virtual void writeBlock32(unsigned n, const ULong* src, unsigned& done);
    ///@}

    /// @name Text writes
    /// Each writes the units before the first 0 unit of `z` (not the 0 itself)
    /// with one block write of its width; a null `z` writes nothing. Returns
    /// true when all were written.
    /// @throws RUZ::IOException whatever the block write raises, unchanged.
    ///@{

    /// Writes a 0-ended text of 32-bit units.
    virtual bool writeText(const ULong* z);
    /// Writes a 0-ended text of 16-bit units.
    virtual bool writeText(const unsigned short* z);
    /// Writes a 0-ended text of 8-bit units.
    virtual bool writeText(const char* z);
    ///@}

    /// @name String writes
    /// Each writes the string's content with one block write of its width.
    /// Returns true when all of it was written.
    /// @throws RUZ::IOException whatever the block write raises, unchanged.
    ///@{

    /// Writes a string of 32-bit units.
    virtual bool writeString(const String<ULong>& s);
    /// Writes a string of 16-bit units.
    virtual bool writeString(const String<unsigned short>& s);
    /// Writes a string of 8-bit units.
    virtual bool writeString(const String<char>& s);
    ///@}
};

/// @name Width-generic transfers
/// The flow operations that move units of type T, so that code written once
/// for all widths calls the operation of its own width. Each is the flow's
/// virtual operation, with its results and exceptions.
///@{

/// The flow's single-unit read of width T (IFlow::read8() and its kin).
template <CodeUnit T>
T flowRead(IFlow& flow) {
    if constexpr (std::is_same_v<T, char>) return flow.read8();
    else if constexpr (std::is_same_v<T, unsigned short>) return flow.read16();
    else return flow.read32();
}

/// The flow's block read of width T (IFlow::readBlock8() and its kin).
template <CodeUnit T>
void flowReadBlock(IFlow& flow, unsigned n, T* dest, unsigned& got) {
    if constexpr (std::is_same_v<T, char>) flow.readBlock8(n, dest, got);
    else if constexpr (std::is_same_v<T, unsigned short>) flow.readBlock16(n, dest, got);
    else flow.readBlock32(n, dest, got);
}

/// The flow's single-unit write of width T (OFlow::write8() and its kin).
template <CodeUnit T>
void flowWrite(OFlow& flow, T u) {
    if constexpr (std::is_same_v<T, char>) flow.write8(u);
    else if constexpr (std::is_same_v<T, unsigned short>) flow.write16(u);
    else flow.write32(u);
}

/// The flow's block write of width T (OFlow::writeBlock8() and its kin).
template <CodeUnit T>
void flowWriteBlock(OFlow& flow, unsigned n, const T* src, unsigned& done) {
    if constexpr (std::is_same_v<T, char>) flow.writeBlock8(n, src, done);
    else if constexpr (std::is_same_v<T, unsigned short>) flow.writeBlock16(n, src, done);
    else flow.writeBlock32(n, src, done);
}
///@}

}  // namespace RUZ

#endif
