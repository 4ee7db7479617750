// The single-document framework: a template making document, frame and view;
// command routing through them; saving and opening; printing; the toolbar.
#include "mfc_fixture.h"

#include "gdi/gdi.h"
#include "mfc/controls.h"
#include "mfc/docview.h"
#include "mfc/filedlg.h"
#include "mfc/ui_test.h"
#include "mfc/toolbar.h"
#include "win32/folders.h"
#include "win32/menu.h"
#include "win32/process.h"

namespace {

// Document, view, frame and application all append here, so one list shows which of them ran and
// in what order. The fixture clears it before it creates the document, and tests clear it before a
// step whose calls they compare.
std::vector<std::string> g_log;

class CNoteDoc : public CDocument {
  DECLARE_DYNCREATE(CNoteDoc)
 public:
  CString text;
  // The framework keeps one document object and calls this for each new one, so everything a
  // document holds must be reset here or it would leak into the next.
  void DeleteContents() override {
    g_log.push_back("doc:delete-contents");
    text.Empty();
  }
  // Loading must read the same fields in the same order as storing wrote them. For "hello" that is
  // a length byte, five characters and the four bytes of the number, 10 bytes in all.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << text << static_cast<DWORD>(7);
    else {
      DWORD seven = 0;
      ar >> text >> seven;
    }
  }
  void OnDocCmd() { g_log.push_back("doc"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)
BEGIN_MESSAGE_MAP(CNoteDoc, CDocument)
  ON_COMMAND(ID_NOTE_VIEW, &CNoteDoc::OnDocCmd)
  ON_COMMAND(ID_NOTE_DOC, &CNoteDoc::OnDocCmd)
END_MESSAGE_MAP()

class CNoteView : public CView {
  DECLARE_DYNCREATE(CNoteView)
 public:
  // The cast relies on the document template pairing this view class with CNoteDoc.
  CNoteDoc* GetDocument() const { return static_cast<CNoteDoc*>(m_pDocument); }
  // Screen, printer and preview all draw through here; printing keeps the kind of the last call.
  // The black square covers pixels 10 to 29 both ways, which the printing test samples inside and
  // outside.
  void OnDraw(CDC* pDC) override {
    ++draws;
    printing = pDC->IsPrinting();
    pDC->FillSolidRect(10, 10, 20, 20, RGB(0, 0, 0));
  }
  // The base call passes on to OnUpdate with hint 0, hence the "view:update 0" entry after this
  // one in the log.
  void OnInitialUpdate() override {
    g_log.push_back("view:initial-update");
    CView::OnInitialUpdate();
  }
  void OnUpdate(CView*, LPARAM lHint, CObject*) override { g_log.push_back("view:update " + std::to_string(lHint)); }
  // The page count set here decides how many times OnDraw is called for a print job: once for each
  // of the two pages.
  void OnBeginPrinting(CDC*, CPrintInfo* info) override {
    g_log.push_back("view:begin-printing");
    info->SetMaxPage(2);
  }
  void OnViewCmd() { g_log.push_back("view"); }
  void OnUpdateGrey(CCmdUI* ui) { ui->Enable(FALSE); }
  int draws = 0;
  bool printing = false;
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNoteView, CView)
BEGIN_MESSAGE_MAP(CNoteView, CView)
  ON_COMMAND(ID_NOTE_VIEW, &CNoteView::OnViewCmd)
  ON_UPDATE_COMMAND_UI(ID_NOTE_GREY, &CNoteView::OnUpdateGrey)
END_MESSAGE_MAP()

class CNoteFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CNoteFrame)
 public:
  // Returning -1 makes the creation of the window fail. The base runs first, and the bar needs its
  // buttons before it is docked and its separator is resized.
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!bar.CreateEx(this) || !bar.LoadToolBar(IDR_NOTES)) return -1;
    bar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&bar);
    // The separator widens to hold a combo box.
    bar.SetButtonInfo(1, IDC_TOOL_COMBO, TBBS_SEPARATOR, 100);
    // The rectangle is read after the separator has been widened, so the combo box gets the 100
    // pixels. The height of a drop-down list includes its opened list, so the bottom is moved to
    // 120 below the top.
    CRect r;
    bar.GetItemRect(1, &r);
    r.bottom = r.top + 120;
    combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, r, &bar, IDC_TOOL_COMBO);
    combo.AddString("100");
    combo.AddString("200");
    return 0;
  }
  void OnFrameCmd() { g_log.push_back("frame"); }
  void OnComboPicked() { g_log.push_back("frame:combo " + std::to_string(combo.GetCurSel())); }
  CToolBar bar;
  CComboBox combo;
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNoteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CNoteFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(ID_NOTE_VIEW, &CNoteFrame::OnFrameCmd)
  ON_COMMAND(ID_NOTE_DOC, &CNoteFrame::OnFrameCmd)
  ON_COMMAND(ID_NOTE_FRAME, &CNoteFrame::OnFrameCmd)
  ON_COMMAND(ID_TOOL_TWO, &CNoteFrame::OnFrameCmd)
  ON_CBN_SELENDOK(IDC_TOOL_COMBO, &CNoteFrame::OnComboPicked)
