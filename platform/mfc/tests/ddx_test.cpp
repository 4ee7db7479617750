// Dialog data exchange over the real control classes.
#include "mfc_fixture.h"

#include "fixtures/controls_res.h"
#include "mfc/ddx.h"
#include "win32/commctrl.h"
#include "win32/ctl_test.h"

namespace {

class CTuningDlg : public CDialog {
 public:
  CTuningDlg() : CDialog(IDD_TUNING) {}
  int freq = 12188;
  UINT symbolRate = 27500;
  CString name = "Astra";
  int scrambled = BST_CHECKED;
  int kind = 1;
  int mode = 0;
  CString preset = "ZDF";
  int volume = 40;
  CTime start{2026, 12, 24, 20, 15, 0};
  CWnd services;

  // One body serves both directions. Each DDV call directly follows the DDX call of its control,
  // since a failed check puts the focus on the control exchanged last. The checks look at the
  // member, so on saving a refused value has already replaced the old one.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_FREQ, freq);
    DDV_MinMaxInt(pDX, freq, 10700, 12750);
    DDX_Text(pDX, IDC_SR, symbolRate);
    DDV_MinMaxUInt(pDX, symbolRate, 1000, 45000);
    DDX_Text(pDX, IDC_SVC_NAME, name);
    // On loading this also sets the edit control's limit to 8, which binds typing but not
    // SetDlgItemText.
    DDV_MaxChars(pDX, name, 8);
    DDX_Check(pDX, IDC_CRYPTED, scrambled);
    // The value is a zero-based index into the radio group that starts at IDC_TV: 1 is IDC_RADIO,
    // 2 is IDC_AUX.
    DDX_Radio(pDX, IDC_TV, kind);
    DDX_CBIndex(pDX, IDC_MODE, mode);
    DDX_CBString(pDX, IDC_PRESET, preset);
    DDX_Slider(pDX, IDC_VOLUME, volume);
    DDX_DateTimeCtrl(pDX, IDC_START, start);
    DDX_Control(pDX, IDC_SERVICES, services);
  }
};

struct DataExchange : mfctest::MfcTest {
  // The control classes must be registered before a dialog is created, because the template's
  // controls are created by class name.
  void SetUp() override {
    MfcTest::SetUp();
    win32::RegisterControlClasses();
    std::string error;
    ASSERT_TRUE(win32::LoadResourceScript(mfctest::Module(), SARN_FIXTURE_DIR "/controls.rc", &error)) << error;
  }
  CWinApp app{"DataExchange"};
};

