// Installs the shipped simulated air (the default home's hardware.ini) into a
// test's home and loads it, so a "DVB Source" of the test tunes that air.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "drivers/hardware_config.h"
#include "drivers/receiver_state.h"
#include "sarn/temp_home.h"
#include "win32/home.h"

namespace filtertest {

inline void InstallDefaultAir(const sarn::test::TempHome& home) {
  std::ifstream in(win32::ResourceFolder() + "/home/hardware.ini");
  std::stringstream text;
  text << in.rdbuf();
  home.Write("hardware.ini", text.str());
  drivers::ConfigError err;
  ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
}

}  // namespace filtertest
