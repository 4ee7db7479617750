// The positioner panel's opening, its motor buttons, limits, Goto Zero, Goto
// Sat and the store of the reached position at the next Scan.
#include <string>
#include <vector>

#include "positioner_panel_fixture.h"
#include "win32/ctl_test.h"
#include "win32/scripted.h"

namespace sattest {
namespace {

using Calls = std::vector<std::string>;

// The drive buttons are left out because two child windows share each of their ids, the template's
// hidden button and the press button; tests reach those through GetDriveButton instead.
constexpr int kMotorButtons[] = {kMotorGotoSatId, kMotorGotoZeroId, kMotorSetEastLimitId, kMotorSetWestLimitId,
                                 kMotorCancelLimitId};

TEST_F(PositionerPanelTest, OpeningPowersTheReceiverAndTakesTheStoredChoiceAndTexts) {
  // A stored choice outside 0 to 4 falls back to the first satellite: 7 and -1 both select radio
  // 0. The scan slot counts from one, so stored choice 4 checks radio 4 and gives slot 5.
  struct Case {
    int radioPos;
    int selected;
  } cases[] = {{2, 2}, {4, 4}, {7, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radioPos);
    frame_.m_nMotorRadioPos = c.radioPos;
    // Cleared before the opening, not after it as in the tests that look at button commands,
    // because the two power commands are sent by Open itself.
    devices_.ClearCommands();
    ASSERT_TRUE(Open());
    EXPECT_EQ(devices_.CommandCalls(), (Calls{"SetTunerPower(1)", "SetLnbPower(1)"}));
    EXPECT_EQ(frame_.m_nScanPositionerSlot, c.selected + 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mfc::test::IsChecked(panel_.get(), kMotorSatelliteRadioIds[i]), i == c.selected);
    EXPECT_EQ(Text(kMotorLongitudeId), "7.0");
    EXPECT_EQ(Text(kMotorLatitudeId), "51.0");
    EXPECT_EQ(Text(kMotorDegreeId), "-8.1");
    EXPECT_EQ(Text(kMotorElevationId), "38.2");
    EXPECT_TRUE(page_.changes.empty()) << "opening is no change";
    Close();
  }
}

TEST_F(PositionerPanelTest, DriveButtonsArePressButtonsInPlaceOfTheTemplatesHiddenOnes) {
  ASSERT_TRUE(Open());
  for (auto [id, text] : {std::pair{kMotorDriveEastId, "Drive East"}, std::pair{kMotorDriveWestId, "Drive West"}}) {
    SCOPED_TRACE(id);
    CPressButton* button = panel_->GetDriveButton(id);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetId(), id);
    EXPECT_EQ(button->GetDlgCtrlID(), id);
    EXPECT_TRUE(button->IsWindowVisible());
    CString shown;
    button->GetWindowText(shown);
    EXPECT_STREQ(shown, text);
    // The template's own button stays, hidden, where the press button is.
    HWND original = nullptr;
    // A lookup by id could return either of the two windows that share it, so the walk goes
    // through all children of the panel and skips the press button by its handle. What remains
    // with the id is the template's button.
    for (HWND h = ::GetWindow(panel_->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (::GetDlgCtrlID(h) == id && h != button->m_hWnd) original = h;
    ASSERT_NE(original, nullptr);
    EXPECT_FALSE(::IsWindowVisible(original));
    RECT a, b;
    ::GetWindowRect(original, &a);
    button->GetWindowRect(&b);
    EXPECT_TRUE(::EqualRect(&a, &b));
  }
}

TEST_F(PositionerPanelTest, MotorButtonsWantAnIdleReceiverWhenThePanelOpens) {
  for (int state : {2, 3, 4, 0}) {
    SCOPED_TRACE(state);
    // The state has to be set before Open, since the buttons take their enabling from it there. Of
    // the four states tried, 2 is the one that enables them.
    devices_.states[0] = state;
    // With both limit bits set, the east and west limit buttons would be disabled after a click,
    // yet at the opening with state 2 they are expected enabled.
    frame_.m_nMotorLimit = 3;  // the limit bits give way to the state at the opening
    ASSERT_TRUE(Open());
    for (int id : kMotorButtons) EXPECT_EQ(Enabled(id), state == 2) << id;
    for (int id : {kMotorDriveEastId, kMotorDriveWestId})
      EXPECT_EQ(panel_->GetDriveButton(id)->IsWindowEnabled() != FALSE, state == 2) << id;
    Close();
  }
}

TEST_F(PositionerPanelTest, LimitsAreSentStoredAndGateTheirButtons) {
  // Bit 1 stands for the east limit and bit 2 for the west. A set bit disables its own button, and
  // any set bit enables Cancel. The click that completes the pair also sends StoreZero: starting
  // from stored bits 1, a single west click gives 1 + 2 = 3 and both commands. Cancel sends
  // DisableLimits and takes the bits back to 0.
  struct Case {
    const char* name;
    int storedBits;
    std::vector<int> clicks;
    Calls commands;
    int bits;
    bool eastEnabled, westEnabled, cancelEnabled;
  } cases[] = {
      {"east", 0, {kMotorSetEastLimitId}, {"SetEastLimit(0)"}, 1, false, true, true},
      {"west", 0, {kMotorSetWestLimitId}, {"SetWestLimit(0)"}, 2, true, false, true},
      {"both", 0, {kMotorSetEastLimitId, kMotorSetWestLimitId}, {"SetEastLimit(0)", "SetWestLimit(0)", "StoreZero(0)"},
       3, false, false, true},
      {"west after a stored east", 1, {kMotorSetWestLimitId}, {"SetWestLimit(0)", "StoreZero(0)"}, 3, false, false, true},
      {"cancel", 0, {kMotorSetEastLimitId, kMotorSetWestLimitId, kMotorCancelLimitId},
       {"SetEastLimit(0)", "SetWestLimit(0)", "StoreZero(0)", "DisableLimits(0)"}, 0, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.m_nMotorLimit = c.storedBits;
    ASSERT_TRUE(Open());
    // Drops the power commands of the opening, so that the comparison below sees those of the
    // clicks alone.
    devices_.ClearCommands();
    page_.changes.clear();
    for (int id : c.clicks) Click(id);
    EXPECT_EQ(devices_.CommandCalls(), c.commands);
    EXPECT_EQ(frame_.m_nMotorLimit, c.bits);
    EXPECT_EQ(panel_->m_nLimitBits, c.bits);
    EXPECT_EQ(Enabled(kMotorSetEastLimitId), c.eastEnabled);
    EXPECT_EQ(Enabled(kMotorSetWestLimitId), c.westEnabled);
    EXPECT_EQ(Enabled(kMotorCancelLimitId), c.cancelEnabled);
    EXPECT_TRUE(frame_.m_bMonitorEnabled);
    Close();
  }
}

// The commands go to the satellite receiver the device combo names ("Sat4 Device"), the first
// one when none is chosen, and to the device addressed last (-1) when there is none.
TEST_F(PositionerPanelTest, CommandsGoToTheChosenSatelliteReceiver) {
  // The stored choice counts satellite receivers, while the command carries the index among all
  // devices. With types {8, 2, 1} the device of type 8 is passed over, so choice 0 is device 1 and
  // choice 1 is device 2. With {4, 256} the first device is passed over too and choice 0 gives
  // device 1.
  struct Case {
    std::vector<int> types;
    int storedDevice;
    const char* command;
  } cases[] = {
      {{1}, 0, "GotoReference(0)"},
      {{8, 2, 1}, 0, "GotoReference(1)"},
      {{8, 2, 1}, 1, "GotoReference(2)"},
      {{4, 256}, 0, "GotoReference(1)"},
      {{8}, 0, "GotoReference(-1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    devices_.receiverTypes = c.types;
    frame_.m_nSatNDevice[4] = c.storedDevice;
    ASSERT_TRUE(Open());
    devices_.ClearCommands();
    Click(kMotorGotoZeroId);
    EXPECT_EQ(devices_.CommandCalls(), Calls{c.command});
    Close();
  }
}

TEST_F(PositionerPanelTest, GotoZeroCountsTheTravelBackToTheReference) {
  // The travel is the size of the current angle value without its sign: -122 gives a distance of
  // 122 and a count-down of 122. From 0 there is nothing to travel, so no count-down opens, though
  // the command still goes out and the panel counts as moved.
  struct Case {
    int lastDegree;
    std::vector<int> dialogs;
  } cases[] = {{124, {124}}, {-122, {122}}, {0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastDegree);
    frame_.m_nLastSatDegree = c.lastDegree;
    frame_.m_nPositionerSlot = 3;
    frame_.driveDialogs.clear();
    ASSERT_TRUE(Open());
    page_.changes.clear();
    Click(kMotorGotoZeroId);
    EXPECT_EQ(frame_.driveDialogs, c.dialogs);
    EXPECT_EQ(frame_.m_nPositionerDistance, c.lastDegree < 0 ? -c.lastDegree : c.lastDegree);
    EXPECT_EQ(frame_.m_nLastSatDegree, 0);
    EXPECT_EQ(frame_.m_nPositionerSlot, 0);
    EXPECT_TRUE(panel_->m_bMoved);
    // One change is reported for the click, also in the row where the dish already stands at the
    // reference.
    EXPECT_EQ(page_.changes, (std::vector<std::pair<int, int>>{{0, 0}}));
    Close();
  }
}

TEST_F(PositionerPanelTest, GotoSatAimsFromTheSiteOrFallsBackToTheReference) {
  // The rows fit an angle value of ten times the angle plus 1, cut toward zero: 12.34 gives 124.4
  // and so 124, -12.34 gives -122.4 and so -122, and 5.0 gives 51. The count-down is the distance
  // from the current value 50: 124 gives 74, -122 gives 172, 51 gives 1. When the satellite's
  // position equals the site's longitude, 0192 against 19.2, the dish goes to the reference and
  // the angle and elevation set in the double are ignored.
  struct Case {
    const char* name;
    const char* entry;
    const char* longitude;
    int result;
    double angle, elevation;
    Calls commands;
    const char *degree, *elevationText;
    bool moved;
    int lastAngle;           // the panel's and the frame's current angle value after
    std::vector<int> dialogs;  // the count-downs, from a current angle value of 50
  } cases[] = {
      {"due south", "Astra  (0192)", "19.2", 1, 9.9, 9.9, {"GotoReference(0)"}, "0.0", "0.0", true, 0, {50}},
      {"east of the site", "Sarno  (0130)", "7.0", 1, 12.34, 30.06, {"GotoAngle(130,7,51,0)"}, "12.3", "30.1",
       true, 124, {74}},
      {"west of the site", "Sarno  (0130)", "19.2", 1, -12.34, 30.0, {"GotoAngle(130,19.2,51,0)"}, "-12.3",
       "30.0", true, -122, {172}},
      {"no parenthesis", "0192 Astra", "19.2", 1, 1.0, 1.0, {"GotoReference(0)"}, "0.0", "0.0", true, 0, {50}},
      {"no position at all", "Nordsat", "7.0", 1, 5.0, 30.0, {"GotoAngle(0,7,51,0)"}, "5.0", "30.0", true, 51, {1}},
      {"refused", "Sarno  (0130)", "7.0", 0, 12.34, 30.0, {"GotoAngle(130,7,51,0)"}, "0.0", "0.0", false, 50, {}},
      {"no number in the site", "Sarno  (0130)", "east", 1, 12.34, 30.0, {"GotoAngle(130,0,51,0)"}, "12.3", "30.0",
       true, 124, {74}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.m_nLastSatDegree = 50;
    frame_.m_nPositionerSlot = 2;
    frame_.driveDialogs.clear();
    // The stored choice makes radio 1 the selected satellite at the opening, the same section
    // whose entry is chosen below.
    frame_.m_nMotorRadioPos = 1;
    devices_.gotoResult = c.result;
    devices_.gotoAngle = c.angle;
    devices_.gotoElevation = c.elevation;
    // Only the refused row shows a message box and uses up the queued OK. Clearing first keeps an
    // answer left over from one row out of the next.
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
    win32::QueueModalAnswer(win32::kModalMessageBox, IDOK);
    ASSERT_TRUE(Open());
    ChooseSatellite(1, c.entry);
    SetText(kMotorLongitudeId, c.longitude);
    devices_.ClearCommands();
    Click(kMotorGotoSatId);

    EXPECT_EQ(devices_.CommandCalls(), c.commands);
    EXPECT_EQ(Text(kMotorDegreeId), c.degree);
    EXPECT_EQ(Text(kMotorElevationId), c.elevationText);
    std::vector<std::string> boxes;
    for (const auto& m : win32::ModalHistory())
      if (m.kind == win32::kModalMessageBox) boxes.push_back(m.text);
    EXPECT_EQ(boxes, c.result ? std::vector<std::string>{} : std::vector<std::string>{"The dish cannot turn there."});
    EXPECT_EQ(static_cast<bool>(panel_->m_bMoved), c.moved);
    EXPECT_EQ(frame_.m_nLastSatDegree, c.lastAngle);
    // A refused move leaves the slot, the current angle value and the moved flag as they were, so
    // a later Scan has no new position to store. An accepted one resets the slot from 2 to 0.
    EXPECT_EQ(frame_.m_nPositionerSlot, c.moved ? 0 : 2);
    EXPECT_EQ(frame_.driveDialogs, c.dialogs);
    // Whatever happened, the choice and the four texts are kept and saved.
    EXPECT_EQ(frame_.m_uMotorCurPos, 1u);
    EXPECT_STREQ(frame_.m_strMotorLongitude, c.longitude);
    EXPECT_STREQ(frame_.m_strMotorLatitude, "51.0");
    EXPECT_STREQ(frame_.m_strMotorDegree, c.degree);
    EXPECT_STREQ(frame_.m_strMotorElevation, c.elevationText);
    EXPECT_TRUE(frame_.m_bMonitorEnabled);
    // Read into a fresh object while the panel is still open, which shows that the click itself
    // saves the settings and that closing is not needed for it.
    CMainFrameSettings saved;
    saved.LoadSettings();
    EXPECT_STREQ(saved.m_strMotorDegree, c.degree);
    EXPECT_EQ(saved.m_nLastSatDegree, c.lastAngle);
    Close();
  }
}

TEST_F(PositionerPanelTest, SiteTextsLongerThanTheFramesFieldsAreCut) {
  ASSERT_TRUE(Open());
  ChooseSatellite(0, "Sarno  (0130)");
  // Both texts must come out at exactly the maximum length, so an overlong text is shortened, not
  // rejected or emptied.
  const std::string longText(400, '7');
  SetText(kMotorLongitudeId, longText.c_str());
  ::SendMessage(::GetDlgItem(panel_->m_hWnd, kMotorLatitudeId), WM_SETTEXT, 0,
                reinterpret_cast<LPARAM>(longText.c_str()));
  Click(kMotorGotoSatId);
  EXPECT_EQ(frame_.m_strMotorLongitude.GetLength(), kMotorTextMax);
  EXPECT_EQ(frame_.m_strMotorLatitude.GetLength(), kMotorTextMax);
}

// A move is stored in the positioner under the chosen satellite's number at the
// next Scan, once; the other satellites keep their angle values (-81 when none is stored).
TEST_F(PositionerPanelTest, ScanStoresTheReachedPositionForTheChosenSatellite) {
  frame_.LoadSettings();  // nothing stored
  for (int d : frame_.m_nSatDegree) ASSERT_EQ(d, -81);
  devices_.gotoAngle = 12.34;
  devices_.gotoElevation = 30.0;
  ASSERT_TRUE(Open());
  Click(kMotorSatelliteRadioIds[2]);
  ChooseSatellite(2, "Sarno  (0130)");
  Click(kMotorGotoSatId);
  devices_.ClearCommands();
  page_.changes.clear();
  // Has to be set up before the click, because the menu opens while the click is handled.
  // Cancelling it ends the Scan after the position is stored and before any scanning.
  mfc::test::OnNextDialog([](CDialog* menu) { menu->EndDialog(IDCANCEL); });  // the scan menu
  Click(kMotorScanId);

  // Radio index 2 is satellite number 3 in the positioner, while the angle value 124, from 12.34
  // degrees, goes into the frame's array at index 2.
  EXPECT_EQ(devices_.CommandCalls(), Calls{"StorePosition(3,0)"});
  EXPECT_EQ(std::vector<int>(frame_.m_nSatDegree, frame_.m_nSatDegree + 5), (std::vector<int>{-81, -81, 124, -81, -81}));
  EXPECT_EQ(frame_.m_nScanPositionerSlot, 3);
  EXPECT_EQ(panel_->GetScanSection(), 2);
  EXPECT_STREQ(panel_->GetSectionValues(2).satellite, "Sarno  (0130)");
  EXPECT_FALSE(panel_->m_bMoved);

  devices_.ClearCommands();
  // The handler serves one dialog, so the second Scan needs its own. The move flag was cleared by
  // the first store, which is why no command follows this time.
  mfc::test::OnNextDialog([](CDialog* menu) { menu->EndDialog(IDCANCEL); });
  Click(kMotorScanId);
  EXPECT_EQ(devices_.CommandCalls(), Calls{}) << "stored once";

  frame_.SaveSettings();
  CMainFrameSettings again;
  again.LoadSettings();
  EXPECT_EQ(std::vector<int>(again.m_nSatDegree, again.m_nSatDegree + 5), (std::vector<int>{-81, -81, 124, -81, -81}));
}

// The stored angle value is where the dish stands after the last move: a Goto
// Zero after a Goto Sat leaves it at the reference, a drive nudge where it was.
TEST_F(PositionerPanelTest, TheStoredAngleValueIsWhereTheLastMoveLeftTheDish) {
  // A nudge sets the moved flag without changing the angle value. From 57 a lone nudge therefore
  // still sends StorePosition and stores 57, and after a Goto Sat it stores the 124 that move
  // reached.
  const struct {
    const char* what;
    int before;  // the frame's current angle value when the panel opens
    std::vector<int> moves;
    int stored;
  } cases[] = {
      {"Goto Sat", 57, {kMotorGotoSatId}, 124},
      {"Goto Sat, then Goto Zero", 57, {kMotorGotoSatId, kMotorGotoZeroId}, 0},
      {"Goto Sat, then a nudge", 57, {kMotorGotoSatId, kMotorDriveEastId}, 124},
      {"a nudge from where the dish stood", 57, {kMotorDriveWestId}, 57},
  };
  devices_.gotoAngle = 12.34;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame_.m_nLastSatDegree = c.before;
    ASSERT_TRUE(Open());
    ChooseSatellite(1, "Sarno  (0130)");
    Click(kMotorSatelliteRadioIds[1]);
    for (int id : c.moves) {
      // The drive buttons act on press and release, so a nudge is played as that pair, where the
      // other buttons take a plain click.
      if (id == kMotorDriveEastId || id == kMotorDriveWestId) {
        Press(id);
        Release(id);
      } else {
        Click(id);
      }
    }
    devices_.ClearCommands();
    // Called directly, so the store is checked without the scan menu opening. Radio index 1 goes
    // out as satellite number 2.
    panel_->StorePositionIfMoved();
    EXPECT_EQ(frame_.m_nSatDegree[1], c.stored);
    EXPECT_EQ(devices_.CommandCalls(), Calls{"StorePosition(2,0)"});
    Close();
  }
}

// A Scan stores every Custom pair under its own satellite's keys, tells the page
// to collect the panels, keeps the receiver choice and opens the menu for the chosen slot.
TEST_F(PositionerPanelTest, ScanStoresTheCustomPairsAndTheReceiverBeforeTheMenu) {
  devices_.receiverTypes = {1, 1};
  // Every stored pair starts with the same known values, so a pair that differs afterwards was
  // written by the Scan.
  for (SatelliteLnbSetting& s : frame_.m_satMotor) s.frequency1 = 9000, s.frequency2 = 9500;
  ASSERT_TRUE(Open());
  // Sections 0 and 4 both become Custom, but only the fields of section 0 are typed into below.
  // Section 4 thus shows that an untouched Custom section writes back its stored 9000 and 9500,
  // not zeros or the pair of section 0.
  for (int section : {0, 4}) {
    static constexpr int kTypes[5] = {1090, 1096, 1092, 1098, 1102};
    win32::test::ChooseEntry(::GetDlgItem(panel_->m_hWnd, kTypes[section]), kLnbCustom);
    mfc::test::Pump();
  }
  SetText(1424, "11475");
  SetText(1425, "0");
  win32::test::ChooseEntry(::GetDlgItem(panel_->m_hWnd, 2334), 1);
  mfc::test::Pump();
  Click(kMotorSatelliteRadioIds[4]);
  // The radio click above reports a change of its own, {0, 0}, which would otherwise stand before
  // the Scan's {0, 1}.
  page_.changes.clear();
  mfc::test::OnNextDialog([](CDialog* menu) { menu->EndDialog(IDCANCEL); });
  Click(kMotorScanId);

  EXPECT_EQ(page_.changes, (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(std::pair(frame_.m_satMotor[0].frequency1, frame_.m_satMotor[0].frequency2), std::pair(11475, 0));
  EXPECT_EQ(std::pair(frame_.m_satMotor[4].frequency1, frame_.m_satMotor[4].frequency2), std::pair(9000, 9500))
      << "a Custom section starts from its stored pair";
  // These sections are not Custom, so their stored pairs must survive the Scan.
  for (int i : {1, 2, 3}) EXPECT_EQ(frame_.m_satMotor[i].frequency1, 9000) << i;
  EXPECT_EQ(frame_.m_nSatNDevice[4], 1);
  EXPECT_EQ(frame_.m_nScanPositionerSlot, 5);
  const LnbSectionValues values = panel_->GetSectionValues(panel_->GetScanSection());
  EXPECT_EQ(values.lnbType, kLnbCustom);
  EXPECT_EQ(std::pair(values.lnb1, values.lnb2), std::pair(9000, 9500));
  EXPECT_EQ(values.power, 1) << "the hidden power item stays ON";
}

TEST_F(PositionerPanelTest, ChoosingAnotherSatelliteIsAChangeAndGoesToTheFrame) {
  ASSERT_TRUE(Open());
  // The first satellite is already selected after the opening, so clicking it again must not
  // report a change.
  Click(kMotorSatelliteRadioIds[0]);
  EXPECT_TRUE(page_.changes.empty()) << "the same satellite";
  Click(kMotorSatelliteRadioIds[3]);
  EXPECT_EQ(page_.changes, (std::vector<std::pair<int, int>>{{0, 0}}));
  // The frame's stored choice is checked after this copy, by which the panel hands its radio index
  // over.
  panel_->CopyToFrame(&frame_);
  EXPECT_EQ(frame_.m_nMotorRadioPos, 3);
}

}  // namespace
}  // namespace sattest
