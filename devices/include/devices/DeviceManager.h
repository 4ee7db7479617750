// CDeviceManager: the one object through which the rest of the program reaches
// the receivers. Start-up builds a short-lived one only to read the receiver
// types; the frame keeps one for its life. Device indexes below 0 mean the
// current device; an index without a graph makes an operation do nothing.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "com/guid.h"
#include "devices/DeviceRecord.h"
#include "devices/DeviceTable.h"
#include "drivers/epg_event.h"
#include "drivers/sdk_command.h"
#include "drivers/sdk_source.h"
#include "win32/types.h"

class CTunerGraph;
struct AM_WST_PAGE;
struct IVideoWindow;
struct ScanItem;
// The frame's 976-byte program record in the driver's layout (the frame's own declaration lies above).
using GraphProgram = drivers::sdk::ProgramRecordView;

class CDeviceManager {
 public:
  static constexpr int kMaxDevices = 16;     // graphs, video windows and records of each table
  static constexpr int kPresetDeviceCount = 5;  // four receivers and the file-playback graph
  static constexpr int kLocationTextSize = 80;  // the location scratch text, cut to fit

  CDeviceManager();
  virtual ~CDeviceManager();
  CDeviceManager(const CDeviceManager&) = delete;
  CDeviceManager& operator=(const CDeviceManager&) = delete;

  // Discovery and teardown.
  void SetWindows(HWND notifyWindow, const HWND* windows, int count);  // count cut to 0..16
  void SetDecoderKind(int kind);   // decoder kind 1..5 handed to every graph at creation
  BOOL DiscoverDevices();          // finds the installed receivers; TRUE when at least one graph started
  void ReleaseDevices();           // LNB off on satellite tuners, stops and deletes every graph
  HRESULT EnumerateCategory(REFGUID category);  // one discovery pass over a device category
  // Slot number of the devices of a category (only the one at position, counted from 1, for the
  // receiver-component category); the location information goes to text. 0 when none ran.
  int FindCategoryDeviceLocation(REFGUID category, int position, char* text, int textSize);
  // Slot or UI number of the device a display name belongs to; writes locationText
  // ("Slot %d, %s" or the instance token) and the location information to text. 0 when none.
  int GetDeviceLocation(const char* displayName, REFGUID category, char* text, int textSize);

  // Records and pairing.
  int CountTunerRecords() const;   // leading tuner records with a device type (at most 16)
  DWORD GetAllDeviceTypes() const; // OR of the type bits of every tuner, capture and front-end record
  int GetLastDeviceIndex() const;  // deviceCount - 1: the file-playback graph once discovery ran
  DeviceRecord* GetDeviceRecord(int index);  // tuner record of a receiver graph; null outside 0 .. deviceCount - 2
  int FindTunerForCapture(const DeviceRecord* capture) const;  // first graph tied to the capture record; -1
  // 1 when the record's string and captureString form a pair of the kind (0 every kind,
  // 1 tuner with capture, 2 front end with capture, 3 front end with tuner).
  static BOOL IsPairedDevice(const DeviceRecord* record, const std::wstring& captureString, int pairKind);
  BOOL HasAnalogTv(int index) const;   // the device has an analog TV half
  BOOL HasFmRadio(int index) const;    // the device has FM radio
  BOOL HasOpenCable(int index) const;  // the device has an open-cable front end in table C
  BOOL ReplaceTunerRecord(int programType, int index);  // 1: the device already serves the type
  BOOL SwitchDevice(int input, int index, int programType);  // 1: a device serves the program as it is

