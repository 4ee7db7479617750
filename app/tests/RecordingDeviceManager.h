// A device manager that records what the frame asks of it and answers from a
// script: device states and play modes per device, the device a pick returns,
// and the results of the play, sound and mixer operations. Nothing is tuned.
#pragma once

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/ProgramRecord.h"
#include "devices/DeviceManager.h"
#include "win32/stdio_file.h"

namespace apptest {

// Stands in for the real device layer while a test drives the frame. Public fields hold the
// script; the overrides read it, and those that act also append one line of text to a single
// ordered list through Log. Device indexes pass through Resolve on their way to the per-device
// arrays, so State and Mode change the same entries that the queries read back. Stops,
// SetDeviceState, SetPlayMode and a successful PlayRecordedFile alter that state, so later answers
// can differ from what the test first set. Note adds the frame's own steps to the same list, which
// lets a test check their order against the device calls.
class RecordingDeviceManager : public CDeviceManager {
 public:
  static constexpr int kDevices = 5;

  // The script.
  int states[kDevices] = {2, 2, 2, 2, 2};
  int playModes[kDevices] = {7, 7, 7, 7, 7};
  // The device that a negative index or 100 stands for. Among the overrides only
  // SelectDeviceByWindow moves it; the play and stop calls leave it alone.
  int current = 0;
  int mainDevice = 0;
  int pickDevice = 0;           // what PickDeviceForType answers
  int channelChangeRunning = 0;
  int audioOutput = 1;
  BOOL playResult = TRUE;       // PlayProgram, PlayAnalogProgram, PlayFmProgram
  int deviceType = 4;           // GetDeviceType
  int deviceClass = 1;          // GetDeviceClass
  int tvAudioModes = 1;
  int tvAudioMode = 1;
  int mixerOpens = 1;           // OpenMixerForDevice
  int mixerLines = 0;           // GetMixerLineCount
  int deviceProgramIndex = 0;   // GetDeviceProgramIndex
  LONGLONG totalBytes = 0, playedBytes = 0;
  // What each device plays (GetCurrentProgram); null plays nothing.
  GraphProgram* playing[kDevices] = {};
  // A stop that takes the device to this state (-1 leaves it as it is).
  int stateAfterStop = 2;

  // What the frame asked, in order: "Name(arg,arg)"; programs by their number.
  mutable std::vector<std::string> calls;
  // The calls whose names start with prefix, in order.
  std::vector<std::string> CallsOf(const std::string& prefix) const {
    // The match is on plain text, so a short prefix takes in several calls: "StopAnalog" finds
    // StopAnalogPlayback, StopAnalogRecording and StopAnalogTimeShift. End the prefix with "(" to
    // get a single name.
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }
  // Compares the whole text, arguments included and without spaces, so the expected string must
  // match what Log builds, for example "SetDeviceState(2,0)" for state 2 on device 0.
  bool Called(const std::string& call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }

  // Reads the number by viewing the GraphProgram as a ProgramRecord, which holds only while number
  // lies at the same place in both layouts. A null program gives -1, so a play with no program is
  // logged as "PlayProgram(-1)".
  static int Number(const GraphProgram* program) {
    return program ? reinterpret_cast<const ProgramRecord*>(program)->number : -1;
  }
  // Returns a reference into the array, so an assignment lands on the resolved device: with
  // current at 3, State(-1) = 1 changes states[3].
  int& State(int index) { return states[Resolve(index)]; }
  int& Mode(int index) { return playModes[Resolve(index)]; }

