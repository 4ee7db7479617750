// The writer thread: copies the live stream into the file ring while time-shifting.
#include <algorithm>

#include "timeshift/TimeShiftStream.h"
#include "win32/debug.h"
#include "win32/handle.h"
#include "win32/sync.h"

bool CTimeShiftStream::StartTimeShift() {
  std::lock_guard<std::mutex> c(controlLock_);
  if (shared_.active || writer_.joinable()) return false;
  std::shared_ptr<CUpstreamReader> source = Source();
  if (!source) return false;
  bool opened = false;
  reader_.WithLock([&] {
    shared_.Reset(pendingCapacity_ ? pendingCapacity_ : shared_.capacity.load());
    pendingCapacity_ = 0;
    opened = shared_.files.Open(BasePath().c_str());
  });
  if (!opened) return false;
  reader_.Restart();
  stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!stopEvent_) {
    reader_.WithLock([&] { shared_.files.DeleteFiles(); });
    return false;
  }
  writeFailing_ = false;
  shared_.active = true;
  writerSource_ = source;
  writer_ = std::thread([this, source, stop = stopEvent_] { WriterLoop(source, stop); });
  return true;
}

bool CTimeShiftStream::EndTimeShift() {
  std::lock_guard<std::mutex> c(controlLock_);
  bool was = shared_.active.exchange(false);
  reader_.Notify();
  if (stopEvent_) SetEvent(stopEvent_);
  if (writer_.joinable()) {
    // An upstream without data would hold the writer in its read for good;
    // a seek of the writer's own gives up waiting for a graph this thread holds.
    writerSource_->BeginFlush();
    CAwaitThread awaited(writer_.get_id());
    writer_.join();
    writerSource_->EndFlush();
  }
  writerSource_.reset();
  if (stopEvent_) CloseHandle(stopEvent_);
  stopEvent_ = nullptr;
  reader_.WithLock([&] {
    shared_.files.DeleteFiles();
    if (pendingCapacity_) shared_.capacity = pendingCapacity_;
    pendingCapacity_ = 0;
  });
  reader_.SetPushMode(kPushNone);
  return was;
}

bool CTimeShiftStream::Stopping(HANDLE stop, DWORD waitMs) {
  return WaitForSingleObject(stop, waitMs) == WAIT_OBJECT_0;
}

// A reader about to be overwritten goes to the oldest byte of the window. In
// normal play the owner's seek does it, which restarts the graph so that
// downstream drops what it holds and goes on without a seam. A push cannot
// seek; it shows separate I-frames, so it just goes on from the oldest byte.
void CTimeShiftStream::KeepReaderAhead(HANDLE stop) {
  if (shared_.written - reader_.Position() <= shared_.capacity - kWriterSlack) return;
  if (reader_.GetPushMode() == kPushNone && !Stopping(stop, 0)) {
    std::function<bool()> handler;
    {
      std::lock_guard<std::mutex> l(handlerLock_);
      handler = onLagging_;
    }
    if (handler && handler()) return;
  }
  reader_.SkipLagging(kWriterSlack);
}

// Writes one block whole; false when stopped first. A failed write keeps W
// where the ring's write offset stopped, tells the owner once, and retries
// with a growing wait until the disk takes bytes again.
bool CTimeShiftStream::StoreBlock(const BYTE* block, HANDLE stop) {
  uint32_t done = 0;
  DWORD wait = kWriteRetryMs;
  while (done < kWriterBlock) {
    uint32_t n = 0;
    bool ok = shared_.Append(block + done, kWriterBlock - done, &n);
    done += n;
    if (n) reader_.Notify();
    if (ok) {
      if (writeFailing_.exchange(false)) OutputDebugStringA("Time-shift writing resumed\n");
      wait = kWriteRetryMs;
      continue;
    }
    if (!writeFailing_.exchange(true)) {
      OutputDebugStringA("Time-shift write failed\n");
      std::function<void()> handler;
      {
        std::lock_guard<std::mutex> l(handlerLock_);
        handler = onWriteFailed_;
      }
      if (handler) handler();
    }
    if (Stopping(stop, wait)) return false;
    wait = std::min(wait * 2, kWriteRetryMaxMs);
  }
  return true;
}

void CTimeShiftStream::WriterLoop(std::shared_ptr<CUpstreamReader> source, HANDLE stop) {
  std::vector<BYTE> block(kWriterBlock);
  while (!Stopping(stop, 0)) {
    if (source->Read(block.data(), kWriterBlock) != S_OK) {
      Stopping(stop, kUpstreamRetryMs);
      continue;
    }
    KeepReaderAhead(stop);
    if (!StoreBlock(block.data(), stop)) return;
  }
}
