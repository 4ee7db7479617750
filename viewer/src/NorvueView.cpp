/*
 * Shows teletext pages from files on a 100 ms timer and, in subtitle mode, publishes the drawn
 * image through shared memory. ShowPage stores a request through ChangeTo and raises a flag; Tick
 * takes the flags, rescans the index, loads the page and draws it. OnPaint draws nothing itself
 * but flags a later tick. Full draws go through DrawOffScreen, which also serves picture export
 * and PublishSubtitle. After StopUpdates, Tick returns at once and the shared memory is closed.
 */
#include "viewer/NorvueView.h"

#include <cstring>

#include "files/ProductRegistry.h"
#include "gdi/gdi.h"
#include "mfc/app.h"
#include "mfc/dialog.h"
#include "viewer/PageFileName.h"
#include "viewer/ViewerIds.h"
#include "viewer/ViewerMessages.h"
#include "win32/debug.h"
#include "win32/input.h"
#include "win32/process.h"
#include "win32/registry.h"

namespace norvue {

// Set from the command line before the view exists, since the view's constructor copies it.
int g_nSubtitlePage = 0;

std::string ProgramFolder(const char* commandLine) {
  std::string line = commandLine ? commandLine : "";
  // A quoted drive path has its backslash at index 3, which is how the opening quote is noticed
  // and dropped. "C:\TV\norvue.exe" 120 thus gives C:\TV\, and a line without a backslash gives
  // C:\.
  if (line.size() > 3 && line[3] == '\\') line = line.substr(1);
  // Only the program's own path counts: up to its closing quote, else the first blank.
  size_t end = line.find('"');
  if (end == std::string::npos) end = line.find(' ');
  if (end != std::string::npos) line.resize(end);
  size_t slash = line.rfind('\\');
  if (slash == std::string::npos) return "C:\\";
  return line.substr(0, slash + 1);
}

DWORD ReadTeletextLanguage() {
  HKEY key = nullptr;
  // The machine-wide key is opened only when the user's key cannot be. A user key that lacks the
  // value gives 0, which GlyphFileName maps to English.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS &&
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  DWORD value = 0;
  if (ReadRegistryDword(key, "Teletext Language", &value) != ERROR_SUCCESS) value = 0;
  RegCloseKey(key);
  return value;
}

const char* GlyphFileName(DWORD language) {
  switch (language) {
    case 1: return "Turkish.b";
    case 2: return "Swedish.b";
    case 3: return "German.b";
    default: return "English.b";
  }
}

BOOL RegisterViewerWindowClass() {
  WNDCLASS wc{};
  // CS_DBLCLKS is needed for double-click messages. No background brush is set, so erasing does
  // not wipe the picture between ticks.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hIcon = ::LoadIcon(wc.hInstance, MAKEINTRESOURCE(IDR_NORVUE));
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kViewerWindowClass;
  // The application, the frame and the view all register the class; AfxRegisterClass reports
  // success for one already registered.
  return AfxRegisterClass(&wc);
}

}  // namespace norvue

IMPLEMENT_DYNCREATE(CNorvueView, CView)

BEGIN_MESSAGE_MAP(CNorvueView, CView)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CONTEXTMENU()
  ON_WM_SETCURSOR()
  ON_COMMAND(ID_GOTO_PAGE, &CNorvueView::OnGoTo)
  ON_COMMAND(ID_NEXT_PAGE, &CNorvueView::OnNext)
  ON_COMMAND(ID_PREVIOUS_PAGE, &CNorvueView::OnPrevious)
  ON_COMMAND(ID_NORVUE_FIND, &CNorvueView::OnFind)
  ON_COMMAND(ID_SAVE_SUBPAGE, &CNorvueView::OnSaveSubPage)
  ON_COMMAND(ID_SAVE_PAGE, &CNorvueView::OnSavePage)
  ON_COMMAND(ID_SAVE_MAGAZINE, &CNorvueView::OnSaveMagazine)
  ON_COMMAND(ID_HOLD_PAGE, &CNorvueView::OnHold)
  ON_COMMAND(ID_FLASH_PAGE, &CNorvueView::OnFlash)
  ON_COMMAND(ID_NORVUE_OPEN, &CNorvueView::OnFileOpen)
  ON_COMMAND(ID_FULL_SCREEN, &CNorvueView::OnFullScreen)
  ON_COMMAND(ID_SAVE_PICTURE, &CNorvueView::OnSaveAs)
  ON_UPDATE_COMMAND_UI(ID_HOLD_PAGE, &CNorvueView::OnUpdateHold)
  ON_UPDATE_COMMAND_UI(ID_FLASH_PAGE, &CNorvueView::OnUpdateFlash)
  ON_UPDATE_COMMAND_UI(ID_SAVE_SUBPAGE, &CNorvueView::OnUpdateFileCommands)
  ON_UPDATE_COMMAND_UI(ID_SAVE_PAGE, &CNorvueView::OnUpdateFileCommands)
  ON_UPDATE_COMMAND_UI(ID_SAVE_MAGAZINE, &CNorvueView::OnUpdateFileCommands)
  ON_UPDATE_COMMAND_UI(ID_GOTO_PAGE, &CNorvueView::OnUpdateFileCommands)
  ON_UPDATE_COMMAND_UI(ID_NORVUE_FIND, &CNorvueView::OnUpdateFileCommands)
