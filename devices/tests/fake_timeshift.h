// A stand-in of the time-shift filter's control: whether it still pushes,
// the room a drive has for the ring, and the ring sizes asked for.
#pragma once

#include <atomic>
#include <vector>

#include "fake_com.h"
#include "timeshift/TimeShiftControl.h"

class FakeTimeShift : public FakeCom<ITimeShiftControl> {
 public:
  std::atomic<LONG> pushing{1};
  LONGLONG freeSpace = 0;
  std::vector<LONGLONG> bufferSizes;  // every size the graph asked for
  STDMETHODIMP IsPushing(LONG* p) override {
    *p = pushing;
    return S_OK;
  }
  STDMETHODIMP SetBasePath(const char*) override { return E_NOTIMPL; }
  STDMETHODIMP GetBasePath(char*) override { return E_NOTIMPL; }
  // The filter's answer for a drive: free bytes less 100 MiB, 0 at 300 MiB or less.
  STDMETHODIMP GetFreeSpace(const char*, LONGLONG* room) override {
    *room = freeSpace;
    return S_OK;
  }
  STDMETHODIMP Seek(LONGLONG) override { return E_NOTIMPL; }
  STDMETHODIMP GetPlayPosition(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetBufferedLength(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetBufferSize(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP SetBufferSize(LONGLONG size) override {
    bufferSizes.push_back(size);
    return size > 0 ? S_OK : E_INVALIDARG;
  }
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
