// CMainFrame: the main window and the owner of what outlives a dialog: the
// device manager, the program lists, the record and schedule lists, the video
// and on-screen text windows, the skin and the panels. Its files split it by
// concern (MainFrameCreate.cpp, MainFrameSkins.cpp, MainFrameDevices.cpp ...).
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "app/DeviceActivity.h"
#include "app/FrameWorkers.h"
#include "app/MainFrameLists.h"
#include "app/ProgramRecord.h"
#include "mfc/collections.h"
#include "mfc/frame.h"
#include "mfc/gdi_objects.h"
#include "recording/RecordFileList.h"
#include "recording/ScheduleItem.h"
#include "skin/SkOSD.h"

class CDeviceManager;
class CControlPanel;
class CProgramListPanel;
class CSkinSet;
class CVideoWnd;
class CSubPlayDlg;
class CDeviceNotSupportedDlg;
class CMultiCaptureDlg;
class CDialog;
class CPropertySheet;
class CPageRecordSchedule;
class CPageRecordingSetup;
class CRecordFileListDlg;
class CScanProgressDlg;
class CCableScanRequest;
class CTerrestrialScanRequest;
class CSatelliteDatabase;
class CPageSatelliteSetup;
class CPageTerrestrialSetup;
struct AnalogChannelNode;

// The frame's timers: number, and where the period is fixed, the period.
constexpr UINT_PTR TIMER_DRIVER_WARNING = 101;   // 5000 ms one-shot
constexpr UINT_PTR TIMER_INFO_BANNER = 109;      // 2000 ms one-shot
constexpr UINT_PTR TIMER_OSD_CLEAR = 111;        // 3000 ms one-shot: clears the status line
constexpr UINT_PTR TIMER_BUSY_FLAG = 119;        // 2000 ms one-shot
constexpr UINT_PTR TIMER_DIGIT_PLAY = 222;       // "RemoteControlDelay" s one-shot: plays the typed channel
constexpr UINT_PTR TIMER_PROGRAM_INFO = 303;     // 3000 ms one-shot
constexpr UINT_PTR TIMER_EPG_RECORD_CHECK = 304; // 3000 ms one-shot
constexpr UINT_PTR TIMER_CHANNEL_CHANGE = 319;   // 1000 ms one-shot: plays the pending program
constexpr UINT_PTR TIMER_DEVICE_RETRY = 411;     // 1000 ms while the device manager cannot be made
constexpr UINT_PTR TIMER_CAPTURE_POOL = 413;     // 5000 ms one-shot (412 is the close's wait)
constexpr UINT_PTR TIMER_RECORD_LENGTH = 432;    // 2000 ms
constexpr UINT_PTR TIMER_MAIN_TICK = 501;        // 1000 ms
constexpr UINT_PTR TIMER_DISK_CHECK = 503;       // 2000 ms
constexpr UINT_PTR TIMER_HIDE_CURSOR = 504;      // 5000 ms until it acts
constexpr UINT_PTR TIMER_FREE_SPACE = 506;       // 3000 ms
constexpr UINT_PTR TIMER_MULTI_CAPTURE = 508;    // "Multi Capture Time" x 100 ms
constexpr UINT_PTR TIMER_DIGIT_END = 509;        // 5000 ms: ends the number entry
constexpr UINT_PTR TIMER_LOCK_RETRY = 608;       // 2000 + 35 x motor time ms one-shot
constexpr UINT_PTR TIMER_STARTUP_PLAY = 701;     // 1000 ms one-shot
constexpr UINT_PTR TIMER_VIDEO_REPAINT = 950;    // a video window's own repaint
constexpr UINT_PTR TIMER_FM_STEP = 1000;         // 50 ms while an FM step button is held
constexpr UINT_PTR TIMER_PROGRESS_BASE = 1505;   // + device index: that device's progress

class CMainFrame : public CFrameWnd, public CMainFrameLists {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Registers the window class "SarnoviteClass" that other processes find; FALSE when it cannot.
  static BOOL RegisterWindowClass();
  // The text of a command: language key "<id>", else the string resource id; "" when neither has it.
  CString GetCommandText(UINT id) const;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;  // the frame is of class "SarnoviteClass"
  void PostNcDestroy() override;  // stops being the main window, then deletes the frame

  DWORD m_dwDeviceTypeWord = 0;  // OR of the receivers' type bits; set once devices are opened

  // Services of the player panels. The operations that act on a device are
  // virtual so that a test frame can stand in for them.
  CDeviceManager* GetDeviceManager() const { return m_pDeviceManager; }  // null before it exists
  // Device state of a device (-1 current; alternate: the device last started); 2 without a manager.
  virtual int GetDeviceState(BOOL alternate, int device) const;
  // Stores the state through the device manager, then refreshes the control panel's buttons.
  virtual void SetDeviceState(int state, BOOL alternate, int device);
  int GetPlayMode(BOOL alternate, int device) const;  // 0 without a manager
  virtual void SetPlayMode(int mode, BOOL alternate, int device);
  ProgramRecord* GetCurrentProgram() { return &m_currentProgram; }  // the program last played
  ProgramNode* GetFavoriteList() const { return m_pFavoriteList; }   // null when empty
  CString GetInstallPath() const { return m_strInstallPath; }        // no trailing backslash
  int GetVolume() const { return m_nVolume; }                        // 0 .. 25
  virtual void SetVolume(int level, BOOL keepMute);                 // applies a level to the current device
  // Stores the level (0 .. 25) and hands it with both channel levels to the device manager.
  virtual void SetVolumeLevel(int level);
  static int VolumeChannelLevel(int volume);  // ceil(volume x 65535 / 25): one sound channel's level
  int GetTeletextEnabled() const { return m_nEnableTeletext; }
  int GetPanelMode() const { return m_nPanelMode; }
  void SetPanelMode(int mode) { m_nPanelMode = mode; }
  void SetProgramPosition(int row) { m_nProgramPosition = row; }
  void SetBroadcastMode(int category) { m_nBroadcastMode = category; }
  int GetBroadcastMode() const { return m_nBroadcastMode; }
  CString LoadCommandText(UINT id) const { return GetCommandText(id); }
  static CString GetTooltipPart(const CString& text);  // after the last line feed; all without one
  static CString GetLabelPart(const CString& text);    // before the first line feed; all without one
  void UpdatePanelButtons();  // the control panel's UpdateButtonStates when the panel exists
  // --- Channel switching (MainFrameSwitch.cpp, MainFrameSecondPicture.cpp) ---
  // Puts a record on the main picture; a null record only ends what the current device does.
  virtual void PlayChannel(ProgramRecord* record);
  virtual void PlayChannelInWindow(ProgramRecord* record);  // the second picture's start
  ProgramRecord m_pendingProgram{};  // filled by the channel keys before the change timer plays it
  // The password dialog accepted the parental password: the switch that asked plays.
  void UnlockParentalControl();
  // The switch also keeps the source keys' state (m_nCurrentSource, m_lastFmProgram, the number
  // being started in m_nLastDigitalNumber, the last analog channel in m_nLastAnalogNumber) and
  // the stop's m_lastProgram, written with the current one: its kind and number are the previous source.
  int m_nLastPlayKind = 0;          // 1 TV or AV started, 14 FM, 5 file playback
  int m_nPreviousNumber = 0;        // the last program's number at the latest switch
  int m_nChannelChangePhase = 0;    // 4 while a recording device changes channel; 2 after
  int m_nBusyCount = 0;             // switches refused in a row while a channel change runs (0 .. 3)
  BOOL m_bFmText = FALSE;           // the panel shows an FM frequency text
  BOOL m_bAnalogReselect = TRUE;    // the analog input must be selected again after the next analog start
  BOOL m_bPrevSourceAnalogOrFm = FALSE;
  BOOL m_bParentalQuestion = TRUE;  // a locked channel asks for the password (disarmed by callers that must not ask)
  BOOL m_bPasswordAccepted = FALSE; // set by UnlockParentalControl, taken by the switch
  BOOL m_bLastSwitchFailed = FALSE; // the last digital start failed: the next one skips the busy check
  BOOL m_bRecordEndedByChange = FALSE;  // a recording was finished for a channel change
  CString m_strPanelText;           // the channel name the control panel shows
  CString m_strProgramName;         // the programme name kept for the information texts
  int m_nPositionerSlot = 0;        // stored position the dish is at (0 none)
  int m_nPositionerDistance = 0;    // the travel of the last move, in angle values
  int m_nScanPositionerSlot = 0;    // the positioner panel's chosen satellite + 1: the slot of its scans
  // The positioner's dialogs, modal: the lock-fail choice (-1 cancelled, 0 Retry, 1 Goto Zero and
  // Retry), and the wait while the dish turns a distance (program: tuned once it arrived; may be null).
  virtual int RunLockFailDialog();
  virtual void RunDrivingMotorDialog(int distance, ProgramRecord* program);
  // The video standard last tuned on the main (0) and the second (1) picture, for the whole process.
  static int s_lastAnalogStandard[2];

 protected:
  virtual void WaitMs(DWORD ms);             // the switch's waits (the platform's Sleep)
  virtual void RunParentalPasswordDialog();  // modal; its OK calls UnlockParentalControl