END_MESSAGE_MAP()

CNorvueView::CNorvueView() {
  m_strProgramFolder = norvue::ProgramFolder(GetCommandLineA());
  LoadCharacterSet((m_strProgramFolder + norvue::GlyphFileName(norvue::ReadTeletextLanguage())).c_str());
  // The order matters: the font is built from the loaded glyphs and the page from the font's
  // pointer, so each needs the one before.
  m_pFont = std::make_unique<CTeletextFont>(m_glyphs.pixels.empty() ? nullptr : m_glyphs.pixels.data(),
                                            m_glyphs.width, m_glyphs.height);
  if (norvue::SubtitleMode()) m_pFont->SetBlackColour(norvue::kSubtitleTransparent);
  m_pPage = std::make_unique<CTeletextPage>(m_pFont.get());
  if (norvue::SubtitleMode()) {
    m_nPage = norvue::g_nSubtitlePage;
    // Keeps Tick from replacing the subpage with the first one indexed.
    m_bSubpageChosen = true;
  }
}

CNorvueView::~CNorvueView() { m_subtitle.Close(); }

void CNorvueView::LoadCharacterSet(const char* path) {
  std::string error;
  if (!norvue::ReadBmpFile(path, &m_glyphs, &error)) {
    m_bLoadFailed = true;
    // An emptied picture after a failed load makes the constructor pass a null pixel pointer to
    // the font.
    m_glyphs = norvue::GlyphPicture();
    AfxMessageBox(error.c_str(), MB_OK);
  }
}

BOOL CNorvueView::Create(CWnd* parent, const RECT& rect, UINT id) {
  return CWnd::Create(norvue::kViewerWindowClass, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, id);
}

BOOL CNorvueView::PreCreateWindow(CREATESTRUCT& cs) {
  norvue::RegisterViewerWindowClass();
  cs.lpszClass = norvue::kViewerWindowClass;
  return CView::PreCreateWindow(cs);
}

BOOL CNorvueView::OnPreparePrinting(CPrintInfo* pInfo) {
  pInfo->SetMaxPage(1);
  return DoPreparePrinting(pInfo);
}

void CNorvueView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CView::OnPrepareDC(pDC, pInfo);
  if (!pDC || !pDC->IsPrinting()) return;
  int width = pDC->GetDeviceCaps(HORZRES), height = pDC->GetDeviceCaps(VERTRES);
  // A device that reports no size gets fixed extents, since nothing can be mapped to a viewport of
  // zero size.
  if (width <= 0 || height <= 0) width = 4700, height = 6700;
  // The mapping mode comes first, as extents are ignored in the fixed modes. The page then
  // stretches to the whole printable area, each axis by its own factor.
  pDC->SetMapMode(MM_ANISOTROPIC);
  pDC->SetWindowExt(kPageWidth, kPageHeight);
  pDC->SetViewportExt(width, height);
}

void CNorvueView::OnDraw(CDC* pDC) {
  if (pDC && pDC->GetSafeHdc()) m_pPage->Draw(pDC->GetSafeHdc(), 0, CTeletextPage::kCells, FALSE);
}

std::string CNorvueView::DataFolder() const {
  return m_strProgramFolder + (norvue::SubtitleMode() ? "Subtitle\\Data\\" : "TeleText\\Data\\");
}

std::string CNorvueView::PagePath(int page, int subpage) const {
  return DataFolder() + norvue::PageFileName(page, subpage);
}

int CNorvueView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CView::OnCreate(lpcs) == -1) return -1;
  // Without the shared memory the viewer runs on and publishes nothing.
  if (norvue::SubtitleMode()) m_subtitle.Open();
  // Ten of these ticks make one round of m_nTick, so the index is rescanned about once a second.
  SetTimer(NORVUE_TIMER_ID, 100);
  return 0;
}

void CNorvueView::OnDestroy() {
  StopUpdates();
  CView::OnDestroy();
}

