// How a disc recorder feeds its private "DVB Receive Filter": the filter is
// created by class id (from the kxRcv server) and the live bytes are copied
// into its 2 MiB memory ring, the fill index announced after each copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dshow/strmif.h"
#include "receive/ReceiveInterfaces.h"

class CReceiveRingFeed {
 public:
  CReceiveRingFeed() = default;
  ~CReceiveRingFeed();  // releases the filter
  CReceiveRingFeed(const CReceiveRingFeed&) = delete;
  CReceiveRingFeed& operator=(const CReceiveRingFeed&) = delete;

  // Creates the filter and takes its ring; CoCreateInstance's error (e.g.
  // REGDB_E_CLASSNOTREG), or E_NOINTERFACE without IReceiveSettings.
  HRESULT Create();
  IBaseFilter* Filter() const { return filter_; }  // not referenced; null before Create
  // Copies the bytes into the ring after the last ones and announces them; false before Create.
  bool Write(const uint8_t* data, size_t length);

 private:
  IBaseFilter* filter_ = nullptr;
  IReceiveSettings* settings_ = nullptr;
  BYTE* ring_ = nullptr;
  uint32_t fill_ = 0;
};
