#ifndef RUZ_FRAME_PROGRAM_H
#define RUZ_FRAME_PROGRAM_H

#ifdef _WIN32
#include <windows.h>
#endif

namespace RUZ {

// The program's main function. A program that links one of the frame's
// entries defines it (`int RUZ::programMain() { ... }`); the entry starts the
// library's modules, calls it, stops the modules and ends the process with
// the code it returns. The standard flows exist for the whole call.
//
// The entries are not part of the cccbase library, so that test programs and
// programs with an entry of their own link none: a program links exactly one
// of them on purpose (CMake targets cccbase_main for console programs and,
// on Windows, cccbase_winmain for GUI programs).
int programMain();

// The console entry's arguments, stored before the modules start: the
// argument count and the null-terminated argument vector. 0 and null in a
// program without the console entry.
extern int argumentCount;
extern char** argumentValues;

#ifdef _WIN32
// The values the GUI entry receives, stored after the modules have started
// and before the program's main function runs. The frame itself reads only
// the instance handle, with which it creates dialogs from the program's
// resources; the console entry sets it to the program's own module too.
extern HINSTANCE instanceHandle;
extern HINSTANCE previousInstanceHandle;
extern char* commandLine;
extern int showCommand;
#endif

}  // namespace RUZ

#endif
