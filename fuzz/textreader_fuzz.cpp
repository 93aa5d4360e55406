// Drives text readers with operations chosen by the input bytes and checks
// that a plain reader, a reader going through its virtual hooks and the
// plain model of the tests answer alike. The bytes choose the width, the
// input text (possibly repeated past a read-ahead block), how the inner flow
// cuts its blocks, where it fails, and the operations with their arguments.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "flow_test_support.h"
#include "ruz/base/textfilter.h"
#include "textreader_test_support.h"

namespace {

using namespace RUZ;
using namespace RUZ::flowtest;
using namespace RUZ::readertest;

// Numbers below a bound, taken from the input bytes; 0 once they run out.
class ByteSource {
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    unsigned operator()(unsigned bound) {
        unsigned value = next();
        if (bound > 256) value = value << 8 | next();
        if (bound > 65536) value = value << 8 | next();
        return bound == 0 ? 0 : value % bound;
    }
    bool exhausted() const { return used_ >= size_; }

private:
    unsigned next() { return used_ < size_ ? data_[used_++] : 0; }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t used_ = 0;
};

template <class T>
std::unique_ptr<ScriptedIFlow<T>> flowFor(const std::vector<T>& text, unsigned kind, unsigned seed,
                                          const std::vector<std::size_t>& faults) {
    std::unique_ptr<ScriptedIFlow<T>> flow;
    switch (kind) {
    case 0: flow = std::make_unique<ScriptedIFlow<T>>(text); break;
    case 1: flow = std::make_unique<ChunkedIFlow<T>>(text, seed, BlockEnd::ReturnsEmpty, 1 + seed % 9); break;
    case 2: flow = std::make_unique<ChunkedIFlow<T>>(text, seed, BlockEnd::RaisesEndOfFlow, 1 + seed % 9); break;
    default: flow = std::make_unique<ChunkedIFlow<T>>(text, seed, BlockEnd::RaisesEndOfFlowAtRandom, 1 + seed % 9); break;
    }
    flow->failAt(faults);
    return flow;
}

template <class T>
void check(bool same, const char* what, unsigned step, const Op<T>& op) {
    if (same) return;
    std::fprintf(stderr, "text readers differ: %s at operation %u of kind %d\n", what, step, static_cast<int>(op.kind));
    std::abort();
}

template <class T>
void run(ByteSource& pick) {
    std::vector<T> text = pickText<T>(pick, 40);
    static constexpr unsigned repeats[] = {1, 2, 50, 900};
    const unsigned times = text.empty() ? 1 : repeats[pick(4)];
    const std::vector<T> once = text;
    for (unsigned i = 1; i < times; ++i) text.insert(text.end(), once.begin(), once.end());
    const unsigned kind = pick(4);
    const unsigned seed = pick(256);
    std::vector<std::size_t> faults(pick(4));
    for (std::size_t& f : faults) f = pick(static_cast<unsigned>(text.size()) + 1);
    auto plainFlow = flowFor(text, kind, seed, faults);
    auto hookedFlow = flowFor(text, kind, seed, faults);
    TextReader<T> plain(plainFlow.get());
    HookedReader<T> hooked(hookedFlow.get());
    ModelReader<T> model(text);
    for (unsigned step = 0; step < 300 && !pick.exhausted(); ++step) {
        const Op<T> op = pickOp<T>(pick);
        const Outcome<T> seen = perform(plain, op);
        check(seen == expectedOf(model, op, seen), "plain reader and model", step, op);
        check(perform<T>(hooked, op) == seen, "hooked and plain reader", step, op);
        check(plainFlow->unitReads() == hookedFlow->unitReads(), "unit reads of the flows", step, op);
        check(plain.pushedBackCount() == hooked.pushedBackCount(), "waiting units", step, op);
        check(plain.pushBackCapacity() == hooked.pushBackCapacity(), "stack capacity", step, op);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteSource pick(data, size);
    switch (pick(3)) {
    case 0: run<char>(pick); break;
    case 1: run<unsigned short>(pick); break;
    default: run<ULong>(pick); break;
    }
    return 0;
}
