// The interfaces of filters, pins, samples, allocators and graphs, in their
// documented slot order.
#pragma once

#include "com/moniker.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "dshow/errors.h"
#include "dshow/uuids.h"

// Declares the COM contracts through which a graph, its filters, pins, clock and allocators talk.
// A graph connects an output pin to an input pin, and the two agree on an AM_MEDIA_TYPE and an
// allocator. While streaming, the upstream side takes a sample from IMemAllocator::GetBuffer,
// fills it and passes it to IMemInputPin::Receive; its last Release returns the buffer to the
// allocator. IAsyncReader serves the opposite arrangement, where the downstream pin asks for data.
// Declaration order fixes the vtable slots, so inserting or reordering a method breaks binary
// callers and implementers.
typedef LONGLONG REFERENCE_TIME;  // 100 ns units
typedef double REFTIME;           // seconds
typedef LONG_PTR OAEVENT;
typedef LONG_PTR OAHWND;
typedef LONG OAFilterState;
typedef DWORD_PTR HSEMAPHORE;
typedef DWORD_PTR HEVENT;

struct IPin;
struct IBaseFilter;
struct IFilterGraph;
struct IEnumMediaTypes;
// Used here through pointers alone, so incomplete types suffice.
struct ITypeInfo;
struct DISPPARAMS;
struct EXCEPINFO;
typedef LONG DISPID;

// Counts WCHARs including the terminator, so a name holds at most 127 characters.
#define MAX_PIN_NAME 128
#define MAX_FILTER_NAME 128

// A plain struct assignment copies pUnk and pbFormat as pointers, leaving two owners of one
// reference and one block. A deep copy has to AddRef pUnk and allocate cbFormat bytes of its own.
struct AM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;  // task memory
};

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

struct PIN_INFO {
  IBaseFilter* pFilter;  // referenced
  PIN_DIRECTION dir;
  WCHAR achName[MAX_PIN_NAME];
};

struct FILTER_INFO {
  WCHAR achName[MAX_FILTER_NAME];
  IFilterGraph* pGraph;  // referenced
};

// cbBuffer excludes the prefix: with cbBuffer 1000 and cbPrefix 16, a buffer needs at least 1016
// bytes before alignment padding.
struct ALLOCATOR_PROPERTIES {
  LONG cBuffers;
  LONG cbBuffer;
  LONG cbAlign;
  LONG cbPrefix;
};

struct IDispatch : public IUnknown {
  STDMETHOD(GetTypeInfoCount)(UINT* count) PURE;
  STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) PURE;
  STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) PURE;
  STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                    EXCEPINFO* excep, UINT* argErr) PURE;
};

struct IReferenceClock : public IUnknown {
  STDMETHOD(GetTime)(REFERENCE_TIME* time) PURE;
  // One-shot: the event is signalled at baseTime + streamTime. A base of 10,000,000 and a stream
  // time of 5,000,000 give clock time 15,000,000, or 1.5 s. The cookie is what Unadvise takes to
  // cancel the request.
  STDMETHOD(AdviseTime)(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event, DWORD_PTR* cookie) PURE;
  STDMETHOD(AdvisePeriodic)(REFERENCE_TIME startTime, REFERENCE_TIME period, HSEMAPHORE sem, DWORD_PTR* cookie) PURE;
  STDMETHOD(Unadvise)(DWORD_PTR cookie) PURE;
};

struct IMediaFilter : public IPersist {
  STDMETHOD(Stop)() PURE;
  STDMETHOD(Pause)() PURE;
  // start is the clock time at which stream time is zero, so a sample stamped t is due at start +
  // t. With start 50,000,000, a stamp of 400,000 is due at 50,400,000.
  STDMETHOD(Run)(REFERENCE_TIME start) PURE;
  STDMETHOD(GetState)(DWORD msTimeout, FILTER_STATE* state) PURE;
  STDMETHOD(SetSyncSource)(IReferenceClock* clock) PURE;
  STDMETHOD(GetSyncSource)(IReferenceClock** clock) PURE;
};

struct IEnumPins : public IUnknown {
  STDMETHOD(Next)(ULONG count, IPin** pins, ULONG* fetched) PURE;
  STDMETHOD(Skip)(ULONG count) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumPins** out) PURE;
};

