// The hives of this process: loading, the journal of unsaved changes, and
// saving under a lock file so processes sharing a hive never lose changes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "registry_internal.h"
#include "win32/atomic_file.h"
#include "win32/path.h"
#include "win32/system.h"

namespace win32::reg {
namespace {

// Keeps three hives in memory, each backed by a file under the home folder. Root loads a tree on
// demand, Record applies a change to it and adds it to the journal, and Save rereads the file
// under a lock file, replays the journal over it and replaces the file. All state sits in the one
// object behind S(), guarded by its mutex: the win32 functions at the end take it themselves,
// while those in reg expect the caller to hold it. Load and Save both replace the tree, so a Key
// pointer obtained before them must not be used afterwards.
const char* const kHiveNames[] = {"HKCR", "HKCU", "HKLM"};
constexpr int kHives = 3;
constexpr int kCurrentUser = 1;

// Identity of a file's content on disk.
struct Stamp {
  // False leaves the other fields at zero, so two stamps of a missing file are equal and a hive
  // without a file is not reloaded at each open.
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& path) {
  Stamp s;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  // The cast comes before the multiplication so that it is done in 64 bits; 1 s and 5 ns give
  // 1000000005.
  s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

struct Hive {
  bool loaded = false;
  std::string path;  // host path of the file the tree was read from
  Stamp stamp;       // of that file when it was read or written
  std::unique_ptr<Key> root;
  std::vector<Change> journal;  // changes since the last save
  bool unflushed = false;        // saved since the last flush to the disk
};

struct State {
  std::mutex mu;
  Hive hives[kHives];
  // Map nodes do not move, so a Handle pointer survives the opening of other handles and ends with
  // its own erase.
  std::map<uintptr_t, Handle> handles;
  // Grows by 4 with each handle and does not go back, so a closed value is not soon given to
  // another key.
  uintptr_t nextHandle = 0x1000;
  Handle predefined[kHives];
  int callFailures = 0;
  int callsBeforeFailures = 0;
  DWORD callError = ERROR_SUCCESS;
  int saveFailures = 0;
  DWORD saveError = ERROR_SUCCESS;
  bool atExitSet = false;
};

State& S() {
  // Never destroyed: the exit-time save runs after static destructors may have.
  static State* s = [] {
    auto* st = new State;
    for (int i = 0; i < kHives; ++i) {
      st->predefined[i].hive = i;
      st->predefined[i].access = KEY_ALL_ACCESS;
      st->predefined[i].predefined = true;
    }
    return st;
  }();
  return *s;
}

// Empty when there is no home folder; Save then answers ERROR_PATH_NOT_FOUND.
std::string HiveFile(int hive) {
  std::string home = HomeFolder();
  if (home.empty()) return {};
  return home + "/registry/" + kHiveNames[hive] + ".reg";
}

void Log(const std::string& path, const std::string& what) {
  std::fprintf(stderr, "registry: %s: %s\n", path.c_str(), what.c_str());
}

// Reads a hive file; a missing file is an empty hive, a broken one keeps
// what could be read.
std::unique_ptr<Key> ReadHive(const std::string& path, Stamp* stamp) {
  *stamp = StampOf(path);
  // The stamp was taken before the read, so a file replaced in between leaves an outdated stamp
  // and the next open reads it again.
  std::string text;
  DWORD err = 0;
  if (!ReadWholeFile(path, &text, &err)) {
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) Log(path, "cannot be read");
    return std::make_unique<Key>();
  }
  std::vector<std::string> errors;
  auto root = Parse(text, &errors);
  for (const std::string& e : errors) Log(path, e);
  return root;
}

// What Windows keeps of the user's locale in the user's hive: the country's
// telephone code and the nation. A value the hive holds of its own stands;
// these live in memory only, so a locale change shows at the next load.
void AddRegionalValues(int hive, Key* root) {
  if (hive != kCurrentUser || !root) return;
  char code[16] = {};
  // Without a country code neither value is added.
  if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, code, sizeof code)) return;
  const struct {
    Path path;
    const char* name;
    std::string text;
  } values[] = {
      {{"Control Panel", "International"}, "iCountry", code},
      {{"Control Panel", "International", "Geo"}, "Nation", std::to_string(GetUserGeoID(GEOCLASS_NATION))},
  };
  for (const auto& v : values) {
    Key* key = nullptr;
    MakePath(root, v.path, &key);
    // Stored data includes the final NUL of a string, hence the extra byte.
    if (!key->FindValue(v.name)) key->values.push_back(Value{v.name, REG_SZ, v.text + '\0'});
  }
}

