// A home for a real start of the frame: the default home's files, its
// simulated receivers (or others a test installs) and the settings it needs.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "SettingsSeed.h"
#include "app/AppGlobals.h"
#include "codecs/decoders.h"
#include "drivers/receiver_state.h"
#include "sarn/temp_home.h"
#include "win32/home.h"

namespace apptest {

inline std::string DefaultHardware() {
  std::ifstream in(SARN_RESOURCE_DIR "/home/hardware.ini");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FrameHomeTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    g_bExitRequested = g_bOpenScanFirst = FALSE;
    g_nTunerCount = 0;
    ASSERT_TRUE(win32::PopulateHome(home_.Path()));
    SeedString("PATH", "C:\\");
    SeedString("Language", "English");
    codecs::RegisterBuiltinCodecFilters();
    Receivers(DefaultHardware());
  }
  // The home's receivers from the text of a hardware.ini.
  void Receivers(const std::string& hardware) {
    home_.Write("hardware.ini", hardware);
    drivers::ConfigError error;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&error)) << error.Text();
  }
};

}  // namespace apptest
