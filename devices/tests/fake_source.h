// Stand-ins of "DVB Source"'s interfaces for the graph object's tests.
#pragma once

#include <vector>

#include "drivers/sdk_source.h"
#include "fake_com.h"

namespace devicetest {

// "DVB Source"'s front-end selection with a given list of network kinds.
class FakeTunerSelect : public FakeCom<IDvbSourceTunerSelect> {
 public:
  explicit FakeTunerSelect(std::vector<int> kinds) : kinds_(std::move(kinds)) {}
  STDMETHODIMP SetLnbPower(int on) override {
    lnbPower.push_back(on);
    return S_OK;
  }
  STDMETHODIMP GetFrontEndCount(int* count) override {
    *count = static_cast<int>(kinds_.size());
    return S_OK;
  }
  // Front ends are numbered from 1, so with two kinds the indexes 1 and 2 are answered from
  // elements 0 and 1, while 0 and 3 fail and leave the output unwritten.
  STDMETHODIMP GetFrontEndKind(int index, int* kind) override {
    if (index < 1 || index > static_cast<int>(kinds_.size())) return E_INVALIDARG;
    *kind = kinds_[index - 1];
    return S_OK;
  }
  STDMETHODIMP GetCurrentFrontEnd(int* index) override {
    *index = current_;
    return S_OK;
  }
  // Takes the index unchecked and logs repeated selections too, so a test sees every call in
  // order.
  STDMETHODIMP SelectFrontEnd(int index) override {
    selected.push_back(index);
    current_ = index;
    return S_OK;
  }

  std::vector<int> selected;
  std::vector<int> lnbPower;

 private:
  std::vector<int> kinds_;
  // The first front end counts as selected until SelectFrontEnd is called.
  int current_ = 1;
};

// "DVB Source"'s tuning and signal: records the calls, answers as set.
class FakeSourceControl : public FakeCom<IDvbSourceControl> {
 public:
  // The defaulted comparison covers all five values, which lets a test compare a whole list of
  // calls at once.
  struct TuneCall {
    int frequency, rate, polarisation, toneMode, switchPort;
    bool operator==(const TuneCall&) const = default;
  };
  std::vector<TuneCall> tunes;
  std::vector<std::vector<int>> lnbs;
  // Tune's answer, independent of the lock byte that GetSignal reports: a test can let a tune
  // succeed and still show no lock.
  BOOL locks = TRUE;
  BOOL signalResult = TRUE;
  BYTE locked = 1;
  int strength = 0, quality = 0;

  STDMETHODIMP SetLnb(int type, int low, int high) override {
    lnbs.push_back({type, low, high});
    return S_OK;
  }
  // The calls answered with E_NOTIMPL write nothing to their outputs and are not recorded.
  STDMETHODIMP GetTuning(int*, int*, int*) override { return E_NOTIMPL; }
  STDMETHODIMP_(BOOL) Tune(int f, int r, int p, int tone, int port) override {
    tunes.push_back({f, r, p, tone, port});
    return locks;
  }
  STDMETHODIMP SetStream(int, int, int, BYTE, int, int, int, int) override { return E_NOTIMPL; }
  STDMETHODIMP StartServiceCollection() override { return E_NOTIMPL; }
  STDMETHODIMP GetServiceCollection(int*, int*) override { return E_NOTIMPL; }
  STDMETHODIMP FillServices(BYTE*, BYTE*) override { return E_NOTIMPL; }
  // Fills all three outputs even when signalResult is FALSE, so a caller that ignores the result
  // reads the set values.
  STDMETHODIMP_(BOOL) GetSignal(BYTE* l, int* s, int* q) override {
    *l = locked;
    *s = strength;
    *q = quality;
    return signalResult;
  }
  STDMETHODIMP StartRecording(LPCSTR, int, int) override { return E_NOTIMPL; }
  STDMETHODIMP StopRecording() override { return E_NOTIMPL; }
  STDMETHODIMP GetEpgEventCount(int*) override { return E_NOTIMPL; }
  STDMETHODIMP GetEpgEvents(BYTE*, int) override { return E_NOTIMPL; }
  STDMETHODIMP RequestProgramInfo() override { return E_NOTIMPL; }
};

}  // namespace devicetest
