#include "ruz/base/formatter.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__GLIBC__)
#include <langinfo.h>
#endif

namespace RUZ {

using detail::DirectiveSyntax;
using detail::FormatBuffer;
using detail::FormatCursor;

namespace {

// The settings of one directive while it is expanded. A negative width has
// become left alignment with its magnitude, a negative precision no
// precision, as the C library does. A width or precision above 2^31 - 1
// makes the directive `oversized`: it is refused before anything is padded,
// so that no target pads by a number that 32 bits wrapped or that no
// allocation can hold.
struct Directive {
    std::uint32_t argNumber = 0;
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    bool alternate = false;
    std::uint32_t width = 0;
    bool hasWidth = false;
    std::int32_t precision = 1;
    bool hasPrecision = false;
    bool oversized = false;

    static constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();

    void setWidth(std::int64_t w) {
        hasWidth = true;
        if (w < 0) {
            leftAlign = true;
            w = -w;
        }
        if (w > largest) oversized = true;
        else width = static_cast<std::uint32_t>(w);
    }

    void setPrecision(std::int64_t p) {
        hasPrecision = p >= 0;
        if (p > largest) oversized = true;
        else precision = p >= 0 ? static_cast<std::int32_t>(p) : 1;
    }
};

// Writers of the pieces of a field into room made for the whole field; each
// returns the place after what it wrote.
template <CodeUnit T>
T* fill(T* p, T unit, std::uint64_t count) {
    return std::fill_n(p, count, unit);
}

// 8-bit characters, each widened to one unit of the same value.
template <CodeUnit T>
T* putChars(T* p, const char* chars, unsigned n) {
    for (unsigned i = 0; i < n; ++i) *p++ = static_cast<T>(static_cast<unsigned char>(chars[i]));
    return p;
}

[[noreturn]] void raiseKind(std::source_location at = std::source_location::current()) {
    raiseFmt(FmtException::WrongArgumentKind, at);
}

template <CodeUnit T>
const FmtArg<T>& present(const FmtArg<T>* arg, std::source_location at = std::source_location::current()) {
    if (arg == nullptr) raiseFmt(FmtException::MissingArgument, at);
    return *arg;
}

// The value of a "*" width or precision.
template <CodeUnit T>
std::int32_t starValue(const FmtArg<T>* arg) {
    if (present(arg).kind != FmtArg<T>::Int) raiseKind();
    return arg->value.int32;
}

// Write the digits of v so that they end just before `end`; each returns
// how many there are (1 for zero).
template <class U>
unsigned writeDecimal(U v, char* end) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* p = end;
    while (v >= 100) {
        const unsigned pair = static_cast<unsigned>(v % 100) * 2;
        v /= 100;
        *--p = pairs[pair + 1];
        *--p = pairs[pair];
    }
    if (v >= 10) {
        *--p = pairs[v * 2 + 1];
        *--p = pairs[v * 2];
    } else {
        *--p = static_cast<char>('0' + v);
    }
    return static_cast<unsigned>(end - p);
}

template <class U>
unsigned writeOctal(U v, char* end) {
    char* p = end;
    do {
        *--p = static_cast<char>('0' + (v & 7));
        v >>= 3;
    } while (v != 0);
    return static_cast<unsigned>(end - p);
}

template <class U>
unsigned writeHex(U v, bool upper, char* end) {
    const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* p = end;
    do {
        *--p = digitSet[v & 15];
        v >>= 4;
    } while (v != 0);
    return static_cast<unsigned>(end - p);
}

// "d", "i", "o", "u", "x", "X" and "p": an optional prefix, zeros from the
// precision or the "0" flag, the digits, and spaces up to the width.
template <CodeUnit T, class U>
void appendInteger(FormatBuffer<T>& out, const Directive& d, char conversion, U magnitude, bool negative) {
    char digits[24];
    char* const digitsEnd = digits + sizeof digits;
    unsigned n;
    char prefix[2];
    unsigned prefixLength = 0;
    std::int64_t precision = d.precision;
    switch (conversion) {
        case 'o':
            n = writeOctal(magnitude, digitsEnd);
            // '#' adds its 0 to a value that is not 0 only, so "%#.0o" of 0 is
            // empty where C prints "0": the formatter's contract.
            if (d.alternate && magnitude != 0) {
                prefix[prefixLength++] = '0';
                --precision;
            }
            break;
        case 'x':
        case 'X':
            n = writeHex(magnitude, conversion == 'X', digitsEnd);
            if (d.alternate && magnitude != 0) {
                prefix[prefixLength++] = '0';
                prefix[prefixLength++] = conversion;
            }
            break;
        case 'p':
            n = writeHex(magnitude, false, digitsEnd);
            prefix[prefixLength++] = '0';
            prefix[prefixLength++] = 'x';
            break;
        case 'u':
            n = writeDecimal(magnitude, digitsEnd);
            break;
        default:  // 'd', 'i'
            n = writeDecimal(magnitude, digitsEnd);
            if (negative) prefix[prefixLength++] = '-';
            else if (d.plusSign) prefix[prefixLength++] = '+';
            else if (d.spaceSign) prefix[prefixLength++] = ' ';
            break;
    }

    const std::int64_t room = static_cast<std::int64_t>(d.width) - prefixLength;
    std::uint64_t zeros = 0;
    if (d.hasPrecision) {
        if (precision > n) zeros = static_cast<std::uint64_t>(precision - n);
    } else if (!d.leftAlign && d.zeroPad && n < room) {
        zeros = static_cast<std::uint64_t>(room - n);
    }
    const unsigned shown = magnitude != 0 || precision > 0 ? n : 0;
    const std::uint64_t textLength = prefixLength + zeros + shown;
    const std::uint64_t pad = d.width > textLength ? d.width - textLength : 0;

    T* p = out.room(pad + textLength);
    if (!d.leftAlign) p = fill(p, T(' '), pad);
    p = putChars(p, prefix, prefixLength);
    p = fill(p, T('0'), zeros);
    p = putChars(p, digitsEnd - shown, shown);
    if (d.leftAlign) fill(p, T(' '), pad);
    out.commit(static_cast<unsigned>(pad + textLength));
}

// The one unit of "c": the argument narrowed to the unit's width, or widened
// with its own signedness.
template <CodeUnit T>
T characterUnit(const FmtArg<T>& arg) {
    switch (arg.kind) {
        case FmtArg<T>::Char:
            return static_cast<T>(arg.value.int8);
        case FmtArg<T>::UChar:
            return static_cast<T>(arg.value.uint8);
        case FmtArg<T>::Short:
            return static_cast<T>(arg.value.int16);
        case FmtArg<T>::UShort:
            return static_cast<T>(arg.value.uint16);
        case FmtArg<T>::Int:
            return static_cast<T>(arg.value.int32);
        case FmtArg<T>::UInt:
            return static_cast<T>(arg.value.uint32);
        default:
            raiseKind();
    }
}

template <CodeUnit T>
void appendCharacter(FormatBuffer<T>& out, const Directive& d, T unit) {
    const std::uint64_t pad = d.width > 1 ? d.width - 1 : 0;
    T* p = out.room(pad + 1);
    // The '0' flag pads "c" and "s" with zeros, which C leaves undefined:
    // the formatter's contract.
    if (d.leftAlign) {
        *p = unit;
        fill(p + 1, T(' '), pad);
    } else {
        *fill(p, d.zeroPad ? T('0') : T(' '), pad) = unit;
    }
    out.commit(static_cast<unsigned>(pad + 1));
}

// The units before the first 0 unit, at most `limit` of them, so that a
// precision never reads past the units it shows. A null text is empty.
template <CodeUnit T>
unsigned boundedLength(const T* text, std::uint32_t limit) {
    if (text == nullptr) return 0;
    if constexpr (std::is_same_v<T, char>) {
        if (limit == ~0u) return static_cast<unsigned>(std::strlen(text));
        const void* end = std::memchr(text, 0, limit);
        return end != nullptr ? static_cast<unsigned>(static_cast<const char*>(end) - text) : limit;
    } else {
        unsigned n = 0;
        while (n < limit && text[n] != T(0)) ++n;
        return n;
    }
}

template <CodeUnit T>
void appendText(FormatBuffer<T>& out, const Directive& d, const FmtArg<T>& arg) {
    const std::uint32_t limit = d.hasPrecision ? static_cast<std::uint32_t>(d.precision) : ~0u;
    const T* text;
    unsigned length;
    if (arg.kind == FmtArg<T>::Text) {
        text = arg.value.text;
        length = boundedLength(text, limit);
    } else if (arg.kind == FmtArg<T>::StringObject) {
        const String<T>* s = arg.value.string;
        text = s != nullptr ? s->data() : nullptr;
        length = s != nullptr ? std::min<std::uint32_t>(s->length(), limit) : 0;
    } else {
        raiseKind();
    }
    const std::uint64_t pad = d.width > length ? d.width - length : 0;
    T* p = out.room(pad + length);
    if (d.leftAlign) {
        fill(std::copy_n(text, length, p), T(' '), pad);
    } else {
        std::copy_n(text, length, fill(p, d.zeroPad ? T('0') : T(' '), pad));
    }
    out.commit(static_cast<unsigned>(pad + length));
}

// Writes the decimal digits of v at `p`; returns the end.
char* putDecimal(char* p, std::uint32_t v) {
    char digits[10];
    const unsigned n = writeDecimal(v, digits + sizeof digits);
    return std::copy_n(digits + sizeof digits - n, n, p);
}

// The C runtime's text of one floating-point conversion, as snprintf makes
// it. A conversion with no flag and no width, such as the common "%.2f",
// goes to glibc's strfromd, which makes the same text without parsing a
// format.
int runtimeFloating(char* dest, std::size_t size, const char* cFormat, [[maybe_unused]] bool plain,
                    double value) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 25))
    if (plain) return ::strfromd(dest, size, cFormat, value);
