/*
 * Checks that a sanitizer's exit code fails the test whichever way the process was started, by
 * RunChild or by RunCommand, while ordinary exit codes come back as plain results. The SARN_CHILD
 * bodies run in second processes, named by the string given to RunChild.
 */
#include "sarn/child_process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "sarn/run_command.h"

namespace {

// The volatile pointer keeps the compiler from reasoning the freed read away.
SARN_CHILD(UseAfterFree) {
  int* volatile p = new int[2];
  delete[] p;
  return p[0];
}

SARN_CHILD(SignedOverflow) {
  volatile int x = INT_MAX;
  x = x + 1;
  return x == 0;
}

SARN_CHILD(Leak) {
  [[maybe_unused]] void* volatile p = std::malloc(64);
  // Dropping the only pointer makes the block unreachable, which is what a leak check looks for at
  // exit.
  p = nullptr;
  return 0;
}

SARN_CHILD(ExitsWith) { return std::atoi(args.at(0).c_str()); }

// An exit code of 1 is an answer the test may expect; a sanitizer report is never one.
TEST(ChildProcessTest, ASanitizerReportFailsTheTestWhateverCodeItExpects) {
  EXPECT_EQ(sarn::test::RunChild("ExitsWith", {"1"}), 1);
  EXPECT_EQ(sarn::test::RunChild("ExitsWith", {"0"}), 0);
  EXPECT_NONFATAL_FAILURE(sarn::test::RunChild("ExitsWith", {std::to_string(sarn::test::kSanitizerExitCode)}),
                          "sanitizer report");
  int status = 0;
  EXPECT_NONFATAL_FAILURE(sarn::test::RunCommand("exit 86", &status), "sanitizer report");
  sarn::test::RunCommand("exit 1", &status);
  EXPECT_NE(status, 0);
}

TEST(ChildProcessTest, ChildrenEndOnTheirSanitizerReportsWithTheirOwnCode) {
#ifndef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "not a sanitizer build";
#else
  for (const char* name : {"UseAfterFree", "SignedOverflow", "Leak"}) {
    // Starts at a value no child exits with, so the check below proves that the code was handed
    // back as well as reported.
    int code = -1;
    EXPECT_NONFATAL_FAILURE(code = sarn::test::RunChild(name), "sanitizer report");
    EXPECT_EQ(code, sarn::test::kSanitizerExitCode) << name;
  }
#endif
}

}  // namespace
