/*
 * Translates between Windows and host paths through a table of drive letters, each tied to a host
 * folder, with one current directory for the whole process. A Windows path is first made absolute
 * and freed of dots, then its parts are matched below the drive's root without regard to case. The
 * way back picks the drive with the deepest root that holds the path. The mutex of the shared
 * state is not recursive, so a function here must finish its calls to the others before it takes
 * the lock.
 */
#include "win32/path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "win32/file_stamp.h"

namespace win32 {
namespace {

struct PathState {
  std::mutex lock;
  std::map<char, DriveInfo> drives;
  std::string home;
  // Kept in normalized form with an upper-case letter. C: has no entry until a home folder is set
  // or C: is mapped, and until then relative paths fail with ERROR_INVALID_DRIVE.
  std::string current = "C:\\";
};

PathState& State() {
  // Never freed, so paths can still be resolved by code that runs while static objects are
  // destroyed.
  static PathState* s = [] {
    auto* st = new PathState;
    // The host's root is reachable as Z:, so any host path has a Windows name.
    DriveInfo z;
    z.letter = 'Z';
    z.hostRoot = "/";
    st->drives['Z'] = z;
    return st;
  }();
  return *s;
}

// Changes ASCII letters only, so names with accented letters match just in the same case.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool IsDriveSpec(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

bool Exists(const std::string& host) {
  struct stat st;
  // lstat does not follow links, so a dangling link counts as present.
  return lstat(host.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string UpperName(const std::string& name) {
  std::string u = name;
  for (char& c : u) c = Upper(c);
  return u;
}

// A folder's entries by their upper-case names (the first in reading order for
// names that differ only in case), kept while the folder is unchanged.
struct Listing {
  FileStamp stamp;
  std::unordered_map<std::string, std::string> names;
};

constexpr size_t kMaxListings = 64;
constexpr size_t kMaxListed = 4096;

struct ListingCache {
  std::mutex lock;
  std::map<std::string, Listing> folders;
};

ListingCache& Listings() {
  static ListingCache* c = new ListingCache;
  return *c;
}

bool ReadListing(const std::string& dir, Listing* out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) out->names.emplace(UpperName(e->d_name), e->d_name);
  closedir(d);
  return true;
}

// Finds an entry of dir that equals name without regard to case. Skins ask for
// many names that are not there, each a look through the whole folder.
bool FindNoCase(const std::string& dir, const std::string& name, std::string* found) {
  FileStamp stamp;
  // Taken before the folder is read, to be compared with the cached stamp and with a second one
  // after the read.
  if (!StampFile(dir, &stamp)) return false;
  const std::string key = UpperName(name);
  ListingCache& cache = Listings();
  {
    std::lock_guard<std::mutex> g(cache.lock);
    auto it = cache.folders.find(dir);
    if (it != cache.folders.end()) {
      if (it->second.stamp == stamp) {
        auto n = it->second.names.find(key);
        // A current listing answers for missing names too, with no read of the folder.
        if (n == it->second.names.end()) return false;
        *found = n->second;
        return true;
      }
      cache.folders.erase(it);
    }
  }
  // Read without the cache lock, so a slow folder does not hold up other lookups. Two threads may
  // read the same folder at once; the later result replaces the earlier.
  Listing listing{stamp, {}};
  if (!ReadListing(dir, &listing)) return false;
  auto n = listing.names.find(key);
  const bool ok = n != listing.names.end();
  if (ok) *found = n->second;
  FileStamp after;
  // A change made during the read could be missing from the listing, so it is kept only when the
  // stamps on both sides agree. The answer for this call is returned either way.
  if (StampFile(dir, &after) && after == stamp && StampSettled(stamp) && listing.names.size() <= kMaxListed) {
    std::lock_guard<std::mutex> g(cache.lock);
    // Makes room by dropping the first folder in path order, not the oldest one.
    if (cache.folders.size() >= kMaxListings) cache.folders.erase(cache.folders.begin());
    cache.folders[dir] = std::move(listing);
  }
  return ok;
}

std::string StripTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

void MapDrive(const DriveInfo& drive) {
  PathState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  DriveInfo d = drive;
  d.letter = Upper(d.letter);
  // ToWinPath expects a '/' right after the root, which a root kept as "/mnt/d/" would break.
  d.hostRoot = StripTrailingSlash(d.hostRoot);
  s.drives[d.letter] = d;
}

void UnmapDrive(char letter) {
  letter = Upper(letter);
  if (letter == 'C') return;
  PathState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.drives.erase(letter);
}

bool GetDriveInfo(char letter, DriveInfo* out) {
  PathState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.drives.find(Upper(letter));
  if (it == s.drives.end()) return false;
  if (out) *out = it->second;
  return true;
}

std::string MappedDrives() {
  PathState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  std::string letters;
  for (auto& [k, v] : s.drives) letters += k;
  return letters;
}

bool SetHomeFolder(const std::string& hostDir) {
  if (hostDir.empty()) return false;
  std::string dir = StripTrailingSlash(hostDir);
  // Create every missing level.
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    // For "/srv/app" this makes "/srv" and then "/srv/app". EEXIST may also stand for a plain
    // file, hence the check after the loop. Levels already made stay when a later one fails.
    if (pos == dir.size() || dir[pos] == '/') {
      std::string part = dir.substr(0, pos);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  PathState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.home = dir;
  DriveInfo c;
  auto it = s.drives.find('C');
  // Other settings of an earlier C: mapping survive; only letter and root are replaced.
  if (it != s.drives.end()) c = it->second;
  c.letter = 'C';
  c.hostRoot = dir;
  s.drives['C'] = c;
  s.current = "C:\\";
  return true;
}

std::string HomeFolder() {
  PathState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  return s.home;
}

bool IsUncPath(const std::string& p) { return p.size() >= 2 && IsSep(p[0]) && IsSep(p[1]); }

// Works on the text alone, without asking the disk or the drive table. The result has no dot parts
// and no doubled or trailing separators except the root's own; an empty or UNC path gives an empty
// string.
std::string NormalizeWinPath(const std::string& winPath) {
  if (winPath.empty() || IsUncPath(winPath)) return {};
  std::string current = CurrentDirectory();
  std::string drive;
  std::string rest;
  if (IsDriveSpec(winPath)) {
    drive = std::string(1, Upper(winPath[0])) + ":";
    rest = winPath.substr(2);
    if (rest.empty() || !IsSep(rest[0])) {
      // "C:name" is relative to the current directory when it is on that drive.
      std::string base = (Upper(current[0]) == drive[0]) ? current.substr(2) : std::string("\\");
      // With C:\Games current, "C:a.ini" gives "\Games\a.ini". With D: current the base is the
      // root, and the doubled separator is dropped by the split below.
      rest = base + "\\" + rest;
    }
  } else {
    drive = current.substr(0, 2);
    rest = IsSep(winPath[0]) ? winPath : current.substr(2) + "\\" + winPath;
  }
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      // At the root ".." has nothing to remove and is ignored, so "C:\a\..\..\b" gives C:\b and
      // cannot leave the drive.
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : rest) {
    if (IsSep(c))
      flush();
    else
      part += c;
  }
  flush();
  std::string out = drive + "\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  return out;
}

// Checks only the form of the path and its drive. It succeeds for a file that does not exist, so a
// path about to be created can be resolved too. host must not be null; error may be.
bool HostPath(const std::string& winPath, std::string* host, DWORD* error) {
  auto fail = [&](DWORD e) {
    if (error) *error = e;
    return false;
  };
  if (winPath.empty()) return fail(ERROR_PATH_NOT_FOUND);
  if (IsUncPath(winPath)) return fail(ERROR_BAD_NETPATH);
  std::string full = NormalizeWinPath(winPath);
  DriveInfo drive;
  if (full.empty() || !GetDriveInfo(full[0], &drive)) return fail(ERROR_INVALID_DRIVE);

  // A normalized path has at least the three characters of "C:\". What follows has no leading
  // separator, which matters because ResolveHostNoCase would take one as a start from the host's
  // root.
  std::string rel = full.substr(3);
  for (char& c : rel)
    if (c == '\\') c = '/';
  ResolveHostNoCase(drive.hostRoot.empty() ? "/" : drive.hostRoot, rel, host);
  return true;
}

// Fills *host even when it returns false: parts found get their spelling on the disk, the rest
// stay as given. With a folder Skins in dir, "skins/New/a.txt" gives dir/Skins/New/a.txt. A rel
// that starts with '/' ignores dir.
bool ResolveHostNoCase(const std::string& dir, const std::string& rel, std::string* host) {
  std::vector<std::string> parts;
  for (size_t start = 0; start <= rel.size();) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    std::string part = rel.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  const std::string base = !rel.empty() && rel[0] == '/' ? std::string("/") : (dir.empty() ? "." : dir);
  // Most names are given as they are on the disk: one look at the whole path.
  std::string exact = base;
  for (auto& p : parts) exact = Join(exact, p);
  if (parts.empty() || Exists(exact)) {
    *host = exact;
    return true;
  }
  std::string cur = base;
  bool missing = false;
  for (auto& p : parts) {
    std::string next = Join(cur, p);
    std::string found;
    // An exact name wins over one that differs in case. After the first miss nothing below can
    // exist, so the disk is not asked again.
    if (!missing && !Exists(next)) {
      if (FindNoCase(cur, p, &found))
        next = Join(cur, found);
      else
        missing = true;
    }
    cur = next;
  }
  *host = cur;
  return !missing;
}

std::string ToHost(const std::string& winPath) {
  std::string host;
  DWORD err = 0;
  if (!HostPath(winPath, &host, &err)) {
    SetLastError(err);
    return {};
  }
  return host;
}

// With C: at /srv/app and Z: at /, /srv/app/a.txt gives C:\a.txt. /srv/app2/a.txt gives
// Z:\srv\app2\a.txt, because the character after a root has to be '/'. Empty when no drive holds
// the path.
std::string ToWinPath(const std::string& hostPath) {
  PathState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  const DriveInfo* best = nullptr;
  size_t bestLen = 0;
  for (auto& [k, d] : s.drives) {
    const std::string& root = d.hostRoot;
    bool holds = root == "/" || root.empty() ||
                 (hostPath.compare(0, root.size(), root) == 0 &&
                  (hostPath.size() == root.size() || hostPath[root.size()] == '/'));
    // The host's root counts as length 0, so a deeper root wins and the leading '/' stays in rest.
    size_t len = (root == "/" || root.empty()) ? 0 : root.size();
    if (holds && (!best || len > bestLen)) {
      best = &d;
      bestLen = len;
    }
  }
  if (!best) return {};
  std::string rest = hostPath.substr(bestLen);
  std::string out(1, best->letter);
  out += ":\\";
  for (char c : rest) {
    if (c == '/') {
      // The output already ends in a separator after the drive, so the first slash of rest and
      // repeated slashes add nothing.
      if (out.back() != '\\') out += '\\';
    } else {
      out += c;
    }
  }
  if (out.size() > 3 && out.back() == '\\') out.pop_back();
  return out;
}

std::string CurrentDirectory() {
  PathState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  return s.current;
}

bool SetCurrentDir(const std::string& winPath) {
  std::string full = NormalizeWinPath(winPath);
  std::string host;
  DWORD err = 0;
  if (full.empty() || !HostPath(full, &host, &err)) {
    // An empty or UNC path fails in NormalizeWinPath, which gives no code, so err is still 0 here.
    SetLastError(err ? err : ERROR_PATH_NOT_FOUND);
    return false;
  }
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  PathState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  // Reached only after the checks, so a failed call keeps the old directory. The text keeps the
  // caller's letter case, not that of the disk.
  s.current = full;
  return true;
}

}  // namespace win32
