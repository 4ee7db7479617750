// A test home with the receivers of a hardware.ini text, COM started, the
// virtual clock on, and a pump that moves the clock whenever the test's
// thread sleeps (the tool waits for graphs and locks with Sleep).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "com/objbase.h"
#include "drivers/command_log.h"
#include "drivers/receiver_state.h"
#include "sarn/temp_home.h"
#include "win32/clock.h"
#include "win32/debug.h"
#include "win32/registry.h"

namespace checktest {

// Advances the virtual clock in 50 ms steps while some thread waits on it.
class ClockPump {
 public:
  ClockPump()
      : thread_([this] {
          while (!stop_)
            if (win32::WaitForClockWaiters(1, 5)) win32::AdvanceClock(50);
        }) {}
  ~ClockPump() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class CheckHomeTest : public sarn::test::HomeTest {
 protected:
  void Install(const std::string& hardware) {
    home_.Write("hardware.ini", hardware);
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    win32::UseVirtualClock(true);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    comStarted_ = true;
    drivers::ClearCommandLog();
    win32::ClearDebugLog();
  }
  void TearDown() override {
    if (comStarted_) CoUninitialize();
    win32::UseVirtualClock(false);
  }

  // Codes of the logged commands of one receiver (all receivers: -1).
  static std::vector<uint32_t> LoggedCodes(int receiver = -1) {
    std::vector<uint32_t> codes;
    for (const auto& c : drivers::CommandLog())
      if (receiver < 0 || c.receiver == receiver) codes.push_back(c.code);
    return codes;
  }

  struct Recorded {
    bool present = false;
    DWORD type = 0;
    std::string name;
  };
  static Recorded RegistryValues() {
    Recorded r;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zolta\\Drivers", 0, KEY_READ, &key) != ERROR_SUCCESS) return r;
    DWORD kind = 0, size = sizeof r.type;
    r.present = RegQueryValueExA(key, "Device_Type", nullptr, &kind, reinterpret_cast<BYTE*>(&r.type), &size) ==
                    ERROR_SUCCESS &&
                kind == REG_DWORD;
    char name[256] = {};
    size = sizeof name;
    if (RegQueryValueExA(key, "Device_Name", nullptr, &kind, reinterpret_cast<BYTE*>(name), &size) != ERROR_SUCCESS ||
        kind != REG_SZ)
      r.present = false;
    r.name = name;
    RegCloseKey(key);
    return r;
  }

 private:
  bool comStarted_ = false;
};

// Receivers and air the fixtures combine.
inline const char* const kTerrestrial878 = "[Receiver %d]\nName=KX 878 Terrestrial\nRow=14\nPath=bda\n";
inline const char* const kSatellite878 = "[Receiver %d]\nName=KX 878 Satellite\nRow=18\nPath=bda\n";
inline const char* const kCable878 = "[Receiver %d]\nName=KX 878 Cable\nRow=21\nPath=bda\n";
// The maker's tuner under a name without "878": it answers the channel but is no receiver of the tool.
inline const char* const kMakerOther = "[Receiver %d]\nName=Sarno Sat S2\nRow=18\nPath=bda\n";
// Another maker's tuner: no private command channel.
inline const char* const kForeign =
    "[Receiver %d]\nName=Other 878 DVB-T\nMatch={0badf00d-0000-4000-8000-000000000878}\nKind=30\nType=8\nPath=foreign\n";
inline const char* const kAir = R"(
[Terrestrial Town]
Carrier=474MHz Bandwidth=8 Strength=80 Quality=90 File=t1.ts

[Cable Net]
Carrier=346MHz SymbolRate=6900 Modulation=QAM64 Strength=70 Quality=95 File=c1.ts

[Satellite West]
Position=19.2E
Port=A
Carrier=11494 Polarisation=H SymbolRate=22000 Strength=78 Quality=88 File=sa.ts
)";

// A hardware.ini of receivers (numbered in order) and the air.
inline std::string Hardware(std::initializer_list<const char*> receivers) {
  std::string text;
  int n = 1;
  for (const char* r : receivers) {
    char buf[512];
    std::snprintf(buf, sizeof buf, r, n++);
    text += buf;
  }
  return text + kAir;
}

}  // namespace checktest
