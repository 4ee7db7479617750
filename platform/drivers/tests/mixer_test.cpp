/*
 * Drives the mixer functions against two sound cards described in a temporary hardware.ini, then
 * checks the parser of that file on its own. The fixture writes the file before it resets the
 * mixer, so whatever is loaded afterwards comes from the new text, and it installs a hook that
 * collects change messages in a locked vector. A typical test opens a device or names it by
 * number, finds a line, finds a control of that line by type, and sets or reads its details. Line
 * and control ids are passed from one call to the next, so those steps depend on each other.
 */
#include "drivers/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/hardware_config.h"
#include "sarn/temp_home.h"
#include "win32/home.h"
#include "win32/message.h"
#include "win32/window.h"

namespace {

// The first card leaves Channels, WaveOut and Midi to their defaults, while the second sets all
// three. That is why the tests count two mixers but only one wave output and one MIDI output. The
// order of Sources matters, because tests address them by index: on the first card 0 is Line In, 1
// is CD Audio and 2 is Microphone.
const char kHardware[] =
    "[Sound Test Card]\n"
    "Sources=Line In,CD Audio,Microphone\n"
    "[Sound Mono Card]\n"
    "Sources=Line In,Aux\n"
    "Channels=1\n"
    "WaveOut=no\n"
    "Midi=no\n";

// The arguments of one hook call, kept so that a test can later compare the window, the message,
// the sending handle and the id.
struct Posted {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Guards g_posted. Record, SetUp and Messages all take it, so the hook may run on a thread other
// than the test's.
std::mutex g_postedLock;
std::vector<Posted> g_posted;

// Takes the place of real posting: it stores the message, reports success and delivers nothing to
// a window queue.
BOOL Record(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  std::lock_guard<std::mutex> g(g_postedLock);
  g_posted.push_back({w, m, wp, lp});
  return TRUE;
}

// A made-up value that is only stored and compared. It needs no real window behind it as long as
// Record receives the messages.
HWND const kWindow = reinterpret_cast<HWND>(0x1234);

// The mixer functions take a single object parameter for both an open handle and a device number.
// Obj casts the first and Id the second; the MIXER_OBJECTF flag passed along says which is meant.
HMIXEROBJ Obj(HMIXER h) { return reinterpret_cast<HMIXEROBJ>(h); }
HMIXEROBJ Id(uintptr_t id) { return reinterpret_cast<HMIXEROBJ>(id); }

class MixerTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    home_.Write("hardware.ini", kHardware);
    drivers::ResetMixer();
    drivers::SetMixerPostHook(Record);
    // Emptied under the lock, so the message counts in a test start from zero whatever ran before
    // it.
    std::lock_guard<std::mutex> g(g_postedLock);
    g_posted.clear();
  }
  // The hook and the mixer state are not members of the fixture and would outlive it, so both are
  // put back for the tests that follow in the same process.
  void TearDown() override {
    drivers::SetMixerPostHook(nullptr);
    drivers::ResetMixer();
  }

