/*
 * Drives windows through their CWnd objects. Controls are looked up by id below a parent, input is
 * queued through win32::test, and Pump() then handles it on the calling thread, so the effects of
 * a click or key can be checked when the call returns. Modal answers and scripts must be queued
 * before the action that opens the modal.
 */
#include "mfc/ui_test.h"

#include "mfc/thread.h"
#include "win32/clock.h"

namespace mfc::test {

int Pump() {
  int n = 0;
  MSG m;
  // The limit ends the loop even when handlers keep posting new messages.
  while (n < 100000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // The quit message was taken off the queue, so it is posted again for the message loop it
      // was meant for.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    // A message used up by the chain is not dispatched, but it still counts.
    if (!AfxPreTranslateMessage(&m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    ++n;
  }
  return n;
}

int AdvanceAndPump(DWORD ms, DWORD step) {
  if (!win32::IsVirtualClock()) win32::UseVirtualClock(true);
  int n = Pump();
  if (step == 0 || step > ms) step = ms;
  for (DWORD done = 0; done < ms;) {
    // The last step is cut to what remains: 250 ms in steps of 100 advances by 100, 100 and 50. A
    // step of 0 makes a single advance.
    DWORD d = step < ms - done ? step : ms - done;
    win32::AdvanceClock(d);
    done += d;
    n += Pump();
  }
  return n;
}

CWnd* FindControl(CWnd* parent, int id) {
  if (!parent || !parent->m_hWnd) return nullptr;
  return CWnd::FromHandle(win32::test::FindChild(parent->m_hWnd, id));
}

std::string Text(CWnd* parent, int id) {
  CWnd* c = FindControl(parent, id);
  return c ? win32::WindowText(c->m_hWnd) : std::string();
}

bool IsEnabled(CWnd* parent, int id) {
  CWnd* c = FindControl(parent, id);
  return c && ::IsWindowEnabled(c->m_hWnd);
}

bool IsChecked(CWnd* parent, int id) {
  CWnd* c = FindControl(parent, id);
  return c && win32::test::IsChecked(c->m_hWnd);
}

bool IsVisible(CWnd* parent, int id) {
  CWnd* c = FindControl(parent, id);
  return c && ::IsWindowVisible(c->m_hWnd);
}

bool Click(CWnd* parent, int id) {
  CWnd* c = FindControl(parent, id);
  if (!c) return false;
  win32::test::Click(c->m_hWnd);
  Pump();
  return true;
}

bool Type(CWnd* parent, int id, const std::string& text) {
  CWnd* c = FindControl(parent, id);
  if (!c) return false;
  ::SetFocus(c->m_hWnd);
  win32::test::Type(text);
  Pump();
  return true;
}

void Key(UINT vk, bool ctrl, bool shift, bool alt) {
  win32::test::Key(vk, ctrl, shift, alt);
  Pump();
}

void Command(CWnd* wnd, UINT id) {
  ::PostMessage(wnd->m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  Pump();
}

void AnswerMessageBox(int id) { win32::test::AnswerMessageBox(id); }
void ChooseMenu(UINT command) { win32::test::ChooseMenu(command); }

void OnNextDialog(std::function<void(CDialog*)> script) {
  win32::test::OnNextDialog([script = std::move(script)](HWND dlg) {
    // The permanent lookup finds only objects already attached to the window and makes no
    // temporary CWnd, so a raw dialog gives the script null.
    CWnd* w = CWnd::FromHandlePermanent(dlg);
    script(w && w->IsKindOf(RUNTIME_CLASS(CDialog)) ? static_cast<CDialog*>(w) : nullptr);
  });
}

}  // namespace mfc::test

namespace mfc::detail {
// Declared by hand here, so it must be kept the same as the definition.
HWND ThreadToolTip();
}  // namespace mfc::detail

HWND mfc::test::ToolTipWindow() { return mfc::detail::ThreadToolTip(); }
HDC mfc::test::LastPrinterDC() { return mfc::detail::LastPrinterDC(); }
HDC mfc::test::LastPreviewDC() { return mfc::detail::LastPreviewDC(); }
HWND mfc::test::PreviewWindow() { return mfc::detail::PreviewWindow(); }
