/*
 * Keeps a list of disc writers read from hardware.ini, each with its disc stored as a folder of
 * DVD-Video files and a disc.ini. A recording starts with OpenRecording, takes its data through
 * Recording, and must end in CloseRecording or DropRecording, which free the writer for the next
 * one. The functions that use the list share one lock and get it through Loaded, which reads it
 * again when the home folder changes or a reload is asked for. Changes to a disc are made on a
 * copy, saved, and only then taken into the list.
 */
#include "dvd_disc.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "win32/atomic_file.h"
#include "win32/path.h"
#include "win32/profile.h"

namespace codecs::dvd {

namespace {

namespace fs = std::filesystem;

constexpr int64_t kDvdMb = 4482;      // a single-layer DVD
constexpr int64_t kCdMb = 700;
constexpr int64_t kTitleIfoReserve = 2 * (4 + 64);  // IFO and BUP with 32767 group addresses
constexpr int kMaxTitleSets = 99;

// The position in this table is the disc type's number: TypeOf turns names into it and SaveDisc
// turns it back. The order must stay in step with the disc type constants.
const char* const kTypeNames[] = {"none", "CD-R", "CD-RW", "DVD-R", "DVD-RW", "DVD+R", "DVD+RW", "DVD-RAM"};

// The two flags live in memory only, so reading the list again clears them, while the disc comes
// back from disc.ini.
struct Writer {
  std::string name;
  Disc disc;
  bool locked = false;
  bool recording = false;
};

// The lock guards the other fields. The log is not cleared when the list is read again.
struct Writers {
  std::mutex lock;
  bool loaded = false;
  std::string home;  // the home the writers were read for
  std::vector<Writer> list;
  std::vector<std::string> log;
};

Writers& All() {
  // Allocated once and never deleted, so it can still be used while other static objects are
  // destroyed at exit.
  static Writers* w = new Writers;
  return *w;
}

// A missing key reads as an empty string, which the callers turn into their own defaults. Values
// are cut at 511 characters.
std::string Profile(const std::string& section, const char* key, const std::string& file) {
  char buf[512] = {};
  GetPrivateProfileStringA(section.c_str(), key, "", buf, sizeof buf, file.c_str());
  return buf;
}

// Case does not matter: "dvd-r" gives 3. An empty or unlisted name gives kDiscUnknown.
int TypeOf(const std::string& name) {
  for (int i = 0; i < 8; ++i)
    if (strcasecmp(name.c_str(), kTypeNames[i]) == 0) return i;
  return kDiscUnknown;
}

std::string DiscIni(int writer) { return codecs::DiscFolder(writer) + "\\disc.ini"; }
std::string ImageHost(int writer) { return win32::ToHost(codecs::DiscFolder(writer) + "\\VIDEO_TS"); }

// Accepts a string only if it is decimal digits throughout: signs, leading blanks, "12x" and
// numbers too large for the type give the fallback.
int64_t Number(const std::string& s, int64_t fallback) {
  if (s.empty()) return fallback;
  if (s[0] < '0' || s[0] > '9') return fallback;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  return end && *end == '\0' && v >= 0 && errno != ERANGE ? v : fallback;
}

// A size in sectors from "700", "700MB", "330KB" or "8GB" (megabytes when bare).
int64_t SizeSectors(std::string s, int64_t fallbackMb) {
  int64_t unit = 1024 * 1024;
  // Tests for a suffix and cuts it off in the same step, which is why the last call needs no
  // result. With 2048-byte sectors "330KB" becomes 165 and "700MB" 358400. A blank before the unit
  // stays in the string and makes Number fail, so the fallback applies.
  const auto ends = [&](const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (s.size() < n || strcasecmp(s.c_str() + s.size() - n, suffix) != 0) return false;
    s.resize(s.size() - n);
    return true;
  };
  if (ends("KB")) unit = 1024;
  else if (ends("GB")) unit = int64_t{1024} * 1024 * 1024;
  else ends("MB");
  // The drivers refuse hardware.ini sizes above a terabyte; here they only must not overflow.
  constexpr int64_t kMaxBytes = int64_t{1} << 40;
  // The limit is divided by the unit instead of multiplying first, so the product cannot overflow:
  // "1024GB" still passes, "1025GB" takes the fallback.
  const int64_t v = Number(s, -1);
  return (v < 0 || v > kMaxBytes / unit ? fallbackMb * 1024 * 1024 : v * unit) / kSector;
}

// The disc as disc.ini keeps it; false when the writer has none yet.
bool LoadDisc(int writer, Disc* d) {
  const std::string ini = DiscIni(writer);
  // Checked first because a missing file would otherwise read as a disc with empty values. The
  // titles are appended, so the disc passed in must have none.
  if (!fs::exists(win32::ToHost(ini))) return false;
  d->type = TypeOf(Profile("Disc", "Type", ini));
  d->capacity = Number(Profile("Disc", "Capacity", ini), 0);
  d->preset = Number(Profile("Disc", "Preset", ini), 0);
  d->closed = Number(Profile("Disc", "Closed", ini), 0) != 0;
  d->volume = Profile("Disc", "Volume", ini);
  d->application = Profile("Disc", "Application", ini);
  const int64_t titles = Number(Profile("Disc", "Titles", ini), 0);
  // The count comes from a text file, so the loop also stops at 99. Titles are numbered from 1
  // without gaps, which OpenRecording relies on for the next number.
  for (int64_t i = 1; i <= titles && i <= kMaxTitleSets; ++i) {
    const std::string s = "Title " + std::to_string(i);
    TitleSet t;
    t.number = static_cast<int>(i);
    t.vobSectors = Number(Profile(s, "VobSectors", ini), 0);
    t.durationMs = Number(Profile(s, "DurationMs", ini), 0);
    t.video = Number(Profile(s, "Video", ini), 0) != 0;
    t.audio = Number(Profile(s, "Audio", ini), 0) != 0;
    t.ac3 = Number(Profile(s, "Ac3", ini), 0) != 0;
    t.width = static_cast<int>(Number(Profile(s, "Width", ini), 720));
    t.height = static_cast<int>(Number(Profile(s, "Height", ini), 576));
    t.ntsc = Number(Profile(s, "Ntsc", ini), 0) != 0;
    t.wide = Number(Profile(s, "Wide", ini), 0) != 0;
    // Only their number matters for the disc's IFO, which is all that is rebuilt.
    t.vobuSectors.assign(static_cast<size_t>(Number(Profile(s, "Groups", ini), 0)), 0);
    d->titles.push_back(std::move(t));
  }
  return true;
}

// Writes the whole file anew from the disc passed in, with the keys that LoadDisc reads. The type
// is used as an index and so must be one of the eight in the table.
bool SaveDisc(int writer, const Disc& d) {
  std::string text = "[Disc]\r\nType=" + std::string(kTypeNames[d.type]) + "\r\nCapacity=" +
                     std::to_string(d.capacity) + "\r\nPreset=" + std::to_string(d.preset) +
                     "\r\nClosed=" + (d.closed ? "1" : "0") + "\r\nVolume=" + d.volume +
                     "\r\nApplication=" + d.application + "\r\nTitles=" + std::to_string(d.titles.size()) + "\r\n";
  for (const auto& t : d.titles) {
    text += "[Title " + std::to_string(t.number) + "]\r\nVobSectors=" + std::to_string(t.vobSectors) +
            "\r\nDurationMs=" + std::to_string(t.durationMs) + "\r\nVideo=" + (t.video ? "1" : "0") +
            "\r\nAudio=" + (t.audio ? "1" : "0") + "\r\nAc3=" + (t.ac3 ? "1" : "0") +
            "\r\nWidth=" + std::to_string(t.width) + "\r\nHeight=" + std::to_string(t.height) +
            "\r\nNtsc=" + (t.ntsc ? "1" : "0") + "\r\nWide=" + (t.wide ? "1" : "0") +
            "\r\nGroups=" + std::to_string(t.vobuSectors.size()) + "\r\n";
  }
  std::error_code ec;
  fs::create_directories(win32::ToHost(codecs::DiscFolder(writer)), ec);
  return win32::WriteFileAtomic(win32::ToHost(DiscIni(writer)), text);
}

// Sanitised for a profile line: no line breaks.
std::string OneLine(const std::string& s) {
  // A line break inside a volume or application name would start a new line in disc.ini and could
  // pass for another key. The cut at 255 also keeps the value within the buffer that Profile reads
  // into.
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n') out += c;
  return out.substr(0, 255);
}

// The caller must hold the lock. The list is reused as long as the home folder stays the same;
// otherwise it is built anew, and pointers from Find into the old one are no longer valid.
Writers& Loaded() {
  Writers& w = All();
  const std::string home = win32::HomeFolder();
  if (w.loaded && w.home == home) return w;
  w.list.clear();
  w.home = home;
  w.loaded = true;
  // Sections are numbered from 1 and the first one without a name ends the search: with writers 1
  // and 3 in the file, only the first is found.
  for (int n = 1;; ++n) {
    const std::string section = "Disc Writer " + std::to_string(n);
    Writer wr;
    wr.name = OneLine(Profile(section, "Name", "C:\\hardware.ini"));
    if (wr.name.empty()) break;
    const int index = n - 1;
    // A saved disc.ini takes precedence, so hardware.ini describes the disc only until a change
    // has been saved.
    if (!LoadDisc(index, &wr.disc)) {
      Disc& d = wr.disc;
      d.type = TypeOf(Profile(section, "Disc", "C:\\hardware.ini"));
      const int64_t size = SizeSectors(Profile(section, "Capacity", "C:\\hardware.ini"), d.IsDvd() ? kDvdMb : kCdMb);
      d.capacity = d.type == kDiscUnknown ? 0 : size;
      // The used part cannot exceed the capacity, and without a disc both are 0.
      d.preset = std::min(d.capacity, SizeSectors(Profile(section, "Used", "C:\\hardware.ini"), 0));
    }
    w.list.push_back(std::move(wr));
  }
  return w;
}

// The pointer leads into the vector, so it may be used only while the lock is held.
Writer* Find(Writers& w, int writer) {
  return writer >= 0 && writer < static_cast<int>(w.list.size()) ? &w.list[static_cast<size_t>(writer)] : nullptr;
}

// Writers count from 0 in the code but from 1 in the log, the folders and the ini sections.
std::string Label(int writer) { return std::to_string(writer + 1); }

bool WriteImageFile(const std::string& host, const std::vector<uint8_t>& bytes) {
  return win32::WriteFileAtomic(host, std::string(bytes.begin(), bytes.end()));
}

void RemoveTitleFiles(const std::string& folder, int number) {
  char prefix[16];
  // For title 3 the prefix is "VTS_03_", which covers its IFO, BUP and VOB files and leaves the
  // disc's own VIDEO_TS files alone.
  std::snprintf(prefix, sizeof prefix, "VTS_%02d_", number);
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0) fs::remove(it->path(), ec);
  }
}

}  // namespace

