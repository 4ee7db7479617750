/*
 * Keeps program records in a singly linked list and moves them to and from list files, which hold
 * a header, a 32-bit count and fixed-size records. A load reads raw records into nodes, drops
 * repeated programs with the help of a hashed key set, and chains the rest apart from the list
 * before linking them in. Satellite files repeat count and records for each transponder, and their
 * nodes go to the caller. Adding records does not update the count member; CountRecords does.
 */
#include "app/ProgramList.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "FileIo.h"
#include "win32/strings.h"

namespace {

constexpr size_t kCountSize = 4;

// The fields IsSameProgram compares, as one hashable key.
struct ProgramKey {
  // Tuning fills 0 to 2, tv 3 and the audio PIDs 4 to 8. KeyOf and KeyOfBytes must keep the same
  // order, or records from a file would not match those in the list. Nine int32_t leave no
  // padding, so memcmp compares values only.
  int32_t v[9];
  bool operator==(const ProgramKey& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};

ProgramKey KeyOf(const ProgramRecord& r) {
  return {{r.tuning.frequency, r.tuning.symbolRate, r.tuning.polarisation, r.tv, r.audioPids[0], r.audioPids[1],
           r.audioPids[2], r.audioPids[3], r.audioPids[4]}};
}

// The same key read from a record's bytes as a file holds them.
ProgramKey KeyOfBytes(const char* record) {
  constexpr size_t kTuning = offsetof(ProgramRecord, tuning) + offsetof(ProgramTuning, frequency);
  // One copy of 12 bytes fetches frequency, symbolRate and polarisation, so the three have to lie
  // side by side.
  static_assert(offsetof(ProgramTuning, polarisation) - offsetof(ProgramTuning, frequency) == 8);
  ProgramKey k;
  std::memcpy(&k.v[0], record + kTuning, 3 * sizeof(int32_t));
  std::memcpy(&k.v[3], record + offsetof(ProgramRecord, tv), sizeof(int32_t));
  std::memcpy(&k.v[4], record + offsetof(ProgramRecord, audioPids), 5 * sizeof(int32_t));
  return k;
}

// Copied out instead of read through a cast, so the record's bytes need no alignment.
int32_t KindOfBytes(const char* record) {
  int32_t kind;
  std::memcpy(&kind, record + offsetof(ProgramRecord, kind), sizeof kind);
  return kind;
}

// Mixes every bit of every field into the low bits the table uses.
uint64_t HashOf(const ProgramKey& k) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (int32_t x : k.v) {
    // The cast to unsigned keeps a negative field from spreading its sign over the upper 32 bits.
    h = (h ^ static_cast<uint32_t>(x)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

// The keys seen, in an open-addressed table that is sized once for the
// records expected and doubles when it fills.
class KeySet {
 public:
  // The table starts with at least twice as many slots as expected keys, rounded up to a power of
  // two: 100 keys give 256 slots, 8 or fewer give 16.
  explicit KeySet(size_t expected) {
    keys_.reserve(expected);
    size_t cap = 16;
    while (cap < expected * 2) cap <<= 1;
    slots_.assign(cap, 0);
  }
  // The slot of k, or the empty slot where it would go.
  size_t Find(const ProgramKey& k) const {
    // Masking stands in for a modulo and works only while the slot count is a power of two, which
    // doubling preserves.
    const size_t mask = slots_.size() - 1;
    // Collisions move on to the next slot and wrap at the end. The search ends because the table
    // is kept at most half full, so there is an empty slot to meet.
    size_t i = HashOf(k) & mask;
    while (slots_[i] && !(keys_[slots_[i] - 1] == k)) i = (i + 1) & mask;
    return i;
  }
  bool Holds(size_t slot) const { return slots_[slot] != 0; }
  // Puts k into the empty slot Find gave for it.
  void InsertAt(size_t slot, const ProgramKey& k) {
    keys_.push_back(k);
    slots_[slot] = static_cast<uint32_t>(keys_.size());
    // With 16 slots the ninth key makes 18 > 16 and doubles the table. Growing moves the keys, so
    // a slot number from an earlier Find is no longer valid after an insert.
    if (keys_.size() * 2 > slots_.size()) Grow();
  }
  void Insert(const ProgramKey& k) {
    const size_t at = Find(k);
    if (!Holds(at)) InsertAt(at, k);
  }

 private:
  void Grow() {
    slots_.assign(slots_.size() * 2, 0);
    // The keys in keys_ are all different, so Find ends on an empty slot for each of them.
    for (size_t n = 0; n < keys_.size(); ++n) slots_[Find(keys_[n])] = static_cast<uint32_t>(n + 1);
  }

  std::vector<ProgramKey> keys_;
  std::vector<uint32_t> slots_;  // 1 + index into keys_, 0 when empty
};

uint32_t ReadU32(const std::string& data, size_t at) {
  uint32_t v;
  std::memcpy(&v, data.data() + at, sizeof v);
  return v;
}

void AppendU32(std::string* out, uint32_t v) { out->append(reinterpret_cast<const char*>(&v), sizeof v); }

// A record read from outside: its `next` zeroed, its texts terminated.
void FinishNode(ProgramNode* node) {
  node->next = 0;
  node->pNext = nullptr;
  TerminateRecordTexts(node);
}

ProgramNode* NewNode(const char* bytes) {
  auto* node = new (std::nothrow) ProgramNode;
  if (!node) return nullptr;
  std::memcpy(static_cast<ProgramRecord*>(node), bytes, kProgramRecordSize);
  FinishNode(node);
  return node;
}


// Gathers records the way AddUnique appends them, without walking a list for
// every record: the keys of the nodes that can block a record (those of the
// list they will join, and those taken) are kept in a set. Records of kind 4
// never block one. The nodes form a chain of their own until Release; an
// unreleased chain is freed.
class Appender {
 public:
  // The joining list is walked once here, which spares Add a walk for each record. Its nodes are
  // only read and stay with their list.
  Appender(const ProgramNode* joining, size_t expected) : keys_(expected) {
    for (const ProgramNode* n = joining; n; n = n->pNext)
      if (n->kind != kSourceAnalog) keys_.Insert(KeyOf(*n));
  }
  ~Appender() {
    while (head_) delete std::exchange(head_, head_->pNext);
  }
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;

  // False when the record is dropped; else place() gives the node that holds
  // its bytes (null when there is no memory), finished here.
  template <class Place>
  bool Add(const char* bytes, Place place) {
    const ProgramKey key = KeyOfBytes(bytes);
    const size_t slot = keys_.Find(key);
    // A repeat is turned away before place() runs, so no node is used up for it.
    if (keys_.Holds(slot)) return false;
    ProgramNode* node = place();
    if (!node) return false;
    FinishNode(node);
    (tail_ ? tail_->pNext : head_) = node;
    tail_ = node;
    // An analog record leaves no key, so equal analog records are all kept. It can still be
    // dropped itself when an earlier record of another kind has the same key.
    if (KindOfBytes(bytes) != kSourceAnalog) keys_.InsertAt(slot, key);
    return true;
  }
  // The chain gathered, now the caller's.
  ProgramNode* Release() {
    // Both ends are cleared, so the destructor finds nothing to free and the nodes are left to the
    // caller.
    tail_ = nullptr;
    return std::exchange(head_, nullptr);
  }

 private:
  ProgramNode* head_ = nullptr;
  ProgramNode* tail_ = nullptr;
  KeySet keys_;
};

// A list file is read this many records at a time, straight into their nodes.
constexpr size_t kChunkRecords = 64;

// kListFMScan is accepted here although ProgramListHeader has no header for it; LoadFromFile skips
// the header check for that kind.
bool KindHasFile(int kind) {
  switch (kind) {
    case kListFavorite: case kListSatellite: case kListCable: case kListTerrestrial:
    case kListFM: case kListAnalog: case kListFMScan: case kListAllAnalog:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Texts that come from a file may fill their arrays to the last byte, so that byte is given up for
// the terminator in each.
void TerminateRecordTexts(ProgramRecord* r) {
  r->text[sizeof r->text - 1] = '\0';
  r->className[sizeof r->className - 1] = '\0';
  r->subtitling[sizeof r->subtitling - 1] = '\0';
  r->name[sizeof r->name - 1] = '\0';
  r->provider[sizeof r->provider - 1] = '\0';
  r->displayName[sizeof r->displayName - 1] = '\0';
}

// A plain byte copy: ScanParams has to match the start of the tuning fields in order and size.
void SetTuningFromScan(ProgramRecord* record, const ScanParams& scan) {
  std::memcpy(&record->tuning, &scan, sizeof scan);
}

// The tags are padded with blanks so that each header has 24 characters: three before FM, one
// before AANA. Kinds without a header give null, which callers have to check.
const char* ProgramListHeader(int kind) {
  switch (kind) {
    case kListFavorite: return "KXPGLIST VERSION3.0  ALL";
    case kListSatellite: return "KXPGLIST VERSION3.0  DST";
    case kListCable: return "KXPGLIST VERSION3.0  DCT";
    case kListTerrestrial: return "KXPGLIST VERSION3.0  DTT";
    case kListFM: return "KXPGLIST VERSION3.0   FM";
    case kListAnalog: return "KXPGLIST VERSION3.0  ANA";
    case kListAllAnalog: return "KXPGLIST VERSION3.0 AANA";
    default: return nullptr;
  }
}

// Satellite lists have a file each, named by SatelliteListPath, so kListSatellite gets an empty
// path here like any unknown kind.
CString ProgramListPath(const CString& installPath, int kind) {
  const char* name = nullptr;
  switch (kind) {
    case kListFavorite: {
      CString path;
      path.Format("%s\\Favorite List\\%s.lst", installPath, "MyFavorite");
      return path;
    }
    case kListCable: name = "Cable"; break;
    case kListTerrestrial: name = "Terrestrial"; break;
    case kListFM: name = "FM"; break;
    case kListAnalog: name = "Analog"; break;
    case kListFMScan: name = "FMScan"; break;
    case kListAllAnalog: name = "AllAnalog"; break;
    default: return CString();
  }
  CString path;
  path.Format("%s\\List\\%s.lst", installPath, name);
  return path;
}

CString SatelliteListPath(const CString& installPath, const CString& fileStem) {
  CString path;
  path.Format("%s\\List\\%s.lst", installPath, fileStem);
  return path;
}

// A new file gets header, count and records. Appended text has no header: satellite lists add a
// block of count and records, other kinds the bare records.
std::string SerializeProgramList(const ProgramNode* head, int kind, bool append) {
  uint32_t n = 0;
  for (const ProgramNode* p = head; p; p = p->pNext) ++n;
  std::string out;
  out.reserve(kListHeaderSize + kCountSize + n * kProgramRecordSize);
  if (!append) {
    // A kind without a header gets zero bytes of the same length, which keeps the count at the
    // same offset in every file.
    const char* header = ProgramListHeader(kind);
    if (header)
      out.append(header, kListHeaderSize);
    else
      out.append(kListHeaderSize, '\0');
    AppendU32(&out, n);
  } else if (kind == kListSatellite) {
    AppendU32(&out, n);
  }
  for (const ProgramNode* p = head; p; p = p->pNext)
    out.append(reinterpret_cast<const char*>(static_cast<const ProgramRecord*>(p)), kProgramRecordSize);
  return out;
}

void CProgramList::Clear() {
  while (head) {
    ProgramNode* next = head->pNext;
    delete head;
    head = next;
  }
  count = 0;
}

// Null means a null record, a program already listed or no memory. The walk looks for a repeat and
// finds the tail in one pass, so the cost grows with the list; file loads use Appender instead.
ProgramNode* CProgramList::AddUnique(const ProgramRecord* record) {
  if (!record) return nullptr;
  ProgramNode* last = nullptr;
  for (ProgramNode* p = head; p; p = p->pNext) {
    if (p->kind != kSourceAnalog && IsSameProgram(p, record)) return nullptr;
    last = p;
  }
  ProgramNode* node = NewNode(reinterpret_cast<const char*>(record));
  if (!node) return nullptr;
  (last ? last->pNext : head) = node;
  return node;
}

// The search key is trimmed in a copy, but the names in the list are trimmed in place: trailing
// blanks of the nodes passed are cut for good.
ProgramNode* CProgramList::FindByName(const char* name, int frequency, int symbolRate, int polarisation) {
  if (!name) return nullptr;
  std::string wanted(name);
  char* key = SkipLeadingChar(wanted.data(), ' ');
  TrimTrailingChar(key, ' ');
  for (ProgramNode* p = head; p; p = p->pNext) {
    p->name[sizeof p->name - 1] = '\0';
    char* stored = SkipLeadingChar(p->name, ' ');
    TrimTrailingChar(stored, ' ');
    if (std::strcmp(stored, key) == 0 && p->tuning.frequency == frequency && p->tuning.symbolRate == symbolRate &&
        p->tuning.polarisation == polarisation)
      return p;
  }
  return nullptr;
}

// The first node with oldNumber is the target, and the new number is refused if another node has
// it. The target itself is left out of that test, so a record can keep its number. Nothing is
// written until the walk is over.
BOOL CProgramList::UpdateRecord(int oldNumber, const ProgramRecord* record) {
  if (!record) return FALSE;
  ProgramNode* target = nullptr;
  for (ProgramNode* p = head; p; p = p->pNext) {
    if (!target && p->number == oldNumber) {
      target = p;
      continue;
    }
    if (p->number == record->number) return FALSE;
  }
  if (!target) return FALSE;
  target->number = record->number;
  target->kind = record->kind;
  target->checked = record->checked;
  target->parentalLock = record->parentalLock;
  win32::CopyField(target->className, std::string(record->className, strnlen(record->className, sizeof record->className)));
  win32::CopyField(target->text, std::string(record->text, strnlen(record->text, sizeof record->text)));
  target->tuning = record->tuning;
  auto* dst = reinterpret_cast<char*>(static_cast<ProgramRecord*>(target));
  const auto* src = reinterpret_cast<const char*>(record);
  std::memcpy(dst + kServiceBlockOffset, src + kServiceBlockOffset, kServiceBlockSize);
  std::memcpy(dst + kDisplayBlockOffset, src + kDisplayBlockOffset, kDisplayBlockSize);
  // The block copies above bring bytes over unchecked, so the texts are terminated once more.
  TerminateRecordTexts(target);
  return TRUE;
}

// Returns how many records were added. Since 0 can mean an empty list, a missing file or a
// failure, refused_ tells whether a file was there but could not be used.
int CProgramList::LoadFromFile(LPCTSTR path, BOOL append, int kind) {
  refused_ = false;
  if (!path || !KindHasFile(kind)) return 0;
  sarn::app::WinFileReader file;
  DWORD error = 0;
  if (!file.Open(path, &error)) {
    refused_ = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    return 0;
  }
  refused_ = true;  // until the header and count are read
  char start[kListHeaderSize + kCountSize];
  size_t got = 0;
  if (!file.Read(start, sizeof start, &got) || got < sizeof start) return 0;
  const char* header = ProgramListHeader(kind);
  // The kind is tested first because kListFMScan has a null header, which must not reach memcmp.
  if (kind != kListFMScan && std::memcmp(start, header, kListHeaderSize) != 0) return 0;
  refused_ = false;
  uint32_t n;
  std::memcpy(&n, start + kListHeaderSize, sizeof n);
  if (n < 1) {
    // A whole file of the kind that holds no record: the list it replaces is empty.
    if (!append) Clear();
    return 0;
  }
  // A file cut short (a failed save) yields its whole records; the cut tail is dropped.
  const uint64_t size = file.Size();
  // If the count says 10 but only seven and a half records follow, n becomes 7. This also keeps a
  // wild count from asking for a huge batch.
  n = static_cast<uint32_t>(std::min<uint64_t>(n, size > sizeof start ? (size - sizeof start) / kProgramRecordSize : 0));

  // The records are gathered first: a read that fails leaves the list untouched.
  ProgramNodeBatch batch(n);
  // With append the list's own programs block repeats; without it only records of this file block
  // each other, as the old list is about to go.
  Appender appender(append ? head : nullptr, n);
  std::unique_ptr<char[]> spare;  // when there is no memory for the batch
  int added = 0;
  for (uint32_t left = n; left > 0;) {
    const size_t count = std::min<size_t>(left, kChunkRecords);
    char* room = batch.RunRoom(count);
    if (!room) {
      if (!spare) spare.reset(new (std::nothrow) char[kChunkRecords * kProgramRecordSize]);
      if (!(room = spare.get())) {
        refused_ = true;
        return 0;
      }
    }
    const size_t want = count * kProgramRecordSize;
    if (!file.Read(room, want, &got)) {
      refused_ = true;
      return 0;
    }
    const size_t whole = got / kProgramRecordSize;
    // The spare buffer is used again for the next chunk, so each record kept is copied into a node
    // of its own.
    if (room == spare.get()) {
      for (size_t i = 0; i < whole; ++i) {
        const char* rec = room + i * kProgramRecordSize;
        if (appender.Add(rec, [&] { return NewNode(rec); })) ++added;
      }
    } else {
      // The file's records lie back to back in the run. They must be spread to their slots before
      // RunRecord and RunNode can point at them.
      batch.SpreadRun(whole);
      for (size_t i = 0; i < whole; ++i)
        if (appender.Add(batch.RunRecord(i), [&] { return batch.RunNode(i); })) ++added;
    }
    left -= static_cast<uint32_t>(whole);
    // Fewer bytes than asked for means the file has ended; without this a read of nothing would
    // repeat forever.
    if (got < want) break;
  }
  // The old list is given up only now, when no read can fail any more.
  if (!append) Clear();
  ProgramNode** end = &head;
  while (*end) end = &(*end)->pNext;
  *end = appender.Release();
  return added;
}

TransponderNode* CProgramList::LoadSatelliteFile(LPCTSTR path, BOOL append) {
  if (!path) return nullptr;
  std::string data;
  if (!sarn::app::ReadWinFile(path, &data)) return nullptr;
  if (data.size() < kListHeaderSize ||
      std::memcmp(data.data(), ProgramListHeader(kListSatellite), kListHeaderSize) != 0)
    return nullptr;

  // Find the blocks; a block cut short keeps its whole records and ends the file.
  struct Block {
    size_t at;
    uint32_t n;
  };
  std::vector<Block> blocks;
  size_t at = kListHeaderSize;
  // The offset passes a block only when the block is complete, so it stays within the data and the
  // subtraction can't wrap.
  while (data.size() - at >= kCountSize) {
    int32_t n = static_cast<int32_t>(ReadU32(data, at));
    if (n <= 0) break;
    at += kCountSize;
    uint32_t whole = static_cast<uint32_t>(std::min<size_t>(static_cast<uint32_t>(n), (data.size() - at) / kProgramRecordSize));
    if (whole > 0) blocks.push_back({at, whole});
    if (whole < static_cast<uint32_t>(n)) break;
    at += static_cast<size_t>(n) * kProgramRecordSize;
  }

  if (!append) Clear();
  size_t records = 0;
  for (const Block& b : blocks) records += b.n;
  // One batch serves all blocks. Its memory lives on after this function until the last node taken
  // from it is deleted.
  ProgramNodeBatch batch(records);
  TransponderNode* first = nullptr;
  TransponderNode* last = nullptr;
  for (const Block& b : blocks) {
    auto* tp = new (std::nothrow) TransponderNode();
    if (!tp) break;
    (last ? last->next : first) = tp;
    last = tp;
    // A new appender for each block: a program is dropped only as a repeat within its transponder,
    // and may appear under several.
    Appender appender(nullptr, b.n);
    const char* rec = data.data() + b.at;
    for (uint32_t i = 0; i < b.n; ++i, rec += kProgramRecordSize) {
      appender.Add(rec, [&] {
        // Called only for records that are kept. When the batch has no node to give, the record
        // gets one of its own.
        ProgramNode* node = batch.Take();
        if (node) std::memcpy(static_cast<ProgramRecord*>(node), rec, kProgramRecordSize);
        return node ? node : NewNode(rec);
      });
    }
    ProgramRecord lastRead;
    // The loop leaves rec one past the block, so one step back is its last record, which supplies
    // the transponder's tuning. Blocks without a whole record were never stored, so there is one
    // to step back to.
    std::memcpy(&lastRead, rec - kProgramRecordSize, kProgramRecordSize);
    tp->records = appender.Release();
    tp->count = static_cast<int32_t>(b.n);
    tp->frequency = lastRead.tuning.frequency;
    tp->symbolRate = lastRead.tuning.symbolRate;
    tp->polarisation = lastRead.tuning.polarisation;
  }
  // The records now belong to the transponder nodes.
  head = nullptr;
  count = 0;
  return first;
}

BOOL CProgramList::SaveToFile(LPCTSTR path, int kind, BOOL append) {
  if (!path) return FALSE;
  std::string content;
  if (append) {
    DWORD err = 0;
    // A missing file counts as empty. Any other read error stops the save, because the write below
    // replaces the whole file and would lose the old records.
    if (!sarn::app::ReadWinFile(path, &content, &err) && err != ERROR_FILE_NOT_FOUND) return FALSE;
  }
  CountRecords();
  content += SerializeProgramList(head, kind, append);
  return sarn::app::WriteWinFileAtomic(path, content) ? TRUE : FALSE;
}

int CProgramList::CountRecords() {
  int n = 0;
  for (ProgramNode* p = head; p; p = p->pNext) ++n;
  count = n;
  return n;
}

BOOL CProgramList::IsSameProgram(const ProgramRecord* a, const ProgramRecord* b) {
  if (!a || !b) return FALSE;
  return KeyOf(*a) == KeyOf(*b) ? TRUE : FALSE;
}

char* CProgramList::SkipLeadingChar(char* text, char ch) {
  auto* p = reinterpret_cast<unsigned char*>(text);
  while (*p && *p == static_cast<unsigned char>(ch)) p = _mbsinc(p);
  return reinterpret_cast<char*>(p);
}

void CProgramList::TrimTrailingChar(char* text, char ch) {
  // Marks where the current run of ch began; another character resets it. "A B  " is therefore cut
  // after the B, and the inner blank stays.
  unsigned char* run = nullptr;
  auto* p = reinterpret_cast<unsigned char*>(text);
  while (*p) {
    unsigned char* next = _mbsinc(p);
    // Only a one-byte character can match, so a double-byte character is never cut in half.
    if (next == p + 1 && *p == static_cast<unsigned char>(ch)) {
      if (!run) run = p;
    } else {
      run = nullptr;
    }
    p = next;
  }
  if (run) *run = '\0';
}
