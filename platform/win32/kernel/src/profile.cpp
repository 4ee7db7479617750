#include "win32/profile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "win32/atomic_file.h"
#include "win32/folders.h"
#include "win32/path.h"

namespace {

std::string Fold(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string TrimRight(const std::string& s) {
  size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return s.substr(0, e);
}

struct Line {
  std::string text;
  std::string eol;  // "\r\n", "\n", or "" for a last line without one
};

struct Entry {
  std::string key;    // trimmed
  std::string value;  // trimmed, quotes kept
  size_t line;        // index into the section's lines
};

bool IsHeader(const std::string& trimmed) { return !trimmed.empty() && trimmed[0] == '['; }

// A section with its own lines, so that an edit moves nothing but the lines
// of its section: lines[0] is "[name]", except in the block of lines before
// the first section, which has no name and no entries.
struct Section {
  std::string name;
  bool header = true;
  std::vector<Line> lines;
  std::vector<Entry> entries;
  std::unordered_map<std::string, size_t> first;  // folded key -> entry

  const Entry* Find(const std::string& key) const {
    auto it = first.find(Fold(key));
    return it == first.end() ? nullptr : &entries[it->second];
  }

  // Takes line i (already in lines) as an entry when it is one.
  void AddEntry(size_t i) {
    std::string t = Trim(lines[i].text);
    size_t eq = t.find('=');
    if (!header || t.empty() || t[0] == ';' || eq == std::string::npos) return;
    Entry e{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)), i};
    if (e.key.empty()) return;
    first.emplace(Fold(e.key), entries.size());
    entries.push_back(std::move(e));
  }

  void IndexEntries() {
    entries.clear();
    first.clear();
    for (size_t i = header ? 1 : 0; i < lines.size(); ++i) AddEntry(i);
  }

  // The line after the section's last non-blank line.
  size_t EndOfContent() const {
    size_t at = lines.size();
    const size_t min = header ? 1 : 0;
    while (at > min && Trim(lines[at - 1].text).empty()) --at;
    return at;
  }
};

// A parsed ini file; the lines are kept as they were so a write changes
// nothing but the line it means. sections[0] holds the lines before the
// first section.
struct Ini {
  std::vector<Section> sections{Section{"", false, {}, {}, {}}};
  std::unordered_map<std::string, size_t> first;  // folded section -> section
  std::string eol = "\r\n";                       // for new lines

  const Section* Find(const std::string& name) const {
    auto it = first.find(Fold(name));
    return it == first.end() ? nullptr : &sections[it->second];
  }
  Section* Find(const std::string& name) { return const_cast<Section*>(std::as_const(*this).Find(name)); }

  void IndexSections() {
    first.clear();
    for (size_t i = 1; i < sections.size(); ++i) first.emplace(Fold(sections[i].name), i);
  }

  static Ini Parse(const std::string& content) {
    Ini ini;
    bool styleSet = false;
    size_t pos = 0;
    while (pos < content.size()) {
      size_t nl = content.find('\n', pos);
      Line l;
      if (nl == std::string::npos) {
        l.text = content.substr(pos);
        pos = content.size();
      } else {
        bool cr = nl > pos && content[nl - 1] == '\r';
        l.text = content.substr(pos, nl - pos - (cr ? 1 : 0));
        l.eol = cr ? "\r\n" : "\n";
        pos = nl + 1;
        if (!styleSet) ini.eol = l.eol;
        styleSet = true;
      }
      std::string t = Trim(l.text);
      if (IsHeader(t)) {
        size_t close = t.find(']');
        Section sec;
        sec.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        ini.sections.push_back(std::move(sec));
      }
      Section& sec = ini.sections.back();
      sec.lines.push_back(std::move(l));
      if (sec.lines.size() > 1 || !sec.header) sec.AddEntry(sec.lines.size() - 1);
    }
    ini.IndexSections();
    return ini;
  }

  std::string Text() const {
    size_t size = 0;
    for (const Section& sec : sections)
      for (const Line& l : sec.lines) size += l.text.size() + l.eol.size();
    std::string out;
    out.reserve(size);
    for (const Section& sec : sections)
      for (const Line& l : sec.lines) {
        out += l.text;
        out += l.eol;
      }
    return out;
  }