// Counts what was on the disc from the start, each title set, and the disc's IFO with its backup
// copy. That pair counts only once there is a title.
int64_t Disc::Used() const {
  int64_t used = preset;
  for (const auto& t : titles) used += TitleSetSectors(t);
  if (!titles.empty()) used += 2 * DiscIfoSectors(titles.size());
  return used;
}

Recording::Recording(int writer, int titleSet, std::string hostFolder, int64_t maxSectors)
    : writer_(writer), titleSet_(titleSet), vob_(std::move(hostFolder), titleSet, maxSectors) {}

void Recording::SetAc3(bool ac3) {
  std::lock_guard<std::mutex> g(lock_);
  vob_.SetAc3(ac3);
}

// The recording's own lock keeps video and audio calls from different threads from getting into
// the writer at the same time. It is separate from the lock of the writers' list.
bool Recording::Write(bool video, const uint8_t* data, size_t size, bool timed, REFERENCE_TIME start) {
  std::lock_guard<std::mutex> g(lock_);
  return vob_.Add(video, data, size, timed, start);
}

void Recording::End(bool video) {
  std::lock_guard<std::mutex> g(lock_);
  vob_.End(video);
}

VobWriter::Stop Recording::Stopped() const {
  std::lock_guard<std::mutex> g(lock_);
  return vob_.Stopped();
}

