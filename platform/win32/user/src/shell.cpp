// ShellExecute over the browser command or xdg-open, and the recorded calls.
#include "win32/shell.h"

#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <mutex>
#include <thread>

#include "win32/path.h"
#include "win32/registry.h"

extern char** environ;

namespace {

// Shared by launching and by the recorded calls; m guards all of it. nextPid only feeds the
// made-up results of _spawnl, while children holds real process ids.
struct Shell {
  std::mutex m;
  win32::Launcher launcher;
  std::vector<win32::SpawnRecord> spawns;
  std::vector<win32::HelpRecord> help;
  int nextPid = 4000;
  std::vector<pid_t> children;  // launched programs not yet reaped
};

Shell& S() {
  static auto* s = new Shell;
  return *s;
}

// True means that the program started; how it ends is not reported. The lock is taken only after
// the spawn.
bool Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  raw.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) return false;
  // Programs that ended since the last launch are reaped now, without a thread per child.
  std::lock_guard<std::mutex> g(S().m);
  std::vector<pid_t>& running = S().children;
  running.erase(std::remove_if(running.begin(), running.end(),
                               [](pid_t child) {
                                 int st;
                                 // Zero means still running. Both an ended child and an error take
                                 // the id off the list. A child that ends after the last launch
                                 // waits here until the next one.
                                 return waitpid(child, &st, WNOHANG) != 0;
                               }),
                running.end());
  running.push_back(pid);
  return true;
}

bool Launch(const std::vector<std::string>& argv) {
  win32::Launcher l;
  {
    std::lock_guard<std::mutex> g(S().m);
    // Copied so that the call happens without the lock: Spawn takes the same mutex, and a launcher
    // may itself ask for Spawns().
    l = S().launcher;
  }
  return l ? l(argv) : Spawn(argv);
}

bool IsUrl(const std::string& s) {
  return strncasecmp(s.c_str(), "http://", 7) == 0 || strncasecmp(s.c_str(), "https://", 8) == 0 ||
         strncasecmp(s.c_str(), "www.", 4) == 0;
}

// A backslash anywhere or a colon in second place marks a Windows path: "C:/b" does, "/usr/bin/b"
// does not.
bool LooksWindows(const std::string& p) {
  return p.find('\\') != std::string::npos || (p.size() > 1 && p[1] == ':');
}

std::vector<std::string> BrowserArgv(const std::string& url) {
  char cmd[2048];
  // Passes the size of the buffer in, as the registry call expects.
  LONG len = sizeof cmd;
  std::vector<std::string> argv;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", cmd, &len) == ERROR_SUCCESS && cmd[0]) {
    // Split before the address is put in, so that blanks or quotes in the address cannot make
    // extra words.
    argv = win32::SplitCommandLine(cmd);
    bool placed = false;
    for (auto& a : argv) {
      // Replaces the first %1 in each word. A command without one gets the address as its last
      // word.
      size_t at = a.find("%1");
      if (at != std::string::npos) {
        a.replace(at, 2, url);
        placed = true;
      }
    }
    if (!placed) argv.push_back(url);
    if (!argv.empty() && LooksWindows(argv[0])) {
      std::string host = win32::ToHost(argv[0]);
      if (!host.empty()) argv[0] = host;
    }
  }
  // Without a registered command the desktop's own opener takes over.
  if (argv.empty()) argv = {"xdg-open", url};
  return argv;
}

}  // namespace

// Results above 32 mean success to callers of ShellExecute, hence the 42 at the end. Null, an
// empty string and "open" in either case are the operations accepted.
HINSTANCE ShellExecute(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR, INT) {
  auto answer = [](intptr_t v) { return reinterpret_cast<HINSTANCE>(v); };
  if (!file || !*file) return answer(SE_ERR_FNF);
  if (operation && *operation && strcasecmp(operation, "open") != 0) return answer(SE_ERR_NOASSOC);
  std::vector<std::string> argv;
  if (IsUrl(file)) {
    argv = BrowserArgv(file);
  } else {
    std::string host = win32::ToHost(file);
    struct stat st;
    // A file must exist before anything is launched, so a missing one is told apart from a failed
    // launch.
    if (host.empty() || stat(host.c_str(), &st) != 0) return answer(SE_ERR_FNF);
    argv = {"xdg-open", host};
    if (parameters && *parameters)
      for (auto& p : win32::SplitCommandLine(parameters)) argv.push_back(p);
  }
  return answer(Launch(argv) ? 42 : SE_ERR_NOASSOC);
}

// Starts nothing and only records the call. The arguments must end with a null pointer, which
// stops the loop. P_NOWAIT yields an invented process id, counting up from 4000; other modes
// return 0, as if the program had finished well.
intptr_t _spawnl(int mode, const char* path, const char* arg0, ...) {
  win32::SpawnRecord r{mode, path ? path : "", {}};
  va_list ap;
  va_start(ap, arg0);
  for (const char* a = arg0; a; a = va_arg(ap, const char*)) r.args.push_back(a);
  va_end(ap);
  std::lock_guard<std::mutex> g(S().m);
  S().spawns.push_back(r);
  return mode == P_NOWAIT ? S().nextPid++ : 0;
}

// Only records the request; no help window appears, so the result is null.
HWND HtmlHelp(HWND caller, LPCSTR file, UINT command, DWORD_PTR data) {
  std::lock_guard<std::mutex> g(S().m);
  S().help.push_back(win32::HelpRecord{caller, file ? file : "", command, data});
  return nullptr;
}

namespace win32 {

void SetLauncher(Launcher launcher) {
  std::lock_guard<std::mutex> g(S().m);
  S().launcher = std::move(launcher);
}

// Quotes group blanks and are dropped, even inside a word: -t="a b" gives the one word -t=a b. A
// backslash is an ordinary character, which keeps Windows paths whole.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur.push_back(c);
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

// Returns a copy, so the caller can read it while other threads add calls.
std::vector<SpawnRecord> Spawns() {
  std::lock_guard<std::mutex> g(S().m);
  return S().spawns;
}

std::vector<HelpRecord> HelpCalls() {
  std::lock_guard<std::mutex> g(S().m);
  return S().help;
}

}  // namespace win32
