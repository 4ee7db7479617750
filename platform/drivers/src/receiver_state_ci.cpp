// The scripted CI module of a receiver's slot.
#include <cstdio>
#include <cstring>
#include <string>

#include "drivers/receiver_state.h"

namespace drivers {

namespace {

template <size_t N>
void Put(char (&dst)[N], const std::string& s) {
  std::snprintf(dst, N, "%s", s.c_str());
}

void Menu(kxsdk::CiMenuBlock* b, uint32_t kind, const char* title, const char* subtitle, const char* bottom,
          std::initializer_list<const char*> items) {
  b->kind = kind;
  Put(b->title, title);
  Put(b->subtitle, subtitle);
  Put(b->bottom, bottom);
  uint32_t n = 0;
  for (const char* item : items) {
    if (n == 9) break;
    Put(b->items[n++], item);
  }
  b->itemCount = n;
}

void Fill(const CiModuleState& ci, kxsdk::CiMenuBlock* b) {
  std::memset(b, 0, sizeof *b);
  b->extra = 1;  // the module sits in slot 1
  if (!ci.inserted || !ci.menuOpen) return;
  switch (ci.page) {
    case kCiMainMenu:
      Menu(b, kxsdk::kCiShowMenu, "Sarno CAM", "Main menu", "Select an item",
           {"Module information", "Smart card", "Parental PIN"});
      break;
    case kCiModuleInfo:
      Menu(b, kxsdk::kCiShowList, "Module information", "Sarno CAM 1.2", "Press OK to go back",
           {"Version 1.2.7", "CA system 0x0B00", "Slot 1"});
      break;
    case kCiCardInfo:
      Menu(b, kxsdk::kCiShowList, "Smart card", "Card 0102 3344 5566", "Press OK to go back",
           {"Card inserted", "Subscription valid until 2030-12-31"});
      break;
    case kCiPinEnquiry:
      Menu(b, kxsdk::kCiShowEnquiry, "Parental PIN", "", "", {});
      Put(b->prompt, "Enter your PIN");
      b->blind = 1;
      b->answerLength = 4;
      break;
    case kCiPinAccepted:
      Menu(b, kxsdk::kCiShowList, "Parental PIN", "PIN accepted", "Press OK to go back", {"Parental level 18"});
      break;
    case kCiPinRefused:
      Menu(b, kxsdk::kCiShowList, "Parental PIN", "Wrong PIN", "Press OK to go back", {"Try again"});
      break;
  }
}

void Answer(CiModuleState* ci, const kxsdk::CiMenuBlock& a) {
  ci->pending = true;
  if (ci->page == kCiPinEnquiry) {
    const std::string pin(a.answer, strnlen(a.answer, sizeof a.answer));
    ci->answers.push_back(a.extra == 0 ? "cancel" : pin);
    ci->page = a.extra == 0 ? kCiMainMenu : (pin == kCiModulePin ? kCiPinAccepted : kCiPinRefused);
    return;
  }
  ci->answers.push_back("item " + std::to_string(a.choice));
  if (ci->page != kCiMainMenu) {
    ci->page = kCiMainMenu;  // lists go back on any answer
    return;
  }
  switch (a.choice) {
    case 0: ci->menuOpen = false; ci->pending = false; break;
    case 1: ci->page = kCiModuleInfo; break;
    case 2: ci->page = kCiCardInfo; break;
    case 3: ci->page = kCiPinEnquiry; break;
    default: break;  // an item the menu does not have: the menu stays
  }
}

}  // namespace

uint32_t ReceiverState::CiStatus() const {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.slot) return kxsdk::kCiNoSlot;
  if (!ci_.inserted) return kxsdk::kCiNoModule;
  return ci_.menuOpen && ci_.pending ? kxsdk::kCiMenuWaiting : kxsdk::kCiReady;
}

bool ReceiverState::CiInfo(kxsdk::CiInfo* info) const {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.inserted) return false;
  std::memset(info, 0, sizeof *info);
  info->applicationType = 1;
  info->manufacturer = 0x5341;
  info->manufacturerCode = 0x0102;
  Put(info->menuString, "Sarno CAM");
  return true;
}

bool ReceiverState::EnterCiMenu() {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.inserted) return false;
  ci_.menuOpen = true;
  ci_.page = kCiMainMenu;
  ci_.pending = true;
  return true;
}

bool ReceiverState::ReadCiMenu(kxsdk::CiMenuBlock* block) {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.inserted) return false;
  Fill(ci_, block);
  ci_.pending = false;
  return true;
}

bool ReceiverState::AnswerCiMenu(kxsdk::CiMenuBlock* block) {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.inserted || !ci_.menuOpen) return false;
  Answer(&ci_, *block);
  Fill(ci_, block);
  return true;
}

bool ReceiverState::CloseCiMenu() {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.inserted) return false;
  ci_.menuOpen = false;
  ci_.pending = false;
  ci_.page = kCiMainMenu;
  return true;
}

bool ReceiverState::SendCiData(const uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.inserted || !data || length == 0 || length > 255) return false;
  ci_.dataSent.emplace_back(data, data + length);
  return true;
}

}  // namespace drivers
