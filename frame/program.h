#ifndef RUZ_FRAME_PROGRAM_H
#define RUZ_FRAME_PROGRAM_H

#ifdef _WIN32
#include <windows.h>
#endif

namespace RUZ {

/// The program's main function.
///
/// A program that links one of the frame's entries defines it
/// (`int RUZ::programMain() { ... }`); the entry starts the library's
/// modules, calls it, stops the modules and ends the process with the code
/// it returns. The standard flows exist for the whole call.
///
/// The entries are not part of the cccbase library, so that test programs and
/// programs with an entry of their own link none: a program links exactly one
/// of them on purpose (CMake targets cccbase_main for console programs and,
/// on Windows, cccbase_winmain for GUI programs).
/// @return the process's exit code.
int programMain();

/// The console entry's argument count, stored before the modules start; 0 in
/// a program without the console entry.
extern int argumentCount;
/// The console entry's null-terminated argument vector, stored before the
/// modules start; null in a program without the console entry.
extern char** argumentValues;

#ifdef _WIN32
/// @name The values the GUI entry receives
/// Stored after the modules have started and before the program's main
/// function runs. The frame itself reads only the instance handle, with
/// which it creates dialogs from the program's resources; the console entry
/// sets it to the program's own module too.
///@{
extern HINSTANCE instanceHandle;          ///< The program's instance handle.
extern HINSTANCE previousInstanceHandle;  ///< The previous-instance handle (always null on Win32).
extern char* commandLine;                 ///< The command line after the program name.
extern int showCommand;                   ///< How the main window is to be shown (SW_...).
///@}
#endif

}  // namespace RUZ

#endif