 private:
  void DigitalSwitch(ProgramRecord* record);
  void AnalogSwitch(ProgramRecord* record);
  void FmSwitch(ProgramRecord* record);
  bool EndPlayModeBeforeSwitch(int state);   // step by the device state; true when the switch ends
  bool PassesParentalLock(const ProgramRecord* record, int state);  // false: the switch is dropped
  void NoteSourceAndTeletext(const ProgramRecord* record);
  bool StopCurrentUntilIdle();               // false when a stop changed nothing
  bool StopPickedDevice(int device);         // the frame's stop of a busy device; false when it stayed
  bool EndRecordingForChange(int device, bool showCurrentOnNo);  // asks; false when the user keeps it
  // The stops before an analog start whose video standard differs from the picture's (0 main, 1 second).
  void StopForStandardChange(const ProgramRecord* record, int device, int picture);
  int SelectAndTuneAnalog(const ProgramRecord* record);  // input and standard of a channel or AV input; the standard
  int AskQuestion(const char* key);          // yes / no, No by default
  CString LangText(const char* key) const;
  CString NoSoundText() const;
  CString AnalogOsdText(const ProgramRecord* record, int device) const;
  void ShowPanelProgram(int number, const char* text);  // the control panel's number and name
  void ShowCurrentOnPanel();                 // the current program's number and panel text
  void FinishSwitchSettings(BOOL video);     // viewing power mode, "PowerMgr" 1, the settings saved
  void AutoTimeShift();                      // 1000 ms, time shift, 500 ms, time shift
  bool IsSecondPictureOn() const { return m_bPipOn || m_bPopOn; }
  // Mixer lines of the sound-card settings (card 999 none, line 100 none).
  bool OpenMixer(int card);                  // 999 opens card 0
  void MuteAvLine(BOOL mute);                // "AVAudioSelect" on card "AVAudioInput"
  void SelectAvLine();
  void SelectAnalogLine(BOOL mute);          // record line, then its mute
  void SetFmLineMute(BOOL mute);             // set even when the card does not open

 public:
  // --- end of channel switching ---

  // --- Channel keys and number entry, source switching (MainFrameKeys.cpp, MainFrameSource.cpp) ---
  // Makes a visible channel-list panel select the row of a channel number (text is not used).
  void SyncPanelSelection(int number, const char* text);
  ProgramRecord* FindProgramByNumber(int number, int list);  // 4 analog, 10 FM, else the favourites
  ProgramRecord* FindProgramByIndex(int index, int category);
  // The record of a typed number; AV input records it returns are new, owned by the caller.
  ProgramRecord* FindTypedProgram(int number, int category);
  void ProcessDigitKey(UINT key);
  // The channel keys' timers (319, 222, 509); false when a typed number found nothing, which ends the dispatch.
  bool OnChannelKeyTimer(UINT_PTR id);
  // The neighbour of current in name order (direction 1 up, 0 down), wrapping; null without one.
  static ProgramRecord* StepByName(int direction, const ProgramRecord* current, ProgramNode* head);
  int GetHighestFavouriteNumber() const;  // 0 for an empty favourite list
  BOOL IsProgramListVisible() const;      // the channel-list panel exists and shows
  // Handlers of the channel keys (message map under "Channel keys").
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnChannelNumberEntry(UINT command);  // digits 32826-32835, cancel 32836 and 33143
  afx_msg void OnNavigationKey(UINT command);       // arrows 32837-32840
  afx_msg void OnChannelUpKey();
  afx_msg void OnChannelDownKey();
  afx_msg void OnChannelUp();
  afx_msg void OnChannelDown();
  afx_msg void OnUserDefinition(UINT command);  // 32774 free, 32775 4:3, 32776 16:9
  afx_msg void OnLast();
  afx_msg void OnSignalSource();
  afx_msg void OnUpdateSignalSource(CCmdUI* cmd);
  afx_msg void OnUpdateChannelUpDown(CCmdUI* cmd);
  afx_msg void OnUpdateLastChannel(CCmdUI* cmd);
  virtual void ShowChannelOnPanel(int number, const char* name);  // the control panel's number and name
  // The channel preview takes an arrow code (Up 1, Down 0 for the channel keys) while it is
  // open; there is no preview window yet, so it never is.
  virtual BOOL PreviewTakesKey(int code);

  UINT_PTR m_uTimerChannelChange = 0;  // TIMER_CHANNEL_CHANGE's slot
  UINT_PTR m_uTimerDigitPlay = 0;      // TIMER_DIGIT_PLAY's slot
  // The number entry: the digits typed, the number chosen from them, whether an entry runs,
  // and the record found for the chosen number (a copy; the lists may change before it plays).
  UINT m_uTypedNumber = 0;
  int m_nChosenNumber = 0;
  BOOL m_bDigitEntry = FALSE;
  BOOL m_bTypedFound = FALSE;
  ProgramRecord m_typedProgram{};
  int m_nTypedProgramNumber = 0;  // the found record's number for the control panel
  // Source switching: 0 none yet, 1 digital, 2 analog TV, 3 S-VIDEO, 4 Composite, 5 FM (set by
  // PlayChannel), the last digital and analog numbers and FM station played (0 / no frequency: none).
  int m_nCurrentSource = 0;
  int m_nLastDigitalNumber = 0;
  int m_nLastAnalogNumber = 0;
  ProgramRecord m_lastFmProgram{};
  BOOL m_bSourceChanged = FALSE;  // the main tick refreshes the panel

  // Steps of the keys and the source switch.
  // Whether a favourite passes a category's filter: 1 pay, 2 free, 3 TV, 4 radio, 5 satellite,
  // 6 cable, 7 terrestrial, 8 any digital kind, 10 all; none passes any other category.
  static bool FavoriteCategoryTakes(int category, const ProgramRecord& record);
  // FindTypedProgram that hands an AV input record it makes to *made.
  ProgramRecord* FindTypedProgram(int number, int category, std::unique_ptr<ProgramRecord>* made);
  // Starting a timer stops the one in its slot first; a null slot is a timer kept by its number.
  UINT_PTR RestartFrameTimer(UINT_PTR* slot, UINT_PTR id, UINT ms);
  void StopFrameTimer(UINT_PTR* slot, UINT_PTR id);
  void ResetNumberEntry();  // the message line blanked, both entry timers stopped
  int EntryCategory() const;  // the panel's category while it shows, else the frame's
  int CategoryProgramCount(int category) const;
  void StepChannel(bool up);
  ProgramRecord* NextFmChannel(int number, bool up);
  ProgramRecord* NextPanelChannel(int number, bool up);
  ProgramRecord* NextSourceProgram();  // the source switch's choice; null: nothing plays
  ProgramRecord* FirstSourceProgram();  // digital, else analog, else S-VIDEO
  void LeaveTrickModeForSource();       // a fast forward or backward ends as Play ends it
  std::unique_ptr<ProgramRecord> m_sourceRecord;  // the AV input record the source switch plays
  // --- end of channel keys ---

  // --- Stop command and receiver stop (MainFrameStop.cpp) ---
  afx_msg void OnStop();  // the Stop command: the current device back to live play or idle
  virtual void StopAndReturnToLive();
  virtual void StopDevice(int device);
  void StopDeviceGraph(int how, int device);  // how 0 the graph, 1 the analog playback, 2 nothing
  void EndTrickPlay();
  static int GetWindowsVersionCode();
  void StopDevicesForSetup();
  // While a device records, asks "String93": Yes finishes that recording (the device back to
  // live) and gives TRUE, No gives FALSE; TRUE when none records.
  BOOL AskToFinishRecording();
  BOOL CanStartTimeShift(int device);
  // The SubTitle command: shows the next subtitle stream, or switches subtitles off.
  virtual void OnSubTitle();
  // Hides the current device's video behind the weak-signal text, or shows it again.
  void SetVideoHidden(BOOL hide);
  ProgramRecord m_lastProgram{};       // the record played last; its kind chooses the stop
  BOOL m_bClosedCaptions = FALSE;      // the closed-caption setting
  BOOL m_bSubtitleOffForTrickPlay = FALSE;  // subtitles were switched off for trick play or a seek
  BOOL m_bSubtitleRestore = FALSE;     // subtitles were on before a channel or device change
  BOOL m_bMainTickRefresh = FALSE;     // the main tick refreshes the panel and the OSD at its next run
  BOOL m_bFmRecordingStopped = FALSE;  // an FM recording was filed by Stop; FM plays live again
  BOOL m_bPlayListMode = FALSE;        // the play list is being played
  BOOL m_bPlayListRepeat = FALSE;
  int m_nPlayListIndex = 0;            // the next entry of the play list
  static constexpr int kStopWaitPolls = 1000;  // 10 ms polls for a channel change to end

 protected:
  // The saved power policy back (the viewing policy ends); a test frame counts it.
  virtual void RestoreSavedPowerPolicy();

