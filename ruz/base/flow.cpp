/*
 * Implements the default behaviour shared by every flow. Flow keeps the open flag and the at-start
 * flag. The single-unit reads and writes of IFlow and OFlow raise Unsupported for every width. The
 * block, line, text and string transfers loop over those single-unit operations, or over the block
 * write, through the width-generic helpers. A derived flow that overrides only read8 therefore
 * gets working 8-bit block and line reads, while the other widths still refuse. findLineEnd scans
 * for the first 0 unit or line feed, using SSE2 where it is available.
 */
#include "ruz/base/flow.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>

#include "ruz/base/exception.h"

namespace RUZ {

namespace {

// The defaulted argument records the location of the call that refuses, not of this function.
[[noreturn]] void refuseWidth(std::source_location at = std::source_location::current()) {
    raiseIO(SourceFile::flow, IOException::Unsupported, at);
}

// The search of findLineEnd: where the processor has SSE2, sixteen bytes of
// units are compared with both ends at once.
template <CodeUnit T>
const T* findLineEndOf(const T* units, unsigned n) {
    unsigned i = 0;
#if defined(__SSE2__)
    // Units per 16-byte vector: 16 for char, 8 for 16-bit units, 4 for ULong.
    constexpr unsigned perVector = 16 / sizeof(T);
    const auto equal = [](__m128i a, __m128i b) {
        if constexpr (sizeof(T) == 1) return _mm_cmpeq_epi8(a, b);
        else if constexpr (sizeof(T) == 2) return _mm_cmpeq_epi16(a, b);
        else return _mm_cmpeq_epi32(a, b);
    };
    const __m128i zero = _mm_setzero_si128();
    __m128i feed;
    if constexpr (sizeof(T) == 1) feed = _mm_set1_epi8(10);
    else if constexpr (sizeof(T) == 2) feed = _mm_set1_epi16(10);
    else feed = _mm_set1_epi32(10);
    // Written as n - i rather than i + perVector so the test cannot wrap; only whole vectors are
    // loaded, and the scalar loop below finishes the tail.
    for (; n - i >= perVector; i += perVector) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        // movemask sets one bit per byte, so a matching 16-bit unit at index 3 sets bits 6 and 7;
        // countr_zero gives 6, and dividing by sizeof(T) gives unit 3.
        const int ends = _mm_movemask_epi8(_mm_or_si128(equal(v, feed), equal(v, zero)));
        if (ends != 0) return units + i + std::countr_zero(static_cast<unsigned>(ends)) / sizeof(T);
    }
#endif
    // Without SSE2 this loop does the whole search.
    for (; i < n; ++i)
        if (units[i] == T(10) || units[i] == T(0)) return units + i;
    return nullptr;
}

// Block read through the flow's virtual single-unit read of width T.
template <CodeUnit T>
void readUnitByUnit(IFlow& flow, unsigned n, T* dest, unsigned& got) {
    got = 0;
    try {
        // got is raised only after a unit is stored, so when the read throws it equals the count
        // stored.
        for (; got < n; ++got) dest[got] = flowRead<T>(flow);
    } catch (const IOException& e) {
        // Only EndOfFlow ends the block normally; any other code passes on with got still valid.
        if (e.code != IOException::EndOfFlow) throw;
    }
}

// Line read through the flow's virtual single-unit read of width T.
template <CodeUnit T>
bool readLineUnitByUnit(IFlow& flow, String<T>& s, bool append) {
    if (!append) s.clear();
    try {
        for (;;) {
            const T u = flowRead<T>(flow);
            // The 0 unit is consumed without being stored, and the flow has not ended, hence
            // false.
            if (u == T(0)) return false;
            s.append(u);
            if (u == T(10)) return false;
        }
    } catch (const IOException& e) {
        if (e.code != IOException::EndOfFlow) throw;
        // True marks the end of the flow; the units appended before it stay in s.
        return true;
    }
}

// Block write through the flow's virtual single-unit write of width T.
template <CodeUnit T>
void writeUnitByUnit(OFlow& flow, unsigned n, const T* src, unsigned& done) {
    // done counts only completed writes, so an exception leaves the number actually written.
    for (done = 0; done < n; ++done) flowWrite<T>(flow, src[done]);
}

// Text write through the flow's virtual block write of width T. A null text
// is taken as empty.
template <CodeUnit T>
bool writeZeroTerminated(OFlow& flow, const T* z) {
    const unsigned n = z == nullptr ? 0 : String<T>::zeroTerminatedLength(z);
    unsigned done = 0;
    // One block write of the whole text, so an override of the block write sees it in a single
    // call.
    flowWriteBlock<T>(flow, n, z, done);
    return done == n;
}

template <CodeUnit T>
bool writeWholeString(OFlow& flow, const String<T>& s) {
    unsigned done = 0;
    flowWriteBlock<T>(flow, s.length(), s.data(), done);
    return s.length() == done;
}

}  // namespace

