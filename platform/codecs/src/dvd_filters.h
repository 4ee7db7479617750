// Pieces the DVD engine's filters share: the input pin that takes MPEG-2
// video or MPEG / AC-3 audio, and the export library's recording session the
// "ProDVD" filters feed.
#pragma once

#include "com/cunknown.h"
#include "dshow/amfilter.h"
#include "dshow/iopins.h"

namespace codecs::dvd {

// Where an engine input hands what it receives.
class StreamSink {
 public:
  virtual HRESULT Take(bool video, IMediaSample* sample) = 0;
  // The input's connection type is known (audio: AC-3 or MPEG).
  virtual void Connected(bool video, bool ac3) = 0;
  // An input's stream ended; the filter completes once all connected ones have.
  virtual void Ended(bool video) = 0;

 protected:
  ~StreamSink() = default;
};

class EngineInput final : public CBaseInputPin {
 public:
  EngineInput(CBaseFilter* filter, StreamSink* sink, CCritSec* lock, HRESULT* phr, LPCWSTR name, bool video);
  HRESULT CheckMediaType(const CMediaType* mt) override;  // MPEG-2 video; MPEG-1/2 audio or AC-3
  HRESULT CompleteConnect(IPin* receivePin) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  // Its stream ended, or it takes none.
  bool Done() const { return m_bAtEndOfStream || !IsConnected(); }

 private:
  StreamSink* sink_;
  bool video_;
};

// A unit of a sample to the recording; false once it stopped taking more.
class Recording;
bool WriteSample(Recording* rec, bool video, IMediaSample* sample);

// The export library's session: the ProDVD filters write into it while
// ExportDLL_StartRecording runs.
void ExportTake(bool video, IMediaSample* sample);
void ExportConnected(bool ac3);
void ExportEnded(bool video);

// Enters "ProdvdExportDLL.dll" into the built-in library table.
void RegisterExportLibrary();

CUnknown* NewProDvdFilter(bool video, LPUNKNOWN outer);
CUnknown* NewUleadMuxer(LPUNKNOWN outer);

}  // namespace codecs::dvd
