// The test driver for controls, beside win32/ui_test.h: what a user does with
// each control, as input in the queue (Pump() or the window's thread handles it).
#pragma once

#include <string>

#include "win32/commctrl.h"
#include "win32/ui_test.h"

namespace win32::test {

// Clicks into an edit control (or a combo box's edit part), selects all and types text.
// Keys go where the focus is when they are queued: for a control of the calling
// thread the click is handled first; for another thread's, focus it beforehand.
void SetText(HWND control, const std::string& text);
// Clicks a check box or radio button (or any button).
void Tick(HWND button);
// Chooses an entry: a list box row, or a combo box entry through its dropped list.
void ChooseEntry(HWND control, int index);
// Clicks a list view row on its label (ctrl/shift held as asked).
void ChooseRow(HWND listView, int item, bool ctrl = false, bool shift = false);
// Clicks the centre of a list view cell; a right click with MouseButton::Right.
void ClickCell(HWND listView, int item, int subItem, MouseButton button = MouseButton::Left);
void DoubleClickCell(HWND listView, int item, int subItem);
// Clicks the check box of a list view row.
void ClickCheckBox(HWND listView, int item);
// Clicks a column's header.
void ClickColumn(HWND listView, int column);
// Drags the divider right of a column so that it becomes width pixels wide.
void DragColumnDivider(HWND listView, int column, int width);
// Starts label editing of an item (LVM_EDITLABEL, now), then queues the typed
// text and Enter (commit) or Esc.
void EditLabel(HWND listView, int item, const std::string& text, bool commit = true);
// Drags a trackbar's thumb to the position pos.
void DragSlider(HWND trackbar, int pos);
// The user sets a date-time picker's value (DTN_DATETIMECHANGE follows).
void SetDateTime(HWND picker, const SYSTEMTIME& st);

}  // namespace win32::test
