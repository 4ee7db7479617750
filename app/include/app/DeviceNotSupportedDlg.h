// The dialog the frame runs while no receiver can be opened: it tells the user
// and, when closed, gives up the retry.
#pragma once

#include <atomic>

#include "mfc/dialog.h"

class CDeviceNotSupportedDlg : public CDialog {
 public:
  static constexpr UINT IDD = 226;
  CDeviceNotSupportedDlg(CWnd* parent, std::atomic<bool>* giveUp) : CDialog(IDD, parent), m_giveUp(giveUp) {}

  CWnd* m_frame = nullptr;

 protected:
  // Topmost, with its top-left corner at the screen point of half the frame's width and height.
  BOOL OnInitDialog() override;
  void OnOK() override {
    if (m_giveUp) *m_giveUp = true;
    CDialog::OnOK();
  }
  void OnCancel() override {
    if (m_giveUp) *m_giveUp = true;
    CDialog::OnCancel();
  }

 private:
  std::atomic<bool>* m_giveUp;
};
