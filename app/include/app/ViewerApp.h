// CViewerApp: the start of the main program. These are the steps of its
// start-up that need no window; the frame's creation and the first-run
// sheets run on top of them.
#pragma once

#include <string>
#include <vector>

#include "app/MainFrameSettings.h"
#include "win32/types.h"

// What the single-instance check found.
enum class InstanceCheck {
  kFirst,           // this process holds the single-instance mutex
  kAlreadyRunning,  // another instance holds it: bring its window forward and quit
  kStartBlocked,    // the blocking mutex exists: quit silently
};

// What the first run opens (start mode 1).
enum class FirstRunPage { kChannelScan, kSetupSheet };

class CViewerApp {
 public:
  CViewerApp() = default;
  virtual ~CViewerApp();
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
  // Closes the single-instance mutex if held; 0.
  virtual int ExitInstance();

  // Stores the tuner count of the start-mode 2 probe and, for exactly one
  // tuner record with type bits, sets the first matching receiver-kind flag.
  static void ApplyReceiverKinds(DWORD typeWord, int tunerCount);
  // The page the first run opens for the frame's device-type word; sets
  // g_bOpenScanFirst for a cable receiver or a single analog kind.
  static FirstRunPage ChooseFirstRunPage(DWORD deviceTypeWord);
  // True when "/w" is an argument (not the program, not part of a word).
  static bool HasSwitchW(const char* commandLine);
  // The arguments of a command line under the Windows quoting rules.
  static std::vector<std::string> SplitCommandLine(const char* commandLine);

  HANDLE m_hSingleInstanceMutex = nullptr;
};
