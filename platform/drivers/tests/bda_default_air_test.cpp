/*
 * Loads the default hardware description into the BDA test home and tunes its receivers over the
 * carriers of their own family. Names are collected from the device enumerator, then a tuner is
 * opened by name, identified by receiver and front end, and given one request per carrier followed
 * by a lock poll. The tuning parameters depend on the family, and satellite tuners need their LNB
 * data before the request.
 */
#include <gtest/gtest.h>

#include "drivers/air_start.h"

#include <fstream>
#include <sstream>

#include "bda_fixture.h"
#include "win32/home.h"

namespace {

using namespace bdatest;

class BdaDefaultAirTest : public BdaTest {
 protected:
  void SetUp() override {
    // The base class installs its own small hardware.ini, so the default one has to be written
    // afterwards and loaded again.
    BdaTest::SetUp();
    std::ifstream in(win32::ResourceFolder() + "/home/hardware.ini");
    std::stringstream text;
    text << in.rdbuf();
    home_.Write("hardware.ini", text.str());
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
  }
};

// Through its BDA tuner, every front end of every receiver of the default home
// locks onto every carrier of its family that its inputs reach.
TEST_F(BdaDefaultAirTest, EveryFrontEndLocksOntoItsCarriers) {
  auto cfg = drivers::InstalledHardware();
  auto devices = Devices(KSCATEGORY_BDA_NETWORK_TUNER);
  std::vector<std::wstring> names;
  for (auto& d : devices) names.push_back(d.first);
  // Just the names are kept, since OpenTuner enumerates the devices again and takes its own
  // references.
  ReleaseAll(devices);
  int locked = 0;
  for (const auto& name : names) {
    Tuner t;
    std::string narrow(name.begin(), name.end());
    // The match string is what follows the last backslash of the display name. Without a
    // backslash, npos + 1 wraps to 0 and the whole name is used.
    OpenTuner(narrow.substr(narrow.rfind('\\') + 1), &t);
    drivers::IReceiverIdentity* id = nullptr;
    ASSERT_EQ(t.filter->QueryInterface(drivers::IID_IReceiverIdentity, reinterpret_cast<void**>(&id)), S_OK);
    const auto& r = cfg->receivers[id->ReceiverIndex()];
    const auto family = r.frontEnds[id->FrontEndIndex()].family;
    const bool usb = id->FrontEndIndex() == 0 && drivers::IsUsbTuner(r.match);
    id->Release();
    for (const auto& n : cfg->networks) {
      if (n.family != family) continue;
      for (const auto& c : n.carriers) {
        SCOPED_TRACE(r.name + " " + n.section + " " + std::to_string(c.frequencyKHz));
        if (family == drivers::Family::Satellite) {
          if (r.bda) {
            ASSERT_EQ(SetLnb(t, 1, n.lnb.lowMHz, n.lnb.highMHz, n.diseqcPort), S_OK);
          }
          // The oscillator values are configured in MHz and handed over in kHz, so 9750 becomes
          // 9750000.
          t.lnb->put_LocalOscilatorFrequencyLowBand(static_cast<ULONG>(n.lnb.lowMHz) * 1000);
          t.lnb->put_LocalOscilatorFrequencyHighBand(static_cast<ULONG>(n.lnb.highMHz) * 1000);
          t.lnb->put_HighLowSwitchFrequency(static_cast<ULONG>(n.lnb.switchMHz) * 1000);
          const bool h = c.polarisation == drivers::Polarisation::Horizontal;
          if (!r.bda && n.diseqcPort > 1) continue;  // no channel to send the switch its port
          ASSERT_EQ(Submit(t, static_cast<ULONG>(c.frequencyKHz), c.symbolRateKsps, h ? 1 : 0, BDA_MOD_QPSK), S_OK);
        } else {
          const ULONG rate = family == drivers::Family::Terrestrial ? c.bandwidthMHz : c.symbolRateKsps;
          const int qam = family == drivers::Family::Terrestrial ? 0 : c.qam;
          const ModulationType m = qam == 64 ? BDA_MOD_64QAM : qam == 256 ? BDA_MOD_256QAM : BDA_MOD_NOT_SET;
          ULONG kHz = static_cast<ULONG>(c.frequencyKHz);
          // These tuners are given a frequency 1750 kHz below the carrier: 474000 is submitted as
          // 472250.
          if (usb) kHz -= 1750;
          ASSERT_EQ(Submit(t, kHz, rate, qam, m), S_OK);
        }
        EXPECT_TRUE(PollLock(t));
        // The post-increment lets this block run for the first carrier only. It reads the stream
        // of receiver 0 and expects the transport stream sync byte 0x47 at its start.
        if (locked++ == 0) {
          // The stream the other driver filters play: the generated multiplex of the carrier.
          std::string path, error;
          auto state = drivers::ReceiverState::Of(0);
          ASSERT_TRUE(state->StreamFile(&path, &error)) << error;
          std::ifstream ts(path, std::ios::binary);
          EXPECT_EQ(ts.get(), 0x47);
          // Searching backwards from position 0 can match only at the start, so this is a prefix
          // test.
          EXPECT_EQ(path.rfind(drivers::AirCacheFolder() + "/", 0), 0u) << path;
        }
      }
    }
  }
  EXPECT_GE(locked, 8);
}

}  // namespace
