// A registered filter is a key {clsid} below the category's Instance key, with
// FriendlyName, CLSID, Merit and FilterData (one line per pin).
#include <algorithm>
#include <mutex>
#include <sstream>

#include "com/guid.h"
#include "dshow/setup.h"
#include "dshow/wstr.h"
#include "win32/registry.h"

namespace dshow {

namespace {

// The path is relative to HKEY_CLASSES_ROOT. RegisterFilter writes below it and RegisteredFilters
// enumerates it, so both must build it here.
std::string InstanceKey(REFCLSID category) { return "CLSID\\" + com::GuidToString(category) + "\\Instance"; }

bool SetString(HKEY key, const char* name, const std::string& value) {
  // The size of a REG_SZ value counts the terminator, hence size() + 1.
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

// Asks for the size first, then for the data. A missing value and one of another type both give an
// empty string, so callers cannot tell them from a value that is stored empty.
std::string ReadString(HKEY key, const char* name) {
  DWORD size = 0, type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return {};
  std::string s(size, '\0');
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(s.data()), &size) != ERROR_SUCCESS)
    return {};
  // The stored size includes the terminator, so the string is cut at its first NUL; otherwise the
  // NUL would stay in it as a character.
  s.resize(s.find('\0') == std::string::npos ? s.size() : s.find('\0'));
  return s;
}

// A pin line: "out rendered name|{major}:{minor}|..." (the name has no '|').
std::string PinLine(const REGFILTERPINS& pin) {
  std::string line;
  line += pin.bOutput ? '1' : '0';
  line += pin.bRendered ? '1' : '0';
  line += ' ';
  line += Narrow(pin.strName ? pin.strName : L"");
  // A null type pointer is written as GUID_NULL, which TypeMatches later takes as a wildcard.
  for (UINT i = 0; i < pin.nMediaTypes; ++i) {
    const REGPINTYPES& t = pin.lpMediaType[i];
    line += '|';
    line += com::GuidToString(t.clsMajorType ? *t.clsMajorType : GUID_NULL);
    line += ':';
    line += com::GuidToString(t.clsMinorType ? *t.clsMinorType : GUID_NULL);
  }
  return line;
}

// Reads back what PinLine wrote. After a false return the pin may be partly filled, so the caller
// must drop it.
bool ParsePin(const std::string& line, RegisteredPin* pin) {
  if (line.size() < 3 || line[2] != ' ') return false;
  pin->output = line[0] == '1';
  pin->rendered = line[1] == '1';
  std::stringstream parts(line.substr(3));
  std::string part;
  bool first = true;
  while (std::getline(parts, part, '|')) {
    if (first) {
      pin->name = Widen(part);
      first = false;
      continue;
    }
    RegisteredType t{};
    // A GUID with its braces takes 38 characters, so a pair is 38 + 1 + 38 = 77 long, with the
    // colon at index 38 and the second GUID from index 39.
    if (part.size() != 77 || part[38] != ':' || !com::ParseGuid(part.substr(0, 38), &t.major) ||
        !com::ParseGuid(part.substr(39), &t.minor))
      return false;
    pin->types.push_back(t);
  }
  return true;
}

// Copies everything out of the setup structures, so the result does not depend on their lifetime.
// clsID must not be null. Null types become GUID_NULL as in PinLine, so built-in and registry
// filters match alike.
RegisteredFilter FromSetup(const AMOVIESETUP_FILTER& filter) {
  RegisteredFilter f;
  f.clsid = *filter.clsID;
  f.name = filter.strName ? filter.strName : L"";
  f.merit = filter.dwMerit;
  for (UINT i = 0; i < filter.nPins; ++i) {
    const REGFILTERPINS& p = filter.lpPin[i];
    RegisteredPin pin;
    pin.name = p.strName ? p.strName : L"";
    pin.output = p.bOutput;
    pin.rendered = p.bRendered;
    for (UINT t = 0; t < p.nMediaTypes; ++t) {
      const REGPINTYPES& type = p.lpMediaType[t];
      pin.types.push_back({type.clsMajorType ? *type.clsMajorType : GUID_NULL,
                           type.clsMinorType ? *type.clsMinorType : GUID_NULL});
    }
    f.pins.push_back(std::move(pin));
  }
  return f;
}

struct BuiltinEntry {
  GUID category;
  RegisteredFilter filter;
};
// Guards the list that Builtins() returns. The list is a local static, built on first use, so that
// a call made from another file's static initialiser finds it ready.
std::mutex g_builtinLock;
std::vector<BuiltinEntry>& Builtins() {
  static std::vector<BuiltinEntry> entries;
  return entries;
}

}  // namespace

// A second registration of the same class in the same category replaces the first, so each pair of
// category and class has one entry.
void RegisterBuiltinFilter(const AMOVIESETUP_FILTER& filter, REFCLSID category) {
  std::lock_guard<std::mutex> g(g_builtinLock);
  auto& all = Builtins();
  for (auto& e : all)
    if (e.category == category && e.filter.clsid == *filter.clsID) {
      e.filter = FromSetup(filter);
      return;
    }
  all.push_back({category, FromSetup(filter)});
}

