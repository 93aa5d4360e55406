#ifndef RUZ_FRAME_MODULES_H
#define RUZ_FRAME_MODULES_H

#include <cstddef>

namespace RUZ {

/// A module's start-up and shut-down callback: called with true to start and
/// with false to stop; answers whether that succeeded.
using ModuleCallback = bool (*)(bool start);

/// The number of slots of the module table.
///
/// The module table: six slots, started first to last and stopped in the same
/// order. A slot belongs to one module for the whole build and is filled by a
/// static initializer of that module (see ModuleRegistration), so every slot
/// is set before the program's entry runs.
inline constexpr std::size_t moduleSlotCount = 6;

/// The slot of the standard-flows module.
///
/// The slots the library's own modules occupy; the other five are free.
inline constexpr std::size_t standardFlowsSlot = 0;

/// The module table: a callback or null in each slot.
extern ModuleCallback moduleTable[moduleSlotCount];

/// Set once start-up has run through every slot.
extern bool modulesStarted;
/// Set once shut-down has run through every slot.
extern bool modulesStopped;

/// Calls every filled slot with true, once per process. Stops at the first
/// callback that answers false and answers false, leaving the table not
/// started; answers true once every slot has started, and true without calling
/// anything when it already has.
bool startModules();

/// Calls every filled slot with false, once, after a full start-up. Answers
/// false without calling anything when the table was not started; stops at the
/// first callback that answers false and answers false, leaving the table not
/// stopped; answers true once every slot has stopped, and true without calling
/// anything when it already has.
bool stopModules();

/// Fills slot `slot` with a module's callback when the static object is
/// initialised.
///
/// A module defines one such object in the same source file as the names that
/// programs use, so that linking the static library pulls the registration in
/// exactly when a program uses the module:
///
///     static const ModuleRegistration<standardFlowsSlot> registration(standardFlowsModule);
///
/// @tparam slot the slot, below moduleSlotCount.
template <std::size_t slot>
class ModuleRegistration {
    static_assert(slot < moduleSlotCount, "the module table has six slots");

public:
    /// Puts `callback` into the slot.
    explicit ModuleRegistration(ModuleCallback callback) noexcept { moduleTable[slot] = callback; }
};

}  // namespace RUZ

#endif
