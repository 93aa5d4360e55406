/*
 * Implements the filters that forward to an inner flow they do not own. IFilter and OFilter treat
 * a non-null inner pointer as their open state. Each of their reads, writes and flushes checks
 * that pointer, forwards one call, and then clears the at-start flag, though flush leaves that
 * flag alone. PushbackIFilter's line read first uses up its waiting units. It then hands the rest
 * of the line to the inner flow's own line read only when the whole chain below is known to read
 * lines unit by unit; otherwise it uses the IFlow default.
 */
#include "ruz/base/filter.h"

#include "ruz/base/fileflow.h"
#include "ruz/base/strflow.h"
#include "ruz/base/textreader.h"

namespace RUZ {

IFilter::IFilter(int unitKinds, int filterKinds, IFlow* inner)
    : IFlow(unitKinds), inner_(inner), filterKinds_(filterKinds) {
    // The base open flag is kept equal to isOpen(), which tests the pointer.
    setOpen(inner != nullptr);
}

bool IFilter::close() {
    if (inner_ == nullptr) return false;
    // Only the pointer is dropped; the inner flow stays open for its owner.
    inner_ = nullptr;
    return true;
}

bool IFilter::isOpen() const { return inner_ != nullptr; }

bool IFilter::rewind() {
    if (inner_ == nullptr) return false;
    // The filter's own state is reset first, so it is reset even when the inner rewind returns
    // false.
    Flow::rewind();
    return inner_->rewind();
}

// The needed widths must overlap the offered ones: an inner flow offering 8 and 16 bits under a
// filter needing only 32 gives 0, so the filter is not ready.
bool IFilter::isReady() const { return inner_ != nullptr && effectiveKinds() != 0 && inner_->isReady(); }

char IFilter::read8() { return readInner<char>(); }
unsigned short IFilter::read16() { return readInner<unsigned short>(); }
ULong IFilter::read32() { return readInner<ULong>(); }

void IFilter::readBlock8(unsigned n, char* dest, unsigned& got) { readBlockInner(n, dest, got); }
void IFilter::readBlock16(unsigned n, unsigned short* dest, unsigned& got) { readBlockInner(n, dest, got); }
void IFilter::readBlock32(unsigned n, ULong* dest, unsigned& got) { readBlockInner(n, dest, got); }

void IFilter::attach(IFlow* f) {
    inner_ = f;
    setOpen(f != nullptr);
    setAtStart(true);
}

int IFilter::filterKinds() const { return filterKinds_; }

int IFilter::effectiveKinds() const { return isOpen() ? inner_->unitKinds() & filterKinds_ : 0; }

void IFilter::requireInner() const {
    if (!isOpen()) raiseIO(SourceFile::filter, IOException::InputNotConnected);
}

OFilter::OFilter(int unitKinds, int filterKinds, OFlow* inner)
    : OFlow(unitKinds), inner_(inner), filterKinds_(filterKinds) {
    setOpen(inner != nullptr);
}

bool OFilter::close() {
    if (inner_ == nullptr) return false;
    inner_ = nullptr;
    return true;
}

bool OFilter::isOpen() const { return inner_ != nullptr; }

bool OFilter::rewind() {
    if (inner_ == nullptr) return false;
    Flow::rewind();
    return inner_->rewind();
}

bool OFilter::isReady() const {
    return isOpen() && inner_ != nullptr && (inner_->unitKinds() & filterKinds_) != 0 && inner_->isReady();
}

void OFilter::flush() {
    requireInner();
    inner_->flush();
}

void OFilter::write8(char u) { writeInner(u); }
void OFilter::write16(unsigned short u) { writeInner(u); }
void OFilter::write32(ULong u) { writeInner(u); }

void OFilter::writeBlock8(unsigned n, const char* src, unsigned& done) { writeBlockInner(n, src, done); }

void OFilter::writeBlock16(unsigned n, const unsigned short* src, unsigned& done) {
    writeBlockInner(n, src, done);
}

void OFilter::writeBlock32(unsigned n, const ULong* src, unsigned& done) { writeBlockInner(n, src, done); }

void OFilter::attach(OFlow* f) {
    inner_ = f;
    setOpen(f != nullptr);
}

void OFilter::requireInner() const {
    if (inner_ == nullptr) raiseIO(SourceFile::filter, IOException::OutputNotConnected);
}

template <CodeUnit T>
bool PushbackIFilter<T>::readLine(String<T>& s, bool append) {
    // Only these exact types take the fast path, because a derived class may override the
    // single-unit reads that the default line read goes through.
    const bool own = isExactly<PushbackIFilter>(*this) || isExactly<TextReader<T>>(*this);
    if (!own || !this->hasInner()) return IFlow::readLine(s, append);
    if (!append) s.clear();
    if (pushedBackCount() != 0) {
        // If the line ends among the waiting units, only those units are dropped and the inner
        // flow is not touched.
        const LineStretch taken = takeLineStretch(s, waitingUnits(), pushedBackCount());
        dropWaiting(taken.consumed);
        if (taken.ended) return false;
    }
    IFlow& inner = *this->innerFlow();
    // With the stack empty, every unit of the default comes from the inner
    // flow's own read, and the filter is no longer at its start once one
    // did: once the line grew or ended.
    if (!isExactly<FileIFlow>(inner) && !linesReadUnitByUnit(inner)) return IFlow::readLine(s, true);
    const unsigned before = s.String<T>::length();
    try {
        const bool ended = inner.readLine(s, true);
        // A met line end consumed at least its terminator even when s stayed the same; an empty
        // inner flow (ended, nothing added) keeps the filter at its start.
        if (!ended || s.String<T>::length() != before) this->setAtStart(false);
        return ended;
    } catch (...) {
        // Units already added were consumed, so at-start is cleared before rethrowing.
        if (s.String<T>::length() != before) this->setAtStart(false);
        throw;
    }
}

template <CodeUnit T>
bool PushbackIFilter<T>::linesReadUnitByUnit(const IFlow& flow, unsigned depth) {
    if (isExactly<FileIFlow>(flow) || isExactly<StringIFlow<T>>(flow)) return true;
    if (!isExactly<PushbackIFilter>(flow) && !isExactly<TextReader<T>>(flow)) return false;
    const IFlow* inner = static_cast<const PushbackIFilter&>(flow).innerFlow();
    // A chain deeper than 16 levels, or one that loops, answers false and takes the slow path.
    return inner != nullptr && depth < 16 && linesReadUnitByUnit(*inner, depth + 1);
}

// These explicit instantiations match the extern template declarations in the header.
template class TIFilter<char>;
template class TIFilter<unsigned short>;
template class TIFilter<ULong>;
template class TOFilter<char>;
template class TOFilter<unsigned short>;
template class TOFilter<ULong>;
template class PushbackIFilter<char>;
template class PushbackIFilter<unsigned short>;
template class PushbackIFilter<ULong>;

}  // namespace RUZ
