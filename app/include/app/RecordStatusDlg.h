// CRecordStatusDlg: "Recording Status" (template 208) of one receiver: the
// program, start and end, free disk space, size and time recorded, and the
// disc figures while a disc recording runs. Stop Record ends the recording;
// while the frame finishes a disc it only shows the disc's closing.
#pragma once

#include <cstdint>

#include "mfc/controls.h"
#include "mfc/cstring.h"
#include "mfc/dialog.h"

class CMainFrame;

constexpr UINT kRecordStatusDialogId = 208;
constexpr int kStatusProgressId = 1844;
constexpr int kStatusDetailsId = 1845;      // Show / Hide Details
constexpr int kStatusHideId = 2159;         // closes the dialog; the recording goes on
constexpr int kStatusStopId = 1978;         // Stop Record
constexpr int kStatusYesId = 1858, kStatusNoId = 1859;  // hidden: Cancel and OK
constexpr int kStatusClosingTextId = 1884;  // shown while the disc closes
constexpr int kStatusNameId = 1860, kStatusAudioPidId = 1861;
constexpr int kStatusFromId = 1862, kStatusToId = 1849;
constexpr int kStatusDiskSpaceId = 1863, kStatusSizeId = 1866, kStatusTimeId = 1868;
constexpr int kStatusDriveId = 1870, kStatusVolumeId = 1871, kStatusDiscTypeId = 1875;
constexpr int kStatusFormatId = 1876, kStatusDiscSpaceId = 1877, kStatusEstimateId = 1882;
constexpr int kStatusTimeGroupId = 1848, kStatusDiscGroupId = 1864;

// What the dialog shows of a recording, worked out from the frame's figures.
struct RecordProgress {
  int percent = -1;         // 0 .. 100; -1 when nothing to show (no length, no free space)
  int estimateMinutes = 0;  // disc: minutes the disc holds at the rate so far; 0 unknown
};

class CRecordStatusDlg : public CDialog {
 public:
  static constexpr UINT_PTR kProgressTimer = 101, kClosingTimer = 102, kTextTimer = 103;
  static constexpr UINT kProgressMs = 10000, kClosingMs = 100, kTextMs = 1000;
  static constexpr ULONGLONG kClosingGiveUpMs = 300000;  // a closing that never ends is given up
  static constexpr int kDiscStopPercent = 80;

  CRecordStatusDlg(CMainFrame* frame, int device);

  // The bar of a recording: by time for a set length (mode 1 .. 5, 10), else by
  // the share of the space the file has taken (file + free space).
  static RecordProgress FileProgress(int mode, int minutes, int seconds, uint64_t fileBytes, uint64_t freeBytes);
  // The bar of a disc recording: written share of the disc's free space (mode 0),
  // else by time; the estimate from the rate written so far.
  static RecordProgress DiscProgress(int mode, int minutes, int seconds, int64_t written, int64_t discFree);
  // "%02d:%02d:%02d" of a time of day, "" for none; of a count of seconds.
  static CString TimeOfDay(time_t t);
  static CString Duration(int seconds);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;  // Hide, and Esc; refused while the disc closes
  BOOL PreTranslateMessage(MSG* msg) override;  // End: close and stop, as the Stop command

  bool IsClosingMode() const { return m_bClosing; }
  bool DetailsShown() const { return m_bDetailsShown; }

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnStopRecord();
  afx_msg void OnDetails();
  afx_msg void OnHide();
  afx_msg void OnNo();
  DECLARE_MESSAGE_MAP()

 private:
  void EnterClosingMode();
  void FillFixedTexts();       // name, audio PID, from, to
  void RefreshFigures();       // disk space, size, time, the bar and the disc texts
  void OnProgressTick();
  void OnClosingTick();
  void ShowDetails(bool show);
  void EndTimers();
  bool DiscActive() const;

  CMainFrame* m_frame;
  int m_nDevice;
  CProgressCtrl m_bar;
  bool m_bClosing = false;
  bool m_bDetailsShown = true;
  bool m_bNoDiscSpaceTold = false;
  ULONGLONG m_ullClosingSince = 0;  // clock when the closing began
  int m_nDetailsHeight = 0;  // pixels the details take between the bar and the buttons
};
