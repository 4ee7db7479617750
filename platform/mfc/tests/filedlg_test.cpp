// CFileDialog: flags, filter, the folder, hooks that see folder changes and refuse names.
#include "mfc_fixture.h"

#include "mfc/filedlg.h"
#include "win32/controls.h"
#include "win32/file.h"
#include "win32/handle.h"
#include "win32/folders.h"

namespace {

// Keeps what the hooks saw, so that the test can compare it after DoModal has returned and the
// windows are gone.
class CRecordingDlg : public CFileDialog {
 public:
  CRecordingDlg(BOOL open, DWORD flags)
      : CFileDialog(open, "ts", nullptr, flags, "Recordings (*.ts)|*.ts|All Files (*.*)|*.*||") {}
  std::vector<std::string> folders;
  std::string labelBefore;
  int inits = 0;

 protected:
  void OnInitDone() override {
    ++inits;
    // The hooks run on a child window of the real dialog, so the label and buttons are looked up
    // in the parent.
    CWnd* label = GetParent()->GetDlgItem(stc3);
    if (label) {
      // Read before SetControlText replaces it, or the original label would be lost.
      label->GetWindowText(before_);
      labelBefore = before_.GetString();
    }
    SetControlText(stc3, "Recording:");
    SetControlText(IDOK, "Play");
  }
  void OnFolderChange() override { folders.push_back(GetFolderPath().GetString()); }
  // A nonzero answer refuses the name and keeps the dialog open; "scrambled" is refused, "news"
  // goes through.
  BOOL OnFileNameOK() override { return GetFileTitle() == CString("scrambled"); }

 private:
  CString before_;
};

// Gives the tests a folder with two empty files.
struct FileDialogs : mfctest::MfcTest {
  void SetUp() override {
    MfcTest::SetUp();
    ASSERT_TRUE(CreateDirectoryA("C:\\Recordings", nullptr));
    for (const char* f : {"C:\\Recordings\\news.ts", "C:\\Recordings\\scrambled.ts"}) {
      HANDLE h = CreateFileA(f, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(h, INVALID_HANDLE_VALUE);
      CloseHandle(h);
    }
    // CRecordingDlg is given no initial name, so it opens in the current folder; this makes "C:\\"
    // the first folder recorded.
    SetCurrentDirectoryA("C:\\");
  }
  CWinApp app{"FileDialogs"};
};

TEST_F(FileDialogs, HooksSeeTheFolderChangeAndMayRefuseAName) {
  CRecordingDlg dlg(TRUE, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  std::string label, okText, types;
  // Registered before DoModal, which blocks: the callback plays the user while the dialog is up.
  mfc::test::OnNextFileDialog([&](CFileDialog* d) {
    ASSERT_EQ(d, &dlg);
    HWND outer = d->GetParent()->m_hWnd;
    label = win32::WindowText(GetDlgItem(outer, stc3));
    okText = win32::WindowText(GetDlgItem(outer, IDOK));
    types = win32::WindowText(GetDlgItem(outer, cmb1));
    EXPECT_TRUE(GetDlgItem(outer, edt1));
    mfc::test::FileDialogFolder(d, "C:\\Recordings");
    EXPECT_FALSE(mfc::test::FileDialogChoose(d, "scrambled"));  // the hook refuses it
    // The answer is set before the choice that raises the box, because that call does not return
    // until the box is answered.
    mfc::test::AnswerMessageBox(IDOK);
    EXPECT_FALSE(mfc::test::FileDialogChoose(d, "missing"));    // OFN_FILEMUSTEXIST
    EXPECT_TRUE(::IsWindowVisible(outer));
    // This time the name goes into the edit field and the dialog's own button is pressed, so the
    // normal closing path runs too.
    SetDlgItemText(outer, edt1, "news");
    mfc::test::Click(CWnd::FromHandle(outer), IDOK);  // the dialog's own button
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.inits, 1);
  EXPECT_EQ(dlg.labelBefore, "File &name:");
  EXPECT_EQ(label, "Recording:");
  EXPECT_EQ(okText, "Play");
  EXPECT_EQ(types, "Recordings (*.ts)");
  EXPECT_EQ(dlg.folders, (std::vector<std::string>{"C:\\", "C:\\Recordings"}));
  EXPECT_EQ(dlg.GetPathName(), CString("C:\\Recordings\\news.ts"));  // the default extension added
  EXPECT_EQ(dlg.GetFileName(), CString("news.ts"));
  EXPECT_EQ(dlg.GetFileExt(), CString("ts"));
  EXPECT_STREQ(dlg.m_ofn.lpstrFile, "C:\\Recordings\\news.ts");
  auto boxes = win32::test::Shown(win32::kModalMessageBox);
  // One box, for "missing": the refusal by the hook shows none.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("File not found"), std::string::npos);
}

TEST_F(FileDialogs, SavingOverAFileAsksFirstAndCancelAnswersCancel) {
  // The full path supplies both the name and the starting folder, whatever the current folder is.
  CFileDialog save(FALSE, "ts", "C:\\Recordings\\news.ts", OFN_OVERWRITEPROMPT, "Recordings (*.ts)|*.ts||");
  mfc::test::OnNextFileDialog([&](CFileDialog* d) {
    EXPECT_EQ(d->GetFolderPath(), CString("C:\\Recordings"));  // the initial name's folder
    // IDNO must leave the dialog open for another try; IDYES then accepts the same name, which
    // makes two boxes in all.
    mfc::test::AnswerMessageBox(IDNO);
    EXPECT_FALSE(mfc::test::FileDialogChoose(d, "news.ts"));
    mfc::test::AnswerMessageBox(IDYES);
    EXPECT_TRUE(mfc::test::FileDialogChoose(d, "news.ts"));
  });
  EXPECT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(win32::test::Shown(win32::kModalMessageBox).size(), 2u);
  CFileDialog open(TRUE);
  mfc::test::OnNextFileDialog([&](CFileDialog* d) { mfc::test::FileDialogCancel(d); });
  EXPECT_EQ(open.DoModal(), IDCANCEL);
}

}  // namespace
