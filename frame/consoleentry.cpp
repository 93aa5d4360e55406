// The entry of console programs: the library's modules run around the
// program's main function, as in the GUI entry.

#include "frame/modules.h"
#include "frame/program.h"

int main(int argc, char** argv) {
    RUZ::argumentCount = argc;
    RUZ::argumentValues = argv;
#ifdef _WIN32
    RUZ::instanceHandle = GetModuleHandleA(nullptr);
#endif
    RUZ::startModules();
    const int result = RUZ::programMain();
    RUZ::stopModules();
    return result;
}
