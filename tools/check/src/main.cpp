// kelvez878iza: finds the maker's receivers, records the last one in the
// registry and ends; no window appears.
#include <cstdio>
#include <string>

#include "check/CheckTool.h"
#include "win32/commctrl.h"
#include "win32/home.h"
#include "win32/library.h"
#include "win32/process.h"
#include "win32/resource.h"
#include "win32/window.h"

int main(int argc, char** argv) {
  std::string error;
  if (!win32::InitProcess(&argc, argv, "kelvez878iza", &error)) {
    std::fprintf(stderr, "kelvez878iza: %s\n", error.c_str());
    return 1;
  }
  HMODULE module = GetModuleHandleA(nullptr);
  if (!win32::LoadResourceScript(module, win32::ResourceFolder() + "/kelvez878iza.rc", &error)) {
    std::fprintf(stderr, "kelvez878iza: %s\n", error.c_str());
    return 1;
  }
  win32::SetDefaultResourceModule(module);
  InitCommonControls();
  return CheckToolMain(module, SW_SHOWNORMAL);
}
