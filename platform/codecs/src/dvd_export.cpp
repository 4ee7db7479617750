// "ProdvdExportDLL.dll": one recording session per process. The ProDVD
// filters' streams reach the disc between ExportDLL_StartRecording and
// ExportDLL_StopRecording; before and after they are dropped.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "codecs/dvd_engine.h"
#include "dvd_disc.h"
#include "dvd_filters.h"
#include "win32/library.h"
#include "win32/message.h"

namespace codecs::dvd {

namespace {

// Keeps one recording session for the process behind a C interface. The setters store choices in
// the Session, starting a recording reads them and opens a title set, the ExportTake group feeds
// it from the filters, and stopping closes it. All of these take the session lock; calls given a
// device record go straight to the disc functions instead, apart from choosing the device. Device
// and media must be set before the start, because they are read only there.
constexpr int kMaxRecords = 26;
constexpr UINT kFinishedMessage = WM_USER + 701;

// The lock guards every other field. A non-null rec means a recording is open, even after it has
// stopped taking data.
struct Session {
  std::mutex lock;
  int device = 0;
  int media = 0;       // ExportDLL_SetMedia; 0 takes what is in the writer
  int recordType = 0;
  int bufferMb = 0;
  HWND finish = nullptr;
  // Kept outside the recording because the audio filter may connect before the recording starts.
  bool ac3 = false;
  bool stopped = false;  // the recording took no more (full disc, write failure)
  std::unique_ptr<Recording> rec;
};

// Allocated once and never deleted, so a filter thread still delivering at process exit cannot
// meet a destroyed mutex.
Session& S() {
  static Session* s = new Session;
  return *s;
}

// The export library's media kinds: 1 DVD+R, 2 DVD+RW, 3 DVD-R, 4 DVD-RW, 5 DVD-RAM.
int ExportKind(int type) {
  switch (type) {
    case kDiscDvdPlusR: return 1;
    case kDiscDvdPlusRw: return 2;
    case kDiscDvdMinusR: return 3;
    case kDiscDvdMinusRw: return 4;
    case kDiscDvdRam: return 5;
    // CDs and an empty tray have no kind; callers test for this 0.
    default: return 0;
  }
}

// The index comes from the caller's record, so it is checked before use: with two writers, only 0
// and 1 pass.
bool ValidWriter(const DvdDeviceRecord& d) { return d.index >= 0 && d.index < WriterCount(); }

}  // namespace

namespace {

// The recording took no more: said once, to the window the library was given.
void NoteStopped(Session& s) {
  // The caller holds the session lock. The stopped flag makes the log line and message happen once
  // per recording; the next start clears it.
  if (s.stopped || !s.rec || s.rec->Stopped() == VobWriter::Stop::None) return;
  s.stopped = true;
  Log(std::string("record ") + std::to_string(s.rec->Writer() + 1) +
      (s.rec->Stopped() == VobWriter::Stop::Full ? " stopped: the disc is full" : " stopped: a write failed"));
  // Posting does not wait for the window's thread, which could itself be waiting for the session
  // lock held here.
  if (s.finish) PostMessageA(s.finish, kFinishedMessage, 1, 0);
}

}  // namespace

void ExportTake(bool video, IMediaSample* sample) {
  Session& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.rec || s.stopped) return;
  // The result can be ignored, since NoteStopped asks the recording for its state.
  WriteSample(s.rec.get(), video, sample);
  NoteStopped(s);
}

void ExportEnded(bool video) {
  Session& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.rec) return;
  s.rec->End(video);
  NoteStopped(s);
}

void ExportConnected(bool ac3) {
  Session& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.ac3 = ac3;
  if (s.rec) s.rec->SetAc3(ac3);
}

}  // namespace codecs::dvd

using namespace codecs::dvd;

extern "C" {

int ExportDLL_SetBufferSize(int megabytes) {
  if (megabytes <= 0) return 0;
  std::lock_guard<std::mutex> g(S().lock);
  S().bufferMb = megabytes;
  return 1;
}

int ExportDLL_GetDeviceList(DvdDeviceRecord* records) {
  if (!records) return 0;
  // No array length is passed in, so the caller needs room for up to kMaxRecords entries.
  const int count = std::min(WriterCount(), kMaxRecords);
  for (int i = 0; i < count; ++i) {
    DvdDeviceRecord r{};
    const std::string name = WriterName(i);
    // Copies at most one byte less than the field; the zeroed record supplies the terminator.
    std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name - 1));
    r.index = i;
    Disc d;
    // This is the engine's own disc type, not the 1 to 5 numbering of ExportKind.
    r.discType = DiscOf(i, &d) ? d.type : kDiscUnknown;
    records[i] = r;
  }
  return count;
}

int ExportDLL_OpenTray(DvdDeviceRecord device) { return ValidWriter(device) && OpenTray(device.index) ? 1 : 0; }

int ExportDLL_CheckMediaType(DvdDeviceRecord device, int* kind) {
  Disc d;
  if (!kind || !ValidWriter(device) || !DiscOf(device.index, &d)) return 0;
  const int k = ExportKind(d.type);
  if (!k) return 0;
  *kind = k;
  return 1;
}

