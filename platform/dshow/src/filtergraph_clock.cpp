// The graph's reference clock: the one set through IMediaFilter, else the
// clock a filter offers (an audio renderer's first, so that the pictures keep
// the time of the sound played), else the system clock.
#include "dshow/control.h"
#include "filtergraph.h"
#include "renderers.h"

namespace dshow {

void CFilterGraph::ChooseDefaultClock() {
  IReferenceClock* chosen = nullptr;
  auto filters = StateOrder();
  for (int pass = 0; pass < 2 && !chosen; ++pass) {
    for (auto* f : filters) {
      IBasicAudio* audio = nullptr;
      if (pass == 0 && FAILED(f->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)))) continue;
      if (audio) audio->Release();
      if (SUCCEEDED(f->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&chosen))) && chosen) break;
      chosen = nullptr;
    }
  }
  for (auto* f : filters) f->Release();
  if (!chosen) {
    if (!m_systemClock) CreateSystemClock(nullptr, IID_IReferenceClock, reinterpret_cast<void**>(&m_systemClock));
    chosen = m_systemClock;
    if (chosen) chosen->AddRef();
  }
  if (m_clock) m_clock->Release();
  m_clock = chosen;
  HandOutClock();
}

void CFilterGraph::HandOutClock() {
  for (auto* f : StateOrder()) {
    f->SetSyncSource(m_clock);
    f->Release();
  }
}

STDMETHODIMP CFilterGraph::SetDefaultSyncSource() {
  StateLock l(this);
  if (!l.Held()) return VFW_E_WRONG_STATE;
  if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
  m_clockSet = false;
  ChooseDefaultClock();
  return S_OK;
}

// A clock set here (null: none, the pictures show as they come) stays for every run.
STDMETHODIMP CFilterGraph::SetSyncSource(IReferenceClock* clock) {
  StateLock l(this);
  if (!l.Held()) return VFW_E_WRONG_STATE;
  if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
  if (clock) clock->AddRef();
  if (m_clock) m_clock->Release();
  m_clock = clock;
  m_clockSet = true;
  HandOutClock();
  return S_OK;
}

STDMETHODIMP CFilterGraph::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  *clock = nullptr;
  StateLock l(this);
  if (!l.Held()) return VFW_E_WRONG_STATE;
  *clock = m_clock;
  if (m_clock) m_clock->AddRef();
  return m_clock ? S_OK : S_FALSE;
}

STDMETHODIMP CFilterGraph::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FilterGraph;
  return S_OK;
}

STDMETHODIMP CFilterGraph::GetState(DWORD msTimeout, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  OAFilterState s = State_Stopped;
  HRESULT hr = GetState(static_cast<LONG>(msTimeout), &s);
  *state = static_cast<FILTER_STATE>(s);
  return hr;
}

}  // namespace dshow
