// Finding the DVB adapters of the machine through the device-file seam.
#include "drivers/linuxdvb_detect.h"

#include <linux/dvb/frontend.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "drivers/hardware_config.h"
#include "drivers/linuxdvb_frontend.h"
#include "win32/atomic_file.h"

namespace drivers {

namespace {

// The device-table row of the family a card serves first: satellite, cable,
// terrestrial, then ATSC (rows of the generic tuners of each family).
int RowOf(const std::vector<uint32_t>& s) {
  // The order decides for a card with several families: one offering both DVB-T and DVB-C gets 21,
  // because cable is tested before terrestrial. The result 0 means no row fits, and such adapters
  // get no entry.
  auto has = [&](uint32_t x) { return std::find(s.begin(), s.end(), x) != s.end(); };
  if (has(SYS_DVBS) || has(SYS_DVBS2)) return 18;
  if (has(SYS_DVBC_ANNEX_A) || has(SYS_DVBC_ANNEX_C)) return 21;
  if (has(SYS_DVBT) || has(SYS_DVBT2)) return 14;
  if (has(SYS_ATSC) || has(SYS_DVBC_ANNEX_B)) return 15;
  return 0;
}

// "[Receiver N]" (any case, blanks around) opens a receiver's section.
bool OpensReceiver(const std::string& line) {
  size_t a = line.find_first_not_of(" \t");
  if (a == std::string::npos || line[a] != '[') return false;
  std::string name;
  for (size_t i = a + 1; i < line.size() && line[i] != ']'; ++i)
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
  // The name must begin with "receiver ", so "[Analog Receiver 1]" does not match and stays
  // active.
  return name.rfind("receiver ", 0) == 0;
}

bool OpensSection(const std::string& line) {
  size_t a = line.find_first_not_of(" \t");
  return a != std::string::npos && line[a] == '[';
}

// The [Receiver N] sections made comments, with a note before the first.
std::string SetAsideReceivers(const std::string& text, int* count) {
  std::istringstream in(text);
  std::string out, line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (OpensSection(line)) {
      // Holds until the next header of any kind, so the lines below a receiver's header become
      // comments with it.
      inside = OpensReceiver(line);
      if (inside && (*count)++ == 0)
        out += "# Simulated receivers set aside by \"sarn-hardware detect write\": the DVB cards\n"
               "# below are this home's receivers. Remove the \"# \" of a section to use it again.\n";
    }
    // Blank lines stay blank. A last line without a line end gains one.
    out += (inside && !line.empty() ? "# " : "") + line + "\n";
  }
  return out;
}

}  // namespace

std::vector<DetectedAdapter> DetectDvbAdapters(int maxAdapter) {
  std::vector<DetectedAdapter> out;
  for (int a = 0; a < maxAdapter; ++a) {
    // Tries up to four front ends per adapter and stops at the first that is missing, so numbers
    // are expected to run without gaps.
    for (int f = 0; f < 4; ++f) {
      int code = 0;
      auto fe = LinuxDvbFrontEnd::Open(a, f, nullptr, &code);
      // A front end that is busy or may not be opened does exist; it is listed with its error code
      // but without name or systems.
      if (!fe && code != -EBUSY && code != -EACCES && code != -EPERM) break;
      DetectedAdapter d;
      d.adapter = a;
      d.frontend = f;
      d.error = fe ? 0 : code;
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
    // Skipped adapters use up no number, so the sections written are numbered without gaps.
    if (!d.row) continue;
    std::string name = d.name.empty() ? "DVB adapter " + std::to_string(d.adapter) : d.name;
    // A line break in the card's name would otherwise start a new line in the file and could be
    // read as another entry.
    std::replace(name.begin(), name.end(), '\n', ' ');
    out += "\n[Receiver " + std::to_string(n++) + "]\nName=" + name + "\nRow=" + std::to_string(d.row) +
           "\nPath=linuxdvb\nAdapter=" + std::to_string(d.adapter) + "\nFrontendDevice=" + std::to_string(d.frontend) +
           "\n";
  }
  return out;
}

bool WriteDetectedEntries(const std::string& hostPath, const std::vector<DetectedAdapter>& adapters,
                          DetectedEntries* out, std::string* error) {
  *out = {};
  std::string text;
  DWORD code = 0;
  HardwareConfig hw;
  // A missing file counts as an empty one. Other read errors and a file that does not parse end
  // here, before anything is written.
  if (win32::ReadWholeFile(hostPath, &text, &code)) {
    ConfigError err;
    if (!ParseHardwareConfig(text, hostPath, &hw, &err)) {
      *error = err.Text();
      return false;
    }
  } else if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
    *error = hostPath + ": cannot be read";
    return false;
  }
  std::vector<DetectedAdapter> fresh;
  bool haveCard = false;
  // One receiver already bound to a DVB adapter is enough to keep the existing receiver sections
  // as they are.
  for (const auto& r : hw.receivers) haveCard = haveCard || r.dvbAdapter >= 0;
  for (const auto& d : adapters) {
    bool known = false;
    // The pair of adapter and front end identifies a card, so running the detection again adds no
    // duplicates.
    for (const auto& r : hw.receivers) known = known || (r.dvbAdapter == d.adapter && r.dvbFrontend == d.frontend);
    if (!known && d.row) fresh.push_back(d);
  }
  // Nothing new: success, and the file is left untouched.
  if (fresh.empty()) return true;
  int number = 1;
  if (haveCard) {
    // Continues after the highest number in use: with "Receiver 1" and "Receiver 4" the first new
    // section is 5.
    for (const auto& r : hw.receivers) number = std::max(number, std::atoi(r.section.c_str() + r.section.rfind(' ') + 1) + 1);
  } else {
    // The simulated sections become comments, which frees their numbers, so the cards start at 1.
    text = SetAsideReceivers(text, &out->setAside);
  }
  out->added = HardwareEntriesFor(fresh, number);
  if (!text.empty() && text.back() != '\n') text += '\n';
  // On failure the result is emptied again, so the caller does not report entries that never
  // reached the file.
  if (!win32::WriteFileAtomic(hostPath, text + out->added, &code)) {
    *error = hostPath + ": cannot be written (error " + std::to_string(code) + ")";
    *out = {};
    return false;
  }
  return true;
}

}  // namespace drivers
