// CView printing: the print dialog, the page loop on a printer DC, the preview.
#include <algorithm>

#include "mfc/app.h"
#include "mfc/dialog.h"
#include "mfc/docview.h"
#include "win32/scripted.h"

namespace {
constexpr const char kModalPrint[] = "print";

// Owns one DC at a time: storing a new one deletes the one before.
struct KeptDC {
  HDC dc = nullptr;
  void Set(HDC h) {
    if (dc) ::DeleteDC(dc);
    dc = h;
  }
};
// Kept for the process: the drawing layer's tables may be gone by the time statics are destroyed.
KeptDC& LastPrint() {
  static auto* k = new KeptDC;
  return *k;
}
KeptDC& LastPreview() {
  static auto* k = new KeptDC;
  return *k;
}

HDC DefaultPrinterDC() { return ::CreateDC("WINSPOOL", "Default Printer", nullptr, nullptr); }
}  // namespace

namespace mfc::detail {
void ClosePreview();
void OpenPreview(HDC job, CWnd* owner);
HWND PreviewWindow();
}  // namespace mfc::detail

CPrintInfo::CPrintInfo() = default;

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
// Printing reuses the screen drawing unless a view overrides this.
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  if (!pInfo) return FALSE;
  // Direct printing and preview ask nothing. Otherwise the answer comes from a script if one is
  // waiting, else IDOK, and it is recorded before a refusal returns.
  if (!pInfo->m_bDirect && !pInfo->m_bPreview) {
    win32::ModalShown shown;
    shown.kind = kModalPrint;
    CWnd* top = GetTopLevelParent();
    shown.owner = top ? top->m_hWnd : m_hWnd;
    shown.caption = "Print";
    win32::ModalScript script;
    INT_PTR answer = IDOK;  // the dialog's default button
    if (win32::TakeModalScript(kModalPrint, &script)) {
      shown.scripted = true;
      answer = script(shown);
    }
    shown.answer = answer;
    win32::RecordModal(shown);
    if (answer != IDOK) return FALSE;
  }
  // A last page of 0xFFFF with a maximum of 5 becomes 5. The maximum should therefore be set
  // before this call, or later in OnBeginPrinting, since RunPrint limits the range again.
  if (pInfo->m_nToPage > pInfo->m_nMaxPage) pInfo->m_nToPage = pInfo->m_nMaxPage;
  if (pInfo->m_nFromPage < pInfo->m_nMinPage) pInfo->m_nFromPage = pInfo->m_nMinPage;
  // The caller takes over this DC and must attach or delete it.
  pInfo->m_hPrinterDC = DefaultPrinterDC();
  return pInfo->m_hPrinterDC != nullptr;
}

// Shared by printing and preview. The DC stays the caller's, and true means that the whole job
// succeeded.
bool CView::RunPrint(CPrintInfo& info, CDC& dc, LPCSTR docName) {
  dc.m_bPrinting = TRUE;
  OnBeginPrinting(&dc, &info);
  // The page range as OnBeginPrinting left it.
  UINT first = std::max(info.GetFromPage(), info.GetMinPage());
  UINT last = std::min(info.GetToPage(), info.GetMaxPage());
  bool ok = dc.StartDoc(docName) > 0;
  for (info.m_nCurPage = first; ok && info.m_nCurPage <= last; ++info.m_nCurPage) {
    info.m_bContinuePrinting = TRUE;
    // This first call only decides whether there is another page; it comes before StartPage so
    // that stopping leaves no blank page.
    OnPrepareDC(&dc, &info);
    if (!info.m_bContinuePrinting) break;
    if (dc.StartPage() <= 0) {
      ok = false;
      break;
    }
    // A new page starts with the DC's defaults: the view sets its mapping again.
    OnPrepareDC(&dc, &info);
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    // Must follow OnPrepareDC: the device-pixel rectangle is converted with the mapping the view
    // has just set.
    dc.DPtoLP(&info.m_rectDraw);
    OnPrint(&dc, &info);
    if (dc.EndPage() <= 0) ok = false;
  }
  if (ok)
    dc.EndDoc();
  else
    dc.AbortDoc();
  // Runs after failures too, so what OnBeginPrinting allocated can be released here.
  OnEndPrinting(&dc, &info);
  return ok;
}

void CView::OnFilePrint() {
  CPrintInfo info;
  const MSG* m = GetCurrentMessage();
  // Both print commands share this handler, and the message's id tells them apart.
  info.m_bDirect = m && m->message == WM_COMMAND && LOWORD(m->wParam) == ID_FILE_PRINT_DIRECT;
  if (!OnPreparePrinting(&info) || !info.m_hPrinterDC) {
    // An override may refuse after the DC was created, so it is deleted on this path too.
    if (info.m_hPrinterDC) ::DeleteDC(info.m_hPrinterDC);
    return;
  }
  CDC dc;
  dc.Attach(info.m_hPrinterDC);
  CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
  if (!RunPrint(info, dc, title)) AfxMessageBox("Failed to print the document.", MB_ICONEXCLAMATION);
  // Detach keeps dc's destructor from deleting the handle, which LastPrint now owns until the next
  // print job.
  LastPrint().Set(dc.Detach());
}

void CView::OnFilePrintPreview() {
  CPrintInfo info;
  info.m_bPreview = TRUE;
  if (!OnPreparePrinting(&info) || !info.m_hPrinterDC) {
    if (info.m_hPrinterDC) ::DeleteDC(info.m_hPrinterDC);
    return;
  }
  // The window showing the earlier preview's pages goes before those pages do.
  mfc::detail::ClosePreview();
  CDC dc;
  dc.Attach(info.m_hPrinterDC);
  RunPrint(info, dc, "Print Preview");
  LastPreview().Set(dc.Detach());
  // The preview window works from the kept DC, so that DC must stay alive until ClosePreview has
  // run.
  mfc::detail::OpenPreview(LastPreview().dc, this);
}

// The handle is still owned here and is valid only until the next print; callers must not delete
// it.
HDC mfc::detail::LastPrinterDC() { return LastPrint().dc; }
HDC mfc::detail::LastPreviewDC() { return LastPreview().dc; }
