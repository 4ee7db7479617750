// Messages the receiver layer sends to the main frame's window.
#pragma once

#include "win32/message.h"

// wParam text, lParam 10: a receiver of two driver parts lacks one (the frame shows its
// driver warning); other lParam: a graph event ended a disc or analog time-shift recording.
#define WM_DEVICE_NOTIFY (WM_USER + 510)
