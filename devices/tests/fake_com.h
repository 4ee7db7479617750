// Base of the tests' stand-in interfaces: they live on the test's stack, so
// references are not counted and no other interface is offered.
#pragma once

#include "com/unknown.h"

template <class I>
class FakeCom : public I {
 public:
  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
};
