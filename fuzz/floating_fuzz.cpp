// One floating-point directive against the C runtime's snprintf. The first
// eight input bytes are the double's bits, the next ones choose the
// conversion, the flags, the width and the precision (0 to 40 or none);
// further bytes choose nothing. The formatter's text must be the runtime's,
// byte for byte, in all three unit widths, where the formatter makes the text
// itself and where it leaves it to the runtime alike.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ruz/base/formatter.h"

namespace {

using namespace RUZ;

[[noreturn]] void fail(const char* directive, double value, const char* what) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::fprintf(stderr, "floating fuzz: %s of the double 0x%016llx: %s\n", directive,
                 static_cast<unsigned long long>(bits), what);
    std::abort();
}

// The byte at `i`, or 0 past the end.
std::uint8_t byteAt(const std::uint8_t* data, std::size_t size, std::size_t i) {
    return i < size ? data[i] : 0;
}

template <CodeUnit T>
void compare(const char* directive, double value, const char* expected, unsigned length) {
    Formatter<T> f;
    T units[32];
    unsigned n = 0;
    for (; directive[n] != '\0'; ++n) units[n] = static_cast<T>(directive[n]);
    f.setFormat(String<T>(units, n));
    f.addArg(FmtArg<T>(value));
    const std::unique_ptr<String<T>> text = f.format(true);
    if (text->length() != length) fail(directive, value, "another length than snprintf's");
    for (unsigned i = 0; i < length; ++i)
        if (text->data()[i] != static_cast<T>(static_cast<unsigned char>(expected[i])))
            fail(directive, value, "another text than snprintf's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    const std::uint8_t choice = byteAt(data, size, 8);
    const std::uint8_t flags = byteAt(data, size, 9);
    const std::uint8_t width = byteAt(data, size, 10);
    const std::uint8_t precision = byteAt(data, size, 11);

    static const char conversions[] = "eEfgG";
    char directive[32];
    char* p = directive;
    *p++ = '%';
    // The formatter takes the flags in this order only.
    if (flags & 1) *p++ = '-';
    if (flags & 2) *p++ = '+';
    if (flags & 4) *p++ = ' ';
    if (flags & 8) *p++ = '0';
    if (flags & 16) *p++ = '#';
    if (width % 80 != 0) p += std::snprintf(p, 4, "%d", width % 80);
    if (precision < 205) p += std::snprintf(p, 5, ".%d", precision % 41);
    *p++ = conversions[choice % 5];
    *p = '\0';

    char expected[512];
    const int length = std::snprintf(expected, sizeof expected, directive, value);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof expected)
        fail(directive, value, "snprintf failed");
    compare<char>(directive, value, expected, static_cast<unsigned>(length));
    compare<unsigned short>(directive, value, expected, static_cast<unsigned>(length));
    compare<ULong>(directive, value, expected, static_cast<unsigned>(length));
    return 0;
}
