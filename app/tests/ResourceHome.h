// A test home with the program's resources loaded and the English texts
// chosen, for tests that make their frame themselves.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "SettingsSeed.h"
#include "app/AppGlobals.h"
#include "app/ViewerApp.h"
#include "sarn/temp_home.h"

namespace apptest {

class ResourceHomeTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    g_bExitRequested = FALSE;
    SeedString("PATH", "C:\\");
    SeedString("Language", "English");
    std::string error;
    ASSERT_TRUE(CViewerApp::LoadProgramResources(&error)) << error;
  }
};

}  // namespace apptest
