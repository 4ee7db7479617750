// The CI module a receiver's slot holds, as hardware.ini scripts it in a
// "[CI Name]" section: its name and ids, the CA systems its card opens, the
// PIN its enquiries accept, and its pages (the first is the main menu).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/ini_document.h"

namespace drivers {

struct CiScriptPage {
  enum Kind { kMenu, kList, kEnquiry };
  std::string id;
  int line = 0;
  Kind kind = kMenu;
  std::string title, subtitle, bottom;
  std::vector<std::string> items;  // at most 9
  // Menu: the page each item leads to ("close" ends the dialogue, "" stays).
  std::vector<std::string> next;
  std::string back;                // page after "back" (choice 0), a list's answer or a cancel; "" = main
  // Enquiry.
  std::string prompt;
  int answerLength = 4;
  bool blind = true;
  std::string accept, refuse;      // pages after an answer equal to the PIN, or another one
};

struct CiScript {
  std::string section;             // "CI Sarno CAM"
  std::string name;                // the module's menu string
  int line = 0;
  int slot = 1;
  uint16_t manufacturer = 0x5341;
  uint16_t manufacturerCode = 0x0102;
  std::vector<uint16_t> caSystems{0x0B00};
  std::string pin;                 // empty: no answer is the PIN
  std::vector<CiScriptPage> pages;

  int FindPage(const std::string& id) const;  // index, or -1
};

// Reads a [CI name] section. False with *error naming file, line and key.
// Keys: Name=, Slot=1..4, Manufacturer=, ManufacturerCode=, CaSystem=a,b,
// PIN=digits, and one Page= line per page:
//   Page=ID Kind=menu|list|enquiry Title="..." [Subtitle="..."] [Bottom="..."]
//        [Items="a|b|c"] [Next=id|id|close] [Back=id]
//        [Prompt="..." Length=N Blind=yes|no Accept=id Refuse=id]   (enquiry)
bool ParseCiSection(const IniSection& section, const std::string& name, const std::string& file, CiScript* out,
                    ConfigError* error);

}  // namespace drivers
