// A sink that keeps the video that reaches it, and the video a program
// stream carries, to compare with it.
#pragma once

#include <mutex>
#include <string>

#include "dshow/amfilter.h"
#include "dshow/uuids.h"

namespace filtertest {

// Keeps what reaches its input (video only).
class VideoSink final : public CBaseFilter {
 public:
  class Input final : public CBaseInputPin {
   public:
    Input(VideoSink* f, HRESULT* phr) : CBaseInputPin("Video sink input", f, &f->lock_, phr, L"In"), f_(f) {}
    HRESULT CheckMediaType(const CMediaType* mt) override { return *mt->Type() == MEDIATYPE_Video ? S_OK : S_FALSE; }
    STDMETHODIMP Receive(IMediaSample* s) override {
      HRESULT hr = CBaseInputPin::Receive(s);
      if (hr != S_OK) return hr;
      BYTE* p = nullptr;
      s->GetPointer(&p);
      std::lock_guard<std::mutex> l(f_->dataLock_);
      f_->data_.append(reinterpret_cast<const char*>(p), static_cast<size_t>(s->GetActualDataLength()));
      return S_OK;
    }

   private:
    VideoSink* f_;
  };
  VideoSink() : CBaseFilter("Video sink", nullptr, &lock_, GUID_NULL) {
    HRESULT hr = S_OK;
    input = new Input(this, &hr);
  }
  ~VideoSink() override { delete input; }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? input : nullptr; }
  std::string Data() {
    std::lock_guard<std::mutex> l(dataLock_);
    return data_;
  }

  Input* input = nullptr;

 private:
  CCritSec lock_;
  std::mutex dataLock_;
  std::string data_;
};

// The video elementary stream of a program stream: the payloads of its E0 packets.
inline std::string VideoOf(const std::string& ps) {
  std::string es;
  for (size_t at = 0; at + 14 <= ps.size();) {
    const auto id = static_cast<uint8_t>(ps[at + 3]);
    const size_t length = id == 0xBA ? 14 + (ps[at + 13] & 7)
                                     : 6 + (size_t{static_cast<uint8_t>(ps[at + 4])} << 8 | static_cast<uint8_t>(ps[at + 5]));
    if (id == 0xE0 && at + length <= ps.size()) {
      const size_t header = 9 + static_cast<uint8_t>(ps[at + 8]);
      es.append(ps, at + header, length - header);
    }
    at += length;
  }
  return es;
}

}  // namespace filtertest
