// Pictures of skinned windows compared with the expected ones in the test folder's
// fixtures/, within the text tolerance of sarn/pictures.h. Refresh them after a deliberate change with SARN_UPDATE_PICTURES=1 set
// for the test program, and look at the pictures before committing them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/display.h"
#include "gdi/paint.h"
#include "mfc/wnd.h"
#include "sarn/pictures.h"

namespace skintest {

// Compares the window (with its children) with fixtures/NAME.png; a picture that
// differs is saved as NAME-actual.png in actualDir.
inline void CheckPicture(CWnd* window, const std::string& name, const std::string& actualDir) {
  gdi::Frame frame;
  gdi::ComposeWindow(window->m_hWnd, &frame);
  std::string expected = std::string(SARN_FIXTURE_DIR) + "/" + name + ".png";
  const char* update = std::getenv("SARN_UPDATE_PICTURES");
  if (update && *update == '1') {
    ASSERT_TRUE(display::SavePng(frame, expected));
    return;
  }
  gdi::Frame want;
  ASSERT_TRUE(display::LoadPng(expected, &want)) << expected;
  ASSERT_EQ(frame.width, want.width) << name;
  ASSERT_EQ(frame.height, want.height) << name;
  int differ = sarn::test::DifferingPixels(want.pixels, frame.pixels);
  std::string actual = actualDir + "/" + name + "-actual.png";
  if (differ) display::SavePng(frame, actual);
  EXPECT_EQ(differ, 0) << name << ": pixels differ; the picture made is in " << actual;
}

}  // namespace skintest
