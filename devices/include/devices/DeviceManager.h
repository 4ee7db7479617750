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
  virtual void SetWindows(HWND notifyWindow, const HWND* windows, int count);  // count cut to 0..16
  virtual void SetDecoderKind(int kind);   // decoder kind 1..5 handed to every graph at creation
  virtual BOOL DiscoverDevices();          // finds the installed receivers; TRUE when at least one graph started
  virtual void ReleaseDevices();           // LNB off on satellite tuners, stops and deletes every graph
  virtual HRESULT EnumerateCategory(REFGUID category);  // one discovery pass over a device category
  // Slot number of the devices of a category (only the one at position, counted from 1, for the
  // receiver-component category); the location information goes to text. 0 when none ran.
  virtual int FindCategoryDeviceLocation(REFGUID category, int position, char* text, int textSize);
  // Slot or UI number of the device a display name belongs to; writes locationText
  // ("Slot %d, %s" or the instance token) and the location information to text. 0 when none.
  virtual int GetDeviceLocation(const char* displayName, REFGUID category, char* text, int textSize);

  // Records and pairing.
  virtual int CountTunerRecords() const;   // leading tuner records with a device type (at most 16)
  virtual DWORD GetAllDeviceTypes() const; // OR of the type bits of every tuner, capture and front-end record
  virtual int GetLastDeviceIndex() const;  // deviceCount - 1: the file-playback graph once discovery ran
  virtual DeviceRecord* GetDeviceRecord(int index);  // tuner record of a receiver graph; null outside 0 .. deviceCount - 2
  virtual int FindTunerForCapture(const DeviceRecord* capture) const;  // first graph tied to the capture record; -1
  // 1 when the record's string and captureString form a pair of the kind (0 every kind,
  // 1 tuner with capture, 2 front end with capture, 3 front end with tuner).
  static BOOL IsPairedDevice(const DeviceRecord* record, const std::wstring& captureString, int pairKind);
  virtual BOOL HasAnalogTv(int index) const;   // the device has an analog TV half
  virtual BOOL HasFmRadio(int index) const;    // the device has FM radio
  virtual BOOL HasOpenCable(int index) const;  // the device has an open-cable front end in table C
  virtual BOOL ReplaceTunerRecord(int programType, int index);  // 1: the device already serves the type
  virtual BOOL SwitchDevice(int input, int index, int programType);  // 1: a device serves the program as it is

  // Selection and small setters.
  virtual void SelectDeviceByWindow(HWND window, BOOL keepAudio, int index);  // makes a device current
  virtual void SetOverlayBitmap(HDC dc, int width, int height, int index);     // bitmap over the video (VMR9 only)
  virtual void SetEpgVideoWindow(HWND window);                                 // second video owner (guide picture)
  virtual void SetAudioSourceKindAll(int value);                               // audio input mode of every receiver graph
  virtual void SetAudioSourceIndex(int value, int index);                      // audio input device of a graph; -1 none
  virtual void CopyIntArray(const int* values, int rows, int columns);  // tuner-input table, at most 4 x 2 values
  virtual int GetCurrentDevice() const { return currentDevice_; }          // index of the current device
  virtual int GetPlaybackDeviceIndex() const { return playbackDevice_; }   // the file-playback graph; -1 none
  virtual CTunerGraph* GetGraph(int index) const;  // the graph of an index (negative: current), or null
  // "name #n" (n = index + 1) in the device's 128-byte title buffer, the name
  // cut to fit; "" for an index outside 0..15.
  virtual const char* FormatDeviceTitle(int index, const char* name);

  // Device selection and program dispatch. The play operations pick the device,
  // ask the frame to let go of a device busy with something else (WM_DEVICE_RELEASE:
  // the frame kept it when its state is unchanged afterwards) and start the play.
  virtual BOOL PlayProgram(GraphProgram* program);  // digital program (kinds 1, 2, 3, 5); 1 also when the frame kept the device
  virtual int StopDevice(int index);                // negative: the current one, whose role then passes on
  // A scan of the kind SetScanKind stored, on the device of that kind; the 64-byte
  // block is copied, the list is kept until the scan ends.
  virtual void StartScan(const int32_t* params, ScanItem* list);
  // Tuner inputs: a graph offers none (count 0, current -1).
  virtual int GetTunerInputCount(int index) const;
  virtual int GetCurrentTunerInput(int index) const;
  virtual int CheckTunerInput(int index) const;
  virtual BOOL SelectTunerInput(int input, int index);  // makes the device preferred; 0 without a graph
  virtual int AssignDeviceInput(int input, int value, int index, int type);
  // The device a program of the type would play on; it becomes the preferred device.
  virtual int PickDeviceForType(int input, int start, int programType);
  // The same question answered without touching inputs or the preference; -1 none.
  virtual int FindDeviceForType(int input, int start, int programType) const;
  virtual int* ComputeTunerInputs();  // numbers the inputs when row 0 column 0 holds 100; the table
  // Analog TV and FM on the capture half of a receiver.
  virtual BOOL PrepareAnalogDevice();
  virtual BOOL PrepareFmDevice();
  virtual BOOL PlayAnalogProgram(GraphProgram program, BOOL keepAudio);
  virtual HRESULT ChangeAnalogChannel(GraphProgram program, int apply);  // E_FAIL without the analog device
  virtual void StopAnalogPlayback(int index);
  virtual BOOL PlayFmProgram(GraphProgram* program);
  virtual void StopFmDevice(BOOL makeOtherCurrent, int index);  // negative index: the FM device
  virtual HRESULT StartFmRecording(const char* fileName, GraphProgram program);  // E_FAIL without the FM device
  virtual HRESULT StopFmRecording(GraphProgram program);
  virtual HANDLE StartAutoScan(int kind, int index);
  virtual HRESULT SelectFmVideoInput(int physicalType, int connect, int force);  // E_FAIL without the FM device
  virtual int StartAnalogTimeShift();  // 0 without the analog device
  virtual int StopAnalogTimeShift();
  struct CaptureRecordSlot {
    int index;  // the record, or the first empty one; 16 when the table is full
    BOOL found;
  };
  virtual CaptureRecordSlot FindAnalogCaptureRecord() const;  // the first analog TV capture record
  // Roles and what a device plays.
  virtual int GetDeviceClass(int index) const;       // 1 tuner, 2 analog preview, 4 FM, 8 file playback; 1 without a graph
  virtual int CountActiveDevices() const;            // devices neither idle nor in transition
  virtual int GetLastActiveDevice() const;           // the last of them; 0 when none
  virtual GraphProgram* GetCurrentProgram(int index) const;  // null without a graph or a program
  virtual std::string GetPlayFileTitle(int index) const;     // the played file's name without folder and extension
  virtual int GetAnalogDeviceIndex() const { return analogDevice_; }
  virtual int GetFmDeviceIndex() const { return fmDevice_; }
  virtual int GetPreferredDevice() const { return preferredDevice_; }
  virtual int GetScanningDevice() const { return scanningDevice_; }

  // State queries by device index.
  // Index -1 (any negative) is the current device, 100 the device last started for play.
  virtual int GetDeviceState(int index) const;          // 0 without a graph
  virtual void SetDeviceState(int state, int index);    // nothing without a graph
  virtual int GetPlayMode(int index) const;             // 0 without a graph
  virtual void SetPlayMode(int mode, int index);        // nothing without a graph
  virtual int GetMainDeviceIndex() const { return mainDevice_; }  // started while every other device was idle
  virtual int GetLastStartedDevice() const { return lastStartedDevice_; }
  virtual int FindDeviceInState(int state) const;       // 1 + index of the first graph in the state; 0 none
  virtual int FindDeviceInPlayMode(int mode) const;     // 1 + index of the first graph in the play mode; 0 none
  virtual BOOL AreAllDevicesInState(int state) const;   // TRUE also when no graph exists
  // The player-state bits (play 1, stop 2, pause 4, record 8 ...) that a device state allows for a
  // program kind (4 analog); 0 without a current graph.
  virtual int GetPictureModeCode(int state, int kind) const;
  static int FeatureFlags(int state, int kind);  // the table behind GetPictureModeCode
  virtual int GetFlags() const { return flags_; }       // bit 0 analog recording, bit 1 analog time shift
  virtual int IsH264Decoder(int index) const;           // 1 when the H.264 decoder shows the device's video
  virtual int GetPlaybackRate() const;                  // what the current device's splitter reports; 0 none
  virtual int GetTvAudioModes(int index) const;         // number of TV audio modes; 1 without a graph

  // Services by device index. Each resolves its index (negative: the current device unless told),
  // forwards to that device's graph and returns the graph's result; without a graph it returns the
  // value after "absent", or does nothing. The program record is the frame's, in the driver's layout.
  using Program = drivers::sdk::ProgramRecordView;

  // File playback, time shift, trick play and recording.
  virtual int PlayRecordedFile(const char* fileName, int kind, int flag);  // on the file-playback graph; absent 0
  virtual int PauseOrRun();                                       // current: pause in state 5, run in 3; 1; absent 0
  virtual int ControlTimeShift(int operation, int index);         // absent 0
  virtual HRESULT StartSourceRecording(const char* fileName, int a, int b, int index);  // absent E_FAIL
  virtual int StopSourceRecording(int index);  // negative: the current device in state 4, else every one; 0
  virtual BOOL Seek(DWORD low, DWORD high, int index);            // absent 0
  virtual void GetPlayedBytes(LONGLONG* bytes, int index);
  virtual void GetTotalBytes(LONGLONG* bytes, int index);
  virtual void LimitTimeShiftBuffer(DWORD low, DWORD high, int index);  // lowers the ring to the value only
  virtual void StartFastForward(int index);
  virtual void EndFastForward(int flag, int index);
  virtual void StartFastBackward(int index);
  virtual void EndFastBackward(int flag, int index);
  virtual void SetPlaybackRate(int rate, int index);
  virtual void SetTimeShiftFolder(const char* path);              // current
  virtual int SaveSnapshot(const char* fileName);                 // current; absent 0
  virtual void SetSnapshotSizeMode(int mode);                     // current: 1 native size, 2 by aspect ratio
  virtual int IsChannelChangeRunning() const;                     // current: its channel-change thread exists
  virtual int IsChannelChangeBusy(int index) const;               // absent 0
  virtual int GetDeviceProgramIndex(int index) const;             // the pending program index kept at play; absent 0
  virtual int SetPendingProgramIndex(int value) { return pendingProgramIndex_ = value; }

  // Picture.
  virtual int SetVideoPosition(const RECT* rect, int index, BOOL fullScreen);  // absent: the resolved index
  // On the graph whose video owner window is the window; absent deviceCount.
  virtual int SetVideoPositionByWindow(const RECT* rect, HWND window, BOOL fullScreen);
  virtual void ShowVideo(BOOL show);                              // current
  virtual HRESULT GetVideoInfo(int* width, int* height, int* aspect, int index);  // absent E_FAIL
  virtual HRESULT GetAudioInfo(BYTE* info, int index);            // absent E_FAIL
  virtual HRESULT GetAspectRatio(int* aspect, int index);         // absent E_FAIL
  virtual HRESULT GetStreamInfo7(BYTE* info, int index);          // absent E_FAIL
  virtual HRESULT SetAspectRatioMode(int mode, int index);        // absent E_FAIL
  virtual HRESULT ApplyDigitalCrop(int flag, int index);          // negative: the device last started; absent E_FAIL
  virtual HRESULT ApplyAnalogCrop(int flag);                      // analog device; absent E_FAIL
  virtual void ReattachAnalogVideo(int index);
  // Picture values 0..50 of the current device in the order brightness, hue, sharpness, contrast,
  // saturation; Reset puts the analog picture back to its defaults and returns them.
  virtual void GetVideoProcAmp(int* brightness, int* hue, int* sharpness, int* contrast, int* saturation);
  virtual void SetVideoProcAmp(int brightness, int hue, int sharpness, int contrast, int saturation);
  virtual void ResetVideoProcAmp(int* brightness, int* hue, int* sharpness, int* contrast, int* saturation);
  virtual void SetSubtitleBitmap(HDC dc, int width, int height, int index) { SetOverlayBitmap(dc, width, height, index); }
  virtual void SetRendererFlag(int flag) { rendererFlag_ = flag; }  // 1 VMR9, 0 Overlay Mixer
  virtual int SetClosedCaptions(int a, int b);                    // current; absent 0
  virtual IVideoWindow* GetAnalogDeviceWindow() const;            // the analog graph's video window; absent null

  // Sound and mixer.
  virtual HRESULT ControlAudio(int operation, int value, int data, int index);  // absent: the resolved index
  virtual int ApplyAudioSettings(int index);                      // volume and audio mode of a device; absent 0
  virtual int GetAudioMode(int index) const;                      // 0..5; absent 0
  virtual int SetAudioMode(int mode, int index);                  // absent: the resolved index
  virtual void SetAudioSettings(int volume, int left, int right);  // volume 0..25, channel levels 0..65535
  virtual void SetAudioChannelMode(int channel, int outputMode);  // current
  virtual int SetAudioOutputModeAll(int flag, BOOL force);        // every graph; returns deviceCount
  virtual int GetTvAudioMode(int index) const;                    // absent 1
  virtual int GetBestTvAudioMode(int value, int index);           // absent 0
  virtual void RouteTvAudio(int a, int b);                        // analog device
  virtual int HasAudioOutput() const;                             // graph 0: a wave-out or MIDI-out device exists
  virtual int SetMixerControl(int operation, int value, int line, int index);  // absent: the resolved index
  virtual int OpenMixerForDevice(HWND window, int a, int b, int controlType, int mixerId, int index);  // absent 0
  virtual void SetMixerDeviceAll(int mixerId);                    // wave-in mixer of the analog encoder graphs
  virtual const char* GetMixerDeviceName(int mixerId) const;      // current; absent null
  virtual const char* GetAudioCaptureNameA() const;               // the receivers' own audio capture devices;
  virtual const char* GetAudioCaptureNameB() const;               // null without a current graph
  virtual const char* GetAudioCaptureNameC() const;
  virtual int GetMixerLineCount() const;                          // current; absent 0
  virtual const char* GetMixerLineName(int line) const;           // current; absent null
  virtual void CloseMixer();                                      // every graph
  virtual void OpenMixerLineControl(HWND window, int destinationType, int sourceType, int controlType);  // every graph

  // Programme guide, analog and digital teletext, subtitles.
  // A new array of *count records the caller frees with delete[]; E_FAIL (nothing written) when none.
  virtual HRESULT GetEpgEvents(drivers::EpgEvent** events, int* count, int index);  // only -1 is the current device
  virtual void RequestProgramInfo();                              // current: the source reads the EIT again
  virtual int AttachTeletextWindow(int flag, HWND owner, int index);  // absent 0
  virtual int GetTeletextPage(AM_WST_PAGE* page, int index);      // absent 0
  virtual int SetTeletextPage(DWORD page, DWORD subPage, BYTE* data, int index);  // absent 0
  virtual int SetTeletextHoldPage(int flag, int index);           // absent 0
  virtual void SetTeletextWindowPosition(const RECT* rect, BOOL fullScreen, int index);
  virtual void SetTeletextAnswerMode(int flag, int index);
  virtual void SetTeletextOpaque(int opaque, int index);          // non-zero opaque, 0 transparent
  virtual void SetTeletextTransparent(int opaque, int index) { SetTeletextOpaque(opaque, index); }
  // Digital teletext drawn by the source; every one absent E_FAIL.
  virtual HRESULT TeletextSetPid(HWND window, int pid, int page, int subPage, int mode, int index);
  virtual HRESULT TeletextStart(int index);                       // draws the page again
  virtual HRESULT TeletextGetPage(int page, int subPage, int index);
  virtual HRESULT TeletextStop(int index);
  virtual HRESULT TeletextGetPageList(int* page, int* subPage, int index);  // the received page after
  virtual HRESULT TeletextGetSubPages(int* page, int* subPage, int index);  // the received page before
  virtual HRESULT TeletextGetPageText(int page, int subPage, BYTE* buffer, int index);  // 25 rows of 40
  virtual HRESULT TeletextGetLinks(int* width, int* height, int index);  // pixels of the drawing
  virtual HRESULT TeletextSelect(int page, BYTE* data, int flag, int index);
  virtual HRESULT TeletextRepaint(int index) { return TeletextStart(index); }
  virtual HRESULT TeletextNextPage(int* page, int* subPage, int index) { return TeletextGetPageList(page, subPage, index); }
  virtual HRESULT TeletextPrevPage(int* page, int* subPage, int index) { return TeletextGetSubPages(page, subPage, index); }
  virtual HRESULT TeletextGetPageSize(int* width, int* height, int index) { return TeletextGetLinks(width, height, index); }
  virtual int SelectStream(int kind, BYTE* data, int index);      // a stream list of the service; absent 0
  // The 84-byte subtitle stream table (kind 2) or the 44-byte teletext subtitle table (kind 1);
  // non-zero when filled, absent 0.
  virtual int GetStreamList(int kind, BYTE* buffer, int index);
  virtual void SetStreamOption(int value, int index);
  virtual int SetSubtitleCallback(SubtitleCallback callback, int index);  // 0
  virtual int SetSubtitlePid(BYTE* data, int value, int index);   // absent 0
  virtual HRESULT GetSubtitleInfo(BYTE* info, int index);         // absent E_FAIL
  virtual int SelectSubtitle(int a, int b, int index);            // absent 0
  // The splitter's latest page of the PID, held until given back; non-zero when handed out.
  virtual int GetSubtitlePage(drivers::sdk::SubtitlePage** page, int pid, int index);
  virtual void ReleaseSubtitlePage(drivers::sdk::SubtitlePage* page, int index);

  // Tuning, signal and the source's streams.
  // Negative index: the scanning device while it scans, else the current one; absent 0, outputs untouched.
  virtual int GetSignalStatus(int* strength, int* quality, BYTE* locked, int index);
  virtual HRESULT TuneAndWait(int frequency, int rate, int polarisation, int switchInput, int switchPort, int modulation,
                      int index);                         // absent E_FAIL
  virtual int TuneProgram(Program* program, int index);           // absent 0
  virtual HRESULT SetSourceLnb(int lnbType, int lowMHz, int highMHz);  // current; absent E_FAIL
  virtual void SetStreamPids(BYTE* serviceBlock, const char* pictureBase, int n);  // current: channel preview picture
  virtual void GetStreamPids(int* ready, int* n);                 // current
  virtual void ResetStreamSelection();                            // current: ends the picture request
  virtual HRESULT RunTuningGraph();                               // current; absent E_FAIL
  virtual HRESULT StopTuningGraph();                              // current; absent E_FAIL
  virtual int SetLnbPower(BOOL on);                               // current; absent 0
  virtual void SetTunerPower(BOOL on);                            // current
  virtual void SetTuneRetry(BOOL flag);                           // current: the channel change retries a lock
  virtual BOOL GetDeviceInfo(kxsdk::DeviceInfo* info, int index);  // absent 0, block untouched
  virtual BOOL GetDeviceInfo2(kxsdk::DriverInfo* info, int index);  // absent 0
  virtual BOOL HasEventDevice(int index) const;                   // absent 0
  virtual int GetDeviceType(int index) const;                     // the record's type bit; absent 0
  virtual int IsBasicScanModel(int index) const;                  // absent 0

  // Scans: stored values and the scanning device.
  virtual void SetScanKind(int kind) { scanKind_ = kind; }
  virtual int GetScanKind() const { return scanKind_; }
  virtual HANDLE GetScanEvent() const;                            // absent null
  virtual void CancelScan(int value);
  virtual ScanItem* ExchangeScanResults(ScanItem* list);          // stores a given list; the graph's list, absent null
  virtual int ExchangeScanTotal(const int* value);                // stores a given value; the band's step total, absent 0
  virtual void SetScanParameters(const int* values, int count);   // every graph
  virtual void ResetScanStreams();                                // the scanning device's source
  virtual void SetOffsetSearchAll(BOOL on);
  virtual void SetServiceFilterAll(BOOL on);
  virtual void SetWeakSignalLimitsAll(int mode, int strengthLimit, int qualityLimit);
  virtual void SetAnalogScanFirstChannel(int channel) { analogScanFirst_ = channel; }
  virtual void SetAnalogScanLastChannel(int channel) { analogScanLast_ = channel; }
  virtual int GetAnalogScanChannelCount() const;                  // the scanning graph's; absent 0
  virtual void StopAutoScanAll();
  virtual void SetAutoScanRunningAll(int flag);
  virtual void SetAutoScanFlagAll(int flag);

  // Analog TV and FM (on the analog device unless an index is given).
  virtual HRESULT SelectAnalogInput(int a, int b, int c);         // absent E_FAIL
  virtual int TuneAnalogChannel(int a, int country, int input, int standard);  // 0; absent the analog index
  virtual HRESULT StartAnalogRecording(const char* fileName, Program program, int value, int index);  // absent E_FAIL
  virtual HRESULT StopAnalogRecording(int index);                 // absent E_FAIL
  virtual int SaveAnalogSnapshot(const char* fileName);           // current; absent 0
  virtual void SaveAnalogSnapshotSeries();
  virtual void EndAnalogPreviewCapture();
  virtual int CaptureChannelPreview(Program* program, const char* fileName);  // non-zero when saved; absent 0
  virtual void SetAnalogTimeShiftOptionsAll(int a, int b);
  virtual void SetFmFrequencyAll(int hz);
  virtual void SetFmStepAll(int hz);                              // 100000 or 50000
  virtual int StepFmDown(int index);                              // absent 0
  virtual int StepFmUp(int index);                                // absent 0
  virtual void SetReleaseOnFmStopAll(int flag);
  virtual void SetFmRebuildFlagAll(int flag);
  virtual void SetFmPageValuesAll(int a, int b);

  // Positioner. Negative index: the device that drove it last; a valid one becomes that device.
  virtual int PositionerDriveEast(int steps, int index);
  virtual int PositionerDriveWest(int steps, int index);
  virtual int PositionerHalt(int index);
  virtual int PositionerSetEastLimit(int index);
  virtual int PositionerSetWestLimit(int index);
  virtual int PositionerDisableLimits(int index);
  virtual int PositionerStoreZero(int index);
  virtual int PositionerGotoReference(int index);                 // -2: every satellite receiver
  virtual int PositionerGotoAngle(double satellite, double siteLongitude, double siteLatitude, double* angle,
                          double* elevation, int index);
  virtual int PositionerStorePosition(int position, int index);
  virtual int PositionerGotoPosition(int position, int index);

  // CI module. Negative index: the first receiver with a CI slot. The record is the host's
  // 1680-byte CI MMI record. Every one absent 0.
  virtual int GetCiStatus(int* status, int* second, int index);
  virtual int GetCiInfo(BYTE* info, int index);                   // 76 bytes
  virtual int EnterCiMenu(int index);
  virtual int GetCiMenu(BYTE* record, int* value, int index);
  virtual int SendCiMenuAnswer(BYTE* record, int value, int index);
  virtual int CloseCiMenu(int index);

  // Disc recording through the current device's time-shift filter.
  virtual HRESULT StartDvdRecording();                            // absent E_FAIL
  virtual HRESULT SetDvdVolumeTitle(const char* title);           // absent E_FAIL
  virtual HRESULT SetDvdBurnOption(int value);                    // absent E_FAIL
  virtual HRESULT SetDvdCurrentDevice(int writer);                // absent E_FAIL
  virtual HRESULT ApplyDvdRecordSetting();                        // absent E_FAIL
  virtual HRESULT SetDvdRecordMode(int value);                    // absent E_FAIL
  virtual HRESULT GetDvdDeviceName(int writer, char* name);       // 256 characters; absent E_FAIL
  virtual int GetDvdDeviceCount();                                // absent 0
  virtual LONGLONG GetDvdProgressValue();                         // bytes written; absent 0
  virtual LONGLONG GetDvdStartValue();                            // free bytes of the disc; absent 0
  virtual int GetDvdStatus();                                     // absent 0

  // Settings applied to every graph.
  virtual void SetDecoderOptionAll(int value);
  virtual void SetCropEnabledAll(BOOL on);

  // The three tables, read-only; an index outside 0..15 reads an empty record.
  virtual const DeviceRecord& TunerRecord(int i) const { return Record(tunerRecords_, i); }
  virtual const DeviceRecord& CaptureRecord(int i) const { return Record(captureRecords_, i); }
  virtual const DeviceRecord& FrontEndRecord(int i) const { return Record(frontEndRecords_, i); }
  virtual const char* LocationText() const { return locationText_; }  // the text GetDeviceLocation wrote last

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
