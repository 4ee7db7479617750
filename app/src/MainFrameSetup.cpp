// The Configuration and Channel Scan sheets, the context menu of the video,
// the skin menu and help.
#include <algorithm>

#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "mfc/app.h"
#include "mfc/menu.h"
#include "mfc/propsheet.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "satellite/SatelliteSetupPage.h"
#include "scan/TerrestrialSetupPage.h"
#include "win32/folders.h"
#include "win32/input.h"
#include "win32/shell.h"

namespace {

constexpr UINT kCmdConfiguration = 32783, kCmdChannelScan = 33111, kFirstSkinCommand = 32020;

using Page = CMainFrame::ScanSheetPage;

// The language key of each Channel Scan page's tab title.
const char* TitleKey(Page page) {
  switch (page) {
    case Page::kEasySetup: return "Dialog9";
    case Page::kSatellite: return "Dialog12";
    case Page::kCable: return "Dialog7";
    case Page::kOpenCable: return "Dialog52";
    case Page::kTerrestrial: return "Dialog14";
    case Page::kTvVideo: return "Dialog33";
    case Page::kFm: return "Dialog36";
    case Page::kDeviceSetup: return "Dialog50";
  }
  return "";
}

// The page object of a kind; null for a page that is not built yet.
CPropertyPage* NewScanPage(Page page) {
  switch (page) {
    case Page::kTerrestrial: return new CPageTerrestrialSetup;
    case Page::kEasySetup: return nullptr;    // pending C5: CPageEasyWizard
    case Page::kSatellite: return new CPageSatelliteSetup;
    case Page::kCable: return nullptr;        // pending C3: CPageCableSetup
    case Page::kOpenCable: return nullptr;    // pending C3: CPageOpenCableSet (its caption "Open-Cable" without "Dialog52")
    case Page::kTvVideo: return nullptr;      // pending C4: CPageTVVideoSetting
    case Page::kFm: return nullptr;           // pending C4: CPageFMSetting
    case Page::kDeviceSetup: return nullptr;  // pending C2: CPageDeviceSetup, on the stack
  }
  return nullptr;
}

// The file name without its folder and extension.
CString FileTitle(const CString& path) {
  CString name = path.Mid(std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1);
  if (const int dot = name.ReverseFind('.'); dot > 0) name = name.Left(dot);
  return name;
}

bool IsShown(CWnd* window) { return window && window->GetSafeHwnd() && window->IsWindowVisible(); }

}  // namespace

void CMainFrame::ShowCursorForModal() {
  if (!GetSafeHwnd() || !IsZoomed()) return;
  if (m_uCursorTimer)
    StopFrameTimer(TIMER_HIDE_CURSOR);
  else
    ::ShowCursor(TRUE);
}

INT_PTR CMainFrame::RunSetupSheetModal(CPropertySheet* sheet) {
  if (GetSafeHwnd()) SetActiveWindow();
  return sheet->DoModal();
}

// ---- The Configuration sheet.

void CMainFrame::OnConfiguration() { BuildSetupSheet(); }

void CMainFrame::BuildSetupSheet() {
  ShowCursorForModal();
  // pending C1: the CSetupPropertySheet titled with the label of 32783, kept in m_pSetupSheet while it
  // runs, with the program-list page ("Dialog10"), the CI-menu page ("Dialog8") for device types of
  // 0x200026, the playback page ("Dialog31", the video-running flag cleared before it) and the system
  // page ("Dialog13"); the record sheet's pages cleared after it.
  // pending C4: the analog TV channel list page ("Dialog39", else "Analog TV channel list") after the
  // program list for capability bits of 0x1FE00.
  // No page is built yet, and a sheet without a page does not run.
}

// ---- The Channel Scan sheet.