  // Selection and small setters.
  void SelectDeviceByWindow(HWND window, BOOL keepAudio, int index);  // makes a device current
  void SetOverlayBitmap(HDC dc, int width, int height, int index);     // bitmap over the video (VMR9 only)
  void SetEpgVideoWindow(HWND window);                                 // second video owner (guide picture)
  void SetAudioSourceKindAll(int value);                               // audio input mode of every receiver graph
  void SetAudioSourceIndex(int value, int index);                      // audio input device of a graph; -1 none
  void CopyIntArray(const int* values, int rows, int columns);  // tuner-input table, at most 4 x 2 values
  int GetCurrentDevice() const { return currentDevice_; }          // index of the current device
  int GetPlaybackDeviceIndex() const { return playbackDevice_; }   // the file-playback graph; -1 none
  CTunerGraph* GetGraph(int index) const;  // the graph of an index (negative: current), or null
  // "name #n" (n = index + 1) in the device's 128-byte title buffer, the name
  // cut to fit; "" for an index outside 0..15.
  const char* FormatDeviceTitle(int index, const char* name);

  // Device selection and program dispatch. The play operations pick the device,
  // ask the frame to let go of a device busy with something else (WM_DEVICE_RELEASE:
  // the frame kept it when its state is unchanged afterwards) and start the play.
  BOOL PlayProgram(GraphProgram* program);  // digital program (kinds 1, 2, 3, 5); 1 also when the frame kept the device
  int StopDevice(int index);                // negative: the current one, whose role then passes on
  // A scan of the kind SetScanKind stored, on the device of that kind; the 64-byte
  // block is copied, the list is kept until the scan ends.
  void StartScan(const int32_t* params, ScanItem* list);
  // Tuner inputs: a graph offers none (count 0, current -1).
  int GetTunerInputCount(int index) const;
  int GetCurrentTunerInput(int index) const;
  int CheckTunerInput(int index) const;
  BOOL SelectTunerInput(int input, int index);  // makes the device preferred; 0 without a graph
  int AssignDeviceInput(int input, int value, int index, int type);
  // The device a program of the type would play on; it becomes the preferred device.
  int PickDeviceForType(int input, int start, int programType);
  // The same question answered without touching inputs or the preference; -1 none.
  int FindDeviceForType(int input, int start, int programType) const;
  int* ComputeTunerInputs();  // numbers the inputs when row 0 column 0 holds 100; the table
  // Analog TV and FM on the capture half of a receiver.
  BOOL PrepareAnalogDevice();
  BOOL PrepareFmDevice();
  BOOL PlayAnalogProgram(GraphProgram program, BOOL keepAudio);
  HRESULT ChangeAnalogChannel(GraphProgram program, int apply);  // E_FAIL without the analog device
  void StopAnalogPlayback(int index);
  BOOL PlayFmProgram(GraphProgram* program);
  void StopFmDevice(BOOL makeOtherCurrent, int index);  // negative index: the FM device
  HRESULT StartFmRecording(const char* fileName, GraphProgram program);  // E_FAIL without the FM device
  HRESULT StopFmRecording(GraphProgram program);
  HANDLE StartAutoScan(int kind, int index);
  HRESULT SelectFmVideoInput(int physicalType, int connect, int force);  // E_FAIL without the FM device
  int StartAnalogTimeShift();  // 0 without the analog device
  int StopAnalogTimeShift();
  struct CaptureRecordSlot {
    int index;  // the record, or the first empty one; 16 when the table is full
    BOOL found;
  };
  CaptureRecordSlot FindAnalogCaptureRecord() const;  // the first analog TV capture record
  // Roles and what a device plays.
  int GetDeviceClass(int index) const;       // 1 tuner, 2 analog preview, 4 FM, 8 file playback; 1 without a graph
  int CountActiveDevices() const;            // devices neither idle nor in transition
  int GetLastActiveDevice() const;           // the last of them; 0 when none
  GraphProgram* GetCurrentProgram(int index) const;  // null without a graph or a program
  std::string GetPlayFileTitle(int index) const;     // the played file's name without folder and extension
  int GetAnalogDeviceIndex() const { return analogDevice_; }
  int GetFmDeviceIndex() const { return fmDevice_; }
  int GetPreferredDevice() const { return preferredDevice_; }
  int GetScanningDevice() const { return scanningDevice_; }

