/*
 * Moves the application's settings between the members of CMainFrameSettings and the registry. The
 * constructor fills in defaults, LoadSettings overwrites those for which a stored value can be
 * read, and SaveSettings writes the current members back. Plain integers run through shared tables
 * of name and member, so one row serves both directions, while flags, paths, window positions and
 * number tables are converted by hand next to those table calls. Most values sit under one key in
 * HKEY_LOCAL_MACHINE and the decoder's own under HKEY_CURRENT_USER. Setting the record password
 * changes the member in memory, and it reaches the registry with the next SaveSettings.
 */
#include "app/MainFrameSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/PasswordStore.h"
#include "app/RegistryKey.h"
#include "win32/path.h"

namespace {

using M = CMainFrameSettings;

// A REG_DWORD value kept in an int member as it stands. The registry matches
// names without regard to case, so a value read under one spelling and
// written under another is one value.
struct DwordValue {
  const char* readName;
  // May differ from readName in letter case and nothing else, as in "Enable Capture picture" and
  // "Enable Capture Picture". Any other difference would make saving write one value and loading
  // read another.
  const char* writeName;
  // A pointer to member rather than an address, so the tables can be constant and are applied to
  // whichever object is passed in, as frame->*member.
  int M::*member;
};

// In the order LoadSettings reads them; the special values are handled apart.
const DwordValue kLoadedFirst[] = {
    {"EasyWizardSatellite", "EasyWizardSatellite", &M::m_nEasyWizardSatellite},
    {"WizardCable", "WizardCable", &M::m_nWizardCable},
    {"WizardScanDigital", "WizardScanDigital", &M::m_nWizardScanDigital},
    {"WizardScanAnalog", "WizardScanAnalog", &M::m_nWizardScanAnalog},
    {"WizardOpenCable", "WizardOpenCable", &M::m_nWizardOpenCable},
    {"WizardCableLCN", "WizardCableLCN", &M::m_nWizardCableLcn},
    {"ScanOpenCByCoun", "ScanOpenCByCoun", &M::m_nScanOpenCByCountry},
    {"ScanOpenCFreMin", "ScanOpenCFreMin", &M::m_nScanOpenCFreMin},
    {"ScanOpenCFreMax", "ScanOpenCFreMax", &M::m_nScanOpenCFreMax},
    {"ScanOpenCQAMSize", "ScanOpenCQAMSize", &M::m_nScanOpenCQamSize},
    {"PlayAnaproPos", "PlayAnaproPos", &M::m_nPlayAnaproPos},
    {"RepeatPlay", "RepeatPlay", &M::m_nRepeatPlay},
    {"PowerMgr", "PowerMgr", &M::m_nPowerMgr},
    {"AnalogTVInput", "AnalogTVInput", &M::m_nAnalogTvInput},
    {"AVVideoStandard", "AVVideoStandard", &M::m_nAvVideoStandard},
    {"SVedio Standard Value", "SVedio Standard Value", &M::m_nSVideoStandardValue},
    {"AVAudioInput", "AVAudioInput", &M::m_nAvAudioInput},
    {"AVAudioSelect", "AVAudioSelect", &M::m_nAvAudioSelect},
    {"Analog TV Standard", "Analog TV Standard", &M::m_nAnalogTvStandard},
    {"AnaAudioInputType", "AnaAudioInputType", &M::m_nAnaAudioInputType},
    {"DTTSelectCountry", "DTTSelectCountry", &M::m_nDttSelectCountry},
    {"Analog Record Quality", "Analog Record Quality", &M::m_nAnalogRecordQuality},
    {"EPG Style", "EPG Style", &M::m_nEpgStyle},
    {"Play Start", "Play Start", &M::m_nPlayStart},
    {"Top Most", "Top Most", &M::m_nTopMost},
    {"Show Panel", "Show Panel", &M::m_nShowPanel},
    {"Show Panel_FullScreen", "Show Panel_FullScreen", &M::m_nShowPanelFullScreen},
    {"Enable Capture picture", "Enable Capture Picture", &M::m_nEnableCapturePicture},
    {"Enable Teletext", "Enable Teletext", &M::m_nEnableTeletext},
    {"Volume", "Volume", &M::m_nVolume},
    {"AtuFrequent", "AtuFrequent", &M::m_nAtuFrequent},
    {"AtuBandWidth", "AtuBandWidth", &M::m_nAtuBandWidth},
    {"AppPriority", "AppPriority", &M::m_nAppPriority},
    {"RecordToHD", "RecordToHD", &M::m_nRecordToHD},
    {"RemoteControlDelay", "RemoteControlDelay", &M::m_nRemoteControlDelay},
    {"LcnSelect", "LcnSelect", &M::m_nLcnSelect},
    {"RecFavListAscend", "RecFavListAscend", &M::m_nRecFavListAscend},
    {"Motor Limit", "Motor Limit", &M::m_nMotorLimit},
    {"AnaRecCountryIndex", "AnaRecCountryIndex", &M::m_nAnaRecCountryIndex},
    {"AnaScanChannelNum", "AnaScanChannelNum", &M::m_nAnaScanChannelNum},
    {"SaveCountryCode", "SaveCountryCode", &M::m_nSaveCountryCode},
    {"TerRecCountryIndex", "TerRecCountryIndex", &M::m_nTerRecCountryIndex},
    {"Turning Step", "Turning Step", &M::m_nTurningStep},
    {"DAYLIGHTZONEINFO", "DAYLIGHTZONEINFO", &M::m_nDaylightZoneInfo},
    {"NewEPGOrder", "NewEPGOrder", &M::m_nNewEpgOrder},
    {"NewEpgAscend", "NewEpgAscend", &M::m_nNewEpgAscend},
    {"Auto TimeShift", "Auto TimeShift", &M::m_nAutoTimeShift},
    {"Ana Answer", "Ana Answer", &M::m_nAnaAnswer},
    {"Ana Holdpage", "Ana Holdpage", &M::m_nAnaHoldpage},
    {"Ana Opaque", "Ana Opaque", &M::m_nAnaOpaque},
    {"Aspect Radio", "Aspect Radio", &M::m_nAspectRatio},
    {"FullScreen Ratio", "FullScreen Ratio", &M::m_nFullScreenRatio},
    {"SelectWeakSignal", "SelectWeakSignal", &M::m_nSelectWeakSignal},
    {"Teletext Language", "Teletext Language", &M::m_nTeletextLanguage},
    {"Preview AutoScroll", "Preview AutoScroll", &M::m_nPreviewAutoScroll},
    {"BroadcastMode", "BroadcastMode", &M::m_nBroadcastMode},
};

// Holds DecoderType, so LoadSettings has to read this table before it decides whether the separate
// video and audio decoder keys apply.
const DwordValue kLoadedLater[] = {
    {"Multi Capture Time", "Multi Capture Time", &M::m_nMultiCaptureTime},
    {"Enable Multi Capture", "Enable Multi Capture", &M::m_nEnableMultiCapture},
    {"MultiCapture Number", "MultiCapture Number", &M::m_nMultiCaptureNumber},
    {"Brightness", "Brightness", &M::m_nBrightness},
    {"ColorBlue", "ColorBlue", &M::m_nColorBlue},
    {"ColorRed", "ColorRed", &M::m_nColorRed},
    {"Contrast", "Contrast", &M::m_nContrast},
    {"Saturation", "Saturation", &M::m_nSaturation},
    {"AnaBrightness", "AnaBrightness", &M::m_nAnaBrightness},
    {"AnaColorBlue", "AnaColorBlue", &M::m_nAnaColorBlue},
    {"AnaColorRed", "AnaColorRed", &M::m_nAnaColorRed},
    {"AnaContrast", "AnaContrast", &M::m_nAnaContrast},
    {"AnaSaturation", "AnaSaturation", &M::m_nAnaSaturation},
    {"AnaSharpness", "AnaSharpness", &M::m_nAnaSharpness},
    {"DecoderType", "DecoderType", &M::m_nDecoderType},
};

const DwordValue kAudioCardAndFm[] = {
    {"FMAudioSelect", "FMAudioSelect", &M::m_nFmAudioSelect},
    {"FM Audio Card ID", "FM Audio Card ID", &M::m_nFmAudioCardId},
    {"AV Audio Card ID", "AV Audio Card ID", &M::m_nAvAudioCardId},
    {"WizardAudioCard", "WizardAudioCard", &M::m_nWizardAudioCard},
    {"ANALOG Audio Card ID", "ANALOG Audio Card ID", &M::m_nAnalogAudioCardId},
    {"FM TunerStep Select", "FM TunerStep Select", &M::m_nFmTunerStepSelect},
    {"FM Sensitivity", "FM Sensitivity", &M::m_nFmSensitivity},
};

// LoadSettings turns a 0 in Ascend or AscendTimes into 1 right after this table is read. Moving
// either row to a table read later would let the 0 through.
const DwordValue kLoadedLast[] = {
    {"Sort Order", "Sort Order", &M::m_nSortOrder},
    {"AscendTimes", "AscendTimes", &M::m_nAscendTimes},
    {"Ascend", "Ascend", &M::m_nAscend},
    {"Max TimeShift Span", "Max TimeShift Span", &M::m_nMaxTimeShiftSpan},
    {"EPG Time Zone", "EPG Time Zone", &M::m_nEpgTimeZone},
    {"DAYLIGHTSAVINGTIME", "DAYLIGHTSAVINGTime", &M::m_nDaylightSavingTime},
    {"DAYLIGHTSAVING", "DAYLIGHTSAVING", &M::m_nDaylightSaving},
    {"MarkVideo", "MarkVideo", &M::m_nMarkVideo},
    {"ShowSubtitle", "ShowSubtitle", &M::m_nShowSubtitle},
    {"FullMode", "FullMode", &M::m_nFullMode},
    {"MuteMinimize", "MuteMinimize", &M::m_nMuteMinimize},
    {"TMainFre", "TMainFre", &M::m_nTMainFre},
    {"TLCN", "TLCN", &M::m_nTLcn},
    {"ShowProgramInfo", "ShowProgramInfo", &M::m_nShowProgramInfo},
    {"ShowProgramInfoTime", "ShowProgramInfoTime", &M::m_nShowProgramInfoTime},
    {"RecSetTime", "RecSetTime", &M::m_nRecSetTime},
    {"RecSetLen", "RecSetLen", &M::m_nRecSetLen},
    {"NativeFormat", "NativeFormat", &M::m_nNativeFormat},
    {"StrengthLimit", "StrengthLimit", &M::m_nStrengthLimit},
    {"QualityLimit", "QualityLimit", &M::m_nQualityLimit},
};

// Devices with a fixed name. The numbered names "Sat0 Device" to "Sat4 Device" are built in a loop
// in both LoadSettings and SaveSettings.
const DwordValue kDevices[] = {
    {"AV Device", "AV Device", &M::m_nAvDevice},
    {"Ana Device", "Ana Device", &M::m_nAnaDevice},
    {"Cab Device", "Cab Device", &M::m_nCabDevice},
    {"OpenC Device", "OpenC Device", &M::m_nOpenCDevice},
    {"Wizard Device", "Wizard Device", &M::m_nWizardDevice},
    {"FM Device", "FM Device", &M::m_nFmDevice},
    {"Sat Device", "Sat Device", &M::m_nSatDevice},
    {"Ter Device", "Ter Device", &M::m_nTerDevice},
    {"CI Device", "CI Device", &M::m_nCiDevice},
};

// Text counterpart of DwordValue. One name is enough because reading and writing use the same
// spelling.
struct StringValue {
  const char* name;
  CString M::*member;
};

// These numbers stay text from end to end: the constructor sets them as strings, and they are read
// and written without conversion, so a decimal such as "11.9" comes back exactly as it was.
const StringValue kMotorStrings[] = {
    {"Motor Longitude", &M::m_strMotorLongitude},
    {"Motor Latitude", &M::m_strMotorLatitude},
    {"Motor Degree", &M::m_strMotorDegree},
    {"Motor Elevation", &M::m_strMotorElevation},
};

// Copied by the byte size of m_nPipRatio, so both arrays must keep the same shape. The 4 * 8 in
// LoadSettings and SaveSettings has to follow any change of it.
const int kDefaultPipRatio[4][8] = {
    {0, 3, 0, 3, 1, 3, 1, 3}, {2, 3, 0, 3, 1, 3, 1, 3}, {0, 3, 2, 3, 1, 3, 1, 3}, {2, 3, 2, 3, 1, 3, 1, 3}};

const char* const kInitialClassNames[kProgramClassCount] = {
    "News", "Sports", "Movie", "Music", "Business", "Drama", "Variety", "Education", "Adult", "Nature", "Politics", "Vogue"};

const int kDefaultProgramColumnWidth[kProgramColumnCount] = {30, 50, 50, 100, 50, 200, 100, 100, 50, 50, 50, 50,
                                                               50, 50, 100, 60, 40, 80, 200, 100, 100, 200, 50, 50};

// A value that can't be read leaves its member alone, which is how the constructor's defaults
// survive on a machine with no stored settings.
void ReadDwords(CRegistryKey& key, M* frame, const DwordValue* values, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    DWORD v;
    // The DWORD is reinterpreted as signed, so a stored 0xFFFFFFFF becomes -1. WriteDwords casts
    // the other way, and negative settings survive the round trip.
    if (key.ReadDword(values[i].readName, &v) == ERROR_SUCCESS) frame->*values[i].member = static_cast<int>(v);
  }
}