struct IBaseFilter : public IMediaFilter {
  STDMETHOD(EnumPins)(IEnumPins** out) PURE;
  STDMETHOD(FindPin)(LPCWSTR id, IPin** pin) PURE;
  STDMETHOD(QueryFilterInfo)(FILTER_INFO* info) PURE;
  // A null graph tells the filter that it is leaving. The filter keeps the graph pointer without a
  // reference, since the graph already references its filters and a cycle would keep both alive.
  STDMETHOD(JoinFilterGraph)(IFilterGraph* graph, LPCWSTR name) PURE;
  STDMETHOD(QueryVendorInfo)(LPWSTR* info) PURE;
};

struct IPin : public IUnknown {
  // Called on the pin that starts the connection, which then calls ReceiveConnection on the other.
  // mt may be null or partly GUID_NULL, leaving the pins to settle the rest.
  STDMETHOD(Connect)(IPin* receive, const AM_MEDIA_TYPE* mt) PURE;
  STDMETHOD(ReceiveConnection)(IPin* connector, const AM_MEDIA_TYPE* mt) PURE;
  // Breaks this pin's side only; the peer needs a Disconnect call of its own, or it still believes
  // it is connected.
  STDMETHOD(Disconnect)() PURE;
  STDMETHOD(ConnectedTo)(IPin** pin) PURE;
  STDMETHOD(ConnectionMediaType)(AM_MEDIA_TYPE* mt) PURE;
  STDMETHOD(QueryPinInfo)(PIN_INFO* info) PURE;
  STDMETHOD(QueryDirection)(PIN_DIRECTION* dir) PURE;
  STDMETHOD(QueryId)(LPWSTR* id) PURE;
  // A refusal may be S_FALSE, which SUCCEEDED lets through, so compare the result with S_OK.
  STDMETHOD(QueryAccept)(const AM_MEDIA_TYPE* mt) PURE;
  STDMETHOD(EnumMediaTypes)(IEnumMediaTypes** out) PURE;
  STDMETHOD(QueryInternalConnections)(IPin** pins, ULONG* count) PURE;
  STDMETHOD(EndOfStream)() PURE;
  // Arrives outside the streaming thread, while Receive may be blocked. From here until EndFlush
  // the pin rejects samples and frees waiting threads; data queued before the flush must not
  // reappear after it.
  STDMETHOD(BeginFlush)() PURE;
  STDMETHOD(EndFlush)() PURE;
  // Sample times that follow are relative to start: with start 20,000,000, a stamp of 0 is the
  // point two seconds into the source.
  STDMETHOD(NewSegment)(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) PURE;
};

struct IEnumMediaTypes : public IUnknown {
  // Each type is a task-memory AM_MEDIA_TYPE (DeleteMediaType frees it).
  STDMETHOD(Next)(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) PURE;
  STDMETHOD(Skip)(ULONG count) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumMediaTypes** out) PURE;
};

struct IEnumFilters : public IUnknown {
  STDMETHOD(Next)(ULONG count, IBaseFilter** filters, ULONG* fetched) PURE;
  STDMETHOD(Skip)(ULONG count) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumFilters** out) PURE;
};

struct IMediaSample : public IUnknown {
  STDMETHOD(GetPointer)(BYTE** buffer) PURE;
  // The capacity of the buffer, returned directly rather than as an HRESULT; the bytes actually
  // filled are given by GetActualDataLength.
  STDMETHOD_(LONG, GetSize)() PURE;
  STDMETHOD(GetTime)(REFERENCE_TIME* start, REFERENCE_TIME* end) PURE;
  STDMETHOD(SetTime)(REFERENCE_TIME* start, REFERENCE_TIME* end) PURE;
  // S_OK means yes and S_FALSE no, as with IsPreroll and IsDiscontinuity; SUCCEEDED is true for
  // both.
  STDMETHOD(IsSyncPoint)() PURE;
  STDMETHOD(SetSyncPoint)(BOOL sync) PURE;
  STDMETHOD(IsPreroll)() PURE;
  STDMETHOD(SetPreroll)(BOOL preroll) PURE;
  STDMETHOD_(LONG, GetActualDataLength)() PURE;
  STDMETHOD(SetActualDataLength)(LONG length) PURE;
  // S_FALSE with a null type means that the format has not changed since the previous sample.
  // Otherwise the caller owns the returned type and frees it with DeleteMediaType.
  STDMETHOD(GetMediaType)(AM_MEDIA_TYPE** mt) PURE;
  STDMETHOD(SetMediaType)(AM_MEDIA_TYPE* mt) PURE;
  STDMETHOD(IsDiscontinuity)() PURE;
  STDMETHOD(SetDiscontinuity)(BOOL discontinuity) PURE;
  STDMETHOD(GetMediaTime)(LONGLONG* start, LONGLONG* end) PURE;
  STDMETHOD(SetMediaTime)(LONGLONG* start, LONGLONG* end) PURE;
};