#endif
    return std::snprintf(dest, size, cFormat, value);
}

// The C runtime's text of a floating-point conversion, widened into the
// result. The result is produced whole however long it is.
template <CodeUnit T>
void appendRuntimeFloating(FormatBuffer<T>& out, const Directive& d, char conversion, double value) {
    // At most '%', five flags, two numbers of ten digits, '.', the letter
    // and the terminator.
    char cFormat[32];
    char* p = cFormat;
    *p++ = '%';
    if (d.leftAlign) *p++ = '-';
    if (d.plusSign) *p++ = '+';
    if (d.spaceSign) *p++ = ' ';
    if (d.zeroPad) *p++ = '0';
    if (d.alternate) *p++ = '#';
    if (d.hasWidth) p = putDecimal(p, d.width);
    if (d.hasPrecision) {
        *p++ = '.';
        p = putDecimal(p, static_cast<std::uint32_t>(d.precision));
    }
    *p++ = conversion;
    *p = '\0';

    const bool plain = cFormat[1] == '.' || cFormat + 2 == p;  // no flag, no width
    // Converts into `size` units at `dest`; the whole result's length, or
    // a negative number for one longer than the runtime can report.
    const auto convert = [&](char* dest, std::size_t size) {
        const int n = runtimeFloating(dest, size, cFormat, plain, value);
        if (n < 0) throw std::bad_alloc();
        return static_cast<unsigned>(n);
    };
    constexpr unsigned guess = 256;
    if constexpr (std::is_same_v<T, char>) {
        // Straight into the result, converted again where the guess was short.
        unsigned n = convert(out.room(guess), guess);
        if (n >= guess) n = convert(out.room(std::uint64_t{n} + 1), std::size_t{n} + 1);
        out.commit(n);
    } else {
        char buffer[guess];
        const unsigned n = convert(buffer, guess);
        if (n < guess) {
            putChars(out.room(n), buffer, n);
        } else {
            const auto whole = std::make_unique_for_overwrite<char[]>(std::size_t{n} + 1);
            convert(whole.get(), std::size_t{n} + 1);
            putChars(out.room(n), whole.get(), n);
        }
        out.commit(n);
    }
}