  // State.
  int GetDeviceState(int index) const override { return states[Resolve(index)]; }
  void SetDeviceState(int state, int index) override {
    // The log keeps the index as the caller passed it, while the change goes to the resolved
    // device. A call for state 2 on index -1 reads "SetDeviceState(2,-1)" whichever device is
    // current.
    Log("SetDeviceState", state, index);
    State(index) = state;
  }
  int GetPlayMode(int index) const override { return playModes[Resolve(index)]; }
  void SetPlayMode(int mode, int index) override {
    Log("SetPlayMode", mode, index);
    Mode(index) = mode;
  }
  int GetCurrentDevice() const override { return current; }
  int GetMainDeviceIndex() const override { return mainDevice; }
  BOOL AreAllDevicesInState(int state) const override {
    for (int s : states)
      if (s != state) return FALSE;
    return TRUE;
  }
  int GetLastDeviceIndex() const override { return kDevices - 1; }
  int GetDeviceType(int) const override { return deviceType; }
  int GetDeviceClass(int) const override { return deviceClass; }
  int IsChannelChangeRunning() const override { return channelChangeRunning; }
  int IsChannelChangeBusy(int) const override { return 0; }
  int HasAudioOutput() const override { return audioOutput; }
  int GetTvAudioModes(int) const override { return tvAudioModes; }
  int GetTvAudioMode(int) const override { return tvAudioMode; }
  GraphProgram* GetCurrentProgram(int index) const override { return playing[Resolve(index)]; }
  int GetDeviceProgramIndex(int) const override { return deviceProgramIndex; }
  int GetMixerLineCount() const override { return mixerLines; }
  void GetTotalBytes(LONGLONG* bytes, int) override { *bytes = totalBytes; }
  void GetPlayedBytes(LONGLONG* bytes, int) override { *bytes = playedBytes; }

  // Selection and play.
  int PickDeviceForType(int input, int start, int type) override {
    // The arguments are logged but do not affect the answer; the test decides the device through
    // pickDevice.
    Log("PickDeviceForType", input, start, type);
    return pickDevice;
  }
  BOOL PlayProgram(GraphProgram* program) override {
    // Only the request is recorded. Neither states, playModes nor playing changes, so a test that
    // needs the device to be running afterwards has to set those fields itself.
    Log("PlayProgram", Number(program));
    return playResult;
  }
  BOOL PlayAnalogProgram(GraphProgram program, BOOL keepAudio) override {
    // The program arrives by value, so its number is read from this call's own copy; no null case
    // arises here.
    Log("PlayAnalogProgram", Number(&program), keepAudio);
    return playResult;
  }
  HRESULT ChangeAnalogChannel(GraphProgram program, int apply) override {
    Log("ChangeAnalogChannel", Number(&program), apply);
    return S_OK;
  }
  BOOL PlayFmProgram(GraphProgram* program) override {
    Log("PlayFmProgram", Number(program));
    return playResult;
  }
  int StopDevice(int index) override {
    Log("StopDevice", index);
    // Any value from 0 up is written, so 0 is a real state here and only a negative stateAfterStop
    // leaves the device as it was. The other two stops, for analog and FM, follow the same rule.
    if (stateAfterStop >= 0) State(index) = stateAfterStop;
    return 1;
  }
  void StopAnalogPlayback(int index) override {
    Log("StopAnalogPlayback", index);
    if (stateAfterStop >= 0) State(index) = stateAfterStop;
  }
  void StopFmDevice(BOOL makeOtherCurrent, int index) override {
    // makeOtherCurrent is only logged: current stays where it is even when the frame asks for
    // another device to take over.
    Log("StopFmDevice", makeOtherCurrent, index);
    if (stateAfterStop >= 0) State(index) = stateAfterStop;
  }

  // Play modes, time shift and trick play.
  int PauseOrRun() override { return Log("PauseOrRun"), 1; }
  // Log returns nothing, so the comma operator runs it first and then yields the value after it as
  // the result. The one-line overrides below use the same form.
  int ControlTimeShift(int operation, int index) override { return Log("ControlTimeShift", operation, index), 1; }
  void EndFastForward(int flag, int index) override { Log("EndFastForward", flag, index); }
  void EndFastBackward(int flag, int index) override { Log("EndFastBackward", flag, index); }
  int SetClosedCaptions(int a, int b) override { return Log("SetClosedCaptions", a, b), 1; }

  // Settings handed to every graph.
  void SetAutoScanFlagAll(int flag) override { Log("SetAutoScanFlagAll", flag); }
  void StopAutoScanAll() override { Log("StopAutoScanAll"); }
  void SetCropEnabledAll(BOOL on) override { Log("SetCropEnabledAll", on); }
  int SetAudioOutputModeAll(int flag, BOOL force) override { return Log("SetAudioOutputModeAll", flag, force), 5; }
  void SetDecoderOptionAll(int value) override { Log("SetDecoderOptionAll", value); }
  void SetReleaseOnFmStopAll(int flag) override { Log("SetReleaseOnFmStopAll", flag); }
  void SetTuneRetry(BOOL flag) override { Log("SetTuneRetry", flag); }
  int PositionerGotoPosition(int position, int index) override {
    return Log("PositionerGotoPosition", position, index), 1;
  }

