#include "timeshift/TimeShiftFileSet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "Pieces.h"
#include "win32/file.h"
#include "win32/find.h"
#include "win32/folders.h"
#include "win32/handle.h"
#include "win32/path.h"
#include "win32/process.h"

namespace {

// Serials of this process's open rings; the lock also keeps a ring being
// opened and a sweep for ended rings apart.
std::mutex g_liveLock;
std::set<unsigned> g_live;
unsigned g_nextSerial = 0;

// Reader and writer share a handle (their calls name their own offsets); a
// file that is there already is never opened.
HANDLE CreateRingFile(const std::string& name) {
  return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

std::string Tag(DWORD pid, unsigned serial) {
  char tag[48];
  std::snprintf(tag, sizeof tag, ".%x.%u.", static_cast<unsigned>(pid), serial);
  return tag;
}

// Digits of one base from *p on, at least one, up to the next '.' or the end.
bool Number(const char** p, int base, unsigned long* value) {
  const char* s = *p;
  *value = 0;
  while (base == 16 ? std::isxdigit(static_cast<unsigned char>(*s)) : std::isdigit(static_cast<unsigned char>(*s))) {
    if (*value > 0xFFFFFFFFul / static_cast<unsigned long>(base)) return false;
    *value = *value * base + static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(*s))
                                                            ? *s - '0'
                                                            : std::tolower(static_cast<unsigned char>(*s)) - 'a' + 10);
    ++s;
  }
  if (s == *p) return false;
  *p = s;
  return true;
}

// A ring file's name after the base name: ".PID.SERIAL.NUMBER", PID in hex.
bool ParseRingName(const char* rest, DWORD* pid, unsigned* serial) {
  unsigned long p = 0, s = 0, n = 0;
  if (*rest++ != '.' || !Number(&rest, 16, &p) || *rest++ != '.' || !Number(&rest, 10, &s) || *rest++ != '.' ||
      !Number(&rest, 10, &n) || *rest)
    return false;
  *pid = static_cast<DWORD>(p);
  *serial = static_cast<unsigned>(s);
  return true;
}

// Asked as Windows code asks; in doubt the process counts as alive.
bool ProcessLives(DWORD pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!h) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  bool lives = !GetExitCodeProcess(h, &code) || code == STILL_ACTIVE;
  CloseHandle(h);
  return lives;
}

// Deletes the ring files on basePath whose process has ended, and those of
// this process's id that no ring of it holds (left by an earlier process that
// had the same id). Caller holds g_liveLock.
void RemoveEndedRings(const std::string& basePath) {
  const size_t cut = basePath.find_last_of("\\/:");
  const std::string folder = cut == std::string::npos ? "" : basePath.substr(0, cut + 1);
  const size_t stem = basePath.size() - folder.size();
  std::vector<std::string> ended;
  WIN32_FIND_DATAA d;
  HANDLE find = FindFirstFileA((basePath + ".*").c_str(), &d);
  if (find == INVALID_HANDLE_VALUE) return;
  const DWORD self = GetCurrentProcessId();
  do {
    DWORD pid = 0;
    unsigned serial = 0;
    if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || std::char_traits<char>::length(d.cFileName) <= stem ||
        !ParseRingName(d.cFileName + stem, &pid, &serial))
      continue;
    if (pid == self ? !g_live.count(serial) : !ProcessLives(pid)) ended.push_back(folder + d.cFileName);
  } while (FindNextFileA(find, &d));
  FindClose(find);
  for (const std::string& name : ended) DeleteFileA(name.c_str());
}

}  // namespace

CTimeShiftFileSet::CTimeShiftFileSet(uint64_t fileSize) : fileSize_(fileSize) {}

CTimeShiftFileSet::~CTimeShiftFileSet() { DeleteFiles(); }

std::vector<std::string> CTimeShiftFileSet::Files() const {
  std::lock_guard<std::mutex> l(fileLock_);
  std::vector<std::string> out;
  for (size_t i = 0; i < files_.size(); ++i)
    if (files_[i] != INVALID_HANDLE_VALUE) out.push_back(win32::ToHost(prefix_ + std::to_string(i)));
  return out;
}

