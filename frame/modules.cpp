#include "frame/modules.h"

namespace RUZ {

// Constant-initialised, so the table is empty before any module's static
// initializer fills its slot, whatever the order of initialisation.
ModuleCallback moduleTable[moduleSlotCount] = {};
bool modulesStarted = false;
bool modulesStopped = false;

namespace {

// Calls every filled slot in table order; false at the first failure.
bool callModules(bool start) {
    for (ModuleCallback callback : moduleTable)
        if (callback && !callback(start)) return false;
    return true;
}

}  // namespace

bool startModules() {
    if (modulesStarted) return true;
    if (!callModules(true)) return false;
    modulesStarted = true;
    return true;
}

bool stopModules() {
    if (!modulesStarted) return false;
    if (modulesStopped) return true;
    if (!callModules(false)) return false;
    modulesStopped = true;
    return true;
}

}  // namespace RUZ
