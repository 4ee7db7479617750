// Base classes of filters and pins: the connection protocol, states,
// flushing, end of stream, and the pin and type enumerators.
#pragma once

#include <string>
#include <vector>

#include "com/cunknown.h"
#include "dshow/mtype.h"
#include "dshow/wxutil.h"

class CBasePin;
class CEnumPins;
struct AMOVIESETUP_FILTER;

DEFINE_GUID(IID_IAMovieSetup, 0xA3D8CEC0, 0x7E5A, 0x11CF, 0xBB, 0xC5, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x20);

// A filter that registers itself from its registration data (CBaseFilter
// answers it with a small object of its own).
struct IAMovieSetup : public IUnknown {
  STDMETHOD(Register)() PURE;    // writes GetSetupData's filter; S_FALSE without data
  STDMETHOD(Unregister)() PURE;  // removes it; S_FALSE without data
};
class CEnumMediaTypes;

// A filter: state, clock, graph membership and its pins (GetPin/GetPinCount).
class CBaseFilter : public CUnknown, public IBaseFilter {
 public:
  CBaseFilter(LPCSTR name, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid);
  CBaseFilter(LPCSTR name, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid, HRESULT* phr);
  ~CBaseFilter() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  STDMETHODIMP GetClassID(CLSID* clsid) override;
  // Stop makes every connected pin inactive; Pause from stopped makes them active;
  // Run passes through Pause and runs them.
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP GetState(DWORD msTimeout, FILTER_STATE* state) override;
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
  STDMETHODIMP EnumPins(IEnumPins** out) override;
  // The pin whose name (its id) equals id; VFW_E_NOT_FOUND.
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
  // Keeps the graph (not referenced: the graph holds the filter) and the name.
  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  STDMETHODIMP QueryVendorInfo(LPWSTR* info) override;
  // The filter's registration data for IAMovieSetup; null: none.
  virtual const AMOVIESETUP_FILTER* GetSetupData() { return nullptr; }

  virtual int GetPinCount() = 0;
  virtual CBasePin* GetPin(int n) = 0;  // not referenced
  // Tells the graph's event sink (EC_COMPLETE gets the filter as its second parameter).
  HRESULT NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2);
  // Asks the graph to reconnect a pin; E_NOINTERFACE outside a graph.
  HRESULT ReconnectPin(IPin* pin, const AM_MEDIA_TYPE* mt);
  BOOL IsActive();   // paused or running
  BOOL IsStopped();  // stopped
  IFilterGraph* GetFilterGraph() { return m_pGraph; }
  LONG GetPinVersion() { return m_PinVersion; }
  void IncrementPinVersion() { ++m_PinVersion; }
  LPCWSTR Name() const { return m_pName.c_str(); }

 protected:
  std::atomic<FILTER_STATE> m_State{State_Stopped};  // written under the filter lock, read by streaming threads
  IReferenceClock* m_pClock = nullptr;
  REFERENCE_TIME m_tStart = 0;
  CLSID m_clsid;
  CCritSec* m_pLock;
  std::wstring m_pName;
  IFilterGraph* m_pGraph = nullptr;
  IMediaEventSink* m_pSink = nullptr;
  LONG m_PinVersion = 1;
};

// A pin: connection protocol, media types, flush and end-of-stream defaults.
// Its references go to its filter.
class CBasePin : public CUnknown, public IPin {
 public:
  CBasePin(LPCSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name, PIN_DIRECTION dir);
  ~CBasePin() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
  STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

