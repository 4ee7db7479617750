// The base of a test upstream read only through SyncRead: the subclass gives
// the bytes; queued reads answer E_NOTIMPL. It lives on the test's stack, so
// references are only counted.
#pragma once

#include <atomic>

#include "dshow/strmif.h"

namespace filtertest {

class SyncReader : public IAsyncReader {
 public:
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return ++ref; }
  STDMETHODIMP_(ULONG) Release() override { return --ref; }
  STDMETHODIMP RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override { return E_NOTIMPL; }
  STDMETHODIMP Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
  STDMETHODIMP WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
  // An endless stream unless the subclass knows its length.
  STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override {
    *total = *available = 1LL << 40;
    return S_OK;
  }
  STDMETHODIMP BeginFlush() override { return S_OK; }
  STDMETHODIMP EndFlush() override { return S_OK; }

  std::atomic<ULONG> ref{0};  // references held by the code under test
};

}  // namespace filtertest