HRESULT RegisterFilter(const AMOVIESETUP_FILTER& filter, bool reg, REFCLSID category) {
  std::string sub = InstanceKey(category) + "\\" + com::GuidToString(*filter.clsID);
  if (!reg) {
    DWORD st = SHDeleteKeyA(HKEY_CLASSES_ROOT, sub.c_str());
    // Removing a filter that is not registered counts as success, so the call can be repeated.
    return (st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND) ? S_OK : HRESULT_FROM_WIN32(st);
  }
  HKEY key = nullptr;
  LSTATUS st = RegCreateKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (st != ERROR_SUCCESS) return HRESULT_FROM_WIN32(st);
  std::string data;
  // Each pin ends with a newline because RegisteredFilters splits the value by lines.
  for (UINT i = 0; i < filter.nPins; ++i) data += PinLine(filter.lpPin[i]) + "\n";
  DWORD merit = filter.dwMerit;
  bool ok = SetString(key, "FriendlyName", Narrow(filter.strName ? filter.strName : L"")) &&
            SetString(key, "CLSID", com::GuidToString(*filter.clsID)) &&
            RegSetValueExA(key, "Merit", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&merit), sizeof merit) ==
                ERROR_SUCCESS &&
            SetString(key, "FilterData", data);
  RegCloseKey(key);
  return ok ? S_OK : E_FAIL;
}

namespace {

// Must run after the registry entries are in out: a class that is already there wins over its
// built-in entry.
void AddBuiltins(REFCLSID category, std::vector<RegisteredFilter>* out) {
  std::lock_guard<std::mutex> g(g_builtinLock);
  for (const auto& e : Builtins()) {
    if (e.category != category) continue;
    bool registered = false;
    for (const auto& f : *out) registered = registered || f.clsid == e.filter.clsid;
    if (!registered) out->push_back(e.filter);
  }
}

}  // namespace

// Reads the registry afresh on each call, so a change shows at the next one. The result runs from
// highest to lowest merit, the order in which TryRegistered makes its attempts.
std::vector<RegisteredFilter> RegisteredFilters(REFCLSID category) {
  std::vector<RegisteredFilter> out;
  HKEY inst = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, InstanceKey(category).c_str(), 0, KEY_READ, &inst) != ERROR_SUCCESS) {
    AddBuiltins(category, &out);
    // The stable sort keeps filters of equal merit in the order they were added.
    std::stable_sort(out.begin(), out.end(),
                     [](const RegisteredFilter& a, const RegisteredFilter& b) { return a.merit > b.merit; });
    return out;
  }
  // The names RegisterFilter creates are 38 characters and a terminator, so they fit.
  char name[64];
  for (DWORD i = 0; RegEnumKeyA(inst, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(inst, name, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    RegisteredFilter f;
    bool ok = com::ParseGuid(ReadString(key, "CLSID"), &f.clsid);
    f.name = Widen(ReadString(key, "FriendlyName"));
    // An entry without a readable merit stays in the list, and so can still be found by name, but
    // TryRegistered passes it over.
    DWORD size = sizeof f.merit, type = 0;
    if (RegQueryValueExA(key, "Merit", nullptr, &type, reinterpret_cast<LPBYTE>(&f.merit), &size) != ERROR_SUCCESS)
      f.merit = MERIT_DO_NOT_USE;
    std::stringstream lines(ReadString(key, "FilterData"));
    std::string line;
    // A line that does not parse costs only that pin; the filter and its other pins are kept.
    while (ok && std::getline(lines, line)) {
      RegisteredPin pin;
      if (ParsePin(line, &pin)) f.pins.push_back(std::move(pin));
    }
    RegCloseKey(key);
    if (ok) out.push_back(std::move(f));
  }
  RegCloseKey(inst);
  AddBuiltins(category, &out);
  std::stable_sort(out.begin(), out.end(), [](const RegisteredFilter& a, const RegisteredFilter& b) {
    return a.merit > b.merit;
  });
  return out;
}

// Leaves name untouched when the class is not found.
bool RegisteredFilterName(REFCLSID clsid, std::wstring* name) {
  for (const auto& f : RegisteredFilters())
    if (f.clsid == clsid) {
      *name = f.name;
      return true;
    }
  return false;
}

// GUID_NULL on either side matches anything, for the major and the minor type separately. A
// registered {video, GUID_NULL} thus takes every video subtype.
bool TypeMatches(const RegisteredType& r, const AM_MEDIA_TYPE& mt) {
  bool major = r.major == GUID_NULL || mt.majortype == GUID_NULL || r.major == mt.majortype;
  bool minor = r.minor == GUID_NULL || mt.subtype == GUID_NULL || r.minor == mt.subtype;
  return major && minor;
}

}  // namespace dshow