  // State queries by device index.
  // Index -1 (any negative) is the current device, 100 the device last started for play.
  int GetDeviceState(int index) const;          // 0 without a graph
  void SetDeviceState(int state, int index);    // nothing without a graph
  int GetPlayMode(int index) const;             // 0 without a graph
  void SetPlayMode(int mode, int index);        // nothing without a graph
  int GetMainDeviceIndex() const { return mainDevice_; }  // started while every other device was idle
  int GetLastStartedDevice() const { return lastStartedDevice_; }
  int FindDeviceInState(int state) const;       // 1 + index of the first graph in the state; 0 none
  int FindDeviceInPlayMode(int mode) const;     // 1 + index of the first graph in the play mode; 0 none
  BOOL AreAllDevicesInState(int state) const;   // TRUE also when no graph exists
  // The player-state bits (play 1, stop 2, pause 4, record 8 ...) that a device state allows for a
  // program kind (4 analog); 0 without a current graph.
  int GetPictureModeCode(int state, int kind) const;
  static int FeatureFlags(int state, int kind);  // the table behind GetPictureModeCode
  int GetFlags() const { return flags_; }       // bit 0 analog recording, bit 1 analog time shift
  int IsH264Decoder(int index) const;           // 1 when the H.264 decoder shows the device's video
  int GetPlaybackRate() const;                  // what the current device's splitter reports; 0 none
  int GetTvAudioModes(int index) const;         // number of TV audio modes; 1 without a graph

  // Services by device index. Each resolves its index (negative: the current device unless told),
  // forwards to that device's graph and returns the graph's result; without a graph it returns the
  // value after "absent", or does nothing. The program record is the frame's, in the driver's layout.
  using Program = drivers::sdk::ProgramRecordView;

  // File playback, time shift, trick play and recording.
  int PlayRecordedFile(const char* fileName, int kind, int flag);  // on the file-playback graph; absent 0
  int PauseOrRun();                                       // current: pause in state 5, run in 3; 1; absent 0
  int ControlTimeShift(int operation, int index);         // absent 0
  HRESULT StartSourceRecording(const char* fileName, int a, int b, int index);  // absent E_FAIL
  int StopSourceRecording(int index);  // negative: the current device in state 4, else every one; 0
  BOOL Seek(DWORD low, DWORD high, int index);            // absent 0
  void GetPlayedBytes(LONGLONG* bytes, int index);
  void GetTotalBytes(LONGLONG* bytes, int index);
  void LimitTimeShiftBuffer(DWORD low, DWORD high, int index);  // lowers the ring to the value only
  void StartFastForward(int index);
  void EndFastForward(int flag, int index);
  void StartFastBackward(int index);
  void EndFastBackward(int flag, int index);
  void SetPlaybackRate(int rate, int index);
  void SetTimeShiftFolder(const char* path);              // current
  int SaveSnapshot(const char* fileName);                 // current; absent 0
  void SetSnapshotSizeMode(int mode);                     // current: 1 native size, 2 by aspect ratio
  int IsChannelChangeRunning() const;                     // current: its channel-change thread exists
  int IsChannelChangeBusy(int index) const;               // absent 0
  int GetDeviceProgramIndex(int index) const;             // the pending program index kept at play; absent 0
  int SetPendingProgramIndex(int value) { return pendingProgramIndex_ = value; }

