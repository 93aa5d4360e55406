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

// Writes text to an output flow: runs of units, 0-ended texts, strings, and
// printf-style formatted text. It is a typed output filter over the inner
// flow, which it never owns, flushes or closes, and at the same time the
// formatter that expands its formats. A formatted write takes its arguments
// from the variable argument list in the order the format asks for them,
// has the formatter expand the whole text, and hands it to the inner flow in
// one block write.
template <CodeUnit T>
class TextWriter : public TOFilter<T>, public Formatter<T> {
public:
    // Not connected while `inner` is null.
    explicit TextWriter(OFlow* inner) : TOFilter<T>(unitKind<T>(), inner) {}
    ~TextWriter() override = default;

    void writeUnits(unsigned n, const T* src, unsigned& done) override { TOFilter<T>::writeUnits(n, src, done); }

    // Every write goes through writeUnits. Null data or text writes nothing
    // (an empty block).
    virtual void write(const T* data, unsigned count);
    virtual void write(const T* text);
    virtual void write(const SubString<T>& s);
    virtual void write(const String<T>& s);

    // Formatted writes: the number of units written; 0, and nothing written,
    // when a directive has a conversion that is not one of
    // d i o u x X c s p n e E f g G %. A formatted write leaves the formatter
    // without format and arguments, whether it completes or not.
    virtual std::int32_t printf(unsigned count, const T* format, ...);
    virtual std::int32_t printf(const T* format, ...);
    // The format is passed as a reference wrapper because a variable argument
    // list cannot start after a reference parameter; callers pass the string.
    virtual std::int32_t printf(std::reference_wrapper<const String<T>> format, ...);
    virtual std::int32_t vprintf(unsigned count, const T* format, std::va_list args);
    virtual std::int32_t vprintf(const T* format, std::va_list args);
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