// Results are not looked at here. WriteDword is virtual, so when SaveSettings passes a CSavingKey,
// a failed write is still recorded there.
void WriteDwords(CRegistryKey& key, const M* frame, const DwordValue* values, size_t n) {
  for (size_t i = 0; i < n; ++i) key.WriteDword(values[i].writeName, static_cast<DWORD>(frame->*values[i].member));
}

// Takes the row count from the array type, so a row can be added to a table without touching a
// count. The four-argument overload does the work.
template <size_t N>
void ReadDwords(CRegistryKey& key, M* frame, const DwordValue (&values)[N]) {
  ReadDwords(key, frame, values, N);
}
template <size_t N>
void WriteDwords(CRegistryKey& key, const M* frame, const DwordValue (&values)[N]) {
  WriteDwords(key, frame, values, N);
}

// Tells the caller whether a value was there, so that a conversion such as v == 1 runs on a value
// really read. On failure *out keeps what it held.
bool ReadDword(CRegistryKey& key, const char* name, int* out) {
  DWORD v;
  if (key.ReadDword(name, &v) != ERROR_SUCCESS) return false;
  *out = static_cast<int>(v);
  return true;
}

// The output changes only after a successful read. An empty text that is read successfully does
// replace the default, so a caller that can't use an empty string must test for it, as
// LoadSettings does for the capture path.
bool ReadString(CRegistryKey& key, const char* name, CString* out) {
  char buf[kRegistryStringSize];
  if (key.ReadString(name, buf) != ERROR_SUCCESS) return false;
  *out = buf;
  return true;
}