// Replaces the tree and drops pending changes with the old one, which is why RootForOpen calls it
// for an empty journal alone. With the journal gone no handle has anything to save, so the dirty
// flags are cleared too.
void Load(int hive, const std::string& path) {
  Hive& h = S().hives[hive];
  // The file saved last goes to the disk before the hive moves to another home's.
  if (h.unflushed && h.path != path && FlushToDisk(h.path)) h.unflushed = false;
  // The flag speaks of the file at h.path, which changes on the next line.
  if (h.path != path) h.unflushed = false;
  h.path = path;
  h.root = ReadHive(path, &h.stamp);
  AddRegionalValues(hive, h.root.get());
  h.journal.clear();
  h.loaded = true;
  for (auto& [id, handle] : S().handles)
    if (handle.hive == hive) handle.dirty = false;
  S().predefined[hive].dirty = false;
}

void SaveAllAtExit() {
  std::unique_lock<std::mutex> g(S().mu);
  for (int i = 0; i < kHives; ++i) Save(i, true);
}

// Makes the last folder alone; its parent must exist. A folder already there counts as success.
bool MakeDirFor(const std::string& path) {
  std::string dir = path.substr(0, path.rfind('/'));
  return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// Holds an exclusive flock on a hive's lock file.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of programs started by exec, which could otherwise go on
    // holding the lock.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
      // Waits for the current holder; a signal may interrupt the wait, so it is resumed.
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing drops the lock
  }
  // A copy would close the same descriptor twice.
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(S().mu); }

Handle* Resolve(HKEY h) {
  State& s = S();
  for (int i = 0; i < kHives; ++i)
    if (h == (i == 0 ? HKEY_CLASSES_ROOT : i == 1 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE)) return &s.predefined[i];
  auto it = s.handles.find(reinterpret_cast<uintptr_t>(h));
  return it == s.handles.end() ? nullptr : &it->second;
}

HKEY NewHandle(int hive, Path path, REGSAM access) {
  State& s = S();
  uintptr_t id = s.nextHandle;
  s.nextHandle += 4;
  Handle h;
  h.hive = hive;
  h.path = std::move(path);
  h.access = access;
  s.handles[id] = std::move(h);
  return reinterpret_cast<HKEY>(id);
}

DWORD CloseKey(HKEY key) {
  State& s = S();
  Handle* h = Resolve(key);
  if (!h) return ERROR_INVALID_HANDLE;
  if (h->predefined) return ERROR_SUCCESS;
  // Both fields are copied out because the erase destroys the handle. The key is closed even if
  // the save fails; its changes then stay in the journal for a later Save.
  bool dirty = h->dirty;
  int hive = h->hive;
  s.handles.erase(reinterpret_cast<uintptr_t>(key));
  return dirty ? Save(hive) : ERROR_SUCCESS;
}

Key* Root(int hive) {
  State& s = S();
  if (!s.atExitSet) {
    s.atExitSet = true;
    std::atexit(SaveAllAtExit);
  }
  Hive& h = s.hives[hive];
  // Worked out at each call, so a moved home folder is noticed and its hive loaded.
  std::string path = HiveFile(hive);
  if (!h.loaded || h.path != path) Load(hive, path);
  return h.root.get();
}

Key* RootForOpen(int hive) {
  Key* root = Root(hive);
  Hive& h = S().hives[hive];
  // With changes pending a reload would lose them; what other processes wrote is then merged in by
  // Save instead.
  if (h.journal.empty() && !(StampOf(h.path) == h.stamp)) {
    Load(hive, h.path);
    root = h.root.get();
  }
  return root;
}

void Record(Handle* via, Change c) {
  Hive& h = S().hives[via->hive];
  // Must come before Apply and the dirty flag, since it may load the hive, which replaces the tree
  // and clears the flags. The reference h stays valid, as the hive itself does not move.
  Root(via->hive);
  Apply(h.root.get(), c);
  h.journal.push_back(std::move(c));
  via->dirty = true;
  if (via->predefined) Save(via->hive);
}