  // Finds a source by its position under a destination. Destination 0 is the speakers and 1 the
  // recording side, so dest 1 with source 1 is CD Audio as a recording input. The check is an
  // EXPECT because ASSERT cannot be used in a function that returns a value; after a failure the
  // caller still gets the struct.
  static MIXERLINE Source(HMIXEROBJ obj, DWORD flags, DWORD dest, DWORD source) {
    MIXERLINE l{};
    l.cbStruct = sizeof l;
    l.dwDestination = dest;
    l.dwSource = source;
    EXPECT_EQ(mixerGetLineInfo(obj, &l, flags | MIXER_GETLINEINFOF_SOURCE), MMSYSERR_NOERROR);
    return l;
  }
  // Asks for one control of the given type on a line. The answer arrives in c through pamxctrl,
  // and cbmxctrl is the size of one array element.
  static MIXERCONTROL ControlOf(HMIXEROBJ obj, DWORD flags, DWORD lineId, DWORD type) {
    MIXERCONTROL c{};
    MIXERLINECONTROLS lc{};
    lc.cbStruct = sizeof lc;
    lc.dwLineID = lineId;
    lc.dwControlType = type;
    lc.cControls = 1;
    lc.cbmxctrl = sizeof c;
    lc.pamxctrl = &c;
    EXPECT_EQ(mixerGetLineControls(obj, &lc, flags | MIXER_GETLINECONTROLSF_ONEBYTYPE), MMSYSERR_NOERROR);
    return c;
  }
  // Sends one DWORD per channel, or one per channel and item for a control with items. The result
  // is returned unchecked so that callers can also test refusals. Taking values by value gives
  // paDetails a writable buffer that lives through the call.
  static MMRESULT Set(HMIXEROBJ obj, DWORD flags, DWORD control, std::vector<DWORD> values, DWORD channels,
                      DWORD items = 0) {
    MIXERCONTROLDETAILS cd{};
    cd.cbStruct = sizeof cd;
    cd.dwControlID = control;
    cd.cChannels = channels;
    cd.cMultipleItems = items;
    cd.cbDetails = sizeof(DWORD);
    cd.paDetails = values.data();
    return mixerSetControlDetails(obj, &cd, flags | MIXER_SETCONTROLDETAILSF_VALUE);
  }
  static std::vector<DWORD> Get(HMIXEROBJ obj, DWORD flags, DWORD control, DWORD channels, DWORD items = 0,
                                MMRESULT* result = nullptr) {
    // Items of 0 means a plain control and counts as one value per channel: 2 channels with 0
    // items give 2 values, 1 channel with 3 items gives 3. The 0xDEAD fill shows up in a
    // comparison if the call leaves a value unwritten.
    std::vector<DWORD> values(channels * (items ? items : 1), 0xDEAD);
    MIXERCONTROLDETAILS cd{};
    cd.cbStruct = sizeof cd;
    cd.dwControlID = control;
    cd.cChannels = channels;
    cd.cMultipleItems = items;
    cd.cbDetails = sizeof(DWORD);
    cd.paDetails = values.data();
    MMRESULT r = mixerGetControlDetails(obj, &cd, flags | MIXER_GETCONTROLDETAILSF_VALUE);
    // Without a result pointer the return code is dropped, and a failed read shows only through
    // the fill values.
    if (result) *result = r;
    return values;
  }
  // Returns a copy made under the lock, so a message posted later cannot change what a test is
  // looking at.
  static std::vector<Posted> Messages() {
    std::lock_guard<std::mutex> g(g_postedLock);
    return g_posted;
  }
};