// One decimal integer kept as a string ("Sat Degree %d", "Last Sat Degree").
void ReadDegree(CRegistryKey& key, const char* name, int* out) {
  CString text;
  // Missing or empty text keeps the default. Other text goes through atoi, so "-81" gives -81 and
  // text that does not start with a number gives 0.
  if (ReadString(key, name, &text) && !text.IsEmpty()) *out = std::atoi(text);
}

// A key that keeps the first failure of its opens, writes and closes (a close
// saves the hive), so one answer covers a whole save.
class CSavingKey : public CRegistryKey {
 public:
  // The failure slot belongs to the caller and must outlive the key. It has to start as
  // ERROR_SUCCESS, because Keep stores nothing once it holds an error.
  explicit CSavingKey(LONG* failure) : failure_(failure) {}
  LONG Open(HKEY root, LPCSTR subKey, REGSAM access) override { return Keep(CRegistryKey::Open(root, subKey, access)); }
  // Close the key explicitly when its result matters. A virtual call made from a base class
  // destructor does not reach this override, so a failure there would go unrecorded.
  LONG Close() override { return Keep(CRegistryKey::Close()); }
  LONG WriteString(LPCSTR name, LPCSTR text) override { return Keep(CRegistryKey::WriteString(name, text)); }
  LONG WriteDword(LPCSTR name, DWORD value) override { return Keep(CRegistryKey::WriteDword(name, value)); }

