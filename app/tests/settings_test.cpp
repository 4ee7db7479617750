/*
 * Drives CMainFrameSettings through whole load and save rounds and checks the registry values that
 * come out. The tests seed keys under the machine root or the user root, call LoadSettings,
 * compare the members, then call SaveSettings and read the keys back as text through Stored. The
 * Windows version decides which root counts, so the fixture sets 5.1 before each test and resets
 * it afterwards. Seeds have to be in place before LoadSettings, because the members show what was
 * read at that moment. The password tests also go through CViewerApp, and the full disk is staged
 * in a child process that works on the parent's home folder.
 */
#include "app/MainFrameSettings.h"

#include "SettingsSeed.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/AppGlobals.h"
#include "app/ViewerApp.h"
#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "win32/path.h"
#include "win32/registry.h"
#include "win32/system.h"

namespace {

// The same subkey is used under both roots, so a test picks the machine key or the user's mirror
// by the root alone.
const char kKey[] = "Software\\Zolta\\Sarnovite";
// Goes with decoder type 1, which SeedValueFor selects. Type 2 uses the keys under
// Software\Cyberlink\Common, tested further down.
const char kDecoder[] = "Software\\Cyberlink\\powerDTV";

// The version stays in force until it is set again or reset. The settings choose their registry
// root by it: 5, 1 is XP and 6, 1 is Windows 7.
void SetVersion(DWORD major, DWORD minor) {
  win32::WindowsVersion v;
  v.major = major;
  v.minor = minor;
  win32::SetWindowsVersion(v);
}

// Writes one number straight into the registry, bypassing the settings class. RegCreateKeyExA
// opens the key when it is already there, so repeated calls add values to one key. A failed
// ASSERT_EQ leaves only this helper; the calling test runs on.
void SeedDword(HKEY root, const char* key, const char* name, DWORD value) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(k);
}

void SeedString(HKEY root, const char* key, const char* name, const std::string& text) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  // The length of a REG_SZ value includes the closing null, hence size() + 1: "7" is stored as two
  // bytes.
  RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(k);
}

using apptest::Stored;

// Every number the settings key holds, with a value unlike its default.
const char* const kNumbers[] = {
    "ProListAscend", "DisEqCPosition", "HaveRecPassW", "SelectBurnDevice", "EasyWizardSatellite", "WizardCable",
    "WizardScanDigital", "WizardScanAnalog", "WizardOpenCable", "WizardCableLCN", "ScanOpenCByCoun",
    "ScanOpenCFreMin", "ScanOpenCFreMax", "ScanOpenCQAMSize", "PlayAnaproPos", "RepeatPlay", "PowerMgr",
    "AnalogTVInput", "AVVideoStandard", "SVedio Standard Value", "AVAudioInput", "AVAudioSelect", "FMAudioSelect",
    "FM Audio Card ID", "AV Audio Card ID", "WizardAudioCard", "Analog TV Standard", "ANALOG Audio Card ID",
    "AnaAudioInputType", "FM TunerStep Select", "FM Sensitivity", "DTTSelectCountry", "Analog Record Quality",
    "EPG Style", "Play Start", "Top Most", "Show Panel", "Show Panel_FullScreen", "Enable Capture picture",
    "Enable Teletext", "Volume", "AtuFrequent", "AtuBandWidth", "AppPriority", "RecordToHD", "RemoteControlDelay",
    "LcnSelect", "RecFavListAscend", "Motor Limit", "AnaRecCountryIndex", "AnaScanChannelNum", "SaveCountryCode",
    "TerRecCountryIndex", "Turning Step", "DAYLIGHTZONEINFO", "NewEPGOrder", "NewEpgAscend", "Auto TimeShift",
    "Ana Answer", "Ana Holdpage", "Ana Opaque", "Aspect Radio", "FullScreen Ratio", "SelectWeakSignal",
    "Teletext Language", "Preview AutoScroll", "Program Position", "BroadcastMode", "Multi Capture Time",
    "Enable Multi Capture", "MultiCapture Number", "Brightness", "ColorBlue", "ColorRed", "Contrast", "Saturation",
    "AnaBrightness", "AnaColorBlue", "AnaColorRed", "AnaContrast", "AnaSaturation", "AnaSharpness", "DecoderType",
    "Sort Order", "AscendTimes", "Ascend", "Max TimeShift Span", "EPG Time Zone", "DAYLIGHTSAVINGTIME",
    "DAYLIGHTSAVING", "MarkVideo", "ShowSubtitle", "FullMode", "MuteMinimize", "TMainFre", "TLCN", "ShowProgramInfo",
    "ShowProgramInfoTime", "RecSetTime", "RecSetLen", "NativeFormat", "StrengthLimit", "QualityLimit", "AV Device",
    "Ana Device", "Cab Device", "OpenC Device", "Wizard Device", "FM Device", "Sat Device", "Ter Device",
    "Sat0 Device", "Sat1 Device", "Sat2 Device", "Sat3 Device", "Sat4 Device", "CI Device"};