// Reached from the frame's OnDestroy, from WM_VIEWER_STOP and from the view's own OnDestroy, so it
// has to bear repeated calls. The timer is not started again afterwards.
void CNorvueView::StopUpdates() {
  m_bStopped = true;
  if (m_hWnd) KillTimer(NORVUE_TIMER_ID);
  m_subtitle.Close();
}

void CNorvueView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != NORVUE_TIMER_ID) {
    Default();
    return;
  }
  Tick();
}

// BeginPaint and EndPaint mark the area valid, or WM_PAINT would keep coming; the flag makes the
// next Tick draw everything.
void CNorvueView::OnPaint() {
  PAINTSTRUCT ps;
  BeginPaint(m_hWnd, &ps);
  EndPaint(m_hWnd, &ps);
  m_repaintSeen.Set();
}

void CNorvueView::ShowPage(int page, int subpage) {
  if (page < norvue::kFirstPage || page > norvue::kLastPage || subpage < 0 || subpage > 39) return;
  ChangeTo(page, subpage);
}

void CNorvueView::ChangeTo(int page, int subpage) {
  m_nPage = page;
  m_nSubpage = subpage;
  m_pPage->ClearLinks();
  // Raised last, after the new numbers are in place.
  m_pageChanged.Set();
}

void CNorvueView::Tick() {
  if (m_bStopped) return;
  const bool repaint = m_repaintSeen.Take();
  const bool changed = m_pageChanged.Take();
  const bool stored = m_storedLoaded.Take();
  m_bHeldThisTick = false;
  if (m_nTick == 0 || changed) {
    m_index.Rescan(DataFolder().c_str(), [this](int page) {
      if (m_pLists) m_pLists->AddPage(page);
    });
    // The first indexed subpage is picked once; later scans leave the choice alone.
    if (!m_bSubpageChosen && m_index.Count(m_nPage) > 0) {
      m_nSubpage = m_index.First(m_nPage);
      m_bSubpageChosen = true;
    }
    m_bHeldThisTick = m_held.Get();
    const bool listed = m_index.Listed(m_nPage, m_nSubpage);
    if (listed && !m_bHeldThisTick) {
      CTeletextPage& p = *m_pPage;
      if (p.LoadPageFile(PagePath(m_nPage, m_nSubpage).c_str())) {
        // The clock stands in cells 32 to 39, with separators at 34 and 37: 12:34:56 gives 12, 34
        // and 56. Blanks give -16 * 10 - 16 = -176, which the range check in the other branch
        // rejects.
        auto digit = [&p](int cell) { return p.m_chars[cell] - '0'; };
        p.m_nHours = digit(32) * 10 + digit(33);
        p.m_nMinutes = digit(35) * 10 + digit(36);
        p.m_nSeconds = digit(38) * 10 + digit(39);
        m_nDrawFirst = 0, m_nDrawEnd = CTeletextPage::kCells, m_bDrawClockOnly = FALSE;
      } else {
        if (p.m_nHours >= 0 && p.m_nHours <= 24 && p.m_nMinutes >= 0 && p.m_nMinutes <= 59 && p.m_nSeconds >= 0 &&
            p.m_nSeconds <= 59) {
          // Without a newly loaded page the clock is carried on by one second per scan, 23:59:59
          // turning into 00:00:00.
          if (++p.m_nSeconds == 60) p.m_nSeconds = 0, ++p.m_nMinutes;
          if (p.m_nMinutes == 60) p.m_nMinutes = 0, ++p.m_nHours;
          if (p.m_nHours >= 24) p.m_nHours = 0;
          const int values[3] = {p.m_nHours, p.m_nMinutes, p.m_nSeconds};
          for (int i = 0; i < 3; ++i) {
            p.m_chars[32 + 3 * i] = static_cast<BYTE>('0' + values[i] / 10);
            p.m_chars[33 + 3 * i] = static_cast<BYTE>('0' + values[i] % 10);
          }
        }
        m_nDrawFirst = 0, m_nDrawEnd = CTeletextPage::kCells, m_bDrawClockOnly = TRUE;
      }
    } else if (!listed && !m_bHeldThisTick) {
      m_pPage->ShowDetecting(norvue::SubtitleMode() ? nullptr : norvue::ViewerString(IDS_DETECTING).c_str());
      m_nDrawFirst = 0, m_nDrawEnd = CTeletextPage::kCells, m_bDrawClockOnly = FALSE;
    }
    // Compared first, so that the lists are touched only when the page has changed and not at each
    // scan.
    if (m_nPage != m_nShownPage || m_nSubpage != m_nShownSubpage) {
      if (m_pLists) m_pLists->ShowCurrent(m_nPage, m_nSubpage);
      m_nShownPage = m_nPage;
      m_nShownSubpage = m_nSubpage;
    }
  }
  if (stored) m_pPage->DecodeStoredPage(m_nStoredPage);

  if (m_hWnd) {
    CRect client;
    GetClientRect(&client);
    HDC wdc = ::GetDC(m_hWnd);
    if (repaint || changed || stored || m_bExportRequested) {
      DrawOffScreen(wdc, client);
    } else if (!m_bHeldThisTick) {
      // Maps the page's fixed logical size to the client area, so the same cell coordinates fit
      // whatever size the window has.
      SetMapMode(wdc, MM_ANISOTROPIC);
      SetWindowExtEx(wdc, kPageWidth, kPageHeight, nullptr);
      SetViewportExtEx(wdc, client.Width(), client.Height(), nullptr);
      m_pPage->Draw(wdc, m_nDrawFirst, m_nDrawEnd, m_bDrawClockOnly);
    }
    ::ReleaseDC(m_hWnd, wdc);
    // The range is emptied after drawing, so a later tick without new content asks for no cells.
    m_nDrawFirst = m_nDrawEnd = 0;
    m_bDrawClockOnly = FALSE;
    // Brings a WM_PAINT and, through OnPaint, the repaint flag for a later tick.
    Invalidate(TRUE);
  }
  m_nTick = (m_nTick + 1) % 10;
}