  // Sound and the analog inputs.
  HRESULT ControlAudio(int operation, int value, int data, int index) override {
    return Log("ControlAudio", operation, value, data, index), S_OK;
  }
  void SetAudioSettings(int volume, int left, int right) override { Log("SetAudioSettings", volume, left, right); }
  void RouteTvAudio(int a, int b) override { Log("RouteTvAudio", a, b); }
  HRESULT SelectAnalogInput(int a, int b, int c) override { return Log("SelectAnalogInput", a, b, c), S_OK; }
  int TuneAnalogChannel(int a, int country, int input, int standard) override {
    return Log("TuneAnalogChannel", a, country, input, standard), 0;
  }
  HRESULT SelectFmVideoInput(int type, int connect, int force) override {
    return Log("SelectFmVideoInput", type, connect, force), S_OK;
  }
  // The window handle is left unnamed and out of the log, so the text holds just the five numbers,
  // which a test can write down in advance.
  int OpenMixerForDevice(HWND, int a, int b, int controlType, int mixerId, int index) override {
    return Log("OpenMixerForDevice", a, b, controlType, mixerId, index), mixerOpens;
  }
  int SetMixerControl(int operation, int value, int line, int index) override {
    return Log("SetMixerControl", operation, value, line, index), 1;
  }

  // --- more for the channel-key tests ---

  // --- more for the stop tests ---
  // A step of the frame itself, in order with the device-manager calls.
  void Note(const std::string& call) const { calls.push_back(call); }
  // Answers the index plus one, so that 0 can mean none. With states {2, 2, 1, 2, 2}, asking for
  // state 1 gives 3, and asking for state 5 gives 0.
  int FindDeviceInState(int state) const override {
    for (int i = 0; i < kDevices; ++i)
      if (states[i] == state) return i + 1;
    return 0;
  }
  void CloseMixer() override { Log("CloseMixer"); }
  void ReleaseDevices() override { Log("ReleaseDevices"); }

  // --- more for the audio tests ---
  int audioMode = 0;            // GetAudioMode
  int bestTvAudioMode = 2;      // GetBestTvAudioMode
  int audioType = 0;            // GetAudioInfo: 1 AC-3
  int GetAudioMode(int) const override { return audioMode; }
  int SetAudioMode(int mode, int index) override { return Log("SetAudioMode", mode, index), 1; }
  int GetBestTvAudioMode(int value, int index) override {
    return Log("GetBestTvAudioMode", value, index), bestTvAudioMode;
  }
  void SetAudioChannelMode(int channel, int outputMode) override { Log("SetAudioChannelMode", channel, outputMode); }
  // Copies a whole AudioInfo into the caller's buffer, which must be at least that large. Fields
  // other than audioType arrive as zero.
  HRESULT GetAudioInfo(BYTE* info, int) override {
    drivers::sdk::AudioInfo out{};
    out.audioType = audioType;
    std::memcpy(info, &out, sizeof out);
    return S_OK;
  }

