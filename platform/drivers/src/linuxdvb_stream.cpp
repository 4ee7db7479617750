// The whole transport stream of a Linux DVB adapter through demux and dvr.
#include "drivers/linuxdvb_stream.h"

#include <linux/dvb/dmx.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "drivers/hotplug.h"

namespace drivers {

namespace {
constexpr uint16_t kWholeStreamPid = 0x2000;
constexpr unsigned long kDvrBufferBytes = 4u << 20;  // room for about a second of a busy multiplex
}  // namespace

std::unique_ptr<LinuxDvbStream> LinuxDvbStream::Open(int adapter, int device, int receiverIndex, int* errorCode) {
  auto files = CurrentDvbDeviceFiles();
  auto fail = [&](int code) -> std::unique_ptr<LinuxDvbStream> {
    if (errorCode) *errorCode = code;
    return nullptr;
  };
  const int demux = files->Open(DvbDevicePath(adapter, "demux", device), kDvbReadWrite);
  if (demux < 0) return fail(demux);
  const int dvr = files->Open(DvbDevicePath(adapter, "dvr", device), kDvbReadOnly | kDvbNonBlock);
  if (dvr < 0) {
    files->Close(demux);
    return fail(dvr);
  }
  std::unique_ptr<LinuxDvbStream> s(new LinuxDvbStream(files, demux, dvr, receiverIndex));
  files->Ioctl(demux, DMX_SET_BUFFER_SIZE, reinterpret_cast<void*>(kDvrBufferBytes));  // a smaller default still works
  dmx_pes_filter_params f{};
  f.pid = kWholeStreamPid;
  f.input = DMX_IN_FRONTEND;
  f.output = DMX_OUT_TS_TAP;
  f.pes_type = DMX_PES_OTHER;
  f.flags = DMX_IMMEDIATE_START;
  if (int e = files->Ioctl(demux, DMX_SET_PES_FILTER, &f); e < 0) return fail(e);
  if (errorCode) *errorCode = 0;
  return s;
}

LinuxDvbStream::~LinuxDvbStream() {
  if (!removed_) files_->Ioctl(demux_, DMX_STOP, nullptr);
  files_->Close(dvr_);
  files_->Close(demux_);
}

void LinuxDvbStream::ReportRemoval() {
  if (removed_) return;
  removed_ = true;
  // Off this thread: the announcement waits for windows whose threads may wait for the reader.
  if (receiver_ >= 0) ReportReceiverGone(receiver_);
}

LinuxDvbStream::Result LinuxDvbStream::Read(uint8_t* buffer, size_t capacity, size_t* length, int timeoutMs) {
  *length = 0;
  if (removed_) return Result::kRemoved;
  bool hangUp = false;
  const int ready = files_->Poll(dvr_, timeoutMs, &hangUp);
  if (ready < 0 || hangUp) {
    ReportRemoval();
    return Result::kRemoved;
  }
  if (ready == 0) return Result::kNothingYet;
  // The kernel reports an overflow once and then delivers what follows it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const long n = files_->Read(dvr_, buffer, capacity);
    if (n > 0) {
      *length = static_cast<size_t>(n);
      return Result::kData;
    }
    if (n == -EOVERFLOW) {
      ++overflows_;
      continue;
    }
    if (n == 0 || n == -EAGAIN) return Result::kNothingYet;
    ReportRemoval();
    return Result::kRemoved;
  }
  return Result::kNothingYet;
}

}  // namespace drivers
