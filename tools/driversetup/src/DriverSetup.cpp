/*
 * Loads the setup library from the program's own folder, binds its functions, runs the
 * installation steps and turns their results into an exit code. Run keeps the library loaded until
 * Install has returned, because Calls holds pointers into it.
 */
#include "driversetup/DriverSetup.h"

#include "win32/debug.h"
#include "win32/library.h"

namespace driversetup {

namespace {

constexpr char kLibraryName[] = "KXDrvSetup64.dll";

template <class F>
bool Bind(HMODULE module, const char* name, F** out) {
  *out = reinterpret_cast<F*>(GetProcAddress(module, name));
  return *out != nullptr;
}

}  // namespace

std::string LibraryPath() {
  char program[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
  // A length equal to the buffer size means the path was cut, and a cut path could name another
  // folder.
  if (n == 0 || n >= sizeof program) return {};
  std::string path(program, n);
  size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos) return {};
  return path.substr(0, cut + 1) + kLibraryName;
}

HMODULE BindLibrary(const std::string& path, Calls* calls) {
  if (path.empty()) return nullptr;
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) return nullptr;
  // Filled locally and copied out at the end, so a name that fails halfway leaves the caller's
  // pointers alone.
  Calls bound;
  if (!Bind(module, "CleanTempDirectory", &bound.cleanTempDirectory) ||
      !Bind(module, "CopyAllDirectory_noprod_ni", &bound.copyAllDirectory) ||
      !Bind(module, "del_sys_inf_pnf_FAST", &bound.removeOldDriver) ||
      !Bind(module, "UpdateDevice_prod_x64", &bound.updateDevice)) {
    FreeLibrary(module);
    return nullptr;
  }
  *calls = bound;
  return module;
}

int Install(const Calls& calls, int product) {
  calls.cleanTempDirectory();
  calls.copyAllDirectory(product);
  if (calls.removeOldDriver(product) != 0) return kOldDriverKept;
  OutputDebugStringA("VC8");
  if (calls.updateDevice(product) == 1) return kInstalled;
  // Results other than 1 count as failure: 2, then -1, gives kUpdateFailed.
  return calls.updateDevice(product) == 1 ? kInstalled : kUpdateFailed;
}

int Run(int product) {
  Calls calls;
  HMODULE module = BindLibrary(LibraryPath(), &calls);
  if (!module) return kNotStarted;
  const int code = Install(calls, product);
  FreeLibrary(module);
  return code;
}

}  // namespace driversetup
