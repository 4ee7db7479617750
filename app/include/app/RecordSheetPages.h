// The three pages of the recording sheet: the scheduled recordings (template
// 179), the recording set-up (192) and the recordings list (181). They show
// the frame's lists and settings; editing them is not built yet, so each page
// only reads, and the list page plays the recording chosen.
#pragma once

#include "mfc/listctrl.h"
#include "mfc/propsheet.h"

class CMainFrame;

constexpr UINT kRecordSchedulePageId = 179, kRecordingSetupPageId = 192, kRecordFileListPageId = 181;
constexpr int kScheduleListId = 1931;
constexpr int kSetupFolderId = 1933, kSetupToDiskId = 1934, kSetupToDiscId = 1935, kSetupFreeSpaceId = 1937;
constexpr int kRecordListId = 1938, kRecordPlayId = 1939;

// A page of the recording sheet: its tab reads the language text of its key.
class CRecordSheetPage : public CPropertyPage {
 public:
  CRecordSheetPage(UINT templateId, CMainFrame* frame, const char* titleKey);

 protected:
  CMainFrame* m_frame;
  CString m_strTitle;
};

class CPageRecordSchedule : public CRecordSheetPage {
 public:
  explicit CPageRecordSchedule(CMainFrame* frame) : CRecordSheetPage(kRecordSchedulePageId, frame, "Dialog11") {}
  BOOL OnInitDialog() override;  // one row per schedule item: channel, start, end, repeat

 private:
  CListCtrl m_list;
};

class CPageRecordingSetup : public CRecordSheetPage {
 public:
  explicit CPageRecordingSetup(CMainFrame* frame) : CRecordSheetPage(kRecordingSetupPageId, frame, "Dialog17") {}
  BOOL OnInitDialog() override;  // the record folder, where recordings go, the folder's free space
};

class CRecordFileListDlg : public CRecordSheetPage {
 public:
  explicit CRecordFileListDlg(CMainFrame* frame) : CRecordSheetPage(kRecordFileListPageId, frame, "Dialog18") {}
  BOOL OnInitDialog() override;  // one row per recording: name, length, kind

 protected:
  afx_msg void OnPlay();  // plays the chosen recording and closes the sheet when it plays
  DECLARE_MESSAGE_MAP()

 private:
  CListCtrl m_list;
};
