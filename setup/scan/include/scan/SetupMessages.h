// Messages between the setup pages and panels (never to the frame).
#pragma once

#include "win32/message.h"

// A setting changed, or a scan is about to start: the receiving window stores
// its settings and assigns its receiver first. The codes are the sender's.
#define WM_SETUP_CHANGED (WM_USER + 3101)
// Pages that share settings through the frame read them again: (0, 0) the
// options or the input changed, (1, 1) the country changed.
#define WM_SYNC_SCAN_SETTINGS (WM_USER + 3320)