std::vector<CMainFrame::ScanSheetPage> CMainFrame::ChannelScanPages(bool haveDevices, DWORD typeBits) {
  std::vector<ScanSheetPage> pages{Page::kEasySetup};
  if (haveDevices) {
    static const struct {
      DWORD bits;
      Page page;
    } kByType[] = {
        {0x103, Page::kSatellite}, {0x84, Page::kCable},      {0x700000, Page::kOpenCable},
        {0x78, Page::kTerrestrial}, {0x1FE00, Page::kTvVideo}, {0x1E00, Page::kFm},
    };
    for (const auto& rule : kByType)
      if (typeBits & rule.bits) pages.push_back(rule.page);
  }
  pages.push_back(Page::kDeviceSetup);
  return pages;
}

void CMainFrame::OnChannelScan() {
  if (m_pChannelScanSheet) return;  // one sheet at a time
  do {
    m_bReopenChannelScan = FALSE;
    ShowCursorForModal();
    auto* sheet = new CPropertySheet(GetTooltipPart(GetCommandText(kCmdChannelScan)), nullptr, 0);
    const DWORD types = m_pDeviceManager ? m_pDeviceManager->GetAllDeviceTypes() : 0;
    std::vector<CPropertyPage*> pages;
    CString titles[static_cast<int>(Page::kDeviceSetup) + 1];  // PSP_USETITLE points into these
    for (Page kind : ChannelScanPages(m_pDeviceManager != nullptr, types)) {
      CPropertyPage* page = NewScanPage(kind);
      if (!page) continue;
      CString& title = titles[static_cast<int>(kind)];
      title = GetLanguageText(g_strLanguageFile, TitleKey(kind));
      if (!title.IsEmpty()) {
        page->m_psp.dwFlags |= PSP_USETITLE;
        page->m_psp.pszTitle = title;
      }
      if (kind == Page::kTerrestrial) m_pTerrestrialSetupPage = static_cast<CPageTerrestrialSetup*>(page);
      if (kind == Page::kSatellite) m_pSatelliteSetupPage = static_cast<CPageSatelliteSetup*>(page);
      sheet->AddPage(page);
      pages.push_back(page);
    }
    m_pChannelScanSheet = sheet;
    if (sheet->GetPageCount() > 0) RunSetupSheetModal(sheet);
    m_pChannelScanSheet = nullptr;
    m_pTerrestrialSetupPage = nullptr;
    m_pSatelliteSetupPage = nullptr;
    for (CPropertyPage* page : pages) {
      if (m_pScanPage == page) m_pScanPage = nullptr;  // no scan message reaches a page that is gone
      delete page;
    }
    delete sheet;
  } while (m_bReopenChannelScan);
}

void CMainFrame::OpenChannelScan() { OnChannelScan(); }

void CMainFrame::SetScanPage(CWnd* page) {
  if (page) m_pScanPage = page;
}

void CMainFrame::ReopenChannelScanAfterEmptyScan() {
  if (!m_pChannelScanSheet) return;
  // The sheet's modal loop ends once the summary has returned; OnChannelScan then runs it again.
  m_bReopenChannelScan = TRUE;
  m_pChannelScanSheet->EndDialog(IDOK);
}

// ---- The context menu.

void CMainFrame::BuildContextMenu(CMenu* menu) {
  const int state = GetDeviceState(FALSE, -1);
  const bool fullScreen = GetSafeHwnd() && IsZoomed();
  auto item = [&](UINT id, bool checked, CString label = CString()) {
    if (label.IsEmpty()) label = GetTooltipPart(GetCommandText(id));
    menu->AppendMenu(MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), id, label);
  };
  auto separator = [&] { menu->AppendMenu(MF_SEPARATOR); };
  item(32771, state == kStateLive || state == kStateFilePlaying);
  item(32772, state == kStateFilePaused);
  item(32773, state == kStateIdle);
  item(32778, state == kStateRecording);
  item(32873, state == kStateFileBackward);
  item(32872, state == kStateFileForward);
  item(32874, state == kStateTimeShiftPaused || state == kStateTimeShiftPlaying);
  separator();
  item(32870, false);
  item(32871, false);
  if (m_pDeviceManager && m_pDeviceManager->GetLastDeviceIndex() <= 1) item(32816, false);
  item(32877, false);
  item(32875, false);
  item(32876, false);
  item(32878, IsShown(m_pDvbTeletextDlg) || IsShown(m_pAnalogTeletextDlg));
  item(33121, false);
  item(32892, m_bMute != FALSE);
  separator();
  item(kCmdConfiguration, false);
  item(kCmdChannelScan, false);
  item(32780, false);
  item(32864, IsShown(m_pProgramListPanel));
  if (fullScreen)
    item(kCmdPanelFullScreen, m_nShowPanelFullScreen != 0, GetTooltipPart(GetCommandText(kCmdControlPanel)));
  else
    item(kCmdControlPanel, m_nShowPanel != 0);
  CString screen = GetLanguageText(g_strLanguageFile, fullScreen ? "String194" : "String195");
  if (screen.IsEmpty()) screen = fullScreen ? "Restore Screen" : "Full Screen";
  item(kCmdFullScreen, false, screen);
  separator();
  item(32817, m_nTopMost != 0);
  separator();
  item(57664, false);
  separator();
  item(57665, false);
}

