// The frame's skin: the skin folder, the logos, the player skin set and the
// two panels built on its groups.
#include "app/MainFrame.h"
#include "gdi/image.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinSet.h"
#include "win32/folders.h"
#include "win32/find.h"
#include "win32/metrics.h"

namespace {

constexpr UINT kSkinDialogTemplate = 151;
constexpr int kFmKind = 10;

// Zero width and height keep the file's own size, and the result is a DIB section owned by the
// caller. It is null when the file can't be loaded.
HBITMAP LoadDib(const CString& path) {
  return static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

// The slot owns its bitmap, so the old one is deleted before the handle is overwritten. A null
// bitmap from a failed load still empties the slot.
void Replace(HBITMAP* slot, HBITMAP bitmap) {
  if (*slot) DeleteObject(*slot);
  *slot = bitmap;
}

bool FileExists(const CString& path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// A stored panel rectangle is used only when it lies on the desktop and fits in it.
bool CMainFrame::FitsDesktop(const RECT& rc, bool checkTopAboveMinus20) {
  RECT desk{};
  ::GetWindowRect(::GetDesktopWindow(), &desk);
  int width = rc.right - rc.left, height = rc.bottom - rc.top;
  // The comparisons are strict. On a desktop 1080 high a top of 1049 passes and 1050 fails, so
  // more than 30 rows stay above the bottom edge; a rectangle as wide as the desktop fails too.
  return rc.bottom > rc.top && rc.right > rc.left && (!checkTopAboveMinus20 || rc.top > -20) &&
         rc.top < desk.bottom - 30 && rc.bottom > 0 && rc.left < desk.right && rc.right > 0 &&
         width < desk.right - desk.left && height < desk.bottom - desk.top;
}

void CMainFrame::LoadSkins() {
  CString folder;
  folder.Format("%s\\Skins\\%s", static_cast<LPCSTR>(m_strInstallPath), static_cast<LPCSTR>(m_strSkin));
  SetCurrentDirectoryA(folder);

  CString logo = folder + "\\Main.bmp";
  if (!FileExists(logo)) logo = folder + "\\Sarnovite.bmp";
  Replace(&m_hLogoBitmap, LoadDib(logo));
  Replace(&m_hDigitalRadioBitmap, LoadDib(folder + "\\DigitalRadio.bmp"));
  Replace(&m_hFmRadioBitmap, LoadDib(folder + "\\FMRadio.bmp"));

  g_strSkinFolder = folder + "\\";

  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(folder + "\\*.SKN", &found);
  // A folder without a .SKN file still changes the logos above, but the skin set and the panels
  // stay as they were.
  if (find == INVALID_HANDLE_VALUE) return;
  // One match is enough, so the search closes at once; found keeps the file name.
  FindClose(find);

  m_pSkinSet = std::make_unique<CSkinSet>();
  m_pSkinSet->Load(folder + "\\" + found.cFileName, 0);

  CSkinGroup* player = m_pSkinSet->FindGroup("Player");
  if (!player) player = m_pSkinSet->FindGroup("Movrel_Player");
  if (!player) return;

  auto* panel = new CControlPanel(this, player);
  panel->SetZoomMode(0);
  panel->SetPaintBackground(TRUE);
  if (!panel->Create(kSkinDialogTemplate, this)) {
    delete panel;
    return;
  }
  // Stored only after Create succeeds, so the member never points at the panel deleted above.
  m_pControlPanel = panel;
  if (m_nShowPanel) panel->ShowWindow(SW_SHOW);
  panel->SetCamState(FALSE);
  panel->SetOperateState(2);
  panel->SetChannelNumber(m_currentProgram.number);
  panel->SetChannelName(m_currentProgram.kind == kFmKind ? m_currentProgram.displayName : m_currentProgram.name);
  UpdatePanelButtons();

  RECT stored{};
  int flag = 0;
  RECT place{};
  // A position that can't be parsed, is empty or lies off the desktop leaves the panel where
  // Create put it.
  if (ParseWindowRect(m_strPanelPos, &stored, &flag) && !IsRectEmpty(&stored) && FitsDesktop(stored, false))
    place = stored;
  else
    panel->GetWindowRect(&place);
  if (m_nShowPanel) {
    panel->SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    panel->UpdateWindow();
  }

  CreateProgramListPanel();
  SetVolume(m_nVolume, TRUE);
}

// Without a skin set or a Favorite_List group the frame has no list panel, so users of
// m_pProgramListPanel must test it for null.
void CMainFrame::CreateProgramListPanel() {
  if (!m_pSkinSet) return;
  CSkinGroup* group = m_pSkinSet->FindGroup("Favorite_List");
  if (!group) return;
  auto* panel = new CProgramListPanel(this, group);
  if (!panel->Create(kSkinDialogTemplate, this)) {
    delete panel;
    return;
  }
  m_pProgramListPanel = panel;
  panel->ShowWindow(SW_SHOW);
}
