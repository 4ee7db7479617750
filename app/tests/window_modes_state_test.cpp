// The frame's window states on a bare frame over the recording device manager:
// full screen and back with "Top Most", the close held during a channel change,
// the title while minimised, sizing with the aspect lock, the keys of table 128
// and the device calls the aspect, sound and picture settings make.
#include "WindowModesFrame.h"

#include "mfc/ui_test.h"
#include "win32/ui_test.h"

namespace {

using apptest::ModesFrame;
using apptest::WindowModesTest;

// Each pass opens a frame of its own, with "Top Most" on and then off. Full screen must end with
// the setting as it was before, so a restore that forced the topmost style on or off would fail
// one of the two passes.
TEST_F(WindowModesTest, FullScreenAndBackKeepsTopMostAsSet) {
  for (int topMost : {1, 0}) {
    SCOPED_TRACE(topMost);
    ModesFrame* frame = Open();
    ASSERT_TRUE(frame);
    frame->m_nTopMost = topMost;
    const CRect normal = WindowRect(frame);
    // Just the caption and sizing-border bits are kept for the comparison after the restore. Full
    // screen clears both, and the restore must bring back the bits that were set here and add
    // none.
    const DWORD frameStyle = frame->GetStyle() & (WS_CAPTION | WS_THICKFRAME);

    frame->SendMessage(WM_COMMAND, 32902);  // Full Screen / Restore
    ASSERT_TRUE(frame->IsZoomed());
    EXPECT_FALSE(frame->GetStyle() & (WS_CAPTION | WS_THICKFRAME));
    EXPECT_NE(frame->m_uCursorTimer, 0u);  // the cursor hides after a while
    RECT desk{};
    ::GetWindowRect(::GetDesktopWindow(), &desk);
    EXPECT_EQ(WindowRect(frame), CRect(desk));
    EXPECT_EQ(frame->m_strPlayWindowPos, CMainFrame::FormatWindowRect(normal, 0));  // read back by the save
    EXPECT_TRUE(devices_.Called("SetAspectRatioMode(" + std::to_string(frame->m_nFullScreenRatio) + ",-1)"));

    frame->SendMessage(WM_COMMAND, 32902);
    ASSERT_FALSE(frame->IsZoomed());
    EXPECT_EQ(frame->GetStyle() & (WS_CAPTION | WS_THICKFRAME), frameStyle);  // no caption it never had
    EXPECT_EQ(WindowRect(frame), normal);
    EXPECT_EQ((frame->GetExStyle() & WS_EX_TOPMOST) != 0, topMost == 1);
    EXPECT_EQ(frame->m_uCursorTimer, 0u);
    EXPECT_TRUE(devices_.Called("ReattachAnalogVideo(-1)"));
    // The log is not cleared between the two switches, so it still holds the full-screen call. The
    // last entry is therefore the one that shows the windowed mode, 2, being set again.
    EXPECT_EQ(devices_.CallsOf("SetAspectRatioMode").back(), "SetAspectRatioMode(2,-1)");
    // The frame goes at the end of the pass, because the next pass opens another one through the
    // same fixture. The test framework calls TearDown once more after the body, so it has to cope
    // with a second call.
    TearDown();
  }
}

// State 0 of the current device holds the close back: the window still exists after SC_CLOSE and
// no command has been recorded. The other devices are in state 2.
TEST_F(WindowModesTest, CloseWaitsForAChannelChangeOnly) {
  ModesFrame* frame = Open({0, 2, 2, 2, 2});  // the current device is changing channel
  ASSERT_TRUE(frame);
  frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_TRUE(::IsWindow(window_));
  EXPECT_TRUE(frame->commands.empty());
}

// While minimised, the title is "Recording" in both cases. The restore builds the title again from
// the current device: device 0 without PIP has the plain name, and device 1 with PIP adds its
// index plus one, "#2".
TEST_F(WindowModesTest, TitleSaysRecordingWhileMinimisedAndComesBack) {
  const struct {
    int current;
    BOOL pip;
    const char* restored;
  } cases[] = {
      {0, FALSE, "Quorvane digital TV"},
      {1, TRUE, "Quorvane digital TV #2"},
  };
  for (const auto& c : cases) {
    ModesFrame* frame = Open({4, 4, 2, 2, 2});
    ASSERT_TRUE(frame);
    // The manager and the frame each hold a current device, so both are set to the same index to
    // keep them in step.
    devices_.current = frame->m_nCurrentDevice = c.current;
    frame->m_bPipOn = c.pip;
    frame->SendMessage(WM_COMMAND, 32879);  // Minimize
    ASSERT_TRUE(frame->IsIconic());
    EXPECT_EQ(Text(frame), "Recording");
    frame->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_FALSE(frame->IsIconic());
    EXPECT_EQ(Text(frame), c.restored);
    frame->m_bPipOn = FALSE;
    TearDown();
  }
}

// A drag of the top or bottom edge sets the width from the height, while a side or the bottom
// right corner sets the height from the width. Left and top stay as dragged. From the top, a
// height of 190 gives 190 * 16 / 9 = 337, so right becomes 100 + 337 = 437. At the corner, the
// width of 480 wins over the height of 90: 480 * 9 / 16 = 270, so bottom becomes 280.
TEST_F(WindowModesTest, DraggingAnEdgeKeepsTheLockedAspect) {
  ModesFrame* frame = Open();
  ASSERT_TRUE(frame);
  const struct {
    int lock;
    UINT side;
    RECT dragged;
    RECT sized;
  } cases[] = {
      {2, WMSZ_TOP, {100, 10, 420, 190}, {100, 10, 420, 190}},     // 320 x 180 already
      {2, WMSZ_TOP, {100, 0, 420, 190}, {100, 0, 437, 190}},       // the top: the width follows
      {2, WMSZ_BOTTOM, {100, 10, 420, 280}, {100, 10, 580, 280}},
      {2, WMSZ_RIGHT, {100, 10, 500, 190}, {100, 10, 500, 235}},   // a side: the height follows
      {2, WMSZ_BOTTOMRIGHT, {100, 10, 580, 100}, {100, 10, 580, 280}},
      {1, WMSZ_LEFT, {40, 10, 420, 190}, {40, 10, 420, 295}},      // 4:3
      {0, WMSZ_TOP, {100, 0, 420, 190}, {100, 0, 420, 190}},       // free
  };
  for (const auto& c : cases) {
    frame->m_nAspectChoice = c.lock;
    RECT rc = c.dragged;
    // The handler corrects the rectangle in place through the pointer in lParam, so the result is
    // read from rc and not from the window. A copy of the case is passed because the table is
    // const.
    frame->SendMessage(WM_SIZING, c.side, reinterpret_cast<LPARAM>(&rc));
    EXPECT_EQ(CRect(rc), CRect(c.sized)) << c.lock << " " << c.side;
  }
}

// The cases share one frame and depend on their order. "unknown keeps the lock" expects 1 because
// the 4:3 case before it left 1 there, so moving a case can change what the next one should
// expect.
TEST_F(WindowModesTest, TheVideosAspectLocksTheWindowAndChoosesTheRenderersMode) {
  const struct {
    const char* what;
    int programKind;
    int aspect;
    bool fullScreen;
    int aspectSetting;  // "Aspect Radio"
    int lock;           // the window's lock afterwards
    const char* mode;
  } cases[] = {
      {"16:9 windowed", 3, 3, false, 1, 2, "SetAspectRatioMode(2,-1)"},
      {"4:3 windowed", 3, 2, false, 1, 1, "SetAspectRatioMode(2,-1)"},
      {"unknown keeps the lock", 3, 0, false, 1, 1, "SetAspectRatioMode(2,-1)"},
      {"analog counts as 4:3", 4, 3, false, 1, 1, "SetAspectRatioMode(2,-1)"},
      {"full screen, setting matches", 3, 3, true, 2, 2, "SetAspectRatioMode(2,-1)"},
      {"full screen, setting differs", 3, 3, true, 1, 2, "SetAspectRatioMode(7,-1)"},
  };
  ModesFrame* frame = Open();
  ASSERT_TRUE(frame);
  // A full-screen mode of 7 cannot be mistaken for the windowed mode 2. In full screen, mode 2 is
  // used when the "Aspect Radio" setting equals the new lock, and 7 when it differs.
  frame->m_nFullScreenRatio = 7;
  frame->m_nAspectChoice = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Command 32902 toggles full screen, so it is sent only when the frame is not yet in the state
    // the case needs.
    if (c.fullScreen != (frame->IsZoomed() != FALSE)) frame->SendMessage(WM_COMMAND, 32902);
    frame->m_currentProgram.kind = c.programKind;
    devices_.aspects[0] = c.aspect;
    frame->m_nAspectRatio = c.aspectSetting;
    // Cleared after the possible toggle, which makes SetAspectRatioMode calls of its own. What is
    // checked below then comes from ApplyVideoAspect alone.
    devices_.calls.clear();
    frame->ApplyVideoAspect();
    EXPECT_EQ(frame->m_nAspectChoice, c.lock);
    ASSERT_FALSE(devices_.CallsOf("SetAspectRatioMode").empty());
    EXPECT_EQ(devices_.CallsOf("SetAspectRatioMode").back(), c.mode);
    if (!c.fullScreen) {
      const CRect rc = WindowRect(frame);
      EXPECT_EQ(rc.Width(), c.lock == 2 ? rc.Height() * 16 / 9 : rc.Height() * 4 / 3);
    }
  }
}

