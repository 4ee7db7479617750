// A test home with the receivers of a hardware.ini text installed and COM
// started on the test's thread, for tests that bind devices from the enumerator.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "codecs/decoders.h"
#include "com/objbase.h"
#include "drivers/receiver_state.h"
#include "sarn/temp_home.h"
#include "win32/home.h"

namespace devicetest {

// The hardware.ini a new home gets: the default air and its receivers.
inline std::string DefaultHardware() {
  std::ifstream in(win32::ResourceFolder() + "/home/hardware.ini");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ReceiverHomeTest : public sarn::test::HomeTest {
 protected:
  // From SetUp; a hardware text the drivers refuse fails the test.
  void Install(const char* hardware) {
    home_.Write("hardware.ini", hardware);
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    // The decoder sets stand where the program's start puts them.
    codecs::RegisterBuiltinCodecFilters();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    comStarted_ = true;
  }
  void TearDown() override {
    if (comStarted_) CoUninitialize();
  }

 private:
  bool comStarted_ = false;
};

}  // namespace devicetest
