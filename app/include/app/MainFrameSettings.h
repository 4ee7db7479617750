// The main frame's settings: the registry values under
// HKEY_LOCAL_MACHINE "Software\Zolta\Sarnovite" (LoadSettings / SaveSettings)
// and the three ini files of the install folder (ExchangeIniSettings,
// ExchangeProgramClasses). CMainFrame inherits these members; the pages read
// and change them, and only this class moves them to and from storage.
#pragma once

#include "files/ProductRegistry.h"
#include "mfc/cstring.h"
#include "win32/types.h"

constexpr const char* kSettingsKey = kProductKey;
constexpr char kDecoderKey[] = "Software\\Cyberlink\\powerDTV";
constexpr char kDecoderVideoKey[] = "Software\\Cyberlink\\Common\\CLVSD";
constexpr char kDecoderAudioKey[] = "Software\\Cyberlink\\Common\\CLAUD";

// The value of a setting that was never chosen.
constexpr int kNotChosen = 999;

constexpr int kProgramClassCount = 12;
constexpr int kProgramColumnCount = 24;
constexpr int kScheduleColumnCount = 7;
constexpr int kSatDegreeCount = 5;

// One LNB of a satellite panel in the page-settings file.
struct SatelliteLnbSetting {
  CString satellite;  // "Sat.." / "SatName"
  CString lnb;        // "LNB.." / "LNBType"
  int power = 0;
  int frequency1 = 0;
  int frequency2 = 0;
};

// Where the frame's windows are; answered by the frame once it has windows.
struct FrameWindowState {
  bool hasMainWindow = false;
  bool maximised = false;
  bool minimised = false;
  RECT mainRect{};           // the window rectangle when neither maximised nor minimised
  bool hasPanel = false;
  RECT panelRect{};          // the control panel's window rectangle
};

class CMainFrameSettings {
 public:
  CMainFrameSettings();
  virtual ~CMainFrameSettings() = default;

  // Reads every registry value into the members; a missing value keeps its default.
  void LoadSettings();
  // Writes every registry value from the members, all of them even after a
  // failure; FALSE with GetLastError (the first failure) when an open, a write
  // or the save of the registry failed.
  BOOL SaveSettings();
  // 0 loads the page-settings and wizard ini files into the members, 1 saves
  // them; a save that cannot write a file answers FALSE with GetLastError.
  BOOL ExchangeIniSettings(int save);
  // 0 loads the twelve programme class names, 1 saves them (FALSE as above).
  BOOL ExchangeProgramClasses(int save);
  // Removes leading and trailing spaces (not tabs) from text in place; a copy of the result.
  static CString TrimSpaces(CString& text);

  // The password check of the password dialogs (stored form or an earlier clear one).
  bool CheckRecordPassword(const char* typed) const;
  // Sets a new password (trimmed; blank clears it) in its stored form; false
  // (the old one kept) when it cannot be hashed.
  bool SetRecordPassword(const char* password);
  // True when a password is stored.
  bool HasRecordPassword() const { return !m_strPasswordStored.IsEmpty(); }

  // "PlayWindowPos"/"PanelPos"/"EpgWindowPos" text: top, bottom, left, right, flag.
  static CString FormatWindowRect(const RECT& rc, int flag);
  // Reads such a text into a zeroed rectangle and flag; FALSE unless each of
  // four commas follows some text. The flag is the number after the fourth.
  static BOOL ParseWindowRect(const char* text, RECT* rc, int* flag);

 protected:
  // Window placement for SaveSettings; no windows until the frame overrides it.
  virtual FrameWindowState QueryWindowState() const { return {}; }
  // Called by SaveSettings with "AC3PT" when "DecoderType" is 2; the frame
  // passes it to every device.
  virtual void ApplyAc3Output(int /*ac3PassThrough*/) {}

 public:
  // Paths and files.
  CString m_strInstallPath;        // "PATH": install folder without a trailing backslash
  CString m_strLanguage;           // "Language"
  CString m_strSkin;               // "SKIN"
  CString m_strLatestOpenFile;     // "Latest Open File Name"
  CString m_strFavoriteListFile;   // "Favorite List File Name"
  CString m_strRecordDirectory;    // "Record Directory"
  CString m_strCapturePath;        // "Capture Path"
  CString m_strSaveRecFileName;    // "SaveRecFileName"
  CString m_strVersionInfo;        // "Version Information" (read only)
  CString m_strLastChannel;        // "LastChannel"

