// What every reference clock of the layer shares: GetTime that never goes
// back, one-shot advises that set an event and periodic ones that release a
// semaphore, served by a thread that waits on the process clock and reads the
// time of Now(). A derived class calls EndAdvises() in its destructor.
#pragma once

#include <map>
#include <thread>

#include "com/cunknown.h"
#include "dshow/strmif.h"
#include "dshow/wxutil.h"

namespace dshow {

class CBaseRefClock : public CUnknown, public IReferenceClock {
 public:
  CBaseRefClock(const char* name, LPUNKNOWN outer);
  ~CBaseRefClock() override;
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // S_FALSE when the time is the same as at the last call, as the clock answers.
  STDMETHODIMP GetTime(REFERENCE_TIME* time) override;
  STDMETHODIMP AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event,
                          DWORD_PTR* cookie) override;
  STDMETHODIMP AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME period, HSEMAPHORE sem,
                              DWORD_PTR* cookie) override;
  STDMETHODIMP Unadvise(DWORD_PTR cookie) override;

 protected:
  // The clock's time in 100 ns units; called without the advise lock.
  virtual REFERENCE_TIME Now() = 0;
  // Ends the advise thread while Now() still works.
  void EndAdvises();

 private:
  struct Advise {
    REFERENCE_TIME due;
    REFERENCE_TIME period;  // 0 for a one-shot advise
    HANDLE handle;
    bool semaphore;
  };
  REFERENCE_TIME Monotonic();
  HRESULT Add(const Advise& a, DWORD_PTR* cookie);
  void Serve();

  CCritSec m_lock;
  std::map<DWORD_PTR, Advise> m_advises;
  DWORD_PTR m_nextCookie = 0;
  REFERENCE_TIME m_lastTime = 0;  // the last time answered
  bool m_answered = false;
  HANDLE m_wake = nullptr;
  bool m_exit = false;
  std::thread m_thread;
};

}  // namespace dshow