  // --- more for the window-mode tests ---
  int aspects[kDevices] = {};  // GetAspectRatio: 2 4:3, 3 16:9; 0 fails
  int dvbSubtitleCount = 0;    // GetStreamList kind 2
  int teletextFirstPage = 0;   // GetStreamList kind 1
  int procAmp[5] = {};         // what the device's picture values read
  int procAmpDefaults[5] = {25, 25, 25, 25, 25};
  DeviceRecord records[kDevices];
  HRESULT GetAspectRatio(int* aspect, int index) override {
    *aspect = aspects[Resolve(index)];
    // The output is written before the check, so on failure the caller's variable holds 0 and not
    // its earlier value.
    return *aspect ? S_OK : E_FAIL;
  }
  int SetVideoPosition(const RECT* rc, int index, BOOL fullScreen) override {
    // Returns the index exactly as passed, so a call with -1 answers -1 and not the current
    // device.
    return Log("SetVideoPosition", rc->left, rc->top, rc->right, rc->bottom, index, fullScreen), index;
  }
  HRESULT SetAspectRatioMode(int mode, int index) override { return Log("SetAspectRatioMode", mode, index), S_OK; }
  void ReattachAnalogVideo(int index) override { Log("ReattachAnalogVideo", index); }
  // States 0 and 2 do not count as active. With states {1, 2, 5, 0, 2} the answer is 2.
  int CountActiveDevices() const override {
    int n = 0;
    for (int s : states) n += s != 0 && s != 2;
    return n;
  }
  // Gives 0 both when device 0 is the last active one and when none is active; CountActiveDevices
  // tells the two apart. States {1, 2, 5, 0, 2} give 2.
  int GetLastActiveDevice() const override {
    int last = 0;
    for (int i = 0; i < kDevices; ++i)
      if (states[i] != 0 && states[i] != 2) last = i;
    return last;
  }
  int GetStreamList(int kind, BYTE* buffer, int) override {
    // Only four bytes are written, at offset 80 for kind 2 or offset 4 for kind 1, so the buffer
    // must reach at least 84 or 8 bytes. The rest, and the whole buffer for other kinds, keeps
    // what the caller had in it.
    if (kind == 2) std::memcpy(buffer + 80, &dvbSubtitleCount, 4);
    if (kind == 1) std::memcpy(buffer + 4, &teletextFirstPage, 4);
    return 1;
  }
  void GetVideoProcAmp(int* a, int* b, int* c, int* d, int* e) override {
    Log("GetVideoProcAmp");
    *a = procAmp[0], *b = procAmp[1], *c = procAmp[2], *d = procAmp[3], *e = procAmp[4];
  }
  // The values are logged and not stored, so a later GetVideoProcAmp still answers from procAmp.
  void SetVideoProcAmp(int a, int b, int c, int d, int e) override { Log("SetVideoProcAmp", a, b, c, d, e); }
  // Hands out the defaults without copying them into procAmp. A test that expects the reset values
  // from a following GetVideoProcAmp must set procAmp too.
  void ResetVideoProcAmp(int* a, int* b, int* c, int* d, int* e) override {
    Log("ResetVideoProcAmp");
    const int* v = procAmpDefaults;
    *a = v[0], *b = v[1], *c = v[2], *d = v[3], *e = v[4];
  }
  // Does not go through Resolve: -1 and 100 give null here instead of the current device. The
  // pointer leads into this object, so what the frame writes there stays visible to the test and
  // is valid only as long as the manager lives.
  DeviceRecord* GetDeviceRecord(int index) override {
    return index >= 0 && index < kDevices ? &records[index] : nullptr;
  }

  // --- more for the timer tests ---
  LONGLONG discBytesWritten = 0;  // GetDvdProgressValue
  LONGLONG GetDvdProgressValue() override { return discBytesWritten; }
  void LimitTimeShiftBuffer(DWORD low, DWORD high, int index) override {
    Log("LimitTimeShiftBuffer", low, high, index);
  }
  HANDLE StartAutoScan(int kind, int index) override { return Log("StartAutoScan", kind, index), nullptr; }
  void SetAutoScanRunningAll(int flag) override { Log("SetAutoScanRunningAll", flag); }

  // --- more for the main-tick and schedule tests ---
  int findDevice = 0;       // what FindDeviceForType answers
  int playbackDevice = -1;  // GetPlaybackDeviceIndex
  int FindDeviceForType(int input, int start, int type) const override {
    // A const query can log because calls is mutable. This search therefore shows up in the list,
    // unlike FindDeviceInState.
    Log("FindDeviceForType", input, start, type);
    return findDevice;
  }
  int GetPlaybackDeviceIndex() const override { return playbackDevice; }
  HRESULT StopAnalogRecording(int index) override { return Log("StopAnalogRecording", index), S_OK; }
  HRESULT StopFmRecording(GraphProgram program) override { return Log("StopFmRecording", Number(&program)), S_OK; }
  int StopSourceRecording(int index) override { return Log("StopSourceRecording", index), 0; }

  // --- more for the signal-poll and monitor tests ---

  // --- more for the channel-message tests ---
  // The calls whose names start with one of the prefixes, in order.
  std::vector<std::string> CallsOfAny(const std::set<std::string>& prefixes) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      for (const auto& p : prefixes)
        if (c.compare(0, p.size(), p) == 0) {
          out.push_back(c);
          // Stops at the first matching prefix so that a call is listed once even if several fit:
          // with "Stop" and "StopDevice" in the set, "StopDevice(0)" appears a single time.
          break;
        }
    return out;
  }
  void ShowVideo(BOOL show) override { Log("ShowVideo", show); }
  int StopAnalogTimeShift() override { return Log("StopAnalogTimeShift"), 1; }
  HRESULT SetDvdRecordMode(int value) override { return Log("SetDvdRecordMode", value), S_OK; }

