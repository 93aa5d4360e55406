#ifndef RUZ_BASE_FORMATTER_H
#define RUZ_BASE_FORMATTER_H

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <type_traits>

#include "ruz/base/exception.h"
#include "ruz/base/flow.h"
#include "ruz/base/functionref.h"
#include "ruz/base/linklist.h"
#include "ruz/base/string.h"

namespace RUZ {

/// One argument of a formatted write: the kind of value the caller passed and
/// the value itself.
///
/// Pointers are borrowed; the caller keeps what they point to alive until
/// the formatting is done. Each constructor takes exactly one type, so the
/// kind records the type of the caller's argument: a `short` makes a Short,
/// which "%d" refuses, while a `char` promotes to an Int. A plain value,
/// copied member by member; constructing it cannot fail. Kinds are checked
/// only when a directive uses the argument (FmtException
/// WrongArgumentKind).
///
/// @tparam T the code unit of the formatter (`char`, `unsigned short` or
///           ULong); it matters only for the Text and StringObject kinds,
///           which point to text of that width.
template <CodeUnit T>
class FmtArg : public Object {
public:
    /// Which member of `value` is set, named after the caller's type. The
    /// numbers are part of the interface; 7 and 8 name no kind.
    enum Kind : std::int32_t {
        Pointer = 0,        ///< An untyped pointer; accepted by "p".
        Char = 1,           ///< An 8-bit signed integer; accepted by "c".
        UChar = 2,          ///< An 8-bit unsigned integer; accepted by "c".
        Short = 3,          ///< A 16-bit signed integer; accepted by "c".
        UShort = 4,         ///< A 16-bit unsigned integer; accepted by "c".
        Int = 5,            ///< A 32-bit signed integer; accepted by "c", "d", "i" and '*'.
        UInt = 6,           ///< A 32-bit unsigned integer; accepted by "c", "o", "u", "x", "X".
        Text = 9,           ///< Zero-terminated units of type T; accepted by "s" and "p".
        StringObject = 10,  ///< A String of units of type T; accepted by "s" and "p".
        Double = 11,        ///< A double; accepted by "f", "e", "E", "g", "G".
        Float = 12,         ///< A float, widened to double; accepted by "f", "e", "E", "g", "G".
        CountPointer = 13,  ///< A 32-bit integer that "n" stores the count into; accepted by "n" and "p".
    };

    /// The value, in the member that the kind names.
    ///
    /// Every member starts at the first byte; eight bytes hold a double whole.
    union Value {
        std::int8_t int8;         ///< Kind Char.
        std::uint8_t uint8;       ///< Kind UChar.
        std::int16_t int16;       ///< Kind Short.
        std::uint16_t uint16;     ///< Kind UShort.
        std::int32_t int32;       ///< Kind Int.
        std::uint32_t uint32;     ///< Kind UInt.
        const void* pointer;      ///< Kind Pointer (borrowed).
        const T* text;            ///< Kind Text (borrowed).
        const String<T>* string;  ///< Kind StringObject (borrowed).
        std::int32_t* counter;    ///< Kind CountPointer (borrowed).
        float float32;            ///< Kind Float.
        double float64;           ///< Kind Double.
    };
    static_assert(sizeof(Value) == 8, "a format argument's value is 8 bytes wide");

