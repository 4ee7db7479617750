// "DVB Receive Filter": an asynchronous-reader source whose pin "Output"
// serves a recorded file (with seek and trick play) or the memory ring that
// a disc recorder fills, and which can write what the ring serves to a file.
#pragma once

#include <atomic>

#include "com/proppage.h"
#include "dshow/asyncrdr.h"
#include "receive/ReceiveInterfaces.h"
#include "receive/ReceiveStream.h"

// "Output": MPEG-2 program stream for video flag 1, MPEG-2 audio for 0.
class CReceiveOutputPin final : public CAsyncOutputPin {
 public:
  CReceiveOutputPin(HRESULT* phr, CAsyncReader* filter, CAsyncIo* io, CCritSec* lock);
  void SetVideoFlag(LONG flag) { video_ = flag; }
  LONG VideoFlag() const { return video_; }
  HRESULT CheckMediaType(const CMediaType* mt) override;  // exactly the type of the flag; S_FALSE otherwise
  // Position 0 only; E_FAIL for a flag other than 0 or 1.
  HRESULT GetMediaType(int pos, CMediaType* mt) override;

 private:
  std::atomic<LONG> video_{1};
};

// The stream lives before the reader that uses it and goes after it.
struct CReceiveStreamHolder {
  CReceiveStream stream_;
};

class CReceiveFilter final : private CReceiveStreamHolder,
                             public CAsyncReader,
                             public ISpecifyPropertyPages,
                             public IReceiveSettings,
                             public IReceiveControl,
                             public IReceiveRecord {
 public:
  CReceiveFilter(LPUNKNOWN outer, HRESULT* phr);
  ~CReceiveFilter() override;
  // The factory's creation function; null when memory runs out.
  static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

  DECLARE_IUNKNOWN
  // ISpecifyPropertyPages, IReceiveSettings, IReceiveControl, IReceiveRecord, then the base filter's.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP Pause() override;  // always S_OK
  STDMETHODIMP Stop() override;   // and the ring's read index back to 0
  CBasePin* GetPin(int n) override { return n == 0 ? &output_ : nullptr; }

  // ISpecifyPropertyPages: the one page, {1DEA52E0-F092-46D6-9D6C-14D98CD6B5C2}.
  STDMETHODIMP GetPages(CAUUID* pages) override;

  // IReceiveSettings
  STDMETHODIMP SetValue(LONG writeIndex) override;
  STDMETHODIMP GetValue(BYTE** ring) override;
  STDMETHODIMP SetFlag(LONG video) override;
  STDMETHODIMP NotifySplitter(LONG value) override;
  STDMETHODIMP StopAndDisconnect() override;

  // IReceiveControl
  STDMETHODIMP LoadFile(const char* path) override;
  STDMETHODIMP GetPosition(LONGLONG* position) override;
  // E_FAIL without a file or when the file cannot move there, E_INVALIDARG for
  // a negative position; S_OK however the graph's restart went.
  STDMETHODIMP Seek(LONGLONG position) override;
  STDMETHODIMP GetLength(LONGLONG* length) override;
  STDMETHODIMP GetState(LONG* ended) override;
  STDMETHODIMP CloseFile() override;
  // Without a file the push waits for the next LoadFile; E_OUTOFMEMORY only.
  STDMETHODIMP StartFastForward() override;
  STDMETHODIMP StopFastForward(LONG reachedEnd) override;
  STDMETHODIMP StartFastBackward() override;
  STDMETHODIMP StopFastBackward(LONG reachedStart) override;

  // IReceiveRecord
  STDMETHODIMP StartRecord(const char* path, LONG mode, LONG reserved) override;
  STDMETHODIMP StopRecord() override;

  CReceiveStream& Stream() { return stream_; }
  CReceiveOutputPin* OutputPin() { return &output_; }

 private:
  HRESULT StopTrick(CReceiveTrickPlay::Mode mode, LONG reachedEnd);  // always S_OK
  // Renders "Output" (and with decoder the video decoder's second output) and
  // runs the graph; a file whose "Output" stays unconnected counts as ended.
  void Rerender(IGraphBuilder* builder, IMediaControl* control, bool decoder);

  CReceiveOutputPin output_;
};
