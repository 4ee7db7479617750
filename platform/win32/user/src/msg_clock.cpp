// The clock and thread identity the message layer runs on, and the wake-up
// signal of a thread queue: a kernel event, so waits follow the process clock
// and MsgWaitForMultipleObjects can wait on it beside other handles.
#include "win32/clock.h"
#include "win32/handle.h"
#include "win32/sync.h"
#include "win32/thread.h"
#include "wnd_internal.h"

namespace win32::detail {

DWORD CurrentThread() { return GetCurrentThreadId(); }

int64_t NowMs() { return static_cast<int64_t>(win32::ClockMs()); }

DWORD TickNow() { return GetTickCount(); }

Signal::Signal() : event_(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}

Signal::~Signal() {
  if (event_) CloseHandle(event_);
}

void Signal::Set() { SetEvent(event_); }

bool Signal::Wait(DWORD ms) { return WaitForSingleObject(event_, ms) == WAIT_OBJECT_0; }

}  // namespace win32::detail
