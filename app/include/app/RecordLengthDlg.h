// CRecordLengthDlg: "Set Record length" (template 206), run right after a
// recording starts. OK sets how long the recording runs and whether playback
// stops with it; Cancel ends the recording and has its file deleted.
#pragma once

#include "mfc/dialog.h"

class CMainFrame;

constexpr UINT kRecordLengthDialogId = 206;
constexpr int kRecordUntilStoppedId = 1814;  // first of the radio group: modes 0 .. 5
constexpr int kRecordCustomRadioId = 1819;
constexpr int kRecordCustomEditId = 1820;
constexpr int kRecordStopPlaybackId = 2157;
constexpr int kRecordLengthCancelId = 2161;  // the visible Cancel; the hidden IDCANCEL takes Esc

class CRecordLengthDlg : public CDialog {
 public:
  static constexpr int kCustomMode = 5;
  static constexpr int kUntilStoppedMinutes = 1000;
  static constexpr int kMaxCustomMinutes = 1000;

  // device: the receiver whose activity block gets the length (none outside the five blocks).
  CRecordLengthDlg(CMainFrame* frame, int device);

  // Minutes of a mode: 1000 until stopped, the fixed lengths, the custom minutes; 0 for others.
  static int MinutesOfMode(int mode, int customMinutes);

  BOOL OnInitDialog() override;  // the mode of "RecSetTime"; the custom length starts at 120
  void OnOK() override;          // an invalid custom length keeps the dialog open
  void OnCancel() override;      // Esc, as the visible Cancel
  void DoDataExchange(CDataExchange* pDX) override;

  int m_nMode = 0;             // 0 until stopped, 1 .. 4 the fixed lengths, 5 custom
  int m_nCustomMinutes = 120;  // 0 .. 1000
  BOOL m_bStopPlayback = FALSE;

 protected:
  afx_msg void OnChooseMode(UINT id);
  afx_msg void OnCancelButton();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableForMode();
  CMainFrame* m_frame;
  int m_nDevice;
};
