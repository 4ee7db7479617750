/*
 * Carries named control requests between processes and runs the ones that arrive here.
 * SendControlRequest checks a name and argument, joins them with a nul and hands the bytes to
 * RemoteControl. On the receiving side HandleControlRequest splits and checks them again, looks
 * the name up among the handlers stored by RegisterControlRequest, and runs the handler on the
 * window thread within a time limit. A handler must therefore be registered before its request
 * arrives, or the sender gets a refusal text.
 */
#include "win32/control_request.h"

#include <map>
#include <memory>
#include <mutex>

#include "control_internal.h"
#include "wnd_internal.h"

namespace win32 {

namespace {

struct Registry {
  std::mutex m;
  std::map<std::string, ControlHandler> handlers;
};

// Allocated once and never freed, so the handlers stay usable while other statics are being
// destroyed.
Registry& R() {
  static auto* r = new Registry;
  return *r;
}

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > kControlNameMax) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

// Takes printable ASCII only, and an empty argument passes. Bytes from 0x80 up fail whether char
// is signed (below 0x20) or unsigned (above 0x7e).
bool ValidArgument(const std::string& a) {
  if (a.size() > kControlArgumentMax) return false;
  for (char c : a)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

ControlAnswer Refuse(std::string text) { return ControlAnswer{false, std::move(text)}; }

// The thread of the process's first top-level window: the one its windows live on.
DWORD WindowThread() {
  using namespace detail;
  Guard g(Mutex());
  for (HWND h : TopLevel())
    if (Wnd* w = FindLive(h); w && !(w->style & WS_CHILD) && !w->messageOnly) return w->thread;
  return 0;
}

}  // namespace

bool RegisterControlRequest(const std::string& name, ControlHandler handler) {
  if (!ValidName(name) || !handler) return false;
  std::lock_guard<std::mutex> g(R().m);
  R().handlers[name] = std::move(handler);
  return true;
}

std::vector<DWORD> ControlTargets(LPCSTR windowClass) { return detail::RemoteProcesses(windowClass); }

bool SendControlRequest(DWORD pid, const std::string& name, const std::string& argument, DWORD timeoutMs,
                        ControlAnswer* answer) {
  ControlAnswer local;
  // Callers may pass null for answer; the result then lands in local and is dropped.
  ControlAnswer& a = answer ? *answer : local;
  a = ControlAnswer{};
  if (!ValidName(name) || !ValidArgument(argument)) {
    a.text = "not a valid request";
    return false;
  }
  std::string payload = name;
  payload += '\0';
  payload += argument;
  return detail::RemoteControl(pid, payload, timeoutMs, &a);
}

namespace detail {

ControlAnswer HandleControlRequest(const std::string& payload, DWORD timeoutMs) {
  size_t nul = payload.find('\0');
  if (nul == std::string::npos) return Refuse("malformed request");
  std::string name = payload.substr(0, nul), argument = payload.substr(nul + 1);
  if (!ValidName(name) || !ValidArgument(argument)) return Refuse("malformed request");
  ControlHandler handler;
  {
    // The handler is copied out so that it runs without this lock, and may itself register
    // requests.
    std::lock_guard<std::mutex> g(R().m);
    auto it = R().handlers.find(name);
    if (it != R().handlers.end()) handler = it->second;
  }
  if (!handler) return Refuse("this program does not know the request " + name);
  DWORD thread = WindowThread();
  if (!thread || !QueueOf(thread)) return Refuse("this program has no window thread to run it on");

  // The answer outlives a wait that timed out: the task may still run later.
  auto answer = std::make_shared<ControlAnswer>();
  // The task returns 1, so a zero here counts as a task that never ran.
  LRESULT ran = 0;
  bool answered = RunOnThreadFor(thread, [answer, handler, argument]() -> LRESULT {
    try {
      *answer = handler(argument);
    } catch (...) {
      *answer = Refuse("the request failed");
    }
    return 1;
  }, timeoutMs, &ran);
  if (!answered || !ran) return Refuse("the program did not get to the request in time");
  ControlAnswer a = *answer;
  if (a.text.size() > kControlTextMax) a.text.resize(kControlTextMax);
  return a;
}

}  // namespace detail

}  // namespace win32
