// Messages the frame sends to the page that started a list scan, while the
// scan's own messages reach the frame.
#pragma once

#include "win32/message.h"

#define WM_PAGE_SCAN_ITEM (WM_USER + 3302)   // (1-based carrier index, 0; the satellite scan menu: the item)
#define WM_PAGE_SCAN_FOUND (WM_USER + 3303)  // (records found on the carrier, their count); read during the send
#define WM_PAGE_SCAN_END (WM_USER + 3305)
