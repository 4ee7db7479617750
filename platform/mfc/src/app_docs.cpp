// CWinApp's documents: templates, the standard file commands, the recent-file list.
#include <algorithm>

#include "mfc/app.h"
#include "mfc/dialog.h"
#include "mfc/docview.h"
#include "mfc/filedlg.h"
#include "mfc/menu.h"
#include "win32/menu.h"
#include "win32/scripted.h"

// Keeps the application's document templates and its recent-file list, and carries out the file
// commands with them. Opening a path, from the dialog or the recent list, goes through
// OpenDocumentFile, which asks the templates how well they match and hands the path to the best
// one. The recent list lives in memory with the newest first, is read from the profile by
// LoadStdProfileSettings and is written back whenever a file is added.
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnOpenRecentFile)
END_MESSAGE_MAP()

namespace {
constexpr const char kRecentSection[] = "Recent File List";
constexpr UINT kMaxRecent = 16;
// A position is the index plus one, so index 0 becomes 1 and null stays free to mean the end.
POSITION PosOf(size_t index) { return reinterpret_cast<POSITION>(static_cast<uintptr_t>(index + 1)); }
size_t IndexOf(POSITION p) { return static_cast<size_t>(reinterpret_cast<uintptr_t>(p)) - 1; }
}  // namespace

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  // A template is held once, since the destructor deletes each entry of the list.
  if (!pTemplate || std::find(m_templates.begin(), m_templates.end(), pTemplate) != m_templates.end()) return;
  pTemplate->LoadTemplate();
  m_templates.push_back(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const { return m_templates.empty() ? nullptr : PosOf(0); }

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
  // A null position wraps to the largest size_t here; the test below catches it before the index
  // is used.
  size_t i = IndexOf(pos);
  if (!pos || i >= m_templates.size()) {
    pos = nullptr;
    return nullptr;
  }
  pos = i + 1 < m_templates.size() ? PosOf(i + 1) : nullptr;
  return m_templates[i];
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName) {
  // An empty name is refused here; OnFileNew makes new documents by passing null to the template
  // directly.
  if (!lpszFileName || !*lpszFileName || m_templates.empty()) return nullptr;
  CDocTemplate* best = nullptr;
  CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
  for (CDocTemplate* t : m_templates) {
    CDocument* open = nullptr;
    CDocTemplate::Confidence c = t->MatchDocType(lpszFileName, open);
    if (c == CDocTemplate::yesAlreadyOpen) {
      // Already open: its frame comes forward.
      POSITION vp = open->GetFirstViewPosition();
      if (CView* v = open->GetNextView(vp))
        if (CFrameWnd* f = v->GetParentFrame()) f->ActivateFrame();
      return open;
    }
    // Strictly greater, so the template added first wins a tie, and one that answers noAttempt is
    // not chosen.
    if (c > bestMatch) {
      bestMatch = c;
      best = t;
    }
  }
  return best ? best->OpenDocumentFile(lpszFileName) : nullptr;
}

BOOL CWinApp::SaveAllModified() {
  // Stops at the first template that refuses, leaving later ones unasked.
  for (CDocTemplate* t : m_templates)
    if (!t->SaveAllModified()) return FALSE;
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  for (CDocTemplate* t : m_templates) t->CloseAllDocuments(bEndSession);
}

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  CString filter;
  // A template named "Text" with extension ".txt" adds "Text|*.txt|". Those lacking either string
  // are left out, and the closing "||" ends the whole filter.
  for (CDocTemplate* t : m_templates) {
    CString name, ext;
    if (t->GetDocString(name, CDocTemplate::filterName) && t->GetDocString(ext, CDocTemplate::filterExt) &&
        !name.IsEmpty() && !ext.IsEmpty())
      filter += name + "|*" + ext + "|";
  }
  filter += "All Files (*.*)|*.*||";
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, AfxGetMainWnd());
  if (dlg.DoModal() != IDOK) return;
  OpenDocumentFile(dlg.GetPathName());
}