void CNorvueView::DrawOffScreen(HDC windowDC, const CRect& client) {
  // Never smaller than the page, so the published image holds all of it.
  const int w = client.Width() > kPageWidth ? client.Width() : kPageWidth;
  const int h = client.Height() > kPageHeight ? client.Height() : kPageHeight;
  HDC mem = CreateCompatibleDC(windowDC);
  // Made from the window's DC: a fresh memory DC holds a monochrome bitmap and would yield one
  // without colours.
  HBITMAP bmp = CreateCompatibleBitmap(windowDC, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  m_pPage->Draw(mem, 0, CTeletextPage::kCells, FALSE);
  if (m_bExportRequested) {
    // Cleared before the attempt, so a failed export is not repeated at every tick.
    m_bExportRequested = false;
    if (!norvue::ExportBitmapFile(bmp, mem, m_strExportPath.c_str())) {
      CString line;
      line.Format("Teletext picture not saved to %s (error %lu)\n", m_strExportPath.c_str(),
                  static_cast<unsigned long>(GetLastError()));
      OutputDebugStringA(line);
    }
  }
  SetStretchBltMode(windowDC, COLORONCOLOR);
  StretchBlt(windowDC, 0, 0, client.Width(), client.Height(), mem, 0, 0, kPageWidth, kPageHeight, SRCCOPY);
  // The bitmap leaves the DC before it is published and deleted; GDI does not delete one that is
  // still selected.
  SelectObject(mem, old);
  if (norvue::SubtitleMode()) PublishSubtitle(bmp, mem);
  DeleteObject(bmp);
  DeleteDC(mem);
}

void CNorvueView::PublishSubtitle(HBITMAP bmp, HDC dc) {
  if (!m_subtitle.View()) return;
  HWND main = norvue::FindMainWindow();
  if (m_bNotifyUnanswered && main) {
    // The reader copies the image while it handles the notification: keep the image
    // until the main window has answered. Sent messages are answered in order, so a
    // probe answered means the notification was too; probe once a second.
    if (m_nTick != 0 || !SendMessageTimeout(main, WM_NULL, 0, 0, SMTO_NORMAL, norvue::kProbeTimeoutMs, nullptr))
      return;
  }
  // Also reached when no main window is found, so a new one starts without waiting for an old
  // answer.
  m_bNotifyUnanswered = false;
  norvue::SubtitleBitmapInfo info = norvue::MakeSubtitleBitmapInfo(bmp);
  // The image is in the shared memory before the notification goes out. A size of 0 ends the
  // attempt here, and the main window is not told.
  const uint32_t size = norvue::CopySubtitleImage(info, bmp, dc, m_subtitle.View(), m_subtitle.Size());
  if (!size) return;
  m_nImageSize = size;
  ++m_nImages;
  // Sent and waited for, but a main window that hangs must not stop the viewer.
  if (main && !SendMessageTimeout(main, WM_VIEWER_NOTIFY, VIEWER_NOTIFY_SUBTITLE_IMAGE, static_cast<LPARAM>(size),
                                  SMTO_NORMAL | SMTO_ABORTIFHUNG, norvue::kNotifyTimeoutMs, nullptr))
    m_bNotifyUnanswered = ::IsWindow(main) != FALSE;
}
