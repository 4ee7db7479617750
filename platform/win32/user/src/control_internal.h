// The control requests' side of the window socket (msg_remote.cpp carries the
// bytes, control_request.cpp checks and runs them).
#pragma once

#include <string>
#include <vector>

#include "win32/control_request.h"

namespace win32::detail {

// Runs a received payload ("name\0argument"), waiting up to timeoutMs for it.
ControlAnswer HandleControlRequest(const std::string& payload, DWORD timeoutMs);
// One round trip with process pid; false when it cannot be reached in time.
bool RemoteControl(DWORD pid, const std::string& payload, DWORD timeoutMs, ControlAnswer* answer);
// Processes other than this one with a published window (of class cls unless null).
std::vector<DWORD> RemoteProcesses(LPCSTR cls);

}  // namespace win32::detail
