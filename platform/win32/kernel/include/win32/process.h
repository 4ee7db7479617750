// The process: start-up (home folder, command line, module name), priority
// class, exit and the start-up information.
#pragma once

#include <string>
#include <vector>

#include "win32/thread.h"  // STILL_ACTIVE
#include "win32/types.h"

#define NORMAL_PRIORITY_CLASS 0x00000020
#define IDLE_PRIORITY_CLASS 0x00000040
#define HIGH_PRIORITY_CLASS 0x00000080
#define REALTIME_PRIORITY_CLASS 0x00000100
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000

#define STARTF_USESHOWWINDOW 0x00000001

#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;

namespace win32 {

// Starts the process: InitHome (which takes --home out of argv), then records
// the module name ("quorvane": the program is "C:\quorvane.exe") and the
// remaining arguments for GetCommandLineA and Arguments(). False with *error
// when the home folder cannot be made.
bool InitProcess(int* argc, char** argv, const char* moduleName, std::string* error);
// Records a module name and arguments without touching the home (tests).
void SetProcessArguments(const char* moduleName, const std::vector<std::string>& args);

// __argv of the process: [0] is the program's Windows path, then the
// arguments as given.
const std::vector<std::string>& Arguments();
// The same as a null-terminated char* array (valid until the next Init).
char** ArgumentVector();
// The module name given at start (or the executable's name).
std::string ModuleName();
// Windows path of the program: "C:\<module>.exe".
std::string ModulePath();
// One command line of the arguments, quoted the Windows way: an argument with
// blanks or quotes (or empty) in quotes, with backslashes before a quote doubled.
std::string QuoteCommandLine(const std::vector<std::string>& args);

}  // namespace win32

// The command line, e.g. "C:\quorvane.exe" /w.
LPSTR GetCommandLineA();
// Recorded; the class of the current process is answered by GetPriorityClass.
// Nothing is really rescheduled. FALSE with ERROR_INVALID_PARAMETER for an
// unknown class, ERROR_INVALID_HANDLE for another process.
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
// NORMAL_PRIORITY_CLASS until set; 0 with ERROR_INVALID_HANDLE for another process.
DWORD GetPriorityClass(HANDLE process);
// Flushes stdio and ends the process with code, without running destructors
// (other threads may still run, as on Windows).
[[noreturn]] void ExitProcess(UINT code);
// A window shown in the default way, no standard handles.
void GetStartupInfoA(LPSTARTUPINFOA info);
// A handle (CloseHandle) on the process with the id, one that ended but was
// not yet reaped included; NULL with ERROR_INVALID_PARAMETER when there is none.
// Processes of other users count: the access asked for is not checked.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
// STILL_ACTIVE while the process runs; once it has ended, its exit code when
// it is a child of this process, else 0. FALSE with ERROR_INVALID_HANDLE for
// anything but a process handle (GetCurrentProcess() included: always STILL_ACTIVE).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD code);
