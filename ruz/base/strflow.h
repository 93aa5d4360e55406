#ifndef RUZ_BASE_STRFLOW_H
#define RUZ_BASE_STRFLOW_H

#include <memory>
#include <type_traits>

#include "ruz/base/exception.h"
#include "ruz/base/flow.h"
#include "ruz/base/string.h"

/// @file
/// String input flows: StringIFlow reads the units of a `String<T>` in place,
/// so that line reads and the text reader can read from memory.

namespace RUZ {

/// Reads the units of a string in place, one at a time. The string is neither
/// copied nor owned and must outlive the flow while it is open; units appended
/// to it are seen by later reads, also after the end was met. Reads of the
/// other two widths raise Unsupported.
///
/// The flow offers the one width of T. It owns the iterator with which it
/// walks the string and frees it on close() and destruction; the string is
/// never touched. Block reads and line reads of width T stop normally at the
/// end of the string. The text writer and the formatter read their format
/// strings through one.
template <CodeUnit T>
class StringIFlow : public IFlow {
public:
    /// A flow over `s`, open and at its start, which keeps the pointer but
    /// does not own the string. Not open when `s` is null.
    /// @throws std::bad_alloc when the flow's iterator cannot be allocated.
    explicit StringIFlow(const String<T>* s) : IFlow(unitKind<T>()), string_(s) {
        if (s != nullptr) iterator_ = std::make_unique<SubStringIterator<T>>(*s);
        setOpen(s != nullptr);
    }

    /// Forgets the string without touching it.
    /// @return True when the flow was open, false otherwise.
    bool close() override {
        if (!isOpen()) return false;
        iterator_.reset();
        string_ = nullptr;
        setOpen(false);
        return true;
    }
    /// Whether the flow stands on a string (not closed, not made over null).
    bool isOpen() const override { return iterator_ != nullptr; }
    /// Goes back to the first unit of the string.
    /// @return False when the flow is not open, true otherwise.
    bool rewind() override {
        if (!isOpen()) return false;
        iterator_->first();
        return true;
    }
    /// Taken from the position in the string: an empty string is always at
    /// its start, and so is a flow that stands before the first unit. False
    /// when the flow is not open.
    bool isAtStart() const override {
        if (!isOpen()) return false;
        return string_->length() == 0 || iterator_->position() <= 1;
    }
    /// The line reads of the two widths other than T, as IFlow has them: they
    /// read through the refused single-unit reads and so raise Unsupported.
    using IFlow::readLine;
    /// Reads a line as the unit-by-unit default does; a StringIFlow<T> itself
    /// (not a derived class) over a String<T> itself takes the line's units
    /// from the string in one stretch, unless it reads into its own string.
    /// @return True exactly when the end of the string was met.
    /// @throws RUZ::IOException NotOpen (from "ruz/base/strflow") when the flow
    ///         is not open.
    /// @throws std::bad_alloc when `s` cannot grow.
    bool readLine(String<T>& s, bool append) override {
        const bool own = isExactly<StringIFlow>(*this) && iterator_ != nullptr &&
                         isExactly<String<T>>(*string_) && &s != string_;
        if (!own) return IFlow::readLine(s, append);
        if (!append) s.clear();
        // The types are known here, so the calls need not be virtual.
        SubStringIterator<T>& at = *iterator_;
        const String<T>& text = *string_;
        if (at.SubStringIterator<T>::position() == 0) at.SubStringIterator<T>::first();
        const unsigned next = at.SubStringIterator<T>::position();
        const unsigned length = text.String<T>::length();
        if (next == 0 || next > length) return true;
        const LineStretch taken = takeLineStretch(s, text.String<T>::data() + next - 1, length - next + 1);
        at.skip(taken.consumed);
        return !taken.ended;
    }
    /// @name Single-unit reads
    /// The read of width T returns the string's next unit; the reads of the
    /// two other widths refuse, whether the flow is open or not.
    /// @throws RUZ::IOException (from "ruz/base/strflow") NotOpen when the flow
    ///         is not open; EndOfFlow past the last unit; Unsupported for the
    ///         two widths other than T.
    ///@{

    /// The next 8-bit unit, when T is `char`.
    char read8() override {
        if constexpr (std::is_same_v<T, char>) return nextUnit();
        else refuseWidth();
    }
    /// The next 16-bit unit, when T is `unsigned short`.
    unsigned short read16() override {
        if constexpr (std::is_same_v<T, unsigned short>) return nextUnit();
        else refuseWidth();
    }
    /// The next 32-bit unit, when T is ULong.
    ULong read32() override {
        if constexpr (std::is_same_v<T, ULong>) return nextUnit();
        else refuseWidth();
    }
    ///@}

private:
    T nextUnit() {
        if (!isOpen()) raiseIO(SourceFile::strflow, IOException::NotOpen);
        // An iterator made or rewound over an empty string stands before the
        // first unit and would stay there; units appended since are read
        // from the first.
        if (iterator_->position() == 0) iterator_->first();
        const T* unit = iterator_->next();
        if (unit == nullptr) raiseIO(SourceFile::strflow, IOException::EndOfFlow);
        return *unit;
    }

    [[noreturn]] static void refuseWidth(std::source_location at = std::source_location::current()) {
        raiseIO(SourceFile::strflow, IOException::Unsupported, at);
    }

    std::unique_ptr<SubStringIterator<T>> iterator_;
    const String<T>* string_;
};

extern template class StringIFlow<char>;
extern template class StringIFlow<unsigned short>;
extern template class StringIFlow<ULong>;

}  // namespace RUZ

#endif