  // Picture.
  int SetVideoPosition(const RECT* rect, int index, BOOL fullScreen);  // absent: the resolved index
  // On the graph whose video owner window is the window; absent deviceCount.
  int SetVideoPositionByWindow(const RECT* rect, HWND window, BOOL fullScreen);
  void ShowVideo(BOOL show);                              // current
  HRESULT GetVideoInfo(int* width, int* height, int* aspect, int index);  // absent E_FAIL
  HRESULT GetAudioInfo(BYTE* info, int index);            // absent E_FAIL
  HRESULT GetAspectRatio(int* aspect, int index);         // absent E_FAIL
  HRESULT GetStreamInfo7(BYTE* info, int index);          // absent E_FAIL
  HRESULT SetAspectRatioMode(int mode, int index);        // absent E_FAIL
  HRESULT ApplyDigitalCrop(int flag, int index);          // negative: the device last started; absent E_FAIL
  HRESULT ApplyAnalogCrop(int flag);                      // analog device; absent E_FAIL
  void ReattachAnalogVideo(int index);
  // Picture values 0..50 of the current device in the order brightness, hue, sharpness, contrast,
  // saturation; Reset puts the analog picture back to its defaults and returns them.
  void GetVideoProcAmp(int* brightness, int* hue, int* sharpness, int* contrast, int* saturation);
  void SetVideoProcAmp(int brightness, int hue, int sharpness, int contrast, int saturation);
  void ResetVideoProcAmp(int* brightness, int* hue, int* sharpness, int* contrast, int* saturation);
  void SetSubtitleBitmap(HDC dc, int width, int height, int index) { SetOverlayBitmap(dc, width, height, index); }
  void SetRendererFlag(int flag) { rendererFlag_ = flag; }  // 1 VMR9, 0 Overlay Mixer
  int SetClosedCaptions(int a, int b);                    // current; absent 0
  IVideoWindow* GetAnalogDeviceWindow() const;            // the analog graph's video window; absent null

  // Sound and mixer.
  HRESULT ControlAudio(int operation, int value, int data, int index);  // absent: the resolved index
  int ApplyAudioSettings(int index);                      // volume and audio mode of a device; absent 0
  int GetAudioMode(int index) const;                      // 0..5; absent 0
  int SetAudioMode(int mode, int index);                  // absent: the resolved index
  void SetAudioSettings(int volume, int left, int right);  // volume 0..25, channel levels 0..65535
  void SetAudioChannelMode(int channel, int outputMode);  // current
  int SetAudioOutputModeAll(int flag, BOOL force);        // every graph; returns deviceCount
  int GetTvAudioMode(int index) const;                    // absent 1
  int GetBestTvAudioMode(int value, int index);           // absent 0
  void RouteTvAudio(int a, int b);                        // analog device
  int HasAudioOutput() const;                             // graph 0: a wave-out or MIDI-out device exists
  int SetMixerControl(int operation, int value, int line, int index);  // absent: the resolved index
  int OpenMixerForDevice(HWND window, int a, int b, int controlType, int mixerId, int index);  // absent 0
  void SetMixerDeviceAll(int mixerId);                    // wave-in mixer of the analog encoder graphs
  const char* GetMixerDeviceName(int mixerId) const;      // current; absent null
  const char* GetAudioCaptureNameA() const;               // the receivers' own audio capture devices;
  const char* GetAudioCaptureNameB() const;               // null without a current graph
  const char* GetAudioCaptureNameC() const;
  int GetMixerLineCount() const;                          // current; absent 0
  const char* GetMixerLineName(int line) const;           // current; absent null
  void CloseMixer();                                      // every graph
  void OpenMixerLineControl(HWND window, int destinationType, int sourceType, int controlType);  // every graph

