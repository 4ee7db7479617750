// The end of a file recording: the recorder stopped, the ".tmp" files renamed
// to "<channel>(<start>).mpg" and its ".-volume-NN" files, each listed in
// "Record.rcd" with its playing time.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/MainFrame.h"
#include "app/RecordingNames.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "win32/folders.h"
#include "win32/msgbox.h"

namespace {

constexpr int kMixerSourceSelect = 24;
constexpr int kMixerMute = 4;
constexpr DWORD kRenameRetryMs = 1000;
constexpr DWORD kVolumeRetryMs = 300;

const ProgramRecord* AsRecord(const GraphProgram* program) { return reinterpret_cast<const ProgramRecord*>(program); }
GraphProgram AsGraph(const ProgramRecord& record) { return *reinterpret_cast<const GraphProgram*>(&record); }

}  // namespace

BOOL CMainFrame::RenameRecordFile(const char* from, const char* to) { return MoveFileA(from, to); }

void CMainFrame::CloseRecordingFile(int device) {
  if (device < 0) device = CurrentDeviceIndex();
  DeviceActivity* block = ActivityOf(device);
  const BOOL discard = std::exchange(m_bDiscardRecording, FALSE);  // taken on every way out
  m_scheduledStopTime = CTime();
  const GraphProgram* playing = m_pDeviceManager ? m_pDeviceManager->GetCurrentProgram(device) : nullptr;
  const ProgramRecord& program = playing ? *AsRecord(playing) : m_currentProgram;
  if (m_pDeviceManager && GetDeviceState(FALSE, device) == kStateRecording) {
    const int kind = playing ? program.kind : 0;
    if (kind == kSourceAnalog) {
      m_pDeviceManager->StopAnalogRecording(device);
      LayoutTunerWindows(TRUE);
    } else if (kind == kSourceFM) {
      m_pDeviceManager->StopFmRecording(AsGraph(m_currentProgram));
      if (const int lines = m_pDeviceManager->GetMixerLineCount(); lines > 0) {
        const int line = m_nFmAudioSelect == lines - 1 ? m_nFmAudioSelect - 1 : lines - 1;
        m_pDeviceManager->SetMixerControl(kMixerSourceSelect, line, 0, -1);
      }
      m_pDeviceManager->SetMixerControl(kMixerMute, 0, m_nFmAudioSelect, -1);
    } else {
      m_pDeviceManager->StopSourceRecording(device);
    }
    SetDeviceState(kStateLive, FALSE, device);
  }
  if (!block) return;
  const CString channel = RecordingChannelPart(block->channelName);
  block->audioPidOverride = 0;
  block->recordMinutes = 0;
  block->recordEnd = 0;
  // The files of the recording in order; the one written last may be missing, its volumes not.
  std::vector<CString> parts = block->volumes;
  if (block->fileName[0] && PathFileExistsA(block->fileName)) parts.emplace_back(block->fileName);
  block->fileName[0] = '\0';
  block->volumes.clear();
  block->recordSeconds = 0;
  if (parts.empty()) return;
  if (discard) {
    for (const CString& part : parts) DeleteFileA(part);
    return;
  }
  const CString& first = parts.front();
  const CString folder = first.Left(first.ReverseFind('\\') + 1);
  const CString base = (program.kind == kSourceFM ? FmStationPart(program.serviceKey1) : channel) +
                       RecordingTimeText(block->playStart);
  WaitMs(kRenameRetryMs);  // the recorder lets go of its file
  const CString filed = FileRecordingPart(first, folder, base, 0);
  for (size_t i = 1; i < parts.size(); ++i) FileRecordingPart(parts[i], folder, filed, static_cast<int>(i) + 1);
}

CString CMainFrame::FileRecordingPart(const CString& from, const CString& folder, const CString& base, int volume) {
  // The first file takes base, then base_1, base_2 ... free on the disk and in the list;
  // a volume "<base>.-volume-NN", then with (2), (3) ... before the extension.
  const CString stem = volume ? base + RecordingVolumeSuffix(volume) : base;
  auto freeName = [&](const CString& wanted) {
    for (int n = 0;; ++n) {
      CString name = wanted;
      if (n > 0) name.AppendFormat(volume ? "(%d)" : "_%d", volume ? n + 1 : n);
      bool listed = false;
      for (int i = 0; i < m_recordFileList.GetCount() && !listed; ++i)
        listed = m_recordFileList.GetAt(i)->GetFileName().CompareNoCase(name) == 0;
      if (!listed && !PathFileExistsA(folder + name + ".mpg")) return name;
    }
  };
  // After a failed rename: the first file tries the current time as its name, twice; a volume
  // its own name once more, then the current time.
  struct Try {
    DWORD waitMs;
    bool byTime;
  };
  static constexpr Try kFirstTries[] = {{0, false}, {kRenameRetryMs, true}, {kRenameRetryMs, true}};
  static constexpr Try kVolumeTries[] = {{0, false}, {kVolumeRetryMs, false}, {kRenameRetryMs, true}};
  for (const Try& t : volume ? kVolumeTries : kFirstTries) {
    if (t.waitMs) WaitMs(t.waitMs);
    const CString name = freeName(t.byTime ? RecordingTimeText(CTime::GetCurrentTime().GetTime()) : stem);
    if (RenameRecordFile(from, folder + name + ".mpg")) {
      AddRecordedEntry(name, folder + name + ".mpg");
      return volume ? base : name;
    }
  }
  MessageBox(ScheduleText("String31", "The recorded file could not be renamed; it keeps its temporary name."),
             nullptr, MB_OK | MB_ICONWARNING);
  return base;
}

void CMainFrame::AddRecordedEntry(const CString& name, const CString& path) {
  auto entry = std::make_unique<CRecordFile>();
  entry->FileName(name);
  entry->FilePath(path);
  entry->SetFileLength(std::max(0, entry->GetPlayingTime(path)));
  if (m_recordFileList.Add(entry.get())) entry.release();
  m_recordFileList.LoadOrSave(m_strInstallPath + "\\Record.rcd", TRUE);
}
