// Property sheets: pages made when first shown, OK and Apply for shown pages
// only, validation that keeps the sheet open, pages ending the sheet, the
// strip of tabs that picks the page.
#include "mfc_fixture.h"

#include "fixtures/controls_res.h"
#include "gdi/gdi.h"
#include "mfc/ddx.h"
#include "mfc/propsheet.h"
#include "sarn/pictures.h"
#include "win32/controls.h"
#include "win32/ui_test.h"

namespace {

// Counts the calls the sheet makes to a page. OnInitDialog and OnApply still run the base version,
// so the page works as usual; OnOK and OnReset just count.
class CCountingPage : public CPropertyPage {
 public:
  explicit CCountingPage(UINT id, UINT caption = 0) : CPropertyPage(id, caption) {}
  int made = 0, ok = 0, applied = 0, reset = 0, kicks = 0;
  BOOL OnInitDialog() override {
    ++made;
    return CPropertyPage::OnInitDialog();
  }
  void OnOK() override { ++ok; }
  // The base OnApply calls OnOK, so a successful Apply raises ok as well as applied.
  BOOL OnApply() override {
    ++applied;
    return CPropertyPage::OnApply();
  }
  void OnReset() override { ++reset; }
  // Returning 0 tells the modal loop that no further idle work is wanted.
  LRESULT OnKickIdle(WPARAM, LPARAM) {
    ++kicks;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCountingPage, CPropertyPage)
  ON_MESSAGE(WM_KICKIDLE, &CCountingPage::OnKickIdle)
END_MESSAGE_MAP()

class CTunerPage : public CCountingPage {
 public:
  CTunerPage() : CCountingPage(IDD_PAGE_TUNER) {}
  UINT symbolRate = 27500;
  // DDV_MinMaxUInt must directly follow the DDX call of its control, since a failed check puts the
  // focus on the control exchanged last. On saving, DDX_Text stores the number before the check:
  // 99999 reaches symbolRate and is then refused, 22000 passes.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_SR, symbolRate);
    DDV_MinMaxUInt(pDX, symbolRate, 1000, 45000);
  }
};

struct Sheets : mfctest::MfcTest {
  void SetUp() override {
    MfcTest::SetUp();
    std::string error;
    ASSERT_TRUE(win32::LoadResourceScript(mfctest::Module(), SARN_FIXTURE_DIR "/controls.rc", &error)) << error;
    win32::RegisterControlClasses();
    // Made once the string table is there: captions load in the constructors.
    sheet = std::make_unique<CPropertySheet>(IDS_SHEET_TITLE);
    names = std::make_unique<CCountingPage>(IDD_PAGE_NAMES, IDS_NAMES_TITLE);
    sheet->AddPage(&tuner);
    sheet->AddPage(names.get());
    sheet->AddPage(&never);
  }
  // Declared first, so the application object exists before the pages and the sheet and outlives
  // them.
  CWinApp app{"Sheets"};
  CTunerPage tuner;
  std::unique_ptr<CPropertySheet> sheet;
  std::unique_ptr<CCountingPage> names;
  // The third page. The Ctrl+Tab test is the one that gets to it; elsewhere it stays without a
  // window.
  CCountingPage never{IDD_PAGE_NEVER};
};

// Runs script at the sheet's first idle.
void OnSheet(std::function<void(CPropertySheet*)> script) {
  // Call this before DoModal, which blocks until the sheet closes. The script is copied because it
  // runs after this function has returned. FromHandlePermanent finds the existing C++ object and
  // makes no temporary wrapper, so the downcast holds.
  win32::test::OnNextDialog([script](HWND h) { script(static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(h))); });
}