 private:
  // Passes the result on unchanged and notes only the first error. Results of 0, 5, 0 and 87 leave
  // 5 in the slot, and later successes do not clear it.
  LONG Keep(LONG result) {
    if (result != ERROR_SUCCESS && *failure_ == ERROR_SUCCESS) *failure_ = result;
    return result;
  }
  LONG* failure_;
};

// Writes the integer as text because ReadDegree reads a string value; a DWORD here would not match
// it.
void WriteDegree(CRegistryKey& key, const char* name, int value) {
  CString text;
  text.Format("%d", value);
  key.WriteString(name, text);
}

// Comma-separated integers into a table, row by row. A part without a comma
// after it is converted and stays unconsumed, so it fills the rest.
void ParseTable(const char* text, int* cells, int count) {
  // With "1,2,7" and five cells, the cells become 1, 2, 7, 7, 7. With "1,2," the text ends after
  // the second comma, so the loop stops and the remaining three cells keep their earlier values.
  const char* p = text;
  for (int i = 0; i < count && *p; ++i) {
    cells[i] = std::atoi(p);
    const char* comma = std::strchr(p, ',');
    // An empty part stops the advance: p stays on its comma, atoi yields 0, and the rest of the
    // table becomes 0. "4,,9" therefore gives 4 followed by zeros.
    if (comma && comma != p) p = comma + 1;
  }
}

