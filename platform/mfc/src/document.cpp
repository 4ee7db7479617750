// CDocument: views, title and path, new/open/save with serialisation, closing.
#include "mfc/docview.h"

#include <algorithm>

#include "mfc/app.h"
#include "mfc/dialog.h"
#include "mfc/exception.h"
#include "mfc/filedlg.h"
#include "win32/folders.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

namespace {
// View positions are 1-based indexes in the view list.
POSITION PosOf(size_t index) { return reinterpret_cast<POSITION>(static_cast<uintptr_t>(index + 1)); }
// The offset of one keeps null free to mean "no position". IndexOf(nullptr) wraps to the largest
// size_t, so callers must test the position itself or the range before they use the result.
size_t IndexOf(POSITION p) { return static_cast<size_t>(reinterpret_cast<uintptr_t>(p)) - 1; }
}  // namespace

CDocument::CDocument() = default;

// Views can outlive the document, so their back pointers are cleared before the template is told
// to drop it.
CDocument::~CDocument() {
  for (CView* v : m_viewList) v->m_pDocument = nullptr;
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// A null title is stored as an empty string. A frame holding several views of this document is
// refreshed once per view.
void CDocument::SetTitle(LPCSTR lpszTitle) {
  m_strTitle = lpszTitle ? lpszTitle : "";
  for (CView* v : m_viewList)
    if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(TRUE);
}

// Stores the full path and derives the title from its last component. Either separator counts: in
// "C:\docs\a.txt" the last one is at index 7, so Mid(8) gives "a.txt". Without a separator the
// index is -1 and the whole string becomes the title.
void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU) {
  m_strPathName = lpszPathName ? lpszPathName : "";
  CString name = m_strPathName;
  int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
  if (slash >= 0) name = name.Mid(slash + 1);
  SetTitle(name);
  if (bAddToMRU)
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView) {
  // A null view or one already listed is ignored, so the list holds no duplicates.
  if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end()) return;
  // A view belongs to one document at a time. Leaving the former one goes through its RemoveView,
  // which can delete that document if this was its last view.
  if (pView->m_pDocument && pView->m_pDocument != this) pView->m_pDocument->RemoveView(pView);
  m_viewList.push_back(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
  auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  // The back pointer is cleared before the notification, because this object may no longer exist
  // when that call returns.
  pView->m_pDocument = nullptr;
  OnChangedViewList();  // may delete this document
}

POSITION CDocument::GetFirstViewPosition() const { return m_viewList.empty() ? nullptr : PosOf(0); }

// Returns the view at the position and moves the position on. With two views, position 1 yields
// index 0 and becomes 2, which yields index 1 and becomes null. A null or stale position yields
// null and ends the walk.
CView* CDocument::GetNextView(POSITION& rPosition) const {
  size_t i = IndexOf(rPosition);
  if (!rPosition || i >= m_viewList.size()) {
    rPosition = nullptr;
    return nullptr;
  }
  rPosition = i + 1 < m_viewList.size() ? PosOf(i + 1) : nullptr;
  return m_viewList[i];
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  // A view may go while another updates: walk a copy, skipping views that left.
  std::vector<CView*> views = m_viewList;
  // The lookup in the live list compares pointers only, so a view that has been destroyed is not
  // dereferenced. Views added during the walk are not updated. A null sender updates them all.
  for (CView* v : views)
    if (v != pSender && std::find(m_viewList.begin(), m_viewList.end(), v) != m_viewList.end())
      v->OnUpdate(pSender, lHint, pHint);
}

void CDocument::OnChangedViewList() {
  // Losing the last view closes an auto-deleting document. OnCloseDocument may end in "delete
  // this", so the return must follow without touching a member.
  if (m_viewList.empty() && m_bAutoDelete) {
    OnCloseDocument();
    return;
  }
  for (CView* v : m_viewList)
    if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(TRUE);
}

void CDocument::DeleteContents() {}

