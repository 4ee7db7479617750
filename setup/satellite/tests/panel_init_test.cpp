// What a panel shows when it opens: each section's satellite, LNB type and
// frequencies from the frame's settings, the power item, and the receivers.
#include <functional>
#include <string>
#include <vector>

#include "panel_fixture.h"

namespace sattest {
namespace {

using Strings = std::vector<std::string>;
using PanelInitTest = PanelTest;

// The frame is left as a new one has it. The default satellite is the second entry of the
// database, so a panel that simply took the first would fail here.
TEST_F(PanelInitTest, FirstUseShowsTheDefaultSatelliteAUniversalLnbWithPowerOnAndOneReceiverHidden) {
  for (const PanelCase& c : Panels()) {
    SCOPED_TRACE(c.name);
    CSatellitePanel* panel = c.make(this);
    ASSERT_NE(panel, nullptr);
    for (const SectionIds& s : c.sections) {
      SCOPED_TRACE(s.satellite);
      EXPECT_EQ(Entries(s.satellite), (Strings{"Hotbird  (0130)", "Astra  (0192)", "Eutelsat  (0160)"}));
      EXPECT_EQ(Text(s.satellite), "Astra  (0192)");
      EXPECT_EQ(Entries(s.lnbType), (Strings{"Normal", "Universal", "Circular", "Linear", "Custom"}));
      EXPECT_EQ(Text(s.lnbType), "Universal");
      EXPECT_EQ(Text(s.lnb1), "9750");
      EXPECT_EQ(Text(s.lnb2), "10600");
      EXPECT_FALSE(Enabled(s.lnb1));
      EXPECT_FALSE(Enabled(s.lnb2));
      // The order of the two items differs between the panels, so "ON" is checked by its text and
      // not by its index.
      EXPECT_EQ(Entries(s.power), c.powerShown ? (Strings{"ON", "OFF"}) : (Strings{"OFF", "ON"}));
      EXPECT_EQ(Text(s.power), "ON");
      EXPECT_EQ(Visible(s.power), c.powerShown);
    }
    // The entry is the receiver's name with its device number counted from 1. With a single
    // receiver there is nothing to choose, so the combo, its label and the input are hidden,
    // though the combo is still filled.
    EXPECT_EQ(Entries(c.device), Strings{"Sarno Sat S2 #1"});
    EXPECT_FALSE(Visible(c.device));
    EXPECT_FALSE(Visible(c.deviceLabel));
    EXPECT_FALSE(Visible(c.input));
    EXPECT_TRUE(Entries(c.input).empty()) << "the receivers offer no inputs";
    EXPECT_EQ(panel->GetScanSection(), 0);
    // Sections are numbered from 1 here, so 0 and one past the last are both outside and must give
    // empty values.
    for (int outside : {0, static_cast<int>(c.sections.size()) + 1})
      EXPECT_TRUE(panel->GetSectionValues(outside).satellite.IsEmpty()) << outside;
    EXPECT_TRUE(page_.changes.empty()) << "opening changes nothing";
    panel_->DestroyWindow();
  }
}

// A missing default and a missing stored name end differently: with nothing stored and no default
// in the list no entry is chosen (-1), while a stored name that is gone falls back to entry 0,
// provided the list has one.
TEST_F(PanelInitTest, TheStoredSatelliteIsFoundIgnoringCaseElseTheFirstIsTaken) {
  struct Case {
    const char* stored;
    std::vector<std::vector<std::string>> file;
    int selected;
    const char* text;
  } cases[] = {
      {"", HomeSatellites(), 1, "Astra  (0192)"},                 // nothing stored: the default satellite
      {"eutelsat  (0160)", HomeSatellites(), 2, "Eutelsat  (0160)"},  // found whatever its case
      {"Gone  (0450)", HomeSatellites(), 0, "Hotbird  (0130)"},   // no longer in the database: the first
      {"Astra", HomeSatellites(), 0, "Hotbird  (0130)"},          // a part of an entry is not the entry
      {"", {{"Hotbird_0130.lst", "Eutelsat_0160.lst"}}, -1, ""},  // no default satellite: none
      {"Hotbird  (0130)", {}, -1, ""},                            // an empty database: none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The database and the setting are both in place before Make, because the panel reads them as
    // it opens; each case therefore needs a new panel.
    home_.Write("satellite.dll", SatelliteFile(c.file));
    frame_.m_satNoSwitch.satellite = c.stored;
    ASSERT_NE(Make<CSingleLnbPanel>(), nullptr);
    EXPECT_EQ(Selection(1376), c.selected);
    EXPECT_EQ(Text(1376), c.text);
    // The section's value follows the combo and not the frame: with an empty database it is empty
    // although "Hotbird  (0130)" is stored.
    EXPECT_EQ(std::string(panel_->GetSectionValues(1).satellite), c.text);
    panel_->DestroyWindow();
  }
}

// The search for the type is case-sensitive, unlike the one for the satellite, and Universal is
// the answer when nothing matches. A pair counts as stored as soon as one half is not 0: 0/10750
// is shown as it is, while 0/0 gives Custom's start of 11300/0.
TEST_F(PanelInitTest, TheStoredLnbTypeNamesTheItemAndCustomStartsFromTheStoredPair) {
  struct Case {
    const char* stored;
    int freq1, freq2;  // the stored Custom pair
    int type;
    const char* lnb1;
    const char* lnb2;
  } cases[] = {
      {"Linear", 0, 0, kLnbLinear, "10750", "0"},
      {"Circular", 0, 0, kLnbCircular, "11250", "0"},
      {"universal", 0, 0, kLnbUniversal, "9750", "10600"},  // names none as it is written: Universal
      {"LINEAR", 0, 0, kLnbUniversal, "9750", "10600"},
      {"Normal LNB", 0, 0, kLnbNormal, "5150", "5750"},     // names one, equals none: Normal
      {"Custom", 0, 0, kLnbCustom, "11300", "0"},
      {"Custom", 10000, 0, kLnbCustom, "10000", "0"},
      {"Custom", 0, 10750, kLnbCustom, "0", "10750"},
      {"Universal", 10000, 10500, kLnbUniversal, "9750", "10600"},  // a stored pair is only Custom's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + std::to_string(c.freq1) + "/" + std::to_string(c.freq2));
    frame_.m_satNoSwitch.lnb = c.stored;
    frame_.m_satNoSwitch.frequency1 = c.freq1;
    frame_.m_satNoSwitch.frequency2 = c.freq2;
    ASSERT_NE(Make<CSingleLnbPanel>(), nullptr);
    // The kLnb constants are also the positions in the type combo, so a constant can be compared
    // with the selection directly.
    EXPECT_EQ(Selection(1375), c.type);
    EXPECT_EQ(Text(1377), c.lnb1);
    EXPECT_EQ(Text(1378), c.lnb2);
    const bool custom = c.type == kLnbCustom;
    EXPECT_EQ(Enabled(1377), custom);
    EXPECT_EQ(Enabled(1378), custom);
    // The flag is a BOOL, so it is turned into a bool before it is compared with one.
    EXPECT_EQ(panel_->GetSection(0).custom != FALSE, custom);
    panel_->DestroyWindow();
  }
}

// Neighbouring sections get different satellites and types, so one that read another's keys would
// show the wrong text. The second section of the switch panels is the Custom one and must show
// 10001; a Linear first section shows its table's 10750 and not the stored 10000.
TEST_F(PanelInitTest, EachSectionReadsItsOwnKeys) {
  const char* satellites[] = {"Hotbird  (0130)", "Astra  (0192)", "Eutelsat  (0160)"};
  // The remainder wraps the type round the five entries: sections 0 to 3 give types 3, 4, 0 and 1.
  auto type = [](int section) { return (section + 3) % 5; };  // Linear, Custom, Normal, Universal
  for (const PanelCase& c : Panels()) {
    SCOPED_TRACE(c.name);
    const int count = static_cast<int>(c.sections.size());
    // Power is stored as 1 everywhere, which is "OFF" in the single LNB's list. The switch panels
    // must still show "ON", so a stored "OFF" has no effect on them.
    for (int i = 0; i < count; ++i) c.setting(frame_, i) = {satellites[i % 3], kLnbTypes[type(i)].text, 1, 10000 + i, 0};
    ASSERT_NE(c.make(this), nullptr);
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      const SectionIds& s = c.sections[i];
      EXPECT_EQ(Text(s.satellite), satellites[i % 3]);
      EXPECT_EQ(Text(s.lnbType), kLnbTypes[type(i)].text);
      // The stored frequency is expected for Custom alone; any other type shows the first
      // frequency of its row in the table.
      EXPECT_EQ(Text(s.lnb1), std::to_string(type(i) == kLnbCustom ? 10000 + i : kLnbTypes[type(i)].lnb1));
      EXPECT_EQ(Text(s.power), c.powerShown ? "OFF" : "ON") << "only the single LNB reads its power";
    }
    panel_->DestroyWindow();
  }
}

// The stored number is used as the index of the item, and one below 0 is taken as 0, since a combo
// has no such entry.
TEST_F(PanelInitTest, TheSingleLnbsPowerIsTheStoredItemANegativeOneOn) {
  for (auto [stored, shown] : {std::pair{1, "OFF"}, std::pair{0, "ON"}, std::pair{-4, "ON"}}) {
    SCOPED_TRACE(stored);
    frame_.m_satNoSwitch.power = stored;
    ASSERT_NE(Make<CSingleLnbPanel>(), nullptr);
    EXPECT_EQ(Text(1380), shown);
    panel_->DestroyWindow();
  }
}

// The stored number is a position in the filtered list and not a device index. In the last case
// types 8 and 17 (0x10 | 1) are left out, so the type is compared as a whole and not by its low
// bit. The stored 1 then picks the second entry, which is device 4 by its label, and the receiver
// without a name is listed as "Device #2".
TEST_F(PanelInitTest, TheSatelliteReceiversAreListedAndTheStoredOneChosen) {
  struct Case {
    const char* name;
    std::vector<int> types;
    std::vector<std::string> names;
    int stored;  // "Sat<N> Device"
    Strings entries;
    int selected;
  } cases[] = {
      {"two, stored beyond the list", {1, 256}, {"Sarno Sat S2", "Sarno Sat CI"}, 5, {"Sarno Sat S2 #1", "Sarno Sat CI #2"}, 0},
      {"two, the second stored", {1, 256}, {"Sarno Sat S2", "Sarno Sat CI"}, 1, {"Sarno Sat S2 #1", "Sarno Sat CI #2"}, 1},
      {"negative stored", {1, 256}, {"Sarno Sat S2", "Sarno Sat CI"}, -1, {"Sarno Sat S2 #1", "Sarno Sat CI #2"}, 0},
      {"other kinds between", {8, 2, 0x10 | 1, 256}, {"Hybrid T", "", "Twin", "Sarno Sat CI"}, 1, {"Device #2", "Sarno Sat CI #4"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices_.receiverTypes = c.types;
    devices_.receiverNames = c.names;
    // The single LNB and the DiSEqC 1.0 panel keep their receiver in places 0 and 3; both are set,
    // as the loop below opens both panels.
    frame_.m_nSatNDevice[0] = c.stored;
    frame_.m_nSatNDevice[3] = c.stored;
    for (bool diseqc : {false, true}) {
      // The two Make calls return unrelated pointer types. One of them is cast to the common base,
      // or the conditional expression would have no type.
      CSatellitePanel* panel = diseqc ? static_cast<CSatellitePanel*>(Make<CDiseqc10Panel>()) : Make<CSingleLnbPanel>();
      ASSERT_NE(panel, nullptr);
      const int device = diseqc ? 2330 : 2321;
      EXPECT_EQ(Entries(device), c.entries);
      EXPECT_EQ(Selection(device), c.selected);
      EXPECT_EQ(panel->GetDeviceSelection(), c.selected);
      // With two receivers in the list the combo and its label are shown, in contrast to the
      // single receiver of the first test.
      EXPECT_TRUE(Visible(device));
      EXPECT_TRUE(Visible(diseqc ? 2329 : 2322));
      panel_->DestroyWindow();
    }
  }
}

// An empty list is not treated like a list of one: the combo stays visible. The manager is removed
// before Make because the receivers are listed while the panel opens.
TEST_F(PanelInitTest, WithoutADeviceManagerTheDeviceComboStaysEmptyAndShown) {
  frame_.m_pDeviceManager = nullptr;
  ASSERT_NE(Make<CSingleLnbPanel>(), nullptr);
  EXPECT_TRUE(Entries(2321).empty());
  EXPECT_TRUE(Visible(2321));
  EXPECT_EQ(Text(1376), "Astra  (0192)") << "the rest opens as ever";
}

}  // namespace
}  // namespace sattest
