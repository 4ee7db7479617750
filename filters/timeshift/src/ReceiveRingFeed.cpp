#include "timeshift/ReceiveRingFeed.h"

#include <algorithm>
#include <cstring>

#include "com/objbase.h"

CReceiveRingFeed::~CReceiveRingFeed() {
  if (settings_) settings_->Release();
  if (filter_) filter_->Release();
}

HRESULT CReceiveRingFeed::Create() {
  if (filter_) return S_OK;
  HRESULT hr = CoCreateInstance(CLSID_ReceiveFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&filter_));
  if (FAILED(hr)) return hr;
  hr = filter_->QueryInterface(IID_IReceiveSettings, reinterpret_cast<void**>(&settings_));
  if (SUCCEEDED(hr)) hr = settings_->GetValue(&ring_);
  if (SUCCEEDED(hr) && !ring_) hr = E_FAIL;
  if (FAILED(hr)) {
    if (settings_) settings_->Release();
    filter_->Release();
    settings_ = nullptr;
    filter_ = nullptr;
    ring_ = nullptr;
  }
  return hr;
}

bool CReceiveRingFeed::Write(const uint8_t* data, size_t length) {
  if (!ring_) return false;
  while (length > 0) {
    size_t n = std::min<size_t>(length, kReceiveRingSize - fill_);
    std::memcpy(ring_ + fill_, data, n);
    fill_ = static_cast<uint32_t>((fill_ + n) % kReceiveRingSize);
    data += n;
    length -= n;
  }
  settings_->SetValue(static_cast<LONG>(fill_));
  return true;
}
