// The teletext an analog channel of the air carries on its VBI lines.
#pragma once

#include <string>
#include <vector>

#include "dshow/wst.h"

namespace drivers {

// The packets of the channel's pages in sending order, repeated by the
// capture filter: 100 (index), 101 (now on the channel), 200 (news, two
// sub-pages) and 300 (a quiz whose answer is concealed).
std::vector<dshow::wst::Packet> TeletextCycle(const std::string& channelName);

}  // namespace drivers
