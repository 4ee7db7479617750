// Other programs in tests (ffprobe and the like): run through the shell,
// their standard output read whole.
#pragma once

#include <string>

namespace sarn::test {

// The command's standard output; its wait status in *status when given. Fails
// the test when the command ended on a sanitizer report.
std::string RunCommand(const std::string& command, int* status = nullptr);
bool HaveTool(const char* name);  // the program is found on the PATH

}  // namespace sarn::test
