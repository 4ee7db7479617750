// Property sheets: pages made when first shown, OK and Apply for shown pages
// only, validation that keeps the sheet open, pages ending the sheet.
#include "mfc_fixture.h"

#include "fixtures/controls_res.h"
#include "mfc/ddx.h"
#include "mfc/propsheet.h"
#include "win32/controls.h"
#include "win32/ui_test.h"

namespace {

class CCountingPage : public CPropertyPage {
 public:
  explicit CCountingPage(UINT id, UINT caption = 0) : CPropertyPage(id, caption) {}
  int made = 0, ok = 0, applied = 0, reset = 0, kicks = 0;
  BOOL OnInitDialog() override {
    ++made;
    return CPropertyPage::OnInitDialog();
  }
  void OnOK() override { ++ok; }
  BOOL OnApply() override {
    ++applied;
    return CPropertyPage::OnApply();
  }
  void OnReset() override { ++reset; }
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
  CWinApp app{"Sheets"};
  CTunerPage tuner;
  std::unique_ptr<CPropertySheet> sheet;
  std::unique_ptr<CCountingPage> names;
  CCountingPage never{IDD_PAGE_NEVER};
};

// Runs script at the sheet's first idle.
void OnSheet(std::function<void(CPropertySheet*)> script) {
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
  EXPECT_EQ(sheet->GetPageTitle(0), CString("Tuner"));
  EXPECT_EQ(sheet->GetPageTitle(1), CString("Channel names"));  // PSP_USETITLE
  EXPECT_TRUE(names->m_psp.dwFlags & PSP_USETITLE);
  auto shown = win32::test::Shown(win32::kModalDialog);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Settings");
}

TEST_F(Sheets, AValueOutOfRangeShowsTheMessageAndKeepsTheSheetOpen) {
  int stillOpen = 0;
  OnSheet([&](CPropertySheet* s) {
    tuner.SetDlgItemText(IDC_SR, "99999");
    mfc::test::AnswerMessageBox(IDOK);
    mfc::test::Click(s, IDOK);
    stillOpen += ::IsWindowVisible(s->m_hWnd) ? 1 : 0;
    EXPECT_EQ(::GetFocus(), tuner.GetDlgItem(IDC_SR)->m_hWnd);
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
  OnSheet([&](CPropertySheet*) { tuner.GetParent()->PostMessage(PSM_PRESSBUTTON, PSBTN_OK); });
  EXPECT_EQ(sheet->DoModal(), IDOK);
  EXPECT_EQ(tuner.ok, 1);
  OnSheet([&](CPropertySheet* s) { s->EndDialog(IDCANCEL); });
  sheet->SetActivePage(1);  // the start page of the next run
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
  EXPECT_EQ(names->made, 1);
  EXPECT_EQ(tuner.made, 1);
}

}  // namespace
