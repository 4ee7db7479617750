/*
 * Starts the running test program again as a child process and routes that second run to a
 * registered function. Registration fills a map during static initialisation; Child forks and
 * executes the same binary with the name in its first argument, and there MaybeRunChild looks the
 * name up and hands back the exit code. Wait and Running share status_, which stays -1 until the
 * child is reaped.
 */
#include "sarn/child_process.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace sarn::test {
namespace {

// Built on first use, because registrations run from static initialisers of other source files,
// whose order is not fixed.
std::map<std::string, ChildMain>& Registry() {
  static std::map<std::string, ChildMain> r;
  return r;
}

const char kFlag[] = "--sarn-child=";

}  // namespace

void ExportSanitizerExitCode() {
  const std::string code = "exitcode=" + std::to_string(kSanitizerExitCode);
  for (const char* var : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* old = std::getenv(var);
    // The last setting of a flag wins.
    setenv(var, (old && *old ? std::string(old) + ":" + code : code).c_str(), 1);
  }
}

void CheckSanitizerExit(int exitCode, const std::string& what) {
  if (exitCode == kSanitizerExitCode) ADD_FAILURE() << what << " ended on a sanitizer report (see its standard error)";
}

bool RegisterChild(const std::string& name, ChildMain fn) {
  Registry()[name] = std::move(fn);
  return true;
}

Child::Child(const std::string& name, const std::vector<std::string>& args) : name_(name) {
  std::vector<std::string> argv{"/proc/self/exe", kFlag + name};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  // The pointers refer to the strings in argv, which must not change from here until execv.
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    execv("/proc/self/exe", raw.data());
    // _exit skips the exit handlers and buffered output copied from the parent; 127 reports that
    // execv failed.
    _exit(127);
  }
}

Child::~Child() {
  if (pid_ > 0 && status_ < 0) {
    Kill();
    Wait();
  }
}

int Child::Wait() {
  if (pid_ <= 0) return -1;
  if (status_ >= 0) return status_;
  int st = 0;
  while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
  }
  // Kept because a process can be reaped only once; later calls answer from here. A child ended by
  // SIGKILL gives 128 + 9 = 137.
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  CheckSanitizerExit(status_, "child process " + name_);
  return status_;
}

bool Child::Running() {
  if (pid_ <= 0 || status_ >= 0) return false;
  int st = 0;
  pid_t r;
  while ((r = waitpid(pid_, &st, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r == 0) return true;
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  CheckSanitizerExit(status_, "child process " + name_);
  return false;
}

void Child::Kill() {
  // Once the child is reaped its pid may belong to another process, hence the status_ check.
  if (pid_ > 0 && status_ < 0) kill(pid_, SIGKILL);
}

int RunChild(const std::string& name, const std::vector<std::string>& args) {
  Child c(name, args);
  return c.Wait();
}

bool MaybeRunChild(int argc, char** argv, int* exitCode) {
  if (argc < 2 || std::strncmp(argv[1], kFlag, sizeof(kFlag) - 1) != 0) return false;
  std::string name = argv[1] + sizeof(kFlag) - 1;
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    *exitCode = 126;
    // Still true for an unknown name: false would mean an ordinary test run.
    return true;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  *exitCode = it->second(args);
  return true;
}

bool LimitFileSize(uint64_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  // A soft limit above the hard one would be refused. The hard limit is left alone, so
  // LiftFileSizeLimit can raise the soft one back to it.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < limit.rlim_cur) limit.rlim_cur = limit.rlim_max;
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

bool LiftFileSizeLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  limit.rlim_cur = limit.rlim_max;
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace sarn::test
