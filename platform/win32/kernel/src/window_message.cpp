// Registered window messages: a stable hash of the upper-cased name, so every
// process gives a name the same number; collisions in one process probe on.
#include <cctype>
#include <mutex>
#include <string>
#include <unordered_map>

#include "win32/named.h"

namespace {

constexpr UINT kFirst = 0xC000;
constexpr UINT kCount = 0x4000;

struct Registry {
  std::mutex lock;
  std::unordered_map<std::string, UINT> byName;
  std::unordered_map<UINT, std::string> byId;
};

Registry& Messages() {
  static Registry* r = new Registry;
  return *r;
}

}  // namespace

UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string key;
  for (const char* p = name; *p; ++p) key += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  Registry& r = Messages();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.byName.find(key);
  if (it != r.byName.end()) return it->second;
  uint32_t h = 2166136261u;
  for (unsigned char c : key) h = (h ^ c) * 16777619u;
  if (r.byId.size() >= kCount) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  UINT slot = h % kCount;
  while (r.byId.count(kFirst + slot)) slot = (slot + 1) % kCount;
  UINT id = kFirst + slot;
  r.byName[key] = id;
  r.byId[id] = key;
  return id;
}

UINT RegisterWindowMessage(LPCSTR name) { return RegisterWindowMessageA(name); }
