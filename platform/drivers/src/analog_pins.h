// Streams shared by the analog capture filters: the video pins (test picture
// of the routed input), the PCM sound pin and the raw VBI pin, each paced by
// the process clock, plus the passive pins that tie the analog chain together.
#pragma once

#include <string>
#include <vector>

#include "dshow/wst.h"

#include <memory>

#include "bda/ks.h"
#include "drivers/analog_filters.h"
#include "drivers/analog_state.h"
#include "dshow/amtvtuner.h"
#include "dshow/source.h"

namespace drivers {

// Hands a new object out through riid (it dies when that fails).
template <class T>
HRESULT HandOut(T* obj, REFIID riid, void** ppv) {
  obj->NonDelegatingAddRef();
  HRESULT hr = obj->NonDelegatingQueryInterface(riid, ppv);
  obj->NonDelegatingRelease();
  return hr;
}

// A source stream of a pin category with the pin property set; it waits on
// the process clock until each sample is due.
class CAnalogStream : public CSourceStream, public IKsPropertySet {
 public:
  CAnalogStream(HRESULT* phr, CSource* filter, LPCWSTR name, const GUID& category, std::shared_ptr<AnalogState> state);
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD length, DWORD* returned) override;
  STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override;
  HRESULT OnThreadStartPlay() override;

 protected:
  // Waits until clock time startMs_ + offset (100-ns units); returns early when a command is waiting.
  void WaitUntil(REFERENCE_TIME offset);
  GUID category_;
  std::shared_ptr<AnalogState> state_;
  uint64_t startMs_ = 0;
};

// "Capture" or "Preview": the routed input's test picture in YUY2 or UYVY.
class CVideoStream final : public CAnalogStream, public IAMStreamConfig {
 public:
  CVideoStream(HRESULT* phr, CSource* filter, LPCWSTR name, const GUID& category, std::shared_ptr<AnalogState> state);
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT OnThreadStartPlay() override;

  STDMETHODIMP SetFormat(AM_MEDIA_TYPE* mt) override;
  STDMETHODIMP GetFormat(AM_MEDIA_TYPE** mt) override;
  STDMETHODIMP GetNumberOfCapabilities(int* count, int* size) override;
  STDMETHODIMP GetStreamCaps(int index, AM_MEDIA_TYPE** mt, BYTE* caps) override;

 private:
  CMediaType format_;  // what GetFormat answers and the pin offers first
  LONGLONG frame_ = 0;
};

// "Audio" / the audio capture's "Capture": 16-bit stereo PCM, a tone while the
// receiver has sound, silence otherwise (always without a receiver).
class CAudioStream final : public CAnalogStream {
 public:
  CAudioStream(HRESULT* phr, CSource* filter, LPCWSTR name, std::shared_ptr<AnalogState> state);
  HRESULT GetMediaType(CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT OnThreadStartPlay() override;

 private:
  LONGLONG samples_ = 0;
};

// "VBI": raw VBI lines (MEDIASUBTYPE_VBI_RAW8) once a frame; blank lines carry no data service.
class CVbiStream final : public CAnalogStream {
 public:
  CVbiStream(HRESULT* phr, CSource* filter, std::shared_ptr<AnalogState> state);
  HRESULT GetMediaType(CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT OnThreadStartPlay() override;

 private:
  LONGLONG frame_ = 0;
  std::string teletextChannel_;  // the channel whose pages are being sent
  std::vector<dshow::wst::Packet> teletext_;
  size_t nextPacket_ = 0;
};

// A pin of the analog chain between tuner, TV audio, crossbar and capture:
// it connects by a media type of its own major type and carries no samples.
class CAnalogLinkOutput final : public CBaseOutputPin {
 public:
  CAnalogLinkOutput(CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name, const GUID& major);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT CheckConnect(IPin* pin) override { return CBasePin::CheckConnect(pin); }
  HRESULT CompleteConnect(IPin* pin) override { return CBasePin::CompleteConnect(pin); }
  HRESULT BreakConnect() override { return CBasePin::BreakConnect(); }
  HRESULT Active() override { return S_OK; }
  HRESULT Inactive() override { return S_OK; }
  HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }

 private:
  GUID major_;
};

class CAnalogLinkInput final : public CBaseInputPin {
 public:
  CAnalogLinkInput(CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name, const GUID& major);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;

 private:
  GUID major_;
};

// Connects two pins directly (the analog chain needs no allocator); false when either is missing or refuses.
bool LinkPins(IPin* out, IPin* in);

// The kinds whose crossbar, tuner and TV audio the device layer adds by hand.
bool ChainByHand(AnalogKind k);

// What the capture and crossbar filters tell about themselves, so that a
// by-hand kind's pair finds each other in a graph.
class AnalogChainMember {
 public:
  virtual ~AnalogChainMember() = default;
  virtual int ChainReceiver() const = 0;
  virtual bool IsChainCrossbar() const = 0;
};
// When a by-hand kind's capture filter or crossbar joins a graph that holds
// the other one of the same receiver, the crossbar's video decoder output is
// linked to the capture input, as the mediums of a real card would have the
// builder do: the TV audio is then found upstream of the capture filter.
void LinkByHandChain(IFilterGraph* graph, IBaseFilter* joining);

}  // namespace drivers
