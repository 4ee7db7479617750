// A test driver at the class-library level: messages go through the thread's
// PreTranslateMessage chain (accelerators, dialog keys) as the application's
// own loop would send them; controls are found by id under a window.
#pragma once

#include <functional>
#include <string>

#include "mfc/dialog.h"
#include "mfc/docview.h"
#include "mfc/filedlg.h"
#include "win32/input.h"
#include "win32/ui_test.h"

namespace mfc::test {

// Handles this thread's messages through AfxPreTranslateMessage until the
// queue is idle; answers how many.
int Pump();
// Moves the virtual clock on in steps, pumping after each (timers fire in order).
int AdvanceAndPump(DWORD ms, DWORD step = 0);

CWnd* FindControl(CWnd* parent, int id);  // a descendant with the id (temporary object if need be), or null
std::string Text(CWnd* parent, int id);   // its window text; empty when absent
bool IsEnabled(CWnd* parent, int id);     // false when absent
bool IsChecked(CWnd* parent, int id);     // BM_GETCHECK == BST_CHECKED
bool IsVisible(CWnd* parent, int id);

// Input, then Pump(). False when the control is absent.
bool Click(CWnd* parent, int id);
bool Type(CWnd* parent, int id, const std::string& text);  // focuses the control first
void Key(UINT vk, bool ctrl = false, bool shift = false, bool alt = false);
// A menu or accelerator command (WM_COMMAND with no control) posted to the window, then Pump().
void Command(CWnd* wnd, UINT id);

// The tip window of this thread's tooltips (CWnd::EnableToolTips), or null;
// win32::TooltipShownText reads what it shows.
HWND ToolTipWindow();

// Scripted modals.
void AnswerMessageBox(int id);
void ChooseMenu(UINT command);
// Runs at the next modal dialog's first idle with its object (null for a raw dialog).
void OnNextDialog(std::function<void(CDialog* dialog)> script);

// The printer DCs of the last print run and preview, and the open preview window (mfc/docview.h).
HDC LastPrinterDC();
HDC LastPreviewDC();
HWND PreviewWindow();

// File dialogs: the script runs at the next one's first idle with its object.
void OnNextFileDialog(std::function<void(CFileDialog*)> script);
void FileDialogFolder(CFileDialog* dlg, const char* folder);  // the user opens a folder (OnFolderChange)
bool FileDialogChoose(CFileDialog* dlg, const char* name);    // types name and presses OK; false when refused
void FileDialogCancel(CFileDialog* dlg);

}  // namespace mfc::test