 private:
  // Steps the stops share (MainFrameStop.cpp).
  enum class StopNext { kDone, kLiveStop, kAbort };
  bool StopByLastProgram(int state);  // true when the kind of the last program had a row for the state
  StopNext StopByState(int state);    // the general stop's choice by device state
  void StopLive();
  void StopTimeShiftOf(int device);   // the time shift ended, the receiver live again
  void ResetPanelPlayback(BOOL repaint);
  void ResetPositionSlider(BOOL repaint);
  void RestorePowerWhenIdle();
  void RestoreCaptions(bool subtitleMemoryToo);
  void RestoreProcessorScheme();
  bool CaptureFolderReady();          // false after "String75": the stop ends there
  bool ConfirmStopRecording();        // "String93", unless a stop without asking was asked for
  void KillProgramTimers();
  void KeepMuted();                   // a muted frame stays muted after a trick-play end
  void WaitForChannelChange(bool thread, int device, int polls);
  void RepaintFrame();
  int CurrentDeviceIndex() const;
  bool IsMainDevice(int device) const;

 public:
  // --- end of stop ---

  // --- Audio commands and on-screen messages (MainFrameAudio.cpp, MainFrameOsd.cpp) ---
  // The on-screen text windows m_osd[] by what they show.
  enum OsdWindow : int {
    kOsdMessage = 0,        // command labels and messages, re-created for each
    kOsdMinimizedMessage,   // the same while the frame is minimised
    kOsdMuteIndicator,      // held while muted; created when first needed
    kOsdProgramInfo,        // the programme-information block
    kOsdInfoBanner,
    kOsdVolumeBar,
    kOsdSignal,             // the held no-signal / weak-signal text
    kOsdStatus,             // texts of the channel change, cleared by TIMER_OSD_CLEAR
  };
  static constexpr UINT kOsdClearMs = 3000;
  void SendCommandOsd(UINT commandId);  // the command's label on the OSD, when "OSD" is on
  afx_msg LRESULT OnShowCommandOsd(WPARAM commandId, LPARAM);
  void ShowOsdMessage(const CString& text, int kind);  // 0 message line, 1 programme information
  void ShowStatusText(const CString& text, int lines = 1);  // the status line, cleared by TIMER_OSD_CLEAR
  void ShowVolumeOsd(const CString& text, int displayTime);  // displayTime 0 keeps the window's
  void ShowSignalMessage(BOOL show, int kind);  // kind 1 no signal, else weak signal; shown with "OSD" off too
  void UpdateMuteIndicator(BOOL wasMuted);
  void RestoreAnalogLine(int device);  // -1 current
  void ApplySpeakerMode(int device);   // -1 current
  void SyncAudioState();
  bool OnOsdTimer(UINT_PTR id);  // true when the timer was one of the on-screen texts'
  // "Volume  <level>" with a mark per step: "|" up to the level, "." above it, then "|".
  static CString VolumeBarText(int level);
  // The audio commands.
  afx_msg void OnMute();
  afx_msg void OnVolumeIncrease();
  afx_msg void OnVolumeDecrease();
  afx_msg void OnLeftSpeaker();
  afx_msg void OnRightSpeaker();
  afx_msg void OnLeftRightSpeakerCtrl();
  afx_msg void OnLanguage();
  afx_msg void OnUpdateLanguage(CCmdUI* cmdUI);
  void StepSpeaker(bool left);
  void AfterSpeakerStep(BOOL wasMuted);  // the mute, indicator and sound-card lines after a speaker step
  int m_nSpeakerCtrlStep = 0;       // Left/right Speaker ctrl: 0 next "LL", 1 next "RR", 2 next normal
  BOOL m_bAnalogLineMuted = FALSE;  // the analog time shift muted the analog input's sound-card line
  BOOL m_bOsdBusy = FALSE;          // a warning holds the OSD until TIMER_OSD_CLEAR
  UINT_PTR m_uTimerOsdClear = 0;
  // --- end of audio ---

  // --- Window modes and video windows (MainFrameModes.cpp, MainFrameLayout.cpp) ---
  BOOL SetWindowAspect(int lock);  // 0 free, 1 4:3, 2 16:9
  void ApplyVideoAspect();
  void SetVideoWindowMode(int mode);
  void GetVideoAspect(int* code, int device);  // 2 4:3, 3 16:9, else unknown
  void LayoutTunerWindows(BOOL reapply);
  void LayoutPip();
  void LayoutPop();
  void RepositionPipWindows();
  void SavePipLayout();
  virtual BOOL IsPassiveVideoWindow(CWnd* window);
  int DetectSubtitleKind();
  void CloseSubtitleOverlays(int device);  // -1 current
  // op 1 read, 2 write, 3 defaults; values: brightness, blue, red, contrast, saturation (may be null)
  void ExchangeVideoAdjustment(int op, int* values);
  int GetDeviceInstanceNumber(int device);
  static COLORREF DeviceColor(int device);  // the frame colour of a device's video window
  // The proposed rectangle from the window's left and top, its other side following the aspect.
  static RECT FitRectToAspect(CWnd* window, const RECT& proposed, int aspectX, int aspectY, BOOL widthFromHeight);
  // A PIP window's rectangle in the client area from its slot ("PIP Radio" row) and its
  // device's aspect: 2 4:3 (also analog and FM), 3 16:9, else the slot's height.
  static RECT PipSlotRect(const int slot[8], const RECT& client, int aspectCode);
  int PipAspectCode(int device);  // 2 for analog and FM programs, else the device's aspect code
  BOOL IsDeviceRunning(int device) const;  // neither idle (2) nor in transition (0)
  void StopDeviceUntilIdle(int device);    // StopDevice until idle or a stop changes nothing
  void SwitchPipPop();                     // off -> PIP -> POP -> off
  void LayoutSingleWindow();               // leaving POP: only the current device's window shows
  void SwitchVideoWindow();                // the next running device becomes current
  void SelectColorDevice(int device);      // the colour keys' device 0 .. 3
  void HideTransientOsdWindows();          // every on-screen text but the mute and signal ones
  void StoreNormalWindowRect();            // the saved rectangle and "PlayWindowPos"
  void UpdateTitleForState();
  virtual void RunVideoAdjustmentDialog(BOOL analog);  // the modal picture dialog of the program
  static constexpr UINT_PTR kCursorHideMs = 5000;
  BOOL m_bLayoutBusy = FALSE;       // set while a layout moves the video windows
  UINT_PTR m_uCursorTimer = 0;      // TIMER_HIDE_CURSOR while it runs
  POINT m_ptLastMouse{-1, -1};
  POINT m_ptLastMove{};             // the frame's previous client origin, for the held texts
  BOOL m_bMovedOnce = FALSE;
  RECT m_rcSavedWindow{};           // the last normal-state window rectangle
  BOOL m_bListPanelBeforeFull = FALSE;  // the channel-list panel was visible before full screen
  BOOL m_bListPanelInFull = FALSE;      // the channel-list panel is visible while in full screen
  DWORD m_dwStyleBeforeFull = WS_CAPTION | WS_THICKFRAME;  // the frame styles full screen removed
  int m_nMuteMinimizeDevice = -1;   // muted by a minimise, unmuted by the restore
  int m_nSubtitleKind = 0;          // 0 none, 1 teletext subtitles, 2 DVB subtitles
  BOOL m_bTeletextSubtitleOn = FALSE;
  int m_nSubtitlePageCount = 0;
  CWnd* m_pVideoAdjustDlg = nullptr;  // the picture dialog while it runs
  // Commands of the window modes.
  static constexpr UINT kCmdControlPanel = 32858, kCmdMinimize = 32879, kCmdFullScreenRestore = 32902,
                        kCmdVideoAdjustment = 32903, kCmdPanelFullScreen = 33129, kCmdRed = 33131,
                        kCmdBlue = 33134, kCmdZoomIn = 33139, kCmdSubPicture = 33141, kCmdFullScreen = 33144,
                        kCmdPipPopSwitch = 33254, kCmdVideoWindowSwitch = 33255;

 protected:
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
  afx_msg void OnSizing(UINT side, LPRECT rect);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
  afx_msg void OnMinimizeCommand();
  afx_msg void OnFullScreenCommand();
  afx_msg void OnControlPanelCommand();
  afx_msg void OnPanelFullScreenCommand();
  afx_msg void OnNotSupportedCommand(UINT id);  // Zoom + / -, Sub-Picture
  afx_msg void OnPipPopSwitch();
  afx_msg void OnUpdatePipPopSwitch(CCmdUI* cmd);
  afx_msg void OnVideoWindowSwitch();
  afx_msg void OnUpdateVideoWindowSwitch(CCmdUI* cmd);
  afx_msg void OnColorKey(UINT id);
  afx_msg void OnVideoAdjustment();

 public:
  // --- end of window modes ---

  // --- Video windows (VideoWnd.cpp, SubPlayDlg.cpp, MouseForwardWnd.cpp) ---
  BOOL m_bEpgHoldsVideo = FALSE;  // the guide window plays the live video inside it; it sets this
  // --- end of video windows ---