TEST_F(Sheets, OkReachesOnlyThePagesThatWereShown) {
  bool madeLate = false;
  OnSheet([&](CPropertySheet* s) {
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetActiveIndex(), 0);
    madeLate = names->m_hWnd == nullptr;  // not made until shown
    EXPECT_TRUE(s->SetActivePage(1));
    EXPECT_EQ(s->GetActivePage(), names.get());
    EXPECT_TRUE(::IsWindowVisible(names->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(tuner.m_hWnd));
    EXPECT_TRUE(s->SetActivePage(0));  // back: made once only
    // Page 0 is active again here, yet names must get its OnOK too: having been shown is what
    // counts, not being active.
    mfc::test::Click(s, IDOK);
  });
  EXPECT_EQ(sheet->DoModal(), IDOK);
  EXPECT_TRUE(madeLate);
  EXPECT_EQ(tuner.made, 1);
  EXPECT_EQ(names->made, 1);
  EXPECT_EQ(never.made, 0);
  EXPECT_EQ(tuner.ok, 1);
  EXPECT_EQ(names->ok, 1);
  EXPECT_EQ(never.ok, 0);
  EXPECT_EQ(never.applied, 0);
  EXPECT_GT(tuner.kicks, 0);  // the modal loop's idle messages reach the active page
  // The tuner page passed no caption id, so its title comes from the dialog template.
  EXPECT_EQ(sheet->GetPageTitle(0), CString("Tuner"));
  EXPECT_EQ(sheet->GetPageTitle(1), CString("Channel names"));  // PSP_USETITLE
  EXPECT_TRUE(names->m_psp.dwFlags & PSP_USETITLE);
  auto shown = win32::test::Shown(win32::kModalDialog);
  // One entry for the sheet: the pages are child dialogs and open no modal loop of their own.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Settings");
}

TEST_F(Sheets, AValueOutOfRangeShowsTheMessageAndKeepsTheSheetOpen) {
  int stillOpen = 0;
  OnSheet([&](CPropertySheet* s) {
    tuner.SetDlgItemText(IDC_SR, "99999");
    // The answer is queued before the click, because the message box is modal and Click does not
    // return until it is closed.
    mfc::test::AnswerMessageBox(IDOK);
    mfc::test::Click(s, IDOK);
    stillOpen += ::IsWindowVisible(s->m_hWnd) ? 1 : 0;
    EXPECT_EQ(::GetFocus(), tuner.GetDlgItem(IDC_SR)->m_hWnd);
    // Leaving the page validates it again, so a second box needs a second answer.
    mfc::test::AnswerMessageBox(IDOK);
    EXPECT_FALSE(s->SetActivePage(1));  // the page does not let go either
    tuner.SetDlgItemText(IDC_SR, "22000");
    mfc::test::Click(s, IDOK);
  });
  EXPECT_EQ(sheet->DoModal(), IDOK);
  EXPECT_EQ(stillOpen, 1);
  EXPECT_EQ(tuner.symbolRate, 22000u);
  auto boxes = win32::test::Shown(win32::kModalMessageBox);
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Please enter an integer between 1000 and 45000.");
}

