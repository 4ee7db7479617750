// A scripted CI module: the menus, lists and enquiries it shows, the answers
// it takes, and the CA systems its card opens. Tests install their own script.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drivers/sdk_source.h"

namespace drivers {

struct CiMenuNode {
  int kind = 1;  // 1 menu, 2 list, 3 enquiry (sdk::CiMenuBlock::kind)
  std::string title, subtitle, bottom;
  struct Item {
    std::string text;
    int next = -1;  // node a choice opens; -1 closes the menu
  };
  std::vector<Item> items;  // menu and list lines (up to nine)
  // Enquiry.
  std::string prompt;
  int answerLength = 4;
  bool blind = true;
  std::string expected;  // answer that leads to onRight
  int onRight = -1, onWrong = -1;
  int back = -1;         // node "back" (choice 0) returns to; -1 closes
};

struct CiScript {
  std::string moduleName = "Sarno CAM";
  std::vector<uint16_t> caSystems{0x0B00};
  std::vector<CiMenuNode> nodes;  // node 0 is the main menu
};

// Main menu with module information, a smart-card list and a PIN enquiry
// (right answer "1234").
CiScript DefaultCiScript();
// Replaces the script of modules made from now on (nullopt: the default).
void SetCiScriptForTests(std::optional<CiScript> script);

class CiModule {
 public:
  CiModule();  // with the current script
  // CiStatus: ready, a menu waiting to be read, or closed; *menuKind of the waiting menu.
  void Status(int* status, int* menuKind) const;
  void Info(sdk::CiInfo* info) const;
  bool Opens(uint16_t caSystemId) const;  // the card opens this CA system
  void Enter();                           // main menu becomes pending
  // The pending menu into the block (kind 0 when none); false when none.
  bool GetMenu(sdk::CiMenuBlock* block);
  // A choice (block->choice, 1-based; 0 back) or an enquiry answer; false
  // when no menu is shown.
  bool Answer(const sdk::CiMenuBlock& block);
  void Close();
  // What the host was shown and answered, one line each ("menu Sarno CAM", "choice 2", "answer ****").
  std::vector<std::string> Log() const;

 private:
  mutable std::mutex lock_;
  CiScript script_;
  int current_ = -1;     // node shown or pending
  bool pending_ = false;
  bool closed_ = false;  // the menu was closed and not entered again
  std::vector<std::string> log_;
};

}  // namespace drivers
