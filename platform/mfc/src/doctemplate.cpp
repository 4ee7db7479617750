// CDocTemplate and CSingleDocTemplate: documents, frames and views made from run-time classes.
#include "mfc/app.h"
#include "mfc/dialog.h"
#include "mfc/docview.h"
#include "win32/resource.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() = default;

// Reads the string once; later calls find it filled. GetDocString works on m_strDocStrings alone
// and finds nothing until this has run.
void CDocTemplate::LoadTemplate() {
  if (!m_strDocStrings.IsEmpty()) return;
  std::string text;
  if (win32::FindResourceString(AfxGetResourceHandle(), m_nIDResource, &text)) m_strDocStrings = text.c_str();
}

// Returns one field of the newline-separated m_strDocStrings. For "A\nB\nC" and index 1 the loop
// leaves start at 2, the next newline is at 3, and Mid(2, 1) gives "B". An empty field still
// returns TRUE; FALSE means there are too few fields or no string at all.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
  rString.Empty();
  int start = 0;
  for (int i = 0; i < static_cast<int>(index); ++i) {
    int nl = m_strDocStrings.Find('\n', start);
    if (nl < 0) return FALSE;
    start = nl + 1;
  }
  if (start > m_strDocStrings.GetLength() || (start == 0 && m_strDocStrings.IsEmpty())) return FALSE;
  int end = m_strDocStrings.Find('\n', start);
  rString = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
  return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* obj = m_pDocClass->CreateObject();
  auto* doc = dynamic_cast<CDocument*>(obj);
  // An object of the wrong class is deleted here; after a failed creation obj is null and the
  // delete does nothing.
  if (!doc) {
    delete obj;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  // The context tells the frame, while it is being created, which view class to use and which
  // document the view belongs to.
  CCreateContext ctx;
  ctx.m_pCurrentFrame = pOther;
  ctx.m_pCurrentDoc = pDoc;
  ctx.m_pNewViewClass = m_pViewClass;
  ctx.m_pNewDocTemplate = this;
  CObject* obj = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  auto* frame = dynamic_cast<CFrameWnd*>(obj);
  if (!frame) {
    delete obj;
    AfxMessageBox("Failed to create the document's window.", MB_ICONEXCLAMATION);
    return nullptr;
  }
  // A frame that fails is gone: its PostNcDestroy deleted it.
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) {
    AfxMessageBox("Failed to create the document's window.", MB_ICONEXCLAMATION);
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  if (pFrame) pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
  if (pDoc->m_pDocTemplate == this) pDoc->m_pDocTemplate = nullptr;
}

// A document already open under this path wins over the extension. Otherwise the end of the path
// is compared without regard to case: a filter of ".txt" makes "A.TXT" native. Everything else is
// foreign, which is a weaker match and not a refusal.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch) {
  rpDocMatch = nullptr;
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* doc = GetNextDoc(pos);
    if (doc && doc->GetPathName().CompareNoCase(lpszPathName) == 0) {
      rpDocMatch = doc;
      return yesAlreadyOpen;
    }
  }
  CString ext;
  if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
    CString path(lpszPathName);
    if (path.GetLength() >= ext.GetLength() && path.Right(ext.GetLength()).CompareNoCase(ext) == 0)
      return yesAttemptNative;
  }
  return yesAttemptForeign;
}

BOOL CDocTemplate::SaveAllModified() {
  // The walk stops at the first refusal, when earlier documents may already have been saved.
  for (POSITION pos = GetFirstDocPosition(); pos;)
    if (CDocument* doc = GetNextDoc(pos); doc && !doc->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // The pointers are collected first, since closing a document can change the list being walked.
  std::vector<CDocument*> docs;
  for (POSITION pos = GetFirstDocPosition(); pos;)
    if (CDocument* doc = GetNextDoc(pos)) docs.push_back(doc);
  for (CDocument* doc : docs) doc->OnCloseDocument();
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // RemoveDocument clears m_pOnlyDoc, so doc keeps the pointer for the delete. Cutting the link
  // first means the dying document no longer refers to this template.
  if (CDocument* doc = m_pOnlyDoc) {
    RemoveDocument(doc);
    delete doc;
  }
}

// Holds one document at most: a different second one is ignored and gets no link to the template.
void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  if (m_pOnlyDoc && m_pOnlyDoc != pDoc) return;
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  if (pDoc != m_pOnlyDoc) return;
  CDocTemplate::RemoveDocument(pDoc);
  m_pOnlyDoc = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const {
  // The position is just a non-null marker and is never dereferenced. GetNextDoc sets it to null,
  // so a walk ends after one document.
  return m_pOnlyDoc ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(1)) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* doc = rPos ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return doc;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString name;
  if (!GetDocString(name, docName) || name.IsEmpty()) name = "Untitled";
  pDocument->SetTitle(name);
}

// Loads lpszPathName, or starts an empty document when it is null. The first call creates the
// document and its frame; later calls reuse both, once SaveModified agrees to give up the current
// contents. Returns null on refusal or failure.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* doc = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  bool newDoc = false, newFrame = false;
  if (doc) {
    if (!doc->SaveModified()) return nullptr;
    POSITION vp = doc->GetFirstViewPosition();
    if (CView* v = doc->GetNextView(vp)) frame = v->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    if (!doc) {
      AfxMessageBox("Failed to create empty document.", MB_ICONEXCLAMATION);
      return nullptr;
    }
    newDoc = true;
  }
  if (!frame) {
    // The frame's view joins the document; a failing frame must not take the document with it.
    BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
      // Only a document made by this call is deleted; one that existed before outlives the failed
      // frame.
      if (newDoc) delete doc;
      return nullptr;
    }
    newFrame = true;
  }
  if (!lpszPathName) {
    SetDefaultTitle(doc);
    if (!bMakeVisible) doc->m_bEmbedded = TRUE;
    if (!doc->OnNewDocument()) {
      if (newFrame) frame->DestroyWindow();  // its view goes, and with it the new document
      return nullptr;
    }
  } else {
    if (!doc->OnOpenDocument(lpszPathName)) {
      // A frame made by this call goes with the failed load, while a reused window stays open.
      if (newFrame) {
        frame->DestroyWindow();
      } else if (!doc->IsModified()) {
        // The old contents are gone: what is left is a new, empty document.
        SetDefaultTitle(doc);
        doc->OnNewDocument();
      }
      return nullptr;
    }
    // The path is set only after a successful load, so a failed one does not rename the document.
    doc->SetPathName(lpszPathName);
  }
  if (newFrame)
    if (CWinThread* th = AfxGetThread(); th && !th->m_pMainWnd) th->m_pMainWnd = frame;
  // Comes last, so that the views get their initial update from a document that is already filled.
  InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}