  // Window and display.
  CString m_strPlayWindowPos;      // "PlayWindowPos"
  CString m_strPanelPos;           // "PanelPos"
  RECT m_rcEpgWindow{};            // "EpgWindowPos" (written only)
  BOOL m_bEpgWindowShown = FALSE;
  int m_nTopMost = 0;              // "Top Most"
  int m_nShowPanel = 1;            // "Show Panel"
  int m_nShowPanelFullScreen = 0;  // "Show Panel_FullScreen"
  int m_nFullMode = 0;             // "FullMode"
  int m_nAspectRatio = 1;          // "Aspect Radio"
  int m_nFullScreenRatio = 0;      // "FullScreen Ratio"
  int m_nOsd = 1;                  // "OSD" (read only while the member is 0)
  int m_nEpgStyle = 0;             // "EPG Style"
  int m_nMuteMinimize = 0;         // "MuteMinimize"
  int m_nMarkVideo = 0;            // "MarkVideo"
  int m_nShowSubtitle = 0;         // "ShowSubtitle"
  int m_nShowProgramInfo = 0;      // "ShowProgramInfo"
  int m_nShowProgramInfoTime = 5;  // "ShowProgramInfoTime"
  int m_nVmr9RendType = 1;         // "VMR9RendType" (written only)
  int m_nProgramPosition = 0;      // "Program Position"
  int m_nPanelProgramPosition = 0; // the channel-list panel's copy of "Program Position"
  int m_nBroadcastMode = 2;        // "BroadcastMode"
  int m_nPreviewAutoScroll = 0;    // "Preview AutoScroll"
  int m_nVolume = 15;              // "Volume" 0..25

  // Start and behaviour.
  int m_nFirstRun = 0;             // "FirstRun": start mode, always written as 0
  int m_nPlayStart = 0;            // "Play Start"
  int m_nAutoTimeShift = 0;        // "Auto TimeShift"
  int m_nAppPriority = 1;          // "AppPriority": 0 high, 1 normal, 2 real-time
  int m_nRemoteControlDelay = 3;   // "RemoteControlDelay"
  int m_nPowerMgr = 0;             // "PowerMgr"
  int m_nMaxTimeShiftSpan = 10;    // "Max TimeShift Span" in minutes
  int m_nRepeatPlay = 0;           // "RepeatPlay"
  int m_nPlayAnaproPos = 0;        // "PlayAnaproPos"
  int m_nEnableTeletext = 1;       // "Enable Teletext"
  int m_nEnableCapturePicture = 0; // "Enable Capture Picture"
  int m_nTeletextLanguage = 0;     // "Teletext Language"
  int m_nSelectWeakSignal = 0;     // "SelectWeakSignal"
  int m_nStrengthLimit = 0;        // "StrengthLimit"
  int m_nQualityLimit = 0;         // "QualityLimit"

  // Sorting.
  BOOL m_bProListAscending = TRUE; // "ProListAscend" = 1
  int m_nRecFavListAscend = 0;     // "RecFavListAscend"
  int m_nSortOrder = 0;            // "Sort Order"
  int m_nNewEpgOrder = 2;          // "NewEPGOrder"
  int m_nNewEpgAscend = 1;         // "NewEpgAscend"
  int m_nAscendTimes = 1;          // "AscendTimes" (0 reads as 1)
  int m_nAscend = 1;               // "Ascend" (0 reads as 1)

  // Time.
  int m_nEpgTimeZone = 0;          // "EPG Time Zone"
  int m_nDaylightSavingTime = 1;   // "DAYLIGHTSAVINGTIME"
  int m_nDaylightSaving = 0;       // "DAYLIGHTSAVING"
  int m_nDaylightZoneInfo = 0;     // "DAYLIGHTZONEINFO"