  // Programme guide, analog and digital teletext, subtitles.
  // A new array of *count records the caller frees with delete[]; E_FAIL (nothing written) when none.
  HRESULT GetEpgEvents(drivers::EpgEvent** events, int* count, int index);  // only -1 is the current device
  void RequestProgramInfo();                              // current: the source reads the EIT again
  int AttachTeletextWindow(int flag, HWND owner, int index);  // absent 0
  int GetTeletextPage(AM_WST_PAGE* page, int index);      // absent 0
  int SetTeletextPage(DWORD page, DWORD subPage, BYTE* data, int index);  // absent 0
  int SetTeletextHoldPage(int flag, int index);           // absent 0
  void SetTeletextWindowPosition(const RECT* rect, BOOL fullScreen, int index);
  void SetTeletextAnswerMode(int flag, int index);
  void SetTeletextOpaque(int opaque, int index);          // non-zero opaque, 0 transparent
  void SetTeletextTransparent(int opaque, int index) { SetTeletextOpaque(opaque, index); }
  // Digital teletext drawn by the source; every one absent E_FAIL.
  HRESULT TeletextSetPid(HWND window, int pid, int page, int subPage, int mode, int index);
  HRESULT TeletextStart(int index);                       // draws the page again
  HRESULT TeletextGetPage(int page, int subPage, int index);
  HRESULT TeletextStop(int index);
  HRESULT TeletextGetPageList(int* page, int* subPage, int index);  // the received page after
  HRESULT TeletextGetSubPages(int* page, int* subPage, int index);  // the received page before
  HRESULT TeletextGetPageText(int page, int subPage, BYTE* buffer, int index);  // 25 rows of 40
  HRESULT TeletextGetLinks(int* width, int* height, int index);  // pixels of the drawing
  HRESULT TeletextSelect(int page, BYTE* data, int flag, int index);
  HRESULT TeletextRepaint(int index) { return TeletextStart(index); }
  HRESULT TeletextNextPage(int* page, int* subPage, int index) { return TeletextGetPageList(page, subPage, index); }
  HRESULT TeletextPrevPage(int* page, int* subPage, int index) { return TeletextGetSubPages(page, subPage, index); }
  HRESULT TeletextGetPageSize(int* width, int* height, int index) { return TeletextGetLinks(width, height, index); }
  int SelectStream(int kind, BYTE* data, int index);      // a stream list of the service; absent 0
  // The 84-byte subtitle stream table (kind 2) or the 44-byte teletext subtitle table (kind 1);
  // non-zero when filled, absent 0.
  int GetStreamList(int kind, BYTE* buffer, int index);
  void SetStreamOption(int value, int index);
  int SetSubtitleCallback(SubtitleCallback callback, int index);  // 0
  int SetSubtitlePid(BYTE* data, int value, int index);   // absent 0
  HRESULT GetSubtitleInfo(BYTE* info, int index);         // absent E_FAIL
  int SelectSubtitle(int a, int b, int index);            // absent 0
  // The splitter's latest page of the PID, held until given back; non-zero when handed out.
  int GetSubtitlePage(drivers::sdk::SubtitlePage** page, int pid, int index);
  void ReleaseSubtitlePage(drivers::sdk::SubtitlePage* page, int index);

  // Tuning, signal and the source's streams.
  // Negative index: the scanning device while it scans, else the current one; absent 0, outputs untouched.
  int GetSignalStatus(int* strength, int* quality, BYTE* locked, int index);
  HRESULT TuneAndWait(int frequency, int rate, int polarisation, int switchInput, int switchPort, int modulation,
                      int index);                         // absent E_FAIL
  int TuneProgram(Program* program, int index);           // absent 0
  HRESULT SetSourceLnb(int lnbType, int lowMHz, int highMHz);  // current; absent E_FAIL
  void SetStreamPids(BYTE* serviceBlock, const char* pictureBase, int n);  // current: channel preview picture
  void GetStreamPids(int* ready, int* n);                 // current
  void ResetStreamSelection();                            // current: ends the picture request
  HRESULT RunTuningGraph();                               // current; absent E_FAIL
  HRESULT StopTuningGraph();                              // current; absent E_FAIL
  int SetLnbPower(BOOL on);                               // current; absent 0
  void SetTunerPower(BOOL on);                            // current
  void SetTuneRetry(BOOL flag);                           // current: the channel change retries a lock
  BOOL GetDeviceInfo(kxsdk::DeviceInfo* info, int index);  // absent 0, block untouched
  BOOL GetDeviceInfo2(kxsdk::DriverInfo* info, int index);  // absent 0
  BOOL HasEventDevice(int index) const;                   // absent 0
  int GetDeviceType(int index) const;                     // the record's type bit; absent 0
  int IsBasicScanModel(int index) const;                  // absent 0

