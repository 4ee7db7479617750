// The drawing layer's part in message boxes and menus, and their cancel signal.
#include <atomic>
#include <mutex>

#include "modal_internal.h"
#include "win32/window.h"

namespace win32 {
namespace {

// Keeps the drawing hooks for message boxes and menus, plus a per-thread counter that signals
// modal windows to close. Hooks are swapped and copied under one mutex, and the measuring hook is
// called on a copy, outside the lock.
std::mutex& HookMutex() {
  static std::mutex m;
  return m;
}
ModalDrawHooks& Hooks() {
  static auto* h = new ModalDrawHooks;
  return *h;
}
thread_local unsigned t_generation = 0;

}  // namespace

void SetModalDrawHooks(ModalDrawHooks hooks) {
  std::lock_guard<std::mutex> l(HookMutex());
  Hooks() = std::move(hooks);
}

SIZE MeasureUiText(const std::string& text, int wrapWidth) {
  auto hooks = detail::ModalHooksCopy();
  if (hooks.measure) return hooks.measure(text, wrapWidth);
  // Without a drawing layer: a fixed cell of 6 by 13 pixels.
  int chars = 0, widest = 0, lines = 1;
  for (char c : text) {
    if (c == '&') continue;
    if (c == '\n') {
      ++lines;
      chars = 0;
      continue;
    }
    widest = std::max(widest, ++chars);
  }
  int w = widest * 6;
  // Only the widest line counts: one line of 50 characters makes 300 pixels, so a wrap width of
  // 200 adds one line and gives 200 by 26.
  if (wrapWidth > 0 && w > wrapWidth) {
    lines += w / wrapWidth;
    w = wrapWidth;
  }
  return SIZE{w, lines * 13};
}

void CancelModalWindows() { ++t_generation; }

}  // namespace win32

namespace win32::detail {

ModalDrawHooks ModalHooksCopy() {
  std::lock_guard<std::mutex> l(HookMutex());
  return Hooks();
}

void PaintThrough(HWND h, const std::function<bool(HWND)>& paint) {
  if (!paint || !paint(h)) ValidateRect(h, nullptr);
}

unsigned ModalGeneration() { return t_generation; }
// Compares with a count taken earlier by ModalGeneration on the same thread; a CancelModalWindows
// since then makes them differ.
bool ModalCancelled(unsigned generation) { return t_generation != generation; }

}  // namespace win32::detail