int ExportDLL_SetDevice(DvdDeviceRecord device) {
  if (!ValidWriter(device)) return 0;
  std::lock_guard<std::mutex> g(S().lock);
  S().device = device.index;
  return 1;
}

int ExportDLL_SetMedia(int kind) {
  if (kind < 1 || kind > 5) return 0;
  std::lock_guard<std::mutex> g(S().lock);
  S().media = kind;
  return 1;
}

int ExportDLL_GetDiscStatus(DvdDeviceRecord device, int* block) {
  if (!block) return 5;
  // Four ints are cleared before the disc is looked up, so a result of 5 leaves zeros, not old
  // values.
  std::fill(block, block + 4, 0);
  Disc d;
  if (!ValidWriter(device) || !DiscOf(device.index, &d) || d.type == kDiscUnknown) return 5;
  block[0] = d.type;
  block[1] = static_cast<int>(d.titles.size());
  // A closed disc reports no room even if sectors are left.
  const int64_t free = d.closed ? 0 : d.Free() * kSector;
  // The byte count is capped to fit an int: 3,000,000,000 free bytes are reported as 2147483647.
  // The full-disc test below uses the uncapped value.
  block[2] = static_cast<int>(std::min<int64_t>(free, 0x7FFFFFFF));
  return free == 0 ? 6 : 0;
}

int ExportDLL_SetRecordType(int type) {
  if (type < 0 || type > 3) return 0;
  std::lock_guard<std::mutex> g(S().lock);
  S().recordType = type;
  return 1;
}

int ExportDLL_StartRecording() {
  Session& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.rec) return 0;
  Disc d;
  // With media 3 set, a DVD+R (kind 1) is refused here. A disc without a kind passes this test and
  // is left to OpenRecording.
  if (s.media && DiscOf(s.device, &d) && ExportKind(d.type) && ExportKind(d.type) != s.media) {
    Log("record " + std::to_string(s.device + 1) + " refused: the disc is not the media set");
    return 0;
  }
  std::string why;
  s.rec = OpenRecording(s.device, &why);
  if (!s.rec) return 0;
  s.rec->SetAc3(s.ac3);
  s.stopped = false;
  return 1;
}

int ExportDLL_StopRecording() {
  std::unique_ptr<Recording> rec;
  {
    std::lock_guard<std::mutex> g(S().lock);
    // Moving the recording out under the lock leaves the session empty, so later samples are
    // dropped and a second stop returns 0. Closing then runs without holding up the filters.
    rec = std::move(S().rec);
  }
  if (!rec) return 0;
  return SUCCEEDED(CloseRecording(std::move(rec), "", "Sarnovite")) ? 1 : 0;
}

int ExportDLL_WindowsHandleForFinishRecording(HWND window) {
  std::lock_guard<std::mutex> g(S().lock);
  S().finish = window;
  return 1;
}

int ExportDLL_DeleteTemporaryData() {
  // The number of files removed is not passed on; the call reports 1 even when there were none.
  DeleteUnfinished();
  return 1;
}

int ExportDLL_FinalizeMedia(DvdDeviceRecord device) {
  return ValidWriter(device) && SUCCEEDED(FinalizeDisc(device.index)) ? 1 : 0;
}

int ExportDLL_LockTray(DvdDeviceRecord device) {
  if (!ValidWriter(device)) return 0;
  LockTray(device.index, true);
  return 1;
}

int ExportDLL_UnLockTray(DvdDeviceRecord device) {
  if (!ValidWriter(device)) return 0;
  LockTray(device.index, false);
  return 1;
}

}  // extern "C"

namespace codecs::dvd {

void RegisterExportLibrary() {
  // A new export needs an entry here as well as its definition.
  win32::RegisterBuiltinLibrary(
      "ProdvdExportDLL.dll",
      {{"ExportDLL_SetBufferSize", &ExportDLL_SetBufferSize},
       {"ExportDLL_GetDeviceList", &ExportDLL_GetDeviceList},
       {"ExportDLL_OpenTray", &ExportDLL_OpenTray},
       {"ExportDLL_CheckMediaType", &ExportDLL_CheckMediaType},
       {"ExportDLL_SetDevice", &ExportDLL_SetDevice},
       {"ExportDLL_SetMedia", &ExportDLL_SetMedia},
       {"ExportDLL_GetDiscStatus", &ExportDLL_GetDiscStatus},
       {"ExportDLL_SetRecordType", &ExportDLL_SetRecordType},
       {"ExportDLL_StartRecording", &ExportDLL_StartRecording},
       {"ExportDLL_StopRecording", &ExportDLL_StopRecording},
       {"ExportDLL_WindowsHandleForFinishRecording", &ExportDLL_WindowsHandleForFinishRecording},
       {"ExportDLL_DeleteTemporaryData", &ExportDLL_DeleteTemporaryData},
       {"ExportDLL_FinalizeMedia", &ExportDLL_FinalizeMedia},
       {"ExportDLL_LockTray", &ExportDLL_LockTray},
       {"ExportDLL_UnLockTray", &ExportDLL_UnLockTray}});
}

}  // namespace codecs::dvd
