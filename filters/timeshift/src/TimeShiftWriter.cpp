// The writer thread: copies the live stream into the file ring while time-shifting.
#include "timeshift/TimeShiftStream.h"
#include "win32/debug.h"
#include "win32/handle.h"
#include "win32/sync.h"

bool CTimeShiftStream::StartTimeShift() {
  if (active_ || writer_.joinable()) return false;
  std::shared_ptr<CUpstreamReader> source = Source();
  if (!source) return false;
  {
    CAutoLock l(&lock_);
    if (pendingCapacity_) capacity_ = pendingCapacity_;
    pendingCapacity_ = 0;
    fileSet_.SetCapacity(capacity_);
    if (!fileSet_.Open(BasePath().c_str())) return false;
    written_ = 0;
    readTotal_ = 0;
    pushMode_ = kPushNone;
    pendingReset_ = -1;
  }
  stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!stopEvent_) {
    fileSet_.DeleteFiles();
    return false;
  }
  active_ = true;
  writerSource_ = source;
  writer_ = std::thread([this, source, stop = stopEvent_] { WriterLoop(source, stop); });
  return true;
}

bool CTimeShiftStream::EndTimeShift() {
  bool was = active_.exchange(false);
  if (stopEvent_) SetEvent(stopEvent_);
  if (writer_.joinable()) {
    // An upstream without data would hold the writer in its read for good.
    writerSource_->BeginFlush();
    writer_.join();
    writerSource_->EndFlush();
  }
  writerSource_.reset();
  if (stopEvent_) CloseHandle(stopEvent_);
  stopEvent_ = nullptr;
  CAutoLock l(&lock_);
  fileSet_.DeleteFiles();
  pushMode_ = kPushNone;
  if (pendingCapacity_) capacity_ = pendingCapacity_;
  pendingCapacity_ = 0;
  return was;
}

bool CTimeShiftStream::Stopping(HANDLE stop, DWORD waitMs) {
  return WaitForSingleObject(stop, waitMs) == WAIT_OBJECT_0;
}

void CTimeShiftStream::WriterLoop(std::shared_ptr<CUpstreamReader> source, HANDLE stop) {
  std::vector<BYTE> block(kWriterBlock);
  while (!Stopping(stop, 0)) {
    if (source->Read(block.data(), kWriterBlock) != S_OK) {
      Stopping(stop, 10);
      continue;
    }
    // Keep unread data from being overwritten: move a lagging reader to the
    // oldest byte of the window, or, while a push owns the read side, wait.
    while (written_ - readTotal_ > capacity_ - kWriterSlack) {
      if (pushMode_ == kPushNone) {
        CAutoLock l(&lock_);
        if (pushMode_ == kPushNone && written_ - readTotal_ > capacity_ - kWriterSlack) {
          uint64_t target = written_ - (capacity_ - kMargin);
          if (fileSet_.Seek(target % capacity_)) readTotal_ = target;
        }
        if (written_ - readTotal_ <= capacity_ - kWriterSlack) break;
      }
      if (Stopping(stop, 10)) return;
    }
    // A failed write stops W where the ring's write offset stopped; the rest is retried.
    uint32_t done = 0;
    while (done < kWriterBlock) {
      uint32_t n = 0;
      bool ok = fileSet_.Write(block.data() + done, kWriterBlock - done, &n);
      done += n;
      written_ += n;
      if (!ok) {
        OutputDebugStringA("Time-shift write failed\n");
        if (Stopping(stop, 10)) return;
      }
    }
  }
}