void CMainFrame::OnContextMenu(CWnd*, CPoint point) {
  ShowCursorForModal();
  if (GetSafeHwnd() && ::GetForegroundWindow() != m_hWnd) SetForegroundWindow();
  if (m_pSubtitleDlg) LayoutTunerWindows(FALSE);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  BuildContextMenu(&menu);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

// ---- The skin menu.

void CMainFrame::OnMenuRange(UINT id) {
  const INT_PTR index = static_cast<INT_PTR>(id) - kFirstSkinCommand;
  if (index < 0 || index >= m_skinMenuNames.GetSize()) return;
  const CString name = m_skinMenuNames[index];
  m_skinMenuNames.RemoveAll();
  if (name.CompareNoCase(m_strSkin) == 0) return;
  m_strSkin = name;
  if (m_pControlPanel && m_pControlPanel->GetSafeHwnd()) {
    RECT rc{};
    m_pControlPanel->GetWindowRect(&rc);
    m_strPanelPos.Format("%d,%d,%d,%d,0", static_cast<int>(rc.top), static_cast<int>(rc.bottom),
                         static_cast<int>(rc.left), static_cast<int>(rc.right));
  }
  const bool listShown = IsShown(m_pProgramListPanel);
  DestroyProgramListPanel();
  if (m_pControlPanel) {
    if (m_pControlPanel->GetSafeHwnd()) m_pControlPanel->DestroyWindow();
    delete m_pControlPanel;
    m_pControlPanel = nullptr;
  }
  LoadSkins();
  const int mode = GetPlayMode(FALSE, -1);
  const int state = GetDeviceState(FALSE, -1);
  if (m_pControlPanel) {
    if (mode == kPlayFileTv || mode == kPlayFileRadio) {
      m_pControlPanel->SetPlaybackPosition(100, 100, 0);
      ShowChannelOnPanel(0, FileTitle(m_strPlayFilePath));
    } else if ((mode == kPlayLiveTv || mode == kPlayLiveRadio) && state >= kStateTimeShiftPaused &&
               state <= kStateFileBackward) {
      m_pControlPanel->SetPlaybackPosition(100, 100, 0);
    }
  }
  // The new channel list shows as it did before (its creation shows it).
  if (m_pProgramListPanel && IsShown(m_pProgramListPanel) != listShown) OnFavoriteList();
  RepaintFrame();
}

// ---- Help.

void CMainFrame::OnHelp() { WinHelp(0, HELP_CONTEXT); }

void CMainFrame::WinHelp(DWORD_PTR, UINT command) {
  CWinApp* app = AfxGetApp();
  if (!app || !app->m_pszHelpFilePath) return;
  CString path = app->m_pszHelpFilePath;
  const int dot = path.ReverseFind('.');
  if (dot > path.ReverseFind('\\')) path = path.Left(dot);
  path += ".chm";
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  HtmlHelp(nullptr, path, command == 2 ? 2 : HH_DISPLAY_TOPIC, 0);  // command 2 passes through
}