    /// A Pointer argument (borrowed).
    constexpr FmtArg(const void* p) noexcept : kind(Pointer), value{.pointer = p} {}
    /// A Char argument.
    constexpr FmtArg(std::int8_t v) noexcept : kind(Char), value{.int8 = v} {}
    /// A UChar argument.
    constexpr FmtArg(std::uint8_t v) noexcept : kind(UChar), value{.uint8 = v} {}
    /// A Short argument.
    constexpr FmtArg(std::int16_t v) noexcept : kind(Short), value{.int16 = v} {}
    /// A UShort argument.
    constexpr FmtArg(std::uint16_t v) noexcept : kind(UShort), value{.uint16 = v} {}
    /// An Int argument.
    constexpr FmtArg(std::int32_t v) noexcept : kind(Int), value{.int32 = v} {}
    /// A UInt argument.
    constexpr FmtArg(std::uint32_t v) noexcept : kind(UInt), value{.uint32 = v} {}
    /// An Int argument from a `long`.
    ///
    /// Where `long` is 32 bits wide and a type of its own (Windows), its
    /// values are 32-bit integers too.
    template <class L>
    requires(std::is_same_v<L, long> && sizeof(long) == 4 &&
             !std::is_same_v<long, std::int32_t>) constexpr FmtArg(L v) noexcept
        : kind(Int), value{.int32 = v} {}
    /// A UInt argument from an `unsigned long` where that is 32 bits wide
    /// and a type of its own (Windows).
    template <class L>
    requires(std::is_same_v<L, unsigned long> && sizeof(long) == 4 &&
             !std::is_same_v<unsigned long, std::uint32_t>) constexpr FmtArg(L v) noexcept
        : kind(UInt), value{.uint32 = v} {}
    /// A Text argument: zero-terminated units (borrowed).
    constexpr FmtArg(const T* text) noexcept : kind(Text), value{.text = text} {}
    /// A StringObject argument (borrowed).
    constexpr FmtArg(const String<T>* s) noexcept : kind(StringObject), value{.string = s} {}
    /// A Double argument.
    constexpr FmtArg(double v) noexcept : kind(Double), value{.float64 = v} {}
    /// A Float argument.
    constexpr FmtArg(float v) noexcept : kind(Float), value{.float32 = v} {}
    /// A CountPointer argument: "%n" stores the number of units expanded so
    /// far into `*counter` (borrowed; null stores nothing).
    constexpr FmtArg(std::int32_t* counter) noexcept : kind(CountPointer), value{.counter = counter} {}

    std::int32_t kind;  ///< One of Kind: which member of `value` is set.
    Value value;        ///< The value itself.
};

// What the formatter and the text writer share and callers do not use.
namespace detail {

// The syntax of one directive, as read after its '%':
//   ['{' digits ['}']] ['-'] ['+'] [' '] ['0'] ['#'] {'0'} ('*' | digits) ['.' ('*' | digits)] conversion
// The flags are recognised only in this order, except that zeros right
// before the width always set the zero flag. The argument number is kept as
// read, in 32-bit arithmetic that wraps; a width or precision that passes
// 2^32 - 1 is kept as 2^32 - 1, too large either way.
template <CodeUnit T>
struct DirectiveSyntax {
    enum Amount { Absent, Digits, Star };

    bool hasNumber = false;  // digits between the braces
    std::uint32_t number = 0;
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    bool alternate = false;
    Amount width = Absent;
    std::uint32_t widthDigits = 0;
    bool dot = false;  // a precision was given; Absent after it means 0
    Amount precision = Absent;
    std::uint32_t precisionDigits = 0;
    // Whether the conversion unit was read before the format ended; the
    // parts before the end stay filled in.
    bool complete = false;
    T conversion = T(0);
};

// Walks the units of a format: runs of plain text up to the next '%', and
// the directives after it. A format that ends inside a directive ends the
// walk there; nothing about it is an error.
template <CodeUnit T>
class FormatCursor : public Object {
public:
    FormatCursor(const T* units, unsigned length) : next_(units), end_(units + length) {}

    // The plain units before the next '%' (all that is left when there is
    // none); the cursor moves past them and past the '%'. False when no '%'
    // was left.
    bool plainRun(const T*& run, unsigned& length) {
        run = next_;
        const T* percent = findPercent();
        length = static_cast<unsigned>(percent - next_);
        if (percent == end_) {
            next_ = end_;
            return false;
        }
        next_ = percent + 1;
        return true;
    }

