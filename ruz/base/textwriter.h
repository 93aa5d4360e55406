#ifndef RUZ_BASE_TEXTWRITER_H
#define RUZ_BASE_TEXTWRITER_H

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "ruz/base/filter.h"
#include "ruz/base/formatter.h"
#include "ruz/base/string.h"

namespace RUZ {

/// Writes text to an output flow: runs of units, 0-ended texts, strings, and
/// printf-style formatted text.
///
/// It is a typed output filter over the inner flow, which it never owns,
/// flushes or closes, and at the same time the formatter that expands its
/// formats. A formatted write takes its arguments from the variable argument
/// list in the order the format asks for them, has the formatter expand the
/// whole text, and hands it to the inner flow in one block write. The writer
/// keeps no text of its own: buffering and flushing are the inner flow's.
///
/// Every write raises RUZ::IOException OutputNotConnected (from
/// ruz/base/filter) while the writer has no inner flow, and passes on what
/// the inner flow's block write raises (for a file, WriteFailed or
/// NotOpen).
///
/// @tparam T the code unit: `char`, `unsigned short` or ULong.
template <CodeUnit T>
class TextWriter : public TOFilter<T>, public Formatter<T> {
public:
    /// A writer over `inner`, which it borrows; not connected while `inner`
    /// is null.
    explicit TextWriter(OFlow* inner) : TOFilter<T>(unitKind<T>(), inner) {}
    /// Drops the formatter's format and arguments; the inner flow is neither
    /// flushed, closed nor deleted.
    ~TextWriter() override = default;

    /// Writes the n units at `src` with one block write of the inner flow,
    /// as the typed output filter does; `done` counts the units it took.
    void writeUnits(unsigned n, const T* src, unsigned& done) override {
        TOFilter<T>::writeUnits(n, src, done);
    }

    /// Writes `count` units from `data`.
    ///
    /// Every write goes through writeUnits. Null data or text writes nothing
    /// (an empty block).
    virtual void write(const T* data, unsigned count);
    /// Writes the units of `text` before its first 0 unit.
    virtual void write(const T* text);
    /// Writes the units of `s`.
    virtual void write(const SubString<T>& s);
    /// Writes the units of `s`.
    virtual void write(const String<T>& s);

    /// Writes the expansion of the `count` units at `format` with the
    /// further arguments, which are read as the directives ask: `int` for
    /// c d i and '*', `unsigned` for o u x X, `double` for e E f g G, a
    /// pointer to 0-ended units of type T for s, `void*` for p and `int*`
    /// for n.
    ///
    /// The directives are those of Formatter; there are no length
    /// modifiers. A formatted write leaves the formatter without format and
    /// arguments, whether it completes or not; arguments that a caller added
    /// with addArg before it come first in the numbering.
    /// @return the number of units written; 0, and nothing written, when a
    ///         directive has a conversion that is not one of
    ///         d i o u x X c s p n e E f g G %.
    /// @throws RUZ::FmtException as Formatter::format does; nothing is
    ///         written then.
    /// @throws RUZ::IOException OutputNotConnected without an inner flow
    ///         (raised when the text is written), and what the inner flow
    ///         raises.
    virtual std::int32_t printf(unsigned count, const T* format, ...);
    /// printf with the units of `format` before its first 0 unit.
    virtual std::int32_t printf(const T* format, ...);
    /// printf with the units of a string as the format.
    ///
    /// The format is passed as a reference wrapper because a variable argument
    /// list cannot start after a reference parameter; callers pass the string.
    virtual std::int32_t printf(std::reference_wrapper<const String<T>> format, ...);
    /// printf with the arguments in `args`, which the call reads and the
    /// caller ends.
    virtual std::int32_t vprintf(unsigned count, const T* format, std::va_list args);
    /// vprintf with the units of `format` before its first 0 unit.
    virtual std::int32_t vprintf(const T* format, std::va_list args);
    /// vprintf with the units of a string as the format.
    virtual std::int32_t vprintf(const String<T>& format, std::va_list args);

private:
    // The two ways of a formatted write and their helpers (textwriter.cpp).
    struct Impl;

    // The arguments of a write in two passes, kept from call to call.
    std::vector<FmtArg<T>> pending_;
    // The "%n" counters of a write in one pass with the counts they get
    // once the whole format is known to be good.
    std::vector<std::pair<std::int32_t*, std::int32_t>> counts_;
};

extern template class TextWriter<char>;
extern template class TextWriter<unsigned short>;
extern template class TextWriter<ULong>;

}  // namespace RUZ

#endif
