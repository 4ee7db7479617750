#include <gtest/gtest.h>

#include "sarn/child_process.h"

int main(int argc, char** argv) {
  int code = 0;
  if (sarn::test::MaybeRunChild(argc, argv, &code)) return code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
