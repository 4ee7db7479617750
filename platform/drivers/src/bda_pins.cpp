/*
 * Moves transport stream samples through the BDA filters and takes private commands into the
 * driver. While the graph runs, an output pin marked as the tuner's can tap the receiver's DVB
 * card, and DeliverCard copies the packets into allocator buffers for the connected pin.
 * CTransportInputPin passes its samples to the output pin it was given. Commands take another way:
 * CAntennaInputPin::Set checks the property, runs the command on the shared ReceiverState and logs
 * it with its result.
 */
#include "bda_pins.h"

#include <algorithm>
#include <cstring>

#include "command_channel.h"
#include "win32/debug.h"
#include "drivers/command_log.h"

namespace drivers {

HRESULT TransportMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  // This is a success code, so a caller walking the types has to compare with S_OK; FAILED would
  // not end the loop.
  if (position > 1) return VFW_S_NO_MORE_ITEMS;
  mt->InitMediaType();
  mt->SetType(&MEDIATYPE_Stream);
  mt->SetSubtype(position == 0 ? &KSDATAFORMAT_SUBTYPE_BDA_MPEG2_TRANSPORT : &MEDIASUBTYPE_MPEG2_TRANSPORT);
  mt->SetFormatType(&FORMAT_None);
  // One transport packet is 188 bytes; a buffer carries many of them.
  mt->SetSampleSize(188);
  return S_OK;
}

// Looks at major type and subtype alone, so a differing format block or sample size does not
// prevent a connection.
HRESULT CheckTransportType(const CMediaType* mt) {
  if (*mt->Type() != MEDIATYPE_Stream) return VFW_E_TYPE_NOT_ACCEPTED;
  const GUID& s = *mt->Subtype();
  return s == KSDATAFORMAT_SUBTYPE_BDA_MPEG2_TRANSPORT || s == MEDIASUBTYPE_MPEG2_TRANSPORT ? S_OK
                                                                                          : VFW_E_TYPE_NOT_ACCEPTED;
}

CTransportOutputPin::CTransportOutputPin(CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name, int receiver,
                                         int frontEnd, bool tunerOutput)
    : CBaseOutputPin("Transport output", filter, lock, phr, name),
      receiver_(receiver),
      frontEnd_(frontEnd),
      tunerOutput_(tunerOutput) {}

// A card that cannot give its stream (busy, gone) leaves the graph running
// without it, as a simulated tuner's graph runs: the tune reports the card.
HRESULT CTransportOutputPin::Active() {
  // Comes first because it commits the allocator, and the card's thread asks for buffers as soon
  // as the tap is open.
  HRESULT hr = CBaseOutputPin::Active();
  if (FAILED(hr) || !tunerOutput_ || !IsConnected()) return hr;
  auto state = ReceiverState::Of(receiver_);
  if (!state || state->Config().dvbAdapter < 0) return hr;
  const Receiver& r = state->Config();
  int code = 0;
  // Front end 1 of a receiver configured with dvbFrontend 0 taps device 1. The callback holds this
  // pin, so the tap must end before the pin does; Inactive sees to that.
  card_ = TapCardStream(receiver_, r.dvbAdapter, r.dvbFrontend + frontEnd_,
                        [this](uint64_t, const uint8_t* p, size_t n) { DeliverCard(p, n); }, &code);
  if (!card_) {
    const std::string line = "DVB card of receiver " + std::to_string(receiver_ + 1) +
                             ": its stream cannot be opened (error " + std::to_string(-code) + ")\n";
    OutputDebugStringA(line.c_str());
  }
  return hr;
}

HRESULT CTransportOutputPin::Inactive() {
  // The allocator first: a delivery waiting for a buffer ends, then the tap can go.
  HRESULT hr = CBaseOutputPin::Inactive();
  card_.reset();
  return hr;
}

// Splits a block over as many buffers as it needs: 400 packets, 75200 bytes, go into buffers of
// 65424 bytes as 348 packets and then 52.
void CTransportOutputPin::DeliverCard(const uint8_t* packets, size_t size) {
  while (size > 0) {
    IMediaSample* sample = nullptr;
    // Waits for a free buffer. It fails once the allocator is decommitted, which is how Inactive
    // gets this thread out of the loop.
    if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || !sample) return;
    BYTE* p = nullptr;
    sample->GetPointer(&p);
    // Rounded down to whole packets, so a buffer of 65536 bytes takes 65424 and no packet is cut
    // between two samples.
    const size_t n = std::min(size, static_cast<size_t>(sample->GetSize()) / 188 * 188);
    if (!p || n == 0) {
      sample->Release();
      return;
    }
    std::memcpy(p, packets, n);
    sample->SetActualDataLength(static_cast<LONG>(n));
    const HRESULT hr = Deliver(sample);
    sample->Release();
    // S_FALSE ends the loop too: the other side wants no more data now, and the rest of the block
    // is dropped.
    if (hr != S_OK) return;
    packets += n;
    size -= n;
  }
}