  // Scans: stored values and the scanning device.
  void SetScanKind(int kind) { scanKind_ = kind; }
  int GetScanKind() const { return scanKind_; }
  HANDLE GetScanEvent() const;                            // absent null
  void CancelScan(int value);
  ScanItem* ExchangeScanResults(ScanItem* list);          // stores a given list; the graph's list, absent null
  int ExchangeScanTotal(const int* value);                // stores a given value; the band's step total, absent 0
  void SetScanParameters(const int* values, int count);   // every graph
  void ResetScanStreams();                                // the scanning device's source
  void SetOffsetSearchAll(BOOL on);
  void SetServiceFilterAll(BOOL on);
  void SetWeakSignalLimitsAll(int mode, int strengthLimit, int qualityLimit);
  void SetAnalogScanFirstChannel(int channel) { analogScanFirst_ = channel; }
  void SetAnalogScanLastChannel(int channel) { analogScanLast_ = channel; }
  int GetAnalogScanChannelCount() const;                  // the scanning graph's; absent 0
  void StopAutoScanAll();
  void SetAutoScanRunningAll(int flag);
  void SetAutoScanFlagAll(int flag);

  // Analog TV and FM (on the analog device unless an index is given).
  HRESULT SelectAnalogInput(int a, int b, int c);         // absent E_FAIL
  int TuneAnalogChannel(int a, int country, int input, int standard);  // 0; absent the analog index
  HRESULT StartAnalogRecording(const char* fileName, Program program, int value, int index);  // absent E_FAIL
  HRESULT StopAnalogRecording(int index);                 // absent E_FAIL
  int SaveAnalogSnapshot(const char* fileName);           // current; absent 0
  void SaveAnalogSnapshotSeries();
  void EndAnalogPreviewCapture();
  int CaptureChannelPreview(Program* program, const char* fileName);  // non-zero when saved; absent 0
  void SetAnalogTimeShiftOptionsAll(int a, int b);
  void SetFmFrequencyAll(int hz);
  void SetFmStepAll(int hz);                              // 100000 or 50000
  int StepFmDown(int index);                              // absent 0
  int StepFmUp(int index);                                // absent 0
  void SetReleaseOnFmStopAll(int flag);
  void SetFmRebuildFlagAll(int flag);
  void SetFmPageValuesAll(int a, int b);

  // Positioner. Negative index: the device that drove it last; a valid one becomes that device.
  int PositionerDriveEast(int steps, int index);
  int PositionerDriveWest(int steps, int index);
  int PositionerHalt(int index);
  int PositionerSetEastLimit(int index);
  int PositionerSetWestLimit(int index);
  int PositionerDisableLimits(int index);
  int PositionerStoreZero(int index);
  int PositionerGotoReference(int index);                 // -2: every satellite receiver
  int PositionerGotoAngle(double satellite, double siteLongitude, double siteLatitude, double* angle,
                          double* elevation, int index);
  int PositionerStorePosition(int position, int index);
  int PositionerGotoPosition(int position, int index);

  // CI module. Negative index: the first receiver with a CI slot. The record is the host's
  // 1680-byte CI MMI record. Every one absent 0.
  int GetCiStatus(int* status, int* second, int index);
  int GetCiInfo(BYTE* info, int index);                   // 76 bytes
  int EnterCiMenu(int index);
  int GetCiMenu(BYTE* record, int* value, int index);
  int SendCiMenuAnswer(BYTE* record, int value, int index);
  int CloseCiMenu(int index);

