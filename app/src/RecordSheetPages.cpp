/*
 * Builds the property pages for scheduled recordings, recording set-up and recorded files. The
 * shared base class keeps the frame pointer and sets a translated tab title. Each page fills its
 * controls once in OnInitDialog from the frame's data, and without a frame it opens with those
 * controls unfilled. The recordings page can also start playback of the selected file, which
 * closes the sheet.
 */
#include "app/RecordSheetPages.h"

#include "app/AppGlobals.h"
#include "app/DialogTexts.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "app/RecordStatusDlg.h"
#include "recording/ScheduleItem.h"
#include "win32/commctrl.h"

namespace {

constexpr unsigned long long kMiB = 1024 * 1024;

// Columns get their indexes in the order of the list given, so the column numbers in the
// SetItemText calls must follow that order.
void AddColumns(CListCtrl& list, std::initializer_list<std::pair<const char*, int>> columns) {
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  int index = 0;
  for (const auto& [heading, width] : columns) list.InsertColumn(index++, heading, LVCFMT_LEFT, width);
}

const char* RepeatText(int mode) {
  if (mode == CScheduleItem::kDaily) return "Daily";
  if (mode == CScheduleItem::kWeekly) return "Weekly";
  return "Once";
}

}  // namespace

CRecordSheetPage::CRecordSheetPage(UINT templateId, CMainFrame* frame, const char* titleKey)
    : CPropertyPage(templateId), m_frame(frame) {
  m_strTitle = GetLanguageText(g_strLanguageFile, titleKey);
  // With no translation the flag stays unset and the page keeps the title of its dialog template.
  if (!m_strTitle.IsEmpty()) {
    m_psp.dwFlags |= PSP_USETITLE;
    // The property sheet structure holds only a pointer to the text, so m_strTitle must stay alive
    // and unchanged while the page is in use.
    m_psp.pszTitle = m_strTitle;
  }
}

// ---- Scheduled recordings.

BOOL CPageRecordSchedule::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ApplyDialogTexts(this, "Dialog11");
  m_list.SubclassDlgItem(kScheduleListId, this);
  AddColumns(m_list, {{"Channel", 120}, {"Start", 110}, {"End", 60}, {"Repeat", 60}});
  if (!m_frame) return TRUE;
  CScheduleList* schedule = m_frame->GetScheduleList();
  for (int i = 0; i < schedule->GetCount(); ++i) {
    const CScheduleItem* item = schedule->GetAt(i);
    // InsertItem returns the row actually used, and the other columns are written to that row.
    const int row = m_list.InsertItem(i, item->ChannelName());
    m_list.SetItemText(row, 1, item->GetStartTime().Format("%Y-%m-%d %H:%M"));
    m_list.SetItemText(row, 2, item->GetEndTime().Format("%H:%M"));
    m_list.SetItemText(row, 3, RepeatText(item->RecordMode()));
  }
  return TRUE;
}

// ---- Recording set-up.

BOOL CPageRecordingSetup::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ApplyDialogTexts(this, "Dialog17");
  if (!m_frame) return TRUE;
  const CString folder = m_frame->GetRecordFolder();
  SetDlgItemText(kSetupFolderId, folder);
  CheckDlgButton(kSetupToDiskId, m_frame->m_nRecordToHD == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kSetupToDiscId, m_frame->m_nRecordToDvdBurn == 1 ? BST_CHECKED : BST_UNCHECKED);
  ULONGLONG total = 0, freeBytes = 0;
  CString free;
  // When the query fails the text stays empty, so no misleading zero is shown. The division rounds
  // down: 1,572,864 free bytes show as "1 MB".
  if (m_frame->GetDiskSpace(folder, &total, &freeBytes))
    free.Format("%llu MB", static_cast<unsigned long long>(freeBytes / kMiB));
  SetDlgItemText(kSetupFreeSpaceId, free);
  return TRUE;
}

// ---- The recordings list.

BEGIN_MESSAGE_MAP(CRecordFileListDlg, CPropertyPage)
  ON_BN_CLICKED(kRecordPlayId, &CRecordFileListDlg::OnPlay)
END_MESSAGE_MAP()

BOOL CRecordFileListDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ApplyDialogTexts(this, "Dialog18");
  m_list.SubclassDlgItem(kRecordListId, this);
  AddColumns(m_list, {{"Name", 190}, {"Length", 70}, {"Kind", 50}});
  if (!m_frame) return TRUE;
  CRecordFileList* records = m_frame->GetRecordFileList();
  for (int i = 0; i < records->GetCount(); ++i) {
    CRecordFile* entry = records->GetAt(i);
    const int row = m_list.InsertItem(i, entry->GetFileName());
    m_list.SetItemText(row, 1, CRecordStatusDlg::Duration(entry->GetPlayingTime(nullptr)));
    m_list.SetItemText(row, 2, entry->GetFileType());
  }
  return TRUE;
}

void CRecordFileListDlg::OnPlay() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  // The row number doubles as the index into the frame's record list, so rows and entries must
  // keep the same order.
  CRecordFile* entry = m_frame && row >= 0 ? m_frame->GetRecordFileList()->GetAt(row) : nullptr;
  if (!entry) return;
  if (!m_frame->PlayRecordedFile(entry->GetFilePath())) return;
  // The sheet closes only after playback has started; a failed start leaves the list open for
  // another choice.
  if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->EndDialog(IDOK);
}