TEST_F(DataExchange, MembersReachTheControlsAndComeBack) {
  CTuningDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_TUNING));  // OnInitDialog loads the members
  EXPECT_EQ(mfc::test::Text(&dlg, IDC_FREQ), "12188");
  EXPECT_EQ(mfc::test::Text(&dlg, IDC_SR), "27500");
  EXPECT_EQ(mfc::test::Text(&dlg, IDC_SVC_NAME), "Astra");
  EXPECT_TRUE(mfc::test::IsChecked(&dlg, IDC_CRYPTED));
  EXPECT_TRUE(mfc::test::IsChecked(&dlg, IDC_RADIO));
  EXPECT_FALSE(mfc::test::IsChecked(&dlg, IDC_TV));
  EXPECT_EQ(mfc::test::Text(&dlg, IDC_MODE), "DVB-C");  // sorted: DVB-C, DVB-T
  EXPECT_EQ(dlg.SendDlgItemMessage(IDC_PRESET, CB_GETCURSEL), 1);
  EXPECT_EQ(dlg.SendDlgItemMessage(IDC_VOLUME, TBM_GETPOS), 40);
  // The control displays the date alone, yet the time of day travels with it, as the hour read
  // back below shows.
  EXPECT_EQ(mfc::test::Text(&dlg, IDC_START), "12/24/2026");
  EXPECT_EQ(dlg.services.m_hWnd, dlg.GetDlgItem(IDC_SERVICES)->m_hWnd);
  EXPECT_EQ(dlg.SendDlgItemMessage(IDC_SVC_NAME, EM_GETLIMITTEXT), 8);

  dlg.ShowWindow(SW_SHOW);
  HWND h = dlg.m_hWnd;
  SetDlgItemText(h, IDC_FREQ, " 11954 ");
  SetDlgItemText(h, IDC_SR, "22000");
  win32::test::Tick(GetDlgItem(h, IDC_AUX));
  // The box starts checked, so one tick clears it.
  win32::test::Tick(GetDlgItem(h, IDC_CRYPTED));
  mfc::test::Pump();
  win32::test::ChooseEntry(GetDlgItem(h, IDC_MODE), 1);
  mfc::test::Pump();
  SetDlgItemText(h, IDC_PRESET, "Arte");
  SendDlgItemMessage(h, IDC_VOLUME, TBM_SETPOS, TRUE, 75);
  // The third field is the day of the week and the fourth the day: this is 2 January 2027, 6:30.
  win32::test::SetDateTime(GetDlgItem(h, IDC_START), SYSTEMTIME{2027, 1, 0, 2, 6, 30, 0, 0});
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.freq, 11954);
  EXPECT_EQ(dlg.symbolRate, 22000u);
  EXPECT_EQ(dlg.kind, 2);
  EXPECT_EQ(dlg.scrambled, BST_UNCHECKED);
  EXPECT_EQ(dlg.mode, 1);
  EXPECT_EQ(dlg.preset, CString("Arte"));
  EXPECT_EQ(dlg.volume, 75);
  EXPECT_EQ(dlg.start.GetYear(), 2027);
  EXPECT_EQ(dlg.start.GetHour(), 6);
  EXPECT_TRUE(win32::test::Shown(win32::kModalMessageBox).empty());
  dlg.DestroyWindow();
}

// The first two cases fail while the text is converted, the other three in the range and length
// checks that follow.
TEST_F(DataExchange, ABadValueShowsTheMessageFocusesTheControlAndFails) {
  struct Case {
    int id;
    const char* text;
    const char* message;
  } cases[] = {
      {IDC_FREQ, "12x", "Please enter an integer."},
      {IDC_SR, "-5", "Please enter a positive integer."},
      {IDC_SR, "50000", "Please enter an integer between 1000 and 45000."},
      {IDC_FREQ, "9000", "Please enter an integer between 10700 and 12750."},
      {IDC_SVC_NAME, "Astra 19.2E", "Please enter no more than 8 characters."},
  };
  for (const Case& c : cases) {
    CTuningDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TUNING));
    // Clearing comes before queueing, or the new answer would go too; it also keeps the count of
    // shown boxes at one per round.
    win32::ClearModalScripts();
    mfc::test::AnswerMessageBox(IDOK);
    dlg.SetDlgItemText(c.id, c.text);
    EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.text;
    auto shown = win32::test::Shown(win32::kModalMessageBox);
    ASSERT_EQ(shown.size(), 1u) << c.text;
    EXPECT_EQ(shown[0].text, c.message);
    EXPECT_TRUE(shown[0].flags & MB_ICONEXCLAMATION);
    EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(c.id)->m_hWnd) << c.text;
    dlg.DestroyWindow();
  }
}

TEST_F(DataExchange, OutOfRangeKeepsAModalDialogOpen) {
  CTuningDlg dlg;
  int attempts = 0;
  // The script runs inside DoModal, so it is registered first. 99999 exceeds 45000 and the first
  // OK is refused; the second, with 27500, passes and ends the loop.
  mfc::test::OnNextDialog([&](CDialog* d) {
    d->SetDlgItemText(IDC_SR, "99999");
    mfc::test::AnswerMessageBox(IDOK);
    mfc::test::Click(d, IDOK);
    // The comparison adds 1 only if exactly one message box appeared.
    attempts += win32::test::Shown(win32::kModalMessageBox).size() == 1;
    EXPECT_TRUE(::IsWindowVisible(d->m_hWnd));  // still open
    d->SetDlgItemText(IDC_SR, "27500");
    mfc::test::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(dlg.symbolRate, 27500u);
}

}  // namespace