const char* findLineEnd(const char* units, unsigned n) { return findLineEndOf(units, n); }

const unsigned short* findLineEnd(const unsigned short* units, unsigned n) { return findLineEndOf(units, n); }

const ULong* findLineEnd(const ULong* units, unsigned n) { return findLineEndOf(units, n); }

bool Flow::close() {
    // A second close answers false and changes nothing.
    if (!open_) return false;
    open_ = false;
    return true;
}

bool Flow::isOpen() const { return open_; }

int Flow::unitKinds() const { return unitKinds_; }

// Any overlap is enough: asking Unit8 | Unit16 of a flow declaring only Unit16 gives true.
bool Flow::supports(int kinds) const { return (kinds & unitKinds()) != 0; }

bool Flow::rewind() {
    if (!open_) return false;
    // Only the flag is reset here; a derived flow moves its own position before calling this.
    atStart_ = true;
    return true;
}

bool Flow::isAtStart() const { return atStart_; }

bool Flow::isReady() const { return isOpen(); }

IFlow::~IFlow() = default;

// refuseWidth never returns, so these bodies need no return value.
char IFlow::read8() { refuseWidth(); }
unsigned short IFlow::read16() { refuseWidth(); }
ULong IFlow::read32() { refuseWidth(); }

void IFlow::readBlock8(unsigned n, char* dest, unsigned& got) { readUnitByUnit(*this, n, dest, got); }

void IFlow::readBlock16(unsigned n, unsigned short* dest, unsigned& got) {
    readUnitByUnit(*this, n, dest, got);
}

void IFlow::readBlock32(unsigned n, ULong* dest, unsigned& got) { readUnitByUnit(*this, n, dest, got); }

bool IFlow::readLine(String<ULong>& s, bool append) { return readLineUnitByUnit(*this, s, append); }

bool IFlow::readLine(String<unsigned short>& s, bool append) { return readLineUnitByUnit(*this, s, append); }

bool IFlow::readLine(String<char>& s, bool append) { return readLineUnitByUnit(*this, s, append); }

OFlow::~OFlow() = default;

void OFlow::flush() {}

void OFlow::write8(char) { refuseWidth(); }
void OFlow::write16(unsigned short) { refuseWidth(); }
void OFlow::write32(ULong) { refuseWidth(); }

void OFlow::writeBlock8(unsigned n, const char* src, unsigned& done) { writeUnitByUnit(*this, n, src, done); }

void OFlow::writeBlock16(unsigned n, const unsigned short* src, unsigned& done) {
    writeUnitByUnit(*this, n, src, done);
}

void OFlow::writeBlock32(unsigned n, const ULong* src, unsigned& done) {
    writeUnitByUnit(*this, n, src, done);
}

bool OFlow::writeText(const ULong* z) { return writeZeroTerminated(*this, z); }
bool OFlow::writeText(const unsigned short* z) { return writeZeroTerminated(*this, z); }
bool OFlow::writeText(const char* z) { return writeZeroTerminated(*this, z); }

bool OFlow::writeString(const String<ULong>& s) { return writeWholeString(*this, s); }
bool OFlow::writeString(const String<unsigned short>& s) { return writeWholeString(*this, s); }
bool OFlow::writeString(const String<char>& s) { return writeWholeString(*this, s); }

}  // namespace RUZ
