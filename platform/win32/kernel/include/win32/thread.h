// Threads: real threads with waitable handles (signalled when they end).
#pragma once

#include <functional>

#include "win32/types.h"

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID param);
typedef LPTHREAD_START_ROUTINE PTHREAD_START_ROUTINE;

#define CREATE_SUSPENDED 0x00000004u
#define STILL_ACTIVE 259u
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

namespace win32 {
// Starts fn on a new thread as CreateThread does (flags: CREATE_SUSPENDED);
// its answer is the exit code. The thread's handle, or NULL on failure.
HANDLE StartThread(std::function<DWORD()> fn, DWORD flags = 0, DWORD* threadId = nullptr);
// Sets what every thread made by StartThread runs as it ends, before its
// thread-local objects go (the window layer destroys the thread's windows).
void SetThreadEndHook(void (*hook)());
}  // namespace win32

// Runs start(param) on a new thread; answers its handle (NULL on failure) and *threadId.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, LPDWORD threadId);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD code);  // STILL_ACTIVE while it runs; FALSE on a bad handle.
[[noreturn]] void ExitThread(DWORD code);             // Ends the calling thread with code (destructors run).
DWORD GetCurrentThreadId();                           // The caller's system thread id.
HANDLE GetCurrentThread();                            // A pseudo handle meaning the calling thread.
DWORD GetThreadId(HANDLE thread);                     // Id of a thread handle; 0 on a bad handle.
BOOL SetThreadPriority(HANDLE thread, int priority);  // Recorded only.
int GetThreadPriority(HANDLE thread);                 // The recorded priority; THREAD_PRIORITY_ERROR_RETURN on a bad handle.
DWORD ResumeThread(HANDLE thread);                    // Previous suspend count; the thread runs at 0. (DWORD)-1 on failure.
