#include "ruz/base/fileflow.h"

#if defined(__GLIBC__)
#include <sys/single_threaded.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ruz/base/exception.h"

namespace RUZ {

namespace {

[[noreturn]] void raiseFile(std::int32_t code, std::source_location at = std::source_location::current()) {
    raiseIO(SourceFile::fileflow, code, at);
}

// A runtime stream read as the runtime's own getc reads it, while this
// object holds the stream's lock: the bytes waiting in the stream's buffer
// are the next ones getc would hand out, and can be taken in stretches;
// next() is getc without the lock. Where the runtime's buffer cannot be
// reached, no byte waits and next() is fgetc itself.
class LockedInput : public Object {
public:
    LockedInput(const LockedInput&) = delete;
    LockedInput& operator=(const LockedInput&) = delete;

#if defined(__GLIBC__)
    // While the process has a single thread no other can take the stream,
    // and the runtime's own reads skip the lock then too.
    explicit LockedInput(std::FILE* f) : f_(f), locked_(!__libc_single_threaded) {
        if (locked_) flockfile(f);
    }
    ~LockedInput() {
        if (locked_) funlockfile(f_);
    }

    const char* waiting(std::size_t& n) const {
        n = f_->_IO_read_ptr < f_->_IO_read_end
                ? static_cast<std::size_t>(f_->_IO_read_end - f_->_IO_read_ptr)
                : 0;
        return f_->_IO_read_ptr;
    }
    void take(std::size_t n) { f_->_IO_read_ptr += n; }
    int next() { return getc_unlocked(f_); }
#elif defined(_WIN32) && !defined(_UCRT)
    explicit LockedInput(std::FILE* f) : f_(f) { _lock_file(f); }
    ~LockedInput() { _unlock_file(f_); }

    const char* waiting(std::size_t& n) const {
        n = f_->_cnt > 0 ? static_cast<std::size_t>(f_->_cnt) : 0;
        return f_->_ptr;
    }
    void take(std::size_t n) {
        f_->_ptr += n;
        f_->_cnt -= static_cast<int>(n);
    }
    int next() { return _getc_nolock(f_); }
#else
    explicit LockedInput(std::FILE* f) : f_(f) {}

    const char* waiting(std::size_t& n) const {
        n = 0;
        return nullptr;
    }
    void take(std::size_t) {}
    int next() { return std::fgetc(f_); }
#endif

private:
    std::FILE* f_;
#if defined(__GLIBC__)
    bool locked_;
#endif
};

// Takes a line read's units from the `bytes` bytes at `waiting`, whole units
// only (at least one). Units that are not aligned in the buffer are copied
// out a few at a time.
template <CodeUnit T>
LineStretch takeWaitingUnits(String<T>& s, const char* waiting, std::size_t bytes) {
    // The stream's buffer is far smaller; the bound keeps the count in range.
    const auto units = static_cast<unsigned>(std::min<std::size_t>(bytes / sizeof(T), 1u << 20));
    if constexpr (sizeof(T) == 1) {
        return takeLineStretch(s, waiting, units);
    } else {
        if (reinterpret_cast<std::uintptr_t>(waiting) % alignof(T) == 0)
            return takeLineStretch(s, reinterpret_cast<const T*>(waiting), units);
        T aligned[256];
        const unsigned n = std::min(units, 256u);
        std::memcpy(aligned, waiting, n * sizeof(T));
        return takeLineStretch(s, aligned, n);
    }
}

}  // namespace

void FileHandle::lend(std::FILE* f) {
    if (!attached_) close();
    handle_ = f;
    attached_ = true;
}

bool FileHandle::open(const char* path, const char* mode) {
    close();
    handle_ = std::fopen(path, mode);
    attached_ = false;
    return handle_ != nullptr;
}

bool FileHandle::close() {
    if (handle_ == nullptr) return false;
    const bool closed = attached_ || std::fclose(handle_) == 0;
    handle_ = nullptr;
    return closed;
}

bool FileHandle::seekToStart() { return std::fseek(handle_, 0, SEEK_SET) == 0; }

// The reads of a file input flow, for each width.
struct FileIFlow::Impl {
    // Bytes come one at a time so that a unit cut short by the end of the file
    // raises EndOfFlow; its bytes already read are lost.
    template <CodeUnit T>
    static T readByBytes(FileIFlow& f) {
        if (!f.isOpen()) raiseFile(IOException::NotOpen);
        unsigned char bytes[sizeof(T)];
        for (unsigned char& b : bytes) {
            const int c = std::fgetc(f.handle_.get());
            if (c == EOF) raiseFile(IOException::EndOfFlow);
            b = static_cast<unsigned char>(c);
        }
        T u;
        std::memcpy(&u, bytes, sizeof u);
        f.setAtStart(false);
        return u;
    }

    template <CodeUnit T>
    static void readBlockOf(FileIFlow& f, unsigned n, T* dest, unsigned& got) {
        if (!f.isOpen()) raiseFile(IOException::NotOpen);
        got = static_cast<unsigned>(std::fread(dest, sizeof(T), n, f.handle_.get()));
        if (got != n) raiseFile(std::feof(f.handle_.get()) ? IOException::EndOfFlow : IOException::IoError);
        f.setAtStart(false);
    }

