// The system reference clock on the process clock (virtual in tests): time in
// 100 ns units, one-shot advises that set an event and periodic ones that
// release a semaphore, served by a thread that waits on the process clock.
#include <map>
#include <thread>

#include "com/cunknown.h"
#include "dshow/stdfilters.h"
#include "dshow/wxutil.h"
#include "renderers.h"
#include "win32/clock.h"
#include "win32/handle.h"
#include "win32/sync.h"

namespace dshow {

namespace {

class CSystemClock final : public CUnknown, public IReferenceClock {
 public:
  explicit CSystemClock(LPUNKNOWN outer) : CUnknown("System clock", outer) {
    m_wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }
  ~CSystemClock() override {
    {
      CAutoLock l(&m_lock);
      m_exit = true;
    }
    if (m_wake) SetEvent(m_wake);
    if (m_thread.joinable()) m_thread.join();
    if (m_wake) CloseHandle(m_wake);
  }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IReferenceClock) return GetInterface(static_cast<IReferenceClock*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  // S_FALSE when the time is the same as at the last call, as the clock answers.
  STDMETHODIMP GetTime(REFERENCE_TIME* time) override {
    if (!time) return E_POINTER;
    REFERENCE_TIME now = Now();
    CAutoLock l(&m_lock);
    HRESULT hr = now == m_lastTime ? S_FALSE : S_OK;
    m_lastTime = now;
    *time = now;
    return hr;
  }
  STDMETHODIMP AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event,
                          DWORD_PTR* cookie) override {
    if (!cookie) return E_POINTER;
    if (!event || baseTime + streamTime <= 0 || streamTime < 0) return E_INVALIDARG;
    return Add({baseTime + streamTime, 0, reinterpret_cast<HANDLE>(event), false}, cookie);
  }
  STDMETHODIMP AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME period, HSEMAPHORE sem,
                              DWORD_PTR* cookie) override {
    if (!cookie) return E_POINTER;
    if (!sem || startTime <= 0 || period <= 0) return E_INVALIDARG;
    return Add({startTime, period, reinterpret_cast<HANDLE>(sem), true}, cookie);
  }
  STDMETHODIMP Unadvise(DWORD_PTR cookie) override {
    CAutoLock l(&m_lock);
    return m_advises.erase(cookie) ? S_OK : S_FALSE;
  }

 private:
  struct Advise {
    REFERENCE_TIME due;
    REFERENCE_TIME period;  // 0 for a one-shot advise
    HANDLE handle;
    bool semaphore;
  };
  static REFERENCE_TIME Now() { return win32::ClockNs() / 100; }

  HRESULT Add(const Advise& a, DWORD_PTR* cookie) {
    CAutoLock l(&m_lock);
    *cookie = ++m_nextCookie;
    m_advises[*cookie] = a;
    if (!m_thread.joinable()) m_thread = std::thread([this] { Serve(); });
    SetEvent(m_wake);
    return S_OK;
  }

  void Serve() {
    for (;;) {
      REFERENCE_TIME wait = -1;
      {
        CAutoLock l(&m_lock);
        if (m_exit) return;
        REFERENCE_TIME now = Now();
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
            a.due += a.period * periods;
          }
          if (wait < 0 || a.due - now < wait) wait = a.due - now;
          ++it;
        }
      }
      DWORD ms = wait < 0 ? INFINITE : static_cast<DWORD>((wait + 9999) / 10000);
      WaitForSingleObject(m_wake, ms);
    }
  }

  CCritSec m_lock;
  std::map<DWORD_PTR, Advise> m_advises;
  DWORD_PTR m_nextCookie = 0;
  REFERENCE_TIME m_lastTime = 0;
  HANDLE m_wake = nullptr;
  bool m_exit = false;
  std::thread m_thread;
};

}  // namespace

HRESULT CreateSystemClock(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* c = new (std::nothrow) CSystemClock(outer);
  if (!c) return E_OUTOFMEMORY;
  c->NonDelegatingAddRef();
  HRESULT hr = c->NonDelegatingQueryInterface(riid, ppv);
  c->NonDelegatingRelease();
  return hr;
}

}  // namespace dshow