  // Disc recording through the current device's time-shift filter.
  HRESULT StartDvdRecording();                            // absent E_FAIL
  HRESULT SetDvdVolumeTitle(const char* title);           // absent E_FAIL
  HRESULT SetDvdBurnOption(int value);                    // absent E_FAIL
  HRESULT SetDvdCurrentDevice(int writer);                // absent E_FAIL
  HRESULT ApplyDvdRecordSetting();                        // absent E_FAIL
  HRESULT SetDvdRecordMode(int value);                    // absent E_FAIL
  HRESULT GetDvdDeviceName(int writer, char* name);       // 256 characters; absent E_FAIL
  int GetDvdDeviceCount();                                // absent 0
  LONGLONG GetDvdProgressValue();                         // bytes written; absent 0
  LONGLONG GetDvdStartValue();                            // free bytes of the disc; absent 0
  int GetDvdStatus();                                     // absent 0

  // Settings applied to every graph.
  void SetDecoderOptionAll(int value);
  void SetCropEnabledAll(BOOL on);

  // The three tables, read-only; an index outside 0..15 reads an empty record.
  const DeviceRecord& TunerRecord(int i) const { return Record(tunerRecords_, i); }
  const DeviceRecord& CaptureRecord(int i) const { return Record(captureRecords_, i); }
  const DeviceRecord& FrontEndRecord(int i) const { return Record(frontEndRecords_, i); }
  const char* LocationText() const { return locationText_; }  // the text GetDeviceLocation wrote last

 private:
  static const DeviceRecord& Record(const DeviceRecord* table, int i);
  bool ValidIndex(int index) const { return index >= 0 && index < kMaxDevices && index < deviceCount_; }
  int Resolve(int index) const { return index < 0 ? currentDevice_ : index; }  // -1: current
  // -1: current, 100: the device last started for play.
  int ResolveWithLast(int index) const { return index == 100 ? lastStartedDevice_ : Resolve(index); }
  DeviceRecord* Table(DeviceTableKind kind);
  void PlaceRecord(const DeviceTableRow& row, const char* location);  // by the row's insertion rule
  void RecountOrdinals();
  // Selection helpers (DeviceManagerSelection*.cpp).
  int ChooseProgramDevice(const GraphProgram& program) const;  // step 2 of PlayProgram; -1 none
  bool Fits(int index, int kind, int input) const;   // of the program's family and serving its input
  bool IsFree(int index) const;                      // idle or in transition
  bool OthersActive(int except) const;               // a device other than except neither idle nor in transition
  int Receivers() const;                             // receiver graphs: 0 .. deviceCount - 2
  void SendToFrame(UINT message, WPARAM wParam, LPARAM lParam);
  bool FrameKeeps(int device, int reason);           // WM_DEVICE_RELEASE; true when the frame kept the device
  void MakeCurrent(int device, LPARAM hide, bool applyAudio);  // current device, announced
  void PassCurrentRole();                            // to the first active device, when there is one
  void PrepareRenderer(int device);                  // the renderer of a device started while all were idle
  void ShowDeviceVideo(int device, const char* name);  // its popup frame titled, its window shown
  void HideDeviceVideo(int device, bool keepEpgWindow);
  // The stop the stop operations share: video hidden, the use ended by stop, idle with nothing playing.
  bool EndDeviceUse(int device, bool keepEpgWindow, const std::function<void(CTunerGraph&)>& stop);
  void FreeTunerForCapture(int device, bool askLive);  // the tuner half let go before its capture half plays
  void HandCaptureRecord(int device, bool needsFm);  // the capture record of an analog-capable device
  int PrepareCaptureDevice(int* role, bool fm);      // PrepareAnalogDevice / PrepareFmDevice
  int PairedTuner() const;
  void AnnounceCapturePlay(int device, int tuner, bool others, BOOL keepAudio, int mode, const char* name);                           // the tuner the capture half belongs to; -1
  int PickExchange(int candidate, int input, int start, int programType) const;
  int FindScanDevice(int scanKind);
  void ReleaseGraphs();  // LNB off on satellite tuners, then stop and delete
  int StartGraph(const DeviceRecord& record, int slot, int use);  // 1 started, 0 failed
  int CountGraphsWithRow(int row, int except) const;
  bool GraphHasRow(int index, const int* rows, int count) const;
  bool GraphHasType(int index, int32_t types) const;
  bool AllDevicesIdle() const;
  bool ServesTunerInput(int index, int input) const;
  void MuteDevice(int index);         // the graph's audio operation 1 with value 1
  // The graphs of the fixed roles; null for a negative stored index.
  CTunerGraph* RoleGraph(int index) const { return index >= 0 ? GetGraph(index) : nullptr; }
  CTunerGraph* ScanningGraph() const { return RoleGraph(scanningDevice_); }
  CTunerGraph* AnalogGraph() const { return RoleGraph(analogDevice_); }
  CTunerGraph* PositionerGraph(int index);  // negative: positionerDevice; a device with a graph becomes it
  int ResolveCi(int index) const;     // negative: the first receiver with a CI slot
  void ReadPictureValues(void (CTunerGraph::*read)(int*), int* brightness, int* hue, int* sharpness, int* contrast,
                         int* saturation);
  template <class F> void ForEveryGraph(F&& f) {
    for (int i = 0; i < deviceCount_ && i < kMaxDevices; ++i)
      if (graphs_[i]) f(*graphs_[i]);
  }