// The flags stored as 0 or 1 keep only that; the others take any number.
DWORD SeedValueFor(const std::string& name, DWORD i) {
  // Only 0 and 1 survive a round trip for these three, so a number such as 1002 would not come
  // back as seeded.
  for (const char* flag : {"ProListAscend", "DisEqCPosition", "HaveRecPassW"})
    if (name == flag) return 0;
  // Without a seed the type would be 2, and the load and save would then go to the Common keys
  // instead of kDecoder.
  if (name == "DecoderType") return 1;  // keeps the other firm's extra keys out of this test
  // The index makes each number distinct, so two settings that swap their names or members show
  // up. SelectBurnDevice, at index 3, gets 1003.
  return 1000 + i;
}

// The texts are already in the form SaveSettings writes, such as PATH without a closing backslash
// and Capture Path with one, so the test can compare them unchanged.
const struct {
  const char* name;
  const char* value;
} kStrings[] = {
    {"PATH", "C:\\Apps\\Tv"},
    {"Language", "English"},
    {"SKIN", "Night"},
    {"Latest Open File Name", "C:\\List\\mine.lst"},
    {"Favorite List File Name", "C:\\Favorite List\\mine.lst"},
    {"Record Directory", "D:\\Recordings"},
    {"Capture Path", "D:\\Shots\\"},
    {"SaveRecFileName", "evening.mpg"},
    {"LastChannel", "Channel Nine"},
    {"PlayWindowPos", "10,490,20,660,0"},
    {"Motor Longitude", "7.5"},
    {"Motor Latitude", "50.1"},
    {"Motor Degree", "19.2"},
    {"Motor Elevation", "30.0"},
    {"Sat Degree 0", "192"},
    {"Sat Degree 1", "130"},
    {"Sat Degree 2", "-50"},
    {"Sat Degree 3", "282"},
    {"Sat Degree 4", "0"},
    {"Last Sat Degree", "130"},
    {"PIP Radio", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32"},
    {"Device Signal", "10,20,30,40,50,60,70,80"},
};

// The loops over this list run to a literal 6, so a name added here needs those bounds raised too.
const char* const kDecoderValues[] = {"UIUseHVA", "DTVForceDecode", "DTVFDPercentage", "AC3PT", "MaxCPUPlayBack",
                                      "AutoClose"};

// Gives each test a home folder of its own, so registry values seeded by one test don't reach the
// next.
class SettingsTest : public sarn::test::HomeTest {
 protected:
  // XP is the default for the tests because there the user's mirror takes the writes, which leaves
  // the seeds in the machine key untouched.
  void SetUp() override { SetVersion(5, 1); }
  // The version outlives the fixture object, so a test that moved to 6.1 would otherwise pass it
  // on.
  void TearDown() override { win32::ResetWindowsVersion(); }
};

// Nothing is seeded here, so each number and text checked must come from the defaults in the load
// itself.
TEST_F(SettingsTest, FreshHomeHasTheDefaults) {
  CMainFrameSettings s;
  s.LoadSettings();
  const struct {
    const char* what;
    // Wide enough to take the int and BOOL members alike in one table.
    long long got, want;
  } numbers[] = {
      {"Top Most", s.m_nTopMost, 0}, {"Show Panel", s.m_nShowPanel, 1}, {"Aspect Radio", s.m_nAspectRatio, 1},
      {"OSD", s.m_nOsd, 1}, {"ShowProgramInfoTime", s.m_nShowProgramInfoTime, 5}, {"VMR9RendType", s.m_nVmr9RendType, 1},
      {"BroadcastMode", s.m_nBroadcastMode, 2}, {"Volume", s.m_nVolume, 15}, {"FirstRun", s.m_nFirstRun, 0},
      {"AppPriority", s.m_nAppPriority, 1}, {"RemoteControlDelay", s.m_nRemoteControlDelay, 3},
      {"Max TimeShift Span", s.m_nMaxTimeShiftSpan, 10}, {"Enable Teletext", s.m_nEnableTeletext, 1},
      {"ProListAscend", s.m_bProListAscending, 1}, {"NewEPGOrder", s.m_nNewEpgOrder, 2},
      {"NewEpgAscend", s.m_nNewEpgAscend, 1}, {"AscendTimes", s.m_nAscendTimes, 1}, {"Ascend", s.m_nAscend, 1},
      {"DAYLIGHTSAVINGTIME", s.m_nDaylightSavingTime, 1}, {"RecordToHD", s.m_nRecordToHD, 1},
      {"SelectBurnDevice", s.m_nBurnDeviceIndex, 0}, {"SetBurnWay", s.m_nSetBurnWay, 1},
      {"NativeFormat", s.m_nNativeFormat, 2}, {"Multi Capture Time", s.m_nMultiCaptureTime, 10},
      {"Enable Multi Capture", s.m_nEnableMultiCapture, 2}, {"MultiCapture Number", s.m_nMultiCaptureNumber, 10},
      {"Analog Record Quality", s.m_nAnalogRecordQuality, 1}, {"HaveRecPassW", s.m_bRecPasswordOn, 1},
      {"DecoderType", s.m_nDecoderType, 2}, {"EasyWizardSatellite", s.m_nEasyWizardSatellite, 999},
      {"WizardCable", s.m_nWizardCable, 0}, {"WizardScanDigital", s.m_nWizardScanDigital, 1},
      {"WizardCableLCN", s.m_nWizardCableLcn, 1}, {"ScanOpenCFreMin", s.m_nScanOpenCFreMin, 75000},
      {"ScanOpenCFreMax", s.m_nScanOpenCFreMax, 585000}, {"TMainFre", s.m_nTMainFre, 999}, {"TLCN", s.m_nTLcn, 999},
      {"AtuFrequent", s.m_nAtuFrequent, 530000}, {"AtuBandWidth", s.m_nAtuBandWidth, 8},
      {"DTTSelectCountry", s.m_nDttSelectCountry, 1000}, {"Turning Step", s.m_nTurningStep, 100000},
      {"AnalogTVInput", s.m_nAnalogTvInput, 1}, {"AVVideoStandard", s.m_nAvVideoStandard, 999},
      {"AVAudioSelect", s.m_nAvAudioSelect, 4}, {"FM Audio Card ID", s.m_nFmAudioCardId, 999},
      {"AV Audio Card ID", s.m_nAvAudioCardId, 0}, {"AnaAudioInputType", s.m_nAnaAudioInputType, 100},
      {"FM Sensitivity", s.m_nFmSensitivity, 2}, {"Ana Opaque", s.m_nAnaOpaque, 1},
      {"DisEqCPosition", s.m_bDiseqcPositioner, 0}, {"Sat Degree 3", s.m_nSatDegree[3], -81},
      {"Last Sat Degree", s.m_nLastSatDegree, 0}, {"PIP Radio row 1", s.m_nPipRatio[1][0], 2},
      {"PIP Radio row 3", s.m_nPipRatio[3][2], 2}, {"Device Signal", s.m_nDeviceSignal[3][1], 100},
      {"UIUseHVA", s.m_nUiUseHva, 1}, {"AC3PT", s.m_nAc3PassThrough, 0}, {"AutoClose", s.m_nAutoClose, 0},
  };
  // The loop uses EXPECT with the setting's name, so one run lists all the wrong defaults instead
  // of stopping at the first.
  for (const auto& n : numbers) EXPECT_EQ(n.got, n.want) << n.what;
  const struct {
    const char* what;
    // Holds a CString, not a pointer, so the table keeps its own text whatever happens to the
    // settings object.
    CString got;
    const char* want;
  } strings[] = {
      {"PATH", s.m_strInstallPath, "C:"},
      {"SKIN", s.m_strSkin, "default"},
      {"Language", s.m_strLanguage, ""},
      {"Latest Open File Name", s.m_strLatestOpenFile, "C:\\List\\default.lst"},
      {"Favorite List File Name", s.m_strFavoriteListFile, "C:\\Favorite List\\Temp.lst"},
      {"Record Directory", s.m_strRecordDirectory, "C:\\Gallery"},
      {"Capture Path", s.m_strCapturePath, "C:\\Capture\\"},
      {"Motor Longitude", s.m_strMotorLongitude, "11.9"},
      {"Motor Latitude", s.m_strMotorLatitude, "45.0"},
      {"Motor Degree", s.m_strMotorDegree, "-8.1"},
      {"Motor Elevation", s.m_strMotorElevation, "38.2"},
      {"PassWord", s.m_strPasswordStored, ""},
  };
  for (const auto& t : strings) EXPECT_STREQ(t.got, t.want) << t.what;
}

// Round trip: seeds go into the machine key, the load reads them there because the user's mirror
// is empty, and the save must put each one into the mirror.
TEST_F(SettingsTest, SaveWritesBackEveryValueLoaded) {
  for (DWORD i = 0; i < sizeof kNumbers / sizeof kNumbers[0]; ++i)
    SeedDword(HKEY_LOCAL_MACHINE, kKey, kNumbers[i], SeedValueFor(kNumbers[i], i));
  for (const auto& s : kStrings) SeedString(HKEY_LOCAL_MACHINE, kKey, s.name, s.value);
  // The decoder values sit under the user root from the start. They get 50 to 55, apart from the
  // range that starts at 1000.
  for (DWORD i = 0; i < 6; ++i) SeedDword(HKEY_CURRENT_USER, kDecoder, kDecoderValues[i], 50 + i);

  // Nothing is changed between load and save, so a difference in the registry comes from the
  // conversion on the way in or out.
  CMainFrameSettings loaded;
  loaded.LoadSettings();
  loaded.SaveSettings();

  // On XP every write goes to the user's mirror.
  for (DWORD i = 0; i < sizeof kNumbers / sizeof kNumbers[0]; ++i) {
    std::string name = kNumbers[i];
    // Works the seed out again from the same name and index, so the expected number can't drift
    // from the one written above.
    DWORD want = SeedValueFor(name, i);
    if (name == "FirstRun") want = 0;
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, kNumbers[i]), "#" + std::to_string(want)) << name;
  }
  // PlayWindowPos comes back as seeded because this object has no main window to take a rectangle
  // from.
  for (const auto& s : kStrings) EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, s.name), s.value) << s.name;
  for (DWORD i = 0; i < 6; ++i)
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, kDecoder, kDecoderValues[i]), "#" + std::to_string(50 + i))
        << kDecoderValues[i];

  // Values the frame keeps in other forms.
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "VMR9RendType"), "#1");
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "PanelPos"), "0,0,0,0,0");  // no panel yet
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "EpgWindowPos"), "0,0,0,0,0");
  // Loaded into a member but not written by the save, as is SetBurnWay below. Stored answers
  // "missing" for a value that isn't there.
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "Version Information"), "missing");
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "SetBurnWay"), "missing");
  // The registry counts burn devices from 1 and the member from 0: 1003 is loaded as 1002 and
  // saved as 1003 again.
  EXPECT_EQ(loaded.m_nBurnDeviceIndex, static_cast<int>(SeedValueFor("SelectBurnDevice", 3)) - 1);
  // The 32 numbers fill the table row by row in rows of eight, so [3][7] is number 3 * 8 + 7 + 1 =
  // 32, the last one.
  EXPECT_EQ(loaded.m_nPipRatio[3][7], 32);

  // A second start reads what the first saved and saves it unchanged.
  const std::string first = win32::RegistryHiveText(HKEY_CURRENT_USER);
  CMainFrameSettings again;
  again.LoadSettings();
  again.SaveSettings();
  EXPECT_EQ(win32::RegistryHiveText(HKEY_CURRENT_USER), first);
}

