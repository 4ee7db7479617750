// CWinApp and CWinThread: profile settings, the message loop with its idle
// work and PreTranslateMessage chain, workers and UI threads, the entry.
#include "mfc_fixture.h"

#include "win32/handle.h"
#include "win32/input.h"
#include "win32/process.h"
#include "win32/profile.h"
#include "win32/registry.h"
#include "win32/sync.h"

namespace {

using App = mfctest::MfcTest;

std::string RegistryString(const std::string& path, const char* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char buf[256] = {};
  DWORD type = 0, size = sizeof buf;
  LSTATUS rc = RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return "<no value>";
  if (type == REG_DWORD) return "dword:" + std::to_string(*reinterpret_cast<DWORD*>(buf));
  return buf;
}

TEST_F(App, ProfileSettingsLiveUnderTheRegistryKeyOfTheApplication) {
  CWinApp app("Profiles");
  app.SetRegistryKey(IDS_REGKEY);
  EXPECT_STREQ(app.m_pszRegistryKey, "Sarnovite Test");
  EXPECT_STREQ(app.m_pszProfileName, "Profiles");
  EXPECT_TRUE(app.WriteProfileInt("Settings", "Volume", 42));
  EXPECT_TRUE(app.WriteProfileString("Settings", "Language", "English.lng"));
  const std::string path = "Software\\Sarnovite Test\\Profiles\\Settings";
  EXPECT_EQ(RegistryString(path, "Volume"), "dword:42");
  EXPECT_EQ(RegistryString(path, "Language"), "English.lng");

  struct Case {
    const char* section;
    const char* entry;
    UINT asInt;
    const char* asString;
  } cases[] = {
      {"Settings", "Volume", 42, "x"},  // an int is not read as a string
      {"Settings", "Language", 7, "English.lng"},
      {"Settings", "Missing", 7, "x"},
      {"Other", "Volume", 7, "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app.GetProfileInt(c.section, c.entry, 7), c.asInt) << c.entry;
    EXPECT_STREQ(app.GetProfileString(c.section, c.entry, "x"), c.asString) << c.entry;
  }
  EXPECT_TRUE(app.WriteProfileString("Settings", "Language", nullptr));
  EXPECT_STREQ(app.GetProfileString("Settings", "Language", "gone"), "gone");
}

TEST_F(App, ProfileSettingsWithoutARegistryKeyGoToTheIniFile) {
  CWinApp app("Plain");
  EXPECT_TRUE(app.WriteProfileInt("Settings", "Volume", 9));
  EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "Sarnovite"));
  EXPECT_EQ(app.GetProfileInt("Settings", "Volume", 0), 9u);
  char buf[64];
  GetPrivateProfileStringA("Settings", "Name", "", buf, sizeof buf, app.m_pszProfileName);
  EXPECT_STREQ(buf, "Sarnovite");
  EXPECT_EQ(RegistryString("Software\\\\Plain\\Settings", "Volume"), "<no key>");
}

std::vector<std::string> g_log;

class CPreWnd : public CWnd {
 public:
  explicit CPreWnd(std::string name, UINT eat = 0) : name_(std::move(name)), eat_(eat) {}
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message != WM_KEYDOWN) return FALSE;
    g_log.push_back("pre:" + name_);
    return m->wParam == eat_;
  }
  void OnKeyDown(UINT ch, UINT, UINT) { g_log.push_back("key:" + name_ + ":" + std::to_string(ch)); }
  DECLARE_MESSAGE_MAP()

 private:
  std::string name_;
  UINT eat_;
};
BEGIN_MESSAGE_MAP(CPreWnd, CWnd)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class CPreFrame : public CFrameWnd {
 public:
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN) g_log.push_back("pre:frame");
    return CFrameWnd::PreTranslateMessage(m);
  }
};