#define AM_GBF_PREVFRAMESKIPPED 1
#define AM_GBF_NOTASYNCPOINT 2
#define AM_GBF_NOWAIT 4

struct IMemAllocator : public IUnknown {
  // Needs a decommitted allocator with no buffers outstanding. actual can differ from request, so
  // the caller checks it before relying on a size or count.
  STDMETHOD(SetProperties)(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) PURE;
  STDMETHOD(GetProperties)(ALLOCATOR_PROPERTIES* props) PURE;
  STDMETHOD(Commit)() PURE;
  // Makes waiting GetBuffer calls fail, which is how a blocked streaming thread is released on
  // stop. Samples still held downstream stay valid until they are released.
  STDMETHOD(Decommit)() PURE;
  STDMETHOD(GetBuffer)(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags) PURE;
  STDMETHOD(ReleaseBuffer)(IMediaSample* sample) PURE;
};

struct IMemInputPin : public IUnknown {
  STDMETHOD(GetAllocator)(IMemAllocator** allocator) PURE;
  STDMETHOD(NotifyAllocator)(IMemAllocator* allocator, BOOL readOnly) PURE;
  STDMETHOD(GetAllocatorRequirements)(ALLOCATOR_PROPERTIES* props) PURE;
  // S_FALSE asks the sender to stop without an error, so a sender that tests only for failure
  // would keep pushing. A receiver that keeps the sample after returning must AddRef it.
  STDMETHOD(Receive)(IMediaSample* sample) PURE;
  STDMETHOD(ReceiveMultiple)(IMediaSample** samples, LONG count, LONG* processed) PURE;
  STDMETHOD(ReceiveCanBlock)() PURE;
};

struct IAsyncReader : public IUnknown {
  STDMETHOD(RequestAllocator)(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props, IMemAllocator** actual) PURE;
  // The sample's times carry the byte range, scaled by 10,000,000: 4096 bytes from offset 0 run
  // from 0 to 40,960,000,000. Completion is collected through WaitForNext, where user identifies
  // the request.
  STDMETHOD(Request)(IMediaSample* sample, DWORD_PTR user) PURE;
  // Can hand back a sample together with a failure code, when the read itself failed; that sample
  // still has to be released.
  STDMETHOD(WaitForNext)(DWORD msTimeout, IMediaSample** sample, DWORD_PTR* user) PURE;
  STDMETHOD(SyncReadAligned)(IMediaSample* sample) PURE;
  STDMETHOD(SyncRead)(LONGLONG position, LONG length, BYTE* buffer) PURE;
  STDMETHOD(Length)(LONGLONG* total, LONGLONG* available) PURE;
  STDMETHOD(BeginFlush)() PURE;
  STDMETHOD(EndFlush)() PURE;
};

struct IFilterGraph : public IUnknown {
  STDMETHOD(AddFilter)(IBaseFilter* filter, LPCWSTR name) PURE;
  STDMETHOD(RemoveFilter)(IBaseFilter* filter) PURE;
  STDMETHOD(EnumFilters)(IEnumFilters** out) PURE;
  STDMETHOD(FindFilterByName)(LPCWSTR name, IBaseFilter** filter) PURE;
  STDMETHOD(ConnectDirect)(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) PURE;
  STDMETHOD(Reconnect)(IPin* pin) PURE;
  STDMETHOD(Disconnect)(IPin* pin) PURE;
  STDMETHOD(SetDefaultSyncSource)() PURE;
};

struct IGraphBuilder : public IFilterGraph {
  STDMETHOD(Connect)(IPin* out, IPin* in) PURE;
  // Intelligent connect downstream; VFW_S_PARTIAL_RENDER when some streams found no renderer.
  STDMETHOD(Render)(IPin* out) PURE;
  STDMETHOD(RenderFile)(LPCWSTR file, LPCWSTR playList) PURE;
  STDMETHOD(AddSourceFilter)(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) PURE;
  STDMETHOD(SetLogFile)(DWORD_PTR file) PURE;
  STDMETHOD(Abort)() PURE;
  STDMETHOD(ShouldOperationContinue)() PURE;
};

struct IMediaEventSink : public IUnknown {
  STDMETHOD(Notify)(LONG code, LONG_PTR param1, LONG_PTR param2) PURE;
};

