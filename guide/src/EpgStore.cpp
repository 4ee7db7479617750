/*
 * Holds the guide's channels in memory and stores them in one binary file: a 4-byte channel count,
 * then a 264-byte header and the raw event records for each channel. Update is the path for a
 * change to the shared file, since it loads before it merges and saves. Load also notes a damaged
 * file still in place or a file it could not open, and Save writes nothing while either note
 * stands.
 */
#include "guide/EpgStore.h"

#include <cstring>

#include "win32/atomic_file.h"
#include "win32/debug.h"
#include "win32/file.h"
#include "win32/folders.h"
#include "win32/handle.h"
#include "win32/strings.h"

namespace {

// Reads exactly count bytes; false on a failed or short read.
bool ReadExact(HANDLE h, void* buf, uint64_t count) {
  auto* p = static_cast<char*>(buf);
  while (count > 0) {
    // ReadFile takes a 32-bit count, so reads go in steps of at most 64 MiB: 150 MiB is read as
    // 64, 64 and 22. A count of 0 succeeds without a read.
    DWORD want = count > (1u << 26) ? (1u << 26) : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!ReadFile(h, p, want, &got, nullptr) || got != want) return false;
    p += got;
    count -= got;
  }
  return true;
}

int32_t Int32At(const char* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void PutInt32(std::string& out, int32_t v) {
  char b[4];
  std::memcpy(b, &v, sizeof b);
  out.append(b, sizeof b);
}

}  // namespace

CEpgStore::CEpgStore(LPCSTR path) : m_path(path) {}

CString CEpgStore::DefaultPath(LPCSTR installFolder) {
  CString path;
  path.Format("%s\\RecordEpgFile.txt", installFolder ? installFolder : "");
  return path;
}

// What Load noted about a damaged or unopened file stays, so a Save after this can still refuse.
void CEpgStore::Clear() { m_nodes.clear(); }

int CEpgStore::Load() {
  Clear();
  m_damagedWaiting = false;
  m_unreadError = ERROR_SUCCESS;
  HANDLE h = CreateFileA(m_path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A file that is there but cannot be opened still holds every service's guide.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      m_unreadError = error;
      CString line;
      line.Format("Guide file %s cannot be read (error %lu): it is not written over\n", m_path.GetString(),
                  static_cast<unsigned long>(error));
      OutputDebugStringA(line);
    }
    return 0;
  }
  DWORD high = 0;
  DWORD low = GetFileSize(h, &high);
  uint64_t left = (static_cast<uint64_t>(high) << 32) | low;
  std::vector<std::unique_ptr<EpgServiceEvents>> nodes;
  // Every count is checked against the bytes left before anything is allocated.
  bool ok = false;
  char head[kNodeHeaderSize];
  if (left >= 4 && ReadExact(h, head, 4)) {
    left -= 4;
    int32_t n = Int32At(head);
    // The sign is tested before the cast to unsigned. Two channels need 528 bytes of headers, so a
    // count of 2 with 300 bytes left is refused. Bytes after the last channel are ignored.
    ok = n >= 0 && static_cast<uint64_t>(n) * kNodeHeaderSize <= left;
    for (int32_t i = 0; ok && i < n; ++i) {
      ok = ReadExact(h, head, kNodeHeaderSize);
      if (!ok) break;
      left -= kNodeHeaderSize;
      auto node = std::make_unique<EpgServiceEvents>();
      std::memcpy(node->serviceName, head, sizeof node->serviceName);
      node->serviceName[sizeof node->serviceName - 1] = '\0';
      node->channelNumber = Int32At(head + 256);
      int32_t count = Int32At(head + 260);
      // With 1000 bytes left one 584-byte record passes and two (1168) do not.
      ok = count >= 0 && static_cast<uint64_t>(count) * kEventSize <= left;
      if (!ok) break;
      node->events.resize(static_cast<size_t>(count));
      // If this read fails the node is still appended, but the loop then ends and the local list
      // is dropped: the guide is read completely or not at all.
      ok = ReadExact(h, node->events.data(), static_cast<uint64_t>(count) * kEventSize);
      left -= static_cast<uint64_t>(count) * kEventSize;
      for (EpgEvent& e : node->events) TerminateEpgTexts(e);
      nodes.push_back(std::move(node));
    }
  }
  // Must come before KeepDamagedAside: the handle does not share delete access, so the rename
  // would fail while it is open.
  CloseHandle(h);
  if (ok) {
    m_nodes = std::move(nodes);
  } else if ((static_cast<uint64_t>(high) << 32 | low) > 0) {
    // A file of 0 bytes gives an empty list without counting as damaged; one of 1 to 3 bytes
    // counts.
    m_damagedWaiting = true;
    KeepDamagedAside();
  }
  return GetCount();
}