// Writes the form ParseTable reads: 0, 3, 1 becomes "0,3,1". Reading it back with the same count
// restores every cell.
CString FormatTable(const int* cells, int count) {
  CString text;
  for (int i = 0; i < count; ++i) text.AppendFormat("%d,", cells[i]);
  // Removes the comma after the last number. The test keeps a table of no cells from asking for
  // position -1.
  if (!text.IsEmpty()) text.Delete(text.GetLength() - 1);
  return text;
}

}  // namespace

// These values stay in force for whatever LoadSettings cannot read. The install path starts as the
// current directory, so the file locations built from it later have a base even without a stored
// PATH.
CMainFrameSettings::CMainFrameSettings()
    : m_strInstallPath(win32::CurrentDirectory()),
      m_strSkin("default"),
      m_strMotorLongitude("11.9"),
      m_strMotorLatitude("45.0"),
      m_strMotorDegree("-8.1"),
      m_strMotorElevation("38.2") {
  for (int& d : m_nSatDegree) d = -81;
  std::memcpy(m_nPipRatio, kDefaultPipRatio, sizeof m_nPipRatio);
  for (auto& row : m_nDeviceSignal)
    for (int& cell : row) cell = 100;
  std::memcpy(m_nProgramColumnWidth, kDefaultProgramColumnWidth, sizeof m_nProgramColumnWidth);
  for (int i = 0; i < kProgramClassCount; ++i) m_strProgramClass[i] = kInitialClassNames[i];
}