    // Reads the directive after a '%'.
    DirectiveSyntax<T> directive() {
        DirectiveSyntax<T> d;
        if (atEnd()) return d;
        if (startsNothing(*next_)) {
            d.conversion = *next_++;
            d.complete = true;
            return d;
        }
        if (match('{')) {
            d.hasNumber = digits(d.number);
            if (atEnd()) return d;
            match('}');
        }
        if (!matchFlag('-', d.leftAlign) || !matchFlag('+', d.plusSign) || !matchFlag(' ', d.spaceSign) ||
            !matchFlag('0', d.zeroPad) || !matchFlag('#', d.alternate))
            return d;
        // Zeros before the width are the zero flag, as in C, also after '#'
        // ("%#06x", "%#0*x"), where the order above does not take them.
        while (match('0')) d.zeroPad = true;
        if (match('*')) d.width = DirectiveSyntax<T>::Star;
        else if (digits(d.widthDigits, true)) d.width = DirectiveSyntax<T>::Digits;
        if (atEnd()) return d;
        if (match('.')) {
            d.dot = true;
            if (atEnd()) return d;
            if (match('*')) d.precision = DirectiveSyntax<T>::Star;
            else if (digits(d.precisionDigits, true)) d.precision = DirectiveSyntax<T>::Digits;
            if (atEnd()) return d;
        }
        d.conversion = *next_++;
        d.complete = true;
        return d;
    }

private:
    bool atEnd() const { return next_ == end_; }

    // Whether a unit right after '%' can only be the conversion, as every
    // letter and '%' can: the common directive has nothing else.
    static bool startsNothing(T u) {
        return (u >= T('a') && u <= T('z')) || (u >= T('A') && u <= T('Z')) || u == T('%');
    }

    bool match(char c) {
        if (atEnd() || *next_ != T(c)) return false;
        ++next_;
        return true;
    }

    // False when the format ends before the flag could be tested.
    bool matchFlag(char c, bool& flag) {
        if (atEnd()) return false;
        flag = match(c);
        return true;
    }

    // The run of decimal digits that comes next, as its 32-bit value, which
    // wraps, or with `capped` stays at 2^32 - 1 once it passes it; false for
    // an empty run.
    bool digits(std::uint32_t& value, bool capped = false) {
        constexpr std::uint32_t cap = 0xFFFFFFFFu;
        const T* start = next_;
        value = 0;
        for (; !atEnd() && *next_ >= T('0') && *next_ <= T('9'); ++next_) {
            const auto digit = static_cast<std::uint32_t>(*next_ - T('0'));
            value = capped && value > (cap - digit) / 10 ? cap : value * 10 + digit;
        }
        return next_ != start;
    }

    // Runs between directives are short: a few units are tested one by one
    // before a long rest of 8-bit units goes to memchr.
    const T* findPercent() const {
        const T* p = next_;
        for (const T* shortEnd = end_ - next_ > 16 ? next_ + 16 : end_; p != shortEnd; ++p)
            if (*p == T('%')) return p;
        if constexpr (std::is_same_v<T, char>) {
            if (p == end_) return end_;
            const void* percent = std::memchr(p, '%', static_cast<std::size_t>(end_ - p));
            return percent != nullptr ? static_cast<const char*>(percent) : end_;
        } else {
            while (p != end_ && *p != T('%')) ++p;
            return p;
        }
    }

    const T* next_;
    const T* end_;
};

// A growable run of units that an expansion writes into: the room for a
// piece is made once, and the piece is then written in place. It grows to at
// least twice its size when full and can hold at most 2^32 - 1 units; a
// larger request, or memory exhaustion, raises std::bad_alloc.
template <CodeUnit T>
class FormatBuffer : public Object {
public:
    FormatBuffer() = default;
    FormatBuffer(const FormatBuffer&) = delete;
    FormatBuffer& operator=(const FormatBuffer&) = delete;
    ~FormatBuffer() { std::free(units_); }

    const T* data() const { return units_; }
    unsigned size() const { return size_; }
    void clear() { size_ = 0; }
    // Gives the memory back when it has grown past `units`.
    void trim(unsigned units) {
        if (capacity_ <= units) return;
        std::free(units_);
        units_ = nullptr;
        size_ = capacity_ = 0;
    }

    // Makes room for n more units and returns where they go; commit(n)
    // then counts them.
    T* room(std::uint64_t n) {
        if (n > capacity_ - size_) grow(n);
        return units_ + size_;
    }
    void commit(unsigned n) { size_ += n; }

