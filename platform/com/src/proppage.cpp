/*
 * Records property frame requests instead of showing a dialog. OleCreatePropertyFrame appends each
 * accepted call to a process-wide list, which the functions in the com namespace copy out or
 * clear. One mutex guards the list.
 */
#include "com/proppage.h"

#include <mutex>

namespace {

std::mutex g_lock;
// Created on first use. Callers must hold g_lock, also while they use the returned reference.
std::vector<com::PropertyFrameCall>& Calls() {
  static std::vector<com::PropertyFrameCall> calls;
  return calls;
}

}  // namespace

HRESULT OleCreatePropertyFrame(HWND owner, UINT, UINT, LPCOLESTR caption, ULONG objectCount, LPUNKNOWN* objects,
                               ULONG pageCount, LPCLSID pages, LCID, DWORD, LPVOID) {
  // A null array is allowed only with a count of zero; refused calls are not recorded.
  if (objectCount && !objects) return E_POINTER;
  if (pageCount && !pages) return E_POINTER;
  com::PropertyFrameCall call{owner, caption ? caption : L"", {}, {}};
  for (ULONG i = 0; i < objectCount; ++i) call.objects.push_back(objects[i]);
  for (ULONG i = 0; i < pageCount; ++i) call.pages.push_back(pages[i]);
  std::lock_guard<std::mutex> g(g_lock);
  Calls().push_back(std::move(call));
  return S_OK;
}

namespace com {

// Returns a copy made under the lock, so the caller can read it while further calls are being
// recorded.
std::vector<PropertyFrameCall> PropertyFrameCalls() {
  std::lock_guard<std::mutex> g(g_lock);
  return Calls();
}

void ClearPropertyFrameCalls() {
  std::lock_guard<std::mutex> g(g_lock);
  Calls().clear();
}

}  // namespace com
