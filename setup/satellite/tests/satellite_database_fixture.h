// The satellite database's tests: a home with a "satellite.dll" built from a
// small description, a frame as the application's main window (install
// folder C:), and the message boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "language_file.h"
#include "message_boxes.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "mfc/app.h"
#include "sarn/temp_home.h"
#include "satellite/SatelliteDatabase.h"
#include "win32/msgbox.h"
#include "win32/scripted.h"

namespace sattest {

// One transponder record; bytes 24..55 carry a pattern so that a test sees whether they were kept.
struct Record {
  uint32_t frequency = 0, symbolRate = 0, polarization = 0, word12 = 0, word16 = 0, modulation = 0;
  uint32_t link = 0;
  uint8_t pattern = 0;
};

struct Satellite {
  std::string name;  // the name field, cut or NUL-padded to 20 bytes
  std::vector<Record> records;
  std::string reserved = "reserved-bytes";
};

struct Group {
  std::string name;
  std::vector<Satellite> satellites;
};

inline void Word(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

inline void Field(std::string& out, const std::string& text) {
  std::string field = text.substr(0, 20);
  field.resize(20, '\0');
  out += field;
}

inline std::string RecordBytes(const Record& r) {
  std::string out;
  for (uint32_t v : {r.frequency, r.symbolRate, r.polarization, r.word12, r.word16, r.modulation}) Word(out, v);
  for (int i = 0; i < 32; ++i) out.push_back(static_cast<char>(r.pattern ? r.pattern + i : 0));
  Word(out, r.link);
  return out;
}

inline std::string DatabaseBytes(const std::vector<Group>& groups) {
  std::string out;
  Word(out, static_cast<uint32_t>(groups.size()));
  for (const Group& g : groups) {
    Field(out, g.name);
    Word(out, static_cast<uint32_t>(g.satellites.size()));
    for (const Satellite& s : g.satellites) {
      Field(out, s.name);
      Field(out, s.reserved);
      Word(out, static_cast<uint32_t>(s.records.size()));
      for (const Record& r : s.records) out += RecordBytes(r);
    }
  }
  return out;
}

// A frame that only gives the install folder.
class InstallFrame : public CMainFrame {
 public:
  InstallFrame() { m_strInstallPath = "C:"; }
};

class SatelliteDatabaseTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    languageFile_.Use(home_, "String64=no list\nString65=no transponders\nString66=not saved\n");
    app_.m_pMainWnd = &frame_;
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
    // Each box the test makes is answered with OK; Messages() says which were shown.
    for (int i = 0; i < 8; ++i) win32::QueueModalAnswer(win32::kModalMessageBox, IDOK);
  }
  void TearDown() override {
    app_.m_pMainWnd = nullptr;
    win32::ClearModalScripts();
  }
  void WriteDatabase(const std::vector<Group>& groups) { home_.Write("satellite.dll", DatabaseBytes(groups)); }
  std::string Stored() const { return home_.Read("satellite.dll"); }
  // The texts of the message boxes shown so far.
  static std::vector<std::string> Messages() { return apptest::MessageBoxTexts(); }
  static std::string Describe(const TransponderEntry* list) {
    std::string out;
    for (; list; list = list->next)
      out += (out.empty() ? "" : " ") + std::to_string(list->frequency) + (list->polarization ? "H" : "V") +
             std::to_string(list->symbolRate) + "/" + std::to_string(list->modulation);
    return out;
  }
  // The transponders of a position as the scan menu lists them.
  std::string List(const char* position) {
    CSatelliteDatabase database;
    TransponderEntry* list = database.ReadTransponderList(position);
    std::string out = Describe(list);
    CSatelliteDatabase::FreeTransponderList(list);
    return out;
  }

  CWinApp app_;
  InstallFrame frame_;
  apptest::TestLanguage languageFile_;
};

}  // namespace sattest
