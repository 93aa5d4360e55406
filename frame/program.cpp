/*
 * Storage for the entries' values; zero or null until an entry sets them.
 */
#include "frame/program.h"

namespace RUZ {

int argumentCount = 0;
char** argumentValues = nullptr;

#ifdef _WIN32
HINSTANCE instanceHandle = nullptr;
HINSTANCE previousInstanceHandle = nullptr;
char* commandLine = nullptr;
int showCommand = 0;
#endif

}  // namespace RUZ