  // Recording, capture and disc.
  int m_nRecordToHD = 1;           // "RecordToHD"
  int m_nBurnDeviceIndex = 0;      // "SelectBurnDevice" - 1
  int m_nSetBurnWay = 1;           // "SetBurnWay" (read only)
  int m_nRecSetTime = 0;           // "RecSetTime"
  int m_nRecSetLen = 0;            // "RecSetLen"
  int m_nNativeFormat = 2;         // "NativeFormat": snapshot size mode
  int m_nMultiCaptureTime = 10;    // "Multi Capture Time"
  int m_nEnableMultiCapture = 2;   // "Enable Multi Capture"
  int m_nMultiCaptureNumber = 10;  // "MultiCapture Number"
  int m_nAnalogRecordQuality = 1;  // "Analog Record Quality"

  // Password: only the stored form is kept ("PassWord").
  CString m_strPasswordStored;
  BOOL m_bRecPasswordOn = TRUE;    // "HaveRecPassW" = 1

  // Picture.
  int m_nBrightness = 0, m_nColorBlue = 0, m_nColorRed = 0, m_nContrast = 0, m_nSaturation = 0;
  int m_nAnaBrightness = 0, m_nAnaColorBlue = 0, m_nAnaColorRed = 0, m_nAnaContrast = 0, m_nAnaSaturation = 0,
      m_nAnaSharpness = 0;
  int m_nDecoderType = 2;          // "DecoderType"

  // Setup wizard and scans.
  int m_nEasyWizardSatellite = kNotChosen;  // "EasyWizardSatellite"
  int m_nWizardCable = 0;          // "WizardCable"
  int m_nWizardScanDigital = 1;    // "WizardScanDigital"
  int m_nWizardScanAnalog = 1;     // "WizardScanAnalog"
  int m_nWizardOpenCable = 1;      // "WizardOpenCable"
  int m_nWizardCableLcn = 1;       // "WizardCableLCN"
  int m_nScanOpenCByCountry = 0;   // "ScanOpenCByCoun"
  int m_nScanOpenCFreMin = 75000;  // "ScanOpenCFreMin"
  int m_nScanOpenCFreMax = 585000; // "ScanOpenCFreMax"
  int m_nScanOpenCQamSize = 0;     // "ScanOpenCQAMSize"
  int m_nLcnSelect = 0;            // "LcnSelect"
  int m_nTMainFre = kNotChosen;    // "TMainFre"
  int m_nTLcn = kNotChosen;        // "TLCN"
  int m_nAtuFrequent = 530000;     // "AtuFrequent"
  int m_nAtuBandWidth = 8;         // "AtuBandWidth"
  int m_nDttSelectCountry = 1000;  // "DTTSelectCountry"
  int m_nAnaRecCountryIndex = 0;   // "AnaRecCountryIndex"
  int m_nAnaScanChannelNum = 0;    // "AnaScanChannelNum"
  int m_nSaveCountryCode = 0;      // "SaveCountryCode"
  int m_nTerRecCountryIndex = 0;   // "TerRecCountryIndex"
  int m_nTurningStep = 100000;     // "Turning Step"

  // Analog, AV and FM inputs.
  int m_nAnalogTvInput = 1;                 // "AnalogTVInput"
  int m_nAvVideoStandard = kNotChosen;      // "AVVideoStandard"
  int m_nSVideoStandardValue = 0;           // "SVedio Standard Value"
  int m_nAvAudioInput = kNotChosen;         // "AVAudioInput"
  int m_nAvAudioSelect = 4;                 // "AVAudioSelect"
  int m_nFmAudioSelect = kNotChosen;        // "FMAudioSelect"
  int m_nFmAudioCardId = kNotChosen;        // "FM Audio Card ID"
  int m_nAvAudioCardId = 0;                 // "AV Audio Card ID"
  int m_nWizardAudioCard = kNotChosen;      // "WizardAudioCard"
  int m_nAnalogTvStandard = kNotChosen;     // "Analog TV Standard"
  int m_nAnalogAudioCardId = kNotChosen;    // "ANALOG Audio Card ID"
  int m_nAnaAudioInputType = 100;           // "AnaAudioInputType"
  int m_nFmTunerStepSelect = 0;             // "FM TunerStep Select"
  int m_nFmSensitivity = 2;                 // "FM Sensitivity"
  int m_nAnaAnswer = 1;                     // "Ana Answer"
  int m_nAnaHoldpage = 1;                   // "Ana Holdpage"
  int m_nAnaOpaque = 1;                     // "Ana Opaque"