class CLoopApp : public CWinApp {
 public:
  CLoopApp() : CWinApp("Loop") {}
  BOOL InitInstance() override {
    auto* frame = new CPreFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME)) return FALSE;
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    child.Create(mfctest::TestClass(), "", WS_VISIBLE, CRect(0, 0, 100, 100), frame, 1);
    grandchild.Create(mfctest::TestClass(), "", WS_VISIBLE, CRect(0, 0, 50, 50), &child, 2);
    grandchild.SetFocus();
    win32::test::Key(VK_F1);
    win32::test::Key(VK_F2);
    return TRUE;
  }
  BOOL OnIdle(LONG count) override {
    idleCounts.push_back(count);
    BOOL more = CWinApp::OnIdle(count);
    if (!more) m_pMainWnd->PostMessage(WM_CLOSE);
    return more;
  }
  int ExitInstance() override {
    exited = true;
    return 5;
  }
  CPreWnd child{"child", VK_F2}, grandchild{"grandchild"};
  std::vector<LONG> idleCounts;
  bool exited = false;
};

TEST_F(App, RunPumpsThroughThePreTranslateChainUntilTheMainWindowCloses) {
  g_log.clear();
  CLoopApp app;
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.Run(), 5);
  EXPECT_TRUE(app.exited);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"pre:grandchild", "pre:child", "pre:frame", "key:grandchild:112",
                                             "pre:grandchild", "pre:child"}));
  EXPECT_EQ(app.idleCounts, (std::vector<LONG>{0, 1})) << "idle once the input was handled, until no more work";
}

struct WorkerArgs {
  HANDLE started;
  CWinThread* seen = nullptr;
  int value = 0;
};

UINT Worker(LPVOID p) {
  auto* a = static_cast<WorkerArgs*>(p);
  a->seen = AfxGetThread();
  SetEvent(a->started);
  return static_cast<UINT>(a->value * 2);
}

