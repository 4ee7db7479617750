/*
 * Emulates the Windows module calls over two kinds of module: built-in tables of function
 * addresses registered at run time, and shared objects opened with dlopen. A load looks for a
 * built-in first and goes to the disk only when none is registered under that base name. Both
 * kinds live in one process-wide table under one mutex, and a handle is the address of its entry
 * there. Entries are never removed, so the load count, not the entry's existence, tells whether a
 * handle is usable; system built-ins are usable without a load. Failures are reported through
 * SetLastError.
 */
#include "win32/library.h"

#include <dlfcn.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>

#include "win32/path.h"
#include "win32/process.h"

namespace fs = std::filesystem;

namespace win32 {
namespace {

// Its address is handed out as the HMODULE, so it must not move; the unique_ptr in the tables
// keeps it in place while the maps grow.
struct Module {
  bool builtin = false;
  std::string displayName;
  std::set<std::string> names;  // lower-case names it is found by
  // Built-ins.
  bool system = false;
  // Makes a registered built-in fail like a library that is not installed, without losing its
  // function table.
  bool absent = false;
  std::map<std::string, void*> functions;
  std::set<std::string> absentFunctions;
  // Shared libraries.
  std::string hostPath;
  // For a shared library, non-null just while loads is above zero, as seen once the table's mutex
  // is released.
  void* dl = nullptr;
  int loads = 0;
};

struct Table {
  std::recursive_mutex mutex;  // dlopen may run code that registers or loads
  std::map<std::string, std::unique_ptr<Module>> builtins;  // by lower-case base name
  std::map<std::string, std::unique_ptr<Module>> libraries;  // by canonical host path
  // The modules of both maps, so that a caller's handle can be checked by address before it is
  // dereferenced.
  std::set<const Module*> all;
};

Table& T() {
  static Table t;
  return t;
}

// The program's own handle: any stable non-null address.
const char kMainModuleTag = 0;
HMODULE MainModule() { return reinterpret_cast<HMODULE>(const_cast<char*>(&kMainModuleTag)); }

// Text of this thread's latest dlopen failure; a later success does not clear it.
thread_local std::string t_lastDlError;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string LastComponent(const std::string& name) {
  size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// Lower-case last component without a ".dll" ending.
std::string BaseKey(const std::string& name) {
  std::string base = Lower(LastComponent(name));
  // "C:\Lib\User32.DLL" becomes "user32"; the size test leaves a bare ".dll" as it is.
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".dll") == 0) base.resize(base.size() - 4);
  return base;
}

// Only the base name counts, so a full path to some file of that name finds the built-in too. The
// caller holds the table's mutex.
Module* FindBuiltin(const std::string& name) {
  auto it = T().builtins.find(BaseKey(name));
  return it == T().builtins.end() ? nullptr : it->second.get();
}

// Treats the handle as a mere address until the set confirms it, so a stray or null handle gives
// null instead of a bad read. An unloaded library is still found; callers that need a live module
// test loads as well.
Module* Lookup(HMODULE h) {
  auto* m = reinterpret_cast<Module*>(h);
  return T().all.count(m) ? m : nullptr;
}

// A file of folder whose name is one of the forms of fileName, matched
// without regard to case.
std::string FindInFolder(const std::string& folder, const std::string& fileName) {
  std::string lower = Lower(fileName);
  std::string stem = Lower(fs::path(fileName).stem().string());
  // For "Foo.dll" these are foo.dll, libfoo.so and foo.so. Each form is tried over the whole
  // folder before the next, so the name as asked for wins.
  const std::string forms[] = {lower, "lib" + stem + ".so", stem + ".so"};
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::string();
  for (const auto& form : forms) {
    std::error_code exact;
    if (fs::is_regular_file(fs::path(folder) / form, exact)) return (fs::path(folder) / form).string();
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      if (Lower(it->path().filename().string()) == form && it->is_regular_file(ec)) return it->path().string();
    }
  }
  return std::string();
}

