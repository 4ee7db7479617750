// The driver fills the guide's event record from a parsed EIT event.
#pragma once

#include "drivers/epg_event.h"
#include "drivers/ts_parser.h"

namespace drivers {

// The record of one parsed event; texts are cut to fit and NUL-terminated.
EpgEvent ToEpgEvent(const ParsedEvent& event);

}  // namespace drivers