void CWinApp::OnFilePrintSetup() {
  win32::ModalShown shown;
  shown.kind = "print setup";
  CWnd* main = AfxGetMainWnd();
  shown.owner = main ? main->m_hWnd : nullptr;
  shown.caption = "Print Setup";
  win32::ModalScript script;
  shown.answer = IDOK;
  // No dialog is shown: the answer is IDOK unless a script supplies another, and both cases are
  // recorded.
  if (win32::TakeModalScript(shown.kind, &script)) {
    shown.scripted = true;
    shown.answer = script(shown);
  }
  // The one printer has no settings to change.
  win32::RecordModal(shown);
}

void CWinApp::OnAppExit() {
  // Posted rather than sent, so the current command finishes before the main window handles its
  // close.
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) ::PostMessage(main->m_hWnd, WM_CLOSE, 0, 0);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  // The limit matches the sixteen command ids from ID_FILE_MRU_FILE1 to ID_FILE_MRU_FILE16.
  m_nMaxMRU = std::min(nMaxMRU, kMaxRecent);
  m_recentFiles.clear();
  for (UINT i = 0; i < m_nMaxMRU; ++i) {
    char entry[16];
    std::snprintf(entry, sizeof entry, "File%u", i + 1);
    CString path = GetProfileString(kRecentSection, entry);
    // Empty slots are skipped, so File1 and File3 alone load as entries 0 and 1.
    if (!path.IsEmpty()) m_recentFiles.push_back(path);
  }
}

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName) {
  if (m_nMaxMRU == 0 || !lpszPathName || !*lpszPathName) return;
  CString path(lpszPathName);
  auto same = [&](const CString& p) { return p.CompareNoCase(path) == 0; };
  // Removing the path first, whatever its case, moves it to the front instead of listing it twice:
  // a, b with B added becomes B, a.
  m_recentFiles.erase(std::remove_if(m_recentFiles.begin(), m_recentFiles.end(), same), m_recentFiles.end());
  m_recentFiles.insert(m_recentFiles.begin(), path);
  if (m_recentFiles.size() > m_nMaxMRU) m_recentFiles.resize(m_nMaxMRU);
  // Every slot is written; those past the end of the list get null, which deletes values left from
  // a longer list.
  for (UINT i = 0; i < m_nMaxMRU; ++i) {
    char entry[16];
    std::snprintf(entry, sizeof entry, "File%u", i + 1);
    WriteProfileString(kRecentSection, entry, i < m_recentFiles.size() ? static_cast<LPCSTR>(m_recentFiles[i]) : nullptr);
  }
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  // Without a menu there are no items to rebuild, only a state to set.
  if (!pCmdUI->m_hMenu) {
    pCmdUI->Enable(!m_recentFiles.empty());
    return;
  }
  HMENU menu = pCmdUI->m_hMenu;
  // Earlier entries after the first go; the list is put in again.
  for (UINT id = ID_FILE_MRU_FILE1 + 1; id <= ID_FILE_MRU_FILE16; ++id) DeleteMenu(menu, id, MF_BYCOMMAND);
  if (m_recentFiles.empty()) {
    pCmdUI->SetText("Recent File");
    pCmdUI->Enable(FALSE);
    return;
  }
  // The first entry rewrites the existing item, which stays as the anchor for the next update; the
  // others go in behind it. With the item at index 3, three files take 3, 4 and 5.
  for (size_t i = 0; i < m_recentFiles.size(); ++i) {
    char text[300];
    std::snprintf(text, sizeof text, "&%zu %s", i + 1, static_cast<LPCSTR>(m_recentFiles[i]));
    UINT id = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
    if (i == 0)
      ModifyMenu(menu, pCmdUI->m_nIndex, MF_BYPOSITION | MF_STRING, id, text);
    else
      InsertMenu(menu, pCmdUI->m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, id, text);
  }
  pCmdUI->Enable(TRUE);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  // Unsigned, so an id below the range would wrap to a large index and fail the test below.
  size_t i = nID - ID_FILE_MRU_FILE1;
  if (i >= m_recentFiles.size()) return FALSE;
  CString path = m_recentFiles[i];
  if (!OpenDocumentFile(path)) {
    // A file that cannot be opened leaves the list.
    m_recentFiles.erase(m_recentFiles.begin() + static_cast<long>(i));
  }
  // The command counts as handled even when the file did not open. The shortened list reaches the
  // profile at the next AddToRecentFileList.
  return TRUE;
}
