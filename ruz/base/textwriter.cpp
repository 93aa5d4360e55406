#include "ruz/base/textwriter.h"

#include <utility>

namespace RUZ {

using detail::DirectiveSyntax;
using detail::FormatBuffer;
using detail::FormatCursor;
using detail::takeArguments;
using detail::takeDirectiveArguments;

namespace {

// The format arguments of one directive: those of a '*' width, a '*'
// precision and the conversion, numbered from 1.
template <CodeUnit T>
class DirectiveArguments {
public:
    void operator()(FmtArg<T> a) { slots_[count_++].arg = a; }

    // Puts `a` in place of the last argument; returns the one it replaced.
    FmtArg<T> replaceLast(FmtArg<T> a) { return std::exchange(slots_[count_ - 1].arg, a); }

    const FmtArg<T>* find(std::uint32_t number) const {
        return number >= 1 && number <= count_ ? &slots_[number - 1].arg : nullptr;
    }

private:
    // Filled in order before they are read.
    union Slot {
        Slot() {}
        FmtArg<T> arg;
    };
    Slot slots_[3];
    unsigned count_ = 0;
};

}  // namespace

template <CodeUnit T>
struct TextWriter<T>::Impl {
    using Writer = TextWriter<T>;

    // Whether this is a TextWriter<T> itself, with none of its operations
    // overridden, and the formatter holds no arguments of its caller: then a
    // formatted write keeps its arguments below and builds its text in the
    // formatter's scratch instead of the formatter's list and a new string,
    // which nobody can tell apart.
    static bool writesDirectly(Writer& writer) {
        return isExactly<Writer>(writer) && !writer.holdsArguments();
    }

    // The formatted write as the formatter's users see it: the arguments join
    // the formatter's list, the formatter expands a copy of the format into a
    // new string with the virtual format, and write hands it on.
    static std::int32_t writeThroughFormatter(Writer& writer, const String<T>& format, std::va_list args) {
        try {
            const bool known = takeArguments(format.data(), format.length(), args,
                                             [&writer](FmtArg<T> a) { writer.addArg(a); });
            if (!known) {
                writer.reset();
                return 0;
            }
            writer.setFormat(format);
            const std::unique_ptr<String<T>> text = writer.format(true);
            writer.write(*text);
            return static_cast<std::int32_t>(text->length());
        } catch (...) {
            writer.reset();
            throw;
        }
    }

    // The same write for a plain TextWriter<T>, in one pass over the format
    // where it can be, else in two: all arguments first, then the text. The
    // text is built in the formatter's scratch; with two passes the arguments
    // wait in `pending_`.
    static std::int32_t writeDirectly(Writer& writer, const T* format, unsigned length, std::va_list args) {
        if (writer.holdsFormat()) writer.reset();
        FormatBuffer<T>& text = writer.scratch();
        text.clear();
        writer.counts_.clear();
        std::va_list scan;
        va_copy(scan, args);
        Pass pass;
        try {
            pass = formatInOnePass(writer, format, length, &scan);
        } catch (...) {
            va_end(scan);
            throw;
        }
        va_end(scan);
        if (pass == Pass::UnknownConversion) return 0;
        if (pass == Pass::NumberedArgument || pass == Pass::Refused) {
            std::vector<FmtArg<T>>& pending = writer.pending_;
            pending.clear();
            if (!takeArguments(format, length, args, [&pending](FmtArg<T> a) { pending.push_back(a); }))
                return 0;
            text.clear();
            const auto lookup = [&pending](std::uint32_t number) {
                return number >= 1 && number <= pending.size() ? &pending[number - 1] : nullptr;
            };
            Formatter<T>::expand(format, length, lookup, text);
        } else {
            for (const auto& [counter, units] : writer.counts_)
                if (counter != nullptr) *counter = units;
        }
        unsigned done = 0;
        writer.writeUnits(text.size(), text.data(), done);
        const auto written = static_cast<std::int32_t>(text.size());
        writer.trimScratch();
        return written;
    }

    // Runs `write` on the started list `args` and ends the list, also when
    // `write` raises.
    template <class Write>
    static std::int32_t endingArguments(std::va_list& args, Write write) {
        try {
            const std::int32_t written = write();
            va_end(args);
            return written;
        } catch (...) {
            va_end(args);
            throw;
        }
    }

