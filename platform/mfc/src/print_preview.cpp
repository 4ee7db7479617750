// The print preview window: the pages a preview drew, one at a time, scaled
// to the window; Page Down / Page Up turn the pages, Esc closes it.
#include <algorithm>
#include <cstdio>

#include "mfc/docview.h"
#include "win32/input.h"

namespace mfc::detail {

namespace {

class CPreviewWnd : public CWnd {
 public:
  explicit CPreviewWnd(HDC job) : m_job(job) {}
  // The window owns its C++ object, so the object must come from new and nobody else may delete
  // it.
  void PostNcDestroy() override { delete this; }

  void OnPaint() {
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(128, 128, 128));
    // The job is looked up again on each use rather than kept as a pointer, and the result may be
    // null.
    const gdi::PrintJob* job = gdi::PrinterJob(m_job);
    if (!job || job->pages.empty()) return;
    // Clamps the page to the last one in case the job holds fewer pages than m_page expects.
    HBITMAP page = job->pages[static_cast<size_t>(std::min<int>(m_page, static_cast<int>(job->pages.size()) - 1))];
    BITMAP bm{};
    ::GetObject(page, sizeof bm, &bm);
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
    // The whole page fits the window with a margin, keeping its proportions.
    int availW = std::max<int>(client.right - 20, 1), availH = std::max<int>(client.bottom - 20, 1);
    // Fits the width first, then the height if that is too tall. A 2550 x 3300 page in a 620 x 420
    // client has 600 x 400 available: h would be 776, so h becomes 400 and w 309. The long long
    // product avoids overflow on large bitmaps.
    int w = availW, h = static_cast<int>(static_cast<long long>(bm.bmHeight) * availW / bm.bmWidth);
    if (h > availH) {
      h = availH;
      w = static_cast<int>(static_cast<long long>(bm.bmWidth) * availH / bm.bmHeight);
    }
    int x = (client.right - w) / 2, y = (client.bottom - h) / 2;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    HGDIOBJ old = mem.SelectObject(page);
    dc.SetStretchBltMode(HALFTONE);
    dc.StretchBlt(x, y, w, h, &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    // The page bitmap belongs to the job, so it is taken out of the memory DC before that DC goes
    // away.
    mem.SelectObject(old);
  }

  void OnKeyDown(UINT nChar, UINT, UINT) {
    const gdi::PrintJob* job = gdi::PrinterJob(m_job);
    int count = job ? static_cast<int>(job->pages.size()) : 0;
    if (nChar == VK_ESCAPE) {
      // Destroying the window deletes this object through PostNcDestroy, so no member may be
      // touched afterwards.
      DestroyWindow();
      return;
    }
    int page = m_page;
    // The inner max keeps the limit at 0 when there are no pages, so the page number cannot become
    // -1.
    if (nChar == VK_NEXT || nChar == VK_RIGHT) page = std::min(m_page + 1, std::max(count - 1, 0));
    if (nChar == VK_PRIOR || nChar == VK_LEFT) page = std::max(m_page - 1, 0);
    if (page == m_page) return;
    m_page = page;
    UpdateCaption();
    Invalidate();
  }

  void UpdateCaption() {
    const gdi::PrintJob* job = gdi::PrinterJob(m_job);
    char text[64];
    std::snprintf(text, sizeof text, "Print Preview - Page %d of %zu", m_page + 1, job ? job->pages.size() : 0);
    SetWindowText(text);
  }

  int m_page = 0;

 private:
  HDC m_job;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPreviewWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

thread_local HWND t_preview = nullptr;

}  // namespace

void ClosePreview() {
  // Esc or the close button can destroy the window without clearing t_preview, hence the IsWindow
  // test.
  if (t_preview && ::IsWindow(t_preview)) ::DestroyWindow(t_preview);
  t_preview = nullptr;
}

void OpenPreview(HDC job, CWnd* owner) {
  // Keeps one preview per thread, and leaves t_preview null if creation fails below.
  ClosePreview();
  auto* wnd = new CPreviewWnd(job);
  CWnd* top = owner ? owner->GetTopLevelParent() : nullptr;
  LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
  if (!wnd->CreateEx(0, cls, "Print Preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 500, 700,
                     top ? top->m_hWnd : nullptr, nullptr)) {
    return;  // PostNcDestroy deleted it, or it was never made
  }
  // The caption needs an existing window, so it can be set only after CreateEx.
  wnd->UpdateCaption();
  t_preview = wnd->m_hWnd;
}

HWND PreviewWindow() { return t_preview && ::IsWindow(t_preview) ? t_preview : nullptr; }

}  // namespace mfc::detail