struct IMediaControl : public IDispatch {
  STDMETHOD(Run)() PURE;
  STDMETHOD(Pause)() PURE;
  STDMETHOD(Stop)() PURE;
  STDMETHOD(GetState)(LONG msTimeout, OAFilterState* state) PURE;
  STDMETHOD(RenderFile)(BSTR file) PURE;
  STDMETHOD(AddSourceFilter)(BSTR file, IDispatch** unk) PURE;
  STDMETHOD(get_FilterCollection)(IDispatch** unk) PURE;
  STDMETHOD(get_RegFilterCollection)(IDispatch** unk) PURE;
  STDMETHOD(StopWhenReady)() PURE;
};

struct IMediaEvent : public IDispatch {
  STDMETHOD(GetEventHandle)(OAEVENT* event) PURE;
  // Parameters of some codes own strings or references, so each event retrieved is passed to
  // FreeEventParams.
  STDMETHOD(GetEvent)(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) PURE;
  STDMETHOD(WaitForCompletion)(LONG msTimeout, LONG* code) PURE;
  STDMETHOD(CancelDefaultHandling)(LONG code) PURE;
  STDMETHOD(RestoreDefaultHandling)(LONG code) PURE;
  STDMETHOD(FreeEventParams)(LONG code, LONG_PTR param1, LONG_PTR param2) PURE;
};

#define AM_MEDIAEVENT_NONOTIFY 0x01  // SetNotifyFlags: the event handle is not signalled

struct IMediaEventEx : public IMediaEvent {
  STDMETHOD(SetNotifyWindow)(OAHWND hwnd, LONG msg, LONG_PTR instanceData) PURE;
  STDMETHOD(SetNotifyFlags)(LONG flags) PURE;
  STDMETHOD(GetNotifyFlags)(LONG* flags) PURE;
};

enum AM_SEEKING_SEEKING_CAPABILITIES {
  AM_SEEKING_CanSeekAbsolute = 0x1,
  AM_SEEKING_CanSeekForwards = 0x2,
  AM_SEEKING_CanSeekBackwards = 0x4,
  AM_SEEKING_CanGetCurrentPos = 0x8,
  AM_SEEKING_CanGetStopPos = 0x10,
  AM_SEEKING_CanGetDuration = 0x20,
};
enum AM_SEEKING_SEEKING_FLAGS {
  AM_SEEKING_NoPositioning = 0x0,
  AM_SEEKING_AbsolutePositioning = 0x1,
  AM_SEEKING_RelativePositioning = 0x2,
  // Equals the whole mask, so testing single bits would mistake it for absolute or relative.
  // Compare flags & AM_SEEKING_PositioningBitsMask with the full value.
  AM_SEEKING_IncrementalPositioning = 0x3,
  AM_SEEKING_PositioningBitsMask = 0x3,
};

struct IMediaSeeking : public IUnknown {
  STDMETHOD(GetCapabilities)(DWORD* caps) PURE;
  STDMETHOD(CheckCapabilities)(DWORD* caps) PURE;
  STDMETHOD(IsFormatSupported)(const GUID* format) PURE;
  STDMETHOD(QueryPreferredFormat)(GUID* format) PURE;
  STDMETHOD(GetTimeFormat)(GUID* format) PURE;
  STDMETHOD(IsUsingTimeFormat)(const GUID* format) PURE;
  STDMETHOD(SetTimeFormat)(const GUID* format) PURE;
  STDMETHOD(GetDuration)(LONGLONG* duration) PURE;
  STDMETHOD(GetStopPosition)(LONGLONG* stop) PURE;
  STDMETHOD(GetCurrentPosition)(LONGLONG* current) PURE;
  STDMETHOD(ConvertTimeFormat)(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                               const GUID* sourceFormat) PURE;
  // Both positions are read according to their flags, in the current time format.
  STDMETHOD(SetPositions)(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) PURE;
  STDMETHOD(GetPositions)(LONGLONG* current, LONGLONG* stop) PURE;
  STDMETHOD(GetAvailable)(LONGLONG* earliest, LONGLONG* latest) PURE;
  STDMETHOD(SetRate)(double rate) PURE;
  STDMETHOD(GetRate)(double* rate) PURE;
  STDMETHOD(GetPreroll)(LONGLONG* preroll) PURE;
};

// The empty-category result passes SUCCEEDED, so callers test for S_OK before using the
// enumerator.
struct ICreateDevEnum : public IUnknown {
  // Monikers of the devices of a category; S_FALSE (and no enumerator) when it is empty.
  STDMETHOD(CreateClassEnumerator)(REFCLSID category, IEnumMoniker** out, DWORD flags) PURE;
};
