// "DVB Time-Shift": passes the live stream through from "Stream In" to
// "Stream Out", and from a pause on keeps it in a ring of files that it serves
// behind the live edge with seek and trick play.
#pragma once

#include <atomic>
#include <memory>

#include "com/proppage.h"
#include "dshow/amfilter.h"
#include "drivers/sdk_source.h"
#include "timeshift/StreamOutputPin.h"
#include "timeshift/TimeShiftControl.h"
#include "timeshift/TimeShiftInputPin.h"
#include "timeshift/TimeShiftStream.h"

class CTimeShiftFilter final : public CBaseFilter,
                               public ITimeShiftControl,
                               public ISpecifyPropertyPages,
                               public ITsStreamMode {
 public:
  static constexpr DWORD kSeekSettleMs = 600;  // a seek waits this long after restarting the graph

  // fileSize is the ring's file size (tests use small files).
  explicit CTimeShiftFilter(LPUNKNOWN outer, uint64_t fileSize = CTimeShiftFileSet::kFileSize);
  ~CTimeShiftFilter() override;  // ends time-shift and joins the writer
  // The factory's creation function; null when memory runs out.
  static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

  DECLARE_IUNKNOWN
  // IBaseFilter (and IMediaFilter), ISpecifyPropertyPages, ITimeShiftControl,
  // ITsStreamMode, and the base filter's interfaces.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // The Setting and Status pages (the Burn page needs a disc recorder, which
  // cannot exist before a notify window is given); E_OUTOFMEMORY when task memory fails.
  STDMETHODIMP GetPages(CAUUID* pages) override;
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;  // "DVB Time-Shift"
  // From running with "Stream In" connected, starts time-shifting.
  STDMETHODIMP Pause() override;
  // Ends time-shifting (and deletes the ring's files) unless the filter's own seek stops the graph.
  STDMETHODIMP Stop() override;
  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override;  // 0 "Stream In", 1 "Stream Out"

  // ITimeShiftControl
  STDMETHODIMP SetBasePath(const char* path) override;
  STDMETHODIMP GetBasePath(char* buffer) override;
  STDMETHODIMP GetFreeSpace(const char* path, LONGLONG* freeBytes) override;
  STDMETHODIMP Seek(LONGLONG position) override;
  STDMETHODIMP GetPlayPosition(LONGLONG* position) override;
  STDMETHODIMP GetBufferedLength(LONGLONG* length) override;
  STDMETHODIMP GetBufferSize(LONGLONG* size) override;
  STDMETHODIMP SetBufferSize(LONGLONG size) override;
  STDMETHODIMP GetState(LONG* state) override;
  STDMETHODIMP RestartGraph() override;
  STDMETHODIMP StartPushForward(LONG rule) override;
  STDMETHODIMP SetDirectionForward() override;
  STDMETHODIMP StartPushBackward(LONG rule) override;
  STDMETHODIMP SetDirectionBackward() override;
  STDMETHODIMP EndPushForward(LONG reachedEnd) override;
  STDMETHODIMP EndPushBackward(LONG reachedStart) override;
  STDMETHODIMP IsPushing(LONG* pushing) override;
  STDMETHODIMP SetReconnectDecoder(LONG flag) override;

  // ITsStreamMode: playing (0) and recording (1) both serve the stream as it
  // came, so either mode is taken and changes nothing; E_INVALIDARG for others.
  STDMETHODIMP SetStreamMode(LONG mode) override;

  // Connects "Stream Out" to pin with the base pin's rules: E_POINTER for
  // null, VFW_E_ALREADY_CONNECTED, VFW_E_NOT_STOPPED unless stopped, and the
  // refusals of type agreement (mt, when given, narrows the types tried).
  HRESULT Connect(IPin* pin, const AM_MEDIA_TYPE* mt = nullptr);

  // Called by "Stream In".
  HRESULT SetInputPin(IPin* pin);  // a new upstream reader at position 0; S_FALSE for null
  void SetOutputType(const CMediaType& mt) { outputType_ = mt; }
  HRESULT DisconnectOutput();  // "Stream Out" and its peer
  void SetAudioOnly(bool on) { audioOnly_ = on; }
  bool AudioOnly() const { return audioOnly_; }
  HRESULT DeliverBeginFlush();
  HRESULT DeliverEndFlush();
  HRESULT DeliverEndOfStream();  // VFW_E_NOT_CONNECTED without a downstream pin

  CTimeShiftStream& Stream() { return stream_; }

 private:
  HRESULT Render(IGraphBuilder* graph, IPin* pin);
  void ReRenderDecoder(IGraphBuilder* graph);

  CCritSec filterLock_;
  CCritSec stateLock_;
  CCritSec seekLock_;
  CTimeShiftStream stream_;
  CMediaType outputType_;
  std::unique_ptr<CTimeShiftInputPin> input_;
  std::unique_ptr<CStreamOutputPin> output_;
  std::atomic<bool> seeking_{false};
  std::atomic<bool> resumeRunning_{false};
  std::atomic<bool> reconnectDecoder_{false};
  std::atomic<bool> audioOnly_{false};
};
