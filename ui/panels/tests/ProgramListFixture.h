// A channel-list panel on a small skin of its own, over a frame that records
// the frame operations the panel calls and answers the device state a test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SkinDialogFixture.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "panels/ProgramListPanel.h"
#include "win32/scripted.h"

namespace listtest {

// Buttons in a row along the top, the list view below, the two sliders at the right and bottom.
inline const char kListSkin[] = R"([GROUP]
GROUP_NUM=2
[GROUP_0]
GROUP_NAME=Favorite_List
GROUP_SIZE=1
BTN_SIZE=15
SLD_SIZE=2
INFO_SIZE=1
[GROUP_0_BASE]
BASE_0=Favorite_List_Base_Normal
[GROUP_0_BTN]
BTN_0=List_Close[0,0,10,10]
BTN_1=List_Up[10,0,20,10]
BTN_2=List_Down[20,0,30,10]
BTN_3=List_Scramble[30,0,40,10]
BTN_4=List_FreeToAir[40,0,50,10]
BTN_5=List_TV[50,0,60,10]
BTN_6=List_Radio[60,0,70,10]
BTN_7=List_DST[70,0,80,10]
BTN_8=List_DCT[80,0,90,10]
BTN_9=List_DTT[90,0,100,10]
BTN_10=List_SCT[100,0,110,10]
BTN_11=List_FSTR[110,0,120,10]
BTN_12=List_Ascend[120,0,130,10]
BTN_13=List_Descend[130,0,140,10]
BTN_14=List_FM[140,0,150,10]
[GROUP_0_SLD]
SLD_0=List_Move[390,20,400,220]
SLD_1=List_Move2[0,220,380,230]
[GROUP_0_INFO]
INFO_0=List_View[0,20,380,220]
[GROUP_1]
GROUP_NAME=No_View
GROUP_SIZE=1
BTN_SIZE=2
[GROUP_1_BASE]
BASE_0=Favorite_List_Base_Normal
[GROUP_1_BTN]
BTN_0=List_Ascend[0,0,10,10]
BTN_1=List_Descend[10,0,20,10]
)";

// The frame operations of a channel change, as the panel calls them.
class CTestFrame : public CMainFrame {
 public:
  // The test sets up what the panels read: creating the window runs only the base
  // frame's creation, not the frame's start-up with its receivers and skin.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE) return CFrameWnd::OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    return CMainFrame::WindowProc(message, wParam, lParam);
  }
  int state = 1;             // what GetDeviceState answers
  int stateAfterStop = 1;    // the state StopAndReturnToLive leaves
  std::vector<std::string> calls;

  int GetDeviceState(BOOL, int) const override { return state; }
  void SetDeviceState(int s, BOOL, int) override {
    calls.push_back("state " + std::to_string(s));
    state = s;
  }
  void PlayChannel(ProgramRecord* r) override {
    calls.push_back(r ? "play " + std::to_string(r->number) + " " + r->name : "play none");
  }
  void StopAndReturnToLive() override {
    calls.push_back("stop");
    state = stateAfterStop;
  }
  void FinishRecording(int device) override { calls.push_back("finish " + std::to_string(device)); }
  void StopAutoScan() override {}
};

struct Channel {
  int number;
  const char* name;
  int kind;
  int videoPid;
  int scrambled;
  const char* className;
  int frequency;
};

