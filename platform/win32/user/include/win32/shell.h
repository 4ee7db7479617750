// The shell: opening a URL in the user's browser or a file with its
// application (always as separate arguments, never a shell line), and the
// recorded _spawnl and HtmlHelp.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/types.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
#define P_WAIT 0
#define P_NOWAIT 1

// WinHelp commands.
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_FINDER 0x000B
#define HH_DISPLAY_TOPIC 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_HELP_CONTEXT 0x000F
#define HH_CLOSE_ALL 0x0012

// "open" (or null) of a URL starts the browser named by the registry value
// HKEY_CLASSES_ROOT\http\shell\open\command ("%1" is the URL), else xdg-open;
// of a file, xdg-open with its host path. Answers a value above 32 on success,
// SE_ERR_NOASSOC for other verbs, SE_ERR_FNF for a missing file.
HINSTANCE ShellExecute(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);
inline HINSTANCE ShellExecuteA(HWND h, LPCSTR o, LPCSTR f, LPCSTR p, LPCSTR d, INT s) {
  return ShellExecute(h, o, f, p, d, s);
}
// Recorded with its arguments (up to the null one); answers a process id for
// P_NOWAIT, 0 for P_WAIT.
intptr_t _spawnl(int mode, const char* path, const char* arg0, ...);
// Recorded; answers null (no help window).
HWND HtmlHelp(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);
inline HWND HtmlHelpA(HWND c, LPCSTR f, UINT cmd, DWORD_PTR d) { return HtmlHelp(c, f, cmd, d); }

namespace win32 {

// Starts a program with argv (argv[0] is looked up in PATH); the default runs
// it detached. Tests set their own to see what would start.
using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
void SetLauncher(Launcher launcher);  // null: the default again
// Splits a command line the Windows way: blanks separate, quotes group.
std::vector<std::string> SplitCommandLine(const std::string& line);

struct SpawnRecord {
  int mode;
  std::string path;
  std::vector<std::string> args;
};
std::vector<SpawnRecord> Spawns();
struct HelpRecord {
  HWND caller;
  std::string file;
  UINT command;
  DWORD_PTR data;
};
std::vector<HelpRecord> HelpCalls();

}  // namespace win32