  // --- Frame state the timers and the messages share ---
  // Returns the activity block of a device index, null outside the blocks (workers send any index).
  DeviceActivity* ActivityOf(int device);
  int m_nChannelSettle = 0;            // 1 at the end of a channel change, counted to 4 by the main tick, then 0
  BOOL m_bNoSignal = FALSE;            // the last channel change ended without signal
  // Set by PlayChannel and the channel list around the stop before a change; cleared by
  // WM_CHANNEL_STATUS, a played channel and the analog start.
  BOOL m_bChannelChangeRunning = FALSE;
  BOOL m_bAnalogScanRunning = FALSE;   // the analog page's scan runs
  BOOL m_bOpenCableScanRunning = FALSE;  // the open-cable page's scan runs
  BOOL m_bScanTuning = FALSE;          // a scan tune runs (WM_SCAN_TUNE_STATUS 2 / 3)
  int m_nEpgRecordDevice = 0;          // the device TIMER_EPG_RECORD_CHECK looks at
  BOOL m_bPlaybackStarting = FALSE;    // set by the file playback start, cleared by TIMER_BUSY_FLAG
  BOOL m_bCapturePool = FALSE;         // set by Capture Pool, cleared by TIMER_CAPTURE_POOL
  int m_nCiPageCamState = 0;           // the common-interface page's CAM state; 0 nothing pending
  BOOL m_bCamClosesSetup = TRUE;       // a CAM menu state 5 or 6 ends the open setup sheet
  BOOL m_bDiscRecordEnded = FALSE;     // the disc recorder finished (WM_DVD_RECORD_EVENT 3, WM_DVD_RECORD_FINISHED)
  int m_nDiscEvent = 0;                // the disc recorder's last event, its value, and the changes of event (0 .. 5)
  int m_nDiscEventValue = 0;
  int m_nDiscEventChanges = 0;
  // --- end of shared frame state ---

  // --- Timers (MainFrameTimers.cpp) ---
  // A frame timer by its number, in its slot (the running one stopped first); the handle, 0
  // without a window. TIMER_DIGIT_END and TIMER_LOCK_RETRY have no slot and run by number.
  UINT_PTR StartFrameTimer(UINT_PTR id, UINT periodMs);
  void StopFrameTimer(UINT_PTR id);
  UINT_PTR* TimerSlot(UINT_PTR id);  // null for a timer without a slot
  // The progress timer of a device: file playback ticks at 1 % of the file, time shift at 1 % of the span.
  void StartProgressTimer(int device, UINT periodMs);
  void KillProgressTimer(int device);  // nothing for an index without an activity block
  void OnProgressTimer(int device);    // one tick of a device's progress timer
  void StopElapsedRecordings();        // TIMER_RECORD_LENGTH's work
  void RestartDriverWarning();         // WM_DEVICE_NOTIFY with 10: the driver warning in 5 s
  virtual void StartFmHoldScan();      // TIMER_FM_STEP's sixth tick
  // The FM list's row of a station number, when the channel-list panel shows its FM category.
  void SelectFmPanelRow(int number);
  // Work of other Parts that timers start; the frame's own bodies are small until they are built.
  virtual void UpdateInfoBanner();          // TIMER_INFO_BANNER
  virtual void ShowProgramInfoOsd();        // TIMER_PROGRAM_INFO, the current device live, recording or in time shift
  virtual void UpdateEpgRecord(int device);  // TIMER_EPG_RECORD_CHECK of m_nEpgRecordDevice
  virtual BOOL TakeSnapshot(BOOL seriesPicture);  // one picture; a series names it m_strSeriesPictureName
  afx_msg LRESULT OnMultiCaptureClosed(WPARAM, LPARAM);  // the series dialog's Cancel
  static constexpr UINT kDriverWarningMs = 5000, kInfoBannerMs = 2000, kBusyFlagMs = 2000, kProgramInfoMs = 3000,
                        kEpgRecordCheckMs = 3000, kCapturePoolMs = 5000, kRecordLengthMs = 2000,
                        kDiskCheckMs = 2000, kFreeSpaceMs = 3000, kFmStepMs = 50;
  static constexpr int kFmHoldTicks = 6;  // a held FM step button seeks on its own after six ticks
  UINT_PTR m_uTimerDriverWarning = 0;
  UINT_PTR m_uTimerInfoBanner = 0;
  UINT_PTR m_uTimerBusyFlag = 0;
  UINT_PTR m_uTimerProgramInfo = 0;
  UINT_PTR m_uTimerEpgRecordCheck = 0;
  UINT_PTR m_uTimerCapturePool = 0;
  UINT_PTR m_uTimerRecordLength = 0;
  UINT_PTR m_uTimerDiskCheck = 0;
  UINT_PTR m_uTimerFreeSpace = 0;
  UINT_PTR m_uTimerMultiCapture = 0;
  UINT_PTR m_uTimerFmStep = 0;
  int m_nFmStepTicks = 0;           // ticks of TIMER_FM_STEP since the press
  int m_nFmHoldKind = 0;            // the auto-scan kind a held step button starts (5 backward, 4 forward)
  BOOL m_bStopAfterLength = FALSE;  // a recording that reached its set length stops the device too
  ULONGLONG m_ullDiscFreeSpace = 0; // free bytes of the disc when its recording started
  // The picture series: started by the Capture command, one picture every tenth tick of
  // TIMER_MULTI_CAPTURE (the counter starts at 9, so the first comes at once).
  BOOL m_bMultiCaptureActive = FALSE;
  BOOL m_bMultiCaptureClosed = FALSE;  // the last series ended
  int m_nMultiCaptureTicks = 9;
  int m_nMultiCaptureRemaining = 0;
  int m_nMultiCaptureTotal = 0;
  CString m_strSeriesPictureName;      // the next picture's name, without folder and extension
  CMultiCaptureDlg* m_pMultiCaptureDlg = nullptr;  // owned while a series shows its progress

 private:
  bool OnOneShotTimer(UINT_PTR id);    // group A's rows of this file; false when the dispatch ends
  bool OnChainTimer(UINT_PTR id);      // group B: the first match; false when the dispatch ends
  void ShowDriverWarning();
  void OnHideCursorTimer();
  void OnFreeSpaceTimer();
  bool OnMultiCaptureTimer();          // false without a series
  void OpenMultiCaptureDialog();
  void CloseMultiCaptureDialog();
  void OnFmStepTimer();

 public:
  // --- end of timers ---

  // --- Main tick and scheduled recordings (MainFrameSchedule.cpp) ---
  // One run of the one-second tick; false when the tick returned early (nothing after it runs).
  bool RunMainTick();
  // The schedule item due now; passed items are advanced or removed. Null when none is due.
  CScheduleItem* FindDueScheduleEntry(CTime now);
  virtual void StartScheduledRecording(ProgramRecord* record);
  // A device other than the current one: its video window to the aspect kind (2 4:3, 3 16:9) as PIP or POP lay it out.
  void SizeVideoToAspect(int device, int aspectKind);
  // What the scheduled start hands to the recording start: the record, the audio PID
  // (0: the record's own), the length in minutes, the item's end and the occurrence's end.
  ProgramRecord m_scheduledProgram{};
  int m_nScheduledAudioPid = 0;
  int m_nRecordLengthMinutes = 0;
  CTime m_scheduledEndTime;
  CTime m_scheduledStopTime;
  static constexpr int kAspectDevices = 16;      // device indices the aspect layout follows
  int m_nLastAspect[kAspectDevices] = {};        // aspect kind last read per device; 0 unknown
  BOOL m_bRecordBlink = FALSE;                   // the record indicator's half of the second
  // Why a scheduled occurrence was not recorded; each is told to the user once.
  enum class ScheduleSkip { kMissed, kNoReceiver, kBusy, kScan, kNotStarted };
  afx_msg LRESULT OnScheduleNotice(WPARAM, LPARAM);  // shows the notices gathered since the last one

 protected:
  // The control panel's displays as the tick sets them; a test frame notes them.
  virtual void ShowPanelOperateState(int state);
  virtual void ShowPanelClock(int seconds);          // hours, minutes, seconds of the day or of a count
  virtual void ShowPanelTimeShiftTime(int seconds);
  // After a scheduled recording ended with "/w": the machine hibernates when it may.
  virtual void HibernateAfterScheduledRecording();

 private:
  void CountChannelSettle();
  void LayoutAspectChanges(bool refresh);
  void ShowPanelClocks(CTime now);
  bool StartDueSchedule(CScheduleItem* due, CTime now);  // false: the tick returns early
  void StopEndedScheduledRecordings(CTime now);
  void StopScheduledRecorder(int device);
  ProgramRecord* FindScheduledChannel(const CScheduleItem& item);
  bool IsChannelTuned() const;  // the current record already plays the scheduled channel
  void SetScheduledLength(const CScheduleItem& item, CTime now);
  // The occurrence is used: the item goes on to its next one, or is removed.
  void ConsumeOccurrence(CScheduleItem* item, CTime now);
  void NoteScheduleSkipped(const CString& channel, CTime start, ScheduleSkip why);
  void NoteScheduledStartFailed(int device);  // a started occurrence that did not begin recording
  void PostScheduleNotice(const CString& text);
  CString ScheduleText(const char* key, const char* fallback) const;
  CTime m_scheduledOccurrenceStart;  // the start of the occurrence being started, for its notice
  // A digital start waits for its channel: the next due item waits too, as they share the slots above.
  bool m_bScheduledStartPending = false;
  bool m_bScheduleNoticeOpen = false;
  std::vector<CString> m_scheduleNotices;

 public:
  // --- end of main tick ---

