// The test driver.
#include "win32/ui_test.h"

#include "win32/clock.h"
#include "win32/dialog.h"

namespace win32::test {

// A child is tested before its own descendants, and those before its next sibling. When an id
// occurs twice, the first in this order wins.
HWND FindChild(HWND parent, int id) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(c) == id) return c;
    if (HWND d = FindChild(c, id)) return d;
  }
  return nullptr;
}

HWND FindChildByText(HWND parent, const std::string& text) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (WindowText(c) == text) return c;
    if (HWND d = FindChildByText(c, text)) return d;
  }
  return nullptr;
}

std::string Text(HWND hwnd) { return WindowText(hwnd); }

bool IsChecked(HWND hwnd) { return SendMessage(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED; }

POINT Center(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  // A client rectangle starts at 0,0, so half of right and bottom is its middle.
  POINT p{r.right / 2, r.bottom / 2};
  ClientToScreen(hwnd, &p);
  return p;
}

void ClickAt(POINT p, MouseButton b) {
  // The move comes first so that the pointer is already over the spot when the button goes down.
  InjectMouseMove(p.x, p.y);
  InjectMouseButton(b, true, p.x, p.y);
  InjectMouseButton(b, false, p.x, p.y);
}

void Click(HWND hwnd, MouseButton b) { ClickAt(Center(hwnd), b); }

void DoubleClick(HWND hwnd) {
  POINT p = Center(hwnd);
  ClickAt(p);
  // The same point is used again with no move between, since a double click needs both presses
  // close together.
  InjectMouseButton(MouseButton::Left, true, p.x, p.y);
  InjectMouseButton(MouseButton::Left, false, p.x, p.y);
}

void Drag(POINT from, POINT to, int steps) {
  // At least one move is needed to reach the target, and zero would divide by zero below.
  if (steps < 1) steps = 1;
  InjectMouseMove(from.x, from.y);
  InjectMouseButton(MouseButton::Left, true, from.x, from.y);
  // Multiplying before dividing makes the last move land exactly on the target: from x = 10 to 20
  // in 4 steps goes through 12, 15, 17 and 20.
  for (int i = 1; i <= steps; ++i)
    InjectMouseMove(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
  InjectMouseButton(MouseButton::Left, false, to.x, to.y);
}

void Wheel(HWND hwnd, int delta) {
  POINT p = Center(hwnd);
  // The pointer is put over the window before the wheel turns there.
  InjectMouseMove(p.x, p.y);
  InjectMouseWheel(delta, p.x, p.y);
}

void Key(UINT vk, bool ctrl, bool shift, bool alt) {
  if (ctrl) InjectKey(VK_CONTROL, true);
  if (shift) InjectKey(VK_SHIFT, true);
  if (alt) InjectKey(VK_MENU, true);
  InjectKey(vk, true);
  InjectKey(vk, false);
  // Modifiers are released in the reverse of the order they were pressed, after the key itself.
  if (alt) InjectKey(VK_MENU, false);
  if (shift) InjectKey(VK_SHIFT, false);
  if (ctrl) InjectKey(VK_CONTROL, false);
}

void Type(const std::string& text) {
  for (char c : text) {
    // The low byte is the virtual key and bit 0x100 means Shift; -1 means no key makes the
    // character. On a US layout "A" gives 0x141, which is key 0x41 with Shift.
    SHORT k = VkKeyScan(c);
    if (k == -1)
      InjectChar(c);
    else
      Key(static_cast<UINT>(k & 0xFF), false, (k & 0x100) != 0);
  }
}

void AnswerMessageBox(int id) { QueueModalAnswer(kModalMessageBox, id); }

void ChooseMenu(UINT command) { QueueModalAnswer(kModalMenu, command); }

void OnNextDialog(std::function<void(HWND)> script) {
  // The script is captured by value because it runs after this call has returned. The dialog
  // script's result carries no answer, hence the 0.
  QueueModalScript(kModalDialog, [script](const ModalShown& s) {
    script(s.window);
    return INT_PTR{0};
  });
}

// The records are copied, in the order of the history, so later modals do not change a result
// already taken.
std::vector<ModalShown> Shown(const std::string& kind) {
  std::vector<ModalShown> out;
  for (auto& s : ModalHistory())
    if (s.kind == kind) out.push_back(s);
  return out;
}

int Pump() {
  int n = 0;
  MSG m;
  while (n < 100000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    // Quit ends the pumping and is not counted; posting it again leaves it for the thread's own
    // loop.
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
    ++n;
  }
  return n;
}

int AdvanceAndPump(DWORD ms, DWORD step) {
  if (!IsVirtualClock()) UseVirtualClock(true);
  // Messages already waiting are handled at the old time, before the clock moves.
  int n = Pump();
  if (step == 0 || step > ms) step = ms;
  for (DWORD done = 0; done < ms;) {
    // Clamping to the remainder keeps done from passing ms: 5 ms in steps of 2 advances by 2, 2
    // and 1. With ms 0 the loop is skipped and only the first Pump() runs.
    DWORD d = std::min(step, ms - done);
    AdvanceClock(d);
    done += d;
    n += Pump();
  }
  return n;
}

}  // namespace win32::test
