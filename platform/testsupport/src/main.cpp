#include <gtest/gtest.h>

#include <cstdlib>

#include "sarn/child_process.h"

// A sanitizer report ends a test program, and the second processes it starts of
// itself, with an exit code of its own (ASAN_OPTIONS, UBSAN_OPTIONS and
// TSAN_OPTIONS still win).
extern "C" const char* __asan_default_options() { return "exitcode=86"; }
extern "C" const char* __ubsan_default_options() { return "exitcode=86"; }
extern "C" const char* __tsan_default_options() { return "exitcode=86"; }
static_assert(sarn::test::kSanitizerExitCode == 86);

int main(int argc, char** argv) {
  // Tests expect the English resources whatever the machine's locale says.
  setenv("SARNOVITE_UI_LANGUAGE", "1033", 1);
  // Tests read what message boxes, menus and dialogs showed (win32/scripted.h).
  setenv("SARNOVITE_RECORD_MODALS", "1", 1);
  // The air of every test home starts at one fixed hour, whatever the wall clock says,
  // and its generated streams are shared by the homes of every test of the build.
  setenv("SARNOVITE_AIR_START", "2024-05-03T08:00:00Z", 1);
#ifdef SARN_TEST_AIR_CACHE
  setenv("SARNOVITE_AIR_CACHE", SARN_TEST_AIR_CACHE, 0);
#endif
  // Sound goes nowhere: SDL's dummy driver takes it at the device's pace.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  sarn::test::ExportSanitizerExitCode();
  int code = 0;
  if (sarn::test::MaybeRunChild(argc, argv, &code)) return code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