  // --- Signal poll and status monitor (MainFrameMonitor.cpp) ---
  // WM_SCAN_TUNE_STATUS: lParam 0 the full signal poll, 1 signal values only, 2 / 3 a scan tune begins / ends.
  afx_msg LRESULT OnScanTuneStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCheckCam(WPARAM wParam, LPARAM lParam);
  // The monitor's CAM round: the interface thread asks the CI status itself and shows the CAM.
  afx_msg LRESULT OnMonitorCamStatus(WPARAM wParam, LPARAM lParam);
  // The open setup pages show the posted signal values (WM_SETUP_PAGE_SIGNAL), on the interface thread.
  afx_msg LRESULT OnSetupPageSignal(WPARAM strength, LPARAM quality);
  // Starts the status monitor on its thread (OnCreate); nothing while one runs.
  void StartStatusMonitor();
  std::atomic<bool> m_bDeviceSwitchIdle{true};  // false while Switch Device runs: the monitor sends nothing

 protected:
  // The open setup pages show the signal values of the poll: posted to the frame's own
  // window, so that the pages are drawn on the interface thread whoever polled.
  virtual void ShowSignalOnSetupPages(int strength, int quality);
  // Runs the setup sheet with only the CI menu page, kept in m_pSetupSheet while it runs.
  virtual void RunCiMenuSheet();
  // The control panel's CAM picture and signal bars (virtual: a test frame notes them).
  virtual void ShowCamOnPanel(BOOL present);
  virtual void ShowSignalLevelsOnPanel(int strength, int quality);

 private:
  // On the interface thread: a monitor message acts (flags set, no join, a manager, state neither 0 nor 12).
  bool MonitorRoundAllowed();
  void RetuneWeakSatellites();   // satellite receivers with a weak lock tune their channel again
  void SwitchWeakSignalMode();   // terrestrial reception below "QualityLimit" hides the video
  BOOL IsSignalTextShown() const;  // the no-signal / weak-signal text is on screen
  void EndOpenSetupSheet();      // the open setup sheet ends with 0
  HANDLE m_hMonitorWake = nullptr;   // set by the join: the monitor's pause ends at once
  HWND m_hMonitorWindow = nullptr;   // where the monitor sends; written before its thread starts
  BOOL m_bMonitorJoining = FALSE;    // the join began: the monitor's messages do nothing

 public:
  // --- end of signal poll ---

  // --- Channel and playback messages (MainFrameChannelMessages.cpp) ---
  void PlayNextListFile();  // the next entry of the play list, or the list ends
  // The video and audio format of the current program on the OSD message line.
  void ShowVideoInfo();
  afx_msg LRESULT OnChannelStatus(WPARAM device, LPARAM reason);      // result 1
  afx_msg LRESULT OnChannelChanged(WPARAM result, LPARAM device);     // 1 for a played channel
  afx_msg LRESULT OnChannelVideoReady(WPARAM noVideo, LPARAM device);
  afx_msg LRESULT OnPlayRecordedFile(WPARAM, LPARAM repeat);
  afx_msg LRESULT OnPlaybackEnd(WPARAM device, LPARAM reason);
  afx_msg LRESULT OnTimeShiftPushEnd(WPARAM end, LPARAM device);
  afx_msg LRESULT OnDeviceNotify(WPARAM text, LPARAM what);
  afx_msg LRESULT OnDvdRecordFinished(WPARAM showMessage, LPARAM);
  afx_msg LRESULT OnDvdRecordEvent(WPARAM event, LPARAM value);
  afx_msg LRESULT OnStopInfo(WPARAM, LPARAM);
  afx_msg LRESULT OnShowFormatInfo(WPARAM, LPARAM);                   // result 1
  // Clear only between the two notices of a time-shift push end (the first names device 100).
  BOOL m_bPushEndOnDevice = TRUE;

 private:
  bool IsDeviceIndex(int device) const;  // a device of the device manager (0 .. its last index)
  void StopOtherDevice(int device);      // the digital teletext window closed, the device stopped
  void EndChannelWithoutPicture(int device, int signalKind);  // no signal or weak signal: live (or recording) without picture
  bool SubtitleWindowShown() const;

 public:
  // --- end of channel messages ---

  // --- Device messages and frame services (MainFrameDeviceMessages.cpp) ---
  // WM_CURRENT_DEVICE_CHANGED's work: device becomes current; hideVideo above 0 keeps its video hidden.
  virtual void OnCurrentDeviceChanged(int device, int hideVideo);
  // A video window's double click: its device becomes current unless it is current, idle or in
  // transition; FALSE when nothing changed (the click is then the frame's).
  BOOL ActivateVideoWindow(CWnd* window);
  void SelectPanelChannel(int number);  // the channel-list panel's row of a number, whenever the panel exists
  void SetLcnEnabled(BOOL on);          // stored, and every device filters services by their channel numbers
  void SetOffsetScanEnabled(BOOL on);   // every device also searches beside the centre frequency
  void SetSnapshotSizeMode(int mode);   // 1 native size, 2 by aspect ratio
  BOOL SaveAnalogList(ProgramNode* head);
  afx_msg LRESULT OnCurrentDeviceMessage(WPARAM device, LPARAM hideVideo);
  afx_msg LRESULT OnDeviceRelease(WPARAM device, LPARAM reason);
  afx_msg LRESULT OnProgramStarted(WPARAM record, LPARAM);
  afx_msg LRESULT OnMotorWait(WPARAM show, LPARAM target);
  afx_msg LRESULT OnLockRetry(WPARAM choice, LPARAM target);
  afx_msg LRESULT OnClosePopups(WPARAM, LPARAM);
  afx_msg LRESULT OnStopPlayback(WPARAM run, LPARAM);
  afx_msg LRESULT OnListSorted(WPARAM column, LPARAM);
  afx_msg LRESULT OnHibernateAfterRecord(WPARAM, LPARAM);
  afx_msg LRESULT OnTeletextClosed(WPARAM window, LPARAM);
  afx_msg LRESULT OnReloadSkin(WPARAM, LPARAM guideDialog);
  afx_msg LRESULT OnBusyBox(WPARAM action, LPARAM value);
  afx_msg LRESULT OnAskStopRecording(WPARAM, LPARAM);
  afx_msg LRESULT OnNoOpMessage(WPARAM, LPARAM);  // accepted, nothing done
  afx_msg void OnUpdateNoOp(CCmdUI* cmd);
  // Accepted and left alone: message 977, and the update of Advanced Guide and Skip.
  static constexpr UINT kMessage977 = 977, kCmdAdvancedGuide = 33114, kCmdSkip = 33138;
  int m_nLastSortColumn = -1;     // the column WM_LIST_SORTED sorted last, and its direction
  BOOL m_bSortAscending = TRUE;
  HWND m_hLastClosedPopup = nullptr;  // WM_CLOSE_POPUPS ended it; the same popup again ends the round

 private:
  // Steps of the current-device change.
  void RenumberTitle(int device);  // in PIP / POP with more than one receiver the title ends in "#<device + 1>"
  void CloseDvbTeletextWindow();
  void PlaceVideoWindowsForDevice(int previous);
  void TitleDevicePopup(int device, const CString& name);  // the sub window that holds the device's video
  void ShowDevicePlayback(int device, int state);          // the panel's slider and clock of a file or time shift

 public:
  // --- end of device messages ---

  // --- Scan messages (MainFrameScanMessages.cpp) ---
  int m_nScanTvCount = 0;     // TV and radio services found by the running scan
  int m_nScanRadioCount = 0;
  BOOL m_bScanCancel = FALSE; // a cancelled scan swallows one progress or result message
  // The running scan's request, one slot per kind. The caller of the scan owns
  // the request; the slot points to it while the scan runs, and the end of the
  // scan clears it. The page messages of a list scan go to the request's page.
  CSatelliteDatabase* m_pSatelliteScan = nullptr;
  CCableScanRequest* m_pCableScanRequest = nullptr;
  CTerrestrialScanRequest* m_pTerrestrialScanRequest = nullptr;
  CScanProgressDlg* m_pScanProgressDlg = nullptr;  // the progress dialog while it runs; the scan messages step it
  int m_nScanItemIndex = 0;       // 1-based carrier of the last progress message
  // The carrier the progress dialog shows: the band's block, or of a list's
  // item its frequency, rate and polarisation in the same words.
  ScanParams m_scanBlock{};
  BOOL m_bScanTotalSet = FALSE;   // the progress dialog got its total
  BOOL m_bScanDetailsShown = FALSE;  // the progress dialog's details were shown once (list scans clear it)
  BOOL m_bScanDone = FALSE;       // a digital scan ended; the refresh after the summary reads it
  BOOL m_bAnalogScanPending = FALSE;   // the analog scan's mark (the progress caption)
  BOOL m_bAnalogScanFromPage = FALSE;  // the analog page, not the wizard, started the analog scan
  ScanParams m_analogScanBlock{};      // the analog scan's parameters, copied into every channel found
  // The analog scan's channel table (its page owns it); a found channel's position is its row.
  const AnalogChannelNode* m_pAnalogScanChannels = nullptr;
  int m_nAnalogChannelCount = 0;  // records of the analog list after a scan
  afx_msg LRESULT OnScanProgress(WPARAM index, LPARAM block);
  afx_msg LRESULT OnScanResult(WPARAM found, LPARAM count);
  afx_msg LRESULT OnScanDone(WPARAM, LPARAM);
  afx_msg LRESULT OnAnalogChannelFound(WPARAM record, LPARAM position);
  afx_msg LRESULT OnAnalogScanDone(WPARAM, LPARAM forwarded);
  afx_msg LRESULT OnShowScanSummary(WPARAM, LPARAM);
  void LeaveScanPowerMode();   // the power mode of viewing back after a scan
  void ReleaseScanRequests();  // each request's results into the program lists, its items freed, the slots cleared
  // Modal steps of later work, virtual so that a test frame can stand in for them.
  virtual void RunScanSummary(const CString& text);  // the summary dialog with the found text
  virtual void MarkAnalogPageChannel(int row);       // the analog page ticks a found row
  virtual void RecheckAnalogPage();                  // the analog page re-checks its rows from the list
  virtual void RefillProgramListPage();              // the open program-list page shows the new lists

