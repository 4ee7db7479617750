// A home for a real start of the frame: the default home's files, its
// simulated receivers (or others a test installs) and the settings it needs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "SettingsSeed.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/ProgramList.h"
#include "app/ProgramRecord.h"
#include "app/ViewerApp.h"
#include "codecs/decoders.h"
#include "drivers/receiver_state.h"
#include "mfc/ui_test.h"
#include "popup_window.h"
#include "sarn/temp_home.h"
#include "win32/home.h"

namespace apptest {

inline std::string DefaultHardware() {
  std::ifstream in(SARN_RESOURCE_DIR "/home/hardware.ini");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A channel as the frame's lists hold it, on 506 MHz; radio without a video PID.
inline ProgramNode* Channel(int number, const char* name, int kind, int videoPid, ProgramNode* next = nullptr) {
  auto* node = new ProgramNode{};
  node->number = number;
  node->kind = kind;
  node->videoPid = videoPid;
  node->tv = videoPid ? 1 : 0;
  node->tuning.frequency = 506000;
  std::strncpy(node->name, name, sizeof node->name - 1);
  node->pNext = next;
  return node;
}

// The record a scan keeps of a service of a multiplex on the simulated air (frequency in kHz,
// symbol rate or bandwidth as the kind's tuning takes it).
inline ProgramNode* AirService(const drivers::MuxDescription& mux, const char* name, int number, ProgramNode* next,
                               int frequencyKHz = 474000, int kind = kSourceTerrestrial, int rate = 8) {
  auto* node = new ProgramNode{};
  node->kind = kind;
  node->number = number;
  node->checked = 1;
  node->tuning.frequency = frequencyKHz;
  node->tuning.symbolRate = rate;
  std::strncpy(node->name, name, sizeof node->name - 1);
  std::strncpy(node->displayName, name, sizeof node->displayName - 1);
  for (const auto& s : mux.services) {
    if (s.name != name) continue;
    node->videoPid = s.videoPid;
    for (size_t i = 0; i < s.audioPids.size() && i < 5; ++i) node->audioPids[i] = s.audioPids[i];
    node->streamValue1 = s.serviceId;
    node->streamValue2 = s.pmtPid;
  }
  node->tv = node->videoPid ? 1 : 0;
  node->pNext = next;
  return node;
}

class FrameHomeTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    g_bExitRequested = g_bOpenScanFirst = FALSE;
    g_nTunerCount = 0;
    ASSERT_TRUE(win32::PopulateHome(home_.Path()));
    SeedString("PATH", "C:\\");
    SeedString("Language", "English");
    // A home set up before: no first-run sheet waits for the user, and the start plays only when a test says so.
    SeedDword("FirstRun", 0);
    SeedDword("Play Start", 0);
    codecs::RegisterBuiltinCodecFilters();
    Receivers(DefaultHardware());
  }
  // Lists as a scan left them: list in its kind's file (terrestrial or cable) and as the
  // favourites, its second record the channel watched last. The list is freed.
  void WriteScannedLists(ProgramNode* list, int listKind) {
    home_.Write(listKind == kListCable ? "List/Cable.lst" : "List/Terrestrial.lst",
                SerializeProgramList(list, listKind, false));
    home_.Write("Favorite List/MyFavorite.lst", SerializeProgramList(list, kListFavorite, false));
    ProgramRecord last = *list->pNext;
    last.next = 0;
    home_.Write("CurPlayProFile.txt", std::string(reinterpret_cast<const char*>(&last), sizeof last));
    CMainFrameLists::FreeProgramList(list);
  }
  // The home's receivers from the text of a hardware.ini.
  void Receivers(const std::string& hardware) {
    home_.Write("hardware.ini", hardware);
    drivers::ConfigError error;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&error)) << error.Text();
  }
};

// A frame started as the program starts it (by App, whose NewFrame may give a
// frame of the test's own), taken down after the test.
template <class App>
class StartedAppTest : public FrameHomeTest {
 protected:
  void TearDown() override {
    if (app_.m_pMainWnd && app_.m_pMainWnd->GetSafeHwnd()) app_.m_pMainWnd->DestroyWindow();
    mfc::test::Pump();
    DropLeftQuit();  // the main window's end quits the thread's loop
    CWnd::DeleteTempMap();
    app_.ExitInstance();
  }
  CMainFrame* Start() {
    EXPECT_TRUE(app_.InitInstance());
    // Seen before the messages run: on a slow machine the start-up play may already be due.
    auto* frame = dynamic_cast<CMainFrame*>(app_.m_pMainWnd);
    startupPlayStarted_ = frame && frame->m_uTimerStartupPlay != 0;
    mfc::test::Pump();
    return dynamic_cast<CMainFrame*>(app_.m_pMainWnd);
  }
  App app_;
  bool startupPlayStarted_ = false;  // the start-up play was set off by the last start
};
class StartedFrameTest : public StartedAppTest<CViewerApp> {};

}  // namespace apptest