    enum class Pass { Done, UnknownConversion, NumberedArgument, Refused };

    // Expands the format into the formatter's scratch, each directive right
    // after taking its arguments. Stops at a directive with an argument
    // number, which may use arguments that come later, and at one that the
    // formatter refuses, as a conversion outside the table further on makes
    // the write write nothing instead; "%n" counts wait in `counts_`.
    static Pass formatInOnePass(Writer& writer, const T* format, unsigned length, std::va_list* args) {
        FormatBuffer<T>& text = writer.scratch();
        FormatCursor<T> cursor(format, length);
        while (Formatter<T>::expandPlainRun(cursor, text)) {
            const DirectiveSyntax<T> d = cursor.directive();
            if (d.hasNumber) return Pass::NumberedArgument;
            DirectiveArguments<T> taken;
            if (!takeDirectiveArguments(d, args, taken)) return Pass::UnknownConversion;
            // A count is stored only once the whole format is known to be
            // good: until then it waits in `counts_`.
            const bool counts = d.complete && d.conversion == T('n');
            std::int32_t units = 0;
            std::int32_t* const counter =
                counts ? taken.replaceLast(FmtArg<T>(&units)).value.counter : nullptr;
            std::uint32_t running = 1;
            try {
                Formatter<T>::expandDirective(
                    d, running, [&taken](std::uint32_t n) { return taken.find(n); }, text);
            } catch (const FmtException&) {
                // Two passes take every argument first and then raise the same.
                return Pass::Refused;
            }
            if (counts) writer.counts_.emplace_back(counter, units);
        }
        return Pass::Done;
    }
};

template <CodeUnit T>
void TextWriter<T>::write(const T* data, unsigned count) {
    unsigned done = 0;
    writeUnits(data != nullptr ? count : 0, data, done);
}

template <CodeUnit T>
void TextWriter<T>::write(const T* text) {
    unsigned done = 0;
    writeUnits(String<T>::zeroTerminatedLength(text), text, done);
}

template <CodeUnit T>
void TextWriter<T>::write(const SubString<T>& s) {
    unsigned done = 0;
    writeUnits(s.length(), s.data(), done);
}

template <CodeUnit T>
void TextWriter<T>::write(const String<T>& s) {
    unsigned done = 0;
    writeUnits(s.length(), s.data(), done);
}

template <CodeUnit T>
std::int32_t TextWriter<T>::printf(unsigned count, const T* format, ...) {
    std::va_list args;
    va_start(args, format);
    return Impl::endingArguments(args, [&] { return vprintf(count, format, args); });
}

template <CodeUnit T>
std::int32_t TextWriter<T>::printf(const T* format, ...) {
    std::va_list args;
    va_start(args, format);
    return Impl::endingArguments(args, [&] { return vprintf(format, args); });
}

template <CodeUnit T>
std::int32_t TextWriter<T>::printf(std::reference_wrapper<const String<T>> format, ...) {
    std::va_list args;
    va_start(args, format);
    return Impl::endingArguments(args, [&] { return vprintf(format.get(), args); });
}

template <CodeUnit T>
std::int32_t TextWriter<T>::vprintf(unsigned count, const T* format, std::va_list args) {
    if (format == nullptr) count = 0;
    if (Impl::writesDirectly(*this)) return Impl::writeDirectly(*this, format, count, args);
    const String<T> copy(format, count);
    return vprintf(copy, args);
}

template <CodeUnit T>
std::int32_t TextWriter<T>::vprintf(const T* format, std::va_list args) {
    const unsigned length = String<T>::zeroTerminatedLength(format);
    if (Impl::writesDirectly(*this)) return Impl::writeDirectly(*this, format, length, args);
    const String<T> copy(format, length);
    return vprintf(copy, args);
}

template <CodeUnit T>
std::int32_t TextWriter<T>::vprintf(const String<T>& format, std::va_list args) {
    if (Impl::writesDirectly(*this)) return Impl::writeDirectly(*this, format.data(), format.length(), args);
    return Impl::writeThroughFormatter(*this, format, args);
}

template class TextWriter<char>;
template class TextWriter<unsigned short>;
template class TextWriter<ULong>;

}  // namespace RUZ