std::string ResolveFile(const std::string& name) {
  bool isPath = name.find_first_of("\\/:") != std::string::npos;
  if (isPath) {
    std::string host = ToHost(name);
    std::error_code ec;
    if (!host.empty() && fs::is_regular_file(host, ec)) return host;
    size_t cut = name.find_last_of("\\/");
    // "D:foo.dll" has no separator and gives the folder "D:", while "D:\ext\foo.dll" gives
    // "D:\ext\".
    std::string folder = cut == std::string::npos ? name.substr(0, 2) : name.substr(0, cut + 1);
    std::string hostFolder = ToHost(folder);
    return hostFolder.empty() ? std::string() : FindInFolder(hostFolder, LastComponent(name));
  }
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  // For /opt/app/bin/prog these are /opt/app/bin and then /opt/app/lib.
  for (const fs::path& folder : {exe.parent_path(), exe.parent_path().parent_path() / "lib"}) {
    std::string found = FindInFolder(folder.string(), name);
    if (!found.empty()) return found;
  }
  return std::string();
}

HMODULE Load(const std::string& name) {
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  if (Module* b = FindBuiltin(name)) {
    if (b->absent) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    ++b->loads;
    return reinterpret_cast<HMODULE>(b);
  }
  std::string file = ResolveFile(name);
  if (file.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::error_code ec;
  // The canonical path is the key, so links and other spellings of one file share a Module and its
  // count.
  std::string canonical = fs::weakly_canonical(file, ec).string();
  if (ec) canonical = file;
  std::unique_ptr<Module>& slot = t.libraries[canonical];
  // The entry is made before dlopen and stays after a failure with loads at 0, so its address is
  // no valid handle until a later try succeeds.
  if (!slot) {
    slot = std::make_unique<Module>();
    slot->hostPath = canonical;
    slot->displayName = fs::path(canonical).filename().string();
    t.all.insert(slot.get());
  }
  Module* m = slot.get();
  // Only the first load opens the file, later ones just count. After a full unload the next load
  // opens it again under the same handle.
  if (m->loads == 0) {
    // Clears an older message, so that the text read after a failure belongs to this dlopen.
    dlerror();
    void* dl = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
      const char* err = dlerror();
      t_lastDlError = err ? err : "dlopen failed";
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return nullptr;
    }
    m->dl = dl;
    m->names.clear();
    m->names.insert(BaseKey(m->displayName));
  }
  // A library asked for as "foo.dll" may be the file libfoo.so; GetModuleHandleA then finds it by
  // both names.
  m->names.insert(BaseKey(name));
  ++m->loads;
  return reinterpret_cast<HMODULE>(m);
}

}  // namespace

void RegisterBuiltinLibrary(const std::string& name, const std::vector<BuiltinFunction>& functions,
                            bool systemLibrary) {
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  // Registering a name again swaps the function table but keeps the entry, so handles already
  // given out, the load count and the absence marks stay as they were.
  std::unique_ptr<Module>& slot = t.builtins[BaseKey(name)];
  if (!slot) {
    slot = std::make_unique<Module>();
    slot->builtin = true;
    t.all.insert(slot.get());
  }
  slot->displayName = LastComponent(name);
  slot->system = systemLibrary;
  slot->functions.clear();
  for (const auto& f : functions) slot->functions[f.name] = f.address;
}

void SetBuiltinFunctionAbsent(const std::string& library, const std::string& function, bool absent) {
  std::lock_guard<std::recursive_mutex> lock(T().mutex);
  if (Module* b = FindBuiltin(library)) {
    // The address stays in functions, so the mark can be lifted again. An unregistered library is
    // ignored.
    if (absent) b->absentFunctions.insert(function);
    else b->absentFunctions.erase(function);
  }
}

void SetBuiltinLibraryAbsent(const std::string& library, bool absent) {
  std::lock_guard<std::recursive_mutex> lock(T().mutex);
  if (Module* b = FindBuiltin(library)) b->absent = absent;
}

void ResetBuiltinAbsence() {
  std::lock_guard<std::recursive_mutex> lock(T().mutex);
  for (auto& [key, b] : T().builtins) {
    b->absent = false;
    b->absentFunctions.clear();
  }
}

