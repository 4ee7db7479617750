// Finding the DVB adapters of the machine through the device-file seam.
#include "drivers/linuxdvb_detect.h"

#include <linux/dvb/frontend.h>

#include <algorithm>
#include <cerrno>

#include "drivers/linuxdvb_frontend.h"

namespace drivers {

namespace {

// The device-table row of the family a card serves first: satellite, cable,
// terrestrial, then ATSC (rows of the generic tuners of each family).
int RowOf(const std::vector<uint32_t>& s) {
  auto has = [&](uint32_t x) { return std::find(s.begin(), s.end(), x) != s.end(); };
  if (has(SYS_DVBS) || has(SYS_DVBS2)) return 18;
  if (has(SYS_DVBC_ANNEX_A) || has(SYS_DVBC_ANNEX_C)) return 21;
  if (has(SYS_DVBT) || has(SYS_DVBT2)) return 14;
  if (has(SYS_ATSC) || has(SYS_DVBC_ANNEX_B)) return 15;
  return 0;
}

}  // namespace

std::vector<DetectedAdapter> DetectDvbAdapters(int maxAdapter) {
  std::vector<DetectedAdapter> out;
  for (int a = 0; a < maxAdapter; ++a) {
    for (int f = 0; f < 4; ++f) {
      int code = 0;
      auto fe = LinuxDvbFrontEnd::Open(a, f, nullptr, &code);
      if (!fe && code != -EBUSY) break;
      DetectedAdapter d;
      d.adapter = a;
      d.frontend = f;
      if (fe) {
        d.name = fe->Name();
        d.systems = fe->DeliverySystems();
        d.row = RowOf(d.systems);
      }
      out.push_back(d);
    }
  }
  return out;
}

std::string HardwareEntriesFor(const std::vector<DetectedAdapter>& adapters, int firstNumber) {
  std::string out;
  int n = firstNumber;
  for (const auto& d : adapters) {
    if (!d.row) continue;
    std::string name = d.name.empty() ? "DVB adapter " + std::to_string(d.adapter) : d.name;
    std::replace(name.begin(), name.end(), '\n', ' ');
    out += "\n[Receiver " + std::to_string(n++) + "]\nName=" + name + "\nRow=" + std::to_string(d.row) +
           "\nPath=linuxdvb\nAdapter=" + std::to_string(d.adapter) + "\nFrontendDevice=" + std::to_string(d.frontend) +
           "\n";
  }
  return out;
}

}  // namespace drivers
