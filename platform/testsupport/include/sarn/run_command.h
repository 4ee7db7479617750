// Other programs in tests (ffprobe and the like): run through the shell,
// their standard output read whole.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace sarn::test {

// The command's standard output; its wait status in *status when given. Fails
// the test when the command ended on a sanitizer report.
std::string RunCommand(const std::string& command, int* status = nullptr);
// Success when the program is found on the PATH; the failure names it. Tests
// assert it rather than skip: scripts/setup installs every tool they run.
::testing::AssertionResult ToolInstalled(const char* name);

}  // namespace sarn::test
