// A test driver over windows, input and scripted modals. Input calls only put
// the input in the queue (as the hardware would); Pump() handles it on the
// calling thread, or the window's own thread handles it in its message loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/input.h"
#include "win32/scripted.h"
#include "win32/window.h"

namespace win32::test {

HWND FindChild(HWND parent, int id);  // depth first; null when absent
HWND FindChildByText(HWND parent, const std::string& text);
std::string Text(HWND hwnd);
bool IsChecked(HWND hwnd);  // BM_GETCHECK == BST_CHECKED
POINT Center(HWND hwnd);    // screen point in the middle of the client area

void Click(HWND hwnd, MouseButton button = MouseButton::Left);
void ClickAt(POINT screen, MouseButton button = MouseButton::Left);
void DoubleClick(HWND hwnd);
void Drag(POINT from, POINT to, int steps = 4);
void Wheel(HWND hwnd, int delta);
// Presses and releases a key with modifiers held around it.
void Key(UINT vk, bool ctrl = false, bool shift = false, bool alt = false);
// Types text into the focused window: keys for characters a key makes, WM_CHAR for the rest.
void Type(const std::string& text);

// Answers for the next modals.
void AnswerMessageBox(int id);
void ChooseMenu(UINT command);  // 0 dismisses the menu
// Runs at the next modal dialog's first idle (after WM_KICKIDLE) with the dialog's window.
void OnNextDialog(std::function<void(HWND dialog)> script);
std::vector<ModalShown> Shown(const std::string& kind);  // what modals of a kind showed

// Handles this thread's messages until its queue is idle; answers how many.
int Pump();
// Moves the virtual clock on (turning it on if needed) and pumps after each step,
// so timers due on the way fire in their order.
int AdvanceAndPump(DWORD ms, DWORD step = 0);

}  // namespace win32::test
