/*
 * Keeps the channel lists and the record of the current program as files under the install path.
 * One CProgramList object does the list reading and writing: each method lends it a list through
 * its head member and sets that back to null afterwards, so nodes stay with the caller, who frees
 * them with the two Free methods. CreateProgramListFile has to run first, because loading and
 * saving give up without the object. Loading notes per list slot whether the file was refused,
 * MarkListChanged notes edits, and saving uses both to decide whether an empty list may replace
 * the file.
 */
#include "app/MainFrameLists.h"

#include <bit>
#include <cstring>
#include <string>

#include "FileIo.h"
#include "win32/file.h"
#include "win32/find.h"
#include "win32/folders.h"
#include "win32/format_message.h"
#include "win32/msgbox.h"
#include "win32/handle.h"

namespace {

// Names of the fixed list files that are never satellite files.
const char* const kFixedListNames[] = {"MyFavorite.lst", "Cable.lst", "Terrestrial.lst", "Analog.lst",
                                       "AllAnalog.lst", "FM.lst"};

// The name is searched for anywhere in the text and with case respected, so a full path can be
// passed as it stands.
bool IsFixedListFile(const CString& path) {
  for (const char* name : kFixedListNames)
    if (path.Find(name) >= 0) return true;
  return false;
}

// A fresh home has no list folders yet: the first save makes the file's folder.
void MakeFolderOf(const CString& path) {
  const int slash = path.ReverseFind('\\');
  // The result is ignored because an existing folder also makes the call fail; a real failure
  // shows up in the write that follows. Only the last folder level is made.
  if (slash > 0) CreateDirectoryA(path.Left(slash), nullptr);
}

// Tells a satellite list by its leading bytes, since satellite files have no fixed names. A file
// that cannot be opened counts as not satellite and is left alone by the caller.
bool HasSatelliteHeader(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char header[kListHeaderSize];
  DWORD got = 0;
  // ReadFile also succeeds at the end of a short file, so the byte count has to be checked before
  // the comparison.
  bool ok = ReadFile(h, header, sizeof header, &got, nullptr) && got == sizeof header &&
            std::memcmp(header, ProgramListHeader(kListSatellite), kListHeaderSize) == 0;
  CloseHandle(h);
  return ok;
}

}  // namespace

void CMainFrameLists::CreateProgramListFile() {
  if (!m_pProgramListFile) m_pProgramListFile = std::make_unique<CProgramList>();
}

// Returns null for a kind without a fixed file as well as when the load leaves no nodes. With
// favorites set, the path and the slot ignore kind.
ProgramNode* CMainFrameLists::LoadProgramList(int kind, BOOL favorites) {
  if (!m_pProgramListFile) return nullptr;
  CString path;
  if (favorites) {
    path = ProgramListPath(m_strInstallPath, kListFavorite);
  } else {
    switch (kind) {
      case kListCable: case kListTerrestrial: case kListFM: case kListAnalog: case kListFMScan: case kListAllAnalog:
        path = ProgramListPath(m_strInstallPath, kind);
        break;
      default:
        return nullptr;
    }
  }
  m_pProgramListFile->head = nullptr;
  m_pProgramListFile->LoadFromFile(path, TRUE, kind);
  ProgramNode* head = m_pProgramListFile->head;
  // The list now belongs to the caller; a head left here would point at nodes the caller may free.
  m_pProgramListFile->head = nullptr;
  if (int slot = ListSlot(favorites ? kListFavorite : kind); slot >= 0)
    m_listFiles[slot] = {m_pProgramListFile->LastLoadRefused(), false};
  return head;
}

// Slot 0 is the favourites; the other kinds are single bits and take the bit's position plus one.
// A kind of 8 that passes the checks gives 3 + 1 = 4, while 6 has two bits set (6 & 5 = 4) and
// gives -1.
int CMainFrameLists::ListSlot(int kind) {
  if (kind == kListFavorite) return 0;
  if (kind < 0 || kind > kListAllAnalog || (kind & (kind - 1)) != 0) return -1;
  return std::countr_zero(static_cast<unsigned>(kind)) + 1;
}