int ModuleLoadCount(HMODULE module) {
  std::lock_guard<std::recursive_mutex> lock(T().mutex);
  Module* m = Lookup(module);
  return m ? m->loads : 0;
}

std::string ModuleHostPath(HMODULE module) {
  std::lock_guard<std::recursive_mutex> lock(T().mutex);
  Module* m = Lookup(module);
  return m ? m->hostPath : std::string();
}

std::string LastLibraryError() { return t_lastDlError; }

}  // namespace win32

HMODULE LoadLibraryA(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win32::Load(name);
}

HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags) {
  // The two accepted flags change nothing: the load goes on as in LoadLibraryA.
  if (file || (flags & ~static_cast<DWORD>(DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryA(name);
}

BOOL FreeLibrary(HMODULE module) {
  if (module && module == win32::MainModule()) return TRUE;
  std::lock_guard<std::recursive_mutex> lock(win32::T().mutex);
  win32::Module* m = win32::Lookup(module);
  if (!m || m->loads == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The count falls before dlclose, because unloading may run code that calls back here on the
  // same thread; it then sees the module as unloaded. Built-ins have no dl and are only counted.
  if (--m->loads == 0 && m->dl) {
    dlclose(m->dl);
    m->dl = nullptr;
  }
  return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return win32::MainModule();
  std::string key = win32::BaseKey(name);
  std::string program = win32::Lower(win32::ModuleName());
  // BaseKey takes off ".dll" but not ".exe", so the program is matched with and without that
  // ending.
  if (key == program || key == program + ".exe") return win32::MainModule();
  std::lock_guard<std::recursive_mutex> lock(win32::T().mutex);
  // A registered built-in ends the search even when it is absent or not loaded; a shared library
  // of the same name is not considered. Finding a module does not add to its load count.
  if (win32::Module* b = win32::FindBuiltin(name)) {
    if (!b->absent && (b->loads > 0 || b->system)) return reinterpret_cast<HMODULE>(b);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  for (auto& [path, m] : win32::T().libraries)
    if (m->loads > 0 && m->names.count(key)) return reinterpret_cast<HMODULE>(m.get());
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  // By the Windows convention a name that fits in 16 bits is an ordinal, not a pointer. Null falls
  // in here too, so the lookups below get a real string.
  if ((reinterpret_cast<uintptr_t>(name) >> 16) == 0 || module == win32::MainModule()) {
    SetLastError(ERROR_PROC_NOT_FOUND);  // no ordinals, and the program exports nothing
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> lock(win32::T().mutex);
  win32::Module* m = win32::Lookup(module);
  if (!m || (m->loads == 0 && !(m->builtin && m->system))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* address = nullptr;
  if (m->builtin) {
    auto it = m->functions.find(name);
    // Absence is tested here as well as at load, since it may be set after the handle was given
    // out.
    if (!m->absent && it != m->functions.end() && !m->absentFunctions.count(name)) address = it->second;
  } else {
    address = dlsym(m->dl, name);
  }
  if (!address) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buf, DWORD size) {
  std::string path;
  if (!module || module == win32::MainModule()) {
    path = win32::ModulePath();
  } else {
    std::lock_guard<std::recursive_mutex> lock(win32::T().mutex);
    win32::Module* m = win32::Lookup(module);
    if (!m || (m->loads == 0 && !(m->builtin && m->system))) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    if (m->builtin) {
      path = "C:\\Windows\\System32\\" + m->displayName;
      if (m->displayName.find('.') == std::string::npos) path += ".dll";
    } else {
      path = win32::ToWinPath(m->hostPath);
    }
  }
  if (!buf || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // "C:\a.dll" has 8 characters: a size of 9 fits it and returns 8, while a size of 8 keeps 7
  // characters plus the terminator and also returns 8. The last error tells the two apart.
  if (path.size() + 1 > size) {
    std::memcpy(buf, path.data(), size - 1);
    buf[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buf, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