  // Gives the file's last line an end before lines go after it.
  void EndLastLine() {
    for (size_t i = sections.size(); i-- > 0;)
      if (!sections[i].lines.empty()) {
        Line& last = sections[i].lines.back();
        if (last.eol.empty()) last.eol = eol;
        return;
      }
  }

  // Inserts lines into a section at index at. A line that reads as a section
  // header regroups the whole file, as a new reading would.
  void Insert(Section* sec, size_t at, const std::vector<std::string>& texts) {
    if (at == sec->lines.size() && sec == &sections.back()) EndLastLine();
    const bool afterEntries = at >= sec->EndOfContent();
    std::vector<Line> add;
    bool regroup = false;
    for (const std::string& t : texts) {
      add.push_back(Line{t, eol});
      regroup |= IsHeader(Trim(t));
    }
    sec->lines.insert(sec->lines.begin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
    if (regroup) {
      Regroup();
    } else if (afterEntries) {
      for (size_t i = at; i < at + add.size(); ++i) sec->AddEntry(i);
    } else {
      sec->IndexEntries();
    }
  }

  // Adds a section at the end of the file.
  void Append(const std::string& name, const std::vector<std::string>& body) {
    EndLastLine();
    Section sec;
    sec.name = name;
    sec.lines.push_back(Line{"[" + name + "]", eol});
    sections.push_back(std::move(sec));
    first.emplace(Fold(name), sections.size() - 1);
    Insert(&sections.back(), 1, body);
    if (Trim(name) != name || name.find(']') != std::string::npos) Regroup();  // reads back as another name
  }

  void EraseSection(const Section* sec) {
    sections.erase(sections.begin() + (sec - sections.data()));
    IndexSections();
  }

  void Regroup() { *this = Parse(Text()); }
};

struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  bool operator==(const Stamp&) const = default;
};

bool StampOf(const std::string& path, Stamp* s) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  s->dev = st.st_dev;
  s->ino = st.st_ino;
  s->size = st.st_size;
  s->mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s->ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return true;
}

// A file under a write batch: its content as the batch's writes left it
// (null while it does not exist), and whether they changed it.
struct Pending {
  std::shared_ptr<Ini> ini;  // edited in place while the batch alone holds it
  bool dirty = false;
  int batches = 0;
  std::vector<std::string> names;  // its entries in Cache::batchNames
};

struct Cache {
  std::mutex mu;
  std::unordered_map<std::string, std::pair<Stamp, std::shared_ptr<const Ini>>> files;
  std::unordered_map<std::string, Pending> pending;
  // File names as batches were given them -> host path, so the many writes of
  // a batch skip resolving the path each time.
  std::unordered_map<std::string, std::string> batchNames;
};

Cache& TheCache() {
  static Cache* c = new Cache;
  return *c;
}

// The parsed file, or null when it does not exist. Needs the cache's lock.
std::shared_ptr<const Ini> Load(const std::string& host) {
  auto& pending = TheCache().pending;
  auto p = pending.find(host);
  if (p != pending.end() && p->second.dirty) return p->second.ini;
  auto& files = TheCache().files;
  Stamp st;
  if (!StampOf(host, &st)) {
    files.erase(host);
    return nullptr;
  }
  auto it = files.find(host);
  if (it != files.end() && it->second.first == st) return it->second.second;
  std::string content;
  if (!win32::ReadWholeFile(host, &content)) return nullptr;
  auto ini = std::make_shared<const Ini>(Ini::Parse(content));
  // A file changed while it was read gets no cache entry.
  Stamp after;
  if (StampOf(host, &after) && after == st) files[host] = {st, ini};
  return ini;
}

// The Windows path of an ini file name: one without a folder is in the
// Windows folder.
std::string WinPath(LPCSTR file) {
  std::string f = file;
  if (f.find_first_of("\\/:") == std::string::npos) {
    char dir[MAX_PATH];
    UINT n = GetWindowsDirectoryA(dir, sizeof dir);  // creates the folder
    return std::string(dir, n < sizeof dir ? n : 0) + "\\" + f;
  }
  return f;
}

