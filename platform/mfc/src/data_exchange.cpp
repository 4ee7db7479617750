/*
 * Moves data between a dialog's controls and its members: UpdateData runs the DoDataExchange
 * override, whose steps record each control they touch and leave by exception at the first
 * failure.
 */
#include "mfc/data_exchange.h"

#include "mfc/wnd.h"

namespace {
// Thrown by Fail, caught by UpdateData only.
struct DataExchangeFailure {};
constexpr UINT kEmSetSel = 0x00B1;
}  // namespace

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
  if (h) {
    m_hWndLastControl = h;
    // PrepareEditCtrl sets this back to TRUE afterwards, so the flag describes the latest control
    // only.
    m_bEditLastControl = FALSE;
  }
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND h = PrepareCtrl(nIDC);
  if (h) m_bEditLastControl = TRUE;
  return h;
}

void CDataExchange::Fail() { throw DataExchangeFailure{}; }

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
    return TRUE;
  } catch (const DataExchangeFailure&) {
    if (dx.m_hWndLastControl) {
      ::SetFocus(dx.m_hWndLastControl);
      // 0 and -1 select the whole text, so typing replaces the rejected entry.
      if (dx.m_bEditLastControl) ::SendMessage(dx.m_hWndLastControl, kEmSetSel, 0, -1);
    }
    return FALSE;
  }
}