    void put(T u) {
        *room(1) = u;
        ++size_;
    }
    void put(const T* units, unsigned n) {
        if (n == 0) return;
        std::memcpy(room(n), units, std::size_t{n} * sizeof(T));
        size_ += n;
    }

private:
    void grow(std::uint64_t n);

    T* units_ = nullptr;
    unsigned size_ = 0;
    unsigned capacity_ = 0;
};

// Takes from `args` the values that one directive consumes, in its order:
// an int for a '*' width, one for a '*' precision, then the value of the
// conversion as the type its letter names. Each becomes a format argument
// handed to `take`. False for a conversion outside the table: nothing may
// be written then. A directive cut off by the end of the format takes what
// its stars need.
template <CodeUnit T, class Take>
bool takeDirectiveArguments(const DirectiveSyntax<T>& d, std::va_list* args, Take& take) {
    if (d.width == DirectiveSyntax<T>::Star) take(FmtArg<T>(static_cast<std::int32_t>(va_arg(*args, int))));
    if (d.precision == DirectiveSyntax<T>::Star)
        take(FmtArg<T>(static_cast<std::int32_t>(va_arg(*args, int))));
    if (!d.complete) return true;
    switch (static_cast<std::make_unsigned_t<T>>(d.conversion)) {
        case '%':
            return true;
        case 'c':
        case 'd':
        case 'i':
            take(FmtArg<T>(static_cast<std::int32_t>(va_arg(*args, int))));
            break;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            take(FmtArg<T>(static_cast<std::uint32_t>(va_arg(*args, unsigned))));
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
            take(FmtArg<T>(va_arg(*args, double)));
            break;
        case 's':
            take(FmtArg<T>(va_arg(*args, const T*)));
            break;
        case 'p':
            take(FmtArg<T>(static_cast<const void*>(va_arg(*args, void*))));
            break;
        case 'n':
            take(FmtArg<T>(static_cast<std::int32_t*>(va_arg(*args, int*))));
            break;
        default:
            return false;
    }
    return true;
}

// The arguments of every directive of the format, in the order of the
// format. False at a conversion outside the table.
template <CodeUnit T, class Take>
bool takeArguments(const T* units, unsigned length, std::va_list args, Take take) {
    // A copy, as va_arg cannot reach a va_list parameter through a pointer
    // on every platform.
    std::va_list scan;
    va_copy(scan, args);
    try {
        FormatCursor<T> cursor(units, length);
        const T* run;
        unsigned runLength;
        bool known = true;
        while (known && cursor.plainRun(run, runLength))
            known = takeDirectiveArguments(cursor.directive(), &scan, take);
        va_end(scan);
        return known;
    } catch (...) {
        va_end(scan);
        throw;
    }
}

}  // namespace detail

/// Expands a format text with directives in the manner of printf, from a
/// numbered list of arguments (numbered from 1 in the order they were added),
/// into a new string.
///
/// Integer, character, string, pointer and count directives are rendered
/// here. Floating-point ones give exactly the C runtime's snprintf text: they
/// are rendered here where that is proven (a finite value, a precision up to
/// 40, the runtime rounding to nearest with '.' as its decimal point), else
/// by the runtime.
///
/// A directive is '%', an optional argument number in braces ("%{2}d"), the
/// flags '-', '+', ' ', '0', '#' (each at most once, in this order), a width
/// (digits or '*'), a precision ('.' and digits or '*') and one of the
/// conversions d i o u x X c s p n e E f g G %; there are no length
/// modifiers. A directive without a number uses the next argument in turn,
/// and every '*' and every conversion but '%' moves that turn on by one. A
/// format that ends inside a directive ends the text there, without error.
///
/// The formatter owns its format text and copies of its arguments; what the
/// arguments point to stays the caller's. It writes to no flow: the text
/// writer, which is also a formatter, does that.
///
/// @tparam T the code unit of the format and the result: `char`,
///           `unsigned short` or ULong.
template <CodeUnit T>
class Formatter : public Object {
public:
    /// An empty formatter: no format text, no arguments.
    Formatter() = default;
    /// Formatters are not copied.
    Formatter(const Formatter&) = delete;
    /// Formatters are not assigned.
    Formatter& operator=(const Formatter&) = delete;
    /// Drops the format text and the argument copies.
    virtual ~Formatter();

