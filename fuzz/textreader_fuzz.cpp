// Drives text readers with operations chosen by the input bytes and checks
// that a plain reader, a reader going through its virtual hooks and the
// plain model of the tests answer alike. The bytes choose the width, the
// input text (possibly repeated past a read-ahead block), the inner flow (a
// scripted one, and how it cuts its blocks and where it fails, or a string
// flow) and the operations with their arguments, among them getLine into a
// string and the flow base's readLine.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "flow_test_support.h"
#include "ruz/base/strflow.h"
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

// The inner flow of a reader: a scripted one that counts its unit reads and
// fails where planned, or the library's string flow, below which a line read
// of the reader goes on with the flow's own.
template <class T>
class Source : public Object {
public:
    Source(const std::vector<T>& text, unsigned kind, unsigned seed, const std::vector<std::size_t>& faults) {
        switch (kind) {
            case 0:
                scripted_ = std::make_unique<ScriptedIFlow<T>>(text);
                break;
            case 1:
                scripted_ = chunked(text, seed, BlockEnd::ReturnsEmpty);
                break;
            case 2:
                scripted_ = chunked(text, seed, BlockEnd::RaisesEndOfFlow);
                break;
            case 3:
                scripted_ = chunked(text, seed, BlockEnd::RaisesEndOfFlowAtRandom);
                break;
            default:
                string_ = std::make_unique<String<T>>(text.data(), static_cast<unsigned>(text.size()));
                stringFlow_ = std::make_unique<StringIFlow<T>>(string_.get());
                return;
        }
        scripted_->failAt(faults);
    }

    IFlow* flow() const { return scripted_ ? static_cast<IFlow*>(scripted_.get()) : stringFlow_.get(); }
    unsigned unitReads() const { return scripted_ ? scripted_->unitReads() : 0; }

private:
    static std::unique_ptr<ScriptedIFlow<T>> chunked(const std::vector<T>& text, unsigned seed,
                                                     BlockEnd end) {
        return std::make_unique<ChunkedIFlow<T>>(text, seed, end, 1 + seed % 9);
    }

    std::unique_ptr<ScriptedIFlow<T>> scripted_;
    std::unique_ptr<String<T>> string_;
    std::unique_ptr<StringIFlow<T>> stringFlow_;
};

template <class T>
void check(bool same, const char* what, unsigned step, const Op<T>& op) {
    if (same) return;
    std::fprintf(stderr, "text readers differ: %s at operation %u of kind %d\n", what, step,
                 static_cast<int>(op.kind));
    std::abort();
}

template <class T>
void run(ByteSource& pick) {
    std::vector<T> text = pickText<T>(pick, 40);
    static constexpr unsigned repeats[] = {1, 2, 50, 900};
    const unsigned times = text.empty() ? 1 : repeats[pick(4)];
    const std::vector<T> once = text;
    for (unsigned i = 1; i < times; ++i) text.insert(text.end(), once.begin(), once.end());
    const unsigned kind = pick(5);
    const unsigned seed = pick(256);
    std::vector<std::size_t> faults(pick(4));
    for (std::size_t& f : faults) f = pick(static_cast<unsigned>(text.size()) + 1);
    const Source<T> plainFlow(text, kind, seed, faults);
    const Source<T> hookedFlow(text, kind, seed, faults);
    TextReader<T> plain(plainFlow.flow());
    HookedReader<T> hooked(hookedFlow.flow());
    ModelReader<T> model(text);
    for (unsigned step = 0; step < 300 && !pick.exhausted(); ++step) {
        const Op<T> op = pickOp<T>(pick);
        const Outcome<T> seen = perform(plain, op);
        check(seen == expectedOf(model, op, seen), "plain reader and model", step, op);
        check(perform<T>(hooked, op) == seen, "hooked and plain reader", step, op);
        check(plainFlow.unitReads() == hookedFlow.unitReads(), "unit reads of the flows", step, op);
        check(plain.pushedBackCount() == hooked.pushedBackCount(), "waiting units", step, op);
        check(plain.pushBackCapacity() == hooked.pushBackCapacity(), "stack capacity", step, op);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteSource pick(data, size);
    switch (pick(3)) {
        case 0:
            run<char>(pick);
            break;
        case 1:
            run<unsigned short>(pick);
            break;
        default:
            run<ULong>(pick);
            break;
    }
    return 0;
}