// The position messages are sent by hand, so the frame reacts to their flags without really being
// minimised. The second argument of ControlAudio is 1 to mute and 0 to unmute.
TEST_F(WindowModesTest, MuteOnMinimiseMutesTheDeviceUntilTheRestore) {
  ModesFrame* frame = Open({1, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  frame->m_nMuteMinimize = 1;
  devices_.current = frame->m_nCurrentDevice = 1;
  WINDOWPOS pos{};
  pos.flags = 0x8130;  // minimised
  frame->SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  EXPECT_EQ(devices_.CallsOf("ControlAudio"), (std::vector<std::string>{"ControlAudio(1,1,0,1)"}));
  EXPECT_EQ(devices_.CallsOf("SetAudioMode"), (std::vector<std::string>{"SetAudioMode(1,1)"}));
  // With device 0 now current, the unmute must still name device 1. The frame has to remember
  // which device it muted instead of asking for the current one.
  devices_.current = frame->m_nCurrentDevice = 0;  // the restore unmutes the device it muted
  devices_.calls.clear();
  pos.flags = 0x8124;
  frame->SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  EXPECT_EQ(devices_.CallsOf("ControlAudio"), (std::vector<std::string>{"ControlAudio(1,0,0,1)"}));
  devices_.calls.clear();
  frame->SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  EXPECT_TRUE(devices_.CallsOf("ControlAudio").empty());  // once only
  frame->m_nMuteMinimize = 0;
  pos.flags = 0x8130;
  frame->SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  EXPECT_TRUE(devices_.CallsOf("ControlAudio").empty());
}

// The whole list of commands is compared, so a key handled twice fails as surely as one that is
// missed. Return shows this: it must give 32771 exactly once, whether it goes through the table
// or, in state 4, directly.
TEST_F(WindowModesTest, KeysOfTable128BecomeCommands) {
  ModesFrame* frame = Open();
  ASSERT_TRUE(frame);
  frame->m_nPipMode = 0;
  const struct {
    UINT key;  // a virtual key, or 0 for the character typed
    bool ctrl, shift;
    const char* typed;
    int state;
    std::vector<UINT> commands;
  } cases[] = {
      {VK_END, false, false, "", 1, {32773}},            // Stop
      {'R', false, true, "", 1, {33131}},                // Red, not the "R" of Last after it
      {VK_OEM_PLUS, true, false, "", 1, {33139}},        // Zoom +
      {'7', false, false, "", 1, {32833}},               // digit 7
      {VK_UP, false, true, "", 1, {32824}},              // Volume Increase
      {VK_UP, false, false, "", 1, {32839}},             // Up
      {0, false, false, ",", 1, {32892}},                // Mute
      {0, false, false, "l", 1, {32780}},                // Recording
      {VK_RETURN, false, false, "", 1, {32771}},         // Play, through the table
      {VK_RETURN, false, false, "", 4, {32771}},         // Play, directly while recording
      {'N', true, false, "", 4, {32771}},
      {'W', false, false, "", 1, {}},
  };
  for (const auto& c : cases) {
    devices_.states[0] = c.state;
    frame->SetFocus();
    // Messages caused by the focus change are handled before the record is cleared, so they are
    // not counted as the key's commands.
    mfc::test::Pump();
    frame->commands.clear();
    if (c.key)
      win32::test::Key(c.key, c.ctrl, c.shift);
    else
      win32::test::Type(c.typed);
    mfc::test::Pump();
    EXPECT_EQ(frame->commands, c.commands) << c.key << c.typed;
  }
}

// The first argument chooses the action: 1 fetches the values, 2 writes them and 3 sets the
// defaults. Kind 3 uses the digital set and kind 4 the analog one, and each step builds on the
// values the step before it stored.
TEST_F(WindowModesTest, PictureValuesUseTheSetOfTheProgramKind) {
  ModesFrame* frame = Open();
  ASSERT_TRUE(frame);
  devices_.procAmp[0] = 11, devices_.procAmp[3] = 44;
  int values[5] = {};

  frame->m_currentProgram.kind = 3;  // digital, nothing stored yet: read from the device
  frame->ExchangeVideoAdjustment(1, values);
  EXPECT_EQ(values[0], 11);
  EXPECT_EQ(frame->m_nContrast, 44);
  devices_.calls.clear();
  frame->ExchangeVideoAdjustment(1, values);  // stored now: not read again
  EXPECT_TRUE(devices_.calls.empty());

  const int written[5] = {1, 2, 3, 4, 60};
  std::copy(written, written + 5, values);
  frame->ExchangeVideoAdjustment(2, values);
  EXPECT_TRUE(devices_.Called("SetVideoProcAmp(1,2,3,4,50)"));  // kept to 0 .. 50
  EXPECT_EQ(frame->m_nSaturation, 50);
  frame->ExchangeVideoAdjustment(3, values);  // defaults are the analog picture's only
  EXPECT_FALSE(devices_.Called("ResetVideoProcAmp()"));

  frame->m_currentProgram.kind = 4;
  frame->ExchangeVideoAdjustment(3, values);
  EXPECT_TRUE(devices_.Called("ResetVideoProcAmp()"));
  EXPECT_EQ(frame->m_nAnaBrightness, 25);
  EXPECT_EQ(frame->m_nBrightness, 1);  // the digital set kept

  devices_.calls.clear();
  // With decoder type 1, writing the analog picture's values makes no device call at all.
  frame->m_nDecoderType = 1;
  frame->ExchangeVideoAdjustment(2, values);
  EXPECT_TRUE(devices_.calls.empty());
}

// DVB subtitles come before teletext: kind 2 if there are any, else 1 if there is a teletext page,
// else 0. Closed captions give 0 even when both are present.
TEST_F(WindowModesTest, SubtitleKindAndInstanceNumbersFromTheDevice) {
  ModesFrame* frame = Open();
  ASSERT_TRUE(frame);
  const struct {
    BOOL captions;
    int dvb, teletext, kind;
  } kinds[] = {{FALSE, 2, 0x888, 2}, {FALSE, 0, 0x888, 1}, {FALSE, 0, 0, 0}, {TRUE, 2, 0x888, 0}};
  for (const auto& k : kinds) {
    frame->m_bClosedCaptions = k.captions;
    devices_.dvbSubtitleCount = k.dvb;
    devices_.teletextFirstPage = k.teletext;
    EXPECT_EQ(frame->DetectSubtitleKind(), k.kind) << k.dvb << " " << k.teletext;
  }
  frame->m_bClosedCaptions = FALSE;

  const struct {
    const wchar_t* match;
    int type;
  } records[] = {{L"{receiver-a}", 8}, {L"{receiver-a}", 8}, {L"{receiver-b}", 8}, {L"{receiver-a}", 8},
                 {L"{receiver-a}", 4}};
  for (int i = 0; i < 5; ++i) {
    devices_.records[i].matchString = records[i].match;
    devices_.records[i].deviceType = records[i].type;
  }
  // Device 1 follows an equal record, so it is number 1. Device 3 equals devices 0 and 1, but
  // receiver-b at 2 ends the count at once, giving 0. Device 4 has the same match string as 3 but
  // another type, so it is 0 too.
  const int numbers[] = {0, 1, 0, 0, 0};  // counted down to the first receiver that differs
  for (int i = 0; i < 5; ++i) EXPECT_EQ(frame->GetDeviceInstanceNumber(i), numbers[i]) << i;
}

}  // namespace