    /// Expands the format with the held arguments. With `clear`, a successful
    /// expansion empties the formatter afterwards; a failure (FmtException)
    /// leaves format and arguments as they were.
    ///
    /// @return the expansion, a new string that the caller owns.
    /// @throws RUZ::FmtException MissingArgument when a directive or its '*'
    ///         names no held argument (numbers count from 1); WrongArgumentKind
    ///         when the argument's kind is not one the conversion accepts
    ///         (see FmtArg::Kind); UnknownConversion for a conversion outside
    ///         the list; WidthOrPrecisionTooLarge for a width or precision
    ///         above 2^31 - 1 (or a '*' width of -2^31). No part of the text
    ///         is returned then.
    /// @throws std::bad_alloc when memory runs out.
    virtual std::unique_ptr<String<T>> format(bool clear);

    /// Replaces the format with a copy of `text`.
    /// @throws std::bad_alloc when memory runs out.
    void setFormat(const String<T>& text) { formatText_.assign(text); }
    /// Appends a copy of `arg` as the next numbered argument; what it points
    /// to is not copied.
    /// @throws std::bad_alloc when memory runs out; nothing is added then.
    void addArg(FmtArg<T> arg);
    /// Empties the format and drops every argument.
    void reset();

protected:
    /// Finds argument `number` (from 1); null when there is none.
    using ArgLookup = FunctionRef<const FmtArg<T>*(std::uint32_t number)>;

    /// Appends the expansion of `length` format units to `out`, taking the
    /// arguments from `lookup`. "%n" counts the units of `out`. Raises
    /// FmtException as format does; `out` then holds a part.
    static void expand(const T* units, unsigned length, ArgLookup lookup, detail::FormatBuffer<T>& out);
    /// Appends the plain units up to the next directive; false when there is
    /// none, and the format is used up.
    static bool expandPlainRun(detail::FormatCursor<T>& cursor, detail::FormatBuffer<T>& out) {
        const T* run;
        unsigned length;
        const bool directive = cursor.plainRun(run, length);
        out.put(run, length);
        return directive;
    }
    /// Appends the expansion of one directive, read after its '%'. `running`
    /// is the number of the argument that the next directive without an
    /// argument number uses; it moves past every argument used here. Raises
    /// FmtException as format does.
    static void expandDirective(const detail::DirectiveSyntax<T>& syntax, std::uint32_t& running,
                                ArgLookup lookup, detail::FormatBuffer<T>& out);

    /// Whether any argument is held.
    bool holdsArguments() const { return !args_.isEmpty(); }
    /// Whether the format text is not empty.
    bool holdsFormat() const { return formatText_.length() != 0; }

    /// Where expansions are built, kept from call to call; the formatter
    /// owns it.
    detail::FormatBuffer<T>& scratch() { return scratch_; }
    /// Gives the scratch's memory back when an expansion made it grow past
    /// keptScratchUnits.
    void trimScratch() { scratch_.trim(keptScratchUnits); }

private:
    static constexpr unsigned keptScratchUnits = 1u << 16;

    detail::FormatBuffer<T> scratch_;
    String<T> formatText_;
    LinkList<FmtArg<T>> args_;
    // The copies of the arguments that `args_` lists, in their order: a
    // directive finds its argument here in one step where the list's `get`
    // walks to it. Emptying it keeps one block of copies, so that formats
    // with a few arguments allocate none for them after the first.
    std::deque<FmtArg<T>> argCopies_;
};

extern template class detail::FormatBuffer<char>;
extern template class detail::FormatBuffer<unsigned short>;
extern template class detail::FormatBuffer<ULong>;
extern template class Formatter<char>;
extern template class Formatter<unsigned short>;
extern template class Formatter<ULong>;

}  // namespace RUZ

#endif
