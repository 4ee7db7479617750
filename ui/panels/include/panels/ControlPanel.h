// CControlPanel: the player's skinned control panel on the skin group
// "Player". Its buttons send their commands on to the main frame; the frame
// writes its displays (channel number, clocks, channel name, operating state,
// CAM, signal bars, sliders) and asks it to follow the device state.
#pragma once

#include "skin/InfoLabel.h"
#include "skin/SkinDialog.h"

class CSLDWND;

class CMainFrame;

// Posted to the panel by SetCamState: wParam the presence flag.
#define WM_CONTROLPANEL_CAM (WM_APP + 0x101)

class CControlPanel : public CSkinDialog {
 public:
  static constexpr int kElementCount = 71;
  static const SkinElementDesc* ElementTable();  // the panel's 71 elements in table order

  CControlPanel(CMainFrame* frame, CSkinGroup* group);
  ~CControlPanel() override;

  BOOL BindElementTable() override;  // FALSE without a group
  void OnSkinApplied() override;
  void ToggleExtendedShape() override;  // normal <-> extended window shape

  // Displays; each leaves what it cannot show (no group, element or bitmap) as it was.
  void SetChannelNumber(int number);  // four digits; above 9999 the first four of its decimal text
  void SetClockTime(int hours, int minutes, int seconds);
  void SetTimeShiftTime(int hours, int minutes, int seconds);  // all 0: blank digits
  int SetChannelName(LPCSTR text);
  void SetOperateState(int deviceState);
  void SetCamState(BOOL present);  // any thread: the picture changes on the panel's thread
  void SetSignalLevels(int reception, int quality);  // percent values
  void SetPlaybackPosition(int maximum, int limit, int position);
  void GetPlaybackRange(int* minimum, int* maximum);
  void ResetSliders();

  // Element states for the frame's current device state and play mode.
  void UpdateButtonStates();
  void UpdateRightSpeakerButtons(BOOL on);
  void UpdateLeftSpeakerButtons(BOOL on);
  void SetSpeakerButtonsState(BOOL on);

  CMainFrame* GetMainFrame() const { return m_frame; }

  // Commands go on to the frame and the application, the framework's own ids
  // (About, Exit, Help) too, which a dialog's routing keeps to itself.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

 protected:
  afx_msg LRESULT OnSliderPos(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnButtonUp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCamState(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The bitmap of the group's object of that name on a picture control; without such an
  // object the control keeps its image, or shows none when clearWhenMissing.
  void ShowImage(CWnd* control, const CString& bitmapName, bool clearWhenMissing);
  void ShowOnElement(int commandId, const CString& bitmapName, bool clearWhenMissing, BOOL erase);
  void ShowClock(CWnd* const* controls, int hours, int minutes, int seconds, bool blank);
  CSLDWND* Slider(int commandId) const;  // the element's slider window, or null
  void ApplySpeakerMode(int mode, int firstId, int secondId, BOOL on);
  void Enable(CSkinObject* element, bool enable);
  void Toggle(CSkinObject* element, bool toggled);

  CMainFrame* m_frame = nullptr;  // null until the skin has been applied
  CMainFrame* m_owner;            // the frame the panel was built for
  CDspInfoWnd m_infoLabel;
  CWnd* m_digits[12] = {};        // clock h10 h1 m10 m1 s10 s1, then the time-shift clock's
};