END_MESSAGE_MAP()

class CNoteApp : public CWinApp {
 public:
  CNoteApp() : CWinApp("Notes") {}
  void OnAppCmd() { g_log.push_back("app"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNoteApp, CWinApp)
  ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
  ON_COMMAND(ID_NOTE_VIEW, &CNoteApp::OnAppCmd)
  ON_COMMAND(ID_NOTE_DOC, &CNoteApp::OnAppCmd)
  ON_COMMAND(ID_NOTE_FRAME, &CNoteApp::OnAppCmd)
  ON_COMMAND(ID_NOTE_APP, &CNoteApp::OnAppCmd)
END_MESSAGE_MAP()

struct DocView : mfctest::MfcTest {
  // The template must be added before OnFileNew, which uses it to create the document, the frame
  // and the view and to set the main window. The fixture then finds all three starting from that
  // window. A failed assertion here keeps the test body from running with null pointers.
  void SetUp() override {
    MfcTest::SetUp();
    g_log.clear();
    app.AddDocTemplate(new CSingleDocTemplate(IDR_NOTES, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame),
                                              RUNTIME_CLASS(CNoteView)));
    app.LoadStdProfileSettings(4);
    app.OnFileNew();
    frame = dynamic_cast<CNoteFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    view = dynamic_cast<CNoteView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
  }
  CNoteApp app;
  CNoteFrame* frame = nullptr;
  CNoteView* view = nullptr;
  CNoteDoc* doc = nullptr;
};

TEST_F(DocView, ATemplateMakesDocumentFrameAndViewAndANewDocumentReusesThem) {
  EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  EXPECT_EQ(view->GetParent(), frame);
  EXPECT_EQ(frame->GetActiveDocument(), doc);
  // This is the log of the fixture's own OnFileNew: the document is emptied before the view gets
  // its first update.
  EXPECT_EQ(g_log, (std::vector<std::string>{"doc:delete-contents", "view:initial-update", "view:update 0"}));
  EXPECT_EQ(win32::WindowText(frame->m_hWnd), "Untitled - Notes");
  EXPECT_TRUE(frame->IsWindowVisible());
  POSITION pos = doc->GetFirstViewPosition();
  // GetNextView advances the position; null afterwards means that this was the only view.
  EXPECT_EQ(doc->GetNextView(pos), view);
  EXPECT_EQ(pos, nullptr);

  CString part;
  CDocTemplate* tmpl = doc->GetDocTemplate();
  ASSERT_NE(tmpl, nullptr);
  EXPECT_TRUE(tmpl->GetDocString(part, CDocTemplate::filterExt));
  EXPECT_EQ(std::string(part), ".note");
  // A part that exists but is empty still counts as found; only an index outside the known parts
  // yields FALSE.
  EXPECT_TRUE(tmpl->GetDocString(part, CDocTemplate::docName));
  EXPECT_EQ(std::string(part), "");
  EXPECT_FALSE(tmpl->GetDocString(part, static_cast<CDocTemplate::DocStringIndex>(9)));

  g_log.clear();
  doc->text = "kept until new";
  app.OnFileNew();  // the one document is emptied, not replaced
  EXPECT_EQ(app.m_pMainWnd, frame);
  EXPECT_EQ(frame->GetActiveView(), view);
  EXPECT_EQ(view->GetDocument(), doc);
  EXPECT_TRUE(doc->text.IsEmpty());

  g_log.clear();
  doc->UpdateAllViews(nullptr, 5);
  doc->UpdateAllViews(view, 6);  // the sender is not told
  EXPECT_EQ(g_log, (std::vector<std::string>{"view:update 5"}));

  // UpdateWindow paints only if something is invalid, so the view is invalidated first.
  view->Invalidate();
  view->UpdateWindow();
  EXPECT_GE(view->draws, 1);
  EXPECT_FALSE(view->printing);
}

TEST_F(DocView, CommandsRouteViewDocumentFrameApplication) {
  // The message maps overlap on purpose: ID_NOTE_VIEW has handlers in all four classes,
  // ID_NOTE_DOC in document, frame and application, ID_NOTE_FRAME in the last two, ID_NOTE_APP in
  // the application alone. A single log entry therefore shows both who is asked first and that the
  // search stops there.
  struct Case {
    UINT id;
    const char* first;
  } cases[] = {
      {ID_NOTE_VIEW, "view"}, {ID_NOTE_DOC, "doc"}, {ID_NOTE_FRAME, "frame"}, {ID_NOTE_APP, "app"},
  };
  for (const Case& c : cases) {
    g_log.clear();
    mfc::test::Command(frame, c.id);
    EXPECT_EQ(g_log, (std::vector<std::string>{c.first})) << c.id;
  }
  EXPECT_TRUE(mfc::IsCommandEnabled(frame, ID_NOTE_VIEW));
  EXPECT_FALSE(mfc::IsCommandEnabled(frame, ID_NOTE_GREY));  // the view's update handler

  // The frame's menu: update handlers of the whole route, the empty recent-file entry greyed.
  HMENU file = GetSubMenu(GetMenu(frame->m_hWnd), 0), note = GetSubMenu(GetMenu(frame->m_hWnd), 1);
  // Item states are worked out when a popup is about to open, so the message is sent by hand
  // before they are read. The last argument is the popup's position in the menu bar.
  SendMessage(frame->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  SendMessage(frame->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(note), 1);
  EXPECT_TRUE(GetMenuState(file, ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(file, ID_FILE_NEW, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(file, ID_FILE_SAVE, MF_BYCOMMAND) & MF_GRAYED);   // the document's
  EXPECT_FALSE(GetMenuState(file, ID_FILE_PRINT, MF_BYCOMMAND) & MF_GRAYED);  // the view's
  EXPECT_TRUE(GetMenuState(note, ID_NOTE_GREY, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(note, ID_NOTE_APP, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(DocView, SaveWritesTheSerialisedDataAndOpenReadsItBack) {
  doc->text = "hello";
  doc->SetModifiedFlag();
  // An untitled document has no path, so saving opens the file dialog; its script must be in place
  // before the command. The chosen name has no extension and gets the template's.
  mfc::test::OnNextFileDialog([](CFileDialog* d) { EXPECT_TRUE(mfc::test::FileDialogChoose(d, "C:\\memo")); });
  mfc::test::Command(frame, ID_FILE_SAVE);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(std::string(doc->GetPathName()), "C:\\memo.note");  // the template's extension
  EXPECT_EQ(std::string(doc->GetTitle()), "memo.note");
  EXPECT_EQ(win32::WindowText(frame->m_hWnd), "memo.note - Notes");
  EXPECT_EQ(GetFileAttributesA("C:\\memo.note.new"), INVALID_FILE_ATTRIBUTES);
  CFile f;
  ASSERT_TRUE(f.Open("C:\\memo.note", CFile::modeRead));
  char bytes[16] = {0};
  // The buffer is larger than the file, so a count of 10 also proves that nothing follows the
  // data.
  ASSERT_EQ(f.Read(bytes, sizeof bytes), 10u);
  // The length is given explicitly because the expected bytes contain zeros, which would otherwise
  // end the string early.
  EXPECT_EQ(std::string(bytes, 10), std::string("\x05hello\x07\0\0\0", 10));
  f.Close();
  EXPECT_EQ(app.GetRecentFileCount(), 1);
  EXPECT_EQ(std::string(app.GetProfileString("Recent File List", "File1")), "C:\\memo.note");

  // The text changes without the modified flag being set, so the OnFileNew below asks nothing.
  doc->text = "changed";
  EXPECT_EQ(app.OpenDocumentFile("C:\\memo.note"), doc);  // already open: nothing is read
  EXPECT_EQ(std::string(doc->text), "changed");
  // A new document drops the path, so the next open no longer matches the current document and
  // really reads the file.
  app.OnFileNew();
  EXPECT_EQ(app.OpenDocumentFile("C:\\memo.note"), doc);
  EXPECT_EQ(std::string(doc->text), "hello");

  // A file cut short fails to open with a message; the document is left empty and new.
  ASSERT_TRUE(f.Open("C:\\cut.note", CFile::modeCreate | CFile::modeWrite));
  // The length byte announces nine characters but three follow, so reading runs into the end of
  // the file.
  f.Write("\x09hel", 4);
  f.Close();
  mfc::test::AnswerMessageBox(IDOK);
  EXPECT_EQ(app.OpenDocumentFile("C:\\cut.note"), nullptr);
  EXPECT_TRUE(doc->text.IsEmpty());
  EXPECT_TRUE(doc->GetPathName().IsEmpty());
  EXPECT_EQ(win32::ModalHistory().back().kind, win32::kModalMessageBox);
}

// Closing asks because the document is modified. Cancel stops the close; No discards the changes
// and lets it go ahead.
TEST_F(DocView, ClosingAModifiedDocumentAsksAndCancelKeepsTheFrame) {
  doc->SetModifiedFlag();
  mfc::test::AnswerMessageBox(IDCANCEL);
  frame->SendMessage(WM_CLOSE);
  ASSERT_TRUE(IsWindow(frame->m_hWnd));
  EXPECT_EQ(win32::ModalHistory().back().text, "Save changes to Untitled?");
  mfc::test::AnswerMessageBox(IDNO);
  // The handle is saved because the frame object deletes itself with its window and must not be
  // used after the close.
  HWND h = frame->m_hWnd;
  frame->SendMessage(WM_CLOSE);  // frame, view and document go
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  CDocTemplate* tmpl = nullptr;
  POSITION pos = app.GetFirstDocTemplatePosition();
  tmpl = app.GetNextDocTemplate(pos);
  ASSERT_NE(tmpl, nullptr);
  // The template outlives its document and has none left in its list.
  EXPECT_EQ(tmpl->GetFirstDocPosition(), nullptr);
}

TEST_F(DocView, PrintingDrawsThePagesOnThePrinterUnlessTheDialogIsCancelled) {
  // The cancelled run comes first: the job must end before OnBeginPrinting is reached.
  win32::QueueModalAnswer("print", IDCANCEL);
  mfc::test::Command(frame, ID_FILE_PRINT);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "view:begin-printing"), 0);

  // Earlier paints of the view are counted too, so the counter restarts before the job whose two
  // pages it has to match.
  view->draws = 0;
  win32::QueueModalAnswer("print", IDOK);
  mfc::test::Command(frame, ID_FILE_PRINT);
  const gdi::PrintJob* job = gdi::PrinterJob(mfc::test::LastPrinterDC());
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->name, "Untitled");
  ASSERT_EQ(job->pages.size(), 2u);  // OnBeginPrinting set two pages
  EXPECT_TRUE(job->ended);
  EXPECT_EQ(view->draws, 2);
  EXPECT_TRUE(view->printing);
  HDC mem = CreateCompatibleDC(nullptr);
  // Index 1 is the second page: (15, 15) falls inside the square OnDraw fills, (35, 15) on blank
  // paper.
  HGDIOBJ old = SelectObject(mem, job->pages[1]);
  EXPECT_EQ(GetPixel(mem, 15, 15), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mem, 35, 15), RGB(255, 255, 255));
  SelectObject(mem, old);
  DeleteDC(mem);

  // The preview draws the same pages without the print dialog and shows them page by page.
  size_t dialogs = win32::ModalHistory().size();
  mfc::test::Command(frame, ID_FILE_PRINT_PREVIEW);
  EXPECT_EQ(win32::ModalHistory().size(), dialogs);
  const gdi::PrintJob* preview = gdi::PrinterJob(mfc::test::LastPreviewDC());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->pages.size(), 2u);
  HWND shown = mfc::test::PreviewWindow();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(IsWindowVisible(shown));
  UpdateWindow(shown);  // paints the page scaled into the window
  EXPECT_EQ(win32::WindowText(shown), "Print Preview - Page 1 of 2");
  // VK_NEXT is the Page Down key.
  SendMessage(shown, WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(win32::WindowText(shown), "Print Preview - Page 2 of 2");
  SendMessage(shown, WM_KEYDOWN, VK_NEXT, 0);  // no page after the last
  EXPECT_EQ(win32::WindowText(shown), "Print Preview - Page 2 of 2");
  SendMessage(shown, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_EQ(mfc::test::PreviewWindow(), nullptr);
}

// The bar holds ID_TOOL_ONE at index 0, the separator with the combo box at 1, ID_TOOL_TWO at 2
// and the view's command at 3.
TEST_F(DocView, TheToolbarTopsTheViewAndHostsAComboBoxAtASeparator) {
  CToolBar& bar = frame->bar;
  EXPECT_EQ(bar.GetCount(), 4);
  EXPECT_EQ(bar.CommandToIndex(ID_TOOL_TWO), 2);
  EXPECT_EQ(bar.CommandToIndex(ID_TOOL_ONE), 0);
  EXPECT_EQ(bar.CommandToIndex(12345), -1);
  EXPECT_EQ(bar.GetButtonSize(), CSize(23, 22));
  CRect one, sep, two;
  bar.GetItemRect(0, &one);
  bar.GetItemRect(1, &sep);
  bar.GetItemRect(2, &two);
  EXPECT_EQ(one.Width(), 23);
  EXPECT_EQ(sep.left, one.right);
  EXPECT_EQ(sep.Width(), 100);
  EXPECT_EQ(two.left, sep.right);  // the buttons after the separator moved along

  CRect combo;
  frame->combo.GetWindowRect(&combo);
  // Window rectangles are in screen coordinates and item rectangles in the bar's own, so the combo
  // box is converted before the comparison.
  bar.ScreenToClient(&combo);
  EXPECT_EQ(combo.left, sep.left);
  EXPECT_EQ(combo.Width(), 100);

  CRect client, barRect, viewRect;
  frame->GetClientRect(&client);
  bar.GetWindowRect(&barRect);
  view->GetWindowRect(&viewRect);
  frame->ScreenToClient(&barRect);
  frame->ScreenToClient(&viewRect);
  EXPECT_EQ(barRect.top, 0);
  EXPECT_EQ(barRect.Width(), client.Width());
  EXPECT_EQ(viewRect.top, barRect.bottom);
  EXPECT_EQ(viewRect.bottom, client.bottom);
  // The last argument asks for no delay, so the frame lays out its children again at once and the
  // view can be measured right after.
  frame->ShowControlBar(&bar, FALSE, FALSE);
  view->GetWindowRect(&viewRect);
  frame->ScreenToClient(&viewRect);
  EXPECT_EQ(viewRect.top, 0);  // the view takes the bar's room
  bar.ShowWindow(SW_SHOW);
  view->GetWindowRect(&viewRect);
  frame->ScreenToClient(&viewRect);
  // The rectangle measured before hiding still serves, since the bar returns to the same place.
  EXPECT_EQ(viewRect.top, barRect.bottom);
  bar.EnableDocking(CBRS_ALIGN_BOTTOM);  // a bar that may only sit at the bottom goes there
  frame->DockControlBar(&bar);
  CRect bottomRect;
  bar.GetWindowRect(&bottomRect);
  view->GetWindowRect(&viewRect);
  frame->ScreenToClient(&bottomRect);
  frame->ScreenToClient(&viewRect);
  EXPECT_EQ(bottomRect.bottom, client.bottom);
  EXPECT_EQ(viewRect.top, 0);
  EXPECT_EQ(viewRect.bottom, bottomRect.top);

  // The combo box's notification reaches the frame through the bar.
  g_log.clear();
  frame->combo.SetCurSel(1);
  // SetCurSel sends no notification, so the test sends it as the control would: to its parent, the
  // bar, with the id in the low word and the code in the high word.
  frame->combo.GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOOL_COMBO, CBN_SELENDOK),
                                        reinterpret_cast<LPARAM>(frame->combo.m_hWnd));
  EXPECT_EQ(g_log, (std::vector<std::string>{"frame:combo 1"}));

  // A click on a button is its command; on idle, buttons without a handler grey.
  g_log.clear();
  // The rectangle was measured before the bar moved to the bottom, but it is relative to the bar
  // and so still fits.
  CPoint mid = two.CenterPoint();
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(mid.x, mid.y));
  bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(mid.x, mid.y));
  EXPECT_EQ(g_log, (std::vector<std::string>{"frame"}));
  // TRUE asks for buttons without a command handler to be disabled.
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_TRUE(bar.GetButtonStyle(0) & TBBS_DISABLED);   // ID_TOOL_ONE: nobody handles it
  EXPECT_FALSE(bar.GetButtonStyle(2) & TBBS_DISABLED);
  EXPECT_FALSE(bar.GetButtonStyle(3) & TBBS_DISABLED);  // the view's command
  EXPECT_TRUE(frame->combo.IsWindowEnabled());
  g_log.clear();
  // The same click on a button that has just been greyed must send no command.
  bar.GetItemRect(0, &one);
  mid = one.CenterPoint();
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(mid.x, mid.y));
  bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(mid.x, mid.y));
  EXPECT_TRUE(g_log.empty());
}

}  // namespace

