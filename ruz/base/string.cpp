#include "ruz/base/string.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif

namespace RUZ {
namespace {

// Under AddressSanitizer a kept object is poisoned, so that a use of a
// destroyed string is still caught.
void poison([[maybe_unused]] void* object) {
#ifdef ASAN_POISON_MEMORY_REGION
    ASAN_POISON_MEMORY_REGION(object, sizeof(String<char>));
#endif
}

void unpoison([[maybe_unused]] void* object) {
#ifdef ASAN_UNPOISON_MEMORY_REGION
    ASAN_UNPOISON_MEMORY_REGION(object, sizeof(String<char>));
#endif
}

// Every String has the size of String<char>.
constexpr std::size_t objectSize = sizeof(String<char>);
static_assert(sizeof(String<unsigned short>) == objectSize && sizeof(String<ULong>) == objectSize);

// The freed objects a thread keeps. It is trivially destructible, so that it
// can still be asked while the thread's other objects are destroyed; the
// thread's Emptier, set up by the thread's first allocation, hands its
// objects back when the thread ends and closes it, after which freed objects
// go straight to the heap.
struct FreedObjects : Object {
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
        while (freed.count > 0) {
            void* object = freed.objects[--freed.count];
            unpoison(object);
            ::operator delete(object);
        }
    }
};

void setEmptier() {
    thread_local Emptier emptier;
    freed.emptierSet = true;
}

}  // namespace

void* allocateStringObject(std::size_t size) {
    if (!freed.emptierSet) setEmptier();
    if (size != objectSize || freed.count == 0) return ::operator new(size);
    void* object = freed.objects[--freed.count];
    unpoison(object);
    return object;
}

void freeStringObject(void* object, std::size_t size) noexcept {
    if (size != objectSize || freed.count == FreedObjects::capacity || !freed.emptierSet || freed.closed) {
        ::operator delete(object);
        return;
    }
    poison(object);
    freed.objects[freed.count++] = object;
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
