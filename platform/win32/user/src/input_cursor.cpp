// Cursors are handles that remember where they came from; the current cursor
// and the show count are kept for tests and the display.
#include <sys/stat.h>

#include <map>
#include <mutex>

#include "win32/input.h"
#include "win32/path.h"
#include "win32/window.h"

namespace {

// Hands out cursor handles from one process-wide table behind a mutex. Both loaders turn their
// arguments into a string key and let Named map it to a handle, so loading the same thing twice
// gives the same handle. File cursors also record a path for CursorFile to read back, while the
// current cursor and the show count are plain stored values.
struct Cursors {
  std::mutex m;
  std::map<std::string, HCURSOR> byName;
  std::map<HCURSOR, std::string> files;
  uintptr_t next = 0x70000;
  HCURSOR current = nullptr;
  int showCount = 0;
};

Cursors& C() {
  static auto* c = new Cursors;
  return *c;
}

// The caller must hold the mutex, which is not recursive. Entries are not removed, so a key keeps
// its handle for good.
HCURSOR Named(const std::string& key) {
  auto& c = C();
  auto it = c.byName.find(key);
  if (it != c.byName.end()) return it->second;
  HCURSOR h = reinterpret_cast<HCURSOR>(c.next++);
  c.byName[key] = h;
  return h;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> l(C().m);
  // An integer id is spelled as a number, because its value is no readable string pointer:
  // instance 0 with id 5 gives "0:#5".
  std::string key = std::to_string(reinterpret_cast<uintptr_t>(inst)) + ":" +
                    (IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name);
  return Named(key);
}

HCURSOR LoadCursorFromFile(LPCSTR path) {
  std::string host = path ? win32::ToHost(path) : std::string();
  struct stat st;
  if (host.empty() || stat(host.c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::mutex> l(C().m);
  HCURSOR h = Named("file:" + win32::NormalizeWinPath(path));
  // Keeps the caller's spelling; for two spellings with one normalized key, the last load wins.
  C().files[h] = path;
  return h;
}

HCURSOR SetCursor(HCURSOR cursor) {
  std::lock_guard<std::mutex> l(C().m);
  HCURSOR old = C().current;
  C().current = cursor;
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> l(C().m);
  return C().current;
}

BOOL DestroyCursor(HCURSOR) { return TRUE; }

int ShowCursor(BOOL show) {
  std::lock_guard<std::mutex> l(C().m);
  return show ? ++C().showCount : --C().showCount;
}

namespace win32 {

int CursorShowCount() {
  std::lock_guard<std::mutex> l(C().m);
  return C().showCount;
}

HCURSOR CurrentCursor() { return GetCursor(); }

std::string CursorFile(HCURSOR c) {
  std::lock_guard<std::mutex> l(C().m);
  auto it = C().files.find(c);
  return it == C().files.end() ? std::string() : it->second;
}

}  // namespace win32
