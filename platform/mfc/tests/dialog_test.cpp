// CDialog: templates from the resource script, modal loops with their idle
// messages and scripts, the dialog keys, modeless dialogs, AfxMessageBox.
#include "mfc_fixture.h"

#include <atomic>
#include <thread>

#include "gdi/gdi.h"
#include "win32/controls.h"
#include "win32/metrics.h"
#include "win32/handle.h"
#include "win32/sync.h"

namespace {

class CChannelDlg : public CDialog {
 public:
  CChannelDlg(CWnd* parent = nullptr) : CDialog(IDD_CHANNEL, parent) {}
  // The controls exist by the time this runs. The class has no DoDataExchange of its own, so the
  // base's load leaves the text set here alone.
  BOOL OnInitDialog() override {
    initSawControl = GetDlgItem(IDC_NAME) != nullptr;
    SetDlgItemText(IDC_NAME, "ZDF");
    return CDialog::OnInitDialog();
  }
  // The text is read before the base ends the dialog, because the edit control is gone once
  // DoModal returns. After a cancel, name stays empty.
  void OnOK() override {
    GetDlgItemText(IDC_NAME, name);
    CDialog::OnOK();
  }
  // Returning 0 tells the modal loop that no more idle work is wanted until further messages
  // arrive. The stored pair is the loop's code and the idle count, which starts at 0.
  LRESULT OnKickIdle(WPARAM w, LPARAM l) {
    kicks.push_back({w, l});
    return 0;
  }
  bool initSawControl = false;
  CString name;
  std::vector<std::pair<WPARAM, LPARAM>> kicks;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CChannelDlg, CDialog)
  ON_MESSAGE(WM_KICKIDLE, &CChannelDlg::OnKickIdle)
END_MESSAGE_MAP()

struct Dialogs : mfctest::MfcTest {
  void SetUp() override {
    MfcTest::SetUp();
    // The frame is on the heap and not deleted here, since a CFrameWnd deletes itself when its
    // window is destroyed.
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    frame->ShowWindow(SW_SHOW);
    // Dialogs without a parent and message boxes take the main window as their owner.
    app.m_pMainWnd = frame;
  }
  CWinApp app{"Dialogs"};
  CFrameWnd* frame = nullptr;
};

TEST_F(Dialogs, ATemplateOfTheScriptBecomesTheDialogsControls) {
  CChannelDlg dlg;
  struct Control {
    int id;
    const char* text;
  } want[] = {{IDC_NAME, "ZDF"}, {IDC_SCRAMBLED, "Scrambled"}, {ID_CHANNEL_NEXT, "Next"}, {IDOK, "OK"},
              {IDCANCEL, "Cancel"}};
  std::vector<std::string> seen;
  RECT pixels{}, client{};
  bool ownerDisabled = false;
  // The script only collects values for the most part; they are compared after DoModal, when the
  // controls no longer exist.
  mfc::test::OnNextDialog([&](CDialog* d) {
    ASSERT_EQ(d, &dlg);
    for (const Control& c : want) seen.push_back(mfc::test::Text(d, c.id));
    ownerDisabled = !frame->IsWindowEnabled();
    // Horizontal dialog units are quarters of the base width, vertical ones eighths of the base
    // height. With a base of 8 by 16, for instance, 200 by 100 units become 400 by 200 pixels.
    pixels = RECT{0, 0, 200, 100};
    d->MapDialogRect(&pixels);
    d->GetClientRect(&client);
    mfc::test::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dlg.initSawControl);
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(seen.at(i), want[i].text) << want[i].id;
  // In the base units of the template's 10-point font.
  SIZE base = win32::DialogBaseUnits("MS Shell Dlg", 10);
  EXPECT_EQ(pixels.right, 200 * base.cx / 4);
  EXPECT_EQ(pixels.bottom, 100 * base.cy / 8);
  EXPECT_EQ(client.right - client.left, 200 * base.cx / 4);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(frame->IsWindowEnabled());
  // The window is gone after DoModal, while the C++ object and the name it read live on.
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_STREQ(dlg.name, "ZDF");
  auto shown = win32::test::Shown(win32::kModalDialog);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].resourceId, IDD_CHANNEL);
  EXPECT_EQ(shown[0].caption, "Channel");
}

