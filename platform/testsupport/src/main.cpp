#include <gtest/gtest.h>

#include <cstdlib>

#include "sarn/child_process.h"
#include "win32/scripted.h"

int main(int argc, char** argv) {
  // Tests expect the English resources whatever the machine's locale says.
  setenv("SARNOVITE_UI_LANGUAGE", "1033", 1);
  int code = 0;
  if (sarn::test::MaybeRunChild(argc, argv, &code)) return code;
  win32::SetModalRecording(true);  // tests read what modals showed
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