namespace {

// Flags may start with a slash or a dash, and the first plain argument becomes the file: with
// "abc" and "def", "def" is ignored. A file without a flag turns the default FileNew into
// FileOpen.
TEST(CommandLine, ArgumentsBecomeTheShellCommandAndFile) {
  struct Case {
    std::vector<std::string> args;
    int command;
    const char* file;
    BOOL splash;
  } cases[] = {
      {{}, CCommandLineInfo::FileNew, "", TRUE},
      {{"888"}, CCommandLineInfo::FileOpen, "888", TRUE},
      {{"/nologo", "abc", "def"}, CCommandLineInfo::FileOpen, "abc", FALSE},
      {{"-p", "C:\\a.note"}, CCommandLineInfo::FilePrint, "C:\\a.note", TRUE},
      {{"/Unregserver"}, CCommandLineInfo::AppUnregister, "", TRUE},
      {{"/"}, CCommandLineInfo::FileOpen, "/", TRUE},  // a lone slash is no flag
  };
  for (const Case& c : cases) {
    win32::SetProcessArguments("notes", c.args);
    // The application object lives for one round, so it is gone before the next one is
    // constructed.
    CWinApp app("Notes");
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, c.command) << c.args.size();
    EXPECT_EQ(std::string(info.m_strFileName), c.file);
    EXPECT_EQ(info.m_bShowSplash, c.splash);
  }
  // After this flag the plain arguments are taken in order as file, printer, driver and port;
  // joining the last three checks each in its place.
  win32::SetProcessArguments("notes", {"/pt", "C:\\a.note", "Printer", "Driver", "Port"});
  CWinApp app("Notes");
  CCommandLineInfo info;
  app.ParseCommandLine(info);
  EXPECT_EQ(std::string(info.m_strPrinterName) + info.m_strDriverName + info.m_strPortName, "PrinterDriverPort");
}

TEST_F(DocView, ShellCommandsOpenANewDocumentOrAFileAndFailForAMissingOne) {
  CCommandLineInfo nothing;
  nothing.m_nShellCommand = CCommandLineInfo::FileNothing;
  EXPECT_TRUE(app.ProcessShellCommand(nothing));
  // A fresh object defaults to FileNew, which reuses the open document and so keeps the same
  // frame.
  CCommandLineInfo fresh;
  EXPECT_TRUE(app.ProcessShellCommand(fresh));
  EXPECT_EQ(app.m_pMainWnd, frame);
  CCommandLineInfo open;
  // The argument is passed as no flag and as the last one; the end of the arguments is what turns
  // a file name into FileOpen.
  open.ParseParam("C:\\absent.note", FALSE, TRUE);
  // Opening the absent file shows a message box, so its answer is queued beforehand.
  mfc::test::AnswerMessageBox(IDOK);
  EXPECT_FALSE(app.ProcessShellCommand(open));
}

}  // namespace
