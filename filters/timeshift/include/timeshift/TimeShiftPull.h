// The pull member of "Stream In": it holds the upstream reader, the allocator
// agreed with it and the pull range, and keeps a worker while the graph runs.
// The worker never reads (CUpstreamReader does), so no sample is requested or
// delivered; errors reported to it abort the graph and end the stream.
#pragma once

#include "dshow/amfilter.h"
#include "dshow/pullpin.h"

class CTimeShiftInputPin;

class CTimeShiftPull final : public CPullPin {
 public:
  CTimeShiftPull(CTimeShiftInputPin* pin, CBaseFilter* filter) : pin_(pin), filter_(filter) {}
  ~CTimeShiftPull() override { Disconnect(); }  // the worker is gone before the pin's members

  REFERENCE_TIME RangeStart() const { return m_tStart; }
  REFERENCE_TIME RangeStop() const { return m_tStop; }

  // The pin's own calls.
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  // VFW_E_WRONG_STATE (a flush or stop) is ignored; any other failure is
  // reported to the graph as EC_ERRORABORT with hr, and the stream ends.
  void OnError(HRESULT hr) override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

 protected:
  void Process() override {}

 private:
  CTimeShiftInputPin* pin_;
  CBaseFilter* filter_;
};