// Seeds the values that the load corrects, converts or replaces, then checks both the members and
// what the save makes of them.
TEST_F(SettingsTest, ValuesWithRulesOfTheirOwn) {
  // The closing backslash has to go at load, since the folders built from this path add their own.
  SeedString(HKEY_LOCAL_MACHINE, kKey, "PATH", "D:\\Tv\\");
  SeedDword(HKEY_LOCAL_MACHINE, kKey, "OSD", 0);
  SeedDword(HKEY_LOCAL_MACHINE, kKey, "AscendTimes", 0);
  SeedDword(HKEY_LOCAL_MACHINE, kKey, "Ascend", 0);
  SeedDword(HKEY_LOCAL_MACHINE, kKey, "ProListAscend", 2);
  SeedDword(HKEY_LOCAL_MACHINE, kKey, "SelectBurnDevice", 1);
  SeedDword(HKEY_LOCAL_MACHINE, kKey, "FirstRun", 1);
  SeedString(HKEY_LOCAL_MACHINE, kKey, "PIP Radio", "7");
  // Present but empty texts test another path than absent ones: the load has to fall back as if
  // nothing were stored.
  SeedString(HKEY_LOCAL_MACHINE, kKey, "Device Signal", "");
  SeedString(HKEY_LOCAL_MACHINE, kKey, "Sat Degree 2", "");
  SeedString(HKEY_LOCAL_MACHINE, kKey, "Capture Path", "");
  SeedString(HKEY_LOCAL_MACHINE, kKey, "Version Information", "2.1 build 7");
  SeedDword(HKEY_CURRENT_USER, kKey, "Volume", 20);  // the mirror wins over the machine key
  SeedDword(HKEY_LOCAL_MACHINE, kKey, "Volume", 5);

  CMainFrameSettings s;
  s.LoadSettings();
  EXPECT_STREQ(s.m_strInstallPath, "D:\\Tv");
  // The empty Capture Path is rebuilt from the install path, here D:\Tv plus \Capture\. The record
  // directory, not seeded at all, is built the same way but has no closing backslash.
  EXPECT_STREQ(s.m_strCapturePath, "D:\\Tv\\Capture\\");
  EXPECT_STREQ(s.m_strRecordDirectory, "D:\\Tv\\Gallery");
  EXPECT_STREQ(s.m_strVersionInfo, "2.1 build 7");
  // A stored 0 doesn't survive for OSD, AscendTimes and Ascend; the load turns each into 1.
  EXPECT_EQ(s.m_nOsd, 1);
  EXPECT_EQ(s.m_nAscendTimes, 1);
  EXPECT_EQ(s.m_nAscend, 1);
  // The seed was 2, so this flag is not simply "anything but zero": 2 loads as false and is saved
  // as 0.
  EXPECT_FALSE(s.m_bProListAscending);
  EXPECT_EQ(s.m_nBurnDeviceIndex, 0);
  // The member still shows the 1 that was stored, while the save below writes 0, so the mark lasts
  // for one start.
  EXPECT_EQ(s.m_nFirstRun, 1);
  EXPECT_EQ(s.m_nVolume, 20);
  // An empty text gives -81, not the 0 that a plain conversion of "" to a number would give.
  EXPECT_EQ(s.m_nSatDegree[2], -81);
  // Walks the table as one run of 32 numbers. The single 7 in the registry must have spread to all
  // of them.
  for (int i = 0; i < 32; ++i) EXPECT_EQ((&s.m_nPipRatio[0][0])[i], 7) << i;
  EXPECT_EQ(s.m_nDeviceSignal[0][0], 100);

  s.SaveSettings();
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "OSD"), "#1");
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "FirstRun"), "#0");
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "ProListAscend"), "#0");
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "SelectBurnDevice"), "#1");
  // The empty text was replaced by 100 in each of the eight places, and the save writes them all
  // out.
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "Device Signal"), "100,100,100,100,100,100,100,100");
  // On XP the correction goes to the mirror only, so the old 0 remains here and the mirror's 1
  // hides it at the next load.
  EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, kKey, "OSD"), "#0");  // the machine key is left alone
}

