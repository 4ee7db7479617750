// The transport-stream capture of the check tool: the bytes of every sample,
// raw, from the start of the capture, up to an optional size limit. Written
// on the graph's streaming thread, started and stopped on the dialog's
// thread; one lock keeps the file from being written after it was closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "win32/types.h"

class CTsCaptureFile {
 public:
  CTsCaptureFile() = default;
  ~CTsCaptureFile();
  CTsCaptureFile(const CTsCaptureFile&) = delete;
  CTsCaptureFile& operator=(const CTsCaptureFile&) = delete;

  // Creates (or empties) the file at a Windows path and starts capturing;
  // limitMB 0 means no limit. False when the file cannot be created.
  bool Start(const std::string& path, uint32_t limitMB);
  // Ends the capture and closes the file; nothing when none runs.
  void Stop();
  // Appends one sample while capturing; at the limit the capture ends after
  // this whole sample. False when no capture runs.
  bool Write(const BYTE* data, size_t length);

  bool Capturing() const;
  uint64_t BytesWritten() const;  // of the current or last capture
  // True once after a capture ended by its size limit.
  bool TakeEndedByLimit();

 private:
  void CloseLocked();

  mutable std::mutex lock_;
  HANDLE file_ = nullptr;
  bool capturing_ = false;
  bool endedByLimit_ = false;
  uint64_t written_ = 0;     // 64-bit: captures pass 4 GiB
  uint64_t limitBytes_ = 0;  // limitMB x 1,048,576; 0 none
};