bool ResolveFile(LPCSTR file, std::string* host) {
  if (!file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  {
    std::lock_guard<std::mutex> g(TheCache().mu);
    auto it = TheCache().batchNames.find(file);
    if (it != TheCache().batchNames.end()) {
      *host = it->second;
      return true;
    }
  }
  DWORD err = 0;
  if (!win32::HostPath(WinPath(file), host, &err)) {
    SetLastError(err);
    return false;
  }
  return true;
}

DWORD CopyString(const std::string& s, LPSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  size_t n = std::min<size_t>(s.size(), size - 1);
  std::memcpy(buf, s.data(), n);
  buf[n] = '\0';
  return static_cast<DWORD>(n);
}

// A double-NUL list; a list that does not fit is cut, ends in two NULs and
// answers size-2.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  std::string all;
  for (const std::string& s : items) {
    all += s;
    all += '\0';
  }
  if (all.size() + 1 <= size) {
    std::memcpy(buf, all.data(), all.size());
    buf[all.size()] = '\0';
    if (all.empty() && size >= 2) buf[1] = '\0';
    return static_cast<DWORD>(all.size());
  }
  if (size < 2) {
    buf[0] = '\0';
    return 0;
  }
  std::memcpy(buf, all.data(), size - 2);
  buf[size - 2] = '\0';
  buf[size - 1] = '\0';
  return size - 2;
}

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// The key's value as it is answered; false when it is missing.
bool Lookup(LPCSTR app, LPCSTR key, LPCSTR file, std::string* value) {
  std::string host;
  if (!app || !key || !ResolveFile(file, &host)) return false;
  std::lock_guard<std::mutex> g(TheCache().mu);
  auto ini = Load(host);
  const Section* s = ini ? ini->Find(app) : nullptr;
  const Entry* e = s ? s->Find(key) : nullptr;
  if (!e) return false;
  *value = Unquote(e->value);
  return true;
}

// Runs edit on the file's parsed lines and writes the file when edit says it
// changed something. The cache takes the new content. Under a batch the
// pending content is edited in place, so a batch of n writes costs n small
// edits rather than n copies of the file.
template <class Edit>
BOOL Modify(LPCSTR file, bool createMissing, Edit edit) {
  std::string host;
  if (!ResolveFile(file, &host)) return FALSE;
  std::lock_guard<std::mutex> g(TheCache().mu);
  auto batch = TheCache().pending.find(host);
  if (batch != TheCache().pending.end()) {
    Pending& p = batch->second;
    if (!p.dirty || p.ini.use_count() != 1) {  // first edit, or the content is shared with the cache
      auto old = Load(host);
      if (!old && !createMissing) return TRUE;
      p.ini = std::make_shared<Ini>(old ? *old : Ini());
    }
    if (edit(*p.ini)) p.dirty = true;
    return TRUE;
  }
  auto old = Load(host);
  if (!old && !createMissing) return TRUE;
  Ini ini = old ? *old : Ini();
  if (!edit(ini)) return TRUE;
  std::string text = ini.Text();
  DWORD err = 0;
  if (!win32::WriteFileAtomic(host, text, &err)) {
    // The file is being made, so what is missing is its folder.
    SetLastError(err == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : err);
    return FALSE;
  }
  Stamp st;
  if (StampOf(host, &st)) TheCache().files[host] = {st, std::make_shared<const Ini>(Ini::Parse(text))};
  return TRUE;
}

