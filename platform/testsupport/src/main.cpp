#include <gtest/gtest.h>

#include <cstdlib>

#include "sarn/child_process.h"

int main(int argc, char** argv) {
  // Tests expect the English resources whatever the machine's locale says.
  setenv("SARNOVITE_UI_LANGUAGE", "1033", 1);
  sarn::test::ExportSanitizerExitCode();
  int code = 0;
  if (sarn::test::MaybeRunChild(argc, argv, &code)) return code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
