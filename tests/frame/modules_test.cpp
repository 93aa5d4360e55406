/*
 * Tests the module table, a fixed array of moduleSlotCount callbacks. startModules calls them with
 * true from slot 0 upwards and stopModules calls them with false in the same order, guarded by
 * modulesStarted and modulesStopped. The fixture saves, blanks and afterwards restores the
 * process's real table and flags. `fill` places recordingModule instances in chosen slots; each
 * logs its call and answers from startAnswers or stopAnswers. A last test checks that a static
 * ModuleRegistration fills its slot before main.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "frame/modules.h"

namespace RUZ {
namespace {

// One call of a module callback: its slot and whether it was asked to start.
struct Call {
    std::size_t slot;
    bool start;
    bool operator==(const Call&) const = default;
};

std::vector<Call> calls;
std::array<bool, moduleSlotCount> startAnswers;
std::array<bool, moduleSlotCount> stopAnswers;

// A callback receives only the bool, so each slot gets its own instantiation with the slot baked
// in as a template argument.
template <std::size_t slot>
bool recordingModule(bool start) {
    calls.push_back({slot, start});
    return start ? startAnswers[slot] : stopAnswers[slot];
}

// Each of the six recorders has its slot number at its own index, so fill can copy recorders[slot]
// into moduleTable[slot].
constexpr ModuleCallback recorders[moduleSlotCount] = {recordingModule<0>, recordingModule<1>,
                                                       recordingModule<2>, recordingModule<3>,
                                                       recordingModule<4>, recordingModule<5>};

// Each test starts from an empty, never started table; the process's own
// table and flags come back afterwards.
class ModuleTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The real table already holds static registrations, such as slot 4 below, so it must be
        // saved before it is blanked.
        std::copy(std::begin(moduleTable), std::end(moduleTable), saved.begin());
        savedStarted = modulesStarted;
        savedStopped = modulesStopped;
        std::fill(std::begin(moduleTable), std::end(moduleTable), nullptr);
        modulesStarted = modulesStopped = false;
        calls.clear();
        startAnswers.fill(true);
        stopAnswers.fill(true);
    }

    void TearDown() override {
        std::copy(saved.begin(), saved.end(), std::begin(moduleTable));
        modulesStarted = savedStarted;
        modulesStopped = savedStopped;
    }

    static void fill(std::initializer_list<std::size_t> slots) {
        for (std::size_t slot : slots) moduleTable[slot] = recorders[slot];
    }

    std::array<ModuleCallback, moduleSlotCount> saved{};
    bool savedStarted = false;
    bool savedStopped = false;
};

TEST_F(ModuleTable, FirstSlotAloneStartsOnceAndStopsOnce) {
    fill({standardFlowsSlot});
    EXPECT_TRUE(startModules());
    EXPECT_EQ(calls, (std::vector<Call>{{0, true}}));
    EXPECT_TRUE(modulesStarted);
    EXPECT_FALSE(modulesStopped);

    // Once modulesStarted is set, a repeated start-up answers true without calling anything.
    EXPECT_TRUE(startModules());
    EXPECT_EQ(calls.size(), 1u) << "a second start-up calls nothing";

    EXPECT_TRUE(stopModules());
    EXPECT_EQ(calls, (std::vector<Call>{{0, true}, {0, false}}));
    EXPECT_TRUE(modulesStopped);

    EXPECT_TRUE(stopModules());
    EXPECT_EQ(calls.size(), 2u) << "a second shut-down calls nothing";
}

TEST_F(ModuleTable, EverySlotStartsAndStopsFirstToLast) {
    fill({0, 1, 2, 3, 4, 5});
    ASSERT_TRUE(startModules());
    ASSERT_TRUE(stopModules());
    std::vector<Call> expected;
    for (bool start : {true, false})
        for (std::size_t slot = 0; slot < moduleSlotCount; ++slot) expected.push_back({slot, start});
    EXPECT_EQ(calls, expected);
}

TEST_F(ModuleTable, EmptySlotsAreSkipped) {
    fill({1, 4});
    ASSERT_TRUE(startModules());
    ASSERT_TRUE(stopModules());
    EXPECT_EQ(calls, (std::vector<Call>{{1, true}, {4, true}, {1, false}, {4, false}}));
}

TEST_F(ModuleTable, EmptyTableStartsAndStops) {
    EXPECT_TRUE(startModules());
    EXPECT_TRUE(modulesStarted);
    EXPECT_TRUE(stopModules());
    EXPECT_TRUE(modulesStopped);
}

// Without a successful start-up, shut-down answers false and leaves modulesStopped clear.
TEST_F(ModuleTable, ShutDownBeforeStartUpCallsNothing) {
    fill({0, 3});
    EXPECT_FALSE(stopModules());
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(modulesStopped);
}

TEST_F(ModuleTable, FailedStartUpEndsAtItsSlotAndLeavesNothingToStop) {
    fill({0, 2, 5});
    startAnswers[2] = false;
    EXPECT_FALSE(startModules());
    // Slot 5 is never called because start-up ends at the first false answer.
    EXPECT_EQ(calls, (std::vector<Call>{{0, true}, {2, true}})) << "later slots are not called";
    EXPECT_FALSE(modulesStarted);

    calls.clear();
    EXPECT_FALSE(stopModules());
    EXPECT_TRUE(calls.empty()) << "shut-down of a table that did not start calls no callback";
    EXPECT_FALSE(modulesStopped);
}

TEST_F(ModuleTable, StartUpAfterAFailureBeginsAgainAtTheFirstSlot) {
    fill({0, 2});
    startAnswers[2] = false;
    ASSERT_FALSE(startModules());
    startAnswers[2] = true;
    calls.clear();
    EXPECT_TRUE(startModules());
    // Retrying calls slot 0 a second time: nothing records that it started before.
    EXPECT_EQ(calls, (std::vector<Call>{{0, true}, {2, true}}));
    EXPECT_TRUE(modulesStarted);
}

TEST_F(ModuleTable, FailedShutDownEndsAtItsSlotAndMayBeRepeated) {
    fill({1, 3, 4});
    ASSERT_TRUE(startModules());
    stopAnswers[3] = false;
    calls.clear();
    EXPECT_FALSE(stopModules());
    // Slot 4 is skipped after slot 3 answers false. modulesStarted stays set, which is what allows
    // shut-down to run again.
    EXPECT_EQ(calls, (std::vector<Call>{{1, false}, {3, false}}));
    EXPECT_FALSE(modulesStopped);
    EXPECT_TRUE(modulesStarted);

    stopAnswers[3] = true;
    calls.clear();
    EXPECT_TRUE(stopModules());
    // The repeat starts again from slot 1, so slot 1 is asked to stop twice in all.
    EXPECT_EQ(calls, (std::vector<Call>{{1, false}, {3, false}, {4, false}}));
    EXPECT_TRUE(modulesStopped);
}

// A module fills its slot from a static initializer, before any test runs.
bool registeredModule(bool) { return true; }
// This is constructed during static initialization, so it fills the real table before any test
// runs.
const ModuleRegistration<4> registration(registeredModule);

// This test does not use the fixture, so it sees the process's real table. It checks that only
// slot 4 holds registeredModule.
TEST(ModuleRegistration, FillsItsSlotBeforeTheProgramRuns) {
    EXPECT_EQ(moduleTable[4], registeredModule);
    for (std::size_t slot : {0, 1, 2, 3, 5})
        EXPECT_NE(moduleTable[slot], registeredModule) << "slot " << slot;
}

}  // namespace
}  // namespace RUZ