// The floating-point conversions are made here, without the C runtime,
// where the text is proven the same as the runtime's: finite values,
// precisions up to this, and every flag except '#' on "g" and "G" (which
// keeps the zeros that std::to_chars drops); all while the runtime rounds
// to nearest and its decimal point is '.', as it does by default. The
// floating-point differential test compares these with snprintf.
constexpr std::int32_t largestOwnPrecision = 40;

// The Windows runtime leaves out the padding of some "g" fields that show a
// whole number ("%10g" of 100000 gives "100000", "%12.8g" of 1000000
// "1000000"); such padded fields stay the runtime's there.
#if defined(_WIN32)
constexpr bool runtimeMayDropWholeNumberPadding = true;
#else
constexpr bool runtimeMayDropWholeNumberPadding = false;
#endif

bool runtimeAsByDefault() {
    if (std::fegetround() != FE_TONEAREST) return false;
#if defined(__GLIBC__)
    const char* point = ::nl_langinfo(RADIXCHAR);
#else
    const char* point = std::localeconv()->decimal_point;
#endif
    return point[0] == '.' && point[1] == '\0';
}

// An unsigned 128-bit number, for the exact scaling of a double.
struct Wide {
    std::uint64_t high;
    std::uint64_t low;
};

Wide multiply(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t half = 0xFFFFFFFFu;
    const std::uint64_t lowLow = (a & half) * (b & half);
    const std::uint64_t lowHigh = (a & half) * (b >> 32);
    const std::uint64_t highLow = (a >> 32) * (b & half);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & half) + (highLow & half);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), (middle << 32) | (lowLow & half)};
}

