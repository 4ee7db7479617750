// Recording on a receiver: the start (to the hard disk, to a disc or both),
// the disk check with its volumes, the end, the record folder and the disc
// recorder of the time-shift filter. The filing of the finished files is in
// MainFrameRecordingFile.cpp.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/RecordingNames.h"
#include "mfc/dialog.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "devices/TunerGraph.h"
#include "drivers/sdk_source.h"
#include "panels/ControlPanel.h"
#include "timeshift/DvdBurnControl.h"
#include "win32/dialog.h"
#include "win32/drive.h"
#include "win32/folders.h"
#include "win32/msgbox.h"

namespace {

constexpr UINT kCmdRecord = 32778;
constexpr UINT kCmdPlay = 32771;
constexpr int kClassAnalog = 2;
constexpr int kClassFm = 4;
constexpr int kMixerSourceSelect = 24;
constexpr int kMixerMute = 4;
constexpr int kTimeShiftEnd = 2;
constexpr int kScanProgressive = 1;      // the stream-info value a disc refuses
constexpr int kDiscPictureMax = 720;     // width and height a disc takes at most
constexpr DWORD kVolumeRestartMs = 100;  // the recorder lets go of a volume before the next one
enum DiscType { kDiscUnknown = 0, kDiscCdR = 1, kDiscDvdR = 3, kDiscDvdPlusR = 5, kDiscDvdRam = 7 };

const ProgramRecord* AsRecord(const GraphProgram* program) { return reinterpret_cast<const ProgramRecord*>(program); }
GraphProgram AsGraph(const ProgramRecord& record) { return *reinterpret_cast<const GraphProgram*>(&record); }
int SourceOf(int setting) { return setting == kNotChosen ? 0 : setting; }

}  // namespace

// ---- Start.

void CMainFrame::BeginRecording() {
  m_bSilentStop = FALSE;
  m_bDiscardRecording = FALSE;  // a Cancel of an earlier record-length dialog is not this recording's
  // The channel preview would be closed here; it has no window yet, so it is never open.
  const bool analog = m_currentProgram.kind == kSourceAnalog;
  if (!m_pDeviceManager || (analog && m_pDeviceManager->GetFlags() > 0)) return;
  if (!m_nRecordToHD && !m_nRecordToDvdBurn) return;
  if (DeviceActivity* block = ActivityOf(CurrentDeviceIndex())) {
    block->fileSize = 0;
    block->recordSeconds = 0;
    block->recordMinutes = m_nRecordLengthMinutes;
    block->recordMode = m_nRecSetTime;
    block->recordEnd = m_scheduledStopTime.GetTime();
  }
  m_recordStartTime = CTime::GetCurrentTime();
  if (m_nRecordToDvdBurn == 1 && !m_bDiscRecording && IsDiscWriterReady())
    BeginDiscRecording();
  else if (m_nRecordToHD == 1)
    StartRecording();
  // What the schedule handed over is used once: a start that failed leaves none of it to the next.
  m_scheduledStopTime = CTime();
  m_scheduledEndTime = CTime();
  m_nScheduledAudioPid = 0;
  if (m_pControlPanel)
    m_pControlPanel->SetTimeShiftTime(m_recordStartTime.GetHour(), m_recordStartTime.GetMinute(),
                                      m_recordStartTime.GetSecond());
}

