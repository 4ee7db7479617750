// A stand-in of the time-shift filter's control that tells whether it still pushes.
#pragma once

#include <atomic>

#include "fake_com.h"
#include "timeshift/TimeShiftControl.h"

// Only IsPushing gives a real answer; the other calls return E_NOTIMPL and leave their outputs
// unwritten. As the base does not count references, the object must outlive whatever holds a
// pointer to it.
class FakeTimeShift : public FakeCom<ITimeShiftControl> {
 public:
  // Atomic, so that one thread may clear it while another is asking through IsPushing. It starts
  // at 1, pushing, and a test has to store 0 itself to let a wait for the end of the push finish.
  std::atomic<LONG> pushing{1};
  STDMETHODIMP IsPushing(LONG* p) override {
    *p = pushing;
    return S_OK;
  }
  STDMETHODIMP SetBasePath(const char*) override { return E_NOTIMPL; }
  STDMETHODIMP GetBasePath(char*) override { return E_NOTIMPL; }
  STDMETHODIMP GetFreeSpace(const char*, LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP Seek(LONGLONG) override { return E_NOTIMPL; }
  STDMETHODIMP GetPlayPosition(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetBufferedLength(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetBufferSize(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP SetBufferSize(LONGLONG) override { return E_NOTIMPL; }
  STDMETHODIMP GetState(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP RestartGraph() override { return E_NOTIMPL; }
  STDMETHODIMP StartPushForward(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP SetDirectionForward() override { return E_NOTIMPL; }
  STDMETHODIMP StartPushBackward(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP SetDirectionBackward() override { return E_NOTIMPL; }
  STDMETHODIMP EndPushForward(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP EndPushBackward(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP SetReconnectDecoder(LONG) override { return E_NOTIMPL; }
};
