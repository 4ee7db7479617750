// What the stream benches share: a renderer that counts the bytes it is
// given and drops them, and a home folder of its own with a bench air.
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>

#include "bench_folder.h"
#include "dshow/iopins.h"
#include "win32/path.h"

namespace sarn::bench {

class NullRenderer final : public CBaseFilter {
 public:
  class Input final : public CBaseInputPin {
   public:
    Input(NullRenderer* f, HRESULT* phr) : CBaseInputPin("Null input", f, &f->lock_, phr, L"In"), owner_(f) {}
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    STDMETHODIMP Receive(IMediaSample* s) override {
      HRESULT hr = CBaseInputPin::Receive(s);
      if (hr == S_OK) owner_->bytes += s->GetActualDataLength();
      return hr;
    }

   private:
    NullRenderer* owner_;
  };
  NullRenderer() : CBaseFilter("Null renderer", nullptr, &lock_, GUID_NULL) {
    HRESULT hr = S_OK;
    input = new Input(this, &hr);
  }
  ~NullRenderer() override { delete input; }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? input : nullptr; }
  Input* input;
  std::atomic<int64_t> bytes{0};

 private:
  CCritSec lock_;
};

// The process's home folder, below the temporary folder, with hardware.ini
// describing the air; removed at exit.
struct AirHome {
  AirHome(const std::string& stem, const char* air) : dir(stem) {
    win32::SetHomeFolder(dir.Path());
    std::ofstream(dir.Path() + "/hardware.ini") << air;
  }
  BenchFolder dir;
};

}  // namespace sarn::bench