  int deviceCount_ = kPresetDeviceCount;   // graphs including the file-playback graph
  int currentDevice_ = 0;                  // index of the current device
  int analogDevice_ = -1;                  // index of the analog TV device
  int playbackDevice_ = -1;                // index of the file-playback graph
  int fmDevice_ = -1;                      // index of the FM device
  int mainDevice_ = 0;                     // device started while all others were idle
  std::atomic<int> positionerDevice_{0};  // last device that drove the positioner (the motor thread drives too)
  int pendingProgramIndex_ = 0;            // value the next started device keeps
  int flags_ = 0;                          // bit 0 analog recording, bit 1 analog time shift
  int rendererFlag_ = 0;                   // 1 VMR9, 0 Overlay Mixer with Video Renderer
  HWND videoWindows_[kMaxDevices] = {};    // video owner window of each device index
  HWND notifyWindow_ = nullptr;            // window that receives the manager's messages
  int videoWindowCount_ = 0;               // entries of videoWindows_ in use
  int scanningDevice_ = 0;                 // device that runs the current scan
  int lastStartedDevice_ = 0;              // device last started for play (index 100)
  int analogScanFirst_ = 0, analogScanLast_ = 0;  // channel range of the analog TV scan
  int volumeLevel_ = 0, leftLevel_ = 0, rightLevel_ = 0;  // audio settings
  int scanKind_ = 0;                       // scan kind for a scan start
  int decoderKind_ = 2;                    // decoder kind 1..5 handed to every graph
  int preferredDevice_ = 0;                // device chosen by the last device pick
  int tunerInputs_[4][2] = {};             // tuner inputs (from 1) each of devices 0..3 serves
  char locationText_[kLocationTextSize] = {};  // scratch text written by GetDeviceLocation
  DeviceRecord tunerRecords_[kMaxDevices];     // table A: BDA tuners
  DeviceRecord captureRecords_[kMaxDevices];   // table B: analog capture devices
  DeviceRecord frontEndRecords_[kMaxDevices];  // table C: second front ends of dual receivers
  HWND epgVideoWindow_ = nullptr;          // second video owner window (guide picture)
  char deviceTitles_[kMaxDevices][128] = {};   // per-device title buffers
  std::unique_ptr<CTunerGraph> graphs_[kMaxDevices];  // one graph per device index, owned
  int graphRecord_[kMaxDevices] = {};      // table-A index of the record each receiver graph was given
  bool comInitialized_ = false;            // DiscoverDevices initialised COM; ReleaseDevices ends it
};