 private:
  CString ScanFoundText() const;  // "%d TV, %d %s"
  void ShowScanFoundText();       // into both count texts of the progress dialog
  void ShowScanEnded(bool foundLine);  // the button reads "OK"; the found line instead of the tuning rows
  void RebuildProgramListPanel();

 public:
  // --- end of scan messages ---

  // --- Recording state the record commands, the recording and the playback share ---
  BOOL m_bDiscardRecording = FALSE;      // the record-length dialog was cancelled: the next close deletes the file
  // The "Recording Status" dialog while the record commands show it; ended through its own
  // EndDialog (a bare ::EndDialog hides it but leaves its modal loop, and the frame, waiting).
  CDialog* m_pRecordStatusDlg = nullptr;
  // Runs "Recording Status" modally for a device, kept in m_pRecordStatusDlg while it runs.
  virtual void RunRecordStatusDialog(int device);
  // --- end of shared recording state ---

  // --- Recording (MainFrameRecording.cpp, MainFrameRecordingFile.cpp) ---
  // The file recording of the current device from live play; the device stays live when it fails.
  void StartRecording();
  // Stops the device's recorder (-1 current), gives the file and its volumes their names and
  // lists them in "Record.rcd"; a cancelled record-length dialog deletes them instead.
  void CloseRecordingFile(int device);
  // Total and free bytes of the drive of path; FALSE when the drive cannot be read (virtual: a
  // test gives a full disk).
  virtual BOOL GetDiskSpace(const char* path, ULONGLONG* totalBytes, ULONGLONG* freeBytes);
  BOOL CreateFolderPath(const char* path);  // every folder of path up to its last backslash
  BOOL FolderExists(const char* path);
  CString GetRecordFolder();                // "Record Directory" with its backslash, else <install>\Gallery\ .
  // The disc recorder of the current device's time-shift filter (virtual: a test stands in).
  virtual BOOL IsDiscWriterReady();
  virtual void ReleaseDiscWriter();         // the recorder reset, the analog time shift that fed it ended
  virtual void StartDiscWriterThread();     // the recorder stops on a thread; WM_DEVICE_NOTIFY follows
  static const char* DiscTypeName(int type);  // 0 "Unknown" .. 7 "DVD-RAM"; null for other values
  static constexpr ULONGLONG kRecordMinFreeBytes = 0x32000000;  // 800 MiB: below it nothing records
  static constexpr ULONGLONG kRecordVolumeBytes = 0xFA000000;   // 4000 MiB: a volume's size off NTFS
  ULONGLONG m_ullRecordDriveFreeBytes = 0;  // free bytes of the record folder's drive at the last check
  CString m_strRecordDriveFreeText;         // the same in whole MiB
  CTime m_recordStartTime;                  // start of the last recording, shown on the control panel
  CString m_strDiscTypeName;                // the disc type found at the last disc start
  CTime m_discStartTime;

 protected:
  virtual BOOL RenameRecordFile(const char* from, const char* to);  // MoveFileA; a test makes it fail

 private:
  // The failed start of a recorder: the device live again, the user told.
  void FailRecordingStart(int device, DeviceActivity* block);
  void BeginDiscRecording();                // the disc part of BeginRecording
  bool StartRecorder(int device, DeviceActivity& block, bool continuation);  // false when it refused
  void StopRecorder(int device, const ProgramRecord* program);
  void ContinueInNewVolume(int device, DeviceActivity& block);
  CString NewTempFileName(const CString& folder, time_t start, int device);
  CString FileRecordingPart(const CString& from, const CString& folder, const CString& base, int volume);
  void AddRecordedEntry(const CString& name, const CString& path);

 public:
  // --- end of recording ---

  // --- Record command, record dialogs and the recording sheet (MainFrameRecordCommands.cpp) ---
  afx_msg void OnRecord();                   // Record: starts a recording, or shows the one running
  afx_msg void OnUpdateRecord(CCmdUI* cmd);  // on in live play and while recording
  afx_msg void OnRecording();                // Recording: the recording sheet
  // Runs "Set Record length" modally for a device; its OK and Cancel write the length members.
  virtual void RunRecordLengthDialog(int device);
  virtual INT_PTR RunRecordingSheet(CPropertySheet* sheet);  // DoModal
  // The sheet and its pages while OnRecording shows them; null otherwise.
  CPropertySheet* m_pRecordingSheet = nullptr;
  CPageRecordSchedule* m_pRecordSchedulePage = nullptr;
  CPageRecordingSetup* m_pRecordingSetupPage = nullptr;
  CRecordFileListDlg* m_pRecordFileListPage = nullptr;
  // --- end of record commands ---

  // --- Time shift and trick play (MainFrameTimeShift.cpp) ---
  // Time Shifting (OnTimeShifting, declared with the operations below): live play pauses into
  // the ring, a paused time shift runs on, a running one pauses.
  afx_msg void OnUpdateTimeShifting(CCmdUI* cmd);
  afx_msg void OnTimeShiftPause();  // Pause for a file, else Time Shifting
  afx_msg void OnUpdateTimeShiftPause(CCmdUI* cmd);
  // Each press doubles the speed from 2 X to 16 X; the next returns to normal play.
  afx_msg void OnFastForward();
  afx_msg void OnFastBackward();
  afx_msg void OnUpdateFastForwardBackward(CCmdUI* cmd);
  afx_msg void OnFmAndFastForward();   // the fast command, or the FM step scan backward
  afx_msg void OnFmAndFastBackward();  // the fast command, or the FM step scan forward
  afx_msg void OnExtendPanel();        // the control panel's normal and extended shapes
  int m_nFastForwardSpeed = 2;         // trick-play speed factors: 2, 4, 8 or 16
  int m_nFastBackwardSpeed = 2;

 private:
  bool BeginTimeShift();               // the steps before the ring starts; false when it may not
  void UndoTimeShiftStart();           // the ring refused the start: live play as it was
  void StepTrickPlay(bool forward);    // the fast commands' shared steps
  bool AnalogTimeShiftBusy() const;    // an analog program while the analog recording or time shift runs

 public:
  // --- end of time shift ---

  // --- File playback (MainFramePlayback.cpp) ---
  afx_msg void OnPlay();   // Play: the last file again when idle, else the typed, listed or current channel
  afx_msg void OnUpdatePlay(CCmdUI* cmd);
  afx_msg void OnPause();  // Pause: a file playback pauses or runs on
  afx_msg void OnUpdatePause(CCmdUI* cmd);
  afx_msg void OnReplay();  // the file from its start, or the play list's previous entry just after a start
  afx_msg void OnSkip();    // the play list's next entry, or Stop
  // The next or previous volume (".-volume-NN") of the file played; it becomes the file played.
  // "" when there is none.
  CString GetAdjacentVolumePath(BOOL forward);
  // The volume number a file name carries: NN of its last ".-volume-NN", 0 without one.
  static int VolumeNumberOf(const CString& path);
  int m_nPlayVolume = 0;               // the file's volume number: 0 the first file, else 2, 3 ...
  BOOL m_bPlayFileIsFmRadio = FALSE;   // the file's name holds "FM Radio"

 protected:
  // The FM auto-scan of the FM radio commands (backward 33145, forward 33149) that Replay and Skip
  // start on an idle analog receiver; the FM commands are not built, so nothing scans yet.
  virtual void StartFmAutoScanCommand(BOOL forward);

 private:
  int FindPlayListEntry(const CString& path) const;  // -1 when the play list does not hold it
  BOOL PlayKeepingList(const char* path);  // PlayRecordedFile; a running play list stays on
  BOOL PlayListEntry(int index);           // the entry played, the list going on after it
  bool FmAutoScanApplies();                // an analog capture receiver, idle, without a file played last
  void ShowProgramPositionOnPanel();       // the favourite at "Program Position" on the control panel
  void ShowPlaybackFailed(const char* path);

 public:
  // --- end of file playback ---