// The opposite of XP: with both roots holding a volume, 5 from the machine key wins over the
// user's 20, and the changed 7 goes back to the machine key while the user's 20 stays.
TEST_F(SettingsTest, OnWindows7TheMachineKeyIsReadAndWritten) {
  // Has to come before the load, because SetUp has already chosen 5.1.
  SetVersion(6, 1);
  SeedDword(HKEY_LOCAL_MACHINE, kKey, "Volume", 5);
  SeedDword(HKEY_CURRENT_USER, kKey, "Volume", 20);
  CMainFrameSettings s;
  s.LoadSettings();
  EXPECT_EQ(s.m_nVolume, 5);
  s.m_nVolume = 7;
  s.SaveSettings();
  EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, kKey, "Volume"), "#7");
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "Volume"), "#20");
}

// Records what SaveSettings hands on to the devices, and offers a window.
class FrameWithWindows : public CMainFrameSettings {
 public:
  // Tests fill this in between saves; QueryWindowState returns it as it is at that moment.
  FrameWindowState state;
  // The -1 is a value no test passes on, so a call that never came can't look like one with 0.
  int ac3Calls = 0, ac3Value = -1;

 protected:
  // Stands in for real windows. Without this override the save finds neither a main window nor a
  // panel, as the round trip test shows.
  FrameWindowState QueryWindowState() const override { return state; }
  void ApplyAc3Output(int v) override {
    ++ac3Calls;
    ac3Value = v;
  }
};

