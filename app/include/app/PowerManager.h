// The platform's power policy while TV plays or scans: a viewing policy that
// keeps the screen, disks and processor awake, and the user's policy back.
// The state is process-wide; callers make a temporary object for each call.
#pragma once

#include "win32/types.h"

class CPowerManager {
 public:
  virtual ~CPowerManager() = default;
  BOOL SetPowerMode(int mode, BOOL screenSaver);  // 0 the viewing policy, else the saved one back
  BOOL SetScreenSaverActive(BOOL off);
  BOOL Hibernate(BOOL doIt);
  BOOL SetProcessorPowerScheme(BOOL on);
  // Forgets the process-wide state, as a new process starts (tests).
  static void ResetState();
};