  // --- Program lists (MainFrameProgramLists.cpp) ---
  // A record that comes into a list: the number after the highest, and "TV <number>" as its
  // name and display name when it has none (blank or "No Name").
  void GiveNewNumber(ProgramRecord* record);
  // The scanned transponder's records take the numbers of their twins on the old one (and
  // what the user gave them); the others get new numbers.
  void RenumberTransponder(const TransponderNode* old, TransponderNode* scanned);
  // Favourites = copies of the checked digital records; the list is saved.
  void BuildFavoriteListFromChecked();
  // After the scan summary: the current program stays when a favourite has its name, else
  // the first favourite; the panels show it; the channel-list panel is dropped.
  void RefreshCurrentProgramAfterScan();
  afx_msg void OnFavoriteList();  // 32864, 32866: the channel-list panel shown or hidden
  void RefreshProgramListPanel();  // after the program-list page changed the lists
  void NotifyProgramListPage();    // the page's class column takes the frame's class names
  // The modal progress dialog of a scan, then the summary; the found counts back to 0.
  void ShowScanDialogs();
  afx_msg void OnLastChannel();   // 32816: back to the previous channel
  afx_msg void OnSignalFinder();  // 32859, 32860: the antenna signal finder on a terrestrial receiver
  void EnterScanPowerMode();      // the viewing power mode while a scan runs
  afx_msg void OnUpdateStop(CCmdUI* cmd);  // Stop is disabled while a picture series shows its dialog
  BOOL m_bFavoritesChanged = FALSE;  // the favourites were built from the checked records

 protected:
  // Modal steps, virtual so that a test frame can stand in for them.
  virtual void RunScanProgressDialog();            // m_pScanProgressDlg points to it while it runs
  virtual void RunSignalFinderDialog(int device);
  virtual BOOL IsProgramListPageVisible() const;   // the setup sheet's program-list page shows

 private:
  void DestroyProgramListPanel();  // its lists' scroll bars released, the window and the object gone
  void MergeOneSatellite(SatelliteNode* node);

 public:
  // --- end of program lists ---