TEST_F(Dialogs, EnterAndEscEndTheDialog) {
  struct Case {
    UINT key;
    INT_PTR result;
    const char* name;  // what OnOK read, empty when it did not run
  } cases[] = {{VK_RETURN, IDOK, "ARD"}, {VK_ESCAPE, IDCANCEL, ""}};
  for (const Case& c : cases) {
    CChannelDlg dlg;
    mfc::test::OnNextDialog([&](CDialog* d) {
      mfc::test::Type(d, IDC_NAME, "");
      // Both cases put ARD into the control, so an empty name after Esc means that OnOK did not
      // run, not that there was nothing to read.
      d->SetDlgItemText(IDC_NAME, "ARD");
      mfc::test::Key(c.key);
    });
    EXPECT_EQ(dlg.DoModal(), c.result) << c.key;
    EXPECT_STREQ(dlg.name, c.name) << c.key;
  }
}

// The count is taken inside the script, so it holds only the idle messages that came before it.
// The 7 passed to EndDialog is what DoModal returns.
TEST_F(Dialogs, KickIdleReachesTheFirstIdleBeforeTheScript) {
  CChannelDlg dlg;
  size_t kicksAtScript = 0;
  mfc::test::OnNextDialog([&](CDialog*) {
    kicksAtScript = dlg.kicks.size();
    dlg.EndDialog(7);
  });
  EXPECT_EQ(dlg.DoModal(), 7);
  ASSERT_GE(kicksAtScript, 1u);
  EXPECT_EQ(dlg.kicks[0].first, static_cast<WPARAM>(MSGF_DIALOGBOX));
  EXPECT_EQ(dlg.kicks[0].second, 0);
}

// A frame that opens a modal dialog from a posted message's handler while a
// worker sends it another message.
class CModalFrame : public CFrameWnd {
 public:
  // DoModal runs a nested loop inside this handler, so dlg is a member through which OnFromWorker
  // can find the open dialog. It is reset after the delete so that a later message sees null
  // instead of a dangling pointer.
  LRESULT OnOpen(WPARAM, LPARAM) {
    dlg = new CChannelDlg(this);
    result = dlg->DoModal();
    delete dlg;
    dlg = nullptr;
    return 0;
  }
  // A message sent from another thread is handled on the thread that owns the window, so dlg is
  // touched by one thread only. EndDialog just marks the dialog as finished; DoModal returns
  // IDRETRY after this handler is done. The sender gets w + 1, here 41 + 1 = 42.
  LRESULT OnFromWorker(WPARAM w, LPARAM) {
    handledInModal = dlg && dlg->m_hWnd && ::IsWindowVisible(dlg->m_hWnd);
    if (dlg) dlg->EndDialog(IDRETRY);
    return static_cast<LRESULT>(w + 1);
  }
  CChannelDlg* dlg = nullptr;
  INT_PTR result = 0;
  std::atomic<bool> handledInModal{false};
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CModalFrame, CFrameWnd)
  ON_MESSAGE(WM_APP + 1, &CModalFrame::OnOpen)
  ON_MESSAGE(WM_APP + 2, &CModalFrame::OnFromWorker)
END_MESSAGE_MAP()