// The stored order is top, bottom, left, right and then a flag for maximised, which differs from
// the left, top, right, bottom of a RECT.
TEST_F(SettingsTest, WindowRectanglesFollowTheWindowState) {
  FrameWithWindows f;
  f.m_strPlayWindowPos = "10,490,20,660,0";
  f.state.hasMainWindow = true;
  // A maximised window changes only the flag. The four numbers stay those of the earlier position,
  // so that leaving the maximised state can bring it back.
  f.state.maximised = true;
  f.state.hasPanel = true;
  f.state.panelRect = RECT{5, 6, 7, 8};  // left, top, right, bottom
  f.SaveSettings();
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "PlayWindowPos"), "10,490,20,660,1");
  // From RECT{5, 6, 7, 8}: top 6, bottom 8, left 5, right 7, and 0 for the flag.
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "PanelPos"), "6,8,5,7,0");

  f.state.maximised = false;
  // A minimised window has no useful rectangle, so the text must stay whole, including its flag of
  // 1.
  f.state.minimised = true;
  f.m_strPlayWindowPos = "1,2,3,4,1";
  f.SaveSettings();
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "PlayWindowPos"), "1,2,3,4,1");

  f.state.minimised = false;
  // A plain window is the one case where the rectangle is read: top 50, bottom 530, left 100,
  // right 740, flag 0.
  f.state.mainRect = RECT{100, 50, 740, 530};
  f.SaveSettings();
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "PlayWindowPos"), "50,530,100,740,0");
}

