/*
 * Extends a list control with tool tips for its cells and passes mouse input on to an owner
 * window. The hit test turns a point into an id made from row and column and asks for the text by
 * callback; the tool tip then requests it, and the two text handlers turn the id back into a row
 * and answer with that row's name. Clicks are sent to the owner synchronously, followed by a short
 * pause, while wheel turns are posted to it as up and down commands. Without an owner, clicks and
 * wheel turns have no effect.
 */
#include "panels/ProgramListCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "win32/clock.h"
#include "win32/codepage.h"
#include "win32/commctrl.h"
#include "win32/input.h"

namespace {
constexpr DWORD kClickPauseMs = 100;  // after each click message, as the panel's handlers expect
// The column that CProgramListPanel::InsertRow fills with the service name; the tip shows it
// whichever column the mouse is over.
constexpr int kNameColumn = 2;
}  // namespace

BEGIN_MESSAGE_MAP(CProgramListCtrl, CListCtrl)
  ON_WM_CREATE()
  ON_WM_MOUSEWHEEL()
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFF, &CProgramListCtrl::OnToolTipText)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFF, &CProgramListCtrl::OnToolTipTextW)
  ON_NOTIFY_REFLECT(NM_CLICK, &CProgramListCtrl::OnClick)
  ON_NOTIFY_REFLECT(NM_DBLCLK, &CProgramListCtrl::OnDblClk)
END_MESSAGE_MAP()

CProgramListCtrl::CProgramListCtrl(CWnd* owner) : m_owner(owner) {}

CProgramListCtrl::~CProgramListCtrl() = default;

// Rounds up, so a small turn of a fine-grained wheel still counts. With WHEEL_DELTA at 120, a
// delta of 30 gives 1, -120 gives 1, 150 gives 2 and 0 gives 0. The sign is dropped here and read
// by OnMouseWheel.
int CProgramListCtrl::WheelSteps(int delta) {
  int magnitude = std::abs(delta);
  return magnitude / WHEEL_DELTA + (magnitude % WHEEL_DELTA ? 1 : 0);
}

int CProgramListCtrl::OnCreate(LPCREATESTRUCT cs) {
  if (CListCtrl::OnCreate(cs) == -1) return -1;
  EnableToolTips(TRUE);
  return 0;
}

// A control attached to an existing window receives no WM_CREATE, so tool tips are enabled here as
// well as in OnCreate.
void CProgramListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  EnableToolTips(TRUE);
}

INT_PTR CProgramListCtrl::OnToolHitTest(CPoint point, TOOLINFO* ti) const {
  bool report = (GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
  int columns = 1;
  if (report) {
    CHeaderCtrl* header = GetHeaderCtrl();
    columns = header ? header->GetItemCount() : 0;
  }
  int top = GetTopIndex();
  // GetCountPerPage counts fully visible rows, so top plus that count also covers a row cut off at
  // the bottom. An empty list gives last = -1, which is below top and ends the test.
  int last = std::min(top + GetCountPerPage(), GetItemCount() - 1);
  if (last < top) return -1;
  CRect client;
  GetClientRect(&client);
  for (int row = top; row <= last; ++row) {
    // In report view the second rectangle stays empty, and PtInRect finds no point inside an empty
    // rectangle.
    RECT rects[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    if (report) {
      GetItemRect(row, &rects[0], LVIR_BOUNDS);
    } else {
      GetItemRect(row, &rects[0], LVIR_ICON);
      GetItemRect(row, &rects[1], LVIR_LABEL);
    }
    const RECT* hit = nullptr;
    for (const RECT& r : rects)
      if (!hit && ::PtInRect(&r, point)) hit = &r;
    if (!hit) continue;
    int left = hit->left;
    for (int column = 0; column < columns; ++column) {
      // Outside report view there is one column, made wide enough that a hit anywhere on the icon
      // or label falls into it.
      int width = report ? GetColumnWidth(column) : 100000;
      if (point.x >= left && point.x <= left + width) {
        if (ti) {
          ti->hwnd = m_hWnd;
          ti->uId = ToolId(row, column);
          // Clipped to the client area, because a wide column can reach beyond the visible part of
          // the list.
          ti->rect = RECT{left, hit->top, std::min<LONG>(left + width, client.right), hit->bottom};
          // Makes the tool tip ask for its text with TTN_NEEDTEXT, which OnToolTipText and
          // OnToolTipTextW answer.
          ti->lpszText = LPSTR_TEXTCALLBACK;
        }
        return static_cast<INT_PTR>(ToolId(row, column));
      }
      left += width;
    }
  }
  return -1;
}

BOOL CProgramListCtrl::OnToolTipText(UINT, NMHDR* hdr, LRESULT* result) {
  if (hdr->idFrom == 0) return FALSE;
  CString name = GetItemText(RowOfToolId(hdr->idFrom), kNameColumn);
  auto* info = reinterpret_cast<NMTTDISPINFO*>(hdr);
  // Cuts a long name to the buffer and keeps one byte for the terminator, as memcpy adds none.
  size_t n = std::min<size_t>(static_cast<size_t>(name.GetLength()), sizeof info->szText - 1);
  std::memcpy(info->szText, static_cast<LPCSTR>(name), n);
  info->szText[n] = '\0';
  info->lpszText = info->szText;
  *result = 0;
  return TRUE;
}

BOOL CProgramListCtrl::OnToolTipTextW(UINT, NMHDR* hdr, LRESULT* result) {
  if (hdr->idFrom == 0) return FALSE;
  CString name = GetItemText(RowOfToolId(hdr->idFrom), kNameColumn);
  auto* info = reinterpret_cast<NMTTDISPINFOW*>(hdr);
  constexpr int kRoom = static_cast<int>(sizeof info->szText / sizeof info->szText[0]);
  // With an explicit length the conversion writes no terminator, so the next line adds it at the
  // returned count. A failed conversion returns 0 and leaves an empty tip.
  int n = ::MultiByteToWideChar(CP_ACP, 0, name, std::min(name.GetLength(), kRoom - 1), info->szText, kRoom - 1);
  info->szText[std::max(n, 0)] = 0;
  info->lpszText = info->szText;
  *result = 0;
  return TRUE;
}

// SendMessage returns after the owner has handled the click, so hdr, which belongs to the current
// notification, is still valid while the owner reads it.
void CProgramListCtrl::SendToOwner(UINT message, NMHDR* hdr, LRESULT* result) {
  if (!m_owner) return;
  m_owner->SendMessage(message, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(hdr));
  ::Sleep(kClickPauseMs);
  *result = 0;
}

void CProgramListCtrl::OnClick(NMHDR* hdr, LRESULT* result) { SendToOwner(WM_PROGRAMLIST_CLICK, hdr, result); }

void CProgramListCtrl::OnDblClk(NMHDR* hdr, LRESULT* result) { SendToOwner(WM_PROGRAMLIST_DBLCLK, hdr, result); }

BOOL CProgramListCtrl::OnMouseWheel(UINT, short delta, CPoint) {
  if (!m_owner) return TRUE;
  UINT command = delta <= 0 ? ID_LIST_DOWN : ID_LIST_UP;
  // One command for each step: a delta of -240 posts ID_LIST_DOWN twice. Returning TRUE afterwards
  // keeps the list's own wheel scrolling from running too.
  for (int i = WheelSteps(delta); i > 0; --i) m_owner->PostMessage(WM_COMMAND, command, 0);
  return TRUE;
}
