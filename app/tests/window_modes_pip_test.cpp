// PIP and POP on a bare frame over the recording device manager: the switch
// through its three steps, the windows and video positions each lays out, the
// place a dragged PIP window keeps, the video-window switch and the colour keys.
#include "WindowModesFrame.h"

#include "mfc/cmdtarget.h"

namespace {

using apptest::ModesFrame;
using apptest::RecordingDeviceManager;
using apptest::WindowModesTest;

constexpr UINT kPipPopSwitch = 33254;
constexpr UINT kVideoWindowSwitch = 33255;

ProgramRecord Program(int number, const char* name, int kind) {
  ProgramRecord record{};
  record.number = number;
  record.kind = kind;
  std::strncpy(record.name, name, sizeof record.name - 1);
  return record;
}

TEST_F(WindowModesTest, PipPopSwitchStepsFromStartUpThroughPipAndPopToOff) {
  ModesFrame* frame = Open({1, 1, 4, 2, 2});  // devices 0 (current), 1 and 2 run
  ASSERT_TRUE(frame);
  ProgramRecord news = Program(5, "Nordlicht", 3), radio = Program(9, "", 4);
  std::strcpy(radio.displayName, "Analog Eins");
  devices_.playing[1] = reinterpret_cast<GraphProgram*>(&news);
  devices_.playing[2] = reinterpret_cast<GraphProgram*>(&radio);
  devices_.aspects[1] = 3;

  EXPECT_EQ(frame->m_nPipMode, 2);  // as constructed; the start-up's run brings it to off
  frame->SwitchPipPop();
  EXPECT_EQ(frame->m_nPipMode, 0);
  EXPECT_EQ(frame->stopped, (std::vector<int>{1, 2}));  // nothing else ran before the start-up
  devices_.states[1] = 1;
  devices_.states[2] = 4;
  frame->stopped.clear();

  // First press: PIP. The others' windows sit in their slots over the current one's.
  frame->SendMessage(WM_COMMAND, kPipPopSwitch);
  EXPECT_TRUE(frame->m_bPipOn);
  EXPECT_FALSE(frame->m_bPopOn);
  CVideoWnd** video = frame->m_pVideoWnd;
  CRect client;
  frame->GetClientRect(&client);
  EXPECT_EQ(video[1]->GetParent(), video[0]);
  EXPECT_EQ(PlacedRect(video[1]), CRect(0, 0, client.Width() / 3, client.Width() / 3 * 9 / 16));  // 16:9
  EXPECT_EQ(PlacedRect(video[2]).TopLeft(), CPoint(client.Width() * 2 / 3, 0));
  EXPECT_EQ(PlacedRect(video[2]).Height(), PlacedRect(video[2]).Width() * 3 / 4);  // an analog program: 4:3
  EXPECT_TRUE(video[1]->IsWindowVisible());
  EXPECT_FALSE(video[3]->IsWindowVisible());  // idle: placed, not shown
  CRect inner;
  video[1]->GetClientRect(&inner);
  char expected[96];
  std::snprintf(expected, sizeof expected, "SetVideoPosition(2,2,%ld,%ld,1,0)", inner.right - 4L, inner.bottom - 4L);
  EXPECT_TRUE(devices_.Called(expected)) << expected;  // inside the coloured frame
  std::snprintf(expected, sizeof expected, "SetVideoPosition(0,0,%d,%d,0,0)", client.Width(), client.Height());
  EXPECT_TRUE(devices_.Called(expected)) << expected;

  // Second press: POP. Sub windows 0 and 1 host devices 1 and 2 with their names.
  frame->SendMessage(WM_COMMAND, kPipPopSwitch);
  EXPECT_FALSE(frame->m_bPipOn);
  EXPECT_TRUE(frame->m_bPopOn);
  CSubPlayDlg** sub = frame->m_pSubPlayDlg;
  EXPECT_EQ(video[1]->GetParent(), sub[0]);
  EXPECT_EQ(video[2]->GetParent(), sub[1]);
  EXPECT_TRUE(sub[0]->IsWindowVisible());
  EXPECT_TRUE(sub[1]->IsWindowVisible());
  EXPECT_FALSE(sub[2]->IsWindowVisible());  // device 3 is idle
  EXPECT_EQ(Text(sub[0]), "Nordlicht #2");
  EXPECT_EQ(Text(sub[1]), "Analog Eins #3");  // no service name: the display name
  const CRect wide = WindowRect(sub[0]), narrow = WindowRect(sub[1]);
  EXPECT_EQ(wide.Width(), wide.Height() * 16 / 9);
  EXPECT_EQ(narrow.Width(), narrow.Height() * 4 / 3);
  EXPECT_TRUE(frame->stopped.empty());  // PIP and POP keep the devices running

  // Third press: off. The other devices stop, their windows go.
  frame->SendMessage(WM_COMMAND, kPipPopSwitch);
  EXPECT_FALSE(frame->m_bPipOn || frame->m_bPopOn);
  EXPECT_EQ(frame->stopped, (std::vector<int>{1, 2}));
  EXPECT_FALSE(sub[0]->IsWindowVisible());
  EXPECT_EQ(video[1]->GetParent(), frame);
  EXPECT_FALSE(video[1]->IsWindowVisible());
  EXPECT_TRUE(video[0]->IsWindowVisible());
}

// A device manager with a given number of receivers besides the file-playback graph.
class Receivers : public RecordingDeviceManager {
 public:
  int GetLastDeviceIndex() const override { return receivers; }  // the file-playback graph's index
  int receivers = 1;
};

TEST_F(WindowModesTest, SwitchesNeedMoreThanOneReceiver) {
  ModesFrame* frame = Open();
  ASSERT_TRUE(frame);
  Receivers receivers;
  frame->m_pDeviceManager = &receivers;
  const struct {
    int receivers;
    BOOL pip;
    bool pipPop, videoWindow;
  } cases[] = {
      {1, TRUE, false, false},  // one receiver: its index 0 and the file-playback graph's 1
      {2, FALSE, true, false},  // the video-window switch also needs PIP or POP
      {2, TRUE, true, true},
  };
  for (const auto& c : cases) {
    receivers.receivers = c.receivers;
    frame->m_bPipOn = c.pip;
    EXPECT_EQ(mfc::IsCommandEnabled(frame, kPipPopSwitch), c.pipPop) << c.receivers;
    EXPECT_EQ(mfc::IsCommandEnabled(frame, kVideoWindowSwitch), c.videoWindow) << c.receivers;
  }
  frame->m_bPipOn = FALSE;
  frame->m_pDeviceManager = nullptr;
  EXPECT_FALSE(mfc::IsCommandEnabled(frame, kPipPopSwitch));
  frame->m_pDeviceManager = &devices_;
}

TEST_F(WindowModesTest, ADraggedPipWindowKeepsItsPlaceAcrossFullScreen) {
  ModesFrame* frame = Open({1, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  frame->m_nPipMode = 0;
  frame->SendMessage(WM_COMMAND, kPipPopSwitch);
  CVideoWnd* pip = frame->m_pVideoWnd[1];
  pip->MoveWindow(60, 40, 150, 100, TRUE);  // the user drags and sizes it
  const CRect placed = PlacedRect(pip);
  CRect before;
  frame->GetClientRect(&before);

  frame->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  ASSERT_TRUE(frame->IsZoomed());
  EXPECT_GT(PlacedRect(pip).Width(), placed.Width());  // follows the larger client area
  EXPECT_EQ(frame->m_nPipRatio[0][0], 60);
  EXPECT_EQ(frame->m_nPipRatio[0][4], 150);

  frame->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  ASSERT_FALSE(frame->IsZoomed());
  CRect after;
  frame->GetClientRect(&after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(PlacedRect(pip), placed);
}

TEST_F(WindowModesTest, VideoWindowSwitchAndColourKeysChooseARunningDevice) {
  const struct {
    const char* what;
    int states[5];
    int current;
    BOOL pip, pop;
    UINT command;
    std::vector<int> changedTo;
  } cases[] = {
      {"switch upward", {1, 2, 1, 1, 2}, 0, TRUE, FALSE, kVideoWindowSwitch, {2}},
      {"switch from the highest wraps to 0", {1, 2, 1, 1, 2}, 3, TRUE, FALSE, kVideoWindowSwitch, {0}},
      {"switch needs two running devices", {1, 2, 2, 2, 2}, 0, TRUE, FALSE, kVideoWindowSwitch, {}},
      {"switch needs PIP or POP", {1, 1, 2, 2, 2}, 0, FALSE, FALSE, kVideoWindowSwitch, {}},
      {"green selects device 1", {1, 4, 2, 2, 2}, 0, TRUE, FALSE, 33132, {1}},
      {"blue: device 3 idle", {1, 1, 2, 2, 2}, 0, TRUE, FALSE, 33134, {}},
      {"yellow: device 2 in transition", {1, 1, 0, 2, 2}, 0, FALSE, TRUE, 33133, {}},
      {"red without PIP or POP", {1, 1, 2, 2, 2}, 1, FALSE, FALSE, 33131, {}},
      {"red in POP selects device 0", {1, 1, 2, 2, 2}, 1, FALSE, TRUE, 33131, {0}},
      {"green in POP on the current one switches on", {1, 1, 1, 2, 2}, 1, FALSE, TRUE, 33132, {2}},
  };
  ModesFrame* frame = Open();
  ASSERT_TRUE(frame);
  for (const auto& c : cases) {
    std::copy(std::begin(c.states), std::end(c.states), devices_.states);
    devices_.current = frame->m_nCurrentDevice = c.current;
    frame->m_bPipOn = c.pip;
    frame->m_bPopOn = c.pop;
    frame->changedTo.clear();
    frame->SendMessage(WM_COMMAND, c.command);
    EXPECT_EQ(frame->changedTo, c.changedTo) << c.what;
  }
  frame->m_bPipOn = frame->m_bPopOn = FALSE;
}

TEST_F(WindowModesTest, PopRestoresAMinimisedHolderAndMinimisesTheOneLeft) {
  ModesFrame* frame = Open({1, 1, 1, 2, 2});
  ASSERT_TRUE(frame);
  frame->m_nPipMode = 1;
  frame->m_bPipOn = TRUE;
  frame->SendMessage(WM_COMMAND, kPipPopSwitch);  // POP: sub 0 hosts device 1, sub 1 device 2
  CSubPlayDlg** sub = frame->m_pSubPlayDlg;
  sub[0]->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  ASSERT_TRUE(sub[0]->IsIconic());
  frame->SendMessage(WM_COMMAND, 33132);  // green: device 1
  EXPECT_FALSE(sub[0]->IsIconic());
  EXPECT_EQ(frame->changedTo, (std::vector<int>{1}));

  // Device 2 current: its key switches to the next device and minimises the window holding it.
  devices_.current = frame->m_nCurrentDevice = 2;
  frame->changedTo.clear();
  frame->SendMessage(WM_COMMAND, 33133);  // yellow: device 2
  EXPECT_EQ(frame->changedTo, (std::vector<int>{0}));
  EXPECT_TRUE(sub[1]->IsIconic());
  frame->m_bPopOn = FALSE;
}

TEST_F(WindowModesTest, SizingTheFrameMovesTheCurrentVideoAndThePipWindows) {
  ModesFrame* frame = Open({1, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  frame->m_nAspectChoice = 0;  // free, so the size below stays
  frame->MoveWindow(100, 100, 700, 500, TRUE);
  CRect client;
  frame->GetClientRect(&client);
  char expected[96];
  std::snprintf(expected, sizeof expected, "SetVideoPosition(0,0,%d,%d,0,0)", client.Width(), client.Height());
  EXPECT_TRUE(devices_.Called(expected)) << expected;
  EXPECT_EQ(WindowRect(frame->m_pVideoWnd[0]).Size(), client.Size());
  // Every other device's window is kept in its slot even while PIP is off.
  EXPECT_EQ(devices_.CallsOf("SetVideoPosition").size(), 5u);

  devices_.calls.clear();
  frame->m_bPopOn = TRUE;  // POP leaves the other windows where the user put them
  frame->MoveWindow(100, 100, 720, 500, TRUE);
  EXPECT_EQ(devices_.CallsOf("SetVideoPosition").size(), 1u);
  frame->m_bPopOn = FALSE;
}

}  // namespace