// The order matters in places: the install path comes first because default file names are built
// from it, and the decoder type must be known before the decoder section at the end.
void CMainFrameSettings::LoadSettings() {
  CRegistryKey key;
  key.Open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ);

  ReadString(key, "PATH", &m_strInstallPath);
  // Later formats add their own backslash, so one at the end is dropped: "C:\TV\" becomes "C:\TV",
  // which gives "C:\TV\List\default.lst". The test for empty must come first, as the last index of
  // an empty string is -1.
  if (!m_strInstallPath.IsEmpty() && m_strInstallPath[m_strInstallPath.GetLength() - 1] == '\\')
    m_strInstallPath.Delete(m_strInstallPath.GetLength() - 1);

  int v;
  // Only exactly 1 counts as true; a stored 2 reads as false. When the value is missing, the flag
  // keeps its default.
  if (ReadDword(key, "ProListAscend", &v)) m_bProListAscending = v == 1;
  if (ReadDword(key, "DisEqCPosition", &v)) m_bDiseqcPositioner = v == 1;
  if (ReadDword(key, "HaveRecPassW", &v)) m_bRecPasswordOn = v == 1;
  // Stored one higher than the index in memory, so 0 in the registry means -1 here and 1 means
  // index 0. SaveSettings adds the 1 back.
  if (ReadDword(key, "SelectBurnDevice", &v)) m_nBurnDeviceIndex = v - 1;

  ReadDwords(key, this, kLoadedFirst);
  ReadString(key, "Language", &m_strLanguage);
  ReadString(key, "SKIN", &m_strSkin);
  ReadString(key, "PlayWindowPos", &m_strPlayWindowPos);
  ReadString(key, "PanelPos", &m_strPanelPos);
  ReadString(key, "LastChannel", &m_strLastChannel);
  for (const StringValue& s : kMotorStrings) ReadString(key, s.name, &(this->*s.member));
  for (int i = 0; i < kSatDegreeCount; ++i) {
    CString name;
    name.Format("Sat Degree %d", i);
    ReadDegree(key, name, &m_nSatDegree[i]);
  }
  ReadDegree(key, "Last Sat Degree", &m_nLastSatDegree);
  ReadDword(key, "FirstRun", &m_nFirstRun);
  // The panel's copy follows only when a position was actually read; otherwise both members keep
  // their own defaults.
  if (ReadDword(key, "Program Position", &m_nProgramPosition)) m_nPanelProgramPosition = m_nProgramPosition;

  // The default goes into the member first, and the read below replaces it if a name is stored.
  // This must run after the install path has been read and trimmed.
  m_strLatestOpenFile.Format("%s\\List\\default.lst", m_strInstallPath);
  m_strFavoriteListFile.Format("%s\\%s\\Temp.lst", m_strInstallPath, "Favorite List");
  ReadString(key, "Latest Open File Name", &m_strLatestOpenFile);
  ReadString(key, "Favorite List File Name", &m_strFavoriteListFile);
  m_strRecordDirectory.Format("%s\\Gallery", m_strInstallPath);
  ReadString(key, "Record Directory", &m_strRecordDirectory);
  ReadString(key, "SaveRecFileName", &m_strSaveRecFileName);
  ReadString(key, "Version Information", &m_strVersionInfo);
  ReadString(key, "Capture Path", &m_strCapturePath);
  // Tests the result rather than the read, so a stored empty path gets the default as well. Unlike
  // the record directory, this default ends in a backslash.
  if (m_strCapturePath.IsEmpty()) m_strCapturePath = m_strInstallPath + "\\Capture\\";

  ReadDwords(key, this, kLoadedLater);
  // The default is 1, so a stored 0 does not take effect at start.
  if (m_nOsd == 0) ReadDword(key, "OSD", &m_nOsd);
  ReadDwords(key, this, kAudioCardAndFm);
  ReadDwords(key, this, kLoadedLast);
  ReadDword(key, "SetBurnWay", &m_nSetBurnWay);
  if (m_nAscendTimes == 0) m_nAscendTimes = 1;
  if (m_nAscend == 0) m_nAscend = 1;

  CString password;
  // Kept in its stored form, without any conversion at load. SaveSettings passes it through
  // ProtectStoredPassword before writing it.
  if (ReadString(key, "PassWord", &password)) m_strPasswordStored = TrimSpaces(password);

  ReadDwords(key, this, kDevices);
  for (int i = 0; i < 5; ++i) {
    CString name;
    name.Format("Sat%d Device", i);
    ReadDword(key, name, &m_nSatNDevice[i]);
  }
  CString table;
  // The table is parsed as one run of 32 cells, row after row, so cell [1][0] is the ninth number.
  // The shared string is parsed only after a successful read, so the text of one table can't end
  // up in the other.
  if (ReadString(key, "PIP Radio", &table)) ParseTable(table, &m_nPipRatio[0][0], 4 * 8);
  if (ReadString(key, "Device Signal", &table)) ParseTable(table, &m_nDeviceSignal[0][0], 4 * 2);
  key.Close();

  CRegistryKey decoder;
  decoder.Open(HKEY_CURRENT_USER, kDecoderKey, KEY_READ);
  ReadDword(decoder, "UIUseHVA", &m_nUiUseHva);
  decoder.Close();
  decoder.Open(HKEY_CURRENT_USER, kDecoderKey, KEY_READ);
  ReadDword(decoder, "DTVForceDecode", &m_nDtvForceDecode);
  ReadDword(decoder, "DTVFDPercentage", &m_nDtvFdPercentage);
  ReadDword(decoder, "AC3PT", &m_nAc3PassThrough);
  ReadDword(decoder, "MaxCPUPlayBack", &m_nMaxCpuPlayBack);
  ReadDword(decoder, "AutoClose", &m_nAutoClose);
  decoder.Close();

  // For decoder type 2 the separate video and audio keys override what was just read from the
  // general decoder key, so this block has to stay after it.
  if (m_nDecoderType == 2) {
    if (decoder.Open(HKEY_CURRENT_USER, kDecoderVideoKey, KEY_READ) == ERROR_SUCCESS)
      ReadDword(decoder, "UIUseHVA", &m_nUiUseHva);
    decoder.Close();
    if (decoder.Open(HKEY_CURRENT_USER, kDecoderAudioKey, KEY_READ) == ERROR_SUCCESS) {
      int mode = 0;
      // Once the audio key opens, the earlier AC3PT value no longer counts: 4 gives 1, and any
      // other or missing mode gives 0. If the key does not open, the earlier value stays.
      m_nAc3PassThrough = ReadDword(decoder, "AuDsInterface", &mode) && mode == 4 ? 1 : 0;
    }
    decoder.Close();
  }
}

