// Named control requests between processes of one runtime folder: a process
// registers handlers, a tool (or test) sends "name argument" to a process over
// its window socket, and the handler runs on the thread of the process's first
// top-level window, so it may send messages to the windows it owns.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/types.h"

namespace win32 {

struct ControlAnswer {
  bool ok = false;   // the request was carried out
  std::string text;  // one line for the user: what was done, or why not
};

// Runs a request inside the process; argument is already checked to be
// printable ASCII of at most kControlArgumentMax characters.
using ControlHandler = std::function<ControlAnswer(const std::string& argument)>;

constexpr size_t kControlNameMax = 32;
constexpr size_t kControlArgumentMax = 200;
constexpr size_t kControlTextMax = 1000;  // longer answers are cut

// Registers (or replaces) the handler of name (lower-case letters, digits and
// '-', 1..kControlNameMax); false when the name is not valid or handler empty.
bool RegisterControlRequest(const std::string& name, ControlHandler handler);

// Processes of this user's runtime folder, other than this one, that have a
// top-level window (of class windowClass, compared ignoring case, unless null);
// ascending, each once.
std::vector<DWORD> ControlTargets(LPCSTR windowClass);

// Sends the request to process pid and waits up to timeoutMs for its answer.
// False (with answer->text saying why) when the process cannot be reached or
// does not answer in time; true when it answered, answer->ok telling whether
// it carried the request out (false too for a name it has no handler for).
bool SendControlRequest(DWORD pid, const std::string& name, const std::string& argument, DWORD timeoutMs,
                        ControlAnswer* answer);

}  // namespace win32