int64_t Recording::Sectors() const {
  std::lock_guard<std::mutex> g(lock_);
  return vob_.Info().vobSectors;
}

// The title and the file names are filled in even when finishing fails; both ways of ending a
// recording need the title's number to clean up.
bool Recording::Finish(TitleSet* out, std::vector<std::string>* files) {
  std::lock_guard<std::mutex> g(lock_);
  bool ok = vob_.Finish();
  *out = vob_.Info();
  *files = vob_.Files();
  return ok;
}

int WriterCount() {
  std::lock_guard<std::mutex> g(All().lock);
  return static_cast<int>(Loaded().list.size());
}

std::string WriterName(int writer) {
  std::lock_guard<std::mutex> g(All().lock);
  Writer* w = Find(Loaded(), writer);
  return w ? w->name : std::string();
}

// Hands out a copy, so the caller can read it without the lock; later changes do not show in it.
bool DiscOf(int writer, Disc* out) {
  std::lock_guard<std::mutex> g(All().lock);
  Writer* w = Find(Loaded(), writer);
  if (!w) return false;
  *out = w->disc;
  return true;
}

// Gives nullptr with the reason in why, or a recording with why empty.
std::unique_ptr<Recording> OpenRecording(int writer, std::string* why) {
  std::lock_guard<std::mutex> g(All().lock);
  Writers& all = Loaded();
  Writer* w = Find(all, writer);
  const Disc* d = w ? &w->disc : nullptr;
  // With n = 0 the disc has no IFO pair yet, so the reserve is 136 sectors plus the whole first
  // pair. From the second title on only the pair's growth is added, since Used already counts the
  // present one.
  const size_t n = d ? d->titles.size() : 0;
  // What closing will add besides the VOB: the title's IFO and BUP, and the disc's grown IFO and BUP.
  const int64_t reserve = kTitleIfoReserve + 2 * (DiscIfoSectors(n + 1) - (n ? DiscIfoSectors(n) : 0));
  *why = !w                          ? "no such writer"
         : d->type == kDiscUnknown   ? "no disc"
         : !d->IsDvd()               ? "a CD holds no DVD-Video"
         : d->closed                 ? "the disc is closed"
         : w->recording              ? "a recording is open"
         : n >= kMaxTitleSets        ? "the disc holds 99 title sets"
         : d->Free() <= reserve      ? "the disc is full"
                                     : "";
  if (!why->empty()) {
    all.log.push_back("record " + Label(writer) + " refused: " + *why);
    return nullptr;
  }
  const std::string folder = ImageHost(writer);
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::create_directories(win32::ToHost(codecs::DiscFolder(writer) + "\\AUDIO_TS"), ec);
  const int number = static_cast<int>(n) + 1;
  RemoveTitleFiles(folder, number);  // left over by a recording that never closed
  // Set under the same lock as the check above, so two callers cannot both open a recording on one
  // writer.
  w->recording = true;
  char vts[16];
  std::snprintf(vts, sizeof vts, "VTS_%02d", number);
  all.log.push_back("record " + Label(writer) + " " + vts);
  // The check for a full disc has made sure that this limit is at least one sector.
  return std::make_unique<Recording>(writer, number, folder, d->Free() - reserve);
}