TEST_F(MixerTest, DevicesCapabilitiesAndOutputCounts) {
  EXPECT_EQ(mixerGetNumDevs(), 2u);
  EXPECT_EQ(waveOutGetNumDevs(), 1u);
  EXPECT_EQ(midiOutGetNumDevs(), 1u);
  MIXERCAPS caps{};
  ASSERT_EQ(mixerGetDevCaps(1, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "Mono Card");
  // The two destinations are the speakers and the recording side, also on the card without a wave
  // output.
  EXPECT_EQ(caps.cDestinations, 2u);
  HMIXER h = nullptr;
  ASSERT_EQ(mixerOpen(&h, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  // The device parameter accepts an open handle as well as a number. The handle belongs to device
  // 0, so the name must change from the second card's to the first's.
  ASSERT_EQ(mixerGetDevCaps(reinterpret_cast<UINT_PTR>(h), &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "Test Card");
  EXPECT_EQ(mixerClose(h), MMSYSERR_NOERROR);
}

TEST_F(MixerTest, WithoutSoundSectionsThereIsNoMixer) {
  // SetUp has already written two cards, so the file is replaced and the state dropped a second
  // time.
  home_.Write("hardware.ini", "# nothing\n");
  drivers::ResetMixer();
  EXPECT_EQ(mixerGetNumDevs(), 0u);
  EXPECT_EQ(waveOutGetNumDevs(), 0u);
  HMIXER h = nullptr;
  EXPECT_EQ(mixerOpen(&h, 0, 0, 0, 0), MMSYSERR_BADDEVICEID);
}

TEST_F(MixerTest, LinesByEveryKindOfQuery) {
  MIXERLINE d{};
  d.cbStruct = sizeof d;
  d.dwDestination = 0;
  ASSERT_EQ(mixerGetLineInfo(Id(0), &d, MIXER_GETLINEINFOF_DESTINATION), MMSYSERR_NOERROR);
  EXPECT_EQ(d.dwComponentType, static_cast<DWORD>(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS));
  // One connection per entry in the card's Sources; the two channels are the default, since the
  // section sets none.
  EXPECT_EQ(d.cConnections, 3u);
  EXPECT_EQ(d.cChannels, 2u);
  EXPECT_STREQ(d.Target.szPname, "Test Card");

  MIXERLINE cd = Source(Id(0), MIXER_OBJECTF_MIXER, 1, 1);
  EXPECT_STREQ(cd.szName, "CD Audio");
  // The high word of a source's line id is its index under the destination.
  EXPECT_EQ(cd.dwLineID >> 16, 1u);
  EXPECT_EQ(cd.dwComponentType, static_cast<DWORD>(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC));
  EXPECT_TRUE(cd.fdwLine & MIXERLINE_LINEF_SOURCE);

  // Only the id is filled in. dwDestination starts at 0, so the 1 found below must come from the
  // call.
  MIXERLINE byId{};
  byId.cbStruct = sizeof byId;
  byId.dwLineID = cd.dwLineID;
  ASSERT_EQ(mixerGetLineInfo(Id(0), &byId, MIXER_GETLINEINFOF_LINEID), MMSYSERR_NOERROR);
  EXPECT_EQ(byId.dwDestination, 1u);
  EXPECT_STREQ(byId.szName, "CD Audio");

  // A search by component type also starts with dwDestination at 0 and has to return the recording
  // side's 1.
  MIXERLINE wave{};
  wave.cbStruct = sizeof wave;
  wave.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
  ASSERT_EQ(mixerGetLineInfo(Id(0), &wave, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);
  EXPECT_EQ(wave.dwDestination, 1u);

  // Speaker sources have volume then mute; every control of a line at once.
  MIXERLINE line = Source(Id(0), MIXER_OBJECTF_MIXER, 0, 0);
  EXPECT_STREQ(line.szName, "Line In");
  ASSERT_EQ(line.cControls, 2u);
  MIXERCONTROL all[2];
  // The fields in order are the struct size, the line id, the control id or type, the number of
  // controls, the size of one element and the array. The third is left at zero because a query for
  // all controls does not select by it.
  MIXERLINECONTROLS lc{sizeof lc, line.dwLineID, {0}, 2, sizeof(MIXERCONTROL), all};
  ASSERT_EQ(mixerGetLineControls(Id(0), &lc, MIXER_GETLINECONTROLSF_ALL), MMSYSERR_NOERROR);
  EXPECT_EQ(all[0].dwControlType, static_cast<DWORD>(MIXERCONTROL_CONTROLTYPE_VOLUME));
  EXPECT_EQ(all[1].dwControlType, static_cast<DWORD>(MIXERCONTROL_CONTROLTYPE_MUTE));
  EXPECT_EQ(all[0].Bounds.dwMaximum, 0xFFFFu);
  // The line has two controls, so a request with room for one is refused as a whole instead of
  // being cut short.
  lc.cControls = 1;
  EXPECT_EQ(mixerGetLineControls(Id(0), &lc, MIXER_GETLINECONTROLSF_ALL), MMSYSERR_INVALPARAM);
}

TEST_F(MixerTest, VolumeSetThroughALineReadsBackAndFiresTheCallback) {
  // Three handles show who hears a change: watcher has a window on device 0, quiet has none on the
  // same device, and other has a window on device 1. The write goes through quiet, so a single
  // message naming watcher shows that delivery depends on the device and the callback, not on the
  // handle that made the change.
  HMIXER watcher = nullptr, quiet = nullptr, other = nullptr;
  ASSERT_EQ(mixerOpen(&watcher, 0, reinterpret_cast<DWORD_PTR>(kWindow), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  ASSERT_EQ(mixerOpen(&quiet, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  ASSERT_EQ(mixerOpen(&other, 1, reinterpret_cast<DWORD_PTR>(kWindow), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  MIXERLINE line = Source(Obj(quiet), MIXER_OBJECTF_HMIXER, 0, 0);
  MIXERCONTROL vol = ControlOf(Obj(quiet), MIXER_OBJECTF_HMIXER, line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME);
  // A control that is not uniform may hold a different value per channel, which the 300 and 500
  // below rely on.
  EXPECT_FALSE(vol.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM);

  ASSERT_EQ(Set(Obj(quiet), MIXER_OBJECTF_HMIXER, vol.dwControlID, {300, 500}, 2), MMSYSERR_NOERROR);
  EXPECT_EQ(Get(Id(0), MIXER_OBJECTF_MIXER, vol.dwControlID, 2), (std::vector<DWORD>{300, 500}));
  // Reading one channel of the pair gives the first channel's 300, not a mean of 400.
  EXPECT_EQ(Get(Obj(watcher), MIXER_OBJECTF_HMIXER, vol.dwControlID, 1), (std::vector<DWORD>{300}));
  auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u) << "only the watcher of that device hears it";
  EXPECT_EQ(messages[0].window, kWindow);
  EXPECT_EQ(messages[0].message, static_cast<UINT>(MM_MIXM_CONTROL_CHANGE));
  EXPECT_EQ(messages[0].wParam, reinterpret_cast<WPARAM>(watcher));
  EXPECT_EQ(messages[0].lParam, static_cast<LPARAM>(vol.dwControlID));

  ASSERT_EQ(Set(Obj(quiet), MIXER_OBJECTF_HMIXER, vol.dwControlID, {300, 500}, 2), MMSYSERR_NOERROR);
  EXPECT_EQ(Messages().size(), 1u) << "no change, no message";
  ASSERT_EQ(Set(Obj(quiet), MIXER_OBJECTF_HMIXER, vol.dwControlID, {700}, 1), MMSYSERR_NOERROR);
  EXPECT_EQ(Get(Id(0), 0, vol.dwControlID, 2), (std::vector<DWORD>{700, 700})) << "one channel sets both";
  // 0x10000 is one more than the control's maximum of 0xFFFF.
  EXPECT_EQ(Set(Obj(quiet), MIXER_OBJECTF_HMIXER, vol.dwControlID, {0x10000, 0}, 2), MIXERR_INVALVALUE);

  // A restart of the process keeps the value.
  drivers::ResetMixer();
  // The 700 has to come from storage that the reset does not clear. It also shows that the refused
  // 0x10000 was not stored. The read names the device by number, so it needs no handle from before
  // the reset.
  EXPECT_EQ(Get(Id(0), 0, vol.dwControlID, 2), (std::vector<DWORD>{700, 700}));
}

// The program installs no hook: a change reaches the callback window's queue,
// also when the handle is passed without MIXER_OBJECTF_HMIXER.
TEST_F(MixerTest, ChangeMessagesReachTheCallbackWindowsQueue) {
  // With the fixture's hook still in place, Record would swallow the messages and the window's
  // queue would stay empty.
  drivers::SetMixerPostHook(nullptr);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "MixerCallback";
  RegisterClassA(&wc);
  // A real window is needed here, unlike kWindow, because the messages are fetched from its queue.
  HWND window = CreateWindowExA(0, "MixerCallback", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HMIXER h = nullptr;
  ASSERT_EQ(mixerOpen(&h, 0, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  MIXERLINE line = Source(Obj(h), 0, 0, 1);
  EXPECT_STREQ(line.szName, "CD Audio");
  MIXERCONTROL mute = ControlOf(Obj(h), 0, line.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE);
  ASSERT_EQ(Set(Obj(h), 0, mute.dwControlID, {1}, 1), MMSYSERR_NOERROR);
  EXPECT_EQ(Get(Obj(h), 0, mute.dwControlID, 1), (std::vector<DWORD>{1}));

  // The filter runs from the lower message number to the higher, so it lets both kinds of change
  // message through. PM_REMOVE takes each one out, which lets the loop end once the queue is
  // empty.
  std::vector<MSG> got;
  MSG m{};
  while (PeekMessageA(&m, window, MM_MIXM_LINE_CHANGE, MM_MIXM_CONTROL_CHANGE, PM_REMOVE)) got.push_back(m);
  // A mute change posts two messages, first the control's with the control id, then the line's
  // with the line id. A volume change posts only the first.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(MM_MIXM_CONTROL_CHANGE));
  EXPECT_EQ(got[0].wParam, reinterpret_cast<WPARAM>(h));
  EXPECT_EQ(got[0].lParam, static_cast<LPARAM>(mute.dwControlID));
  EXPECT_EQ(got[1].message, static_cast<UINT>(MM_MIXM_LINE_CHANGE));
  EXPECT_EQ(got[1].lParam, static_cast<LPARAM>(line.dwLineID));
  mixerClose(h);
  DestroyWindow(window);
}

TEST_F(MixerTest, MuteAndTheRecordingMux) {
  HMIXER h = nullptr;
  ASSERT_EQ(mixerOpen(&h, 0, reinterpret_cast<DWORD_PTR>(kWindow), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  const HMIXEROBJ o = Obj(h);
  MIXERLINE mic = Source(o, MIXER_OBJECTF_HMIXER, 0, 2);
  MIXERCONTROL mute = ControlOf(o, MIXER_OBJECTF_HMIXER, mic.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE);
  // A uniform control has one value for all channels, so the mute is read and set with one channel
  // although the line has two.
  EXPECT_TRUE(mute.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM);
  EXPECT_EQ(Get(o, MIXER_OBJECTF_HMIXER, mute.dwControlID, 1), (std::vector<DWORD>{0}));
  ASSERT_EQ(Set(o, MIXER_OBJECTF_HMIXER, mute.dwControlID, {1}, 1), MMSYSERR_NOERROR);
  EXPECT_EQ(Get(o, MIXER_OBJECTF_HMIXER, mute.dwControlID, 1), (std::vector<DWORD>{1}));
  auto messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].message, static_cast<UINT>(MM_MIXM_LINE_CHANGE));
  EXPECT_EQ(messages[1].lParam, static_cast<LPARAM>(mic.dwLineID));

  MIXERLINE wave{};
  wave.cbStruct = sizeof wave;
  wave.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
  ASSERT_EQ(mixerGetLineInfo(o, &wave, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);
  MIXERCONTROL mux = ControlOf(o, MIXER_OBJECTF_HMIXER, wave.dwLineID, MIXERCONTROL_CONTROLTYPE_MUX);
  // The mux has one item for each of the card's three sources.
  ASSERT_EQ(mux.cMultipleItems, 3u);
  EXPECT_EQ(mux.fdwControl, static_cast<DWORD>(MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE));

  MIXERCONTROLDETAILS_LISTTEXT texts[3];
  MIXERCONTROLDETAILS cd{};
  cd.cbStruct = sizeof cd;
  cd.dwControlID = mux.dwControlID;
  cd.cChannels = 1;
  cd.cMultipleItems = 3;
  // For a list text query the detail size is that of one text entry, not of a DWORD as in Set and
  // Get.
  cd.cbDetails = sizeof texts[0];
  cd.paDetails = texts;
  ASSERT_EQ(mixerGetControlDetails(o, &cd, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_LISTTEXT), MMSYSERR_NOERROR);
  EXPECT_STREQ(texts[0].szName, "Line In");
  EXPECT_STREQ(texts[2].szName, "Microphone");
  // Each entry's dwParam1 is the line id of the recording source it selects, so item 1 matches
  // source 1 under destination 1.
  EXPECT_EQ(texts[1].dwParam1, Source(o, MIXER_OBJECTF_HMIXER, 1, 1).dwLineID);

  // The first source is selected until something else is chosen.
  EXPECT_EQ(Get(o, MIXER_OBJECTF_HMIXER, mux.dwControlID, 1, 3), (std::vector<DWORD>{1, 0, 0}));
  ASSERT_EQ(Set(o, MIXER_OBJECTF_HMIXER, mux.dwControlID, {0, 0, 1}, 1, 3), MMSYSERR_NOERROR);
  EXPECT_EQ(Get(o, MIXER_OBJECTF_HMIXER, mux.dwControlID, 1, 3), (std::vector<DWORD>{0, 0, 1}));
  // One source must stay selected, so a write that clears all items is refused.
  EXPECT_EQ(Set(o, MIXER_OBJECTF_HMIXER, mux.dwControlID, {0, 0, 0}, 1, 3), MIXERR_INVALVALUE);
  EXPECT_EQ(Set(o, MIXER_OBJECTF_HMIXER, mux.dwControlID, {1, 0}, 1, 2), MMSYSERR_INVALPARAM) << "wrong item count";
  // Neither refused write has moved the selection away from Microphone.
  EXPECT_EQ(Get(o, MIXER_OBJECTF_HMIXER, mux.dwControlID, 1, 3), (std::vector<DWORD>{0, 0, 1}));
  // The request is reused for the mute, which has no named items, so asking for its list texts
  // must fail.
  cd.dwControlID = mute.dwControlID;
  cd.cMultipleItems = 0;
  EXPECT_EQ(mixerGetControlDetails(o, &cd, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_LISTTEXT),
            MMSYSERR_INVALPARAM);
}

TEST_F(MixerTest, OneChannelDeviceHasUniformVolumes) {
  MIXERLINE line = Source(Id(1), MIXER_OBJECTF_MIXER, 0, 1);
  EXPECT_STREQ(line.szName, "Aux");
  EXPECT_EQ(line.cChannels, 1u);
  MIXERCONTROL vol = ControlOf(Id(1), MIXER_OBJECTF_MIXER, line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME);
  EXPECT_TRUE(vol.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM);
  // Zero equals MMSYSERR_NOERROR, so the check below fails if the call's result is never stored.
  MMRESULT r = 0;
  // Two channels are requested from a line that has one. Only the return code matters, so the
  // values are dropped.
  Get(Id(1), 0, vol.dwControlID, 2, 0, &r);
  EXPECT_EQ(r, MMSYSERR_INVALPARAM);
  ASSERT_EQ(Set(Id(1), 0, vol.dwControlID, {1234}, 1), MMSYSERR_NOERROR);
  EXPECT_EQ(Get(Id(1), 0, vol.dwControlID, 1), (std::vector<DWORD>{1234}));
}

TEST_F(MixerTest, BadHandlesIdsFlagsAndSizes) {
  HMIXER h = nullptr;
  ASSERT_EQ(mixerOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
  // From here on h is a stale handle: not null, but already closed.
  ASSERT_EQ(mixerClose(h), MMSYSERR_NOERROR);
  MIXERLINE l{};
  l.cbStruct = sizeof l;
  MIXERLINE small{};
  // One byte less than the real struct, enough for the size check to refuse it.
  small.cbStruct = sizeof small - 1;
  MIXERCAPS caps{};
  MIXERCONTROL c{};
  // The line id 0xFFFF0000 stands for destination 0 itself: the low word is the destination, and
  // 0xFFFF in the high word takes the place of a source index.
  MIXERLINECONTROLS lc{sizeof lc, 0xFFFF0000, {MIXERCONTROL_CONTROLTYPE_VOLUME}, 1, sizeof c, &c};
  // Copied before a case below changes the type in lc, so lcSmall still asks for a volume control.
  MIXERLINECONTROLS lcSmall = lc;
  lcSmall.cbmxctrl = sizeof c - 4;
  DWORD v = 0;
  MIXERCONTROLDETAILS cd{sizeof cd, 1, 1, {nullptr}, sizeof v, &v};
  MIXERCONTROLDETAILS noControl = cd;
  noControl.dwControlID = 999;
  MIXERCONTROLDETAILS tinyDetail = cd;
  // Two bytes cannot hold the DWORD that a value needs.
  tinyDetail.cbDetails = 2;
  HMIXER out = nullptr;
  struct Case {
    const char* what;
    MMRESULT got, want;
  };
  // The calls run while the array is being filled, from top to bottom. A lambda that changes l or
  // lc therefore affects the entries after it, so a new case that uses either must take its
  // position into account.
  const Case cases[] = {
      {"closed handle closed again", mixerClose(h), MMSYSERR_INVALHANDLE},
      {"closed handle's lines", mixerGetLineInfo(Obj(h), &l, MIXER_OBJECTF_HMIXER), MMSYSERR_INVALHANDLE},
      {"closed handle's details", mixerGetControlDetails(Obj(h), &cd, MIXER_OBJECTF_HMIXER), MMSYSERR_INVALHANDLE},
      {"closed handle's caps", mixerGetDevCaps(reinterpret_cast<UINT_PTR>(h), &caps, sizeof caps), MMSYSERR_BADDEVICEID},
      {"device 2", mixerOpen(&out, 2, 0, 0, 0), MMSYSERR_BADDEVICEID},
      {"device 7 lines", mixerGetLineInfo(Id(7), &l, 0), MMSYSERR_BADDEVICEID},
      {"null handle out", mixerOpen(nullptr, 0, 0, 0, 0), MMSYSERR_INVALPARAM},
      {"window callback without a window", mixerOpen(&out, 0, 0, 0, CALLBACK_WINDOW), MMSYSERR_INVALPARAM},
      {"function callback", mixerOpen(&out, 0, 1, 0, 0x00030000), MMSYSERR_INVALFLAG},
      {"caps size 0", mixerGetDevCaps(0, &caps, 0), MMSYSERR_INVALPARAM},
      {"short line struct", mixerGetLineInfo(Id(0), &small, 0), MMSYSERR_INVALPARAM},
      {"destination 5", [&] { l.dwDestination = 5; return mixerGetLineInfo(Id(0), &l, 0); }(), MIXERR_INVALLINE},
      {"short control struct", mixerGetLineControls(Id(0), &lcSmall, MIXER_GETLINECONTROLSF_ONEBYTYPE),
       MMSYSERR_INVALPARAM},
      {"mux on the speakers", [&] { lc.dwControlType = MIXERCONTROL_CONTROLTYPE_MUX;
                                    return mixerGetLineControls(Id(0), &lc, MIXER_GETLINECONTROLSF_ONEBYTYPE); }(),
       MIXERR_INVALCONTROL},
      {"control 999", mixerGetControlDetails(Id(0), &noControl, 0), MIXERR_INVALCONTROL},
      {"detail of 2 bytes", mixerSetControlDetails(Id(0), &tinyDetail, 0), MMSYSERR_INVALPARAM},
      {"wave-out object", mixerGetControlDetails(Id(0), &cd, 0x10000000), MMSYSERR_INVALFLAG},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(SoundSectionTest, ReaderTakesTheSourcesAndRefusesBadValues) {
  drivers::HardwareConfig config;
  drivers::ConfigError error;
  ASSERT_TRUE(drivers::ParseHardwareConfig(kHardware, "hw.ini", &config, &error)) << error.Text();
  ASSERT_EQ(config.sounds.size(), 2u);
  // The name is what follows the word Sound in the section header, and it is also what the mixer
  // reports as the device name.
  EXPECT_EQ(config.sounds[0].name, "Test Card");
  EXPECT_EQ(config.sounds[0].sources, (std::vector<std::string>{"Line In", "CD Audio", "Microphone"}));
  EXPECT_EQ(config.sounds[1].channels, 1);
  EXPECT_FALSE(config.sounds[1].waveOut);
  struct Case {
    const char* text;
    int line;
    const char* key;
  };
  const Case cases[] = {
      {"[Sound A]\nChannels=3\n", 2, "Channels"},
      {"[Sound A]\nSources=Line In,,CD\n", 2, "Sources"},
      {"[Sound A]\nMidi=maybe\n", 2, "Midi"},
      {"[Sound A]\nVolume=3\n", 2, "Volume"},
      {"[Sound]\n", 1, "[Sound]"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(drivers::ParseHardwareConfig(c.text, "hw.ini", &config, &error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.key, c.key) << c.text;
  }
}

// Reads the hardware.ini from the resource folder instead of the text above. It must describe
// exactly one card, but the sources may come in a different order and include others.
TEST(SoundSectionTest, DefaultHomeHasASoundCardWithTheUsualLines) {
  drivers::HardwareConfig config;
  drivers::ConfigError error;
  ASSERT_TRUE(drivers::LoadHardwareConfig(win32::ResourceFolder() + "/home/hardware.ini", &config, &error))
      << error.Text();
  ASSERT_EQ(config.sounds.size(), 1u);
  const auto& sources = config.sounds[0].sources;
  for (const char* name : {"Line In", "CD Audio", "Microphone"})
    EXPECT_NE(std::find(sources.begin(), sources.end(), name), sources.end()) << name;
}

}  // namespace
