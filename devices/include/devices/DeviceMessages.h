// Messages the receiver layer sends or posts to the main frame's window.
#pragma once

#include "win32/message.h"

#define WM_TIMESHIFT_PUSH_END (WM_USER + 499)   // (0, 100), then (8 or 9, device index): a fast push ended
#define WM_PLAYBACK_END (WM_USER + 500)         // (device index, 10 or 11 in fast backward): end of a file
#define WM_CHANNEL_VIDEO_READY (WM_USER + 503)  // (0, device index): the channel renders
#define WM_CHANNEL_STATUS (WM_USER + 505)       // (device index, 1 no lock, 2 no output, 3 render failed)
#define WM_CHANNEL_CHANGED (WM_USER + 507)      // (0, device index); wParam 10 waits for a lock, 11 no output yet
// (text, 10): a receiver of two driver parts lacks one (the frame's driver warning); (0, 0): the disc
// recording stopped
#define WM_DEVICE_NOTIFY (WM_USER + 510)
// The scan thread's messages, all sent. Progress before each step: (step from 1, the scan block, the
// carrier's item, a copy of a satellite item, or 0 for the cable lists); the step's result: (the
// records found, newest first, or 0; their number); the end of the scan (0, 0).
#define WM_SCAN_PROGRESS (WM_USER + 512)
#define WM_SCAN_RESULT (WM_USER + 513)
#define WM_SCAN_DONE (WM_USER + 514)
// (device index, 1 the tune was tried / 2 the service collection starts / 3 it ended); the frame's
// status monitor sends (0, 0) for its signal round
#define WM_SCAN_TUNE_STATUS (WM_USER + 702)
#define WM_ANALOG_SCAN_DONE (WM_USER + 710)       // (channel count, 0); (0, 10) when WM_SCAN_DONE forwards it
#define WM_ANALOG_CHANNEL_FOUND (WM_USER + 711)   // (record of the scanning device, 1-based table position)
// (device, 1: keep its video hidden): the device became the current one
#define WM_CURRENT_DEVICE_CHANGED (WM_USER + 712)
// (device, reason): 0 it is about to be taken for another program, 1 it is now in use, 2 its
// capture graph was stopped, 3 it is in time shift, 4 the analog device is in time shift
#define WM_DEVICE_RELEASE (WM_USER + 713)
#define WM_PROGRAM_STARTED (WM_USER + 714)      // (the program record, 0): the current device started it
#define WM_MOTOR_WAIT (WM_USER + 791)           // posted (1, device index): the dish may still move
