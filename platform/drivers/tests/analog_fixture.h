// A home with three analog receivers (an upstream-chain kind, a by-hand kind
// and a capture card without tuner) and a small analog air.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "com/objbase.h"
#include "drivers/analog_filters.h"
#include "drivers/analog_state.h"
#include "drivers/receiver_state.h"
#include "dshow/amtvtuner.h"
#include "sarn/temp_home.h"

namespace analogtest {

// Test Card has the CX receiver on its line input and Quiet Card has nothing, which gives the
// wave-in test one sounding and one silent device. The FM tests hear strength 40 and expect
// silence at strength 5.
inline const char* const kHardware = R"(
[Receiver 1]
Name=Test Terrestrial
Row=14

[Terrestrial Town]
Carrier=474MHz Bandwidth=8 Strength=80 Quality=90 File=t1.ts

[Sound Test Card]
Sources=Line In,CD Audio

[Sound Quiet Card]
Sources=Line In

[Analog Receiver 1]
Name=Test CX
Kind=CX
Composite=Tape Deck
LineIn=Test Card

[Analog Receiver 2]
Name=Test E0
Kind=E0

[Analog Receiver 3]
Name=Test Card
Kind=PCI-3
FM=no
SVideo=Camera

[Analog Town]
Channel=4 Name="Town One" Strength=90
Channel=9 Name="Town Two" Strength=25
Channel=27 Name="Town Three"
Channel=40 Name="Too Weak" Strength=19

[FM Town]
Station=88.6MHz Name="One FM"
Station=91.2 Name="Two FM" Strength=40
Station=97.35MHz Name="Off Grid FM"
Station=104MHz Name="Too Weak FM" Strength=5
)";

// Zero-based receiver indices in the order of the sections above: [Analog Receiver 1] is index 0.
// Reordering the sections means changing these too.
enum { kCx = 0, kE0 = 1, kCard = 2 };

class AnalogTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    // The file must be in place before the reload that reads it.
    home_.Write("hardware.ini", kHardware);
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  }
  void TearDown() override { CoUninitialize(); }

  // The caller owns the returned reference. A failed creation is recorded but does not end the
  // test, so the result may be null.
  template <class T>
  static T* Make(HRESULT (*create)(int, REFIID, void**), int receiver, REFIID riid) {
    T* out = nullptr;
    EXPECT_EQ(create(receiver, riid, reinterpret_cast<void**>(&out)), S_OK);
    return out;
  }
};

}  // namespace analogtest
