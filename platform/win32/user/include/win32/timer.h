// Timers of a window (by id) or of a thread, due on the process clock. WM_TIMER
// is made when the queue has nothing else, the earliest due timer first.
#pragma once

#include "win32/types.h"

typedef VOID(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// Starts or replaces the timer (hwnd, id); id 0 is valid. A thread timer
// (hwnd null) gets a new id unless id names one of the thread's timers. Answers
// the id (for a window timer: id, or 1 for id 0), 0 with ERROR_INVALID_WINDOW_HANDLE.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);  // FALSE when there is no such timer