  // --- more for the device-message tests ---
  std::string playFileTitle;  // GetPlayFileTitle
  void SelectDeviceByWindow(HWND, BOOL keepAudio, int index) override {
    Log("SelectDeviceByWindow", keepAudio, index);
    // Stored without a range check. Resolve copes with a value outside the five devices by falling
    // back to device 0, but GetCurrentDevice reports it unchanged.
    current = index;
  }
  std::string GetPlayFileTitle(int) const override { return playFileTitle; }
  void CancelScan(int value) override { Log("CancelScan", value); }
  void ResetScanStreams() override { Log("ResetScanStreams"); }
  int PositionerGotoReference(int index) override { return Log("PositionerGotoReference", index), 1; }
  void SetServiceFilterAll(BOOL on) override { Log("SetServiceFilterAll", on); }
  void SetOffsetSearchAll(BOOL on) override { Log("SetOffsetSearchAll", on); }
  void SetSnapshotSizeMode(int mode) override { Log("SetSnapshotSizeMode", mode); }

  // --- more for the recording tests ---
  // The recorders' results; a start that succeeds writes recordBytes to its file, as the driver's does.
  HRESULT sourceRecordResult = S_OK, analogRecordResult = S_OK, fmRecordResult = S_OK;
  std::string recordBytes;
  int flags = 0;                        // GetFlags: bit 0 analog recording, bit 1 analog time shift
  int videoWidth = 720, videoHeight = 576;  // GetVideoInfo
  int streamInfoValue = 0;              // the first value of GetStreamInfo7
  // The cast to LONGLONG comes before the shift because the result, 4,928,307,200 bytes, does not
  // fit in 32 bits.
  LONGLONG discFreeBytes = LONGLONG{4700} << 20;  // GetDvdStartValue
  int discType = 3;                     // GetDvdStatus: DVD-R
  HRESULT discStartResult = S_OK;       // StartDvdRecording
  int GetFlags() const override { return flags; }
  HRESULT StartSourceRecording(const char* fileName, int a, int b, int index) override {
    Log("StartSourceRecording", a, b, index);
    // The file name goes into recordedFiles because Log takes only numbers. It is added before the
    // result is known, so starts scripted to fail are listed as well; the other two recorders do
    // the same.
    recordedFiles.push_back(fileName);
    return WriteRecording(fileName, sourceRecordResult);
  }
  HRESULT StartAnalogRecording(const char* fileName, Program program, int value, int index) override {
    Log("StartAnalogRecording", Number(&program), value, index);
    recordedFiles.push_back(fileName);
    return WriteRecording(fileName, analogRecordResult);
  }
  HRESULT StartFmRecording(const char* fileName, GraphProgram program) override {
    Log("StartFmRecording", Number(&program));
    recordedFiles.push_back(fileName);
    return WriteRecording(fileName, fmRecordResult);
  }
  void SetAudioSourceIndex(int value, int index) override { Log("SetAudioSourceIndex", value, index); }
  int StartAnalogTimeShift() override { return Log("StartAnalogTimeShift"), 1; }
  HRESULT GetStreamInfo7(BYTE* info, int) override {
    // Fills only the first int of the buffer; the bytes after it keep the caller's contents.
    std::memcpy(info, &streamInfoValue, sizeof streamInfoValue);
    return S_OK;
  }
  HRESULT GetVideoInfo(int* width, int* height, int* aspect, int) override {
    *width = videoWidth, *height = videoHeight, *aspect = 0;
    return S_OK;
  }
  HRESULT SetDvdVolumeTitle(const char* title) override {
    // The entry is put together by hand since Log cannot take text. The title must not be null,
    // and it appears without quotes: a title of Disc gives "SetDvdVolumeTitle(Disc)".
    calls.push_back(std::string("SetDvdVolumeTitle(") + title + ")");
    return S_OK;
  }
  HRESULT SetDvdBurnOption(int value) override { return Log("SetDvdBurnOption", value), S_OK; }
  HRESULT SetDvdCurrentDevice(int writer) override { return Log("SetDvdCurrentDevice", writer), S_OK; }
  LONGLONG GetDvdStartValue() override { return discFreeBytes; }
  int GetDvdStatus() override { return discType; }
  HRESULT StartDvdRecording() override { return Log("StartDvdRecording"), discStartResult; }
  std::vector<std::string> recordedFiles;  // the files the recorders were started on, in order