// Reuses the object for an empty document. The path is cleared, which makes the next save ask for
// a name, but the title is left as it was.
BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT) {
  char text[512] = {0};
  // The exception's own text is preferred. A null exception, or one whose GetErrorMessage returns
  // FALSE as the CException base does, gets the generic sentence with the path.
  if (!e || !e->GetErrorMessage(text, sizeof text)) {
    CString msg = CString(bSaving ? "Failed to save document " : "Failed to open document ") +
                  (lpszPathName ? lpszPathName : "") + ".";
    AfxMessageBox(msg, MB_ICONEXCLAMATION);
    return;
  }
  AfxMessageBox(text, MB_ICONEXCLAMATION);
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName) {
  CFile file;
  CFileException fe;
  if (!lpszPathName || !file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
    ReportSaveLoadException(lpszPathName, &fe, FALSE, 0);
    return FALSE;
  }
  // The old contents are dropped only once the file has opened, so a failed open leaves the
  // document as it was.
  DeleteContents();
  try {
    // The archive lives inside the try block, so unwinding destroys it before the handler aborts
    // the file it refers to.
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = this;
    Serialize(ar);
    ar.Close();
    file.Close();
  } catch (CException* e) {
    // Abort does not throw, which suits a handler. DeleteContents then discards whatever part was
    // read, so no half-loaded document remains.
    file.Abort();
    DeleteContents();
    ReportSaveLoadException(lpszPathName, e, FALSE, 0);
    // The exception was thrown by pointer, so it is released here, after its message has been
    // shown.
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName) {
  if (!lpszPathName || !*lpszPathName) return FALSE;
  // The old file stays whole until the new one is complete.
  CString temp = CString(lpszPathName) + ".new";
  CFile file;
  CFileException fe;
  // Writing goes to a sibling file, for example "a.txt.new" for "a.txt". modeCreate overwrites one
  // left from an earlier attempt.
  if (!file.Open(temp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &fe)) {
    // The message should name the file the user asked for, not the temporary one.
    fe.m_strFileName = lpszPathName;
    ReportSaveLoadException(lpszPathName, &fe, TRUE, 0);
    return FALSE;
  }
  try {
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = this;
    Serialize(ar);
    // The archive buffers its output, so it must be closed while the file is still open. Both
    // closes sit inside the try block, since a late write error can surface there.
    ar.Close();
    file.Close();
  } catch (CException* e) {
    file.Abort();
    DeleteFileA(temp);
    ReportSaveLoadException(lpszPathName, e, TRUE, 0);
    e->Delete();
    return FALSE;
  }
  // The finished file takes the target's name in one move, replacing an existing target.
  if (!MoveFileExA(temp, lpszPathName, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temp);
    CFileException moved(CFileException::accessDenied, static_cast<LONG>(GetLastError()), lpszPathName);
    ReportSaveLoadException(lpszPathName, &moved, TRUE, 0);
    return FALSE;
  }
  // Reached only after the move succeeded. Every failure path leaves the modified flag alone, so
  // the user is still asked about the changes.
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Destroying the frames removes the views; the document must outlive that.
  BOOL autoDelete = m_bAutoDelete;
  // With the flag off, removing the last view does not make OnChangedViewList call back into this
  // method and delete the object in mid-loop.
  m_bAutoDelete = FALSE;
  while (!m_viewList.empty()) {
    CView* v = m_viewList.front();
    CFrameWnd* f = v->GetParentFrame();
    if (f && f->m_hWnd)
      f->DestroyWindow();
    else if (v->m_hWnd)
      v->DestroyWindow();
    // Guarantees progress: if the view is still first after its window was handled, it is taken
    // off by hand. Otherwise the loop would not end.
    if (!m_viewList.empty() && m_viewList.front() == v) RemoveView(v);  // a view without a window
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  // Nothing may use the object after this, and callers must allow for it being gone.
  if (m_bAutoDelete) delete this;
}

// TRUE means the caller may go on. Answering No allows that without clearing the modified flag,
// while Yes allows it only if the save worked, so a cancelled file dialog also stops the close.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
  switch (AfxMessageBox(CString("Save changes to ") + name + "?", MB_YESNOCANCEL)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    default:
      return TRUE;
  }
}

// Asks about changes only when each view sits in the given frame. If another frame shows the
// document, closing this one loses nothing.
BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame) {
  for (CView* v : m_viewList)
    if (v->GetParentFrame() != pFrame) return TRUE;  // still shown elsewhere
  return SaveModified();
}

// An empty path brings up the Save As dialog, starting from the current path or, failing that, the
// title. With bReplace FALSE the document keeps its old path, as when writing a copy.
BOOL CDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  CString path = lpszPathName ? lpszPathName : "";
  if (path.IsEmpty()) {
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    CString filter, ext;
    if (m_pDocTemplate) {
      CString filterName;
      // A template name "Text (*.txt)" with extension ".txt" gives "Text (*.txt)|*.txt|", to which
      // the All Files pair and the closing bar are added.
      if (m_pDocTemplate->GetDocString(filterName, CDocTemplate::filterName) &&
          m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty())
        filter = filterName + "|*" + ext + "|";
      // The dialog puts in the dot itself when it appends a default extension, so ".txt" is passed
      // as "txt".
      if (m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && ext.GetLength() > 0 && ext[0] == '.')
        ext = ext.Mid(1);
    }
    filter += "All Files (*.*)|*.*||";
    CFileDialog dlg(FALSE, ext.IsEmpty() ? nullptr : static_cast<LPCSTR>(ext), name,
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, AfxGetMainWnd());
    if (dlg.DoModal() != IDOK) return FALSE;
    path = dlg.GetPathName();
  }
  if (!OnSaveDocument(path)) return FALSE;
  // The new path is adopted only after the write succeeded, so a failed Save As leaves path and
  // title unchanged.
  if (bReplace) SetPathName(path);
  return TRUE;
}

BOOL CDocument::DoFileSave() {
  if (m_strPathName.IsEmpty()) return DoSave(nullptr);
  return DoSave(m_strPathName);
}

void CDocument::Serialize(CArchive&) {}

// Commands the document does not handle are offered to its template, if it has one.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  // The document may have been deleted when this returns.
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
// The null path forces the dialog even when the document already has a file.
void CDocument::OnFileSaveAs() { DoSave(nullptr); }