DWORD Save(int hive, bool flush) {
  State& s = S();
  Hive& h = s.hives[hive];
  // Nothing to write, but an earlier save may still be waiting for its flush.
  if (!h.loaded || h.journal.empty()) {
    if (flush && h.unflushed && FlushToDisk(h.path)) h.unflushed = false;
    return ERROR_SUCCESS;
  }
  if (s.saveFailures > 0) {
    --s.saveFailures;
    return s.saveError;
  }
  if (h.path.empty() || !MakeDirFor(h.path)) return ERROR_PATH_NOT_FOUND;
  // The lock is on a separate file because the hive file itself is replaced, and a lock on the old
  // one would not hold off a process opening the new one.
  FileLock lock(h.path + ".lock");
  if (!lock.ok()) return ERROR_ACCESS_DENIED;
  Stamp stamp;
  // Read again under the lock, so values written by others since our load are kept. Where both
  // changed the same value, ours is applied last and wins.
  std::unique_ptr<Key> merged = ReadHive(h.path, &stamp);
  for (const Change& c : h.journal) Apply(merged.get(), c);
  DWORD err = ERROR_SUCCESS;
  // A failure returns before memory is touched, so the tree, journal and dirty flags stay ready
  // for another try.
  if (!WriteFileAtomic(h.path, Serialize(*merged), &err, flush ? Durability::kNow : Durability::kLater)) return err;
  h.unflushed = !flush;
  h.root = std::move(merged);
  // Added after Serialize, so these values do not reach the file.
  AddRegionalValues(hive, h.root.get());
  h.journal.clear();
  // Taken after the write and still under the lock, so our own save does not look like a foreign
  // change at the next open.
  h.stamp = StampOf(h.path);
  // The journal belongs to the hive, not to a handle: one close saves the changes of all its
  // handles, and closing the others need not write again.
  for (auto& [id, handle] : s.handles)
    if (handle.hive == hive) handle.dirty = false;
  s.predefined[hive].dirty = false;
  return ERROR_SUCCESS;
}

// With count 2 and after 1, the first call passes, the next two fail and the fourth passes.
DWORD TakeCallFailure() {
  State& s = S();
  if (s.callFailures <= 0) return ERROR_SUCCESS;
  if (s.callsBeforeFailures > 0) {
    --s.callsBeforeFailures;
    return ERROR_SUCCESS;
  }
  --s.callFailures;
  return s.callError;
}

}  // namespace win32::reg

namespace win32 {
namespace {

// Gives -1 for an ordinary key handle too, not just for an unknown one.
int HiveIndex(HKEY hive) {
  reg::Handle* h = reg::Resolve(hive);
  return h && h->predefined ? h->hive : -1;
}

}  // namespace

std::string RegistryHivePath(HKEY hive) {
  auto g = reg::Lock();
  int i = HiveIndex(hive);
  return i < 0 ? std::string() : reg::HiveFile(i);
}

DWORD SaveRegistry() {
  auto g = reg::Lock();
  DWORD first = ERROR_SUCCESS;
  for (int i = 0; i < reg::kHives; ++i) {
    DWORD e = reg::Save(i, true);
    // Later hives are still saved after a failure; the first error is the one returned.
    if (first == ERROR_SUCCESS) first = e;
  }
  return first;
}

bool SeedRegistryHive(HKEY hive, const std::string& text) {
  auto g = reg::Lock();
  int i = HiveIndex(hive);
  if (i < 0) return false;
  // Sets h.path, which the write below needs.
  reg::Root(i);
  reg::Hive& h = reg::S().hives[i];
  if (h.path.empty() || !reg::MakeDirFor(h.path) || !WriteFileAtomic(h.path, text)) return false;
  reg::Load(i, h.path);
  std::vector<std::string> errors;
  // Parsed a second time for the result, as the load only logs its errors. On false from here the
  // text is already in the file and its readable lines are loaded.
  reg::Parse(text, &errors);
  return errors.empty();
}

std::string RegistryHiveText(HKEY hive) {
  auto g = reg::Lock();
  int i = HiveIndex(hive);
  // Taken from memory, so it includes unsaved changes and the added regional values.
  return i < 0 ? std::string() : reg::Serialize(*reg::Root(i));
}

void FailRegistryCalls(int count, DWORD error, int after) {
  auto g = reg::Lock();
  reg::S().callFailures = count;
  reg::S().callsBeforeFailures = after;
  reg::S().callError = error;
}

void FailRegistrySaves(int count, DWORD error) {
  auto g = reg::Lock();
  reg::S().saveFailures = count;
  reg::S().saveError = error;
}

// Discards unsaved changes; the next Root call reads each hive from its file again.
void ReloadRegistry() {
  auto g = reg::Lock();
  for (auto& h : reg::S().hives) {
    h.loaded = false;
    h.root.reset();
    h.journal.clear();
  }
  for (auto& [id, handle] : reg::S().handles) handle.dirty = false;
}

}  // namespace win32
