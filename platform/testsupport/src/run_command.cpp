/*
 * Runs shell commands for tests and collects their standard output, passing normal exit codes
 * through the sanitizer check.
 */
#include "sarn/run_command.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "sarn/child_process.h"

namespace sarn::test {

std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  if (!f) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  int rc = pclose(f);
  if (rc != -1 && WIFEXITED(rc)) CheckSanitizerExit(WEXITSTATUS(rc), "command " + command);
  // This is the raw wait status, not the exit code: on Linux "exit 1" gives 256. It is -1 when
  // pclose fails.
  if (status) *status = rc;
  return out;
}

::testing::AssertionResult ToolInstalled(const char* name) {
  if (std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << " is not on the PATH (scripts/setup installs it)";
}

}  // namespace sarn::test
