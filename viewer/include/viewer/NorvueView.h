// CNorvueView: the viewer's one view. It indexes the page files of the data
// folder, loads the current page every second, keeps its clock running,
// redraws ten times a second, answers the navigation, hold, find, go-to,
// .ttx and export commands, and in subtitle mode publishes every redrawn page.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "mfc/docview.h"
#include "viewer/PageIndex.h"
#include "viewer/SubtitleImage.h"
#include "viewer/TeletextFont.h"
#include "viewer/TeletextPage.h"

namespace norvue {

extern int g_nSubtitlePage;  // the command line's page: above 0 is subtitle mode for it
inline bool SubtitleMode() { return g_nSubtitlePage > 0; }

// The program folder with its trailing backslash, from a command line such as
// "\"C:\\norvue.exe\" 888"; "C:\\" when the line names no folder.
std::string ProgramFolder(const char* commandLine);
// "Teletext Language" from HKEY_CURRENT_USER when that key opens, else HKEY_LOCAL_MACHINE; 0 when absent.
DWORD ReadTeletextLanguage();
const char* GlyphFileName(DWORD language);  // "English.b" unless 1 Turkish, 2 Swedish, 3 German
// The window class "Norvue" of the frame and the view; FALSE when it cannot be registered.
BOOL RegisterViewerWindowClass();
constexpr char kViewerWindowClass[] = "Norvue";

// One flag behind its own lock.
class LockedFlag {
 public:
  void Set(bool v = true) {
    std::lock_guard<std::mutex> g(m_);
    v_ = v;
  }
  bool Get() {
    std::lock_guard<std::mutex> g(m_);
    return v_;
  }
  bool Take() {  // reads and clears
    std::lock_guard<std::mutex> g(m_);
    bool v = v_;
    v_ = false;
    return v;
  }

 private:
  std::mutex m_;
  bool v_ = false;
};

// What the view needs of the frame's page and subpage combo boxes.
class IPageLists {
 public:
  virtual ~IPageLists() = default;
  virtual void AddPage(int page) = 0;                      // to the page list unless it is there
  virtual void ShowCurrent(int page, int subpage) = 0;     // selects page (adding it); subpage list = subpage alone
};

}  // namespace norvue

class CNorvueView : public CView {
  DECLARE_DYNCREATE(CNorvueView)

 public:
  static constexpr int kPageWidth = 400;
  static constexpr int kPageHeight = 300;

  CNorvueView();  // finds the program folder and loads the glyph file of the teletext language
  ~CNorvueView() override;

  BOOL Create(CWnd* parent, const RECT& rect, UINT id);  // the child window of class "Norvue"
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;        // the class "Norvue"
  void OnDraw(CDC* pDC) override;                          // the whole page (printing)
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;  // 400 x 300 onto the printer's page
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;      // one page
  void SetPageLists(norvue::IPageLists* lists) { m_pLists = lists; }

  // Makes page 100..899 / subpage 0..39 current; anything else is refused.
  void ShowPage(int page, int subpage);
  void StopUpdates();  // stops the timer and releases the subtitle memory
  void Tick();         // what timer 1 does every 100 ms

  // Navigation and commands (menu ids in viewer/ViewerIds.h).
  void OnNext();
  void OnPrevious();
  void OnHold();
  void OnFlash();
  void OnGoTo();
  void OnFind();
  void OnSaveSubPage();
  void OnSavePage();
  void OnSaveMagazine();
  void OnFileOpen();
  void OnFullScreen();
  void OnSaveAs();
  void OnUpdateHold(CCmdUI* pCmdUI);
  void OnUpdateFlash(CCmdUI* pCmdUI);
  void OnUpdateFileCommands(CCmdUI* pCmdUI);

  // Saves a .ttx file of kind 1..3 to path; false when it cannot be written.
  bool SaveTtx(int kind, const char* path);
  // Opens a .ttx file for browsing; false (nothing changed) when it holds no record.
  bool OpenTtx(const char* path);
  // The view's link at a client point, or null.
  const TeletextLink* LinkAt(CPoint point) const;
  void FollowLinkAt(CPoint point);

  const std::string& ProgramFolderPath() const { return m_strProgramFolder; }
  std::string DataFolder() const;  // the program folder and "TeleText\\Data\\" or "Subtitle\\Data\\"
  std::string PagePath(int page, int subpage) const;

  norvue::CPageIndex m_index;
  CTeletextPage* Page() { return m_pPage.get(); }
  CTeletextFont* Font() { return m_pFont.get(); }
  int m_nPage = 100;
  int m_nSubpage = 0;
  bool m_bSubpageChosen = false;
  int m_nShownPage = -1, m_nShownSubpage = -1;  // last shown in the frame's combo boxes
  int m_nTypedPage = 0;
  int m_nTick = 0;
  norvue::LockedFlag m_held, m_repaintSeen, m_pageChanged, m_storedLoaded;
  bool m_bStoredMode = false;
  int m_nStoredIndex = 0, m_nStoredCount = 0;
  int m_nStoredPage = 0;  // page number of the record shown (hundreds digit of its row 0)
  std::string m_strTtxPath;
  bool m_bExportRequested = false;
  std::string m_strExportPath;
  bool m_bStopped = false;
  norvue::CSubtitleMemory m_subtitle;
  uint32_t m_nImageSize = 0;  // file size of the last image published
  int m_nImages = 0;          // images published so far
  bool m_bNotifyUnanswered = false;  // the last image notification timed out, its reader may still copy
  bool m_bLoadFailed = false; // the glyph file could not be read

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  void LoadCharacterSet(const char* path);
  void DrawOffScreen(HDC windowDC, const CRect& client);
  void PublishSubtitle(HBITMAP bmp, HDC dc);
  bool ReadStoredRecord(int index);  // record index of the open .ttx file; false (nothing changed) when unreadable
  void ChangeTo(int page, int subpage);  // current page and subpage, links emptied, page changed
  bool AskPath(BOOL open, UINT filterId, const char* ext, std::string* path);

  std::string m_strProgramFolder;
  norvue::GlyphPicture m_glyphs;
  std::unique_ptr<CTeletextFont> m_pFont;
  std::unique_ptr<CTeletextPage> m_pPage;
  norvue::IPageLists* m_pLists = nullptr;
  int m_nDrawFirst = 0, m_nDrawEnd = 0;
  BOOL m_bDrawClockOnly = FALSE;
  bool m_bHeldThisTick = false;
  bool m_bOverLink = false;
  HCURSOR m_hLinkCursor = nullptr;
};