// w / 2^n, for n < 128.
Wide shiftRight(Wide w, unsigned n) {
    if (n == 0) return w;
    if (n >= 64) return {0, w.high >> (n - 64)};
    return {w.high >> n, (w.low >> n) | (w.high << (64 - n))};
}

// Whether w mod 2^n is not 0, for n < 128.
bool lowBitsSet(Wide w, unsigned n) {
    if (n < 64) return (w.low & ((std::uint64_t{1} << n) - 1)) != 0;
    if (w.low != 0) return true;
    return n > 64 && (w.high & ((std::uint64_t{1} << (n - 64)) - 1)) != 0;
}

constexpr std::uint64_t powersOfTen[] = {1u,
                                         10u,
                                         100u,
                                         1000u,
                                         10000u,
                                         100000u,
                                         1000000u,
                                         10000000u,
                                         100000000u,
                                         1000000000u,
                                         10000000000u,
                                         100000000000u,
                                         1000000000000u,
                                         10000000000000u,
                                         100000000000000u,
                                         1000000000000000u,
                                         10000000000000000u,
                                         100000000000000000u,
                                         1000000000000000000u,
                                         10000000000000000000u};

// "f" of a finite, non-negative value with up to 19 decimals, in integers:
// the value is mantissa * 2^exponent, so value * 10^precision is exact in
// 128 bits and rounds to nearest, ties to even, as the runtime rounds. Null
// where the rounded result does not fit 64 bits; std::to_chars then makes
// the text.
char* exactFixed(char* p, double magnitude, unsigned precision) {
    if (precision >= std::size(powersOfTen)) return nullptr;
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biased = static_cast<int>(bits >> 52);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    const std::uint64_t unit = powersOfTen[precision];
    std::uint64_t integer;
    std::uint64_t fraction = 0;
    if (exponent >= 0) {
        if (exponent > 11) return nullptr;
        integer = mantissa << exponent;
    } else {
        const auto shift = static_cast<unsigned>(-exponent);
        std::uint64_t scaled = 0;
        // mantissa * 10^19 < 2^117: from this shift on, less than half a
        // unit, which rounds to 0.
        if (shift < 118) {
            const Wide exact = multiply(mantissa, unit);
            // The scaled value with one more bit, the half unit.
            const Wide halves = shiftRight(exact, shift - 1);
            if (halves.high > 1) return nullptr;
            scaled = (halves.high << 63) | (halves.low >> 1);
            if (scaled == ~std::uint64_t{0}) return nullptr;
            if ((halves.low & 1) != 0 && (lowBitsSet(exact, shift - 1) || (scaled & 1) != 0)) ++scaled;
        }
        integer = scaled / unit;
        fraction = scaled % unit;
    }
    char digits[20];
    const unsigned n = writeDecimal(integer, digits + sizeof digits);
    p = std::copy_n(digits + sizeof digits - n, n, p);
    if (precision != 0) {
        *p++ = '.';
        for (char* q = p + precision; q != p; fraction /= 10) *--q = static_cast<char>('0' + fraction % 10);
        p += precision;
    }
    return p;
}

// The text of a finite, non-negative value under a conversion, without
// sign or padding, into `body`, which holds the longest "f" text with a
// point; its end.
char* floatingBody(char* body, char* bodyEnd, double magnitude, char conversion, std::int32_t precision,
                   bool alternate) {
    char* end;
    switch (conversion) {
        case 'f':
            end = exactFixed(body, magnitude, static_cast<unsigned>(precision));
            if (end == nullptr)
                end = std::to_chars(body, bodyEnd, magnitude, std::chars_format::fixed, precision).ptr;
            // "#" keeps the point where no decimal follows it.
            if (alternate && precision == 0) *end++ = '.';
            return end;
        case 'e':
        case 'E':
            end = std::to_chars(body, bodyEnd, magnitude, std::chars_format::scientific, precision).ptr;
            if (alternate && precision == 0) {
                std::memmove(body + 2, body + 1, static_cast<std::size_t>(end - body - 1));
                body[1] = '.';
                ++end;
            }
            break;
        default:  // 'g', 'G'
            end = std::to_chars(body, bodyEnd, magnitude, std::chars_format::general, precision).ptr;
            break;
    }
    if (conversion == 'E' || conversion == 'G') std::replace(body, end, 'e', 'E');
    return end;
}

