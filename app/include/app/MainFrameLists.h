// The frame's list operations: it keeps the heads of its lists and lends one
// to the list-file object for each read or write. CMainFrame inherits this.
#pragma once

#include <memory>

#include "app/MainFrameSettings.h"
#include "app/ProgramList.h"
#include "app/SatelliteTree.h"

// How LoadCurrentProgram found the current program.
enum class CurrentProgramSource {
  kFile,        // read from "CurPlayProFile.txt"
  kFavorite,    // no file: the first favourite
  kEmpty,       // no file, no favourite: number 0, name "0"
  kReadFailed,  // the file could not be read whole (error code given)
  kOpenFailed,  // the file exists but cannot be opened
};

class CMainFrameLists : public CMainFrameSettings {
 public:
  // Creates the list-file object (the frame does this at start-up).
  void CreateProgramListFile();
  CProgramList* GetProgramListFile() const { return m_pProgramListFile.get(); }

  // A new list read from the file of kind (2, 4, 8, 16, 32, 64), or with
  // favorites TRUE from the favourites file (kind must be 0); the caller owns
  // it. Null without a list-file object or for other kinds.
  ProgramNode* LoadProgramList(int kind, BOOL favorites);
  // Writes head to the file of kind (0, 2, 4, 8, 16, 32, 64); other kinds
  // write nothing. FALSE with GetLastError when nothing was written. A file
  // that its load refused is kept while its list is empty and unchanged, so
  // a damaged file is not rewritten empty.
  BOOL SaveProgramList(ProgramNode* head, int kind);
  // The user changed the list of kind: its next save writes the file.
  void MarkListChanged(int kind);
  // The file of kind exists but its last load refused it, and the list was not changed since.
  bool IsListFileKept(int kind) const;
  BOOL SaveCableList(ProgramNode* head) { return SaveProgramList(head, kListCable); }
  BOOL SaveTerrestrialList(ProgramNode* head) { return SaveProgramList(head, kListTerrestrial); }
  BOOL SaveFavoriteList(ProgramNode* head) { return SaveProgramList(head, kListFavorite); }
  // SaveToFile of head to path, appended for every block number other than 1.
  BOOL WriteProgramListFile(LPCTSTR path, ProgramNode* head, int block, int kind);
  // Writes one satellite file per node; without a tree every satellite file
  // of the list folder becomes an empty one. FALSE when a write failed.
  BOOL SaveSatelliteTree(SatelliteNode* root);
  // Deletes the records of a list.
  static void FreeProgramList(ProgramNode* head);
  // Deletes a satellite tree with its transponders and records.
  static void FreeSatelliteTree(SatelliteNode* root);
  // UpdateRecord on head (nothing without the object, the head or the record).
  void ReplaceProgramRecord(int oldNumber, ProgramNode* head, const ProgramRecord* record);
  // FALSE without the list-file object or a record, else CProgramList::IsSameProgram.
  BOOL IsSameProgram(const ProgramRecord* a, const ProgramRecord* b) const;
  // TRUE when both exist with equal frequency, symbol rate and polarisation.
  static BOOL IsSameTransponder(const TransponderNode* a, const TransponderNode* b);
  // Row of an analog channel in analogList: 998 the record count, 999 the
  // count + 1, else the 0-based position of number (0 when missing).
  static int GetAnalogRowIndex(const ProgramNode* analogList, int number);

  // The program to play at start: the current-channel file, else the first
  // favourite, else number 0 named "0". A failed read is shown in a message
  // box with the system's text for its code, which *error also gets.
  CurrentProgramSource LoadCurrentProgram(const ProgramNode* favorites, ProgramRecord* out, DWORD* error = nullptr);
  // Writes record (its next field 0) to "CurPlayProFile.txt"; false on failure.
  bool SaveCurrentProgram(const ProgramRecord& record);
  // "<install>\CurPlayProFile.txt".
  CString CurrentProgramPath() const;

 protected:
  std::unique_ptr<CProgramList> m_pProgramListFile;

 private:
  struct ListFileState {
    bool refused = false;  // the last load found the file and would not read it
    bool changed = false;  // the list was replaced since
  };
  static int ListSlot(int kind);  // index into m_listFiles; -1 for other kinds
  ListFileState m_listFiles[8];  // kind 0, then one per kind bit 1 .. 64
};
