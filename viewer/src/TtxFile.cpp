/*
 * Writes and reads files of TtxRecord: a header of two 32-bit numbers, the kind and the record
 * count, then the records as they lie in memory. Writing replaces the whole file, while reading
 * seeks to a single record.
 */
#include "viewer/TtxFile.h"

#include <string>

#include "win32/atomic_file.h"
#include "win32/file.h"
#include "win32/handle.h"

namespace norvue {

namespace {

struct Closer {
  HANDLE h;
  ~Closer() { CloseHandle(h); }
};

bool ReadAll(HANDLE h, void* out, DWORD n) {
  DWORD got = 0;
  return ReadFile(h, out, n, &got, nullptr) && got == n;
}

}  // namespace

bool WriteTtxFile(const char* path, int kind, const std::vector<TtxRecord>& records) {
  // Built whole and put in place in one step: a failed write leaves the old file.
  const int32_t head[2] = {kind, static_cast<int32_t>(records.size())};
  std::string data(reinterpret_cast<const char*>(head), sizeof head);
  data.reserve(sizeof head + records.size() * sizeof(TtxRecord));
  for (const TtxRecord& r : records) data.append(reinterpret_cast<const char*>(&r), sizeof r);
  return path && win32::WriteWinFileAtomic(path, data);
}

// The count is -1 when the file or its header cannot be read. Otherwise it is set even if the
// index is out of range, so an index of -1 asks for the count alone.
bool ReadTtxRecord(const char* path, int index, TtxRecord* record, int* count) {
  *count = -1;
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  Closer closer{h};
  int32_t head[2];
  if (!ReadAll(h, head, sizeof head)) return false;
  DWORD high = 0;
  const DWORD size = GetFileSize(h, &high);
  // The stored count is only believed as far as the file has records.
  const uint64_t present = high ? 0xFFFFFFFFu : (size - kTtxHeaderBytes) / sizeof(TtxRecord);
  // A negative count reads as 0, and a count of 10 over three whole records reads as 3.
  int n = head[1] < 0 ? 0 : head[1];
  if (static_cast<uint64_t>(n) > present) n = static_cast<int>(present);
  *count = n;
  if (index < 0 || index >= n) return false;
  if (SetFilePointer(h, kTtxHeaderBytes + index * static_cast<LONG>(sizeof(TtxRecord)), nullptr, FILE_BEGIN) ==
      INVALID_SET_FILE_POINTER)
    return false;
  return ReadAll(h, record, sizeof *record);
}

}  // namespace norvue