// "f", "e", "E", "g", "G": made here where that is proven the same as the
// C runtime's text, else by the runtime.
template <CodeUnit T>
void appendFloating(FormatBuffer<T>& out, const Directive& d, char conversion, const FmtArg<T>& arg) {
    double value;
    if (arg.kind == FmtArg<T>::Double) value = arg.value.float64;
    else if (arg.kind == FmtArg<T>::Float) value = arg.value.float32;
    else raiseKind();

    const std::int32_t precision = d.hasPrecision ? d.precision : 6;
    if (!std::isfinite(value) || precision > largestOwnPrecision ||
        (d.alternate && (conversion == 'g' || conversion == 'G')) || !runtimeAsByDefault()) {
        appendRuntimeFloating(out, d, conversion, value);
        return;
    }
    // The integer digits of DBL_MAX, a point and the decimals.
    char body[std::numeric_limits<double>::max_exponent10 + 1 + 1 + largestOwnPrecision];
    const char* const bodyEnd =
        floatingBody(body, body + sizeof body, std::fabs(value), conversion, precision, d.alternate);
    const auto length = static_cast<unsigned>(bodyEnd - body);
    const char sign = std::signbit(value) ? '-' : d.plusSign ? '+' : d.spaceSign ? ' ' : '\0';
    const unsigned signLength = sign != '\0' ? 1 : 0;
    const std::uint64_t textLength = std::uint64_t{signLength} + length;
    const std::uint64_t pad = d.width > textLength ? d.width - textLength : 0;
    if (runtimeMayDropWholeNumberPadding && pad != 0 && (conversion == 'g' || conversion == 'G') &&
        std::find_if(static_cast<const char*>(body), bodyEnd,
                     [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == bodyEnd) {
        appendRuntimeFloating(out, d, conversion, value);
        return;
    }

    T* p = out.room(pad + textLength);
    if (!d.leftAlign && !d.zeroPad) p = fill(p, T(' '), pad);
    if (sign != '\0') *p++ = T(sign);
    if (!d.leftAlign && d.zeroPad) p = fill(p, T('0'), pad);
    p = putChars(p, body, length);
    if (d.leftAlign) fill(p, T(' '), pad);
    out.commit(static_cast<unsigned>(pad + textLength));
}

template <CodeUnit T>
bool beyondTable(T u) {
    if constexpr (std::is_same_v<T, char>) return static_cast<signed char>(u) > 126;
    else return u > T(126);
}

// Expands one complete directive whose conversion is not '%'.
template <CodeUnit T>
void convert(FormatBuffer<T>& out, const Directive& d, char conversion, const FmtArg<T>& arg) {
    switch (conversion) {
        case 'd':
        case 'i': {
            if (arg.kind != FmtArg<T>::Int) raiseKind();
            const std::int32_t v = arg.value.int32;
            appendInteger(out, d, conversion,
                          v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v), v < 0);
            return;
        }
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            if (arg.kind != FmtArg<T>::UInt) raiseKind();
            appendInteger(out, d, conversion, arg.value.uint32, false);
            return;
        case 'p': {
            const void* pointer;
            switch (arg.kind) {
                case FmtArg<T>::Pointer:
                    pointer = arg.value.pointer;
                    break;
                case FmtArg<T>::Text:
                    pointer = arg.value.text;
                    break;
                case FmtArg<T>::StringObject:
                    pointer = arg.value.string;
                    break;
                case FmtArg<T>::CountPointer:
                    pointer = arg.value.counter;
                    break;
                default:
                    raiseKind();
            }
            appendInteger(out, d, conversion, reinterpret_cast<std::uintptr_t>(pointer), false);
            return;
        }
        case 'c':
            appendCharacter(out, d, characterUnit(arg));
            return;
        case 's':
            appendText(out, d, arg);
            return;
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            appendFloating(out, d, conversion, arg);
            return;
        case 'n':
            if (arg.kind != FmtArg<T>::CountPointer) raiseKind();
            if (arg.value.counter != nullptr) *arg.value.counter = static_cast<std::int32_t>(out.size());
            return;
        default:
            raiseFmt(FmtException::UnknownConversion);
    }
}

}  // namespace

