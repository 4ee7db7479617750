// Critical sections: a recursive lock of the process.
#include <mutex>

#include "waitable.h"
#include "win32/sync.h"

namespace {
std::recursive_mutex* Impl(LPCRITICAL_SECTION cs) { return static_cast<std::recursive_mutex*>(cs->Impl); }

// Called with the lock held, which is what protects both fields. A nested entry by the owner just
// raises the count.
void Entered(LPCRITICAL_SECTION cs) {
  cs->OwningThread = win32::detail::CurrentThreadId();
  ++cs->RecursionCount;
}
}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  cs->Impl = new std::recursive_mutex;
  cs->OwningThread = 0;
  cs->RecursionCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
  InitializeCriticalSection(cs);
  return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  delete Impl(cs);
  cs->Impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  Impl(cs)->lock();
  Entered(cs);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (!Impl(cs)->try_lock()) return FALSE;
  Entered(cs);
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  // Done before the unlock, because afterwards another thread may write these fields. After two
  // entries the first leave drops the count to 1 and keeps the owner.
  if (--cs->RecursionCount == 0) cs->OwningThread = 0;
  Impl(cs)->unlock();
}
