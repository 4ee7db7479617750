// The class library in one include: application, windows, frames, dialogs and the utility classes.
#pragma once

#include "mfc/app.h"
#include "mfc/cmdtarget.h"
#include "mfc/collections.h"
#include "mfc/cstring.h"
#include "mfc/dialog.h"
#include "mfc/exception.h"
#include "mfc/file.h"
#include "mfc/file_find.h"
#include "mfc/frame.h"
#include "mfc/geometry.h"
#include "mfc/msgmap.h"
#include "mfc/object.h"
#include "mfc/thread.h"
#include "mfc/time.h"
#include "mfc/wait_cursor.h"
#include "mfc/wnd.h"
