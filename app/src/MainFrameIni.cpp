/*
 * Loads and saves the frame's settings through one list of calls for both directions: an exchange
 * object built with a save flag either fills the members from an ini file or gathers their values
 * for writing. Page settings and wizard settings live in two files under the install path, program
 * class names in one file per language. A save takes effect at the Commit that ends the exchange,
 * so a new key must be added before that call. When the page file is absent, a load sets a few
 * defaults after the reads, which would otherwise overwrite them.
 */
#include "app/MainFrameSettings.h"

#include <cstdio>
#include <memory>

#include "FileIo.h"
#include "app/LanguageText.h"
#include "files/IniFile.h"
#include "win32/profile.h"

namespace {

// Moves members to or from one ini file: the same calls load (save false)
// and save (save true), so both directions walk the same keys. A save
// gathers its writes and replaces the file once.
class IniExchange {
 public:
  IniExchange(const CString& file, bool save) : ini_(file, save ? 0 : 1), save_(save) {
    if (save) batch_ = std::make_unique<win32::ProfileWriteBatch>(file);
  }

  // Writes a save's keys to the file; FALSE with GetLastError when it cannot.
  // Writes not committed are dropped.
  BOOL Commit() const { return batch_ ? batch_->Commit() : TRUE; }

  // The pointer is source and target in one: a save reads *value, a load hands it over to be
  // filled. The same holds for Int and UInt.
  void Text(const char* section, const char* key, CString* value) const {
    if (save_)
      ini_.WriteString(section, key, *value);
    else
      ini_.GetString(section, key, *value);
  }
  void Int(const char* section, const char* key, int* value) const {
    if (save_)
      ini_.WriteInt(section, key, *value);
    else
      ini_.GetInt(section, key, *value);
  }
  // A missing key reads as missing (0 unless a default is given).
  void UInt(const char* section, const char* key, UINT* value, UINT missing = 0) const {
    // A load stores the default whenever GetUInt returns 0, so ProgramNNN, exchanged with a
    // default of 1, does not come back as 0.
    if (save_)
      ini_.WriteUInt(section, key, *value);
    else if (ini_.GetUInt(section, key, *value) == 0)
      *value = missing;
  }
  // One satellite panel's LNBs, each named by its suffix ("SatA", "LNBA",
  // "LNBAPower" ...). The numbers go LNB by LNB, or with byPower all powers
  // first, then all first and all second frequencies (the motor panel's order).
  void Lnbs(const char* section, SatelliteLnbSetting* lnbs, const char* const* suffixes, int n,
            bool byPower = false) const {
    // One buffer serves every key in turn, as each is used before the next is formatted. The
    // longest key the present suffixes give, "LNB22Power", takes 11 bytes with its terminator.
    char key[32];
    for (int i = 0; i < n; ++i) {
      std::snprintf(key, sizeof key, "Sat%s", suffixes[i]);
      Text(section, key, &lnbs[i].satellite);
    }
    for (int i = 0; i < n; ++i) {
      std::snprintf(key, sizeof key, "LNB%s", suffixes[i]);
      Text(section, key, &lnbs[i].lnb);
    }
    // Pairs a key pattern with the member it fills, so that both orders below share one table.
    struct Number {
      const char* format;
      int SatelliteLnbSetting::*member;
    };
    static const Number kNumbers[] = {{"LNB%sPower", &SatelliteLnbSetting::power},
                                      {"LNB%sFreq1", &SatelliteLnbSetting::frequency1},
                                      {"LNB%sFreq2", &SatelliteLnbSetting::frequency2}};
    auto one = [&](int lnb, const Number& number) {
      std::snprintf(key, sizeof key, number.format, suffixes[lnb]);
      Int(section, key, &(lnbs[lnb].*number.member));
    };
    // With the suffixes "0" and "22" the default order is LNB0Power, LNB0Freq1, LNB0Freq2,
    // LNB22Power and so on. By power, the motor panel's five suffixes give LNB1Power to LNB5Power,
    // then LNB1Freq1 to LNB5Freq1, then the second frequencies.
    if (byPower) {
      for (const Number& number : kNumbers)
        for (int i = 0; i < n; ++i) one(i, number);
    } else {
      for (int i = 0; i < n; ++i)
        for (const Number& number : kNumbers) one(i, number);
    }
  }
  const CString& file() const { return ini_.GetFileName(); }

 private:
  CIniFile ini_;
  bool save_;
  // Null on a load, which is how Commit knows that there is nothing to write and returns TRUE.
  std::unique_ptr<win32::ProfileWriteBatch> batch_;
};

CString IniPath(const CString& installPath, const char* name) {
  CString path;
  path.Format("%s\\%s.ini", installPath, name);
  return path;
}

// Commits both files; the first failure's error is the one reported.
BOOL CommitBoth(const IniExchange& first, const IniExchange& second) {
  BOOL ok = first.Commit();
  // The error is read at once because the second Commit can replace it. That Commit runs even
  // after a failure of the first, so one unwritable file does not cost the other its changes.
  DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  if (!second.Commit()) return FALSE;
  if (!ok) SetLastError(error);
  return ok;
}

}  // namespace

// Changes the caller's string in place and returns a copy of the result. Spaces go from both ends;
// tabs and inner spaces stay.
CString CMainFrameSettings::TrimSpaces(CString& text) {
  text.Trim(' ');
  return text;
}

