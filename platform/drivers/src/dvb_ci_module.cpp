/*
 * Plays the menus of a CI module from a script of nodes linked by index. Enter opens node 0,
 * GetMenu hands the current node to the host, and Answer follows a link to the next node, until a
 * negative index or Close ends the dialogue. The pending flag tells Status that a page waits to be
 * fetched: Enter and Answer set it, GetMenu clears it. Each module works on its own copy of the
 * script under its own lock.
 */
#include "drivers/dvb_ci_module.h"

#include <algorithm>
#include <cstring>

namespace drivers {
namespace {

std::mutex g_scriptLock;
std::optional<CiScript> g_script;

// Cuts the text to N - 1 characters, so the terminator fits.
template <size_t N>
void CopyText(char (&dst)[N], const std::string& src) {
  const size_t n = std::min(src.size(), N - 1);
  std::memcpy(dst, src.data(), n);
  dst[n] = 0;
}

// The host's array may be full without a terminator, so the search for the end stops at max.
std::string BoundedText(const char* text, size_t max) {
  return std::string(text, strnlen(text, max));
}

}  // namespace

CiScript DefaultCiScript() {
  CiScript s;
  CiMenuNode main;
  main.kind = 1;
  main.title = "Sarno CAM";
  main.subtitle = "Main menu";
  main.bottom = "Select an item";
  main.items = {{"Module information", 1}, {"Smart card", 2}, {"Change PIN", 3}};
  CiMenuNode info;
  info.kind = 2;
  info.title = "Module information";
  info.items = {{"Sarno CAM 2.1", 0}, {"CA system 0B00", 0}};
  info.back = 0;
  CiMenuNode card;
  card.kind = 2;
  card.title = "Smart card";
  card.items = {{"Card inserted", 0}, {"Subscription valid", 0}};
  card.back = 0;
  CiMenuNode pin;
  pin.kind = 3;
  pin.title = "Change PIN";
  pin.prompt = "Enter PIN";
  pin.answerLength = 4;
  pin.blind = true;
  pin.expected = "1234";
  pin.onRight = 4;
  pin.onWrong = 5;
  pin.back = 0;
  CiMenuNode ok;
  ok.kind = 2;
  ok.title = "Change PIN";
  ok.items = {{"PIN accepted", -1}};
  ok.back = 0;
  CiMenuNode wrong;
  wrong.kind = 2;
  wrong.title = "Change PIN";
  wrong.items = {{"Wrong PIN", 3}};
  wrong.back = 0;
  // The links above are positions in this list, so reordering it breaks the menus: "Change PIN"
  // leads to 3, a right answer to 4 and a wrong one to 5. A link of -1 ends the menu.
  s.nodes = {main, info, card, pin, ok, wrong};
  return s;
}

// Affects modules constructed afterwards; existing ones keep their copy. Passing nullopt brings
// back the default script.
void SetCiScriptForTests(std::optional<CiScript> script) {
  std::lock_guard<std::mutex> l(g_scriptLock);
  g_script = std::move(script);
}

CiModule::CiModule() {
  std::lock_guard<std::mutex> l(g_scriptLock);
  script_ = g_script ? *g_script : DefaultCiScript();
}

void CiModule::Status(int* status, int* menuKind) const {
  std::lock_guard<std::mutex> l(lock_);
  const bool open = current_ >= 0 && current_ < static_cast<int>(script_.nodes.size());
  // A waiting page takes precedence over the closed mark, which stays set until the next Enter.
  // Either pointer may be null.
  if (status) *status = open && pending_ ? sdk::kCiMenuWaiting : closed_ ? sdk::kCiMenuClosed : sdk::kCiReady;
  if (menuKind) *menuKind = open && pending_ ? script_.nodes[current_].kind : 0;
}

void CiModule::Info(sdk::CiInfo* info) const {
  std::lock_guard<std::mutex> l(lock_);
  std::memset(info, 0, sizeof(*info));
  info->applicationType = 1;
  info->manufacturer = script_.caSystems.empty() ? 0 : script_.caSystems[0];
  CopyText(info->menuString, script_.moduleName);
}

bool CiModule::Opens(uint16_t caSystemId) const {
  std::lock_guard<std::mutex> l(lock_);
  return std::find(script_.caSystems.begin(), script_.caSystems.end(), caSystemId) != script_.caSystems.end();
}

void CiModule::Enter() {
  std::lock_guard<std::mutex> l(lock_);
  current_ = script_.nodes.empty() ? -1 : 0;
  pending_ = current_ >= 0;
  closed_ = false;
}

bool CiModule::GetMenu(sdk::CiMenuBlock* block) {
  std::lock_guard<std::mutex> l(lock_);
  std::memset(block, 0, sizeof(*block));
  if (current_ < 0 || current_ >= static_cast<int>(script_.nodes.size())) return false;
  const CiMenuNode& n = script_.nodes[current_];
  block->kind = static_cast<uint32_t>(n.kind);
  CopyText(block->title, n.title);
  CopyText(block->subtitle, n.subtitle);
  CopyText(block->bottom, n.bottom);
  // At most nine items are shown, even if the script has more.
  const size_t count = std::min<size_t>(n.items.size(), 9);
  for (size_t i = 0; i < count; ++i) CopyText(block->items[i], n.items[i].text);
  block->itemCount = static_cast<uint32_t>(count);
  if (n.kind == 3) {
    CopyText(block->prompt, n.prompt);
    block->answerLength = static_cast<uint32_t>(n.answerLength);
    block->blind = n.blind ? 1 : 0;
  }
  block->value = static_cast<uint32_t>(current_);
  // The page stays current for Answer, but Status no longer reports it as waiting.
  pending_ = false;
  log_.push_back((n.kind == 1 ? "menu " : n.kind == 2 ? "list " : "enquiry ") + n.title);
  return true;
}

bool CiModule::Answer(const sdk::CiMenuBlock& block) {
  std::lock_guard<std::mutex> l(lock_);
  if (current_ < 0 || current_ >= static_cast<int>(script_.nodes.size())) return false;
  const CiMenuNode& n = script_.nodes[current_];
  int next = -1;
  // In an enquiry, a nonzero choice submits the text; choice 0 means back in this and the other
  // kinds.
  if (n.kind == 3 && block.choice != 0) {
    const std::string answer = BoundedText(block.answer, sizeof(block.answer));
    // A blind answer is logged as one asterisk per character, so the log does not reveal it.
    log_.push_back("answer " + (n.blind ? std::string(answer.size(), '*') : answer));
    next = answer == n.expected ? n.onRight : n.onWrong;
  } else if (block.choice == 0) {
    log_.push_back("back");
    next = n.back;
  } else {
    log_.push_back("choice " + std::to_string(block.choice));
    // Choices count from 1. One beyond the list has been logged but leaves the current page
    // unchanged.
    if (block.choice > n.items.size()) return false;
    next = n.items[block.choice - 1].next;
    // In a list, a link of 0 gives way to the node's own back link if it has one.
    if (n.kind == 2 && next == 0 && n.back >= 0) next = n.back;
  }
  current_ = next;
  pending_ = next >= 0;
  return true;
}

void CiModule::Close() {
  std::lock_guard<std::mutex> l(lock_);
  if (current_ >= 0) log_.push_back("close");
  // Closing with no menu open does not set the mark, but keeps one set earlier.
  closed_ = current_ >= 0 || closed_;
  current_ = -1;
  pending_ = false;
}

std::vector<std::string> CiModule::Log() const {
  std::lock_guard<std::mutex> l(lock_);
  return log_;
}

}  // namespace drivers
