// Push sources: a filter of output streams, each with a worker thread that
// fills and delivers samples while the filter is active.
#pragma once

#include <atomic>
#include <vector>

#include "dshow/iopins.h"

class CSourceStream;

class CSource : public CBaseFilter {
 public:
  CSource(LPCSTR name, LPUNKNOWN outer, CLSID clsid, HRESULT* phr = nullptr);
  ~CSource() override;  // deletes the streams
  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT AddPin(CSourceStream* stream);     // streams add themselves
  HRESULT RemovePin(CSourceStream* stream);  // S_FALSE when not there
  CCritSec* pStateLock() { return &m_cStateLock; }

 protected:
  std::vector<CSourceStream*> m_paStreams;
  CCritSec m_cStateLock;
};

class CSourceStream : public CAMThread, public CBaseOutputPin {
 public:
  CSourceStream(LPCSTR objectName, HRESULT* phr, CSource* source, LPCWSTR name);
  ~CSourceStream() override;

  virtual HRESULT FillBuffer(IMediaSample* sample) = 0;  // S_FALSE ends the stream
  virtual HRESULT OnThreadCreate() { return S_OK; }
  virtual HRESULT OnThreadDestroy() { return S_OK; }
  virtual HRESULT OnThreadStartPlay() { return S_OK; }
  // Fills and delivers until a request arrives, the stream ends or delivery fails.
  virtual HRESULT DoBufferProcessingLoop();
  // Starts the worker and lets it run; on the worker itself (a filter that
  // stopped and restarts its graph from its streaming thread) the loop goes on.
  HRESULT Active() override;
  // Decommits, stops and joins the worker; on the worker itself it only marks
  // the stop: the loop drops the sample in hand and the thread leaves.
  HRESULT Inactive() override;
  HRESULT CheckMediaType(const CMediaType* mt) override;   // equal to GetMediaType's
  HRESULT GetMediaType(int pos, CMediaType* mt) override;  // position 0: GetMediaType(mt)
  virtual HRESULT GetMediaType(CMediaType* mt);
  STDMETHODIMP QueryId(LPWSTR* id) override;

  enum Command { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };
  HRESULT Init() { return static_cast<HRESULT>(CallWorker(CMD_INIT)); }
  HRESULT Exit() { return static_cast<HRESULT>(CallWorker(CMD_EXIT)); }
  HRESULT Run() { return static_cast<HRESULT>(CallWorker(CMD_RUN)); }
  HRESULT Pause() { return static_cast<HRESULT>(CallWorker(CMD_PAUSE)); }
  HRESULT Stop() { return static_cast<HRESULT>(CallWorker(CMD_STOP)); }

 protected:
  DWORD ThreadProc() override;
  CSource* m_pFilter;
  std::atomic<bool> m_bStopSelf{false};
  std::atomic<LONG> m_generation{0};  // counts stops, so a sample filled across one is dropped
};