// No type is seeded, so the default of 2 applies. AuDsInterface 4 is read as pass-through on;
// switching it off stores 8, not 0, and hands the plain 0 to ApplyAc3Output once.
TEST_F(SettingsTest, DecoderType2UsesTheDecoderKeys) {
  SeedDword(HKEY_CURRENT_USER, "Software\\Cyberlink\\Common\\CLAUD", "AuDsInterface", 4);
  SeedDword(HKEY_CURRENT_USER, "Software\\Cyberlink\\Common\\CLVSD", "UIUseHVA", 0);
  FrameWithWindows f;
  f.LoadSettings();
  EXPECT_EQ(f.m_nAc3PassThrough, 1);
  EXPECT_EQ(f.m_nUiUseHva, 0);
  f.m_nAc3PassThrough = 0;
  f.SaveSettings();
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, "Software\\Cyberlink\\Common\\CLAUD", "AuDsInterface"), "#8");
  EXPECT_EQ(f.ac3Calls, 1);
  EXPECT_EQ(f.ac3Value, 0);
}

// Follows one password through its life: clear text in the registry, hashed by the first save,
// read back by a second object, then replaced and removed.
TEST_F(SettingsTest, PasswordIsStoredHashedAndAnEarlierClearOneIsUpgraded) {
  // The spaces around the stored text are dropped at load, which is why "secret" fits.
  SeedString(HKEY_LOCAL_MACHINE, kKey, "PassWord", "  secret ");
  CMainFrameSettings s;
  CViewerApp app;
  // This global outlives a test, so it is cleared first to show that LoadFrameSettings is what
  // sets it.
  g_bPasswordSet = FALSE;
  app.LoadFrameSettings(&s);
  EXPECT_TRUE(g_bPasswordSet);
  const struct {
    const char* typed;
    // What is typed is compared exactly: "secret " with its space fails although the stored text
    // was trimmed, and the case of letters counts.
    bool ok;
  } checks[] = {{"secret", true}, {"Secret", false}, {"secret ", false}, {"", false}, {"secretx", false}};
  for (const auto& c : checks) EXPECT_EQ(s.CheckRecordPassword(c.typed), c.ok) << "clear: " << c.typed;

  s.SaveSettings();
  std::string stored = Stored(HKEY_CURRENT_USER, kKey, "PassWord");
  // The encoded hash begins with the name of its algorithm, which lets a later load tell it from a
  // clear password.
  EXPECT_EQ(stored.rfind("$argon2", 0), 0u) << stored;
  EXPECT_EQ(stored.find("secret"), std::string::npos);

  CMainFrameSettings next;
  next.LoadSettings();
  // The same table again, now against the hash, so the upgrade must not change which passwords are
  // accepted.
  for (const auto& c : checks) EXPECT_EQ(next.CheckRecordPassword(c.typed), c.ok) << "hashed: " << c.typed;
  next.SaveSettings();
  // A load that took the hash for a clear password would hash the hash and store another text
  // here.
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "PassWord"), stored);  // not hashed again

  // A new password is trimmed only at its ends; the space inside "new one" stays.
  ASSERT_TRUE(next.SetRecordPassword(" new one "));
  EXPECT_TRUE(next.CheckRecordPassword("new one"));
  EXPECT_FALSE(next.CheckRecordPassword("secret"));
  // Nothing is left after trimming, so this removes the password and still reports success. The
  // next save stores an empty text.
  ASSERT_TRUE(next.SetRecordPassword("   "));
  EXPECT_FALSE(next.HasRecordPassword());
  next.SaveSettings();
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "PassWord"), "");
}