TEST_F(Dialogs, AWorkersSendIsHandledInsideAModalDialogOpenedByAnEarlierMessage) {
  auto* f = new CModalFrame;
  ASSERT_TRUE(f->LoadFrame(IDR_MAINFRAME));
  // The event is manual-reset: once set it stays set, so the worker cannot miss it even if it
  // starts waiting late.
  HANDLE open = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  mfc::test::OnNextDialog([&](CDialog*) { SetEvent(open); });
  std::atomic<LRESULT> answer{0};
  HWND h = f->m_hWnd;
  std::thread worker([&] {
    // The time limit keeps the worker from waiting forever if the dialog does not open.
    WaitForSingleObject(open, 10000);
    answer = ::SendMessage(h, WM_APP + 2, 41, 0);
  });
  // Pump dispatches the posted message, OnOpen enters DoModal, the script sets the event, and the
  // worker's message is then handled by the dialog's loop. Ending the dialog lets OnOpen, and with
  // it Pump, return.
  f->PostMessage(WM_APP + 1);
  mfc::test::Pump();
  // The join comes before the handle is closed and before the answer is read, since the worker
  // uses both.
  worker.join();
  CloseHandle(open);
  EXPECT_TRUE(f->handledInModal);
  EXPECT_EQ(f->result, IDRETRY);
  EXPECT_EQ(answer.load(), 42);
}

TEST_F(Dialogs, AModelessDialogLivesBesideItsOwnerUntilDestroyed) {
  CChannelDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_CHANNEL, frame));
  // For an owned popup, GetParent returns the owner.
  EXPECT_EQ(::GetParent(dlg.m_hWnd), frame->m_hWnd);
  EXPECT_TRUE(frame->IsWindowEnabled());
  // The low word carries the id; the high word is a marker that a default button exists.
  EXPECT_EQ(LOWORD(dlg.GetDefID()), IDOK);
  dlg.SetDefID(IDCANCEL);
  EXPECT_EQ(LOWORD(dlg.GetDefID()), IDCANCEL);
  dlg.ShowWindow(SW_SHOW);
  dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_NAME));
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, IDC_NAME));
  // This moves on from the control that has the focus, so the focus is set to the name first.
  dlg.NextDlgCtrl();
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, IDC_SCRAMBLED));
  // EndDialog merely hides a modeless dialog, so the window stays valid until DestroyWindow is
  // called.
  mfc::test::Click(&dlg, IDOK);
  EXPECT_FALSE(dlg.IsWindowVisible()) << "ended: hidden";
  EXPECT_TRUE(IsWindow(dlg.m_hWnd));
  EXPECT_STREQ(dlg.name, "ZDF");
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// A failed DoModal must also leave the owner enabled, or the frame would be dead to input.
TEST_F(Dialogs, AMissingTemplateFails) {
  CDialog dlg(999);
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_TRUE(frame->IsWindowEnabled());
  EXPECT_FALSE(dlg.Create(999));
}

TEST_F(Dialogs, AfxMessageBoxShowsTheTextOverTheMainWindow) {
  // One case takes its text from a string resource, the other passes it directly.
  struct Case {
    int answer;
    UINT type;
    std::function<int()> show;
    const char* text;
  } cases[] = {
      {IDYES, MB_YESNO | MB_ICONQUESTION, [] { return AfxMessageBox(IDS_PROMPT, MB_YESNO | MB_ICONQUESTION); },
       "Delete the channel?"},
      {IDOK, MB_OK, [] { return AfxMessageBox("No signal"); }, "No signal"},
  };
  for (const Case& c : cases) {
    win32::ClearModalScripts();
    mfc::test::AnswerMessageBox(c.answer);
    EXPECT_EQ(c.show(), c.answer);
    auto shown = win32::test::Shown(win32::kModalMessageBox);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].caption, "Dialogs");
    // MB_OK is zero, so the second case also checks that no icon flag is added.
    EXPECT_EQ(shown[0].flags, c.type);
    EXPECT_EQ(shown[0].owner, frame->m_hWnd);
  }
}