BOOL DeleteSection(LPCSTR app, LPCSTR file) {
  return Modify(file, false, [&](Ini& ini) {
    const Section* s = ini.Find(app);
    if (!s) return false;
    ini.EraseSection(s);
    return true;
  });
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  if (!lpAppName || !lpKeyName) {
    std::vector<std::string> names;
    std::string host;
    if (ResolveFile(lpFileName, &host)) {
      std::lock_guard<std::mutex> g(TheCache().mu);
      auto ini = Load(host);
      if (ini && !lpAppName) {
        for (const Section& s : ini->sections)
          if (ini->Find(s.name) == &s) names.push_back(s.name);
      } else if (const Section* s = ini ? ini->Find(lpAppName) : nullptr) {
        for (const Entry& e : s->entries)
          if (s->Find(e.key) == &e) names.push_back(e.key);
      }
    }
    return CopyList(names, lpReturnedString, nSize);
  }
  std::string value;
  if (Lookup(lpAppName, lpKeyName, lpFileName, &value)) return CopyString(value, lpReturnedString, nSize);
  DWORD n = CopyString(TrimRight(lpDefault ? lpDefault : ""), lpReturnedString, nSize);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return n;
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  std::string v;
  if (!Lookup(lpAppName, lpKeyName, lpFileName, &v)) return static_cast<UINT>(nDefault);
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  UINT n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10 + static_cast<UINT>(v[i] - '0');
  return negative ? 0u - n : n;
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName && !lpKeyName && !lpString) return FALSE;  // a cache flush; ours is always written through
  if (!lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!lpKeyName) return DeleteSection(lpAppName, lpFileName);
  if (!lpString) {
    return Modify(lpFileName, false, [&](Ini& ini) {
      Section* s = ini.Find(lpAppName);
      const Entry* e = s ? s->Find(lpKeyName) : nullptr;
      if (!e) return false;
      s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(e->line));
      s->IndexEntries();
      return true;
    });
  }
  return Modify(lpFileName, true, [&](Ini& ini) {
    std::string line = std::string(lpKeyName) + "=" + lpString;
    Section* s = ini.Find(lpAppName);
    if (!s) {
      ini.Append(lpAppName, {line});
    } else if (const Entry* e = s->Find(lpKeyName)) {
      const size_t at = e->line;
      s->lines[at].text = e->key + "=" + lpString;
      if (IsHeader(Trim(s->lines[at].text))) {
        ini.Regroup();
      } else {
        Entry& changed = s->entries[s->first.at(Fold(e->key))];
        changed.value = Trim(std::string(lpString));
      }
    } else {
      ini.Insert(s, s->EndOfContent(), {line});
    }
    return true;
  });
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  std::vector<std::string> items;
  std::string host;
  if (lpAppName && ResolveFile(lpFileName, &host)) {
    std::lock_guard<std::mutex> g(TheCache().mu);
    auto ini = Load(host);
    if (const Section* s = ini ? ini->Find(lpAppName) : nullptr)
      for (const Entry& e : s->entries) items.push_back(e.key + "=" + e.value);
  }
  return CopyList(items, lpReturnedString, nSize);
}

BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!lpString) return DeleteSection(lpAppName, lpFileName);
  std::vector<std::string> body;
  for (const char* p = lpString; *p; p += std::strlen(p) + 1) body.push_back(p);
  return Modify(lpFileName, true, [&](Ini& ini) {
    Section* s = ini.Find(lpAppName);
    if (!s) {
      ini.Append(lpAppName, body);
      return true;
    }
    // Blank lines after the section's content stay, so the layout between sections does too.
    size_t from = 1, to = s->EndOfContent();
    s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(from),
                   s->lines.begin() + static_cast<std::ptrdiff_t>(to));
    s->IndexEntries();
    ini.Insert(s, from, body);
    return true;
  });
}

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  return GetPrivateProfileStringA(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

DWORD GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize) {
  return GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, "win.ini");
}

UINT GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault) {
  return GetPrivateProfileIntA(lpAppName, lpKeyName, nDefault, "win.ini");
}

BOOL WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
  return WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, "win.ini");
}

namespace win32 {

ProfileWriteBatch::ProfileWriteBatch(LPCSTR fileName, bool replace) {
  if (!ResolveFile(fileName, &host_)) return;
  std::lock_guard<std::mutex> g(TheCache().mu);
  Pending& p = TheCache().pending[host_];
  p.batches++;
  if (TheCache().batchNames.emplace(fileName, host_).second) p.names.push_back(fileName);
  if (replace) {
    p.ini = std::make_shared<Ini>();
    p.dirty = true;
  }
}

ProfileWriteBatch::~ProfileWriteBatch() {
  if (host_.empty()) return;
  std::lock_guard<std::mutex> g(TheCache().mu);
  auto it = TheCache().pending.find(host_);
  if (it != TheCache().pending.end() && --it->second.batches == 0) {
    for (const std::string& name : it->second.names) TheCache().batchNames.erase(name);
    TheCache().pending.erase(it);
  }
}

BOOL ProfileWriteBatch::Commit() {
  if (host_.empty()) return FALSE;
  std::lock_guard<std::mutex> g(TheCache().mu);
  auto it = TheCache().pending.find(host_);
  if (it == TheCache().pending.end() || !it->second.dirty) return TRUE;
  std::string text = it->second.ini ? it->second.ini->Text() : std::string();
  DWORD err = 0;
  if (!WriteFileAtomic(host_, text, &err)) {
    SetLastError(err == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : err);
    return FALSE;
  }
  Stamp st;
  if (StampOf(host_, &st)) TheCache().files[host_] = {st, it->second.ini};
  it->second.dirty = false;
  return TRUE;
}

}  // namespace win32
