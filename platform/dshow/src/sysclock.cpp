// The reference clocks' shared advise server, and the system reference clock
// on the process clock (virtual in tests).
#include "refclock.h"

#include <algorithm>

#include "renderers.h"
#include "win32/clock.h"
#include "win32/handle.h"
#include "win32/sync.h"

namespace dshow {

CBaseRefClock::CBaseRefClock(const char* name, LPUNKNOWN outer) : CUnknown(name, outer) {
  // Auto-reset, so one signal wakes the server once, and a signal set before it starts waiting is
  // kept rather than lost.
  m_wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

CBaseRefClock::~CBaseRefClock() {
  EndAdvises();
  if (m_wake) CloseHandle(m_wake);
}

// Setting the flag under the lock keeps Add from starting a thread afterwards. The join happens
// outside the lock because Serve needs it to see the flag. A second call does no harm, as the
// thread is no longer joinable.
void CBaseRefClock::EndAdvises() {
  {
    CAutoLock l(&m_lock);
    m_exit = true;
  }
  if (m_wake) SetEvent(m_wake);
  if (m_thread.joinable()) m_thread.join();
}

STDMETHODIMP CBaseRefClock::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IReferenceClock) return GetInterface(static_cast<IReferenceClock*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Reads the time without recording it as answered, so the server's polling does not affect the
// result of GetTime.
REFERENCE_TIME CBaseRefClock::Monotonic() {
  const REFERENCE_TIME now = Now();
  CAutoLock l(&m_lock);
  return m_answered ? std::max(now, m_lastTime) : now;
}

STDMETHODIMP CBaseRefClock::GetTime(REFERENCE_TIME* time) {
  if (!time) return E_POINTER;
  REFERENCE_TIME now = Now();
  CAutoLock l(&m_lock);
  if (m_answered) now = std::max(now, m_lastTime);
  // Raw readings of 100, 90 and 120 are answered as 100 with S_OK, 100 with S_FALSE and 120 with
  // S_OK.
  HRESULT hr = m_answered && now == m_lastTime ? S_FALSE : S_OK;
  m_lastTime = now;
  m_answered = true;
  *time = now;
  return hr;
}

STDMETHODIMP CBaseRefClock::AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event,
                                       DWORD_PTR* cookie) {
  if (!cookie) return E_POINTER;
  if (!event || baseTime + streamTime <= 0 || streamTime < 0) return E_INVALIDARG;
  return Add({baseTime + streamTime, 0, reinterpret_cast<HANDLE>(event), false}, cookie);
}

STDMETHODIMP CBaseRefClock::AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME period, HSEMAPHORE sem,
                                           DWORD_PTR* cookie) {
  if (!cookie) return E_POINTER;
  if (!sem || startTime <= 0 || period <= 0) return E_INVALIDARG;
  return Add({startTime, period, reinterpret_cast<HANDLE>(sem), true}, cookie);
}

STDMETHODIMP CBaseRefClock::Unadvise(DWORD_PTR cookie) {
  CAutoLock l(&m_lock);
  // A one-shot advise that has fired was already erased by Serve, so cancelling it gives S_FALSE.
  return m_advises.erase(cookie) ? S_OK : S_FALSE;
}

HRESULT CBaseRefClock::Add(const Advise& a, DWORD_PTR* cookie) {
  CAutoLock l(&m_lock);
  *cookie = ++m_nextCookie;
  m_advises[*cookie] = a;
  // The thread starts with the first advise; a clock used only for its time never has one.
  if (!m_thread.joinable() && !m_exit) m_thread = std::thread([this] { Serve(); });
  // Wakes the server to recompute its wait, since the new advise may be due before the others.
  SetEvent(m_wake);
  return S_OK;
}

// The wait is on the process clock; a clock that runs slower than it is read
// again when the wait ends, so an advise never fires early.
void CBaseRefClock::Serve() {
  for (;;) {
    REFERENCE_TIME wait = -1;
    const REFERENCE_TIME now = Monotonic();
    {
      CAutoLock l(&m_lock);
      if (m_exit) return;
      for (auto it = m_advises.begin(); it != m_advises.end();) {
        Advise& a = it->second;
        if (a.due <= now) {
          if (a.period == 0) {
            SetEvent(a.handle);
            it = m_advises.erase(it);
            continue;
          }
          // One release for each period that passed, also when the clock jumped.
          LONGLONG periods = (now - a.due) / a.period + 1;
          ReleaseSemaphore(a.handle, static_cast<LONG>(periods), nullptr);
          // With due 100, period 50 and now 230, three releases are made and due moves to 250,
          // past now and still in step with the start time.
          a.due += a.period * periods;
        }
        if (wait < 0 || a.due - now < wait) wait = a.due - now;
        ++it;
      }
    }
    // Rounds 100 ns units up to milliseconds: 1 gives 1 ms and 10001 gives 2. Rounding down would
    // turn short waits into a spin.
    DWORD ms = wait < 0 ? INFINITE : static_cast<DWORD>((wait + 9999) / 10000);
    WaitForSingleObject(m_wake, ms);
  }
}

namespace {

class CSystemClock final : public CBaseRefClock {
 public:
  explicit CSystemClock(LPUNKNOWN outer) : CBaseRefClock("System clock", outer) {}
  // The thread calls the virtual Now, so it must end before this class's part is gone; the base
  // destructor would be too late.
  ~CSystemClock() override { EndAdvises(); }

 protected:
  REFERENCE_TIME Now() override { return win32::ClockNs() / 100; }
};

}  // namespace

HRESULT CreateSystemClock(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* c = new (std::nothrow) CSystemClock(outer);
  if (!c) return E_OUTOFMEMORY;
  c->NonDelegatingAddRef();
  // The temporary reference keeps the object alive during the query; if that fails, the release
  // below destroys it.
  HRESULT hr = c->NonDelegatingQueryInterface(riid, ppv);
  c->NonDelegatingRelease();
  return hr;
}

}  // namespace dshow
