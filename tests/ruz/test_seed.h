#ifndef RUZ_TESTS_TEST_SEED_H
#define RUZ_TESTS_TEST_SEED_H

#include <cstdlib>
#include <iostream>
#include <random>

namespace RUZ::testseed {

// The seed of the randomised tests of this run: RUZ_TEST_SEED when it is
// set, which repeats an earlier run, else a new one.
inline unsigned testSeed() {
    static const unsigned seed = [] {
        if (const char* fixed = std::getenv("RUZ_TEST_SEED"))
            return static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
        return std::random_device{}();
    }();
    return seed;
}

// The seed, printed so that a failing run can be repeated.
inline unsigned announcedTestSeed() {
    std::cout << "seed " << testSeed() << " (set RUZ_TEST_SEED to repeat)\n";
    return testSeed();
}

}  // namespace RUZ::testseed

#endif