// Carries on after a failed write, so one bad value does not keep the others from being stored.
// The return value is FALSE if any recorded step failed, and the last error then holds the first
// failure.
BOOL CMainFrameSettings::SaveSettings() {
  LONG failure = ERROR_SUCCESS;
  CSavingKey key(&failure);
  key.Open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_WRITE);

  key.WriteDword("ProListAscend", m_bProListAscending ? 1 : 0);
  key.WriteDword("HaveRecPassW", m_bRecPasswordOn ? 1 : 0);
  key.WriteDword("VMR9RendType", static_cast<DWORD>(m_nVmr9RendType));
  // Shifts the index up by one to match LoadSettings: no selection, -1, is stored as 0, and index
  // 2 as 3.
  key.WriteDword("SelectBurnDevice", static_cast<DWORD>(m_nBurnDeviceIndex + 1));
  key.WriteDword("DisEqCPosition", m_bDiseqcPositioner ? 1 : 0);

  WriteDwords(key, this, kLoadedFirst);
  key.WriteString("PATH", m_strInstallPath);
  key.WriteString("Language", m_strLanguage);
  key.WriteString("SKIN", m_strSkin);
  key.WriteString("Favorite List File Name", m_strFavoriteListFile);
  key.WriteString("Latest Open File Name", m_strLatestOpenFile);
  key.WriteString("LastChannel", m_strLastChannel);
  // Writes 0 whatever m_nFirstRun holds, so the next start reads 0 while the member keeps its
  // value for the current run.
  key.WriteDword("FirstRun", 0);

  FrameWindowState windows = QueryWindowState();
  // A maximised window keeps the rectangle saved earlier and just gets flag 1, since storing its
  // present rectangle would lose the normal size. A minimised or absent window changes nothing,
  // and the old text is written again.
  if (windows.hasMainWindow && windows.maximised) {
    RECT rc{};
    int flag = 0;
    ParseWindowRect(m_strPlayWindowPos, &rc, &flag);
    m_strPlayWindowPos = FormatWindowRect(rc, 1);
  } else if (windows.hasMainWindow && !windows.minimised) {
    m_strPlayWindowPos = FormatWindowRect(windows.mainRect, 0);
  }
  key.WriteString("PlayWindowPos", m_strPlayWindowPos);
  key.WriteString("EpgWindowPos", FormatWindowRect(m_rcEpgWindow, m_bEpgWindowShown ? 1 : 0));
  // Without a panel the rectangle stays all zero, and that replaces the earlier panel position in
  // both the member and the registry.
  RECT panel{};
  if (windows.hasPanel) panel = windows.panelRect;
  m_strPanelPos = FormatWindowRect(panel, 0);
  key.WriteString("PanelPos", m_strPanelPos);

  for (const StringValue& s : kMotorStrings) key.WriteString(s.name, this->*s.member);
  for (int i = 0; i < kSatDegreeCount; ++i) {
    CString name;
    name.Format("Sat Degree %d", i);
    WriteDegree(key, name, m_nSatDegree[i]);
  }
  WriteDegree(key, "Last Sat Degree", m_nLastSatDegree);
  key.WriteDword("Program Position", static_cast<DWORD>(m_nProgramPosition));
  key.WriteString("Record Directory", m_strRecordDirectory);
  key.WriteString("Capture Path", m_strCapturePath);
  key.WriteString("SaveRecFileName", m_strSaveRecFileName);
  WriteDwords(key, this, kLoadedLater);
  key.WriteDword("OSD", static_cast<DWORD>(m_nOsd));
  WriteDwords(key, this, kAudioCardAndFm);
  WriteDwords(key, this, kLoadedLast);

  // Must run before PassWord is written below. The result also goes back into the member, so
  // memory and registry hold the same form.
  m_strPasswordStored = ProtectStoredPassword(TrimSpaces(m_strPasswordStored));
  WriteDwords(key, this, kDevices);
  for (int i = 0; i < 5; ++i) {
    CString name;
    name.Format("Sat%d Device", i);
    key.WriteDword(name, static_cast<DWORD>(m_nSatNDevice[i]));
  }
  key.WriteString("PassWord", m_strPasswordStored);
  key.WriteString("PIP Radio", FormatTable(&m_nPipRatio[0][0], 4 * 8));
  key.WriteString("Device Signal", FormatTable(&m_nDeviceSignal[0][0], 4 * 2));
  key.Close();

  // Shares the failure slot with the first key, so an error in either hive decides the result, and
  // an earlier one from the main settings is not overwritten.
  CSavingKey decoder(&failure);
  decoder.Open(HKEY_CURRENT_USER, kDecoderKey, KEY_WRITE);
  decoder.WriteDword("UIUseHVA", static_cast<DWORD>(m_nUiUseHva));
  decoder.Close();
  decoder.Open(HKEY_CURRENT_USER, kDecoderKey, KEY_WRITE);
  decoder.WriteDword("DTVForceDecode", static_cast<DWORD>(m_nDtvForceDecode));
  decoder.WriteDword("DTVFDPercentage", static_cast<DWORD>(m_nDtvFdPercentage));
  decoder.WriteDword("AC3PT", static_cast<DWORD>(m_nAc3PassThrough));
  decoder.WriteDword("MaxCPUPlayBack", static_cast<DWORD>(m_nMaxCpuPlayBack));
  decoder.WriteDword("AutoClose", static_cast<DWORD>(m_nAutoClose));
  decoder.Close();

  if (m_nDecoderType == 2) {
    decoder.Open(HKEY_CURRENT_USER, kDecoderVideoKey, KEY_WRITE);
    decoder.WriteDword("UIUseHVA", static_cast<DWORD>(m_nUiUseHva));
    decoder.Close();
    decoder.Open(HKEY_CURRENT_USER, kDecoderAudioKey, KEY_WRITE);
    // Stores 4 for on and 8 for off. LoadSettings tests for 4, so 8 comes back as 0; a change to
    // one side needs the same change on the other.
    decoder.WriteDword("AuDsInterface", m_nAc3PassThrough != 0 ? 4 : 8);
    decoder.Close();
    ApplyAc3Output(m_nAc3PassThrough);
  }
  // Set last, because system calls made before this point could replace the error code. After a
  // complete save it is ERROR_SUCCESS.
  SetLastError(static_cast<DWORD>(failure));
  return failure == ERROR_SUCCESS;
}

// Hands the stored form to CheckPassword along with the typed text, so callers never need to
// handle the stored form themselves.
bool CMainFrameSettings::CheckRecordPassword(const char* typed) const {
  return CheckPassword(m_strPasswordStored, typed);
}

// Returns false only when hashing yields nothing. Call SaveSettings afterwards to make the change
// last beyond this run.
bool CMainFrameSettings::SetRecordPassword(const char* password) {
  CString text(password);
  TrimSpaces(text);
  // An empty password is a valid request: it clears the stored one and reports success without
  // hashing.
  if (text.IsEmpty()) {
    m_strPasswordStored.Empty();
    return true;
  }
  CString hashed = HashPassword(text);
  // Leaves before the member is assigned, so the previous password stays in force when hashing
  // fails.
  if (hashed.IsEmpty()) return false;
  m_strPasswordStored = hashed;
  return true;
}