STDMETHODIMP CTransportInputPin::Receive(IMediaSample* sample) {
  // The base class refuses samples while stopped or flushing; that answer goes back to the sender
  // and nothing is forwarded.
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  // With nothing connected behind the filter the sample is swallowed with S_OK, so the tuner keeps
  // running.
  return forward_ && forward_->IsConnected() ? forward_->Deliver(sample) : S_OK;
}

STDMETHODIMP CTransportOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
  if (riid == IID_IReceiverIdentity) return GetInterface(static_cast<IReceiverIdentity*>(this), ppv);
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTransportOutputPin::GetMediaType(int pos, CMediaType* mt) { return TransportMediaType(pos, mt); }

HRESULT CTransportOutputPin::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  ALLOCATOR_PROPERTIES want = *props, got{};
  // These are lower limits: at least 4 buffers of 65424 bytes, while larger wishes from the other
  // pin are kept.
  want.cBuffers = std::max<LONG>(want.cBuffers, 4);
  want.cbBuffer = std::max<LONG>(want.cbBuffer, 188 * 348);
  if (want.cbAlign == 0) want.cbAlign = 1;
  // The granted size need not be compared with the wish, because DeliverCard goes by the size of
  // the sample it gets.
  HRESULT hr = alloc->SetProperties(&want, &got);
  return FAILED(hr) ? hr : S_OK;
}

CAntennaInputPin::CAntennaInputPin(CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                                   std::shared_ptr<ReceiverState> state, int frontEnd)
    : CBaseInputPin("Antenna input", filter, lock, phr, kTunerInputPin), state_(std::move(state)), frontEnd_(frontEnd) {}

STDMETHODIMP CAntennaInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
  if (riid == IID_IReceiverIdentity) return GetInterface(static_cast<IReceiverIdentity*>(this), ppv);
  return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAntennaInputPin::CheckMediaType(const CMediaType* mt) {
  return *mt->Type() == KSDATAFORMAT_TYPE_BDA_ANTENNA ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAntennaInputPin::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  mt->InitMediaType();
  mt->SetType(&KSDATAFORMAT_TYPE_BDA_ANTENNA);
  mt->SetSubtype(&MEDIASUBTYPE_None);
  mt->SetFormatType(&FORMAT_None);
  return S_OK;
}

// Every receiver of the maker has the channel; one without the BDA path answers
// only who it is (ExecuteCommand), so the device layer takes the source filter's path.
// Another maker's tuner has none.
HRESULT CAntennaInputPin::Offered(REFGUID set, DWORD id) const {
  // The set is judged before the id, so a caller can tell a tuner without the channel from a wrong
  // property on it.
  if (set != kxsdk::KSPROPSETID_KxCommand || !state_->Config().commandChannel) return E_PROP_SET_UNSUPPORTED;
  return id == kxsdk::KXPROPERTY_COMMAND ? S_OK : E_PROP_ID_UNSUPPORTED;
}

STDMETHODIMP CAntennaInputPin::Set(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD length) {
  HRESULT hr = Offered(set, id);
  if (FAILED(hr)) return hr;
  if (!data || length < sizeof(kxsdk::Command)) return E_INVALIDARG;
  kxsdk::Command c;
  // Copying makes the alignment of data irrelevant. The in and out pointers inside still refer to
  // the caller's memory.
  std::memcpy(&c, data, sizeof c);
  LoggedCommand entry;
  entry.receiver = state_->Index();
  entry.frontEnd = frontEnd_;
  entry.code = c.block.code;
  // Taken before the command runs, so output written into the same buffer cannot change what the
  // log shows as sent.
  if (c.in) entry.in.assign(static_cast<const uint8_t*>(c.in), static_cast<const uint8_t*>(c.in) + c.block.inLength);
  entry.outLength = c.out ? c.block.outLength : 0;
  entry.result = ExecuteCommand(*state_, frontEnd_, c);
  // Read before the entry is moved into the log. Failed commands are logged as well.
  hr = entry.result;
  LogCommand(std::move(entry));
  return hr;
}

STDMETHODIMP CAntennaInputPin::Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID, DWORD, DWORD* returned) {
  if (returned) *returned = 0;
  HRESULT hr = Offered(set, id);
  return FAILED(hr) ? hr : E_PROP_ID_UNSUPPORTED;  // the channel is set-only
}

STDMETHODIMP CAntennaInputPin::QuerySupported(REFGUID set, DWORD id, DWORD* support) {
  if (!support) return E_POINTER;
  HRESULT hr = Offered(set, id);
  if (FAILED(hr)) return hr;
  *support = KSPROPERTY_SUPPORT_SET;
  return S_OK;
}

}  // namespace drivers