template <CodeUnit T>
void detail::FormatBuffer<T>::grow(std::uint64_t n) {
    constexpr std::uint64_t most = std::min<std::uint64_t>(
        std::numeric_limits<unsigned>::max(), std::numeric_limits<std::size_t>::max() / sizeof(T));
    const std::uint64_t needed = std::uint64_t{size_} + n;
    if (needed > most) throw std::bad_alloc();
    const std::uint64_t capacity =
        std::max({needed, std::min(2 * std::uint64_t{capacity_}, most), std::uint64_t{64}});
    T* grown = static_cast<T*>(std::realloc(units_, static_cast<std::size_t>(capacity) * sizeof(T)));
    if (grown == nullptr) throw std::bad_alloc();
    units_ = grown;
    capacity_ = static_cast<unsigned>(capacity);
}

template <CodeUnit T>
Formatter<T>::~Formatter() {
    reset();
}

template <CodeUnit T>
std::unique_ptr<String<T>> Formatter<T>::format(bool clear) {
    scratch_.clear();
    const auto listed = [this](std::uint32_t number) {
        return number >= 1 && number <= argCopies_.size() ? &argCopies_[number - 1] : nullptr;
    };
    expand(formatText_.data(), formatText_.length(), listed, scratch_);
    auto out = std::make_unique<String<T>>(scratch_.data(), scratch_.size());
    trimScratch();
    if (clear) reset();
    return out;
}

template <CodeUnit T>
void Formatter<T>::addArg(FmtArg<T> arg) {
    FmtArg<T>& copy = argCopies_.emplace_back(arg);
    try {
        args_.append(&copy);
    } catch (...) {
        argCopies_.pop_back();
        throw;
    }
}

template <CodeUnit T>
void Formatter<T>::reset() {
    formatText_.clear();
    args_.clear();
    argCopies_.clear();
}

template <CodeUnit T>
void Formatter<T>::expand(const T* units, unsigned length, ArgLookup lookup, FormatBuffer<T>& out) {
    FormatCursor<T> cursor(units, length);
    std::uint32_t running = 1;
    while (expandPlainRun(cursor, out)) expandDirective(cursor.directive(), running, lookup, out);
}

template <CodeUnit T>
void Formatter<T>::expandDirective(const DirectiveSyntax<T>& syntax, std::uint32_t& running, ArgLookup lookup,
                                   FormatBuffer<T>& out) {
    Directive d;
    d.argNumber = syntax.hasNumber ? syntax.number : running;
    d.leftAlign = syntax.leftAlign;
    d.plusSign = syntax.plusSign;
    d.spaceSign = syntax.spaceSign;
    d.zeroPad = syntax.zeroPad;
    d.alternate = syntax.alternate;
    // The value of a '*': the argument at the directive's number, which both
    // numbers then pass.
    const auto star = [&] {
        const std::int32_t value = starValue(lookup(d.argNumber));
        ++d.argNumber;
        ++running;
        return value;
    };
    if (syntax.width == DirectiveSyntax<T>::Star) d.setWidth(star());
    else if (syntax.width == DirectiveSyntax<T>::Digits) d.setWidth(syntax.widthDigits);
    if (syntax.dot) {
        d.setPrecision(0);
        if (syntax.precision == DirectiveSyntax<T>::Star) {
            d.setPrecision(star());
        } else if (syntax.precision == DirectiveSyntax<T>::Digits) {
            d.setPrecision(syntax.precisionDigits);
        }
    }
    // A directive cut off by the end of the format shows nothing.
    if (!syntax.complete) return;
    if (d.oversized) raiseFmt(FmtException::WidthOrPrecisionTooLarge);

    if (beyondTable(syntax.conversion)) raiseFmt(FmtException::UnknownConversion);
    const char conversion = static_cast<char>(syntax.conversion);
    if (conversion == '%') {
        out.put(T('%'));
        return;
    }
    const FmtArg<T>& arg = present(lookup(d.argNumber));
    ++running;
    convert(out, d, conversion, arg);
}

template class detail::FormatBuffer<char>;
template class detail::FormatBuffer<unsigned short>;
template class detail::FormatBuffer<ULong>;
template class Formatter<char>;
template class Formatter<unsigned short>;
template class Formatter<ULong>;

}  // namespace RUZ
