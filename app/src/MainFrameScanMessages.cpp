// Messages of the channel scans: progress, results, the end of a scan and
// the analog scan's found channels.
#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