class ProgramListTest : public skintest::SkinDialogTest {
 protected:
  void SetUp() override {
    SkinDialogTest::SetUp();
    WriteSkin(kListSkin, "List.SKN");
    WriteBmp("Favorite_List_Base_Normal.bmp", {"BBBB", "BBBB", "BBBB"}, 100, 80);
    WriteBmp("List_Move.bmp", {"W"}, 10, 10);
    WriteBmp("List_Move2.bmp", {"W"}, 10, 10);
    ASSERT_EQ(listSkin_.Load("C:\\Skins\\Test\\List.SKN", 0), 1);
    home_.Write("English.txt", "String70=Leave time shift?\nString93=Stop the recording?\nString155=By name\n");
    g_strLanguageFile = "C:\\English.txt";
    ASSERT_TRUE(CMainFrame::RegisterWindowClass());
    frame_ = new CTestFrame;  // the window deletes it
    ASSERT_TRUE(frame_->CreateEx(0, kMainWindowClassName, "Frame", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    win32::SetModalRecording(true);
  }
  void TearDown() override {
    if (panel_ && panel_->GetSafeHwnd()) panel_->DestroyWindow();
    panel_.reset();
    for (ProgramNode** list : {&frame_->m_pFavoriteList, &frame_->m_pAnalogList, &frame_->m_pFmList}) {
      CMainFrameLists::FreeProgramList(*list);
      *list = nullptr;
    }
    frame_->DestroyWindow();
    g_strLanguageFile.Empty();
    SkinDialogTest::TearDown();
  }

  static ProgramNode* List(const std::vector<Channel>& channels) {
    ProgramNode* head = nullptr;
    ProgramNode** tail = &head;
    for (const Channel& c : channels) {
      auto* n = new ProgramNode;
      std::memset(static_cast<ProgramRecord*>(n), 0, sizeof(ProgramRecord));
      n->number = c.number;
      std::strncpy(n->name, c.name, sizeof n->name - 1);
      n->kind = c.kind;
      n->videoPid = c.videoPid;
      n->tv = c.videoPid ? 1 : 0;
      n->scrambled = static_cast<uint8_t>(c.scrambled);
      std::strncpy(n->className, c.className, sizeof n->className - 1);
      n->tuning.frequency = c.frequency;
      n->serviceKey1 = c.frequency;
      n->checked = 1;
      *tail = n;
      tail = &n->pNext;
    }
    return head;
  }

  CProgramListPanel* Open(const char* group = "Favorite_List") {
    if (panel_ && panel_->GetSafeHwnd()) panel_->DestroyWindow();
    panel_ = std::make_unique<CProgramListPanel>(frame_, listSkin_.FindGroup(group));
    if (!panel_->Create(IDD_SKINDIALOG, frame_)) return nullptr;
    panel_->ShowWindow(SW_SHOWNORMAL);
    mfc::test::Pump();
    return panel_.get();
  }

  // Column texts of the visible list, one "number name class" line per row.
  std::vector<std::string> Rows(int column = 1) const {
    std::vector<std::string> out;
    CProgramListCtrl* list = panel_->GetVisibleList();
    if (!list) return out;
    for (int row = 0; row < list->GetItemCount(); ++row) out.push_back(std::string(list->GetItemText(row, column)));
    return out;
  }
  int Selected() const {
    CProgramListCtrl* list = panel_->GetVisibleList();
    POSITION pos = list ? list->GetFirstSelectedItemPosition() : nullptr;
    return pos ? list->GetNextSelectedItem(pos) : -1;
  }
  // The user double-clicks a row of the visible list.
  void DoubleClick(int row) {
    CProgramListCtrl* list = panel_->GetVisibleList();
    ASSERT_NE(list, nullptr);
    list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    NMITEMACTIVATE nm{};
    nm.iItem = row;
    panel_->SendMessage(WM_PROGRAMLIST_DBLCLK, reinterpret_cast<WPARAM>(list), reinterpret_cast<LPARAM>(&nm));
  }
  void Command(UINT id) {
    panel_->SendMessage(WM_COMMAND, id, 0);
    mfc::test::Pump();
  }
  // Answers the next message box and notes its text and default button.
  void Answer(int answer) {
    win32::QueueModalScript(win32::kModalMessageBox, [this, answer](const win32::ModalShown& shown) -> INT_PTR {
      asked_.push_back(shown.text + ((shown.flags & MB_DEFBUTTON2) ? " [No]" : ""));
      return answer;
    });
  }

  CSkinSet listSkin_;
  CTestFrame* frame_ = nullptr;
  std::unique_ptr<CProgramListPanel> panel_;
  std::vector<std::string> asked_;
};

}  // namespace listtest