  // VFW_E_ALREADY_CONNECTED, VFW_E_NOT_STOPPED, else the result of agreeing on a
  // type: VFW_E_TYPE_NOT_ACCEPTED for a refused full type, VFW_E_NO_ACCEPTABLE_TYPES
  // when no listed type suits both pins.
  STDMETHODIMP Connect(IPin* receive, const AM_MEDIA_TYPE* mt) override;
  STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) override;
  // S_FALSE when not connected; VFW_E_NOT_STOPPED while active.
  STDMETHODIMP Disconnect() override;
  STDMETHODIMP ConnectedTo(IPin** pin) override;
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* mt) override;
  STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
  STDMETHODIMP QueryDirection(PIN_DIRECTION* dir) override;
  STDMETHODIMP QueryId(LPWSTR* id) override;
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* mt) override;
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** out) override;
  STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override = 0;
  STDMETHODIMP EndFlush() override = 0;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

  // Overridables of the connection protocol.
  virtual HRESULT CheckMediaType(const CMediaType* mt) = 0;  // S_OK to accept
  virtual HRESULT SetMediaType(const CMediaType* mt);
  virtual HRESULT CheckConnect(IPin* pin);
  virtual HRESULT BreakConnect();
  virtual HRESULT CompleteConnect(IPin* receivePin);
  // Preferred type number pos; VFW_S_NO_MORE_ITEMS past the end, E_INVALIDARG below 0.
  virtual HRESULT GetMediaType(int pos, CMediaType* mt);
  virtual LONG GetMediaTypeVersion() { return m_TypeVersion; }
  void IncrementTypeVersion() { ++m_TypeVersion; }
  virtual HRESULT Active() { return S_OK; }
  virtual HRESULT Inactive() { return S_OK; }
  virtual HRESULT Run(REFERENCE_TIME) { return S_OK; }
  virtual HRESULT DisconnectInternal();

  BOOL IsConnected() const { return m_Connected != nullptr; }
  IPin* GetConnected() const { return m_Connected; }  // not referenced
  BOOL IsStopped() const { return m_pFilter->IsStopped(); }
  BOOL IsFlushing() const { return m_bFlushing; }
  LPCWSTR Name() const { return m_pName.c_str(); }
  CMediaType& CurrentMediaType() { return m_mt; }
  REFERENCE_TIME CurrentStartTime() const { return m_tStart; }
  REFERENCE_TIME CurrentStopTime() const { return m_tStop; }
  double CurrentRate() const { return m_dRate; }

 protected:
  HRESULT AgreeMediaType(IPin* receive, const CMediaType* mt);
  HRESULT AttemptConnection(IPin* receive, const CMediaType* mt);
  HRESULT TryMediaTypes(IPin* receive, const CMediaType* partial, IEnumMediaTypes* types);

  std::wstring m_pName;
  IPin* m_Connected = nullptr;
  PIN_DIRECTION m_dir;
  CCritSec* m_pLock;
  std::atomic<BOOL> m_bRunTimeError{FALSE};
  BOOL m_bCanReconnectWhenActive = FALSE;
  BOOL m_bTryMyTypesFirst = FALSE;
  std::atomic<BOOL> m_bFlushing{FALSE};  // read by streaming threads
  CBaseFilter* m_pFilter;
  CMediaType m_mt;
  LONG m_TypeVersion = 1;
  REFERENCE_TIME m_tStart = 0;
  REFERENCE_TIME m_tStop = 0x7FFFFFFFFFFFFFFFLL;
  double m_dRate = 1.0;
};

// Enumerates a filter's pins as they are when it is made.
class CEnumPins final : public IEnumPins {
 public:
  CEnumPins(CBaseFilter* filter, const CEnumPins* copy);
  ~CEnumPins();
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumPins** out) override;

 private:
  std::atomic<LONG> ref_{1};
  CBaseFilter* filter_;
  std::vector<IPin*> pins_;
  size_t pos_ = 0;
};

// Enumerates a pin's preferred types (GetMediaType 0, 1, ...).
class CEnumMediaTypes final : public IEnumMediaTypes {
 public:
  CEnumMediaTypes(CBasePin* pin, const CEnumMediaTypes* copy);
  ~CEnumMediaTypes();
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumMediaTypes** out) override;

 private:
  std::atomic<LONG> ref_{1};
  CBasePin* pin_;
  int pos_ = 0;
};
