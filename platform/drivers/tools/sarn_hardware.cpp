// sarn-hardware: tells the running programs of the suite (this user's runtime
// folder) that a simulated receiver was unplugged or plugged back, or that the
// machine goes to sleep; each program runs it among its own windows.
//   sarn-hardware [--home DIR] [--class NAME | --all] [--timeout MS] COMMAND
// COMMAND: unplug N | plug N | unplug-analog N | plug-analog N | sleep
//          | detect [write]   (the machine's DVB adapters; write: into the home's hardware.ini)
// N numbers receivers as hardware.ini does ([Receiver N], [Analog Receiver N]).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "drivers/hardware_config.h"
#include "drivers/linuxdvb_detect.h"
#include "drivers/linuxdvb_frontend.h"
#include "win32/control_request.h"
#include "win32/home.h"

namespace {

constexpr const char kDefaultClass[] = "SarnoviteClass";

// Returns the exit code for wrong usage, so that callers can write "return Usage()".
int Usage() {
  std::fprintf(stderr,
               "usage: sarn-hardware [--home DIR] [--class NAME | --all] [--timeout MS] COMMAND\n"
               "  unplug N         [Receiver N] of hardware.ini is unplugged\n"
               "  plug N           [Receiver N] is plugged back\n"
               "  unplug-analog N  [Analog Receiver N] is unplugged\n"
               "  plug-analog N    [Analog Receiver N] is plugged back\n"
               "  sleep            the machine sleeps and wakes up\n"
               "  detect [write]   lists the DVB adapters; write adds them to the home's hardware.ini\n"
               "Goes to every running program with a window of class NAME (default %s),\n"
               "or to every program of the runtime folder with --all.\n"
               "Exit: 0 done, 1 a program refused, 2 usage, 3 no running program reached.\n",
               kDefaultClass);
  return 2;
}

// Lists the adapters; with write, appends the receivers not in the home yet.
int Detect(bool write) {
  auto found = drivers::DetectDvbAdapters();
  // No return here: with write, an empty list still runs on to the write step and its own message.
  if (found.empty()) std::printf("no DVB adapter found\n");
  for (const auto& d : found) {
    std::string systems;
    for (uint32_t s : d.systems) systems += (systems.empty() ? "" : " ") + drivers::DeliverySystemName(s);
    // An adapter with an error is listed but its name and systems are not. Only EBUSY is told
    // apart; any other error is printed as missing access. An adapter that opened but has an empty
    // row gets no receiver entry either.
    if (d.error)
      std::printf("adapter%d/frontend%d: %s - no receiver entry\n", d.adapter, d.frontend,
                  d.error == -EBUSY ? "in use by another program"
                                    : "no access to its device files (is the user in the video group?)");
    else
      std::printf("adapter%d/frontend%d: %s (%s)%s\n", d.adapter, d.frontend, d.name.c_str(), systems.c_str(),
                  d.row ? "" : " - no receiver entry");
  }
  if (!write) return 0;
  const std::string path = drivers::HardwareConfigPath();
  drivers::DetectedEntries written;
  std::string error;
  if (!drivers::WriteDetectedEntries(path, found, &written, &error)) {
    std::fprintf(stderr, "sarn-hardware: %s\n", error.c_str());
    return 1;
  }
  // Not an error: the adapters may all be in the file already, so running the command twice ends
  // with exit code 0.
  if (written.added.empty()) {
    std::printf("nothing to add to %s\n", path.c_str());
    return 0;
  }
  if (written.setAside)
    std::printf("set aside the %d simulated receiver%s of %s (now comments there)\n", written.setAside,
                written.setAside == 1 ? "" : "s", path.c_str());
  // The added text is printed right after the colon and no line break is put around it.
  std::printf("added to %s:%s", path.c_str(), written.added.c_str());
  return 0;
}

bool TakesNumber(const std::string& c) { return c == "unplug" || c == "plug" || c == "unplug-analog" || c == "plug-analog"; }

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  // Has to come before the loop below, which knows no --home and would answer it with the usage
  // text. It gets the address of argc so that it can take its own option out of the arguments.
  if (!win32::InitHome(&argc, argv, &error)) {
    std::fprintf(stderr, "sarn-hardware: %s\n", error.c_str());
    return 1;
  }
  std::string cls = kDefaultClass;
  bool all = false;
  unsigned long timeout = 10000;
  std::vector<std::string> words;
  // Options and command words may be mixed in any order. An option that lacks its value, such as
  // --class at the end, fails its own test, falls through to the check for a leading dash and
  // gives the usage text.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--all") {
      all = true;
    } else if (a == "--class" && i + 1 < argc) {
      cls = argv[++i];
    } else if (a == "--timeout" && i + 1 < argc) {
      char* end = nullptr;
      timeout = std::strtoul(argv[++i], &end, 10);
      // Refuses an empty value, trailing characters as in "10s", zero and anything above 60000. A
      // value of "-1" wraps to a huge number in strtoul and is caught by the upper limit.
      if (!*argv[i] || *end || timeout == 0 || timeout > 60000) {
        std::fprintf(stderr, "sarn-hardware: --timeout takes 1..60000 milliseconds\n");
        return 2;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage();
    } else {
      words.push_back(a);
    }
  }
  if (words.empty()) return Usage();
  const std::string& command = words[0];
  // Handled before any program is looked up, since it works on this machine's devices and needs no
  // running program. --class, --all and --timeout have no effect on it.
  if (command == "detect") {
    if (words.size() > 2 || (words.size() == 2 && words[1] != "write")) return Usage();
    return Detect(words.size() == 2);
  }
  std::string argument;
  if (TakesNumber(command)) {
    if (words.size() != 2) return Usage();
    argument = words[1];
    // At most four digits, so 1 to 9999. The length is tested before atoi runs, which keeps the
    // conversion in range; "0" and "000" are refused by the last test. The number travels on as
    // text, just as it was typed.
    if (argument.empty() || argument.find_first_not_of("0123456789") != std::string::npos || argument.size() > 4 ||
        std::atoi(argument.c_str()) < 1) {
      std::fprintf(stderr, "sarn-hardware: not a receiver number: %s (receivers count from 1)\n", argument.c_str());
      return 2;
    }
  } else if (command != "sleep" || words.size() != 1) {
    // Reached by an unknown command and by "sleep" with further words.
    return Usage();
  }

  // A null class asks for every program, so --all overrides a --class given with it.
  std::vector<DWORD> targets = win32::ControlTargets(all ? nullptr : cls.c_str());
  if (targets.empty()) {
    if (all)
      std::fprintf(stderr, "sarn-hardware: no running program in %s\n", win32::RuntimeFolder().c_str());
    else
      std::fprintf(stderr, "sarn-hardware: no running program with a window of class %s in %s\n", cls.c_str(),
                   win32::RuntimeFolder().c_str());
    return 3;
  }
  int reached = 0, refused = 0;
  for (DWORD pid : targets) {
    win32::ControlAnswer a;
    if (!win32::SendControlRequest(pid, command, argument, static_cast<DWORD>(timeout), &a)) {
      std::fprintf(stderr, "sarn-hardware: %s\n", a.text.c_str());
      // A program that cannot be reached, for instance because it has just ended, does not stop
      // the round; the others still get the request.
      continue;
    }
    ++reached;
    if (a.ok) {
      std::printf("%u: %s\n", static_cast<unsigned>(pid), a.text.c_str());
    } else {
      ++refused;
      std::fprintf(stderr, "sarn-hardware: process %u: %s\n", static_cast<unsigned>(pid), a.text.c_str());
    }
  }
  // With three targets, of which one is not reached, one refuses and one agrees, reached is 2 and
  // refused is 1, so the exit code is 1. An unreached program changes the code only when no other
  // one answered.
  if (!reached) return 3;
  return refused ? 1 : 0;
}