// Takes over the recording, which is freed on every way out. If stop is given, it receives the
// reason for stopping even when closing then fails.
HRESULT CloseRecording(std::unique_ptr<Recording> rec, const std::string& volume, const std::string& application,
                       VobWriter::Stop* stop) {
  if (!rec) return E_FAIL;
  TitleSet t;
  std::vector<std::string> files;
  // Finished before the list is locked, so the other writers are not held up meanwhile.
  const bool finished = rec->Finish(&t, &files);
  if (stop) *stop = rec->Stopped();
  const int writer = rec->Writer();
  std::lock_guard<std::mutex> g(All().lock);
  Writers& all = Loaded();
  Writer* w = Find(all, writer);
  if (!w) return E_FAIL;
  // Cleared before the steps that can fail, so the writer can record again in any case. After a
  // failure the title count has not grown; the next recording gets the same number and removes the
  // leftover files first.
  w->recording = false;
  char vts[16];
  std::snprintf(vts, sizeof vts, "VTS_%02d", t.number);
  const std::string folder = ImageHost(writer);
  // A recording without data adds no title and leaves disc.ini alone; it still counts as success
  // if finishing worked.
  if (t.vobSectors == 0) {
    RemoveTitleFiles(folder, t.number);
    all.log.push_back("drop " + Label(writer) + " " + vts + " (empty)");
    return finished ? S_OK : E_FAIL;
  }
  Disc next = w->disc;
  next.titles.push_back(t);
  // An empty name keeps the one the disc already has.
  if (!volume.empty()) next.volume = OneLine(volume).substr(0, 32);
  if (!application.empty()) next.application = OneLine(application);
  const auto setIfo = TitleSetIfo(t);
  const auto discIfo = DiscIfo(next.titles, next.application);
  const std::string base = folder + "/" + vts + "_0";
  // The chain stops at the first failure. Saving disc.ini comes last, so a title is listed there
  // only once its IFO and BUP files and those of the disc have been written.
  const bool ok = finished && WriteImageFile(base + ".IFO", setIfo) && WriteImageFile(base + ".BUP", setIfo) &&
                  WriteImageFile(folder + "/VIDEO_TS.IFO", discIfo) &&
                  WriteImageFile(folder + "/VIDEO_TS.BUP", discIfo) && SaveDisc(writer, next);
  if (!ok) {
    all.log.push_back("close " + Label(writer) + " " + vts + " failed");
    return E_FAIL;
  }
  w->disc = std::move(next);
  all.log.push_back("close " + Label(writer) + " " + vts + " \"" + w->disc.volume + "\"");
  return S_OK;
}

