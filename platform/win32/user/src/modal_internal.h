// What message boxes and menus share inside the window layer.
#pragma once

#include <string>
#include <vector>

#include "win32/modal_ui.h"
#include "win32/types.h"

namespace win32::detail {

ModalDrawHooks ModalHooksCopy();
// Paints a layer window through a hook, or only validates it without one.
void PaintThrough(HWND h, const std::function<bool(HWND)>& paint);

// The real message box: waits for the user; the chosen button's id.
int RunMessageBoxWindow(HWND owner, const std::string& text, const std::string& caption, UINT type,
                        const std::vector<int>& buttons, size_t defaultIndex);

// The menu loop over a popup (barItem < 0) or over owner's menu bar (barItem: the
// item to open first; keyboard: with its first item hot): the chosen command, 0 for none.
UINT RunMenuLoop(HWND owner, HMENU menu, int x, int y, UINT tpmFlags, int barItem, bool keyboard);
// The menu bar of a window opened at an item (scripted when a test queued a menu
// script); a chosen command is posted as WM_COMMAND.
void TrackMenuBar(HWND hwnd, int item, bool keyboard);
int MenuBarItemAt(HWND hwnd, POINT screen);
int MenuBarItemOf(HWND hwnd, char mnemonic);
// Whether the user closes modal windows of this thread now (CancelModalWindows).
bool ModalCancelled(unsigned generation);
unsigned ModalGeneration();

}  // namespace win32::detail
