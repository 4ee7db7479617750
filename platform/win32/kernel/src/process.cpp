/*
 * Keeps the program's Windows-style identity (module name, arguments, command line) and answers
 * process calls on top of POSIX. InitProcess or SetProcessArguments fills one shared state through
 * Record; the getters go through Ready, which builds a default state if nothing was set. That
 * state is guarded by g_mutex, while the priority class is a separate atomic. Other processes are
 * known by pid alone, wrapped in a kernel object behind a handle.
 */
#include "win32/process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "win32/handle.h"
#include "win32/home.h"
#include "win32/thread.h"

namespace win32 {
namespace {

struct ProcessState {
  bool set = false;
  std::string module;
  std::vector<std::string> args;  // [0] is the program path
  // Points into the strings of args and ends with a null pointer, so it must be rebuilt whenever
  // args changes.
  std::vector<char*> argv;
  std::string commandLine;
};

std::mutex g_mutex;
ProcessState& State() {
  static ProcessState state;
  return state;
}
std::atomic<DWORD> g_priority{NORMAL_PRIORITY_CLASS};

// Takes the file name without its last extension: a link to /opt/app/demo.bin gives "demo". If the
// link can't be read, the name is "program".
std::string ExecutableStem() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("program") : exe.stem().string();
}

void Record(ProcessState* st, const std::string& module, const std::vector<std::string>& args) {
  st->set = true;
  st->module = module;
  st->args.clear();
  st->args.push_back("C:\\" + module + ".exe");
  st->args.insert(st->args.end(), args.begin(), args.end());
  st->argv.clear();
  // Runs only after args is complete, since growing the vector could move the strings and leave
  // these pointers dangling.
  for (auto& a : st->args) st->argv.push_back(a.data());
  st->argv.push_back(nullptr);
  st->commandLine = QuoteCommandLine(st->args);
}

// The caller must hold g_mutex, because the first call may write the state.
ProcessState& Ready() {
  ProcessState& st = State();
  if (!st.set) Record(&st, ExecutableStem(), {});
  return st;
}

class ProcessObject final : public KernelObject {
 public:
  explicit ProcessObject(pid_t id) : pid(id) {}
  const pid_t pid;
};

// Signal 0 delivers nothing and only tests the pid. EPERM still means the process exists, but
// belongs to someone else.
bool Exists(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// An ended process stays in the table as a zombie until its parent reaps it.
bool Running(pid_t pid) {
  if (!Exists(pid)) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The name in parentheses may itself contain spaces or ')', so the search starts from the end.
  // In "42 (a) b) Z 1" the last ')' is followed by a space and then the state, Z.
  size_t close = line.rfind(')');
  char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 'R';
  return state != 'Z' && state != 'X';
}

bool NeedsQuotes(const std::string& a) {
  return a.empty() || a.find_first_of(" \t\n\v\"") != std::string::npos;
}

}  // namespace

std::string QuoteCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i) line.push_back(' ');
    // The program path is always quoted, as the shell starts it.
    if (i > 0 && !NeedsQuotes(a)) {
      line += a;
      continue;
    }
    line.push_back('"');
    size_t slashes = 0;
    for (char c : a) {
      if (c == '\\') {
        ++slashes;
        continue;
      }
      // Backslashes before a quote are doubled and the quote escaped.
      line.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
      slashes = 0;
      line.push_back(c);
    }
    line.append(slashes * 2, '\\');  // they precede the closing quote
    line.push_back('"');
  }
  return line;
}

bool InitProcess(int* argc, char** argv, const char* moduleName, std::string* error) {
  if (!InitHome(argc, argv, error)) return false;
  std::vector<std::string> args;
  if (argc && argv)
    for (int i = 1; i < *argc; ++i) args.emplace_back(argv[i]);
  SetProcessArguments(moduleName, args);
  return true;
}

void SetProcessArguments(const char* moduleName, const std::vector<std::string>& args) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Record(&State(), moduleName && *moduleName ? moduleName : ExecutableStem(), args);
}

const std::vector<std::string>& Arguments() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Ready().args;
}

char** ArgumentVector() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Ready().argv.data();
}

std::string ModuleName() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Ready().module;
}

std::string ModulePath() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Ready().args[0];
}

}  // namespace win32

LPSTR GetCommandLineA() {
  std::lock_guard<std::mutex> lock(win32::g_mutex);
  return win32::Ready().commandLine.data();
}

// Accepts only the current process and a known class. The value is just remembered for
// GetPriorityClass; the host's scheduling is not touched.
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass) {
  if (process != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  switch (priorityClass) {
    case IDLE_PRIORITY_CLASS:
    case BELOW_NORMAL_PRIORITY_CLASS:
    case NORMAL_PRIORITY_CLASS:
    case ABOVE_NORMAL_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS:
      win32::g_priority.store(priorityClass);
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

DWORD GetPriorityClass(HANDLE process) {
  if (process != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return win32::g_priority.load();
}

void ExitProcess(UINT code) {
  // _exit skips the stdio flush and exit handlers, so buffered output would be lost without this.
  std::fflush(nullptr);
  _exit(static_cast<int>(code));
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  const auto pid = static_cast<pid_t>(processId);
  // Zero and negative pids address process groups in kill, so they are refused before Exists is
  // asked.
  if (pid <= 0 || !win32::Exists(pid)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win32::NewHandle(std::make_shared<win32::ProcessObject>(pid));
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD code) {
  if (!code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (process == GetCurrentProcess()) {
    *code = STILL_ACTIVE;
    return TRUE;
  }
  auto p = win32::LookupHandleAs<win32::ProcessObject>(process);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (win32::Running(p->pid)) {
    *code = STILL_ACTIVE;
    return TRUE;
  }
  // A child's status is read without reaping it: whoever waits for it still can.
  siginfo_t info{};
  *code = 0;
  // This succeeds only for a child of this process; for others the code stays 0. With WNOHANG a
  // zero si_pid means nothing had ended, hence the zeroed info and the pid check. A child killed
  // by signal 9 gives 128 + 9 = 137.
  if (waitid(P_PID, static_cast<id_t>(p->pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == p->pid)
    *code = info.si_code == CLD_EXITED ? static_cast<DWORD>(info.si_status) : 128u + info.si_status;
  return TRUE;
}

void GetStartupInfoA(LPSTARTUPINFOA info) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  info->cb = sizeof *info;
  info->wShowWindow = 10;  // SW_SHOWDEFAULT
}
