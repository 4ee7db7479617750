// Events, mutexes, semaphores, waits, critical sections and interlocked
// operations. Waits follow the process clock (win32/clock.h).
#pragma once

#include "win32/types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define SEMAPHORE_MODIFY_STATE 0x0002u
#define SEMAPHORE_ALL_ACCESS 0x001F0003u

#define ERROR_TOO_MANY_POSTS 298L

// Named events, mutexes and semaphores share one name space in the process: a
// second Create of a name gives the same object with ERROR_ALREADY_EXISTS; a
// name taken by another kind of object fails with ERROR_INVALID_HANDLE.

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCSTR name);  // NULL on failure.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCSTR name);   // As CreateEventA.
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);  // NULL, ERROR_FILE_NOT_FOUND when no such event.
HANDLE OpenEvent(DWORD access, BOOL inherit, LPCSTR name);   // As OpenEventA.
BOOL SetEvent(HANDLE event);    // Signals; an auto-reset event releases one waiter.
BOOL ResetEvent(HANDLE event);  // Unsignals.
BOOL PulseEvent(HANDLE event);  // Releases the threads waiting now (one if auto-reset), leaves it unsignalled.

// Mutexes are recursive; one left owned by a thread that ended is abandoned:
// its next wait answers WAIT_ABANDONED. A named mutex is also seen by other
// processes (see win32/named.h); ownership stays within the process.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCSTR name);  // NULL on failure.
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCSTR name);   // As CreateMutexA.
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);  // NULL, ERROR_FILE_NOT_FOUND unless some process holds it.
HANDLE OpenMutex(DWORD access, BOOL inherit, LPCSTR name);   // As OpenMutexA.
BOOL ReleaseMutex(HANDLE mutex);  // FALSE, ERROR_NOT_OWNER when this thread does not own it.

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES sa, LONG initialCount, LONG maximumCount, LPCSTR name);  // NULL, ERROR_INVALID_PARAMETER on bad counts.
HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES sa, LONG initialCount, LONG maximumCount, LPCSTR name);   // As CreateSemaphoreA.
HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name);  // NULL, ERROR_FILE_NOT_FOUND when no such semaphore.
HANDLE OpenSemaphore(DWORD access, BOOL inherit, LPCSTR name);   // As OpenSemaphoreA.
BOOL ReleaseSemaphore(HANDLE sem, LONG count, LPLONG previous);  // FALSE, ERROR_TOO_MANY_POSTS past the maximum.

// Waits on events, mutexes, semaphores and threads. Answers WAIT_OBJECT_0(+n),
// WAIT_ABANDONED_0(+n), WAIT_TIMEOUT, or WAIT_FAILED (ERROR_INVALID_HANDLE for a
// handle that cannot be waited on, ERROR_INVALID_PARAMETER for bad counts or a
// handle given twice to a wait-all).
DWORD WaitForSingleObject(HANDLE h, DWORD ms);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms);
DWORD WaitForSingleObjectEx(HANDLE h, DWORD ms, BOOL alertable);                           // As WaitForSingleObject.
DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, BOOL alertable);  // As WaitForMultipleObjects.

// A recursive lock of one process.
struct CRITICAL_SECTION {
  void* Impl;               // owned lock, made by InitializeCriticalSection
  DWORD OwningThread;       // thread id of the owner, 0 when free
  LONG RecursionCount;      // entries by the owner
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
typedef CRITICAL_SECTION* PCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);                           // Makes the lock.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin);   // As above; TRUE.
void DeleteCriticalSection(LPCRITICAL_SECTION cs);                               // Frees the lock.
void EnterCriticalSection(LPCRITICAL_SECTION cs);                                // Blocks; recursive.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);                             // FALSE when another thread owns it.
void LeaveCriticalSection(LPCRITICAL_SECTION cs);                                // One exit of the owner.

// 32-bit atomic operations with full barriers.
inline LONG InterlockedIncrement(LONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }  // The new value.
inline LONG InterlockedDecrement(LONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }  // The new value.
inline LONG InterlockedExchange(LONG volatile* p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }  // The old value.
inline LONG InterlockedExchangeAdd(LONG volatile* p, LONG v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }  // The old value.
// Stores v when *p == comparand; answers the old value either way.
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG v, LONG comparand) {
  __atomic_compare_exchange_n(p, &comparand, v, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
