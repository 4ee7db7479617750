// Libraries: built-in stand-in "DLLs" that other parts of the layer register,
// and our own shared libraries over dlopen.
//
// How a name is found (LoadLibraryA, GetModuleHandleA):
// 1. A built-in library whose name matches the last component of the name,
//    without regard to case, with or without ".dll".
// 2. A name with a drive or a folder is a Windows path (Z: is the host root):
//    the file itself, else in its folder "lib<stem>.so" or "<stem>.so"
//    (stem: the file name without extension, lower case).
// 3. A bare name is looked for, with the same three forms, in the
//    executable's folder, then in its "../lib" folder.
// Files match without regard to case.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

// void (*)() so that casts to the real function type stay warning-free.
typedef void (*FARPROC)();

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define ERROR_BAD_EXE_FORMAT 193L

namespace win32 {

// One export of a built-in library.
struct BuiltinFunction {
  template <class F>
  BuiltinFunction(const char* n, F* f) : name(n), address(reinterpret_cast<void*>(f)) {}
  std::string name;
  void* address;
};

// Adds (or replaces the exports of) a built-in library. A system library is
// loaded from the start, as the Windows ones a program links to are:
// GetModuleHandleA finds it without LoadLibraryA.
void RegisterBuiltinLibrary(const std::string& name, const std::vector<BuiltinFunction>& functions,
                            bool systemLibrary = false);
// Test hooks: an absent function answers null from GetProcAddress; an absent
// library cannot be loaded or found, and its loaded handles export nothing.
void SetBuiltinFunctionAbsent(const std::string& library, const std::string& function, bool absent);
void SetBuiltinLibraryAbsent(const std::string& library, bool absent);
// Clears every absence set by the hooks above.
void ResetBuiltinAbsence();

// Number of loads not yet freed of a loaded module; 0 for an unknown handle.
int ModuleLoadCount(HMODULE module);
// Host path a shared-library module was loaded from; empty for built-ins.
std::string ModuleHostPath(HMODULE module);
// dlerror() text of the last failed shared-library load of this thread.
std::string LastLibraryError();

}  // namespace win32

// Loads a library (see above) and counts the load; null with
// ERROR_MOD_NOT_FOUND, or ERROR_BAD_EXE_FORMAT when the file is no library.
HMODULE LoadLibraryA(LPCSTR name);
// As LoadLibraryA; flags 0, DONT_RESOLVE_DLL_REFERENCES and
// LOAD_WITH_ALTERED_SEARCH_PATH (the library's folder is searched anyway);
// others and a file handle answer null with ERROR_INVALID_PARAMETER.
HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags);
// Counts a load off; the last one unloads. FALSE with ERROR_INVALID_HANDLE
// for a module that is not loaded.
BOOL FreeLibrary(HMODULE module);
// A loaded module by name without counting a load; null: the program.
// Null with ERROR_MOD_NOT_FOUND when it is not loaded.
HMODULE GetModuleHandleA(LPCSTR name);
// An export by name; null with ERROR_PROC_NOT_FOUND (also for ordinals), or
// ERROR_INVALID_HANDLE for a module that is not loaded.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Windows path of a module: the program is "C:\<module>.exe", a shared library
// its path through the drive table, a built-in "C:\Windows\System32\<name>".
// Truncated (terminated) to size with ERROR_INSUFFICIENT_BUFFER, answering
// size; else the length. 0 with ERROR_MOD_NOT_FOUND for an unknown module.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buf, DWORD size);