TEST_F(Sheets, ApplyFollowsModifiedPagesAndCancelResets) {
  OnSheet([&](CPropertySheet* s) {
    HWND apply = ::GetDlgItem(s->m_hWnd, ID_APPLY_NOW);
    ASSERT_TRUE(apply);
    EXPECT_FALSE(::IsWindowEnabled(apply));
    tuner.SetModified();
    EXPECT_TRUE(::IsWindowEnabled(apply));
    mfc::test::Click(s, ID_APPLY_NOW);
    EXPECT_EQ(tuner.applied, 1);
    // The names page was not shown in this run, so Apply passes it by.
    EXPECT_EQ(names->applied, 0);
    EXPECT_FALSE(::IsWindowEnabled(apply));
    EXPECT_TRUE(::IsWindowVisible(s->m_hWnd));
    mfc::test::Click(s, IDCANCEL);
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
  EXPECT_EQ(tuner.reset, 1);
  EXPECT_EQ(names->reset, 0);
  EXPECT_EQ(tuner.ok, 1);  // from Apply, not from Cancel
}

TEST_F(Sheets, APageCanEndTheSheet) {
  // Posted, not sent: the sheet handles the button press from its modal loop after the script has
  // returned.
  OnSheet([&](CPropertySheet*) { tuner.GetParent()->PostMessage(PSM_PRESSBUTTON, PSBTN_OK); });
  EXPECT_EQ(sheet->DoModal(), IDOK);
  EXPECT_EQ(tuner.ok, 1);
  OnSheet([&](CPropertySheet* s) { s->EndDialog(IDCANCEL); });
  // No window exists between the two runs, so this call just records the index that the next
  // DoModal opens.
  sheet->SetActivePage(1);  // the start page of the next run
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
  EXPECT_EQ(names->made, 1);
  // Still 1 from the first run: the second one opened on page 1 and ended there.
  EXPECT_EQ(tuner.made, 1);
}

// The strip's tab i: its rectangle in the strip's client.
RECT Tab(HWND strip, int i) {
  RECT r{};
  EXPECT_TRUE(::SendMessage(strip, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
  return r;
}

// A window's rectangle in the strip's client.
RECT InStrip(HWND strip, HWND w) {
  // MapWindowPoints with a null source converts from screen coordinates; the count of 2 treats the
  // rectangle as its two corner points.
  RECT r;
  ::GetWindowRect(w, &r);
  ::MapWindowPoints(nullptr, strip, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int TextWidth(const char* text) {
  HDC dc = CreateCompatibleDC(nullptr);
  // A negative height asks for a character height of 11 pixels, not a cell height.
  HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32(dc, text, static_cast<int>(strlen(text)), &size);
  // The font must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return static_cast<int>(size.cx);
}

TEST_F(Sheets, TabsShowTheCaptionsAboveThePagesWithTheActiveOneRaised) {
  OnSheet([&](CPropertySheet* s) {
    HWND strip = ::GetDlgItem(s->m_hWnd, AFX_IDC_TAB_CONTROL);
    ASSERT_TRUE(strip);
    ASSERT_EQ(::SendMessage(strip, TCM_GETITEMCOUNT, 0, 0), 3);
    // Choosing the middle tab gives the raised one a neighbour on both sides. It also creates the
    // names page, whose window is measured further down.
    EXPECT_TRUE(s->SetActivePage(1));
    EXPECT_EQ(::SendMessage(strip, TCM_GETCURSEL, 0, 0), 1);
    gdi::Frame f;
    gdi::ComposeWindow(strip, &f);
    const char* captions[] = {"Tuner", "Channel names", "Never"};
    for (int i = 0; i < 3; ++i) {
      RECT tab = Tab(strip, i);
      if (i > 0) EXPECT_GE(tab.left, Tab(strip, i - 1).right) << "tabs side by side";
      // The inset keeps the tab's own edges out of the search, so the columns found belong to the
      // caption. A negative first means no ink at all.
      auto [first, last] = sarn::test::InkColumns(f, tab.left + 3, tab.top + 2, tab.right - 3, tab.bottom - 1);
      ASSERT_GE(first, 0) << captions[i];
      EXPECT_NEAR(last - first + 1, TextWidth(captions[i]), 3) << captions[i] << ", in the dialogs' font";
      // The selected tab reaches above the others: its top edge is lit where theirs is not.
      int lit = 0;
      // Counts white pixels in the row just above the tab's item rectangle. For a tab 60 pixels
      // wide the active one needs more than 30, the others must have none.
      for (int x = tab.left + 3; x < tab.right - 3; ++x) lit += f.At(x, tab.top - 1) == 0xFFFFFF;
      if (i == 1) EXPECT_GT(lit, (tab.right - tab.left) / 2) << "the active tab raised";
      else EXPECT_EQ(lit, 0) << captions[i];
    }
    // Pages sit below the row of tabs, inside the strip; the buttons below the strip.
    RECT strip_{};
    ::GetClientRect(strip, &strip_);
    // The tuner page is hidden by now but keeps its rectangle, so both pages can be checked. The
    // third has no window yet.
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(&tuner), static_cast<CPropertyPage*>(names.get())}) {
      RECT r = InStrip(strip, page->m_hWnd);
      EXPECT_GE(r.top, Tab(strip, 0).bottom);
      EXPECT_GE(r.left, 0);
      EXPECT_LE(r.right, strip_.right);
      EXPECT_LE(r.bottom, strip_.bottom);
    }
    RECT ok = InStrip(strip, ::GetDlgItem(s->m_hWnd, IDOK)), sheetClient;
    EXPECT_GE(ok.top, strip_.bottom);
    ::GetClientRect(s->m_hWnd, &sheetClient);
    ::MapWindowPoints(s->m_hWnd, strip, reinterpret_cast<POINT*>(&sheetClient), 2);
    EXPECT_LE(ok.bottom, sheetClient.bottom) << "the sheet holds strip, pages and buttons";
    s->EndDialog(IDCANCEL);
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
}

TEST_F(Sheets, AClickOnATabOrCtrlTabSwitchesUnlessThePageRefusesToGo) {
  OnSheet([&](CPropertySheet* s) {
    HWND strip = ::GetDlgItem(s->m_hWnd, AFX_IDC_TAB_CONTROL);
    ASSERT_TRUE(strip);
    // Clicks the middle of tab i, say x = 35 for a tab from 10 to 60, then pumps so that the
    // switch is done before the checks.
    auto clickTab = [&](int i) {
      RECT r = Tab(strip, i);
      POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ::ClientToScreen(strip, &p);
      win32::test::ClickAt(p);
      mfc::test::Pump();
    };
    clickTab(1);
    EXPECT_EQ(s->GetActiveIndex(), 1);
    EXPECT_EQ(::SendMessage(strip, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(::IsWindowVisible(names->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(tuner.m_hWnd));
    // Starts from page 1 and wraps at both ends: forward to 2, forward to 0, back to 2, back to 1.
    struct Step {
      bool shift;
      int expected;
    } steps[] = {{false, 2}, {false, 0}, {true, 2}, {true, 1}};
    for (const Step& step : steps) {
      // Keys go to the focus window, so the focus is put inside the sheet before each press.
      names->SetFocus();
      mfc::test::Key(VK_TAB, true, step.shift);
      EXPECT_EQ(s->GetActiveIndex(), step.expected) << (step.shift ? "Ctrl+Shift+Tab" : "Ctrl+Tab");
    }
    clickTab(0);
    ASSERT_EQ(s->GetActiveIndex(), 0);
    tuner.SetDlgItemText(IDC_SR, "99999");  // out of range: OnKillActive refuses
    mfc::test::AnswerMessageBox(IDOK);
    clickTab(2);
    EXPECT_EQ(s->GetActiveIndex(), 0);
    // The strip must not keep the clicked tab selected when the page refuses, or tabs and page
    // would disagree.
    EXPECT_EQ(::SendMessage(strip, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(::IsWindowVisible(tuner.m_hWnd));
    tuner.SetDlgItemText(IDC_SR, "22000");
    s->EndDialog(IDCANCEL);
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
  // One box for the refused click; the earlier switches left the tuner page with a valid 27500 and
  // asked nothing.
  EXPECT_EQ(win32::test::Shown(win32::kModalMessageBox).size(), 1u);
}

TEST_F(Sheets, AWizardHasNoStrip) {
  // Set before DoModal, since the sheet lays out its window from the flags when it is created.
  sheet->m_psh.dwFlags |= PSH_WIZARD;
  OnSheet([&](CPropertySheet* s) {
    EXPECT_FALSE(::GetDlgItem(s->m_hWnd, AFX_IDC_TAB_CONTROL));
    // MapDialogRect turns the margin of 7 dialog units into pixels in the sheet's font. Without a
    // strip the page starts right at that margin.
    RECT margin{7, 7, 0, 0}, page;
    ::MapDialogRect(s->m_hWnd, &margin);
    ::GetWindowRect(tuner.m_hWnd, &page);
    ::MapWindowPoints(nullptr, s->m_hWnd, reinterpret_cast<POINT*>(&page), 2);
    EXPECT_EQ(page.left, margin.left);
    EXPECT_EQ(page.top, margin.top);
    tuner.SetFocus();
    mfc::test::Key(VK_TAB, true);
    EXPECT_EQ(s->GetActiveIndex(), 0) << "Ctrl+Tab is no page switch in a wizard";
    s->EndDialog(IDCANCEL);
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
}

}  // namespace