 private:
  // Creates the file only for a success code, so a failed start leaves nothing on disk. Mode "wb"
  // empties an existing file first, so a second recording under the same name replaces the first.
  // If the file cannot be opened, the scripted result is returned all the same.
  HRESULT WriteRecording(const char* fileName, HRESULT result) const {
    if (SUCCEEDED(result))
      if (FILE* f = win32::OpenStdio(fileName, "wb")) {
        std::fwrite(recordBytes.data(), 1, recordBytes.size(), f);
        std::fclose(f);
      }
    return result;
  }

 public:

  // --- more for the record-command tests ---

  // --- more for the time-shift tests ---

  // --- more for the file-playback tests ---
  int playFileResult = 1;            // PlayRecordedFile; a start puts the playback device in state 5
  int playbackRate = 0;              // GetPlaybackRate
  int subtitleStreams = 0;           // the count of the DVB subtitle table SelectStream fills
  BOOL analogCaptureRecord = FALSE;  // FindAnalogCaptureRecord
  int PlayRecordedFile(const char* fileName, int kind, int flag) override {
    calls.push_back(std::string("PlayRecordedFile(") + fileName + "," + std::to_string(kind) + "," +
                    std::to_string(flag) + ")");
    if (playFileResult) {
      // These writes go straight to the arrays and add no SetDeviceState or SetPlayMode entries to
      // the log. playbackDevice is resolved too, so its default of -1 means the current device.
      // Kind 1 sets play mode 3 and other kinds set 4.
      State(playbackDevice) = 5;
      Mode(playbackDevice) = kind == 1 ? 3 : 4;
    }
    return playFileResult;
  }
  BOOL Seek(DWORD low, DWORD high, int index) override { return Log("Seek", low, high, index), TRUE; }
  int GetPlaybackRate() const override { return playbackRate; }
  int SelectStream(int kind, BYTE* data, int index) override {
    Log("SelectStream", kind, index);
    // The count comes from subtitleStreams, not from the dvbSubtitleCount that GetStreamList uses,
    // so a test that needs both calls to agree sets both fields.
    if (kind == 2) std::memcpy(data + 80, &subtitleStreams, 4);
    return 1;
  }
  CaptureRecordSlot FindAnalogCaptureRecord() const override { return {0, analogCaptureRecord}; }

  // --- more for the program-list tests ---

  // --- more for the scan-message tests ---
  int scanTotal = 0;           // ExchangeScanTotal: the band's step total
  int analogScanChannels = 0;  // GetAnalogScanChannelCount
  ScanItem* ExchangeScanResults(ScanItem* list) override {
    // The list is logged as its address: 0 for null, otherwise a number that changes from run to
    // run, so tests should compare only the null case as full text. The list is neither kept nor
    // freed here, and the caller gets no earlier one back.
    Log("ExchangeScanResults", reinterpret_cast<uintptr_t>(list));
    return nullptr;
  }
  int ExchangeScanTotal(const int* value) override {
    // A null pointer is logged as -1, which looks the same as a pointer to the value -1.
    Log("ExchangeScanTotal", value ? *value : -1);
    return scanTotal;
  }
  int GetAnalogScanChannelCount() const override {
    Log("GetAnalogScanChannelCount");
    return analogScanChannels;
  }

 protected:
  // -1 (any negative) and 100 are the current device; others outside the five read device 0.
  int Resolve(int index) const {
    // With current at 2, both -1 and 100 give 2, while 3 gives 3 and 7 gives 0. The check on
    // current keeps the result inside the arrays even if a test or SelectDeviceByWindow set it out
    // of range.
    if (index < 0 || index == 100) return current >= 0 && current < kDevices ? current : 0;
    return index < kDevices ? index : 0;
  }

  // Arguments are converted to long long, so numbers and BOOLs work directly, while pointers must
  // be turned into integers by the caller and strings need their own entry.
  template <class... Args>
  void Log(const char* name, Args... args) const {
    std::string text = name;
    text += '(';
    // Empty before the first argument and a comma from then on, so Log("StopFmDevice", 1, 0) gives
    // "StopFmDevice(1,0)". With no arguments the fold below expands to nothing and leaves sep
    // unread, hence the attribute; the text is then "CloseMixer()", for example.
    [[maybe_unused]] const char* sep = "";
    ((text += sep, text += std::to_string(static_cast<long long>(args)), sep = ","), ...);
    text += ')';
    calls.push_back(text);
  }
};

}  // namespace apptest
