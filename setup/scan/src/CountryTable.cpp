/*
 * Parses a comma-separated text file into a linked list of countries and a linked list of the
 * channel tables they name, and carries channel lists to the registry and to and from a binary
 * file. LoadCountryList splits the file into lines once, finds the country list, then searches the
 * remaining section heads for each table name, so countries that share a table share one entry.
 * Both lists belong to the object and go with the next load or the destructor. GetChannelTable
 * hands out nodes the tables still own, and on request passes them to WriteTvAutoTune, which
 * replaces registry values as one step that is undone on failure.
 */
#include "scan/CountryTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "win32/atomic_file.h"
#include "win32/folders.h"
#include "win32/registry.h"
#include "win32/stdio_file.h"

namespace {

// "KXDB_NEW.txt" may come from a download: everything read from it is bounded.
constexpr size_t kMaxLine = 1023;           // characters of a line
constexpr size_t kMaxFileBytes = 4u << 20;  // the rest of a larger file is not read
// One less than the 50-byte arrays that CopyField fills, which leaves room for the terminating
// zero.
constexpr size_t kMaxField = 49;            // characters of a name field
constexpr int kMaxCountryLines = 1024;
constexpr int kMaxRows = 1024;   // rows of one table (and records of the analog channel file)
constexpr int kMaxTables = 256;  // distinct table names; further names get no table
constexpr int kMaxChannel = 999;
// Works out to 4294967 kHz: times 1000 that is 4294967000 and still fits 32 bits, while one kHz
// more would wrap around.
constexpr long long kMaxFrequencyKHz = 0xFFFFFFFFll / 1000;  // the Hz value fits a REG_DWORD

const char kAutoTuneBroadcast[] = "SOFTWARE\\Microsoft\\TV System Services\\TVAutoTune\\TS0-0";
const char kAutoTuneCable[] = "SOFTWARE\\Microsoft\\TV System Services\\TVAutoTune\\TS0-1";

struct NameCode {
  const char* name;
  int32_t code;
};

// Names and bits are those of DirectShow's AnalogVideoStandard enumeration, so a code can be
// tested as a mask.
const NameCode kVideoStandards[] = {
    {"AnalogVideo_NTSC_M", 0x1},         {"AnalogVideo_NTSC_M_J", 0x2},      {"AnalogVideo_NTSC_433", 0x4},
    {"AnalogVideo_PAL_B", 0x10},         {"AnalogVideo_PAL_D", 0x20},        {"AnalogVideo_PAL_G", 0x40},
    {"AnalogVideo_PAL_H", 0x80},         {"AnalogVideo_PAL_I", 0x100},       {"AnalogVideo_PAL_M", 0x200},
    {"AnalogVideo_PAL_N", 0x400},        {"AnalogVideo_PAL_60", 0x800},      {"AnalogVideo_SECAM_B", 0x1000},
    {"AnalogVideo_SECAM_D", 0x2000},     {"AnalogVideo_SECAM_G", 0x4000},    {"AnalogVideo_SECAM_H", 0x8000},
    {"AnalogVideo_SECAM_K", 0x10000},    {"AnalogVideo_SECAM_K1", 0x20000},  {"AnalogVideo_SECAM_L", 0x40000},
    {"AnalogVideo_SECAM_L1", 0x80000},   {"AnalogVideo_PAL_N_COMBO", 0x100000},
};
const NameCode kCableTables[] = {
    {"F_USA_CABLE", 256}, {"F_UNI_CABLE", 512}, {"F_RUS_CABLE", 1024}, {"F_JAP_CABLE", 4096}, {"F_CHN_CABLE", 8192},
};
const NameCode kBroadcastTables[] = {
    {"F_USA_BROAD", 0x10000},  {"F_WEU_BROAD", 0x20000},  {"F_FIX_BROAD", 0x40000},   {"F_FOT_BROAD", 0x100000},
    {"F_ITA_BROAD", 0x200000}, {"F_CZE_BROAD", 0x400000}, {"F_UK__BROAD", 0x800000},  {"F_OZ__BROAD", 0x1000000},
    {"F_EEU_BROAD", 0x2000000}, {"F_CHN_BROAD", 0x4000000},
};
// Recognised by their beginning.
const NameCode kDigitalTables[] = {
    {"F_DTV_6M", 1}, {"F_DTV_7M", 2}, {"F_DTV_8M", 4}, {"F_DTV_7&8M", 16}, {"F_ATSC_6", 32},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Moves the ends of the view only: the result points into the caller's text, which has to outlive
// it. With commas set, ", 49 ,," becomes "49".
std::string_view Trim(std::string_view s, bool commas) {
  auto strip = [commas](char c) { return IsBlank(c) || (commas && c == ','); };
  while (!s.empty() && strip(s.front())) s.remove_prefix(1);
  while (!s.empty() && strip(s.back())) s.remove_suffix(1);
  return s;
}

// Folds A to Z only, so a comparison does not depend on the locale; any other byte has to match
// exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// An empty part counts as not contained, whereas a plain substring search would find it in every
// text.
bool ContainsNoCase(std::string_view text, std::string_view part) {
  if (part.empty() || part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (EqualNoCase(text.substr(i, part.size()), part)) return true;
  return false;
}

// The first fitting row wins and an unknown name gives 0. With byBeginning, "F_DTV_8M_X" gives 4.
// No beginning in kDigitalTables is the start of another, so their order does not matter; a new
// row that breaks this has to stand after the longer one.
template <size_t N>
int32_t CodeOf(const NameCode (&table)[N], const char* name, bool byBeginning) {
  std::string_view n(name);
  for (const NameCode& row : table) {
    std::string_view r(row.name);
    if (byBeginning ? n.size() >= r.size() && EqualNoCase(n.substr(0, r.size()), r) : EqualNoCase(n, r))
      return row.code;
  }
  return 0;
}

// A leading decimal number, as atoi reads it, but false for no digits and for
// values outside [lo, hi] instead of overflowing.
bool ParseNumber(std::string_view s, long long lo, long long hi, long long* value) {
  s = Trim(s, false);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  long long v = 0;
  size_t digits = 0;
  for (; digits < s.size() && s[digits] >= '0' && s[digits] <= '9'; ++digits) {
    v = v * 10 + (s[digits] - '0');
    // Stops before v can overflow: with the 32-bit limits a v that goes on is at most 2147483649,
    // so the next step times ten stays far inside 64 bits. The exact range is tested below, once
    // the sign is applied.
    if (v > hi + 1 && v > -lo + 1) return false;  // far outside already
  }
  if (digits == 0) return false;
  if (negative) v = -v;
  // The caller's variable is written on success only and keeps its former value otherwise.
  if (v < lo || v > hi) return false;
  *value = v;
  return true;
}

// Text without a number and a number outside 32 bits both become 0, which the caller cannot tell
// from a written 0.
int32_t NumberOrZero(std::string_view s) {
  long long v = 0;
  return ParseNumber(s, INT32_MIN, INT32_MAX, &v) ? static_cast<int32_t>(v) : 0;
}

// The text after the last comma (trimmed of blanks and commas), the line cut
// there; without a comma the whole rest, which then also fills the fields before.
std::string_view TakeLastField(std::string_view* line) {
  size_t comma = line->rfind(',');
  if (comma == std::string_view::npos) return Trim(*line, true);
  std::string_view field = Trim(line->substr(comma + 1), true);
  *line = line->substr(0, comma);
  return field;
}

// A longer field is cut to 49 characters without notice. A cut table name still finds its section,
// because ReadTable looks for the name inside the head line.
void CopyField(char (&out)[50], std::string_view field) {
  size_t n = field.size() < kMaxField ? field.size() : kMaxField;
  std::memcpy(out, field.data(), n);
  out[n] = '\0';
}

// The file's lines; a line longer than kMaxLine is kept as broken so that its
// tail is never read as a line of its own.
struct Line {
  std::string text;
  bool broken = false;
};

// False means the file could not be opened; an empty file gives true and no lines.
bool ReadLines(const char* winPath, std::vector<Line>* lines) {
  FILE* f = win32::OpenStdio(winPath, "rb");
  if (!f) return false;
  std::string data;
  char block[1 << 16];
  // The last block is cut to what is left of the limit, so data never grows beyond kMaxFileBytes,
  // though its last line may then end early.
  for (size_t n; data.size() < kMaxFileBytes && (n = std::fread(block, 1, sizeof block, f)) > 0;)
    data.append(block, std::min(n, kMaxFileBytes - data.size()));
  std::fclose(f);
  for (size_t pos = 0; pos < data.size();) {
    size_t eol = data.find('\n', pos);
    if (eol == std::string::npos) eol = data.size();
    size_t length = eol - pos;
    if (length > 0 && data[pos + length - 1] == '\r') --length;  // the line end is no character of the line
    Line line;
    line.broken = length > kMaxLine;
    // A broken line still takes its place in the vector, with empty text, so the test for "BEGIN"
    // on the following line keeps looking at true neighbours.
    if (!line.broken) line.text.assign(data, pos, length);
    lines->push_back(std::move(line));
    pos = eol + 1;
  }
  return true;
}

// Case matters and the word has to start the line, so a leading blank makes this fail; Contains
// accepts the word anywhere.
bool Begins(const Line& line, const char* word) {
  return !line.broken && line.text.compare(0, std::strlen(word), word) == 0;
}

bool Contains(const Line& line, const char* word) {
  return !line.broken && line.text.find(word) != std::string::npos;
}

// Fields are taken from the right, so the calls mirror the file's column order and must not be
// rearranged.
// "49,F_UNI_CABLE,AnalogVideo_PAL_B,F_WEU_BROAD,AnalogVideo_PAL_G,F_DTV_7&8M,Germany,1,0" gives
// LCN default 0, off-centre 1, the name Germany, digital code 16, broadcast code 0x20000, cable
// code 512 and country code 49. Unknown table or standard names keep their text and get code 0;
// only a line that is empty after trimming is refused.
bool ParseCountry(std::string_view line, CountryRecord* c) {
  line = Trim(line, true);
  if (line.empty()) return false;
  c->lcnDefault = NumberOrZero(TakeLastField(&line));
  c->offCentreDefault = NumberOrZero(TakeLastField(&line));
  CopyField(c->name, Trim(TakeLastField(&line), false));
  CopyField(c->digitalTable, TakeLastField(&line));
  CopyField(c->videoStandard2, TakeLastField(&line));
  CopyField(c->broadcastTable, TakeLastField(&line));
  CopyField(c->videoStandard1, TakeLastField(&line));
  CopyField(c->cableTable, TakeLastField(&line));
  c->code = NumberOrZero(TakeLastField(&line));
  c->videoStandard1Code = CodeOf(kVideoStandards, c->videoStandard1, false);
  c->videoStandard2Code = CodeOf(kVideoStandards, c->videoStandard2, false);
  c->cableTableCode = CodeOf(kCableTables, c->cableTable, false);
  c->broadcastTableCode = CodeOf(kBroadcastTables, c->broadcastTable, false);
  c->digitalTableCode = CodeOf(kDigitalTables, c->digitalTable, true);
  return true;
}

// kSkip drops a single line and the table goes on; kEnd closes the table.
enum class Row { kAdd, kSkip, kEnd };

// A channel line: the last field the channel number (a digital table: the
// bandwidth), the one before it the frequency in kHz. Channel 0, or a last
// field that is no number, ends the table without a row.
Row ParseChannel(const Line& line, int32_t* channel, int32_t* frequency) {
  if (line.broken) return Row::kSkip;
  std::string_view rest = Trim(line.text, true);
  // Noted before a field is taken: without a comma TakeLastField returns the same text twice, and
  // a lone "7" would become channel 7 at 7 kHz.
  bool hasComma = rest.find(',') != std::string_view::npos;
  long long ch = 0;
  // Tested before the comma, so a line holding just "0" ends the table as well. "E5,175250,5"
  // passes and gives channel 5 at 175250 kHz.
  if (!ParseNumber(TakeLastField(&rest), INT32_MIN, INT32_MAX, &ch) || ch == 0) return Row::kEnd;
  long long f = 0;
  if (!hasComma || ch < 1 || ch > kMaxChannel) return Row::kSkip;
  if (!ParseNumber(TakeLastField(&rest), 1, kMaxFrequencyKHz, &f)) return Row::kSkip;
  *channel = static_cast<int32_t>(ch);
  *frequency = static_cast<int32_t>(f);
  return Row::kAdd;
}

// The lines that can open a table section: followed by a line containing
// "BEGIN", outside the country list [listBegin, listEnd].
std::vector<size_t> SectionHeads(const std::vector<Line>& lines, size_t listBegin, size_t listEnd) {
  // Built once per load and used for each table search. The country list is left out because its
  // lines contain the table names too and could be taken for heads.
  std::vector<size_t> heads;
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if ((i < listBegin || i > listEnd) && !lines[i].broken && Contains(lines[i + 1], "BEGIN")) heads.push_back(i);
  return heads;
}

// The rows of the first section whose head contains name, up to a line with "END".
AnalogChannelNode* ReadTable(const std::vector<Line>& lines, const std::vector<size_t>& heads, const char* name,
                             int32_t* count) {
  *count = 0;
  for (size_t i : heads) {
    // The head only has to contain the name, in any case, and the first such head in file order is
    // used.
    if (!ContainsNoCase(lines[i].text, name)) continue;
    AnalogChannelNode* head = nullptr;
    AnalogChannelNode** tail = &head;
    // Starts two lines on, behind the head and its "BEGIN" line. The tail pointer appends each
    // node, which keeps the rows in file order.
    for (size_t j = i + 2; j < lines.size() && !Contains(lines[j], "END") && *count < kMaxRows; ++j) {
      int32_t channel = 0, frequency = 0;
      Row row = ParseChannel(lines[j], &channel, &frequency);
      if (row == Row::kEnd) break;
      if (row == Row::kSkip) continue;
      auto* node = new AnalogChannelNode();
      node->channel = channel;
      node->frequency = frequency;
      *tail = node;
      tail = &node->pNext;
      ++*count;
    }
    // A matching section without usable rows gives null and count 0; later heads are not tried.
    return head;
  }
  return nullptr;
}

// Values of a key: name -> (type, data).
using Values = std::map<std::string, std::pair<DWORD, std::vector<BYTE>>>;

bool ReadValues(HKEY key, Values* out) {
  for (DWORD i = 0;; ++i) {
    char name[256];
    // Both lengths are set anew on each pass, because the call overwrites them with the sizes it
    // returned.
    DWORD nameLen = sizeof name;
    DWORD type = 0;
    BYTE data[1024];
    DWORD dataLen = sizeof data;
    LSTATUS rc = RegEnumValueA(key, i, name, &nameLen, nullptr, &type, data, &dataLen);
    if (rc == ERROR_NO_MORE_ITEMS) return true;
    // A name or data too big for the buffers fails the whole read instead of being left out.
    // WriteTvAutoTune then gives up before changing a value, since it could not restore the key in
    // full.
    if (rc != ERROR_SUCCESS) return false;
    (*out)[std::string(name, nameLen)] = {type, std::vector<BYTE>(data, data + dataLen)};
  }
}

// Builds the registry form of a channel list: the channel number as value name, the frequency in
// Hz as REG_DWORD. Rows out of range are left out, and of two rows with the same channel the later
// one stays.
Values AutoTuneValues(const AnalogChannelNode* list) {
  Values values;
  int n = 0;
  for (const AnalogChannelNode* r = list; r && n < kMaxRows; r = r->pNext, ++n) {
    if (r->channel < 1 || r->channel > kMaxChannel || r->frequency < 1 || r->frequency > kMaxFrequencyKHz) continue;
    // The range check above keeps this product within 32 bits: 175250 kHz becomes 175250000.
    DWORD hz = static_cast<DWORD>(r->frequency) * 1000u;
    const BYTE* p = reinterpret_cast<const BYTE*>(&hz);
    values[std::to_string(r->channel)] = {REG_DWORD, std::vector<BYTE>(p, p + sizeof hz)};
  }
  return values;
}

// Makes the key hold exactly want; false at the first failed call.
bool PutValues(HKEY key, const Values& have, const Values& want) {
  // All writes come before the first delete, so a failed write returns with no value removed. Of
  // have only the names are used, to find those that want lacks.
  for (const auto& [name, value] : want)
    if (RegSetValueExA(key, name.c_str(), 0, value.first, value.second.data(),
                       static_cast<DWORD>(value.second.size())) != ERROR_SUCCESS)
      return false;
  for (const auto& [name, value] : have)
    if (!want.count(name) && RegDeleteValueA(key, name.c_str()) != ERROR_SUCCESS) return false;
  return true;
}

}  // namespace

CCountryTable::~CCountryTable() {
  FreeCountries(m_pCountries);
  FreeTables(m_pTables);
}

// Frees the earlier lists before anything else, so pointers handed out by a previous load are
// invalid even when the new file cannot be read.
CountryRecord* CCountryTable::LoadCountryList(const char* fileName) {
  FreeCountries(m_pCountries);
  FreeTables(m_pTables);
  m_nCountryCount = 0;
  m_nTableCount = 0;
  m_strPath.Empty();
  if (!fileName || !*fileName) return nullptr;

  std::vector<Line> lines;
  std::string path = fileName;
  // The name is tried as given first, then under system32 of the Windows directory; m_strPath
  // keeps whichever opened, even if no country list is found in it.
  if (!ReadLines(path.c_str(), &lines)) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    path = std::string(windows) + "\\system32\\" + fileName;
    if (!ReadLines(path.c_str(), &lines)) return nullptr;
  }
  m_strPath = path.c_str();

  size_t begin = 0;
  while (begin + 1 < lines.size() && !(Begins(lines[begin], "COUNTRYLIST") && Begins(lines[begin + 1], "BEGIN")))
    ++begin;
  if (begin + 1 >= lines.size()) return nullptr;
  size_t end = begin + 2;
  std::vector<CountryRecord*> countries;
  // Broken and blank lines count towards the limit too. Without an "END" line the list runs to
  // that limit or to the end of the file.
  for (int read = 0; end < lines.size() && read < kMaxCountryLines && !Begins(lines[end], "END"); ++end, ++read) {
    if (lines[end].broken) continue;
    auto* c = new CountryRecord();
    if (ParseCountry(lines[end].text, c))
      countries.push_back(c);
    else
      delete c;
  }

  const std::vector<size_t> heads = SectionHeads(lines, begin, end);
  CountryRecord** tail = &m_pCountries;
  ChannelTable** tableTail = &m_pTables;
  for (CountryRecord* c : countries) {
    const std::pair<const char*, int32_t> named[] = {
        {c->broadcastTable, kBroadcastTable}, {c->cableTable, kCableTable}, {c->digitalTable, kDigitalTable}};
    for (const auto& [name, kind] : named) {
      // An empty name would match every line.
      if (!*name || m_nTableCount >= kMaxTables) continue;
      bool loaded = false;
      // Tables are told apart by name alone, ignoring case, so a name used in two roles keeps the
      // kind it was first met with.
      for (ChannelTable* t = m_pTables; t && !loaded; t = t->pNext) loaded = EqualNoCase(t->name, name);
      if (loaded) continue;
      auto* table = new ChannelTable();
      table->kind = kind;
      std::strncpy(table->name, name, sizeof table->name - 1);
      // A name without a section still gets an entry, with null channels, so it is not searched
      // for again.
      table->pChannels = ReadTable(lines, heads, name, &table->count);
      *tableTail = table;
      tableTail = &table->pNext;
      ++m_nTableCount;
    }
    *tail = c;
    tail = &c->pNext;
    ++m_nCountryCount;
  }
  return m_pCountries;
}

// Code and name both have to match, because several countries may share a code. Trailing blanks
// are ignored in the stored name, not in the wanted one.
CountryRecord* CCountryTable::FindCountry(CountryRecord* list, const char* name, int code) {
  if (!name) return nullptr;
  std::string_view wanted(name);
  for (CountryRecord* c = list; c; c = c->pNext) {
    std::string_view stored(c->name);
    while (!stored.empty() && IsBlank(stored.back())) stored.remove_suffix(1);
    if (c->code == code && EqualNoCase(stored, wanted)) return c;
  }
  return nullptr;
}

CountryRecord* CCountryTable::FindCountryByCode(CountryRecord* list, int code) {
  for (CountryRecord* c = list; c; c = c->pNext)
    if (c->code == code) return c;
  return nullptr;
}

// Mode 0 also writes the rows to the cable key, mode 1 to the broadcast key, and other modes write
// nothing. The rows are returned whatever became of the write, and they stay the table's property.
AnalogChannelNode* CCountryTable::GetChannelTable(ChannelTable* tables, const char* name, int autotuneMode) {
  if (!name) return nullptr;
  for (ChannelTable* t = tables; t; t = t->pNext) {
    if (!EqualNoCase(t->name, name)) continue;
    if (autotuneMode == 0) WriteTvAutoTune(nullptr, t->pChannels);
    if (autotuneMode == 1) WriteTvAutoTune(t->pChannels, nullptr);
    return t->pChannels;
  }
  return nullptr;
}

// Expects the first node of a list; the caller's pointer is null afterwards.
void CCountryTable::FreeCountries(CountryRecord*& list) {
  // A caller freeing the list it was handed frees this object's list.
  CountryRecord* head = list;
  list = nullptr;
  if (head == m_pCountries) m_pCountries = nullptr;
  while (head) {
    CountryRecord* next = head->pNext;
    delete head;
    head = next;
  }
}

void CCountryTable::FreeTables(ChannelTable*& list) {
  ChannelTable* head = list;
  list = nullptr;
  if (head == m_pTables) m_pTables = nullptr;
  while (head) {
    ChannelTable* next = head->pNext;
    // The rows belong to their table, so they go before the node that points to them.
    FreeAnalogChannels(head->pChannels);
    delete head;
    head = next;
  }
}

// The new values are known before a key changes, and a failure puts back what
// the keys held, so the system's tuning never loses its channels half-way.
BOOL CCountryTable::WriteTvAutoTune(const AnalogChannelNode* broadcast, const AnalogChannelNode* cable) {
  struct Target {
    const char* path;
    const AnalogChannelNode* list;
    HKEY key = nullptr;
    Values old;
  } targets[] = {{kAutoTuneBroadcast, broadcast, nullptr, {}}, {kAutoTuneCable, cable, nullptr, {}}};

  // Both keys are opened, and the old values of each key to be written are read, before the first
  // write. A null list leaves its key's values alone, though the key itself is still opened or
  // created.
  bool ok = true;
  for (Target& t : targets) {
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, t.path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &t.key, nullptr) != ERROR_SUCCESS) {
      t.key = nullptr;
      ok = false;
      break;
    }
    if (t.list && !ReadValues(t.key, &t.old)) {
      ok = false;
      break;
    }
  }
  int written = 0;
  // The increment also runs after a failed pass, so written counts the keys attempted: if the
  // second one fails it is 2, and the loop below restores both.
  for (; ok && written < 2; ++written) {
    Target& t = targets[written];
    if (t.list && !PutValues(t.key, t.old, AutoTuneValues(t.list))) ok = false;
  }
  if (!ok) {
    // Back to the old values, the key that failed included.
    for (int i = 0; i < written; ++i) {
      Target& t = targets[i];
      if (!t.list || !t.key) continue;
      // What the key holds now is read again, because PutValues needs the new names in order to
      // delete those the old state lacked.
      Values now;
      ReadValues(t.key, &now);
      PutValues(t.key, now, t.old);
    }
  }
  for (Target& t : targets)
    if (t.key) RegCloseKey(t.key);
  return ok ? TRUE : FALSE;
}

