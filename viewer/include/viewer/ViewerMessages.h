// Window messages between the viewer and the main window.
#pragma once

#include "win32/message.h"

#define WM_VIEWER_NOTIFY (WM_USER + 1007)     // viewer to main window: wParam one of VIEWER_NOTIFY_*
#define WM_VIEWER_SHOW_PAGE (WM_USER + 1008)  // to the viewer's frame: wParam a page number
#define WM_VIEWER_STOP (WM_USER + 1009)       // to the viewer's frame: stop following the pages
#define VIEWER_NOTIFY_CLOSED 1                // lParam: the viewer frame's window
#define VIEWER_NOTIFY_SUBTITLE_IMAGE 9        // lParam: file size of the image in the shared memory