HANDLE CTimeShiftFileSet::File(uint32_t number, bool create) {
  std::lock_guard<std::mutex> l(fileLock_);
  if (number < files_.size() && files_[number] != INVALID_HANDLE_VALUE) return files_[number];
  if (!create || files_.empty()) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateRingFile(prefix_ + std::to_string(number));
  if (h == INVALID_HANDLE_VALUE) return h;
  if (number >= files_.size()) files_.resize(number + 1, INVALID_HANDLE_VALUE);
  files_[number] = h;
  return h;
}

bool CTimeShiftFileSet::Open(const char* basePath) {
  if (IsOpen()) return true;
  basePath_.assign(basePath ? basePath : "", 0, 511);
  std::lock_guard<std::mutex> live(g_liveLock);
  // Each ring has a prefix of its own, so the files of a crashed process
  // would stay for good; with the capacity taken from the free space, a few
  // such crashes could fill the disk.
  RemoveEndedRings(basePath_);
  // The tag also keeps two rings on one base path, and files this ring did
  // not make, out of each other's way.
  for (int attempt = 0; attempt < 64; ++attempt) {
    const unsigned serial = g_nextSerial++;
    prefix_ = basePath_ + Tag(GetCurrentProcessId(), serial);
    HANDLE h = CreateRingFile(prefix_ + "0");
    if (h != INVALID_HANDLE_VALUE) {
      {
        std::lock_guard<std::mutex> l(fileLock_);
        files_.assign(1, h);
      }
      serial_ = serial;
      g_live.insert(serial);
      open_ = true;
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  prefix_.clear();
  return false;
}

// op(handle, offset into the caller's bytes, count, *moved, position) is the
// ReadFile or WriteFile of one piece; a piece moved short fails.
template <class Op>
bool CTimeShiftFileSet::Transfer(uint64_t offset, uint32_t length, bool create, uint32_t* done, Op op) {
  *done = 0;
  if (!IsOpen()) return false;
  return timeshift::EachPiece(offset, length, fileSize_, done,
                              [&](uint64_t number, uint64_t at, uint32_t from, uint32_t n, uint32_t* moved) {
                                HANDLE h = File(static_cast<uint32_t>(number), create);
                                OVERLAPPED o = At(at);
                                DWORD m = 0;
                                bool ok = h != INVALID_HANDLE_VALUE && op(h, from, n, &m, &o) && m == n;
                                *moved = m;
                                return ok;
                              });
}

bool CTimeShiftFileSet::WriteAt(uint64_t offset, const void* data, uint32_t length, uint32_t* written) {
  uint32_t done = 0;
  const auto* p = static_cast<const uint8_t*>(data);
  bool ok = Transfer(offset, length, true, &done, [p](HANDLE h, uint32_t from, DWORD n, DWORD* m, OVERLAPPED* o) {
    return WriteFile(h, p + from, n, m, o);
  });
  if (written) *written = done;
  return ok;
}

// A file not there, or shorter: never written, or an error.
bool CTimeShiftFileSet::ReadAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* read) {
  uint32_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  bool ok = Transfer(offset, length, false, &done, [p](HANDLE h, uint32_t from, DWORD n, DWORD* m, OVERLAPPED* o) {
    return ReadFile(h, p + from, n, m, o);
  });
  if (read) *read = done;
  return ok;
}

bool CTimeShiftFileSet::Prepare(uint64_t offset) {
  return IsOpen() && File(static_cast<uint32_t>(offset / fileSize_), true) != INVALID_HANDLE_VALUE;
}

bool CTimeShiftFileSet::DeleteFiles() {
  std::lock_guard<std::mutex> live(g_liveLock);
  std::lock_guard<std::mutex> l(fileLock_);
  const bool was = open_.exchange(false);
  bool ok = true;
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i] == INVALID_HANDLE_VALUE) continue;
    CloseHandle(files_[i]);
    if (!DeleteFileA((prefix_ + std::to_string(i)).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) ok = false;
  }
  files_.clear();
  prefix_.clear();
  if (was) g_live.erase(serial_);
  return ok;
}
