/*
 * Saves teletext pages to a file, opens such a file for browsing and runs the export, go-to and
 * find dialogs. Opening copies the first record into the page's m_stored buffer, sets
 * m_storedLoaded and switches to stored mode; ReadStoredRecord later fetches further records from
 * the same path. Saving sets the hold, gathers records from memory or from the page files, writes
 * them and then releases the hold through OnFlash.
 */
#include <cstdlib>
#include <cstring>

#include "mfc/filedlg.h"
#include "viewer/FindPageDlg.h"
#include "viewer/GotoPageDlg.h"
#include "viewer/NorvueView.h"
#include "viewer/PageFileName.h"
#include "viewer/TtxFile.h"
#include "viewer/ViewerIds.h"
#include "win32/clock.h"
#include "win32/debug.h"

// False on cancel or an empty name; after a cancel the caller's path is untouched.
bool CNorvueView::AskPath(BOOL open, UINT filterId, const char* ext, std::string* path) {
  const std::string filter = norvue::ViewerString(filterId);
  CFileDialog dlg(open, ext, "temp", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
  if (dlg.DoModal() != IDOK) return false;
  *path = static_cast<LPCSTR>(dlg.GetPathName());
  return !path->empty();
}

// Kind 1 takes the subpage on screen, kind 2 the listed subpages of the current page, and other
// values its whole hundred.
bool CNorvueView::SaveTtx(int kind, const char* path) {
  // The hold goes up before the pause, so page data is copied after the hold has stood for 100 ms.
  m_held.Set();
  Sleep(100);
  std::vector<norvue::TtxRecord> records;
  auto fromDisk = [this, &records](int page, int subpage) {
    norvue::TtxRecord r;
    r.page = page;
    r.subpage = subpage;
    // One record per listed subpage; a page file gone since it was indexed, or
    // shorter, leaves zero bytes where it has none.
    norvue::ReadFileBytes(PagePath(page, subpage).c_str(), r.bytes, CTeletextPage::kStoredBytes);
    records.push_back(r);
  };
  if (kind == 1) {
    norvue::TtxRecord r;
    r.page = m_nPage;
    r.subpage = m_nSubpage;
    // Taken from memory, so the current subpage can be saved even if its page file is gone.
    std::memcpy(r.bytes, m_pPage->m_raw, sizeof r.bytes);
    records.push_back(r);
  } else {
    // For page 345 the integer division gives 300, so the range is 300 to 399.
    const int first = kind == 2 ? m_nPage : (m_nPage / 100) * 100;
    const int last = kind == 2 ? m_nPage : first + 99;
    for (int page = first; page <= last; ++page) {
      const int n = m_index.Count(page);
      for (int i = 0; i < n; ++i) fromDisk(page, m_index.Row(page)[i]);
    }
  }
  const bool ok = norvue::WriteTtxFile(path, kind, records);
  if (!ok) {
    CString line;
    line.Format("Teletext pages not saved to %s (error %lu)\n", path, static_cast<unsigned long>(GetLastError()));
    OutputDebugStringA(line);
  }
  // Runs after a failed write too, so an error does not leave the page held.
  OnFlash();
  Sleep(100);
  return ok;
}

void CNorvueView::OnSaveSubPage() {
  std::string path;
  if (AskPath(FALSE, IDS_TTX_FILTER, "ttx", &path)) SaveTtx(1, path.c_str());
}

void CNorvueView::OnSavePage() {
  std::string path;
  if (AskPath(FALSE, IDS_TTX_FILTER, "ttx", &path)) SaveTtx(2, path.c_str());
}

void CNorvueView::OnSaveMagazine() {
  std::string path;
  if (AskPath(FALSE, IDS_TTX_FILTER, "ttx", &path)) SaveTtx(3, path.c_str());
}

bool CNorvueView::OpenTtx(const char* path) {
  norvue::TtxRecord r;
  int count = 0;
  // The view's state changes after this read, so a file that cannot be read leaves the current
  // page as it was. A negative count marks that failure; zero or more without a record means a
  // readable file with nothing in it.
  if (!norvue::ReadTtxRecord(path, 0, &r, &count)) {
    if (count < 0) return false;
    // A file without records (a save of pages with no files) opens on a blank page.
    std::memset(r.bytes + CTeletextPage::kHeaderBytes, ' ', sizeof r.bytes - CTeletextPage::kHeaderBytes);
  }
  m_held.Set();
  Sleep(100);
  std::memcpy(m_pPage->m_stored, r.bytes, sizeof r.bytes);
  m_nStoredPage = r.page;
  m_pPage->ClearLinks();
  m_nStoredIndex = 0;
  // Set once the record is in place, so code that reacts to it finds the new bytes.
  m_storedLoaded.Set();
  m_bStoredMode = true;
  m_strTtxPath = path;
  m_nStoredCount = count;
  return true;
}

void CNorvueView::OnFileOpen() {
  std::string path;
  if (AskPath(TRUE, IDS_TTX_FILTER, "ttx", &path)) OpenTtx(path.c_str());
}

// Leaves m_nStoredIndex alone; OnNext and OnPrevious change it when this returns true.
bool CNorvueView::ReadStoredRecord(int index) {
  norvue::TtxRecord r;
  int count = 0;
  // A file gone meanwhile leaves the record shown, and the index with it.
  if (!norvue::ReadTtxRecord(m_strTtxPath.c_str(), index, &r, &count)) return false;
  std::memcpy(m_pPage->m_stored, r.bytes, sizeof r.bytes);
  m_nStoredPage = r.page;
  m_storedLoaded.Set();
  return true;
}

void CNorvueView::OnSaveAs() {
  std::string path;
  if (!AskPath(FALSE, IDS_BMP_FILTER, "bmp", &path)) return;
  // The path is stored before the request flag, so code that sees the flag finds the path. No
  // picture is written here.
  m_strExportPath = path;
  m_bExportRequested = true;
}

void CNorvueView::OnGoTo() {
  CGotoPageDlg dlg(this);
  dlg.SetPageIndex(m_index, m_nPage, m_nSubpage);
  if (dlg.DoModal() != IDOK) return;
  // Read as numbers, as the frame reads typed digits: an empty text is 0.
  ShowPage(std::atoi(dlg.m_strPage.GetString()), std::atoi(dlg.m_strSubpage.GetString()));
}

void CNorvueView::OnFind() {
  CFindPageDlg dlg(this);
  // The dialog gets pointers to the view's own page, subpage and change flag, so it can set them
  // while it is open, and the result of DoModal is not needed.
  dlg.SetContext(DataFolder(), m_pPage.get(), &m_nPage, &m_nSubpage, &m_pageChanged);
  dlg.DoModal();
}
