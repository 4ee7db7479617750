// Messages to the main frame's window: what the workers, the receiver layer,
// the dialogs, the disc recorder and the teletext viewer hand to the frame.
// Numbers of the receiver layer's messages are in devices/DeviceMessages.h.
#pragma once

#include "devices/DeviceMessages.h"
#include "win32/message.h"

#define WM_STOP_INFO (WM_USER + 501)              // closes the record progress dialog
#define WM_SHOW_FORMAT_INFO (WM_USER + 504)       // the video and audio format on the OSD; result 1
#define WM_FRAME_NOOP_508 (WM_USER + 508)         // accepted, nothing done
#define WM_DVD_RECORD_FINISHED (WM_USER + 701)    // (1, 0): the disc recorder ended a full disc
#define WM_FM_MESSAGE_FIRST (WM_USER + 750)       // the FM scan and seek messages, to WM_USER + 755
#define WM_FM_MESSAGE_LAST (WM_USER + 755)
#define WM_DVD_RECORD_EVENT (WM_USER + 789)       // posted (1 or 2 multiplexer event, 3 finalised; value)
#define WM_DVD_RECORD_START_FAILED (WM_USER + 790)  // not handled by the frame
#define WM_PLAY_RECORDED_FILE (WM_USER + 3010)    // posted (0, non-zero: repeat the play list)
#define WM_CHECK_CAM (WM_USER + 3102)
#define WM_TELETEXT_CLOSED (WM_USER + 3300)       // posted (1 digital teletext window, else analog)
#define WM_MULTI_CAPTURE_CLOSED (WM_USER + 3304)
#define WM_BUSY_BOX (WM_USER + 3306)
#define WM_ASK_STOP_RECORDING (WM_USER + 3307)
#define WM_LIST_SORTED (WM_USER + 3316)           // posted (column, 0)
#define WM_SHOW_COMMAND_OSD (WM_USER + 3317)      // (command id, 0): the command's label on the OSD
#define WM_JOIN_WORKER (WM_USER + 3318)           // sent by close: the status monitor is stopped and joined
#define WM_STOP_PLAYBACK (WM_USER + 3319)         // the guide asks for the stop; it does not wait
#define WM_LOCK_RETRY (WM_USER + 3321)            // (1: the positioner to its reference first, target)
#define WM_CLOSE_POPUPS (WM_USER + 3333)          // posted by the popup closer
#define WM_RELOAD_SKIN (WM_USER + 3335)           // posted (0, 0 guide window / 1 guide dialog)
// Sent by the scheduled-recording starter: (device, 0 the channel is ready / 1 it did not become ready).
#define WM_SCHEDULED_RECORD_READY (WM_USER + 3350)
// Posted by the schedule: the occurrences not recorded since the last notice are shown.
#define WM_SCHEDULE_NOTICE (WM_USER + 3360)
#define WM_HIBERNATE_AFTER_RECORD (WM_USER + 4000)
// Sent by the teletext viewer, whose own header gives the same number: accepted, nothing done.
#ifndef WM_VIEWER_NOTIFY
#define WM_VIEWER_NOTIFY (WM_USER + 1007)
#endif
#define WM_SHOW_SCAN_SUMMARY (WM_USER + 5011)
// Sent by the status monitor each round (0, 0): the interface thread asks the CI status and shows the CAM.
#define WM_MONITOR_CAM_STATUS (WM_USER + 3351)
// Posted by the signal poll (strength, quality): the open setup pages show the values.
#define WM_SETUP_PAGE_SIGNAL (WM_USER + 3352)