// Exchanges IDC_NAME with m_name and refuses an empty name, as a DDX/DDV pair would.
class CNamedDlg : public CDialog {
 public:
  CNamedDlg() : CDialog(IDD_CHANNEL) {}
  // PrepareEditCtrl records the control, which lets Fail return the focus to it. The member is
  // assigned before the check, so a refused empty text still overwrites m_name.
  void DoDataExchange(CDataExchange* dx) override {
    HWND edit = dx->PrepareEditCtrl(IDC_NAME);
    if (!dx->m_bSaveAndValidate) {
      ::SetWindowText(edit, m_name);
      return;
    }
    m_name = CString(win32::WindowText(edit));
    if (m_name.IsEmpty()) dx->Fail();
  }
  CString m_name{"Arte"};
};

TEST_F(Dialogs, DataExchangeFillsTheControlsAndKeepsTheDialogOpenOnAFailure) {
  CNamedDlg dlg;
  std::string shownName;
  bool stayedOpen = false;
  HWND focusAfterFailure = nullptr, edit = nullptr;
  // The first OK meets an empty name and is refused; the second passes and closes the dialog. The
  // exchange shows no message of its own, so no answer is queued.
  mfc::test::OnNextDialog([&](CDialog* d) {
    shownName = mfc::test::Text(d, IDC_NAME);
    edit = ::GetDlgItem(d->m_hWnd, IDC_NAME);
    d->SetDlgItemText(IDC_NAME, "");
    mfc::test::Click(d, IDOK);
    stayedOpen = d->m_hWnd && d->IsWindowVisible();
    focusAfterFailure = ::GetFocus();
    d->SetDlgItemText(IDC_NAME, "3sat");
    mfc::test::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shownName, "Arte");
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(focusAfterFailure, edit);
  EXPECT_STREQ(dlg.m_name, "3sat");
}

}  // namespace

namespace {

// What an image handle shows at a point, through a memory DC.
COLORREF PixelOf(HBITMAP bmp, int x, int y) {
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  COLORREF c = GetPixel(mem, x, y);
  // The old bitmap goes back before the DC is deleted, leaving the caller's bitmap selected
  // nowhere.
  SelectObject(mem, old);
  DeleteDC(mem);
  return c;
}

TEST_F(Dialogs, TemplateStaticsShowTheIconAndBitmapTheirIdNames) {
  win32::RegisterControlClasses();  // the real "Static" class, as a program of the class library has
  CDialog dlg(IDD_ABOUT);
  ASSERT_TRUE(dlg.Create(IDD_ABOUT, frame));
  // Several controls share the id -1, so they are reached by their order among the children
  // instead of by id.
  HWND icon = GetWindow(dlg.m_hWnd, GW_CHILD);  // the first control, id -1 like the label after it
  auto hicon = reinterpret_cast<HICON>(SendMessage(icon, STM_GETIMAGE, IMAGE_ICON, 0));
  ASSERT_NE(hicon, nullptr);
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(hicon, &ii));
  BITMAP bm{};
  GetObject(ii.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 2);
  // GetIconInfo makes new bitmaps that belong to the caller, unlike the icon itself, which stays
  // with the control.
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  auto logo = reinterpret_cast<HBITMAP>(dlg.SendDlgItemMessage(IDC_LOGO, STM_GETIMAGE, IMAGE_BITMAP));
  ASSERT_NE(logo, nullptr);
  GetObject(logo, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(PixelOf(logo, 1, 1), RGB(0, 0, 255));
  // A picture the resources lack leaves its static empty; the text static is untouched.
  HWND label = GetWindow(icon, GW_HWNDNEXT);
  // The static with the missing picture directly follows the logo.
  HWND missing = GetWindow(GetDlgItem(dlg.m_hWnd, IDC_LOGO), GW_HWNDNEXT);
  EXPECT_EQ(SendMessage(missing, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  EXPECT_EQ(win32::WindowText(label), "Version 1.1");
  // The count is taken right before the window goes, so the drop comes from destroying the dialog.
  size_t live = gdi::LiveObjects();
  dlg.DestroyWindow();
  EXPECT_LT(gdi::LiveObjects(), live);  // the dialog's pictures go with it
}

}  // namespace