// Spaces alone trim to nothing, so a clear password of that kind must not switch the password
// check on.
TEST_F(SettingsTest, BlankStoredPasswordIsNoPassword) {
  SeedString(HKEY_LOCAL_MACHINE, kKey, "PassWord", "   ");
  CMainFrameSettings s;
  CViewerApp app;
  g_bPasswordSet = FALSE;
  app.LoadFrameSettings(&s);
  EXPECT_FALSE(g_bPasswordSet);
  EXPECT_FALSE(s.HasRecordPassword());
}

// Saves the settings of the home args[0] with files limited to a few bytes;
// 0 when the save reported the full disk.
SARN_CHILD(SettingsOnAFullDisk) {
  // The fixture doesn't run in this process, so the home and the version are set by hand, before
  // the load touches the registry.
  win32::SetHomeFolder(args.at(0));
  SetVersion(5, 1);
  CMainFrameSettings s;
  s.LoadSettings();
  s.m_nVolume = 7;
  // Comes after LoadSettings, since the load itself creates keys and must still be able to write
  // them. The codes 1, 2 and 3 tell a missing limit, a save that claimed success and a wrong error
  // apart.
  if (!sarn::test::LimitFileSize(16)) return 1;
  // Clears an error left by earlier calls, so that ERROR_DISK_FULL can come only from the save.
  SetLastError(0);
  if (s.SaveSettings()) return 2;
  return GetLastError() == ERROR_DISK_FULL ? 0 : 3;
}

// Gives the file's bytes unchanged, and an empty text when the file can't be opened.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(SettingsTest, SaveOnAFullDiskReportsItAndKeepsTheStoredSettings) {
  SeedDword(HKEY_CURRENT_USER, kKey, "Volume", 20);
  CMainFrameSettings().LoadSettings();  // makes the keys it reads, as the child's load would
  const std::string hive = win32::RegistryHivePath(HKEY_CURRENT_USER);
  const std::string before = FileText(hive);
  // Proves that the path leads to the real hive. With a wrong path both reads would be empty and
  // the comparison below would pass for nothing.
  ASSERT_NE(before.find("Volume"), std::string::npos);
  EXPECT_EQ(sarn::test::RunChild("SettingsOnAFullDisk", {home_.Path()}), 0);
  // Byte for byte the same, so the failed save neither cut the file short nor left half of the new
  // values in it.
  EXPECT_EQ(FileText(hive), before);

  CMainFrameSettings s;  // and with room on the disk the same save succeeds
  s.LoadSettings();
  s.m_nVolume = 7;
  EXPECT_TRUE(s.SaveSettings());
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, kKey, "Volume"), "#7");
}

}  // namespace
