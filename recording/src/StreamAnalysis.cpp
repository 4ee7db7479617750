// Playing time, TV/radio kind and PES version of MPEG program-stream files.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "files/File64.h"
#include "recording/RecordFile.h"
#include "stream/pes_time.h"
#include "win32/file.h"

namespace {

constexpr ULONGLONG kChunk = 0x80000;
constexpr uint64_t kPtsWrap = 1ull << 33;

bool IsStartCode(const BYTE* p, size_t n, size_t i) {
  return i + 3 < n && p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1;
}

// Audio and private stream 1: the ids whose time stamps give the playing time.
bool IsTimedId(BYTE id) { return id == 0xBD || (id >= 0xC0 && id <= 0xDF); }

uint64_t DecodePts(const BYTE* b) { return stream::ReadPesTime(b); }

// The PTS of the header at i (start code and timed id already seen): the
// MPEG-1 form with a buffer field, else the MPEG-2 form. *last is the last
// byte looked at; nothing past n is read.
bool HeaderPts(const BYTE* p, size_t n, size_t i, uint64_t* pts, size_t* last) {
  *last = i + 3;
  if (i + 6 >= n) return false;
  *last = i + 6;
  if ((p[i + 6] & 0xC0) == 0x40 && i + 8 < n) {
    *last = i + 8;
    if ((p[i + 8] & 0xF0) == 0x20 && i + 12 < n) {
      *pts = DecodePts(p + i + 8);
      return true;
    }
  }
  if (n - i >= 14) {
    *last = std::max(*last, i + 7);
    if (p[i + 7] & 0x80) {
      *last = std::max(*last, i + 9);
      if (p[i + 9] & 0x20) {
        *pts = DecodePts(p + i + 9);
        return true;
      }
    }
  }
  return false;
}

// First timed PES header with a PTS at or after from.
bool ForwardPts(const BYTE* p, size_t n, size_t from, uint64_t* pts) {
  for (size_t i = from; i + 3 < n;) {
    if (IsStartCode(p, n, i) && IsTimedId(p[i + 3])) {
      size_t last = i;
      if (HeaderPts(p, n, i, pts, &last)) return true;
      i = last + 1;
    } else {
      ++i;
    }
  }
  return false;
}

// The last position of a timed header that looks as if it carries a PTS.
bool LastTimedHeader(const BYTE* p, size_t n, size_t* at) {
  for (size_t i = n; i-- > 0;) {
    if (!IsStartCode(p, n, i) || !IsTimedId(p[i + 3]) || i + 6 >= n) continue;
    if ((p[i + 6] & 0xC0) == 0x40 || (n - i >= 14 && (p[i + 7] & 0x80) && (p[i + 9] & 0x20))) {
      *at = i;
      return true;
    }
  }
  return false;
}

// Reads up to count bytes at pos; answers how many arrived.
size_t ReadAt(CFile64& f, ULONGLONG pos, BYTE* buf, size_t count) {
  f.Seek(&pos, 0, TRUE);
  size_t got = 0;
  while (got < count) {
    UINT n = f.Read(buf + got, static_cast<UINT>(count - got));
    if (n == 0) break;
    got += n;
  }
  return got;
}

bool OpenForReading(CFile64& f, LPCSTR path) {
  return path && *path && f.Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

}  // namespace

int CRecordFile::GetPesVersion(const BYTE* bytes, int count) {
  if (!bytes || count <= 0) return 3;
  size_t n = static_cast<size_t>(count);
  for (size_t i = 0; i + 3 < n; ++i) {
    BYTE id = bytes[i + 3];
    if (!IsStartCode(bytes, n, i) || !(id == 0xBD || (id >= 0xC0 && id <= 0xEE))) continue;
    if (i + 6 >= n) return 3;
    BYTE b = bytes[i + 6];
    if ((b & 0xC0) == 0x80) return 1;
    if (b == 0xFF || (b & 0xC0) == 0x40) return 0;
    return 3;
  }
  return 3;
}

int CRecordFile::GetPlayingTime(LPCSTR path) const {
  if (!path) return m_fileLength;
  CFile64 f;
  if (!OpenForReading(f, path)) return -2;
  try {
    const ULONGLONG size = f.GetLength();
    const size_t chunk = static_cast<size_t>(std::min(kChunk, size));
    std::vector<BYTE> buf(chunk);
    size_t got = ReadAt(f, 0, buf.data(), chunk);
    int version = GetPesVersion(buf.data(), static_cast<int>(got));
    if (version != 0 && version != 1) return -1;
    uint64_t first = 0;
    ForwardPts(buf.data(), got, 0, &first);

    uint64_t last = first;
    for (ULONGLONG k = 1;; ++k) {
      if (k * chunk > size) return 0;
      ULONGLONG start = size - k * chunk;
      if (start == 0 && k > 1) return 0;
      got = ReadAt(f, start, buf.data(), chunk);
      size_t at = 0;
      if (!LastTimedHeader(buf.data(), got, &at)) continue;
      if (!ForwardPts(buf.data(), got, at, &last)) last = first;
      break;
    }
    uint64_t ticks = last >= first ? last - first : last + kPtsWrap - first;
    return static_cast<int>(ticks / 90000);
  } catch (CFileException* e) {
    e->Delete();
    return -2;
  }
}

CString CRecordFile::DetectFileType() {
  CFile64 f;
  if (!OpenForReading(f, m_filePath)) return CString();
  try {
    const size_t count = static_cast<size_t>(std::min(kChunk, f.GetLength()));
    std::vector<BYTE> buf(count);
    size_t n = ReadAt(f, 0, buf.data(), count);
    m_fileType = "RADIO";
    for (size_t i = 0; i + 6 < n; ++i) {
      if (IsStartCode(buf.data(), n, i) && buf[i + 3] >= 0xE0 && buf[i + 3] <= 0xEF && (buf[i + 6] & 0xC0) == 0x80) {
        m_fileType = "TV";
        break;
      }
    }
  } catch (CFileException* e) {
    e->Delete();
    return CString();
  }
  return m_fileType;
}