CString CEpgStore::DamagedPath() const { return m_path + ".damaged"; }

bool CEpgStore::KeepDamagedAside() {
  if (!m_damagedWaiting) return true;
  CString line;
  // One copy: a later damaged file replaces an earlier one.
  if (MoveFileExA(m_path, DamagedPath(), MOVEFILE_REPLACE_EXISTING)) {
    m_damagedWaiting = false;
    line.Format("Guide file %s is damaged: kept as %s, the guide starts empty\n", m_path.GetString(),
                DamagedPath().GetString());
  } else {
    m_keepAsideError = GetLastError();
    line.Format("Guide file %s is damaged and cannot be kept aside (error %lu): it is not written over\n",
                m_path.GetString(), static_cast<unsigned long>(m_keepAsideError));
  }
  OutputDebugStringA(line);
  return !m_damagedWaiting;
}

// Without the cut that Merge also applies, an overlong name would miss its own node and Merge
// would append a second one.
EpgServiceEvents* CEpgStore::FindNode(LPCSTR serviceName, int channelNumber) const {
  char bounded[sizeof(EpgServiceEvents::serviceName)];
  win32::CopyField(bounded, serviceName ? serviceName : "");  // as a stored name is cut
  const auto* name = reinterpret_cast<const unsigned char*>(bounded);
  for (const auto& node : m_nodes) {
    if (node->channelNumber == channelNumber &&
        _mbsicmp(reinterpret_cast<const unsigned char*>(node->serviceName), name) == 0)
      return node.get();
  }
  return nullptr;
}

const EpgServiceEvents* CEpgStore::Find(LPCSTR serviceName, int channelNumber) const {
  return FindNode(serviceName, channelNumber);
}

// Nodes are held by pointer, so the result stays valid when Merge appends channels, but Clear and
// Load destroy it.
const EpgServiceEvents* CEpgStore::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_nodes[static_cast<size_t>(index)].get() : nullptr;
}

BOOL CEpgStore::Merge(LPCSTR serviceName, int channelNumber, const EpgEvent* events, int count) {
  if (!events || count <= 0) return FALSE;
  // Copied before the list changes, so events may point into the very channel being replaced.
  std::vector<EpgEvent> copy(events, events + count);
  for (EpgEvent& e : copy) TerminateEpgTexts(e);
  EpgServiceEvents* node = FindNode(serviceName, channelNumber);
  if (!node) {
    auto fresh = std::make_unique<EpgServiceEvents>();
    win32::CopyField(fresh->serviceName, serviceName ? serviceName : "");
    fresh->channelNumber = channelNumber;
    node = fresh.get();
    m_nodes.push_back(std::move(fresh));
  }
  node->events = std::move(copy);
  return TRUE;
}

BOOL CEpgStore::Save() {
  if (m_unreadError != ERROR_SUCCESS) {
    SetLastError(m_unreadError);
    return FALSE;
  }
  if (!KeepDamagedAside()) {
    SetLastError(m_keepAsideError);
    return FALSE;
  }
  std::string out;
  int32_t written = 0;
  // Room for the channel count, filled in last because channels without events are skipped: three
  // nodes with one empty give 2.
  out.resize(4);
  for (const auto& node : m_nodes) {
    if (node->events.empty()) continue;
    out.append(node->serviceName, sizeof node->serviceName);
    PutInt32(out, node->channelNumber);
    PutInt32(out, node->EventCount());
    out.append(reinterpret_cast<const char*>(node->events.data()), node->events.size() * kEventSize);
    ++written;
  }
  std::memcpy(out.data(), &written, sizeof written);
  return win32::WriteWinFileAtomic(std::string(m_path), out) ? TRUE : FALSE;
}

BOOL CEpgStore::StartFromCurrentProgram(IEpgLiveSource& source) {
  CString name;
  int number = 0;
  if (!source.IsCurrentDeviceLive() || !source.CurrentProgram(&name, &number)) return FALSE;
  std::vector<EpgEvent> events = source.ReadCurrentEvents();
  if (events.empty()) return FALSE;
  // The checks above leave the old list untouched; if Save fails, the new list stays in memory.
  Clear();
  if (!Merge(name, number, events.data(), static_cast<int>(events.size()))) return FALSE;
  return Save();
}

BOOL CEpgStore::Update(LPCSTR serviceName, int channelNumber, const EpgEvent* events, int count) {
  // After a failed open, Merge still changes the list in memory, but Save returns FALSE.
  Load();
  return Merge(serviceName, channelNumber, events, count) && Save();
}
