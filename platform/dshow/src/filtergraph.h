// The filter graph manager.
#pragma once

#include <atomic>
#include <thread>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "com/cunknown.h"
#include "dshow/control.h"
#include "dshow/strmif.h"
#include "dshow/wxutil.h"

namespace dshow {

class CFilterGraph final : public CUnknown,
                           public IGraphBuilder,
                           public IMediaControl,
                           public IMediaEventEx,
                           public IMediaEventSink,
                           public IMediaSeeking,
                           public IMediaFilter,
                           public IBasicAudio,
                           public IVideoWindow,
                           public IBasicVideo2 {
 public:
  explicit CFilterGraph(LPUNKNOWN outer);
  ~CFilterGraph() override;
  static HRESULT Create(LPUNKNOWN outer, REFIID riid, void** ppv);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IFilterGraph
  STDMETHODIMP AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  STDMETHODIMP RemoveFilter(IBaseFilter* filter) override;
  STDMETHODIMP EnumFilters(IEnumFilters** out) override;
  STDMETHODIMP FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
  STDMETHODIMP ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) override;
  STDMETHODIMP Reconnect(IPin* pin) override;
  STDMETHODIMP Disconnect(IPin* pin) override;
  STDMETHODIMP SetDefaultSyncSource() override;
  // IGraphBuilder
  STDMETHODIMP Connect(IPin* out, IPin* in) override;
  STDMETHODIMP Render(IPin* out) override;
  STDMETHODIMP RenderFile(LPCWSTR file, LPCWSTR playList) override;
  STDMETHODIMP AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) override;
  STDMETHODIMP SetLogFile(DWORD_PTR file) override;
  STDMETHODIMP Abort() override;
  STDMETHODIMP ShouldOperationContinue() override;
  // IDispatch (no type information)
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
  // IMediaControl
  STDMETHODIMP Run() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP GetState(LONG msTimeout, OAFilterState* state) override;
  STDMETHODIMP RenderFile(BSTR file) override;
  STDMETHODIMP AddSourceFilter(BSTR file, IDispatch** unk) override;
  STDMETHODIMP get_FilterCollection(IDispatch** unk) override;
  STDMETHODIMP get_RegFilterCollection(IDispatch** unk) override;
  STDMETHODIMP StopWhenReady() override;
  // IMediaFilter: the graph's reference clock (filtergraph_clock.cpp); Run at a given start
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP GetState(DWORD msTimeout, FILTER_STATE* state) override;
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
  // IMediaEvent(Ex)
  STDMETHODIMP GetEventHandle(OAEVENT* event) override;
  STDMETHODIMP GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) override;
  STDMETHODIMP WaitForCompletion(LONG msTimeout, LONG* code) override;
  STDMETHODIMP CancelDefaultHandling(LONG code) override;
  STDMETHODIMP RestoreDefaultHandling(LONG code) override;
  STDMETHODIMP FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;
  STDMETHODIMP SetNotifyWindow(OAHWND hwnd, LONG msg, LONG_PTR instanceData) override;
  STDMETHODIMP SetNotifyFlags(LONG flags) override;
  STDMETHODIMP GetNotifyFlags(LONG* flags) override;
  // IMediaEventSink
  STDMETHODIMP Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;
  // IMediaSeeking: passed to the filters that seek, most downstream first
  STDMETHODIMP GetCapabilities(DWORD* caps) override;
  STDMETHODIMP CheckCapabilities(DWORD* caps) override;
  STDMETHODIMP IsFormatSupported(const GUID* format) override;
  STDMETHODIMP QueryPreferredFormat(GUID* format) override;
  STDMETHODIMP GetTimeFormat(GUID* format) override;
  STDMETHODIMP IsUsingTimeFormat(const GUID* format) override;
  STDMETHODIMP SetTimeFormat(const GUID* format) override;
  STDMETHODIMP GetDuration(LONGLONG* duration) override;
  STDMETHODIMP GetStopPosition(LONGLONG* stop) override;
  STDMETHODIMP GetCurrentPosition(LONGLONG* current) override;
  STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                 const GUID* sourceFormat) override;
  STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override;
  STDMETHODIMP GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  STDMETHODIMP SetRate(double rate) override;
  STDMETHODIMP GetRate(double* rate) override;
  STDMETHODIMP GetPreroll(LONGLONG* preroll) override;
  // IBasicAudio, IVideoWindow, IBasicVideo(2): passed to the first filter that
  // has the interface, most downstream first; E_NOINTERFACE when none has.
#define X(iface, name, params, args) STDMETHODIMP name params override;
#include "graph_controls.inc"
#undef X

 private:
  struct Entry {
    IBaseFilter* filter;
    std::wstring name;
  };
  struct Event {
    LONG code;
    LONG_PTR p1, p2;
  };

  std::vector<IBaseFilter*> Snapshot();  // referenced copies of the filters
  std::vector<IBaseFilter*> StateOrder();  // downstream filters before their upstream ones
  bool InGraph(IBaseFilter* f);
  HRESULT RenderPin(IPin* out, int depth);
  HRESULT ConnectVia(IPin* out, IPin* in, int depth);
  // Registered filters admitting one of out's types (with an output pin when
  // needOutput), by merit: each is added and kept once attempt(f) succeeds.
  bool TryRegistered(IPin* out, bool needOutput, const std::function<bool(IBaseFilter*)>& attempt);
  HRESULT RenderOutputs(IBaseFilter* f, int depth);
  HRESULT AddRegistered(REFCLSID clsid, const std::wstring& name, IBaseFilter** out);
  HRESULT RunFrom(const REFERENCE_TIME* start);  // null: the stream time goes on from the pause
  // The clock a filter offers, an audio renderer's first, else the system clock; under the state lock.
  void ChooseDefaultClock();
  void HandOutClock();  // to every filter
  void UndoFilter(IBaseFilter* f);
  template <class Fn>
  HRESULT Seeking(Fn fn);
  template <class I, class Fn>
  HRESULT Forward(REFIID riid, Fn fn);

  class StateLock {
   public:
    explicit StateLock(CFilterGraph* graph);
    ~StateLock();
    bool Held() const { return m_held; }

   private:
    CFilterGraph* m_graph;
    bool m_held = false;
  };
  // Serialises state changes and graph building: re-entrant, owned by one thread.
  std::mutex m_stateMutex;
  std::thread::id m_stateOwner;
  int m_stateDepth = 0;
  std::recursive_mutex m_lock;  // the filter list
  std::vector<Entry> m_filters;
  std::atomic<FILTER_STATE> m_state{State_Stopped};  // written under the state lock, read by GetState
  // The graph's reference clock (chosen as the graph leaves the stop, unless one
  // was set) and the stream time: clock - m_tStart while running, held at m_streamAtPause.
  IReferenceClock* m_clock = nullptr;
  bool m_clockSet = false;  // by SetSyncSource: kept, also when null
  IReferenceClock* m_systemClock = nullptr;
  REFERENCE_TIME m_tStart = 0;
  REFERENCE_TIME m_streamAtPause = 0;

  std::mutex m_eventLock;  // the events and the notify settings
  win32::ClockCondition m_eventCv;
  std::deque<Event> m_events;
  HANDLE m_eventHandle = nullptr;
  LONG m_notifyFlags = 0;
  HWND m_notifyWindow = nullptr;
  UINT m_notifyMessage = 0;
  LONG_PTR m_notifyData = 0;
};

}  // namespace dshow