    // The unit-by-unit line read of the flow base gets each unit from fgetc,
    // which takes the stream's lock and hands out the next byte of its buffer,
    // refilling it when empty. Holding the lock for the whole line, this takes
    // the same bytes in the same order, the buffered ones in stretches, and
    // stops after the same unit; a unit cut short by the end of the file is
    // lost here as there.
    template <CodeUnit T>
    static bool readLineOf(FileIFlow& f, String<T>& s, bool append) {
        if (!isExactly<FileIFlow>(f) || !f.handle_.isOpen()) return f.IFlow::readLine(s, append);
        if (!append) s.clear();
        LockedInput in(f.handle_.get());
        for (;;) {
            std::size_t bytes = 0;
            const char* waiting = in.waiting(bytes);
            if (bytes >= sizeof(T)) {
                const LineStretch taken = takeWaitingUnits(s, waiting, bytes);
                in.take(taken.consumed * sizeof(T));
                f.setAtStart(false);
                if (taken.ended) return false;
                continue;
            }
            unsigned char unitBytes[sizeof(T)];
            for (unsigned char& b : unitBytes) {
                const int c = in.next();
                if (c == EOF) return true;
                b = static_cast<unsigned char>(c);
            }
            T u;
            std::memcpy(&u, unitBytes, sizeof u);
            f.setAtStart(false);
            if (u == T(0)) return false;
            s.append(u);
            if (u == T(10)) return false;
        }
    }
};

// The writes of a file output flow, for each width.
struct FileOFlow::Impl {
    static bool openWithMode(FileOFlow& f, const char* path, const char* mode) {
        if (!f.handle_.open(path, mode)) return false;
        f.setAtStart(true);
        return true;
    }

    template <CodeUnit T>
    static void writeOne(FileOFlow& f, T u) {
        if (!f.isOpen()) raiseFile(IOException::NotOpen);
        if (std::fwrite(&u, sizeof u, 1, f.handle_.get()) != 1) raiseFile(IOException::WriteFailed);
        f.setAtStart(false);
    }

    template <CodeUnit T>
    static void writeBlockOf(FileOFlow& f, unsigned n, const T* src, unsigned& done) {
        if (!f.isOpen()) raiseFile(IOException::NotOpen);
        done = static_cast<unsigned>(std::fwrite(src, sizeof(T), n, f.handle_.get()));
        if (done != n) raiseFile(IOException::WriteFailed);
        f.setAtStart(false);
    }
};

FileIFlow::~FileIFlow() { handle_.close(); }

bool FileIFlow::close() { return handle_.close(); }

bool FileIFlow::isOpen() const { return handle_.isOpen(); }

bool FileIFlow::rewind() {
    if (!isOpen() || !handle_.seekToStart()) return false;
    return IFlow::rewind();
}

char FileIFlow::read8() { return Impl::readByBytes<char>(*this); }
unsigned short FileIFlow::read16() { return Impl::readByBytes<unsigned short>(*this); }
ULong FileIFlow::read32() { return Impl::readByBytes<ULong>(*this); }

void FileIFlow::readBlock8(unsigned n, char* dest, unsigned& got) { Impl::readBlockOf(*this, n, dest, got); }

void FileIFlow::readBlock16(unsigned n, unsigned short* dest, unsigned& got) {
    Impl::readBlockOf(*this, n, dest, got);
}

void FileIFlow::readBlock32(unsigned n, ULong* dest, unsigned& got) {
    Impl::readBlockOf(*this, n, dest, got);
}

bool FileIFlow::readLine(String<ULong>& s, bool append) { return Impl::readLineOf(*this, s, append); }
bool FileIFlow::readLine(String<unsigned short>& s, bool append) {
    return Impl::readLineOf(*this, s, append);
}
bool FileIFlow::readLine(String<char>& s, bool append) { return Impl::readLineOf(*this, s, append); }

void FileIFlow::attach(std::FILE* f) {
    handle_.lend(f);
    setAtStart(false);
}

bool FileIFlow::open(const char* path) {
    if (!handle_.open(path, "rb")) return false;
    setAtStart(true);
    return true;
}

FileOFlow::~FileOFlow() { handle_.close(); }

bool FileOFlow::close() { return handle_.close(); }

bool FileOFlow::isOpen() const { return handle_.isOpen(); }

bool FileOFlow::rewind() {
    if (!isOpen() || !handle_.seekToStart()) return false;
    return OFlow::rewind();
}

void FileOFlow::flush() {
    if (!isOpen()) raiseFile(IOException::NotOpen);
    if (std::fflush(handle_.get()) != 0) raiseFile(IOException::IoError);
}

void FileOFlow::write8(char u) { Impl::writeOne(*this, u); }
void FileOFlow::write16(unsigned short u) { Impl::writeOne(*this, u); }
void FileOFlow::write32(ULong u) { Impl::writeOne(*this, u); }

void FileOFlow::writeBlock8(unsigned n, const char* src, unsigned& done) {
    Impl::writeBlockOf(*this, n, src, done);
}

void FileOFlow::writeBlock16(unsigned n, const unsigned short* src, unsigned& done) {
    Impl::writeBlockOf(*this, n, src, done);
}

void FileOFlow::writeBlock32(unsigned n, const ULong* src, unsigned& done) {
    Impl::writeBlockOf(*this, n, src, done);
}

void FileOFlow::attach(std::FILE* f) {
    handle_.lend(f);
    setAtStart(false);
}

bool FileOFlow::open(const char* path) { return Impl::openWithMode(*this, path, "wb"); }

bool FileOFlow::openForAppend(const char* path) { return Impl::openWithMode(*this, path, "ab"); }

}  // namespace RUZ
