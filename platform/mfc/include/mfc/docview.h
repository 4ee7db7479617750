// The document/view framework: CDocument holds the data, CView shows it in a
// frame, CDocTemplate / CSingleDocTemplate make the three from run-time classes.
// Commands route frame -> active view -> its document -> the template -> frame -> application.
#pragma once

#include <vector>

#include "mfc/archive.h"
#include "mfc/collections.h"
#include "mfc/dc.h"
#include "mfc/frame.h"

// The class library's standard commands.
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_PAGE_SETUP 0xE105
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_FILE_PRINT 0xE107
#define ID_FILE_PRINT_DIRECT 0xE108
#define ID_FILE_PRINT_PREVIEW 0xE109
#define ID_FILE_MRU_FILE1 0xE110
#define ID_FILE_MRU_FILE16 0xE11F
#define ID_EDIT_FIND 0xE124
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141

#define WM_INITIALUPDATE 0x0364  // sent to the views when a document is new or opened
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

class CDocTemplate;
class CDocument;
class CView;

// What a frame's creation needs to make its view (lpCreateParams of the frame and the view).
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument();
  ~CDocument() override;  // leaves its template

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCSTR lpszTitle);       // and the frames' titles
  const CString& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE);  // the title becomes the file's name
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  // Views.
  void AddView(CView* pView);     // the view's document becomes this one
  void RemoveView(CView* pView);  // the last view going closes an auto-delete document
  POSITION GetFirstViewPosition() const;  // null without views
  CView* GetNextView(POSITION& rPosition) const;
  // OnUpdate of every view but pSender.
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = nullptr);
  virtual void OnChangedViewList();

  // Life.
  virtual void DeleteContents();  // empties the data (nothing by default)
  virtual BOOL OnNewDocument();   // DeleteContents, not modified, no path; FALSE refuses
  virtual BOOL OnOpenDocument(LPCSTR lpszPathName);  // reads by Serialize; FALSE (with a message) on failure
  virtual BOOL OnSaveDocument(LPCSTR lpszPathName);  // writes by Serialize to a new file renamed over the old
  virtual void OnCloseDocument();  // destroys the frames of its views, then the document (auto-delete)
  virtual BOOL SaveModified();     // asks to save a modified document; FALSE: the user cancelled
  virtual BOOL CanCloseFrame(CFrameWnd* pFrame);  // SaveModified unless another frame shows the document
  // Save (bReplace: the new path becomes the document's); null asks with the save dialog. FALSE on failure or cancel.
  virtual BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE);
  virtual BOOL DoFileSave();       // Save: to the path, or Save As without one
  virtual void Serialize(CArchive& ar);  // reads or writes the data; nothing by default
  virtual void ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;  // then the template

  BOOL m_bAutoDelete = TRUE;  // deleted when its last view goes
  BOOL m_bEmbedded = FALSE;

  afx_msg void OnFileClose();
  afx_msg void OnFileSave();
  afx_msg void OnFileSaveAs();

 protected:
  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  BOOL m_bModified = FALSE;
  std::vector<CView*> m_viewList;
  friend class CDocTemplate;
  DECLARE_MESSAGE_MAP()
};

// What a print run knows; the view's printing hooks read and set it.
struct CPrintInfo {
  CPrintInfo();
  BOOL m_bDocObject = FALSE;
  BOOL m_bPreview = FALSE;        // print preview rather than the printer
  BOOL m_bDirect = FALSE;         // ID_FILE_PRINT_DIRECT: no print dialog
  BOOL m_bContinuePrinting = TRUE;  // OnPrepareDC may clear it to end the run
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 1;
  LPVOID m_lpUserData = nullptr;
  CRect m_rectDraw;               // the page's printable area in logical units
  CString m_strPageDesc;
  void SetMinPage(UINT nMinPage) { m_nMinPage = nMinPage; }
  void SetMaxPage(UINT nMaxPage) { m_nMaxPage = nMaxPage; }
  UINT GetMinPage() const { return m_nMinPage; }
  UINT GetMaxPage() const { return m_nMaxPage; }
  UINT GetFromPage() const { return m_nFromPage; }
  UINT GetToPage() const { return m_nToPage; }
  UINT GetOffsetPage() const { return 0; }
  HDC m_hPrinterDC = nullptr;      // the printer chosen by DoPreparePrinting (owned by the run)
  UINT m_nMinPage = 1, m_nMaxPage = 0xFFFF, m_nFromPage = 1, m_nToPage = 0xFFFF;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView();
  ~CView() override;  // leaves its document

  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnDraw(CDC* pDC) = 0;  // paints (WM_PAINT), prints and previews
  virtual void OnInitialUpdate();     // first show of a document: OnUpdate(null, 0, null)
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);  // the document changed: invalidates
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);  // ends a print run past one page without a maximum
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

  // Printing.
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);  // DoPreparePrinting; FALSE cancels the run
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);  // OnDraw
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
  // The print dialog (scripted in tests under the modal kind "print"; no script: OK) and
  // the default printer's DC into pInfo. FALSE when cancelled or no printer DC is made.
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  afx_msg void OnFilePrint();         // ID_FILE_PRINT and ID_FILE_PRINT_DIRECT
  // The pages drawn as for the printer, shown in a preview window (Page Down / Page Up, Esc closes).
  afx_msg void OnFilePrintPreview();

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;  // a view class when none is given; WS_BORDER as a client edge
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;  // then the document
  void PostNcDestroy() override;  // deletes the view

 protected:
  CDocument* m_pDocument = nullptr;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);  // joins the context's document
  afx_msg void OnDestroy();
  afx_msg void OnPaint();                               // OnPrepareDC and OnDraw on a paint DC
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);  // becomes the active view
  LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
  friend class CDocument;
  DECLARE_MESSAGE_MAP()

 private:
  bool RunPrint(CPrintInfo& info, CDC& dc, LPCSTR docName);
};

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative, yesAlreadyOpen };

  // nIDResource: the string ("title\ndoc name\nnew name\nfilter\n.ext\ntype id\ntype name"),
  // menu, accelerators and toolbar of the frames it makes.
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
  ~CDocTemplate() override;  // deletes the documents it still holds

  virtual void LoadTemplate();  // reads the string resource (once)
  virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;  // FALSE when the part is absent
  virtual CDocument* CreateNewDocument();  // null when the class cannot be made
  // The frame with its view for pDoc, from resource nIDResource; null (and a message) on failure.
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
  virtual void SetDefaultTitle(CDocument* pDocument) = 0;
  // Null path: a new document; else the file read into one. Null on failure.
  virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual Confidence MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch);
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
};

// One document at a time: a new or opened file reuses the document and its frame.
class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
 public:
  CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                     CRuntimeClass* pViewClass);
  ~CSingleDocTemplate() override;

  void AddDocument(CDocument* pDoc) override;  // a second document is refused (ignored)
  void RemoveDocument(CDocument* pDoc) override;
  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& rPos) const override;
  void SetDefaultTitle(CDocument* pDocument) override;  // the document name part, else "Untitled"
  CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;

 protected:
  CDocument* m_pOnlyDoc = nullptr;
};

namespace mfc::detail {
// The printer DC of the last print run and of the last preview, kept until the next one
// (gdi::PrinterJob reads their pages); null before the first. Tests read them through mfc/ui_test.h.
HDC LastPrinterDC();
HDC LastPreviewDC();
HWND PreviewWindow();  // the open print preview window, or null
}  // namespace mfc::detail