// Any nonzero save writes. The result is that of CommitBoth, so a load returns TRUE even when the
// files are absent.
BOOL CMainFrameSettings::ExchangeIniSettings(int save) {
  const bool saving = save != 0;
  IniExchange page(IniPath(m_strInstallPath, "NewPageSetting"), saving);
  IniExchange wizard(IniPath(m_strInstallPath, "WizardSetup"), saving);
  const bool pageFileExists = sarn::app::WinFileExists(page.file());

  page.Int("DSTPagePos", "RadioPos", &m_nSatSwitchMode);
  page.Text("DSTPage0", "SatName", &m_satNoSwitch.satellite);
  page.Text("DSTPage0", "LNBType", &m_satNoSwitch.lnb);
  page.Int("DSTPage0", "LNBFreq1", &m_satNoSwitch.frequency1);
  page.Int("DSTPage0", "LNBFreq2", &m_satNoSwitch.frequency2);
  page.Int("DSTPage0", "LNBPower", &m_satNoSwitch.power);
  static const char* const k22k[] = {"0", "22"};
  page.Lnbs("DSTPage1", m_sat22k, k22k, 2);
  static const char* const kSimple[] = {"A", "B"};
  page.Lnbs("DSTPage2", m_satSimpleDiseqc, kSimple, 2);
  static const char* const kPorts[] = {"A", "B", "C", "D"};
  page.Lnbs("DSTPage3", m_satDiseqc10, kPorts, 4);
  page.Int("DSTPage4", "RadioPos", &m_nMotorRadioPos);
  page.UInt("DSTPage4", "MotorCurPos", &m_uMotorCurPos);
  static const char* const kSlots[] = {"1", "2", "3", "4", "5"};
  page.Lnbs("DSTPage4", m_satMotor, kSlots, 5, true);

  page.Int("DCT", "ScanType", &m_nCableScanType);
  page.Int("DCT", "CustomSymbolRateEnable", &m_nCableCustomSymbolRateEnable);
  page.UInt("DCT", "CustomSymbolRate", &m_uCableCustomSymbolRate);
  page.UInt("DCT", "FreqFrom", &m_uCableFreqFrom);
  page.UInt("DCT", "FreqTo", &m_uCableFreqTo);
  page.UInt("DCT", "SymbolRate", &m_uCableSymbolRate);
  page.Text("DCT", "Step", &m_strCableStep);
  page.Text("DCT", "QAMSize", &m_strCableQamSize);

  page.Int("DTT", "ScanType", &m_nTerScanType);
  page.UInt("DTT", "FreqFrom", &m_uTerFreqFrom);
  page.UInt("DTT", "FreqTo", &m_uTerFreqTo);
  page.Text("DTT", "BandWidth", &m_strTerBandWidth);
  page.Text("DTT", "Step", &m_strTerStep);
  page.Text("DTT", "IQ", &m_strTerIq);
  page.Text("DTT", "FFT", &m_strTerFft);
  page.Text("DTT", "Nation", &m_strTerNation);
  page.Text("DTT", "Area", &m_strTerArea);

  page.UInt("FM", "Step", &m_uFmStep);
  page.UInt("FM", "CurrentFrequence", &m_uFmCurrentFrequency);

  page.Int("Recording Setup", "RecordToDVDBurn", &m_nRecordToDvdBurn);
  page.Int("Recording Setup", "RecordDrive", &m_nRecordDrive);
  page.Int("Recording Setup", "RecordFormat", &m_nRecordFormat);
  page.Text("Recording Setup", "DiscVolume", &m_strDiscVolume);

  page.UInt("OtherData", "ProgramNNN", &m_uProgramNnn, 1);

  char key[16];
  for (int i = 0; i < kScheduleColumnCount; ++i) {
    std::snprintf(key, sizeof key, "RSWidth%d", i + 1);
    page.Int("Schedule Record list column width", key, &m_nScheduleColumnWidth[i]);
  }
  // On a load without the page file the program column widths keep the values they had. The three
  // defaults replace what the reads above left in those members, so this block has to stay below
  // the DTT and FM calls.
  if (saving || pageFileExists) {
    for (int i = 0; i < kProgramColumnCount; ++i) {
      std::snprintf(key, sizeof key, "Width%d", i + 1);
      page.Int("Program list column width", key, &m_nProgramColumnWidth[i]);
    }
  } else {
    m_nTerScanType = 1;
    m_uFmStep = 100000;
    m_uFmCurrentFrequency = 88000000;
  }

  wizard.Int("EasyWizard", "EasyWizardType", &m_nEasyWizardType);
  // A load leaves a satellite name that is already set alone and reads the file just for an empty
  // one. A save writes the name in either case.
  if (saving || m_strEasyWizardSatelliteName.IsEmpty())
    wizard.Text("EasyDST", "Satellite", &m_strEasyWizardSatelliteName);
  return CommitBoth(page, wizard);
}

BOOL CMainFrameSettings::ExchangeProgramClasses(int save) {
  CString file;
  file.Format("%s\\Class_%s.ini", m_strInstallPath, m_strLanguage);
  const bool saving = save != 0;
  // Until a class file exists for the language, a load takes the names from the language texts
  // "Xlass1", "Xlass2" and so on, and writes nothing. The first successful save creates the custom
  // file, which later loads then prefer.
  if (!saving && !sarn::app::WinFileExists(file)) {
    CString language = LanguageFilePath(m_strInstallPath, m_strLanguage);
    for (int i = 0; i < kProgramClassCount; ++i) {
      CString key;
      key.Format("Xlass%d", i + 1);
      m_strProgramClass[i] = GetLanguageText(language, key);
    }
    return TRUE;
  }
  IniExchange classes(file, saving);
  for (int i = 0; i < kProgramClassCount; ++i) {
    char key[32];
    // Keys count from 1 while the array counts from 0: m_strProgramClass[0] is "Custom Program
    // Class1".
    std::snprintf(key, sizeof key, "Custom Program Class%d", i + 1);
    classes.Text("Program Class", key, &m_strProgramClass[i]);
  }
  return classes.Commit();
}
