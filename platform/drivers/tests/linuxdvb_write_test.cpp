// Detected adapters written into a hardware.ini: what is added, what is set
// aside, and the files left alone.
#include <gtest/gtest.h>

#include <linux/dvb/frontend.h>

#include "drivers/hardware_config.h"
#include "drivers/linuxdvb_detect.h"
#include "sarn/temp_home.h"
#include "win32/atomic_file.h"

namespace {

// Both tests work on a hardware.ini in the temporary home: they run WriteDetectedEntries on it and
// read the file back.
class LinuxDvbWriteTest : public sarn::test::HomeTest {};

// A detected terrestrial card. Row 0 stands for a card without a usable row: adapter 2 below has
// it and appears in none of the expected lists.
drivers::DetectedAdapter Adapter(int adapter, int row) {
  drivers::DetectedAdapter d;
  d.adapter = adapter;
  d.name = "Card " + std::to_string(adapter);
  d.systems = {SYS_DVBT};
  d.row = row;
  return d;
}

TEST_F(LinuxDvbWriteTest, CardsAreAddedAndTheSimulatedReceiversSetAsideOnce) {
  const char* const simulated = "[Receiver 1]\nName=Sim\nRow=18\n\n[Receiver 2]\nName=Sim Cable\nRow=21";
  const char* const withCard = "[Receiver 1]\nName=Card 0\nRow=14\nPath=linuxdvb\nAdapter=0\n\n[Receiver 2]\nName=Sim\nRow=18\n";
  struct Case {
    const char* what;
    const char* file;  // null: none
    int setAside;
    // With simulated receivers alone, both are set aside and numbering restarts at 1; the missing
    // last line end must not run into the new section. Once a card is configured nothing is set
    // aside: adapter 0 is not added twice, Sim stays, and Card 1 takes the next number, 3.
    std::vector<std::string> sections;  // the receivers read back: name@section
  } cases[] = {
      {"no file", nullptr, 0, {"Card 0@Receiver 1", "Card 1@Receiver 2"}},
      {"simulated only, no last line end", simulated, 2, {"Card 0@Receiver 1", "Card 1@Receiver 2"}},
      {"a card already", withCard, 0, {"Card 0@Receiver 1", "Sim@Receiver 2", "Card 1@Receiver 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = home_.Path() + "/hardware.ini";
    // Clears the previous case's file, which the case without a file depends on.
    std::remove(path.c_str());
    if (c.file) home_.Write("hardware.ini", c.file);
    drivers::DetectedEntries written;
    std::string error;
    ASSERT_TRUE(drivers::WriteDetectedEntries(path, {Adapter(0, 14), Adapter(1, 14), Adapter(2, 0)}, &written, &error))
        << error;
    EXPECT_EQ(written.setAside, c.setAside);
    drivers::HardwareConfig hw;
    drivers::ConfigError err;
    // Reading back through the drivers' own loader also proves that the result is a file they
    // accept.
    ASSERT_TRUE(drivers::LoadHardwareConfig(path, &hw, &err)) << err.Text();
    std::vector<std::string> sections;
    for (const auto& r : hw.receivers) sections.push_back(r.name + "@" + r.section);
    EXPECT_EQ(sections, c.sections);
  }
}

TEST_F(LinuxDvbWriteTest, AFileTheDriversRefuseIsLeftAlone) {
  home_.Write("hardware.ini", "[Receiver 1]\nName=Broken\n");
  const std::string path = home_.Path() + "/hardware.ini";
  drivers::DetectedEntries written;
  std::string error;
  EXPECT_FALSE(drivers::WriteDetectedEntries(path, {Adapter(0, 14)}, &written, &error));
  EXPECT_NE(error.find("Row"), std::string::npos) << error;
  std::string text;
  // Read as raw text, since the loader refuses this file for its missing Row.
  ASSERT_TRUE(win32::ReadWholeFile(path, &text));
  EXPECT_EQ(text, "[Receiver 1]\nName=Broken\n");
  EXPECT_EQ(written.added, "");
}

}  // namespace