void CMainFrame::BeginDiscRecording() {
  const int kind = m_currentProgram.kind;
  const int source = kind == kSourceAnalog ? m_nAvAudioInput : kind == kSourceFM ? m_nFmAudioCardId : 0;
  m_pDeviceManager->SetAudioSourceIndex(SourceOf(source), -1);
  m_pDeviceManager->StartAnalogTimeShift();
  if (m_nRecordToHD == 1) StartRecording();
  drivers::sdk::StreamInfo7 info{};
  m_pDeviceManager->GetStreamInfo7(reinterpret_cast<BYTE*>(&info), -1);
  int width = 0, height = 0, aspect = 0;
  m_pDeviceManager->GetVideoInfo(&width, &height, &aspect, -1);
  const CString caption = ScheduleText("String108", "Disc recording");
  // The silent refusals leave the hard-disk part recording; without one the user hears of it.
  auto refuseSilently = [this] {
    ReleaseDiscWriter();
    if (GetDeviceState(FALSE, -1) != kStateRecording)
      MessageBox(ScheduleText("RecordNotStarted", "The recording could not be started."), nullptr,
                 MB_OK | MB_ICONWARNING);
  };
  if (width == 0 && height == 0) {
    refuseSilently();
    return;
  }
  if (info.videoPid == kScanProgressive || width > kDiscPictureMax || height > kDiscPictureMax) {
    ReleaseDiscWriter();
    MessageBox(ScheduleText("String101", "The picture of this channel cannot be recorded to a disc."), caption,
               MB_OK | MB_ICONWARNING);
    return;
  }
  m_pDeviceManager->SetDvdVolumeTitle(m_strDiscVolume);
  m_pDeviceManager->SetDvdBurnOption(m_nRecordFormat == 1 ? 2 : m_nRecordFormat);
  m_pDeviceManager->SetDvdBurnOption(m_nRecordFormat);
  m_pDeviceManager->SetDvdCurrentDevice(m_nRecordDrive);
  LONGLONG freeBytes = m_pDeviceManager->GetDvdStartValue();
  const int type = m_pDeviceManager->GetDvdStatus();
  if (const char* name = DiscTypeName(type)) m_strDiscTypeName = name;
  // A blank write-once DVD may report no free space: it holds 4 GiB at least.
  if ((type == kDiscDvdR || type == kDiscDvdPlusR) && freeBytes <= 0) freeBytes = LONGLONG{1} << 32;
  m_ullDiscFreeSpace = freeBytes > 0 ? static_cast<ULONGLONG>(freeBytes) : 0;
  if (freeBytes <= 0 || type == kDiscUnknown || type == kDiscCdR || type == kDiscDvdRam) {
    ReleaseDiscWriter();
    MessageBox(ScheduleText("String102", "The disc in the writer cannot be recorded to. Please insert a blank disc."),
               caption, MB_OK | MB_ICONWARNING);
    return;
  }
  if (m_pDeviceManager->StartDvdRecording() != 0) {
    refuseSilently();
    return;
  }
  m_discStartTime = CTime::GetCurrentTime();
  SetDeviceState(kStateRecording, FALSE, -1);
  m_bDiscRecording = TRUE;
  StartFrameTimer(TIMER_FREE_SPACE, kFreeSpaceMs);
}

