// Runs a piece of a test in a second real process: the test program starts
// itself again with --sarn-child=NAME and runs the function registered as NAME.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sarn::test {

using ChildMain = std::function<int(const std::vector<std::string>& args)>;

// The exit code of a process that ended on a sanitizer report: the test programs'
// own, given by the test main to the other programs they start; the helpers here
// fail the test on it.
inline constexpr int kSanitizerExitCode = 86;

// Adds exitcode=kSanitizerExitCode to ASAN_OPTIONS and UBSAN_OPTIONS of this
// process's environment, which every process it starts inherits.
void ExportSanitizerExitCode();

// Fails the running test when status (an exit code) says a sanitizer reported in what.
void CheckSanitizerExit(int exitCode, const std::string& what);

// Registers a child entry point; returns true so it can initialise a static.
bool RegisterChild(const std::string& name, ChildMain fn);

// A running child process.
class Child {
 public:
  Child(const std::string& name, const std::vector<std::string>& args = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Waits for the child and returns its exit code (128 + signal when killed);
  // fails the test when the child ended on a sanitizer report.
  int Wait();
  // False once the child has ended (it is reaped then; Wait gives its code).
  bool Running();
  void Kill();
  int pid() const { return pid_; }

 private:
  std::string name_;
  int pid_ = -1;
  int status_ = -1;
};

// Runs a child to its end; its exit code.
int RunChild(const std::string& name, const std::vector<std::string>& args = {});

// For a child: no file of this process may grow past bytes, so a write there
// fails as on a full disk (the signal that would end the process is ignored).
// False when the limit cannot be set.
bool LimitFileSize(uint64_t bytes);
// Lifts that limit again (the disk has room again); false when it cannot.
bool LiftFileSizeLimit();

// Called by the test main: runs a child entry point when argv asks for one.
bool MaybeRunChild(int argc, char** argv, int* exitCode);

}  // namespace sarn::test

#define SARN_CHILD_CAT2(a, b) a##b
#define SARN_CHILD_CAT(a, b) SARN_CHILD_CAT2(a, b)
// SARN_CHILD(name) { ... return code; }  with `args` in scope.
#define SARN_CHILD(name)                                                               \
  static int SARN_CHILD_CAT(sarnChild_, name)(const std::vector<std::string>& args);   \
  static const bool SARN_CHILD_CAT(sarnChildReg_, name) =                              \
      ::sarn::test::RegisterChild(#name, SARN_CHILD_CAT(sarnChild_, name));            \
  static int SARN_CHILD_CAT(sarnChild_, name)([[maybe_unused]] const std::vector<std::string>& args)