// Finishes the recording only to end the writing and learn the title's number; the result does not
// matter, as the files are deleted next.
void DropRecording(std::unique_ptr<Recording> rec) {
  if (!rec) return;
  TitleSet t;
  std::vector<std::string> files;
  rec->Finish(&t, &files);
  std::lock_guard<std::mutex> g(All().lock);
  Writers& all = Loaded();
  if (Writer* w = Find(all, rec->Writer())) w->recording = false;
  RemoveTitleFiles(ImageHost(rec->Writer()), t.number);
  char vts[16];
  std::snprintf(vts, sizeof vts, "VTS_%02d", t.number);
  all.log.push_back("drop " + Label(rec->Writer()) + " " + vts);
}

HRESULT EraseDisc(int writer, bool vr) {
  std::lock_guard<std::mutex> g(All().lock);
  Writers& all = Loaded();
  Writer* w = Find(all, writer);
  // The order matters: the missing writer is ruled out before its disc is looked at.
  const char* why = !w                           ? "no such writer"
                    : w->disc.type == kDiscUnknown ? "no disc"
                    : !w->disc.Rewritable()       ? "a write-once disc"
                    : w->recording                ? "a recording is open"
                                                  : nullptr;
  if (why) {
    all.log.push_back("erase " + Label(writer) + " refused: " + why);
    return E_FAIL;
  }
  // Type and capacity carry over, while the titles, the initially used part, the closed mark and
  // the names go. The vr argument changes only the log line.
  Disc next = w->disc;
  next.titles.clear();
  next.preset = 0;
  next.closed = false;
  next.volume.clear();
  next.application.clear();
  std::error_code ec;
  fs::remove_all(ImageHost(writer), ec);
  fs::remove_all(win32::ToHost(codecs::DiscFolder(writer) + "\\AUDIO_TS"), ec);
  if (ec || !SaveDisc(writer, next)) {
    all.log.push_back("erase " + Label(writer) + " failed");
    return E_FAIL;
  }
  w->disc = std::move(next);
  all.log.push_back("erase " + Label(writer) + (vr ? " vr" : ""));
  return S_OK;
}

