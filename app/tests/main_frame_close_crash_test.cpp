// A program killed while its close saves: each file the close writes is
// replaced whole or not at all, so none is lost or cut short.
#include <gtest/gtest.h>

#include "FrameHome.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "mfc/ui_test.h"
#include "win32/atomic_file.h"

namespace {

// The files of the home that the close writes, each as the test names it.
const char* const kSavedFiles[] = {"Record.rcd", "Schedule.sch", "CurPlayProFile.txt", "List/Terrestrial.lst",
                                   "NewPageSetting.ini", "registry/HKCU.reg"};

// Changes what every one of those files keeps.
void ChangeEverything(CMainFrame* frame, int number, const char* name) {
  frame->m_nVolume = number % 26;
  frame->m_uFmStep = 1000u * number;
  auto* recording = new CRecordFile;
  recording->FilePath(CString("C:\\Record\\") + name + ".mpg");
  frame->GetRecordFileList()->Add(recording);
  auto* item = new CScheduleItem;
  item->ChannelName(name);
  frame->GetScheduleList()->Add(item);
  CMainFrameLists::FreeProgramList(frame->GetTerrestrialList());
  frame->SetTerrestrialList(apptest::Channel(number, name, 3, 101));  // terrestrial
  *frame->GetCurrentProgram() = *frame->GetTerrestrialList();
}

class MainFrameCloseCrashTest : public apptest::FrameHomeTest {
 protected:
  ~MainFrameCloseCrashTest() override { win32::SetAtomicWriteHook(nullptr); }
  // A start of the program, the user's changes, a close.
  void Run(int number, const char* name) {
    CViewerApp app;
    ASSERT_TRUE(app.InitInstance());
    mfc::test::Pump();
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    ChangeEverything(frame, number, name);
    if (beforeClose_) beforeClose_();
    frame->SendMessage(WM_CLOSE);
    mfc::test::Pump();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    app.ExitInstance();
  }
  std::function<void()> beforeClose_;
};

// The close writes each file through a temporary that then replaces it: the
// writes are stopped where a kill -9 would cut them, after the temporary is
// written and before it replaces the file, and every file keeps its last content.
TEST_F(MainFrameCloseCrashTest, AKillWhileTheCloseSavesLeavesEveryFileAsItWas) {
  Run(1, "First");  // every file gets content of its own
  std::map<std::string, std::string> before;
  for (const char* file : kSavedFiles) {
    before[file] = home_.Read(file);
    ASSERT_FALSE(before[file].empty()) << file;
  }
  std::mutex lock;  // a writer on another thread may come by
  std::set<std::string> cut;
  beforeClose_ = [&] {
    win32::SetAtomicWriteHook([&](const std::string& temporary) {
      std::lock_guard<std::mutex> hold(lock);
      for (const char* file : kSavedFiles) {
        const std::string name = std::string(file).substr(std::string(file).rfind('/') + 1);
        if (temporary.find("/." + name + ".sarn-tmp.") != std::string::npos) cut.insert(file);
      }
      return false;
    });
  };
  Run(2, "Second");
  win32::SetAtomicWriteHook(nullptr);
  for (const char* file : kSavedFiles) {
    SCOPED_TRACE(file);
    EXPECT_EQ(cut.count(file), 1u);  // written through a temporary
    EXPECT_EQ(home_.Read(file), before[file]);
  }
}

}  // namespace
