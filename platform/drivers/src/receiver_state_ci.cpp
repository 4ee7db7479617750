// The scripted CI module of a receiver's slot.
#include <cstdio>
#include <cstring>
#include <string>

#include "drivers/receiver_state.h"

namespace drivers {

namespace {

// The array reference lets the compiler deduce N, so snprintf cuts a longer string to N - 1
// characters and still terminates it. A plain pointer doesn't match this parameter.
template <size_t N>
void Put(char (&dst)[N], const std::string& s) {
  std::snprintf(dst, N, "%s", s.c_str());
}

// Builds the reply from the current page. Without a module, an open menu, a script or a valid page
// index, the block stays zeroed except for extra.
void Fill(const CiModuleState& ci, kxsdk::CiMenuBlock* b) {
  std::memset(b, 0, sizeof *b);
  b->extra = static_cast<uint32_t>(ci.script ? ci.script->slot : 1);
  if (!ci.inserted || !ci.menuOpen || !ci.script) return;
  if (ci.page < 0 || ci.page >= static_cast<int>(ci.script->pages.size())) return;
  const CiScriptPage& p = ci.script->pages[static_cast<size_t>(ci.page)];
  b->kind = p.kind == CiScriptPage::kMenu ? kxsdk::kCiShowMenu
            : p.kind == CiScriptPage::kList ? kxsdk::kCiShowList
                                            : kxsdk::kCiShowEnquiry;
  Put(b->title, p.title);
  Put(b->subtitle, p.subtitle);
  Put(b->bottom, p.bottom);
  uint32_t n = 0;
  for (const auto& item : p.items) {
    // A page with 12 items shows its first nine, and itemCount then says 9.
    if (n == 9) break;
    Put(b->items[n++], item);
  }
  b->itemCount = n;
  if (p.kind == CiScriptPage::kEnquiry) {
    Put(b->prompt, p.prompt);
    b->blind = p.blind ? 1 : 0;
    b->answerLength = static_cast<uint32_t>(p.answerLength);
  }
}

// Moves to page id ("" the main menu, "close" ends the dialogue).
void Go(CiModuleState* ci, const std::string& id) {
  // Tested before the page lookup, so a page whose id is "close" can't be reached.
  if (EqualsNoCase(id, "close")) {
    ci->menuOpen = false;
    ci->pending = false;
    ci->closed = true;
    ci->page = 0;
    return;
  }
  // An id that FindPage doesn't know leads to the main menu, as an empty one does.
  const int i = id.empty() ? 0 : ci->script->FindPage(id);
  ci->page = i < 0 ? 0 : i;
}

// The caller holds the lock and has checked the script and the page index. For an enquiry, extra 0
// means cancel; menus and lists use choice instead.
void Answer(CiModuleState* ci, const kxsdk::CiMenuBlock& a) {
  // Set before Go runs, because closing the dialogue has to clear it again.
  ci->pending = true;
  const CiScriptPage& p = ci->script->pages[static_cast<size_t>(ci->page)];
  if (p.kind == CiScriptPage::kEnquiry) {
    // The answer may fill its array with no NUL, so the length is bounded by the array size.
    const std::string answer(a.answer, strnlen(a.answer, sizeof a.answer));
    ci->answers.push_back(a.extra == 0 ? "cancel" : answer);
    if (a.extra == 0) Go(ci, p.back);
    else Go(ci, !ci->script->pin.empty() && answer == ci->script->pin ? p.accept : p.refuse);
    return;
  }
  ci->answers.push_back("item " + std::to_string(a.choice));
  if (p.kind == CiScriptPage::kList) {
    Go(ci, p.back);  // lists go back on any answer
    return;
  }
  // Choice 0 steps back, and on the main menu it ends the dialogue.
  if (a.choice == 0) {
    Go(ci, ci->page == 0 ? "close" : p.back);
    return;
  }
  // Choices count from 1: choice 2 follows next[1]. The size test has to come before the indexing.
  if (a.choice <= p.next.size() && !p.next[a.choice - 1].empty()) Go(ci, p.next[a.choice - 1]);
  // An item without a page: the menu stays.
}

}  // namespace

uint32_t ReceiverState::CiStatus() const {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.slot) return kxsdk::kCiNoSlot;
  if (!ci_.inserted) return kxsdk::kCiNoModule;
  return kxsdk::kCiReady;
}

// Waiting lasts until ReadCiMenu fetches the page. Closed is reported until EnterCiMenu resets the
// flag.
uint32_t ReceiverState::CiMenuState() const {
  std::lock_guard<std::mutex> g(lock_);
  if (ci_.inserted && ci_.menuOpen && ci_.pending) return kxsdk::kCiMenuWaiting;
  return ci_.inserted && ci_.closed ? kxsdk::kCiMenuClosed : kxsdk::kCiMenuIdle;
}

bool ReceiverState::CiInfo(kxsdk::CiInfo* info) const {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.inserted) return false;
  std::memset(info, 0, sizeof *info);
  info->applicationType = 1;
  info->manufacturer = ci_.script ? ci_.script->manufacturer : 0;
  info->manufacturerCode = ci_.script ? ci_.script->manufacturerCode : 0;
  Put(info->menuString, ci_.script ? ci_.script->name : "");
  return true;
}

bool ReceiverState::EnterCiMenu() {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.inserted) return false;
  ci_.menuOpen = true;
  ci_.page = 0;
  ci_.pending = true;
  ci_.closed = false;
  return true;
}

bool ReceiverState::ReadCiMenu(kxsdk::CiMenuBlock* block) {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.inserted) return false;
  Fill(ci_, block);
  ci_.pending = false;
  return true;
}

// The block is both input and output: Answer must read it before Fill clears it. The new page
// stays pending although it is returned here, until ReadCiMenu is called.
bool ReceiverState::AnswerCiMenu(kxsdk::CiMenuBlock* block) {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.inserted || !ci_.menuOpen || !ci_.script) return false;
  if (ci_.page < 0 || ci_.page >= static_cast<int>(ci_.script->pages.size())) ci_.page = 0;
  Answer(&ci_, *block);
  Fill(ci_, block);
  return true;
}

bool ReceiverState::CloseCiMenu() {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.inserted) return false;
  ci_.menuOpen = false;
  ci_.pending = false;
  ci_.closed = true;
  ci_.page = 0;
  return true;
}

// One call makes one entry in dataSent, of 1 to 255 bytes.
bool ReceiverState::SendCiData(const uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> g(lock_);
  if (!ci_.inserted || !data || length == 0 || length > 255) return false;
  ci_.dataSent.emplace_back(data, data + length);
  return true;
}

}  // namespace drivers