// Closing a disc just sets a mark, which makes OpenRecording refuse it from then on. Erasing a
// rewritable disc takes the mark away; a disc without titles can be closed too.
HRESULT FinalizeDisc(int writer) {
  std::lock_guard<std::mutex> g(All().lock);
  Writers& all = Loaded();
  Writer* w = Find(all, writer);
  const char* why = !w                           ? "no such writer"
                    : w->disc.type == kDiscUnknown ? "no disc"
                    : w->disc.closed              ? "already closed"
                    : w->recording                ? "a recording is open"
                                                  : nullptr;
  if (why) {
    all.log.push_back("finalize " + Label(writer) + " refused: " + why);
    return E_FAIL;
  }
  Disc next = w->disc;
  next.closed = true;
  if (!SaveDisc(writer, next)) return E_FAIL;
  w->disc = std::move(next);
  all.log.push_back("finalize " + Label(writer));
  return S_OK;
}

// Changes no state: it logs the request and returns whether the tray may open, which is false for
// an unknown or locked writer.
bool OpenTray(int writer) {
  std::lock_guard<std::mutex> g(All().lock);
  Writers& all = Loaded();
  Writer* w = Find(all, writer);
  if (!w) return false;
  all.log.push_back("tray " + Label(writer) + (w->locked ? " open refused: locked" : " open"));
  return !w->locked;
}

void LockTray(int writer, bool locked) {
  std::lock_guard<std::mutex> g(All().lock);
  Writers& all = Loaded();
  if (Writer* w = Find(all, writer)) {
    w->locked = locked;
    all.log.push_back("tray " + Label(writer) + (locked ? " locked" : " unlocked"));
  }
}

int DeleteUnfinished() {
  std::lock_guard<std::mutex> g(All().lock);
  Writers& all = Loaded();
  int removed = 0;
  for (size_t i = 0; i < all.list.size(); ++i) {
    // The files of an open recording also have a number above the title count, so its writer has
    // to be passed over.
    if (all.list[i].recording) continue;
    const int titles = static_cast<int>(all.list[i].disc.titles.size());
    std::error_code ec;
    for (auto it = fs::directory_iterator(ImageHost(static_cast<int>(i)), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      int number = 0;
      // With two titles on the disc, "VTS_03_1.VOB" is deleted and "VTS_02_0.IFO" stays. Names of
      // another length than these 12 characters are left alone.
      if (name.size() == 12 && std::sscanf(name.c_str(), "VTS_%2d_", &number) == 1 && number > titles) {
        std::error_code rm;
        if (fs::remove(it->path(), rm)) ++removed;
      }
    }
  }
  return removed;
}

// Takes the lock itself, and a std::mutex cannot be locked twice by one thread, so code that
// already holds it adds to the log directly.
void Log(const std::string& line) {
  std::lock_guard<std::mutex> g(All().lock);
  All().log.push_back(line);
}

}  // namespace codecs::dvd

namespace codecs {

std::vector<std::string> DiscLog() {
  std::lock_guard<std::mutex> g(dvd::All().lock);
  return dvd::All().log;
}

std::string DiscFolder(int index) { return "C:\\Discs\\Writer " + std::to_string(index + 1); }

void ReloadDiscWriters() {
  std::lock_guard<std::mutex> g(dvd::All().lock);
  // Only marks the list as stale; the next call that needs it reads the files. A recording open at
  // that time loses its mark on the writer.
  dvd::All().loaded = false;
}

}  // namespace codecs