// Reads records in their memory layout, as WriteAnalogScanChannels stores them. The caller owns
// the result and releases it with FreeAnalogChannels; null means no file or no valid first record.
AnalogChannelNode* ReadAnalogScanChannels(const char* path) {
  FILE* f = path ? win32::OpenStdio(path, "rb") : nullptr;
  if (!f) return nullptr;
  AnalogChannelNode* head = nullptr;
  AnalogChannelNode** tail = &head;
  for (int n = 0; n < kMaxRows; ++n) {
    AnalogChannelRecord record{};
    if (std::fread(&record, sizeof record, 1, f) != 1) break;  // a short record ends the list
    if (record.channel < 1 || record.channel > kMaxChannel) break;
    auto* node = new AnalogChannelNode();
    // Assigns the record part only, so the node's pNext stays as it was; the name is then
    // terminated by force, as the file may hold no zero.
    static_cast<AnalogChannelRecord&>(*node) = record;
    node->name[sizeof node->name - 1] = '\0';
    node->next = 0;
    *tail = node;
    tail = &node->pNext;
  }
  std::fclose(f);
  return head;
}

// Writes the records back to back without the pNext links, so a change to AnalogChannelRecord's
// layout makes existing files unreadable.
BOOL WriteAnalogScanChannels(const char* path, const AnalogChannelNode* list) {
  if (!path) return FALSE;
  std::string data;
  for (const AnalogChannelNode* r = list; r; r = r->pNext)
    data.append(reinterpret_cast<const char*>(static_cast<const AnalogChannelRecord*>(r)), sizeof(AnalogChannelRecord));
  return win32::WriteWinFileAtomic(path, data) ? TRUE : FALSE;
}

void FreeAnalogChannels(AnalogChannelNode*& list) {
  while (list) {
    AnalogChannelNode* next = list->pNext;
    delete list;
    list = next;
  }
}