void CMainFrame::StartRecording() {
  if (!m_pDeviceManager || GetDeviceState(FALSE, -1) != kStateLive) return;
  const int device = CurrentDeviceIndex();
  DeviceActivity* block = ActivityOf(device);
  if (!block) {  // receivers beyond the five blocks are not recorded
    FailRecordingStart(device, nullptr);
    return;
  }
  block->volumes.clear();
  const CString folder = GetRecordFolder();
  const time_t now = CTime::GetCurrentTime().GetTime();
  const CString fileName = NewTempFileName(folder, now, device);
  // A name that does not fit the block is a folder the recording cannot use either.
  if ((!FolderExists(folder) && !CreateFolderPath(folder)) || fileName.GetLength() >= int(sizeof block->fileName)) {
    SetDeviceState(kStateLive, FALSE, -1);
    MessageBox(ScheduleText("String21", "The record folder cannot be created."), nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  ULONGLONG total = 0, freeBytes = 0;
  if (GetDiskSpace(folder, &total, &freeBytes)) {
    m_ullRecordDriveFreeBytes = freeBytes;
    m_strRecordDriveFreeText.Format("%llu", static_cast<unsigned long long>(freeBytes >> 20));
    if (freeBytes <= kRecordMinFreeBytes) {
      SetDeviceState(kStateLive, FALSE, -1);
      MessageBox(ScheduleText("String27", "There is not enough free space on the disk to record (800 MB)."), nullptr,
                 MB_OK | MB_ICONWARNING);
      return;
    }
  }
  block->playStart = now;
  std::strncpy(block->fileName, fileName, sizeof block->fileName - 1);
  SendCommandOsd(kCmdRecord);
  const char* display = m_currentProgram.displayName[0] ? m_currentProgram.displayName : m_currentProgram.name;
  std::strncpy(block->channelName, display, sizeof block->channelName - 1);
  block->channelName[sizeof block->channelName - 1] = '\0';
  if (!StartRecorder(device, *block, false)) {
    FailRecordingStart(device, block);
    return;
  }
  block->scheduledEnd = m_scheduledEndTime.GetTime();
  if (!m_uTimerDiskCheck) StartFrameTimer(TIMER_DISK_CHECK, kDiskCheckMs);
}

bool CMainFrame::StartRecorder(int device, DeviceActivity& block, bool continuation) {
  // The first start follows the current program's kind, a new volume the receiver's class.
  const GraphProgram* playing = m_pDeviceManager->GetCurrentProgram(device);
  const ProgramRecord& program = continuation && playing ? *AsRecord(playing) : m_currentProgram;
  const int deviceClass = m_pDeviceManager->GetDeviceClass(device);
  const bool analog = continuation ? deviceClass == kClassAnalog
                                   : program.kind == kSourceAnalog && !m_pDeviceManager->GetAnalogDeviceWindow();
  const bool fm = continuation ? deviceClass == kClassFm : program.kind == kSourceFM;
  const int index = continuation ? device : -1;
  if (!continuation) block.audioPidOverride = 0;  // only this start's schedule may name one
  if (analog) {
    if (!continuation) SetDeviceState(kStateRecording, FALSE, -1);
    m_pDeviceManager->SetAudioSourceIndex(SourceOf(m_nAvAudioInput), index);
    const HRESULT hr = m_pDeviceManager->StartAnalogRecording(block.fileName, AsGraph(program), m_nAnalogRecordQuality,
                                                              index);
    if (!continuation) LayoutTunerWindows(TRUE);
    return SUCCEEDED(hr);
  }
  if (fm) {
    m_pDeviceManager->SetAudioSourceIndex(SourceOf(m_nFmAudioCardId), index);
    if (continuation) m_pDeviceManager->StopFmDevice(FALSE, -1);
    if (!continuation) SetDeviceState(kStateRecording, FALSE, -1);
    if (FAILED(m_pDeviceManager->StartFmRecording(block.fileName, AsGraph(program)))) return false;
    if (!continuation && OpenMixer(m_nFmAudioCardId)) {
      m_pDeviceManager->SetMixerControl(kMixerSourceSelect, m_nFmAudioSelect, 0, -1);
      m_pDeviceManager->SetMixerControl(kMixerMute, 1, m_nFmAudioSelect, -1);
    }
    return true;
  }
  int audioPid = program.audioPids[0];
  if (continuation && block.audioPidOverride > 0) {
    audioPid = block.audioPidOverride;
  } else if (!continuation && m_nScheduledAudioPid > 0) {
    audioPid = block.audioPidOverride = m_nScheduledAudioPid;
    m_nScheduledAudioPid = 0;
  }
  if (FAILED(m_pDeviceManager->StartSourceRecording(block.fileName, program.tv, audioPid, index))) return false;
  if (!continuation) SetDeviceState(kStateRecording, FALSE, -1);
  return true;
}

void CMainFrame::FailRecordingStart(int device, DeviceActivity* block) {
  SetDeviceState(kStateLive, FALSE, device);
  if (block) {
    // The name was free before the start: whatever lies there now is the failed recorder's.
    if (block->fileName[0]) DeleteFileA(block->fileName);
    block->fileName[0] = '\0';
    block->volumes.clear();
  }
  LayoutTunerWindows(TRUE);
  MessageBox(ScheduleText("RecordNotStarted", "The recording could not be started."), nullptr,
             MB_OK | MB_ICONWARNING);
}

CString CMainFrame::NewTempFileName(const CString& folder, time_t start, int device) {
  // Two receivers starting in the same second: the second one's name carries its number.
  const CString stamp = RecordingTempStamp(start);
  for (int n = 0;; ++n) {
    CString name = folder + stamp;
    if (n == 1) name.AppendFormat("_%d", device + 1);
    if (n > 1) name.AppendFormat("_%d_%d", device + 1, n);
    name += ".tmp";
    bool taken = PathFileExistsA(name) != FALSE;
    for (int d = 0; d < kDeviceActivityCount && !taken; ++d) {
      if (d == device) continue;  // its own block is idle, or its old volumes lie on the disk
      const DeviceActivity& other = m_deviceActivity[d];
      taken = name.CompareNoCase(other.fileName) == 0;
      for (const CString& volume : other.volumes) taken = taken || name.CompareNoCase(volume) == 0;
    }
    if (!taken) return name;
  }
}

// ---- Disk check.

void CMainFrame::CheckRecordDisk() {
  if (!m_pDeviceManager) return;
  std::vector<CString> messages;  // shown after the round, so that a modal box cannot run it again meanwhile
  const CString folder = GetRecordFolder();
  const int last = m_pDeviceManager->GetLastDeviceIndex();
  for (int device = 0; device <= last; ++device) {
    const int state = GetDeviceState(FALSE, device);
    const bool recording = state == kStateRecording;
    if (!recording && state != kStateTimeShiftPaused && state != kStateTimeShiftPlaying) continue;
    DeviceActivity* block = ActivityOf(device);
    if (!block) continue;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const bool open = block->fileName[0] && GetFileAttributesExA(block->fileName, GetFileExInfoStandard, &data);
    if (open) {
      block->fileSize = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      std::snprintf(block->sizeText, sizeof block->sizeText, "%llu",
                    static_cast<unsigned long long>(block->fileSize >> 20));
    }
    // Off NTFS a file may not pass 4 GiB: the recording goes on in a new volume. The whole size
    // counts (its low 32 bits alone would let a 4.5 GiB file pass). A time shift writes no file
    // of its own here (its ring's files stay below the limit).
    char fsName[32] = {};
    GetVolumeInformationA(folder.Left(3), nullptr, 0, nullptr, nullptr, nullptr, fsName, sizeof fsName);
    if (recording && open && block->fileSize >= kRecordVolumeBytes && CString(fsName).CompareNoCase("NTFS") != 0) {
      ContinueInNewVolume(device, *block);
      if (GetDeviceState(FALSE, device) != kStateRecording) {
        messages.push_back(ScheduleText("RecordNotContinued", "The recording could not go on in a new file."));
        continue;
      }
    }
    ULONGLONG total = 0, freeBytes = 0;
    if (!GetDiskSpace(folder, &total, &freeBytes)) continue;
    m_ullRecordDriveFreeBytes = freeBytes;
    m_strRecordDriveFreeText.Format("%llu", static_cast<unsigned long long>(freeBytes >> 20));
    if (freeBytes > kRecordMinFreeBytes) continue;
    if (recording) {
      // The DVD recording status dialog would be closed here; it is not built, so it is never open.
      m_bSilentStop = TRUE;
      FinishRecording(device);
      SetDeviceState(kStateLive, FALSE, device);
      messages.push_back(ScheduleText("String28", "The disk is full: the recording was stopped."));
    } else {
      SendCommandOsd(kCmdPlay);
      StopTimeShiftOf(device);
      if (device == CurrentDeviceIndex()) ResetPositionSlider(TRUE);
      KillProgressTimer(device);
      messages.push_back(ScheduleText("String29", "The disk is full: time shifting was stopped."));
    }
  }
  bool busy = false;
  for (int device = 0; device <= last && !busy; ++device) {
    const int state = GetDeviceState(FALSE, device);
    busy = state == kStateRecording || state == kStateTimeShiftPaused || state == kStateTimeShiftPlaying;
  }
  if (!busy) StopFrameTimer(TIMER_DISK_CHECK);
  for (const CString& text : messages) MessageBox(text, nullptr, MB_OK | MB_ICONWARNING);
}

void CMainFrame::ContinueInNewVolume(int device, DeviceActivity& block) {
  const GraphProgram* playing = m_pDeviceManager->GetCurrentProgram(device);
  StopRecorder(device, playing ? AsRecord(playing) : &m_currentProgram);
  block.volumes.emplace_back(block.fileName);
  block.fileName[0] = '\0';
  WaitMs(kVolumeRestartMs);
  const CString folder = GetRecordFolder();
  if (!FolderExists(folder)) CreateDirectoryA(folder, nullptr);
  const CString name = NewTempFileName(folder, CTime::GetCurrentTime().GetTime(), device);
  if (name.GetLength() < int(sizeof block.fileName)) {
    std::strncpy(block.fileName, name, sizeof block.fileName - 1);
    if (StartRecorder(device, block, true)) return;
    DeleteFileA(block.fileName);
    block.fileName[0] = '\0';
  }
  // No next volume: what was recorded is filed, and the device is live again.
  m_bSilentStop = TRUE;
  FinishRecording(device);
  SetDeviceState(kStateLive, FALSE, device);
}

// ---- End.

void CMainFrame::FinishRecording(int device) {
  if (device < 0) device = CurrentDeviceIndex();
  m_scheduledProgram = ProgramRecord{};
  if (CDialog* status = std::exchange(m_pRecordStatusDlg, nullptr))
    if (status->GetSafeHwnd()) status->EndDialog(0);
  if (m_bDiscRecording) {
    if (m_nRecordToHD == 1) CloseRecordingFile(device);
    StartDiscWriterThread();
    SetDeviceState(kStateLive, FALSE, device);
    StopFrameTimer(TIMER_FREE_SPACE);
  } else {
    CloseRecordingFile(device);
  }
  if (m_pControlPanel) m_pControlPanel->SetTimeShiftTime(0, 0, 0);
  // The disc is finalised after the stop: the status dialog follows it until the recorder reports back.
  if (m_bDiscRecording) RunRecordStatusDialog(CurrentDeviceIndex());
}

void CMainFrame::StopRecorder(int device, const ProgramRecord* program) {
  const int deviceClass = m_pDeviceManager->GetDeviceClass(device);
  if (deviceClass == kClassAnalog)
    m_pDeviceManager->StopAnalogRecording(device);
  else if (deviceClass == kClassFm)
    m_pDeviceManager->StopFmRecording(AsGraph(*program));
  else
    m_pDeviceManager->StopSourceRecording(device);
}

// ---- Disk space and folders.

BOOL CMainFrame::GetDiskSpace(const char* path, ULONGLONG* totalBytes, ULONGLONG* freeBytes) {
  // The 64-bit call only: sectors x bytes x clusters in 32 bits would wrap on a drive above 4 GiB.
  ULARGE_INTEGER toCaller{}, total{}, totalFree{};
  if (!GetDiskFreeSpaceExA(path, &toCaller, &total, &totalFree)) return FALSE;
  if (totalBytes) *totalBytes = total.QuadPart;
  if (freeBytes) *freeBytes = totalFree.QuadPart;
  return TRUE;
}

BOOL CMainFrame::FolderExists(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL CMainFrame::CreateFolderPath(const char* path) {
  if (FolderExists(path)) return TRUE;
  CString rest = path ? path : "";
  CString made;
  if (rest.GetLength() >= 2 && rest[1] == ':') {
    made = rest.Left(2);
    rest = rest.Mid(2);
  }
  if (rest.IsEmpty() || rest[0] != '\\') return FALSE;
  // Only the folders before the last backslash: a last part without one is a file name.
  rest = rest.Left(rest.ReverseFind('\\') + 1);
  for (int start = 1; start < rest.GetLength();) {
    const int end = rest.Find('\\', start);
    CString part = rest.Mid(start, end - start);
    start = end + 1;
    if (part.Trim().IsEmpty()) return FALSE;
    made += "\\" + part;
    if (!FolderExists(made) && !CreateDirectoryA(made, nullptr)) return FALSE;
  }
  return TRUE;
}

CString CMainFrame::GetRecordFolder() {
  if (!m_strRecordDirectory.IsEmpty()) {
    if (m_strRecordDirectory.Right(1) != "\\") m_strRecordDirectory += "\\";
    return m_strRecordDirectory;
  }
  CString folder = m_strInstallPath;
  if (folder.Right(1) != "\\") folder += "\\";
  return folder + "Gallery\\";
}

// ---- The disc recorder.

BOOL CMainFrame::IsDiscWriterReady() {
  CTunerGraph* graph = m_pDeviceManager ? m_pDeviceManager->GetGraph(-1) : nullptr;
  return graph && graph->IsDvdRecordEnabled() ? TRUE : FALSE;
}

void CMainFrame::ReleaseDiscWriter() {
  if (!m_pDeviceManager) return;
  if (CTunerGraph* graph = m_pDeviceManager->GetGraph(-1))
    if (IDvdBurnControl* recorder = graph->GetDvdBurnControl()) recorder->Reset();
  m_pDeviceManager->StopAnalogTimeShift();
}

void CMainFrame::StartDiscWriterThread() {
  // The recorder's events are followed afresh for the stop.
  m_nDiscEventChanges = 1;
  m_nDiscEvent = -1;
  if (CTunerGraph* graph = m_pDeviceManager ? m_pDeviceManager->GetGraph(-1) : nullptr) graph->StopDvdRecording();
}

const char* CMainFrame::DiscTypeName(int type) {
  static const char* const kNames[] = {"Unknown", "CD-R", "CD-RW", "DVD-R", "DVD-RW", "DVD+R", "DVD+RW", "DVD-RAM"};
  return type >= 0 && type < int(std::size(kNames)) ? kNames[type] : nullptr;
}
