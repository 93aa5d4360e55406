#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "flow_test_support.h"
#include "ruz/base/textfilter.h"
#include "textreader_test_support.h"

namespace RUZ {
namespace {

using namespace flowtest;
using namespace readertest;

// The inner flows the random runs read from, by seed: whole blocks, or
// short blocks ending each way a flow may end them; every third seed also
// plans a few failures at random places of the text.
template <class T>
std::unique_ptr<ScriptedIFlow<T>> flowFor(std::vector<T> text, unsigned seed) {
    std::vector<std::size_t> faults;
    if (seed % 3 == 0) {
        std::mt19937 random(seed);
        for (unsigned i = 1 + seed % 4; i > 0; --i)
            faults.push_back(std::uniform_int_distribution<std::size_t>(0, text.size())(random));
    }
    std::unique_ptr<ScriptedIFlow<T>> flow;
    switch (seed % 4) {
        case 0:
            flow = std::make_unique<ScriptedIFlow<T>>(std::move(text));
            break;
        case 1:
            flow = std::make_unique<ChunkedIFlow<T>>(std::move(text), seed, BlockEnd::ReturnsEmpty,
                                                     1 + seed % 13);
            break;
        case 2:
            flow = std::make_unique<ChunkedIFlow<T>>(std::move(text), seed, BlockEnd::RaisesEndOfFlow, 5);
            break;
        default:
            flow = std::make_unique<ChunkedIFlow<T>>(std::move(text), seed, BlockEnd::RaisesEndOfFlowAtRandom,
                                                     3);
            break;
    }
    flow->failAt(std::move(faults));
    return flow;
}

template <class T>
unsigned blockReadsOf(const ScriptedIFlow<T>& flow) {
    const auto* chunked = dynamic_cast<const ChunkedIFlow<T>*>(&flow);
    return chunked != nullptr ? chunked->blockReads() : 0;
}

// Runs one random sequence of operations on a plain reader, a reader that
// takes every unit through its hooks, and the model. All three must answer
// alike (an operation that met a failure of the flow must have taken
// nothing), and the two readers must make the same calls on their flows and
// keep the same stack.
template <class T>
void runRandomSequence(unsigned seed, unsigned maxText, unsigned operations) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto pick = [&random](unsigned bound) {
        return std::uniform_int_distribution<unsigned>(0, bound - 1)(random);
    };
    const std::vector<T> text = pickText<T>(pick, maxText);
    auto exactFlow = flowFor<T>(text, seed);
    auto hookedFlow = flowFor<T>(text, seed);
    TextReader<T> exact(exactFlow.get());
    HookedReader<T> hooked(hookedFlow.get());
    ModelReader<T> model(text);
    for (unsigned i = 0; i < operations; ++i) {
        const Op<T> o = pickOp<T>(pick);
        const Outcome<T> plain = perform(exact, o);
        const Outcome<T> viaHooks = perform<T>(hooked, o);
        const Outcome<T> expected = expectedOf(model, o, plain);
        ASSERT_EQ(plain, expected) << "operation " << i << " of kind " << static_cast<int>(o.kind);
        ASSERT_EQ(viaHooks, expected) << "operation " << i << " of kind " << static_cast<int>(o.kind);
        ASSERT_EQ(exactFlow->unitReads(), hookedFlow->unitReads()) << "operation " << i;
        ASSERT_EQ(blockReadsOf(*exactFlow), blockReadsOf(*hookedFlow)) << "operation " << i;
        ASSERT_EQ(exact.pushedBackCount(), hooked.pushedBackCount()) << "operation " << i;
        ASSERT_EQ(exact.pushBackCapacity(), hooked.pushBackCapacity()) << "operation " << i;
    }
}

template <class T>
class TextReaderModelTest : public ::testing::Test {};
TYPED_TEST_SUITE(TextReaderModelTest, UnitTypes);

TYPED_TEST(TextReaderModelTest, ShortTextsAnswerAsTheModel) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        runRandomSequence<TypeParam>(seed, 60, 60);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Texts longer than a block, so that refills happen in the middle of every
// kind of operation.
TYPED_TEST(TextReaderModelTest, TextsAcrossRefillsAnswerAsTheModel) {
    for (unsigned seed = 1001; seed <= 1008; ++seed) {
        runRandomSequence<TypeParam>(seed, 3 * TextReader<TypeParam>::readAheadCapacity, 300);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace RUZ