TEST_F(App, AWorkerRunsItsFunctionAsItsOwnThread) {
  WorkerArgs args{CreateEventA(nullptr, TRUE, FALSE, nullptr), nullptr, 21};
  CWinThread* t = AfxBeginThread(Worker, &args, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_TRUE(t);
  t->m_bAutoDelete = FALSE;
  t->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(t->m_hThread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t->m_hThread, &code);
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(args.seen, t);
  EXPECT_NE(AfxGetThread(), t);
  delete t;
  CloseHandle(args.started);
}

class CUiThread : public CWinThread {
  DECLARE_DYNCREATE(CUiThread)
 public:
  static HANDLE ready;
  static HWND window;
  BOOL InitInstance() override {
    wnd.CreateEx(0, mfctest::TestClass(), "ui", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    m_pMainWnd = &wnd;
    window = wnd.m_hWnd;
    SetEvent(ready);
    return window != nullptr;
  }
  int ExitInstance() override { return wnd.m_hWnd ? 0 : 9; }
  CWnd wnd;
};
IMPLEMENT_DYNCREATE(CUiThread, CWinThread)
HANDLE CUiThread::ready = nullptr;
HWND CUiThread::window = nullptr;

TEST_F(App, AUiThreadRunsItsLoopUntilItsMainWindowGoes) {
  CUiThread::ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CWinThread* t = AfxBeginThread(RUNTIME_CLASS(CUiThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_TRUE(t);
  t->m_bAutoDelete = FALSE;
  t->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(CUiThread::ready, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(GetWindowThreadProcessId(CUiThread::window, nullptr), t->m_nThreadID);
  EXPECT_EQ(::SendMessage(CUiThread::window, WM_GETTEXTLENGTH, 0, 0), 2);
  ::PostMessage(CUiThread::window, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(t->m_hThread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t->m_hThread, &code);
  EXPECT_EQ(code, 9u);
  delete t;
  CloseHandle(CUiThread::ready);
}

// A window whose thread ends while it is open: its handlers run as the
// thread's queue destroys it and use the thread's temporary objects.
class COpenAtExit : public CWnd {
 public:
  struct Seen {
    DWORD thread = 0;
    bool foreign = false, dc = false, deleted = false;
  };
  static Seen seen;
  static HWND foreign;
  void OnDestroy() {
    seen.thread = GetCurrentThreadId();
    CWnd* other = CWnd::FromHandle(foreign);  // a temporary object of this thread
    seen.foreign = other && other->m_hWnd == foreign && !FromHandlePermanent(foreign);
    CDC* dc = GetDC();
    seen.dc = dc && dc->m_hDC;
    if (dc) ReleaseDC(dc);
    CWnd::OnDestroy();
  }
  void PostNcDestroy() override {
    seen.deleted = true;
    delete this;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COpenAtExit, CWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()
COpenAtExit::Seen COpenAtExit::seen;
HWND COpenAtExit::foreign = nullptr;

UINT LeaveWindowsOpen(LPVOID) {
  COpenAtExit::foreign = ::CreateWindowEx(0, mfctest::TestClass(), "raw", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr,
                                          nullptr, nullptr);
  auto* w = new COpenAtExit;
  if (!w->CreateEx(0, mfctest::TestClass(), "open", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr)) return 1;
  CWnd::FromHandle(COpenAtExit::foreign);  // the temporary map is in use before the thread ends
  return 0;
}

TEST_F(App, AThreadEndingWithWindowsOpenDestroysThemWhileItsStateLives) {
  for (bool afxThread : {true, false, true, false}) {
    COpenAtExit::seen = {};
    DWORD id = 0;
    HANDLE thread = nullptr;
    CWinThread* t = nullptr;
    if (afxThread) {
      t = AfxBeginThread(LeaveWindowsOpen, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
      ASSERT_TRUE(t);
      t->m_bAutoDelete = FALSE;
      thread = t->m_hThread;
      id = t->m_nThreadID;
      t->ResumeThread();
    } else {
      thread = ::CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return LeaveWindowsOpen(nullptr); }, nullptr, 0, &id);
      ASSERT_TRUE(thread);
    }
    ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(COpenAtExit::seen.thread, id) << afxThread;
    EXPECT_TRUE(COpenAtExit::seen.foreign) << afxThread;
    EXPECT_TRUE(COpenAtExit::seen.dc) << afxThread;
    EXPECT_TRUE(COpenAtExit::seen.deleted) << afxThread;
    EXPECT_FALSE(IsWindow(COpenAtExit::foreign)) << afxThread;
    if (t)
      delete t;
    else
      CloseHandle(thread);
  }
}

class CEntryApp : public CWinApp {
 public:
  explicit CEntryApp(bool init) : CWinApp("Entry"), init_(init) {}
  BOOL InitInstance() override {
    cmdLine = m_lpCmdLine;
    if (!init_) return FALSE;
    auto* frame = new CFrameWnd;
    frame->LoadFrame(IDR_MAINFRAME);
    m_pMainWnd = frame;
    frame->PostMessage(WM_CLOSE);
    return TRUE;
  }
  int ExitInstance() override { return init_ ? 5 : 3; }
  std::string cmdLine;

 private:
  bool init_;
};

TEST_F(App, TheEntryStartsTheApplicationWithItsCommandLine) {
  for (bool init : {true, false}) {
    CEntryApp app(init);
    std::string a0 = "quorvane", a1 = "/w", a2 = "two words";
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    EXPECT_EQ(AfxWinMain(3, argv, "quorvane"), init ? 5 : 3);
    EXPECT_EQ(app.cmdLine, "/w \"two words\"");
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetThread(), &app);
  }
}

TEST_F(App, RecordedSwitches) {
  CWinApp app("Switches");
  EXPECT_FALSE(mfc::ControlContainerEnabled());
  EXPECT_FALSE(mfc::Enable3dControlsCalled());
  AfxEnableControlContainer();
  app.Enable3dControls();
  EXPECT_TRUE(mfc::ControlContainerEnabled());
  EXPECT_TRUE(mfc::Enable3dControlsCalled());
  EXPECT_NE(app.LoadStandardCursor(IDC_ARROW), nullptr);
  EXPECT_EQ(app.LoadCursor(4711), nullptr);
}

}  // namespace
