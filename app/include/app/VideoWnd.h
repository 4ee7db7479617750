// The frame's video windows, one per video slot, and the sub-play dialogs
// beside them. Least forms: a black child window and a hidden dialog.
#pragma once

#include "mfc/dialog.h"
#include "mfc/wnd.h"

// pending A3: the video window's painting, mouse, layout and overlay.
class CVideoWnd : public CWnd {
 public:
  void SetSlot(int slot) { m_nSlot = slot; }
  int GetSlot() const { return m_nSlot; }

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();  // black where no picture is shown
  DECLARE_MESSAGE_MAP()

 private:
  int m_nSlot = 0;
};

// pending A3: the sub-play dialog's controls and its place beside the video.
class CSubPlayDlg : public CDialog {
 public:
  static constexpr UINT IDD = 250;
  explicit CSubPlayDlg(CWnd* parent) : CDialog(IDD, parent) {}
};
