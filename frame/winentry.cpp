// The entry body of Windows GUI programs, called by the runtime's start-up
// code. A start-up or shut-down failure of a module does not keep the
// program's main function from running.

#include <windows.h>

#include "frame/modules.h"
#include "frame/program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show) {
    RUZ::startModules();
    RUZ::instanceHandle = instance;
    RUZ::previousInstanceHandle = previous;
    RUZ::commandLine = line;
    RUZ::showCommand = show;
    const int result = RUZ::programMain();
    RUZ::stopModules();
    return result;
}
