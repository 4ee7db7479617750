// CViewerApp: the application object of the main program: its start-up
// (single instance, settings, language file, the frame), the About command
// and its exit.
#pragma once

#include <string>
#include <vector>

#include "app/MainFrameSettings.h"
#include "mfc/app.h"
#include "win32/types.h"

// What the single-instance check found.
enum class InstanceCheck {
  kFirst,           // this process holds the single-instance mutex
  kAlreadyRunning,  // another instance holds it: bring its window forward and quit
  kStartBlocked,    // the blocking mutex exists: quit silently
};

// What the first run opens (start mode 1).
enum class FirstRunPage { kChannelScan, kSetupSheet };

class CMainFrame;

class CViewerApp : public CWinApp {
 public:
  CViewerApp() = default;
  ~CViewerApp() override;
  CViewerApp(const CViewerApp&) = delete;
  CViewerApp& operator=(const CViewerApp&) = delete;

  // Registers the activate message, then takes the single-instance mutex and
  // looks for the blocking one. When another instance runs, its main window
  // ("SarnoviteClass") is brought to the foreground.
  InstanceCheck CheckSingleInstance();
  // Loads the frame's registry settings, builds g_strLanguageFile and sets
  // g_bPasswordSet.
  void LoadFrameSettings(CMainFrameSettings* frame);
  // Sets g_bSwitchW from the process's command line.
  void NoteCommandLine();
  // The start-up: FALSE only when another instance runs or the start is blocked.
  BOOL InitInstance() override;
  // Closes the single-instance mutex if held; the base result.
  int ExitInstance() override;
  // Runs the About box when the thread has a main window.
  afx_msg void OnAppAbout();

  // Loads resources/quorvane.rc as the program's resources; false (with *error) when it cannot be read.
  static bool LoadProgramResources(std::string* error);

  // Start mode 2: a short-lived device manager reads the receivers' types and
  // tuner count, then lets them go; ApplyReceiverKinds takes the result.
  static void ProbeReceivers();
  // Stores the tuner count of the start-mode 2 probe and, for exactly one
  // tuner record with type bits, sets the first matching receiver-kind flag.
  static void ApplyReceiverKinds(DWORD typeWord, int tunerCount);
  // The page the first run opens for the frame's device-type word, the Channel
  // Scan sheet whenever no channel list has a channel yet; sets
  // g_bOpenScanFirst for a cable receiver or a single analog kind.
  static FirstRunPage ChooseFirstRunPage(DWORD deviceTypeWord, BOOL noChannelLists = FALSE);
  // Start mode 1: the Channel Scan sheet or the Configuration sheet, modal.
  static void OpenFirstRunPage(CMainFrame* frame);
  // True when "/w" is an argument (not the program, not part of a word).
  static bool HasSwitchW(const char* commandLine);
  // The arguments of a command line under the Windows quoting rules.
  static std::vector<std::string> SplitCommandLine(const char* commandLine);

  HANDLE m_hSingleInstanceMutex = nullptr;

 protected:
  // The frame the start-up makes (a test gives one that notes its teardown).
  virtual CMainFrame* NewFrame();

  DECLARE_MESSAGE_MAP()
};
