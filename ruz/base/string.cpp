#include "ruz/base/string.h"

namespace RUZ {
namespace {

// Every String has the size of String<char>.
constexpr std::size_t objectSize = sizeof(String<char>);
static_assert(sizeof(String<unsigned short>) == objectSize && sizeof(String<ULong>) == objectSize);

// The freed objects a thread keeps. It is trivially destructible, so that it
// can still be asked while the thread's other objects are destroyed; the
// thread's Emptier hands its objects back when the thread ends and closes
// it, after which freed objects go straight to the heap.
struct FreedObjects {
    static constexpr unsigned capacity = 32;
    void* objects[capacity];
    unsigned count;
    bool emptierSet;
    bool closed;
};

thread_local FreedObjects freed{};

struct Emptier : Object {
    Emptier() = default;
    Emptier(const Emptier&) = delete;
    Emptier& operator=(const Emptier&) = delete;
    ~Emptier() {
        freed.closed = true;
        while (freed.count > 0) ::operator delete(freed.objects[--freed.count]);
    }
};

void setEmptier() {
    thread_local Emptier emptier;
    freed.emptierSet = true;
}

}  // namespace

void* allocateStringObject(std::size_t size) {
    if (size == objectSize && freed.count > 0) return freed.objects[--freed.count];
    return ::operator new(size);
}

void freeStringObject(void* object, std::size_t size) noexcept {
    if (size == objectSize && freed.count < FreedObjects::capacity && !freed.closed) {
        if (!freed.emptierSet) setEmptier();
        freed.objects[freed.count++] = object;
        return;
    }
    ::operator delete(object);
}

template class StringPtr<char>;
template class StringPtr<unsigned short>;
template class StringPtr<ULong>;
template class SubString<char>;
template class SubString<unsigned short>;
template class SubString<ULong>;
template class String<char>;
template class String<unsigned short>;
template class String<ULong>;
template class SubStringIterator<char>;
template class SubStringIterator<unsigned short>;
template class SubStringIterator<ULong>;

}  // namespace RUZ
