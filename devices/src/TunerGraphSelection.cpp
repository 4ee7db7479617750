// CTunerGraph: what the device manager reads of a graph when it picks a device.
#include <cstring>

#include "TunerGraphInternal.h"
#include "devices/TunerGraph.h"

using namespace devices::detail;

GraphProgram* CTunerGraph::GetCurrentProgram() {
  // A record without frequency and number was never started (the zeroed copy of construction).
  return currentProgram_.tuning[kFrequency] > 0 || ProgramNumber(currentProgram_) != 0 ? &currentProgram_ : nullptr;
}

std::string CTunerGraph::GetPlayFileTitle() const {
  const size_t length = strnlen(playFileName_, sizeof playFileName_);
  const std::string path(playFileName_, length);
  const size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return {};
  std::string title = path.substr(slash + 1);
  const size_t dot = title.rfind('.');
  if (dot != std::string::npos) title.erase(dot);
  return title;
}