  // --- Setup sheets, the context menu, the skin menu and help (MainFrameSetup.cpp) ---
  void BuildSetupSheet();          // runs the Configuration sheet modally
  afx_msg void OnChannelScan();    // 33111: runs the Channel Scan sheet modally
  void OpenChannelScan();          // the first run's way into the Channel Scan sheet
  // The page that gets the page scan messages of a list scan; a null page is ignored.
  void SetScanPage(CWnd* page);
  CWnd* m_pScanPage = nullptr;
  CPropertySheet* m_pChannelScanSheet = nullptr;              // the Channel Scan sheet while it runs
  CPageSatelliteSetup* m_pSatelliteSetupPage = nullptr;       // its satellite page while the sheet exists
  CPageTerrestrialSetup* m_pTerrestrialSetupPage = nullptr;   // its terrestrial page while the sheet exists
  // The summary of a scan that found nothing closes the open Channel Scan
  // sheet; the sheet opens again once it has closed.
  void ReopenChannelScanAfterEmptyScan();
  // The pages of the Channel Scan sheet in their order, for the union of the
  // receivers' type bits; without a device manager only those shown always.
  enum class ScanSheetPage { kEasySetup, kSatellite, kCable, kOpenCable, kTerrestrial, kTvVideo, kFm, kDeviceSetup };
  static std::vector<ScanSheetPage> ChannelScanPages(bool haveDevices, DWORD typeBits);
  // Runs a built sheet modally (a test looks at it instead).
  virtual INT_PTR RunSetupSheetModal(CPropertySheet* sheet);
  afx_msg void OnConfiguration();                          // 32783
  afx_msg void OnContextMenu(CWnd* window, CPoint point);  // WM_CONTEXTMENU: the video's menu
  void BuildContextMenu(CMenu* menu);                      // its 25 items and check marks
  afx_msg void OnMenuRange(UINT id);                       // 32020 .. 32120: the skin menu's choices
  void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT) override;  // the ".chm" beside the help path
  afx_msg void OnHelp();                                   // 57670 (F1, the panel's Help button)
  CStringArray m_skinMenuNames;           // the skin menu's folder names, in the order of its items
  BOOL m_bReopenChannelScan = FALSE;      // the Channel Scan sheet opens again when it has closed
  void ShowCursorForModal();              // in full screen the hidden cursor comes back for a dialog

  // --- end of setup sheets ---

  // Operations of later work that the commands above call.
  // Plays a recorded file (file playback); FALSE when it did not start.
  virtual BOOL PlayRecordedFile(const char* path);
  virtual void CheckRecordDisk();  // TIMER_DISK_CHECK's work
  virtual void OnTimeShifting();
  virtual void PlayAdjacentVolume(BOOL forward);
  virtual void FinishRecording(int device);
  virtual void SeekToPercent(int percent);
  virtual void StartFmStepHold(int kind);  // 5 backward, 4 forward
  virtual void StopFmStepHold();
  virtual void StopAutoScan();
  virtual void RecreateProgramListPanel(int category);
  // The merges take the scanned records; the favourites become all digital records.
  void MergeSatelliteIntoTree(SatelliteNode* node);
  void MergeIntoCableList(ProgramNode* records);
  void MergeIntoTerrestrialList(ProgramNode* records);
  void RebuildFavoriteList();

  // Services of the dialogs and pages: the frame's lists and settings.
  CScheduleList* GetScheduleList() { return &m_scheduleList; }
  CRecordFileList* GetRecordFileList() { return &m_recordFileList; }  // "Record.rcd"
  // The Set operations replace the head only (the caller frees the old list)
  // and mark the list changed, so that close writes its file.
  SatelliteNode* GetSatelliteTree() const { return m_pSatelliteTree; }
  void SetSatelliteTree(SatelliteNode* root);
  ProgramNode* GetCableList() const { return m_pCableList; }
  ProgramNode* SetCableList(ProgramNode* head);  // the new head
  ProgramNode* GetTerrestrialList() const { return m_pTerrestrialList; }
  void SetTerrestrialList(ProgramNode* head);
  void SetFavoriteList(ProgramNode* head);
  CString GetPlaybackFileName() const { return m_strPlayFilePath; }
  int GetDecoderType() const { return m_nDecoderType; }
  CString GetRecordDirectory() const { return m_strRecordDirectory; }
  void SetRecordDirectory(const char* path) { m_strRecordDirectory = path; }
  // Found records of a scan: merged into the list, the list saved, the
  // favourites rebuilt; nothing for a null list.
  void MergeSatelliteScanResults(SatelliteNode* found);
  void MergeCableScanResults(ProgramNode* found);
  void MergeTerrestrialScanResults(ProgramNode* found);
  // The status monitor stops polling signal and CAM until it is enabled again.
  void DisableSignalMonitor() { m_bMonitorEnabled = false; }
  void EnableSignalMonitor() { m_bMonitorEnabled = true; }
  // Seconds of the file played (states 5, 3, 10, 11), else of the time-shift ring's fill.
  UINT GetPlaybackLength() const;

  // Owned lists and what the commands keep of the file played.
  SatelliteNode* m_pSatelliteTree = nullptr;
  ProgramNode* m_pCableList = nullptr;
  ProgramNode* m_pTerrestrialList = nullptr;
  CRecordFileList m_recordFileList;  // "Record.rcd"
  CRecordFileList m_playList;        // "RecordFile.rcd"
  CScheduleList m_scheduleList;      // "Schedule.sch"
  DeviceActivity m_deviceActivity[kDeviceActivityCount];
  CString m_strPlayFilePath;         // the recorded file played or played last
  int m_nPlayFileSeconds = 0;        // its playing time

  // Flags the frame's worker threads read: written by one side, polled by the other.
  std::atomic<bool> m_bMonitorEnabled{true};  // the status monitor polls signal and CAM
  std::atomic<bool> m_bChannelReady{true};    // no channel change runs

  // Closing: a close that a receiver holds waits, then tears down by force.
  static constexpr DWORD kCloseTimeoutMs = 5000;     // from the first close request
  static constexpr DWORD kCloseRetryMs = 250;
  // Device-type bits of the receiver kinds whose lists the frame loads and saves.
  static constexpr DWORD kSatelliteListTypes = 0x103;
  static constexpr DWORD kCableListTypes = 0x700084;
  static constexpr DWORD kTerrestrialListTypes = 0x78;
  static constexpr DWORD kWorkerJoinMs = 5000;
  static constexpr DWORD kScheduledChannelWaitMs = 30000;  // the scheduled start's wait for its channel
  static constexpr UINT_PTR kTimerCloseWait = 412;
  // Gives the sound back, closes the mixer and the subtitle events, releases
  // the receivers and deletes the device manager; nothing without one.
  void ReleaseDeviceManager();
  void ReleaseListScrollBars();  // the channel-list panel's lists give up their flat scroll bars
  // Starts the worker that begins a scheduled recording on device once its channel is ready.
  BOOL StartScheduledRecordThread(int device);
  static UINT ClosePopupsThreadProc(LPVOID frame);      // 1 when WM_CLOSE_POPUPS was posted
  static UINT ScheduledRecordThreadProc(LPVOID frame);  // 1 when the recording was handed on
  // The device manager's subtitle callback: signals "SUBTILE_RENDER_EVENT_CALLBACK".
  static void SubtitleEventCallback(const BYTE* pes, int length);
  virtual void BeginRecording();
  bool IsCloseHeld() const { return m_ullCloseHeldSince != 0; }

  CFrameWorkers m_workers;
  std::atomic<int> m_nScheduledRecordDevice{0};
  BOOL m_bExitInProgress = FALSE;   // set by close before the windows go; OnDestroy frees only then
  BOOL m_bStopping = FALSE;         // set while close or a setup page stops the current device
  BOOL m_bHibernateAfterRecord = FALSE;
  BOOL m_bSilentStop = FALSE;       // a recording is ended by Stop without asking
  BOOL m_bForcedClose = FALSE;      // the close time-out passed: no receiver holds it any more
  BOOL m_bCloseBegun = FALSE;       // the steps before the stop of the current device ran
  ULONGLONG m_ullCloseHeldSince = 0;  // clock of the first held close; 0 none
  int m_nInfoStreamSelection = 0;   // the programme-information stream chosen
  CWnd* m_pDvbTeletextDlg = nullptr;
  CWnd* m_pAnalogTeletextDlg = nullptr;
  CWnd* m_pSubtitleDlg = nullptr;
  CWnd* m_pSetupSheet = nullptr;
  CSkinSet* m_pEpgSkinSet = nullptr;

  // State the panels read; the frame's start-up, commands and timers keep it.
  CDeviceManager* m_pDeviceManager = nullptr;  // created by the frame's start-up
  CControlPanel* m_pControlPanel = nullptr;
  CProgramListPanel* m_pProgramListPanel = nullptr;
  ProgramRecord m_currentProgram{};
  ProgramNode* m_pFavoriteList = nullptr;
  ProgramNode* m_pAnalogList = nullptr;
  BOOL m_bAnalogList = FALSE;  // without it the analog category stays empty
  ProgramNode* m_pFmList = nullptr;
  int m_nCurrentDevice = 0;    // index of the frame's current device
  DWORD m_dwCapabilityBits = 0;  // 0x1E00 FM inputs; 0x1FE00 analog, AV or FM inputs
  int m_nPanelMode = 0;        // 0 normal control-panel shape, 1 extended
  // Speakers: 0 normal, 1 off, 2 plays the other side's channel (left: "RR", right: "LL").
  int m_nRightSpeakerMode = 0;
  int m_nLeftSpeakerMode = 0;
  BOOL m_bMute = FALSE;
  BOOL m_bMultiCaptureRunning = FALSE;
  BOOL m_bMultiCaptureAllowed = FALSE;
  BOOL m_bCaptureFolderRequest = FALSE;
  BOOL m_bFmActive = FALSE;
  BOOL m_bFmAutoScanForward = FALSE;
  BOOL m_bFmAutoScanBackward = FALSE;
  int m_nPipMode = 0;          // 0 off, 1 PIP, 2 POP
  BOOL m_bPipOn = FALSE;
  BOOL m_bPopOn = FALSE;
  int m_nSubtitleAvailable = 0;  // of the current program: 0 none, 1 or 2
  BOOL m_bPlayedFileIsTv = FALSE;
  BOOL m_bDiscRecording = FALSE;
  int m_suspendPolicy = 0;     // 1: suspend requests are refused
  BOOL m_bListSelection = FALSE;  // the channel-list panel chose the playing channel
  BOOL m_bPreview = FALSE;        // set by the preview, cleared when the channel list plays
  CString m_strDigitEntry;        // digits typed for a channel number, not yet played

  // Start-up: the windows, objects and lists OnCreate makes.
  static constexpr int kVideoSlots = 5;
  static constexpr int kOsdCount = 8;
  static constexpr int kFavoriteCategoryCount = 9;
  static constexpr int kDeviceNotifyCount = 16;
  // Creates, hands the windows and settings to and discovers the device manager; FALSE when
  // discovery finds no receiver (the manager is kept for the retry).
  BOOL CreateDeviceManager();
  // Skin folder, logos, the player skin set, the control panel and the channel-list panel.
  void LoadSkins();
  // One node per satellite list file of "<install>\List"; null without files or list-file object.
  SatelliteNode* LoadSatelliteTree();
  // Counts the favourite list into the nine category counters, once per process.
  void CountFavoriteCategories();
  // The highest channel number grows to the largest of the satellite, cable and terrestrial lists.
  void UpdateHighestProgramNumber();
  CVideoWnd* CreateVideoToolWindow(const RECT& rect, int unused);
  CSubPlayDlg* CreateSubPlayWindow(const RECT& rect, DWORD style, BOOL add);
  // The channel-list panel on the skin group "Favorite_List"; nothing without the group.
  void CreateProgramListPanel();
  // Thread routine of the status monitor: runs the monitor loop while the run flag
  // is set (the start sets it before the thread runs, so a close at once ends it).
  static DWORD WINAPI MonitorThreadStart(LPVOID frame);
  // One try of the device-retry timer: a manager that discovers receivers ends the dialog.
  void RetryDeviceManager();
  static std::atomic<int> s_monitorRun;  // the status monitor's run flag
  void RunStatusMonitor();               // the monitor loop on the monitor thread

  CVideoWnd* m_pVideoWnd[kVideoSlots] = {};
  CSubPlayDlg* m_pSubPlayDlg[kVideoSlots] = {};
  std::unique_ptr<CSkinSet> m_pSkinSet;  // the player skin
  CSkOSD m_osd[kOsdCount];               // on-screen text windows 1 .. 8
  CBitmap m_splashBitmap;
  HBITMAP m_hLogoBitmap = nullptr;       // "Main.bmp", else "Sarnovite.bmp"
  HBITMAP m_hDigitalRadioBitmap = nullptr;
  HBITMAP m_hFmRadioBitmap = nullptr;
  HACCEL m_hAccel = nullptr;             // accelerator table 128
  HANDLE m_hMonitorThread = nullptr;
  HANDLE m_hSubtitleEvents[kVideoSlots] = {};
  HANDLE m_hDeviceNotify[kDeviceNotifyCount] = {};
  UINT_PTR m_uTimerDeviceRetry = 0;
  UINT_PTR m_uTimerMainTick = 0;
  UINT_PTR m_uTimerStartupPlay = 0;
  CDeviceNotSupportedDlg* m_pDeviceNotSupportedDlg = nullptr;  // open while the retry runs
  std::atomic<bool> m_bDeviceRetryGiveUp{false};  // set by the dialog
  BOOL m_bDeviceManagerReady = FALSE;
  BOOL m_bAnalogDevice = FALSE;          // some receiver has a bit of 0x1FE00
  BOOL m_bFirstRunWizard = FALSE;
  BOOL m_bCurrentProgramRead = FALSE;    // the current-channel file was read at start
  int m_nAspectChoice = 1;
  int m_nHighestProgramNumber = 0;
  int m_nFavoriteCount[kFavoriteCategoryCount] = {};  // satellite, cable, terrestrial, scrambled,
                                                      // free, TV, radio, analog, all
  int m_nCountryCode = 0;
  CString m_strDiscWriterName;
  int m_nMultiCaptureTimeWork = 0;
  int m_nMultiCaptureNumberWork = 0;
  RECT m_rcNormalPlacement{};
  int m_nSignalStrength = 0;  // the current device's signal, read before the start-up play
  int m_nSignalQuality = 0;
  BYTE m_bSignalLocked = 0;
  BOOL m_bStarted = FALSE;  // OnCreate ran: the frame owns what it made

 protected:
  FrameWindowState QueryWindowState() const override;  // the frame's own placement
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  // Steps of OnCreate, each in the file of its concern.
  void RunDeviceNotSupported();     // the modal "not supported" dialog while the retry timer runs
  void RestorePositionerAtStart();  // the positioner to its reference, then back to the last position
  void ReadStartupSignal();         // the current device's signal status before the start-up play
  void HandFmSettingsToDevices();   // FM frequency, step and the FM page values for every device
  void PlaceWindowsAtStart();       // guide rectangle and the main window from the stored texts
  void CreateOsdWindows();          // seven of the eight on-screen text windows
  void LayoutVideoWindows();        // the video windows in the client area
  void CheckFirstRun();             // the first-run wizard flags on a home without lists
  void RegisterDeviceNotifications();
  void RegisterRemoteControl();     // raw input of the remote control and the media keys
  // A stored rectangle lies on the desktop and fits in it (for the main window also top above -20).
  static bool FitsDesktop(const RECT& rc, bool checkTopAboveMinus20);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnTopMost();
  afx_msg LRESULT OnRegisteredActivate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnJoinWorker(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScheduledRecordReady(WPARAM wParam, LPARAM lParam);
  // Steps of the close, in MainFrameClose.cpp.
  void HoldClose();        // waits for the receiver, up to the time-out
  void EndCloseHold();
  void OnCloseWaitTick();
  static void CALLBACK CloseWaitTimerProc(HWND window, UINT, UINT_PTR, DWORD);
  void BeginClose();       // joins the workers, closes the text windows, lets go of the notifications
  bool StopCurrentDevice();  // false when a stop changed nothing
  void RestoreMixer();
  void SaveAndFreeLists();
  void KillFrameTimers();
  // Teardown of what the start-up made; each is safe when the start stopped
  // early, and the destructor runs them again for a frame destroyed unclosed.
  void UnregisterDeviceNotifications();
  void CloseSubtitleEvents();
  void DeleteSkinBitmaps();   // the logo and the two radio pictures
  void DestroyOsdWindows();
  // Clears the monitor's run flag and waits up to timeoutMs; true when no monitor runs any more.
  bool JoinMonitorThread(DWORD timeoutMs);
  DECLARE_MESSAGE_MAP()
};
