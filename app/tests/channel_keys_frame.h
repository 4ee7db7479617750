// A frame with a window of its own (its start-up never runs) on the recording
// device manager, whose plays, stops and panel texts are recorded, with the
// on-screen text windows and, when a test opens it, the channel-list panel on
// the default skin: what the channel keys and the source switch need.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "mfc/app.h"
#include "mfc/ui_test.h"
#include "panels/ProgramListPanel.h"
#include "sarn/temp_home.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinSet.h"
#include "win32/folders.h"
#include "win32/home.h"
#include "win32/resource.h"
#include "win32/window.h"

namespace apptest {

// Takes the place of the frame's effects on receivers and panels: each override notes its call as
// text and does nothing else, so a test compares what the frame asked for, and in what order, as
// one list of strings.
class KeysFrame : public CMainFrame {
 public:
  using CMainFrame::CreateOsdWindows;
  // Shared by the overrides, so the order between a stop, a re-creation and a play is kept.
  std::vector<std::string> calls;

  void PlayChannel(ProgramRecord* r) override {
    calls.push_back(r ? "play " + std::to_string(r->number) + " " + r->name : "play none");
  }
  void StopAndReturnToLive() override { calls.push_back("stop"); }
  void FinishRecording(int device) override { calls.push_back("finish " + std::to_string(device)); }
  // The panel keeps its old rows and category after this, so steps that follow a "recreate" still
  // work on the list as it was filled.
  void RecreateProgramListPanel(int category) override { calls.push_back("recreate " + std::to_string(category)); }
  void ShowChannelOnPanel(int number, const char* name) override {
    calls.push_back("panel " + std::to_string(number) + " " + name);
  }
};

// What an update handler made of its command.
struct EnableUi : CCmdUI {
  // A handler that never calls this leaves the initial TRUE and so reads as enabled.
  void Enable(BOOL on) override { enabled = on; }
  BOOL enabled = TRUE;
};

// One program in short form; the defaults make it an unscrambled one with video, and a fourth
// value of 0 takes the video away.
struct Row {
  int number;
  const char* name;
  int kind;
  int videoPid = 101;
  int scrambled = 0;
};

// Owns the receivers, the frame, the skin and the panel. If an assertion in SetUp fails, the test
// body is skipped but TearDown still runs, which is why TearDown checks for the panel and the
// window.
class ChannelKeysTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(win32::PopulateHome(home_.Path()));
    std::string error;
    ASSERT_TRUE(win32::LoadResourceScript(Module(), win32::ResourceFolder() + "/quorvane.rc", &error)) << error;
    win32::SetDefaultResourceModule(Module());
    HWND window = ::CreateWindowExA(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                    nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The window exists before the frame takes it over, so its creation messages have already
    // passed and do not reach the frame.
    ASSERT_TRUE(frame_.SubclassWindow(window));
    frame_.m_pDeviceManager = &devices_;
    devices_.states[0] = 1;  // live TV
    devices_.playModes[0] = 1;
    frame_.CreateOsdWindows();
  }
  void TearDown() override {
    if (panel_ && panel_->GetSafeHwnd()) panel_->DestroyWindow();
    panel_.reset();
    frame_.m_pProgramListPanel = nullptr;
    frame_.m_pDeviceManager = nullptr;
    FreeLists();
    // Detached first, so the window is destroyed without the frame's handlers; the handle is null
    // if SetUp stopped before attaching it.
    if (HWND window = frame_.UnsubclassWindow()) ::DestroyWindow(window);
    mfc::test::Pump();
    win32::UnloadResources(Module());
  }
  void FreeLists() {
    // Heads are set to null after freeing, so that a table loop and then TearDown can both call
    // this without freeing a node twice.
    for (ProgramNode** list : {&frame_.m_pFavoriteList, &frame_.m_pAnalogList, &frame_.m_pFmList}) {
      CMainFrameLists::FreeProgramList(*list);
      *list = nullptr;
    }
  }
  static HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5B000)); }

  // Keeps the order of the rows; tail points at the link to fill next, so the first node needs no
  // special case, and no rows give null. The caller owns the nodes, normally by hanging them on a
  // frame list that FreeLists empties.
  static ProgramNode* List(const std::vector<Row>& rows) {
    ProgramNode* head = nullptr;
    ProgramNode** tail = &head;
    for (const Row& r : rows) {
      auto* n = new ProgramNode{};
      n->number = r.number;
      std::strncpy(n->name, r.name, sizeof n->name - 1);
      n->kind = r.kind;
      n->videoPid = r.kind == kSourceFM ? 0 : r.videoPid;
      n->tv = n->videoPid ? 1 : 0;
      n->scrambled = static_cast<uint8_t>(r.scrambled);
      n->checked = 1;
      // FM station 3 gets 90300000 and station 9 gets 90900000, so stations differ in their key
      // too.
      n->serviceKey1 = r.kind == kSourceFM ? 90000000 + r.number * 100000 : 0;
      *tail = n;
      tail = &n->pNext;
    }
    return head;
  }
  // The program playing: a copy of the list's record of that number.
  void Playing(ProgramNode* list, int number) {
    for (ProgramNode* n = list; n; n = n->pNext)
      if (n->number == number) {
        frame_.m_currentProgram = *n;
        frame_.m_pendingProgram = *n;
        return;
      }
    // Notes the failure without ending the test; both records stay as they were.
    ADD_FAILURE() << "no channel " << number;
  }

  // The channel-list panel on the default skin, on the frame's category.
  CProgramListPanel* OpenPanel(int category) {
    g_strSkinFolder = "C:\\Skins\\default\\";
    SetCurrentDirectoryA("C:\\Skins\\default");
    if (skin_.Load("C:\\Skins\\default\\default.SKN", 0) != 1) return nullptr;
    frame_.m_nBroadcastMode = category;
    panel_ = std::make_unique<CProgramListPanel>(&frame_, skin_.FindGroup("Favorite_List"));
    if (!panel_->Create(IDD_SKINDIALOG, &frame_)) return nullptr;
    panel_->ShowWindow(SW_SHOWNORMAL);
    mfc::test::Pump();
    frame_.m_pProgramListPanel = panel_.get();
    return panel_.get();
  }
  // Zero-based, or -1 without a list or a selection; needs a panel from OpenPanel.
  int SelectedRow() const {
    CProgramListCtrl* list = panel_->GetList(panel_->GetCurrentCategory());
    POSITION pos = list ? list->GetFirstSelectedItemPosition() : nullptr;
    return pos ? list->GetNextSelectedItem(pos) : -1;
  }
  std::string Message() const { return std::string(frame_.m_osd[CMainFrame::kOsdMessage].GetText()); }
  void Digits(const char* keys) {
    for (const char* k = keys; *k; ++k) frame_.ProcessDigitKey(static_cast<UINT>(*k));
  }

  // Members are destroyed in reverse order: the panel goes before the skin and the frame it was
  // built on, and the frame before its receivers.
  RecordingDeviceManager devices_;
  KeysFrame frame_;
  CSkinSet skin_;
  std::unique_ptr<CProgramListPanel> panel_;
};

}  // namespace apptest
