// Messages to the main frame's window that its closing and its workers use.
#pragma once

#include "win32/message.h"

#ifndef WM_CURRENT_DEVICE_CHANGED
#define WM_CURRENT_DEVICE_CHANGED (WM_USER + 712)  // (device, hide video): a device became current
#endif
#define WM_SHOW_COMMAND_OSD (WM_USER + 3317)  // (command id, 0): the command's label on the OSD
#define WM_JOIN_WORKER (WM_USER + 3318)   // sent by close: the status monitor is stopped and joined
#define WM_CLOSE_POPUPS (WM_USER + 3333)  // posted by the popup closer
// Sent by the scheduled-recording starter once the channel is ready: (device, 0).
#define WM_SCHEDULED_RECORD_READY (WM_USER + 3350)
