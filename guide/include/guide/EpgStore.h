// The guide's per-channel event lists and the file "RecordEpgFile.txt" that
// keeps them between runs (shared by the EPG dialog, the EPG window and the
// frame: each change is load, merge, save).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "guide/EpgEvent.h"
#include "mfc/cstring.h"

// The events of one channel, identified by service name (case-insensitive) and number.
struct EpgServiceEvents {
  char serviceName[256] = {};
  int32_t channelNumber = 0;
  std::vector<EpgEvent> events;  // in the order the source delivered them
  int32_t EventCount() const { return static_cast<int32_t>(events.size()); }
};

// What a new store starts from: the receiver that plays and its program.
// The frame implements it over the device manager.
class IEpgLiveSource {
 public:
  virtual ~IEpgLiveSource() = default;
  // True while the current device is live (device state 1).
  virtual bool IsCurrentDeviceLive() const = 0;
  // The current program's service name and number; false when there is none.
  virtual bool CurrentProgram(CString* serviceName, int* channelNumber) const = 0;
  // The current device's events as the source delivers them.
  virtual std::vector<EpgEvent> ReadCurrentEvents() = 0;
};

class CEpgStore {
 public:
  explicit CEpgStore(LPCSTR path);  // The file, e.g. DefaultPath(install folder).
  static CString DefaultPath(LPCSTR installFolder);  // "%s\RecordEpgFile.txt"

  void Clear();  // Empties the list.
  // Replaces the list with the file's; a missing, short or damaged file gives
  // an empty list. Answers the number of channels read. A damaged file is
  // first renamed to DamagedPath() (replacing an older copy) and the debug log
  // says so, so no later save writes over the guide it still holds. A file
  // that is there but cannot be opened is logged and left as it is.
  int Load();
  // Stores a copy of a channel's events, replacing that channel's or appending
  // a new channel (also to an empty list). FALSE without events.
  BOOL Merge(LPCSTR serviceName, int channelNumber, const EpgEvent* events, int count);
  // Writes every channel that has events to a temporary file renamed over the
  // file; FALSE (old file kept) when that fails, while a damaged file that
  // Load found could not be renamed aside, or after a Load that could not open
  // the file that is there (until a Load reads it).
  BOOL Save();
  // Load, Merge, Save: the rule for every change to the shared file.
  BOOL Update(LPCSTR serviceName, int channelNumber, const EpgEvent* events, int count);

  // For a store without a file: with a live device, a current program and
  // at least one event, the list becomes that program's events and is saved.
  // FALSE (list unchanged, no file) otherwise.
  BOOL StartFromCurrentProgram(IEpgLiveSource& source);

  int GetCount() const { return static_cast<int>(m_nodes.size()); }
  const EpgServiceEvents* GetAt(int index) const;  // Null when out of range.
  const EpgServiceEvents* Find(LPCSTR serviceName, int channelNumber) const;  // Null when absent.
  const CString& GetPath() const { return m_path; }
  CString DamagedPath() const;  // where a damaged file is kept: the path + ".damaged"

  static constexpr size_t kEventSize = sizeof(EpgEvent);
  static constexpr size_t kNodeHeaderSize = 264;  // name, number, count

 private:
  EpgServiceEvents* FindNode(LPCSTR serviceName, int channelNumber) const;
  // Renames a damaged file aside when one is waiting; false when that fails.
  bool KeepDamagedAside();

  CString m_path;
  bool m_damagedWaiting = false;  // a damaged file Load found is not renamed aside yet
  DWORD m_keepAsideError = ERROR_SUCCESS;  // why it is not
  DWORD m_unreadError = ERROR_SUCCESS;     // why the last Load could not open the file that is there
  std::vector<std::unique_ptr<EpgServiceEvents>> m_nodes;
};