  // Positioner.
  BOOL m_bDiseqcPositioner = FALSE;         // "DisEqCPosition" = 1
  CString m_strMotorLongitude;              // "Motor Longitude"
  CString m_strMotorLatitude;               // "Motor Latitude"
  CString m_strMotorDegree;                 // "Motor Degree"
  CString m_strMotorElevation;              // "Motor Elevation"
  int m_nMotorLimit = 0;                    // "Motor Limit"
  int m_nSatDegree[kSatDegreeCount];        // "Sat Degree %d"
  int m_nLastSatDegree = 0;                 // "Last Sat Degree"

  // Device assignment.
  int m_nAvDevice = 0, m_nAnaDevice = 0, m_nCabDevice = 0, m_nOpenCDevice = 0, m_nWizardDevice = 0,
      m_nFmDevice = 0, m_nSatDevice = 0, m_nTerDevice = 0, m_nCiDevice = 0;
  int m_nSatNDevice[5] = {0, 0, 0, 0, 0};   // "Sat0 Device" .. "Sat4 Device"
  int m_nPipRatio[4][8];                    // "PIP Radio"
  int m_nDeviceSignal[4][2];                // "Device Signal"

  // The other decoder firm's values (HKEY_CURRENT_USER).
  int m_nUiUseHva = 1;             // "UIUseHVA"
  int m_nDtvForceDecode = 0;       // "DTVForceDecode"
  int m_nDtvFdPercentage = 0;      // "DTVFDPercentage"
  int m_nAc3PassThrough = 0;       // "AC3PT"
  int m_nMaxCpuPlayBack = 0;       // "MaxCPUPlayBack"
  int m_nAutoClose = 0;            // "AutoClose": refuse suspend, skip the hibernation countdown

  // Page-settings ini file ("NewPageSetting.ini").
  int m_nSatSwitchMode = 0;                       // [DSTPagePos] RadioPos
  SatelliteLnbSetting m_satNoSwitch;              // [DSTPage0]
  SatelliteLnbSetting m_sat22k[2];                // [DSTPage1] "0", "22"
  SatelliteLnbSetting m_satSimpleDiseqc[2];       // [DSTPage2] "A", "B"
  SatelliteLnbSetting m_satDiseqc10[4];           // [DSTPage3] "A".."D"
  int m_nMotorRadioPos = 0;                       // [DSTPage4] RadioPos
  UINT m_uMotorCurPos = 0;                        // [DSTPage4] MotorCurPos
  SatelliteLnbSetting m_satMotor[5];              // [DSTPage4] "1".."5"
  int m_nCableScanType = 0;                       // [DCT]
  int m_nCableCustomSymbolRateEnable = 0;
  UINT m_uCableCustomSymbolRate = 0, m_uCableFreqFrom = 0, m_uCableFreqTo = 0, m_uCableSymbolRate = 0;
  CString m_strCableStep, m_strCableQamSize;
  int m_nTerScanType = 0;                         // [DTT]
  UINT m_uTerFreqFrom = 0, m_uTerFreqTo = 0;
  CString m_strTerBandWidth, m_strTerStep, m_strTerIq, m_strTerFft, m_strTerNation, m_strTerArea;
  UINT m_uFmStep = 0;                             // [FM] Step, Hz
  UINT m_uFmCurrentFrequency = 0;                 // [FM] CurrentFrequence, Hz
  int m_nRecordToDvdBurn = 0, m_nRecordDrive = 0, m_nRecordFormat = 0;  // [Recording Setup]
  CString m_strDiscVolume;
  UINT m_uProgramNnn = 1;                         // [OtherData] ProgramNNN
  int m_nScheduleColumnWidth[kScheduleColumnCount] = {};  // RSWidth1..7
  int m_nProgramColumnWidth[kProgramColumnCount];         // Width1..24

  // Wizard ini file ("WizardSetup.ini").
  int m_nEasyWizardType = 0;                      // [EasyWizard] EasyWizardType
  CString m_strEasyWizardSatelliteName;           // [EasyDST] Satellite

  // Class ini file ("Class_<Language>.ini").
  CString m_strProgramClass[kProgramClassCount];
};
