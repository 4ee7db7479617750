// The frame's short-lived workers (popup closer, scheduled-recording
// starter): started through here and told to stop and joined when the frame
// closes. Only the user-interface thread calls it; the workers read Stopping.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "mfc/thread.h"

// Waits up to timeoutMs (INFINITE: no limit) for a thread to end, handling
// the messages other threads send to this one meanwhile, so a thread that
// sends to the waiter can end. True when it ended.
bool JoinHandlingSentMessages(HANDLE thread, DWORD timeoutMs);

class CFrameWorkers {
 public:
  CFrameWorkers();
  ~CFrameWorkers();  // stops and joins what is left
  CFrameWorkers(const CFrameWorkers&) = delete;
  CFrameWorkers& operator=(const CFrameWorkers&) = delete;

  // Starts proc(param) on a class-library worker; false once stopping or when it cannot start.
  bool Start(AFX_THREADPROC proc, LPVOID param);
  // Set by StopAndJoin; a worker ends at its next look.
  bool Stopping() const { return stop_.load(); }
  // A worker's pause: true at once when the workers are told to stop, else after ms.
  bool WaitForStop(DWORD ms) const;
  // Sets the stop flag and waits for the workers, up to timeoutMs in all,
  // handling the messages they send to this thread meanwhile. True when every
  // worker ended; one that did not is left to end by itself.
  bool StopAndJoin(DWORD timeoutMs);
  // Workers that have not ended yet (the ended ones are let go).
  size_t Running();

 private:
  std::atomic<bool> stop_{false};
  HANDLE stopEvent_ = nullptr;  // manual reset, set with stop_
  std::vector<std::unique_ptr<CWinThread>> threads_;
};
