// A stand-in of the time-shift filter's control that tells whether it still
// pushes and, given a log, notes the push calls it gets.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "fake_com.h"
#include "timeshift/TimeShiftControl.h"

class FakeTimeShift : public FakeCom<ITimeShiftControl> {
 public:
  std::atomic<LONG> pushing{1};
  std::vector<std::string>* log = nullptr;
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
  STDMETHODIMP StartPushForward(LONG v) override { return Note("StartPushForward", v); }
  STDMETHODIMP SetDirectionForward() override { return E_NOTIMPL; }
  STDMETHODIMP StartPushBackward(LONG v) override { return Note("StartPushBackward", v); }
  STDMETHODIMP SetDirectionBackward() override { return E_NOTIMPL; }
  STDMETHODIMP EndPushForward(LONG v) override { return Note("EndPushForward", v); }
  STDMETHODIMP EndPushBackward(LONG v) override { return Note("EndPushBackward", v); }
  STDMETHODIMP SetReconnectDecoder(LONG v) override { return Note("SetReconnectDecoder", v); }

 private:
  HRESULT Note(const char* call, LONG v) {
    if (!log) return E_NOTIMPL;
    log->push_back(std::string(call) + " " + std::to_string(v));
    return S_OK;
  }
};