void CMainFrameLists::MarkListChanged(int kind) {
  if (int slot = ListSlot(kind); slot >= 0) m_listFiles[slot].changed = true;
}

// True while the last load refused the file and nobody has changed the list since. A successful
// save or a new load resets both flags.
bool CMainFrameLists::IsListFileKept(int kind) const {
  int slot = ListSlot(kind);
  return slot >= 0 && m_listFiles[slot].refused && !m_listFiles[slot].changed;
}

// Failures found before the write set the last error themselves, so a caller can report them like
// a failed file call.
BOOL CMainFrameLists::SaveProgramList(ProgramNode* head, int kind) {
  switch (kind) {
    case kListFavorite: case kListCable: case kListTerrestrial: case kListFM: case kListAnalog: case kListFMScan:
    case kListAllAnalog:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  if (!m_pProgramListFile) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  // The list is empty only because its file was refused, so writing it would wipe what the file
  // still holds. An emptied list that was marked as changed is written.
  if (!head && IsListFileKept(kind)) return TRUE;
  const CString path = ProgramListPath(m_strInstallPath, kind);
  MakeFolderOf(path);
  m_pProgramListFile->head = head;
  BOOL ok = m_pProgramListFile->SaveToFile(path, kind, FALSE);
  m_pProgramListFile->head = nullptr;
  // The file now matches the list, so neither flag applies any longer. After a failed save they
  // stay as they were.
  if (ok) m_listFiles[ListSlot(kind)] = {};
  return ok;
}

// Writes to a path of the caller's choice and leaves the slot flags alone. Block 1 passes FALSE as
// SaveProgramList does; any other number passes TRUE.
BOOL CMainFrameLists::WriteProgramListFile(LPCTSTR path, ProgramNode* head, int block, int kind) {
  if (!m_pProgramListFile) return FALSE;
  m_pProgramListFile->head = head;
  BOOL ok = m_pProgramListFile->SaveToFile(path, kind, block != 1 ? TRUE : FALSE);
  m_pProgramListFile->head = nullptr;
  return ok;
}

// With a tree, writes one file per satellite; without one, empties the satellite files already on
// disk. A failed file does not stop the rest, but makes the result FALSE.
BOOL CMainFrameLists::SaveSatelliteTree(SatelliteNode* root) {
  BOOL ok = TRUE;
  if (root) {
    for (SatelliteNode* sat = root; sat; sat = sat->next) {
      // The whole file is built first and replaces the old one in one step.
      std::string content;
      for (TransponderNode* tp = sat->transponders; tp; tp = tp->next) {
        if (tp->count <= 0 || !tp->records) continue;
        // The last argument is false for the first transponder that adds content and true for
        // those after it, so the pieces join into one file.
        content += SerializeProgramList(tp->records, kListSatellite, !content.empty());
      }
      // A satellite without records keeps the file it has.
      if (content.empty()) continue;
      const CString path = SatelliteListPath(m_strInstallPath, sat->fileStem);
      MakeFolderOf(path);
      if (!sarn::app::WriteWinFileAtomic(path, content)) ok = FALSE;
    }
    return ok;
  }

  // No tree: empty every satellite file, and only those.
  CString folder = m_strInstallPath + "\\List\\";
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(folder + "*.lst", &found);
  // No folder or no list file means there is nothing to empty, which counts as success.
  if (find == INVALID_HANDLE_VALUE) return TRUE;
  const std::string empty = SerializeProgramList(nullptr, kListSatellite, false);
  do {
    // In a do-while loop, continue jumps to the condition, so the search still moves on to the
    // next file.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    CString path = folder + found.cFileName;
    if (IsFixedListFile(path) || !HasSatelliteHeader(path)) continue;
    if (!sarn::app::WriteWinFileAtomic(path, empty)) ok = FALSE;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return ok;
}

void CMainFrameLists::FreeProgramList(ProgramNode* head) {
  while (head) {
    // The link is read before the node is deleted; afterwards it is gone.
    ProgramNode* next = head->pNext;
    delete head;
    head = next;
  }
}

// Frees from the inside out: the records of a transponder, the transponder, then the satellite
// that led to it.
void CMainFrameLists::FreeSatelliteTree(SatelliteNode* root) {
  while (root) {
    SatelliteNode* nextSat = root->next;
    for (TransponderNode* tp = root->transponders; tp;) {
      TransponderNode* nextTp = tp->next;
      FreeProgramList(tp->records);
      delete tp;
      tp = nextTp;
    }
    delete root;
    root = nextSat;
  }
}

void CMainFrameLists::ReplaceProgramRecord(int oldNumber, ProgramNode* head, const ProgramRecord* record) {
  if (!m_pProgramListFile || !head || !record) return;
  m_pProgramListFile->head = head;
  m_pProgramListFile->UpdateRecord(oldNumber, record);
  m_pProgramListFile->head = nullptr;
}

BOOL CMainFrameLists::IsSameProgram(const ProgramRecord* a, const ProgramRecord* b) const {
  if (!m_pProgramListFile || !a || !b) return FALSE;
  return CProgramList::IsSameProgram(a, b);
}

// Exact equality of all three values; a null on either side, or on both, is no match.
BOOL CMainFrameLists::IsSameTransponder(const TransponderNode* a, const TransponderNode* b) {
  return a && b && a->frequency == b->frequency && a->symbolRate == b->symbolRate &&
         a->polarisation == b->polarisation;
}

// The rows are the analog programs in list order, then S-Video, then composite: with three
// programs, rows 0 to 2, 3 and 4. An unknown number falls back to row 0.
int CMainFrameLists::GetAnalogRowIndex(const ProgramNode* analogList, int number) {
  int count = 0;
  for (const ProgramNode* p = analogList; p; p = p->pNext) ++count;
  if (number == kSVideoNumber) return count;
  if (number == kCompositeNumber) return count + 1;
  int row = 0;
  for (const ProgramNode* p = analogList; p; p = p->pNext, ++row)
    if (p->number == number) return row;
  return 0;
}

CString CMainFrameLists::CurrentProgramPath() const { return m_strInstallPath + "\\CurPlayProFile.txt"; }

// The result tells where the record came from. On kOpenFailed and kReadFailed the caller's record
// is left untouched, and error is set only for a failed read.
CurrentProgramSource CMainFrameLists::LoadCurrentProgram(const ProgramNode* favorites, ProgramRecord* out,
                                                         DWORD* error) {
  CString path = CurrentProgramPath();
  if (!sarn::app::WinFileExists(path)) {
    if (favorites) {
      *out = *favorites;
      out->next = 0;
      return CurrentProgramSource::kFavorite;
    }
    *out = ProgramRecord{};
    out->number = 0;
    out->name[0] = '0';
    return CurrentProgramSource::kEmpty;
  }
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return CurrentProgramSource::kOpenFailed;
  ProgramRecord record;
  DWORD got = 0;
  BOOL read = ReadFile(h, &record, sizeof record, &got, nullptr);
  // A short read succeeds and leaves no error code, so end of file stands in for it. The code is
  // fetched before CloseHandle, which could replace it.
  DWORD err = read ? ERROR_HANDLE_EOF : GetLastError();
  CloseHandle(h);
  if (!read || got != sizeof record) {
    if (error) *error = err;
    MessageBoxA(nullptr, win32::SystemMessage(err).c_str(), "Error", MB_OK | MB_ICONINFORMATION);
    return CurrentProgramSource::kReadFailed;
  }
  TerminateRecordTexts(&record);
  // A link stored on disk means nothing in this run.
  record.next = 0;
  *out = record;
  return CurrentProgramSource::kFile;
}

// Writes the raw bytes of the structure, and LoadCurrentProgram expects exactly that size: a
// change to the size of ProgramRecord makes existing files fail to load. The copy lets the link be
// cleared without touching the caller's record.
bool CMainFrameLists::SaveCurrentProgram(const ProgramRecord& record) {
  ProgramRecord copy = record;
  copy.next = 0;
  return sarn::app::WriteWinFileAtomic(CurrentProgramPath(),
                                       std::string(reinterpret_cast<const char*>(&copy), sizeof copy));
}
