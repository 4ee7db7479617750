// CTunerGraph: one receiver (or the file-playback graph) with its BDA tuning
// graph, its playback graph and its worker threads. The device manager creates
// it, hands it its record, windows and decoder kind, starts it and forwards
// every later request to it by device index.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "devices/DeviceRecord.h"
#include "drivers/epg_event.h"
#include "drivers/sdk_command.h"
#include "drivers/sdk_source.h"
#include "dshow/strmif.h"
#include "win32/types.h"
#include "devices/DeviceStates.h"

struct BITMAPINFO;
struct IAMCrossbar;
struct IAMTVAudio;
struct IBaseFilter;
struct IBasicAudio;
struct IBDA_DeviceControl;
struct IBDA_DigitalDemodulator;
struct IBDA_FrequencyFilter;
struct IBDA_LNBInfo;
struct IBDA_SignalStatistics;
struct ICreateDevEnum;
struct IDecoderAudioSettings;
struct IDvdBurnControl;
struct IGraphBuilder;
struct IKsPropertySet;
struct IMediaControl;
struct IMediaEventEx;
struct IPin;
struct IReceiveControl;
struct IReceiveSettings;
struct ITimeShiftControl;
struct IVideoWindow;
struct ProgramNode;
struct ScanItem;
struct AM_WST_PAGE;

// The 976-byte program record as the graph reads it.
using GraphProgram = drivers::sdk::ProgramRecordView;

class CTunerGraph {
 public:
  CTunerGraph();
  virtual ~CTunerGraph();
  CTunerGraph(const CTunerGraph&) = delete;
  CTunerGraph& operator=(const CTunerGraph&) = delete;

  void SetDecoderKind(int kind);                      // 1..5: decoder and encoder set
  void SetDeviceInfo(const DeviceRecord* record);     // copy of the tuner's record
  void SetCaptureDeviceInfo(const DeviceRecord* record);  // copy of the paired capture device's record
  void SetGraphUse(int use);                          // 1 digital, 2 analog preview, 4 FM, 8 file playback
  BOOL Start();                                       // builds the graphs, starts the monitor; FALSE: unusable
  void Stop();                                        // ends the threads, releases the graphs
  void SetWindows(HWND videoOwner, HWND notify);      // video owner window and the window for messages
  HWND GetVideoOwnerWindow() const;
  void SetDeviceIndex(int index);                     // index in the device manager, passed in every message
  int GetDeviceIndex() const;
  DeviceRecord* GetDeviceRecord();                    // the graph's own copy (Start may refine kind and type)
  IDvdBurnControl* GetDvdBurnControl() const;         // the time-shift filter's disc recorder, or null
  HRESULT SetLnbPower(BOOL on);                       // satellite LNB power through the source filter
  int ReconnectTuningGraph();                         // rebuilds the tuning graph after a new record

  // Video window, front ends and the states the frame and the threads share.
  void AttachVideoWindow(HWND owner);
  int QueryNetworkKinds();                 // fills the front ends' type bits; their count
  int GetDeviceTypeFlags() const { return deviceTypeMask_; }
  int FindNetworkKind(int family) const;   // family 0 satellite, 1/5 cable, 2 terrestrial; kind or 0
  int GetCurrentTunerType();
  void SelectTunerType(int type);
  int UseCaptureDevicePath();
  int GetPlayMode() const { return playMode_; }
  void SetPlayMode(int mode) { playMode_ = mode; }
  int GetDeviceState() const { return deviceState_; }
  void SetDeviceState(int state) { deviceState_ = state; }
  int GetAudioMode() const { return audioMode_; }
  void SetAudioMode(int mode) { audioMode_ = mode; }
  void SetWeakSignalLimits(int mode, int strengthLimit, int qualityLimit);
  void SetTunerInput(int input) { tunerInput_ = input; }
  int GetTunerInput() const { return tunerInput_; }
  bool IsBdaActive() const { return bdaActive_; }
  static int GetLastTunedFrequency() { return lastTunedFrequency_; }

  // Source-filter and device services used by Start and Stop.
  void SetTunerPower(int on);
  int SetDeviceKindOnSource(int kind);
  BOOL HasEventDevice() const;
  BOOL IsUsbDevice() const;

  // Digital playback graph: video, audio and the disc recorder's forwarders.
  HRESULT ControlAudio(int operation, int value, int index);  // 0 volume (index 0..25), 1 mute, 2..7 channels
  int SetVideoPosition(const RECT* rect, BOOL fullScreen);   // full screen, else the rectangle (null: unchanged); 0
  HRESULT GetVideoInfo(int* width, int* height, int* aspect);  // the splitter's picture size; 0
  HRESULT GetAudioInfo(BYTE* info);                            // AudioInfo block; the splitter's result or 0
  HRESULT GetAspectRatio(int* aspect);
  HRESULT GetStreamInfo7(BYTE* info);                          // StreamInfo7 block
  HRESULT SetAspectRatioMode(int mode);                        // 0 letter box, 1 crop, 2 stretch
  BOOL IsH264Decoder();                                        // the H.264 decoder's input is connected
  int GetPlaybackRate();                                       // the splitter's trick-play speed; 0 none
  HRESULT SetOverlayKey(COLORREF key);                         // source colour key of the mixed picture
  void SetOverlayBitmap(HDC dc, int width, int height);        // bitmap mixed over the VMR9 picture; null dc removes
  HRESULT ApplyDigitalCrop(bool on);                           // hides (on) or shows the top 8 lines
  void ShowVideo(BOOL show);                                   // radio hides the video
  void SetAudioOutputMode(int flag, BOOL force);               // remembered process-wide
  void SetDecoderOption(int value);                            // decoder kind 5 only
  void SetCropEnabled(bool on) { cropEnabled_ = on; }
  void SetRendererFlag(int flag);                              // 1 VMR9, 0 the video renderer with the Overlay Mixer
  HRESULT SetDvdVolumeTitle(const char* title);
  HRESULT SetDvdRecordType(int type);
  HRESULT SetDvdCurrentDevice(int index);
  HRESULT GetDvdDeviceName(int index, char* name);             // name: 256 characters
  int GetDvdDeviceCount();                                     // adds the time-shift filter when missing
  HRESULT OpenDvdTray(int value);
  HRESULT ConfigureVideoDecoderPins();                         // renders the kind-2 decoder's caption output
  BOOL SetClosedCaptions(int on);

  // Channel change, stop, time shift, file playback and trick play
  // (TunerGraphChannel.cpp, TunerGraphPlayModes.cpp).
  // 1 when the change was started. The record is copied; a change still
  // running gives up its waits and ends first.
  int StartChannelChange(const GraphProgram* program);
  void StopPlayback();
  int ControlTimeShift(int operation);   // 1 start and pause, 7 pause, 2 back to live, 6 play the ring; 1 handled
  int PlayFile(const char* name, int type, int keepAnalog);  // type 1 TV, other radio; 1 playing
  void StartFastForward();
  void EndFastForward(int value);
  void StartFastBackward();
  void EndFastBackward(int value);
  void SetPlaybackRate(int factor);
  BOOL Seek(DWORD low, DWORD high);      // 64-bit byte position of the ring or the file
  // Source and disc recording (TunerGraphRecording.cpp).
  HRESULT StartSourceRecording(const char* name, int a, int b);  // E_FAIL without the source filter
  HRESULT StopSourceRecording();
  int StopDvdRecording();                // 0 at once; the stop runs on a thread of its own
  BYTE IsDvdRecordEnabled();
  // Snapshots of the current picture as BMP files (TunerGraphSnapshot.cpp).
  int SaveSnapshot(const char* name);    // 1, or 0 without a video decoder or a picture
  // The header and colour table of a DIB of the bitmap; the caller frees it with delete[].
  static BITMAPINFO* CreateBitmapInfo(HBITMAP bitmap);
  static void WriteBitmapFile(const char* name, BITMAPINFO* info, HBITMAP bitmap, HDC dc);

  // The source filter's and the splitter's services: streams, guide, teletext,
  // subtitles (TunerGraphSourceServices.cpp). Without the interface each does
  // nothing and returns the value its comment gives.
  BOOL SelectStream(int kind, BYTE* data);             // FALSE without
  void SetStreamOption(int value);
  void SetStreamPids(BYTE* serviceBlock, const char* pictureBase, int n);  // channel preview picture
  void GetStreamPids(int* ready, int* n);
  void ResetStreamSelection();
  void ResetScanStreams();
  void SetScanServiceOption(bool on);                  // kept, and handed to the source
  void SetAudioChannelMode(int channel, int outputMode);
  HRESULT GetEpgEvents(drivers::EpgEvent** events, int* count);  // new[]: the caller frees it; E_FAIL none
  void RequestProgramInfo();
  HRESULT TeletextSetPid(HWND window, int pid, int page, int subPage, int mode);  // E_FAIL without, as below
  HRESULT TeletextStart();
  HRESULT TeletextGetPage(int page, int subPage);
  HRESULT TeletextStop();
  HRESULT TeletextGetPageList(int* page, int* subPage);  // the received page after
  HRESULT TeletextGetSubPages(int* page, int* subPage);  // the received page before
  HRESULT TeletextReadPage(int page, int subPage, BYTE* buffer);
  HRESULT TeletextGetLinks(int* width, int* height);     // pixels of the drawing
  HRESULT TeletextSelect(int page, BYTE* data, int flag);
  HRESULT SetSubtitleCallback(SubtitleCallback callback);  // E_FAIL without
  BOOL SetSubtitlePid(BYTE* data, int value);           // without: TRUE for value 0
  BOOL GetSubtitleInfo(BYTE* info);                     // without: TRUE for a null info
  int SelectSubtitle(int pid, int page);                // without: TRUE for page 0 (file), 1 (live)
  BOOL GetStreamList(int kind, BYTE* buffer);           // kind 2: subtitle table, 1: teletext subtitles
  BOOL GetSubtitlePage(drivers::sdk::SubtitlePage** page, int pid);
  void ReleaseSubtitlePage(drivers::sdk::SubtitlePage* page);

  // Positions of the ring or the file, and the disc recorder's values
  // (TunerGraphPositions.cpp); outputs stay untouched where nothing answers.
  void GetPlayedBytes(LONGLONG* bytes);
  void GetTotalBytes(LONGLONG* bytes);
  void LimitTimeShiftBuffer(LONGLONG bytes);   // lowers the ring to the value only
  HRESULT StartDvdRecording();                 // 0 without the disc recorder
  HRESULT FinalizeDvd();                       // 0 without the recorder or the frame's window
  LONGLONG GetDvdRecordedSize();
  LONGLONG GetDvdFreeSpace();
  int GetDvdStatus();                          // the disc type; 0 when unknown

  // The DiSEqC positioner (TunerGraphPositioner.cpp): the command's result on
  // the BDA path, 1 through the source filter.
  int PositionerDriveEast(int steps);
  int PositionerDriveWest(int steps);
  int PositionerHalt();
  int PositionerSetEastLimit();
  int PositionerSetWestLimit();
  int PositionerDisableLimits();
  int PositionerStoreZero();
  int PositionerGotoZero();
  int PositionerGotoAngle(double satellite, double siteLongitude, double siteLatitude, double* angle,
                          double* elevation);
  int PositionerStorePosition(int position);
  int PositionerGotoPosition(int position);

  // The CI module (TunerGraphCi.cpp): over the command channel while bdaActive
  // (0 when the command fails), else through the source filter (1). The record
  // is the host's 1680-byte CI MMI record, laid out as a menu block's head.
  int GetCiStatus(int* status, int* second);
  int GetCiInfo(BYTE* info);                       // 76 bytes
  int EnterCiMenu();
  int GetCiMenu(BYTE* record, int* value);         // waits up to 15 s for the driver's event
  int SendCiMenuAnswer(BYTE* record, int value);
  int CloseCiMenu();

  // Private command channel on the tuner's input pin; FALSE without it.
  BOOL SendDeviceCommand(uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                         uint32_t* returned);
  BOOL CmdGetDeviceInfo(kxsdk::DeviceInfo* info);
  BOOL CmdGetDriverInfo(kxsdk::DriverInfo* info);
  BOOL CmdSetTunerPower(BOOL on);
  BOOL CmdGetCiStatus(kxsdk::CiStatus* status);
  BOOL CmdGetCiInfo(kxsdk::CiInfo* info);
  BOOL CmdEnterCiMenu();
  BOOL CmdGetCiMenu(kxsdk::CiMenuBlock* menu);
  BOOL CmdSendCiAnswer(kxsdk::CiMenuBlock* menu);
  BOOL CmdCloseCiMenu();
  BOOL CmdSendCiData(const BYTE* data, BYTE count);
  BOOL CmdRegisterEvent(HANDLE event);
  BOOL CmdUnregisterEvent(HANDLE event);
  BOOL CmdSetLnbData(const kxsdk::LnbData* data);
  BOOL CmdGetLnbData(kxsdk::LnbData* data);
  BOOL CmdSendDiseqc(const kxsdk::DiseqcBlock* block);

  // Filters and pins found by the device enumerator, by name, direction or position.
  // Filters come with a new reference the caller owns; pins are borrowed (valid
  // while their filter stays in the graph). Ids and display names compare
  // lower-cased, pin and friendly names as they are.
  // The first device of the category, or with an id the first whose display
  // name contains it (and whose friendly name contains friendlyPart when given).
  static HRESULT FindDeviceFilter(IBaseFilter** filter, LPCWSTR id, REFCLSID category, LPCWSTR friendlyPart);
  // This receiver's device of the category: by the capture record's match
  // string, or by the chain GUIDs of a capture kind's match string; the
  // record's ordinal picks among equal devices. *filter stays untouched on E_FAIL.
  HRESULT FindCaptureFilter(REFCLSID category, IBaseFilter** filter, LPCWSTR match);
  static HRESULT AddFilterByClsid(IGraphBuilder* graph, REFCLSID clsid, LPCWSTR name, IBaseFilter** filter);
  // With namePart the first pin whose name contains it (S_OK and no pin when
  // none); without, the first unconnected pin of the direction (E_FAIL).
  static HRESULT FindPin(IBaseFilter* filter, LPCWSTR namePart, PIN_DIRECTION direction, IPin** pin);
  // The pin of that id, else pin n (from 1) of the direction, connected or not.
  static HRESULT FindNthPin(IBaseFilter* filter, LPCWSTR id, PIN_DIRECTION direction, IPin** pin, int n);
  // Intelligent connect of the source's output to the target's input (each
  // found as FindPin finds it); E_POINTER for a missing object or pin.
  static HRESULT ConnectPinsByName(IGraphBuilder* graph, IBaseFilter* source, LPCWSTR outputPart, IBaseFilter* target,
                                   LPCWSTR inputPart);
  static HRESULT ConnectPinToFilter(IGraphBuilder* graph, IPin* output, IBaseFilter* target, LPCWSTR inputPart);
  // The first device of the category whose friendly name starts with name.
  static HRESULT FindFilterByFriendlyName(REFCLSID category, LPCWSTR name, IBaseFilter** filter);
  // The pin whose name (its first 80 characters) starts with text (mode 0) or
  // contains it (mode 1), with a reference the caller owns; null when none.
  static IPin* FindPinByName(IBaseFilter* filter, const char* text, int mode);
  // Connects the first free output of up that connects to a free input of down; E_FAIL when none does.
  static HRESULT ConnectFilters(IGraphBuilder* graph, IBaseFilter* up, IBaseFilter* down);

  // BDA tuning graph and digital tuning (TunerGraphTuningGraph.cpp, TunerGraphTuning.cpp).
  HRESULT RunTuningGraph();                // 0 when it already runs
  HRESULT StopTuningGraph();               // 0 when it does not run
  void RestartTuningGraph(int networkKind);
  BOOL GetDeviceInfo(kxsdk::DeviceInfo* info);    // zeroed, then filled by the driver
  BOOL GetDeviceInfo2(kxsdk::DriverInfo* info);
  // 1 locked, 0 otherwise; tuneResult_ becomes 1, 2 (no lock) or 3 (no LNB oscillator in range).
  int TuneProgram(GraphProgram* program);
  // S_OK once the tuner locks, else E_FAIL.
  HRESULT TuneAndWait(int frequency, int rate, int polarisation, int switchInput, int switchPort, int modulation);
  HRESULT SetSourceLnb(int lnbType, int lowMHz, int highMHz);
  // Lock, strength and quality (zero where nothing was read); FALSE when nothing was read.
  BOOL GetSignalStatus(BYTE* locked, int* strength, int* quality);
  int GetTunerInputCount() const { return 0; }
  int GetCurrentTunerInput() const { return -1; }

  // Crossbar routing and TV sound of the analog side (TunerGraphAnalogRouting.cpp).
  // The index of the n-th pin (n from 0, given and returned in *n) of a
  // physical type among the outputs or the inputs; E_FAIL when there is none.
  static HRESULT GetCrossbarPinIndex(IAMCrossbar* crossbar, long physicalType, BOOL outputSide, long* n);
  // Routes the n-th input of a type to the audio decoder output, or disconnects that output.
  static HRESULT RouteCrossbar(IAMCrossbar* crossbar, long inputType, BOOL connect, long n);
  int GetTvAudioModes() const;   // available TV sound modes; 0 without the TV audio filter
  int GetTvAudioMode() const;    // the current one, 0 without it
  int GetBestTvAudioMode();      // steps to the next available mode and sets it; the mode set, or 0

  // The analog side's services the manager forwards (TunerGraphAnalogServices.cpp).
  // The capture half's analog graph is not built: each answers as without it.
  int AttachTeletextWindow(int show, HWND window);      // 0: no VBI renderer
  int GetTeletextPage(AM_WST_PAGE* page);               // 0: no WST decoder
  int SetTeletextPage(DWORD page, DWORD subPage, BYTE* data);
  int SetTeletextHoldPage(int on);
  void SetTeletextWindowPosition(const RECT* rect, BOOL fullScreen);
  void SetTeletextAnswerMode(int on);
  void SetTeletextOpaque(int opaque);
  HRESULT ApplyAnalogCrop(int on);
  void ReattachAnalogVideo();
  HRESULT SelectAnalogInput(int a, int b, int c);
  void RouteTvAudio(int a, int b);
  HRESULT TuneAnalogChannel(int mode, int country, int input, int standard);
  HRESULT StartAnalogRecording(const char* fileName, GraphProgram* program, int quality);
  HRESULT StopAnalogRecording();
  BOOL SaveAnalogSnapshot(const char* fileName);
  void PrepareAnalogSnapshotSeries();
  void EndAnalogPreviewCapture();
  BOOL CaptureChannelPreview(GraphProgram* program, const char* fileName);
  IVideoWindow* GetAnalogVideoWindow() const;
  int GetAnalogScanChannelCount() const;
  void SetAudioInputMode(int mode) { audioInputMode_ = mode; }
  void SetAudioInputDevice(int device) { audioInputDevice_ = device; }
  void GetVideoProcAmp(int* values);                    // five values 0..50, untouched where nothing answers
  void SetVideoProcAmp(const int* values);
  void ResetVideoProcAmp(int* values);
  // FM tuning steps: the frequency stays in the band 88..108 MHz; a step of 0 counts as 100 kHz.
  int StepFmUp();
  int StepFmDown();
  void StopAutoScan() { autoScanRun_ = false; }
  // The sound card's mixer (2.116 entry points): no mixer is opened by this build.
  static int SetMixerControl(int operation, int value, int line);
  static int OpenMixerForDevice(HWND window, int mixerId);
  static const char* GetMixerDeviceName(int index);
  static const char* GetMixerLineName(int index);
  static int GetMixerLineCount();
  static void CloseSharedMixer();
  static void OpenMixerLineControl(HWND window, int destinationType, int sourceType, int controlType);
  static BOOL HasAudioOutput();                         // a wave-out or MIDI-out device exists

  // Values the device manager stores in the graph or reads from it (TunerGraphSettings.cpp).
  int GetGraphUse() const { return graphUse_; }
  void PauseOrRunGraph(bool pause);  // the playback graph's media control: pause, else run
  void SetSnapshotSizeMode(int mode) { snapshotSizeMode_ = mode; }
  void SetTimeShiftFolder(const char* path);  // nothing for a null path
  void SetOffsetSearch(bool on) { offsetSearch_ = on; }
  void SetTuneRetry(bool on) { tuneRetry_ = on; }
  bool IsChannelChangeBusy() const { return channelChangeBusy_; }
  bool IsChannelThreadRunning() const;  // a channel-change thread was started and has not ended
  void SetScanCancel(int value) { scanCancel_ = value != 0; }
  HANDLE GetScanEvent() const { return scanStartEvent_; }
  ScanItem* ExchangeScanList(ScanItem* list);  // stores a given list; the list held
  int ExchangeScanTotal(const int* value);     // stores a given value; the band scan's step total
  void SetScanParameters(const int* values, int count);  // into the six-entry symbol-rate table, cut to fit
  int GetProgramIndex() const { return programIndex_; }
  void SetProgramIndex(int value) { programIndex_ = value; }
  void SetMixerDevice(int mixerId) { mixerDevice_ = mixerId; }
  void SetFmStep(int hz) { fmStep_ = hz; }
  void SetFmFrequency(int hz) { fmFrequency_ = hz; }
  void SetReleaseOnFmStop(int flag) { releaseOnFmStop_ = flag; }
  void SetFmRebuild(int flag) { fmRebuild_ = flag; }
  void SetFmPageValues(int a, int b) { fmPageValues_[0] = a, fmPageValues_[1] = b; }
  void SetAutoScanRunning(int flag) { autoScanRun_ = flag != 0; }
  void SetAnalogTimeShiftOptions(int a, int b) { analogTimeShiftOptions_[0] = a, analogTimeShiftOptions_[1] = b; }

  // What the device manager reads when it picks a device (TunerGraphSelection.cpp).
  GraphProgram* GetCurrentProgram();   // the program last started; null when it has no frequency and number
  std::string GetPlayFileTitle() const;  // the played file's name without folder and extension; "" none
  HRESULT AddOverlayMixer();
  void RemoveOverlayMixer();
  // Scan start (TunerGraphScan.cpp): the scan itself runs on the scan thread.
  void SetScanKind(int kind) { scanKind_ = kind; }
  void StartScan(const int32_t* params, ScanItem* list);  // 64-byte block copied, the list kept
  void SetAnalogScanChannels(int first, int last);
  // The analog TV and FM uses of a receiver's capture half (TunerGraphAnalogUse.cpp).
  BOOL PlayAnalogProgram(GraphProgram* program, BOOL keepAudio);
  HRESULT StopAnalogPlayback();
  HRESULT ChangeAnalogChannel(GraphProgram* program, int apply);
  BOOL PlayFmChannel(GraphProgram* program);
  void StopFm();
  HRESULT StartFmRecording(const char* fileName, GraphProgram* program);
  void StopFmRecording();
  HANDLE StartAutoScan(int kind);
  HRESULT SelectVideoInput(int physicalType, int connect, int force);
  BOOL StartAnalogTimeShift();
  BOOL StopAnalogTimeShiftGraph();

 private:
  friend struct TunerGraphTestAccess;

  // Thread bodies (TunerGraphThreads.cpp).
  DWORD PlayStateMonitorThread();
  DWORD ChannelChangeThread();
  DWORD ScanThread();
  DWORD CiPumpThread();
  DWORD DvdRecordStopThread();
  // Sleeps ms on the process clock; false when Stop asked the threads to end.
  bool Pause(DWORD ms);
  void StartMonitor();
  void PlaceVideoWindow(HWND owner);  // hidden, owned, child style, over the owner's client area
  void EndThreads();
  void FinishChannelChange();

  // The BDA tuning graph's build and teardown (TunerGraphTuningGraph.cpp).
  HRESULT BuildTuningGraph();
  HRESULT ReleaseTuningGraph();
  void ReleaseTunerFilters();
  void SyncDeviceKind();

  // The digital playback graph's filters (TunerGraphPlayback.cpp) and renderers (TunerGraphVideo.cpp).
  HRESULT BuildPlaybackGraph();
  void ReleasePlaybackGraph();
  void ReleaseCaptureGraph();
  void EnsurePlaybackFilters();  // the time-shift filter and the kind-2 video decoder, before a channel plays
  HRESULT AddSourceFilter();
  HRESULT AddReceiveFilter();
  HRESULT AddTimeShiftFilter();
  HRESULT AddSplitter();
  HRESULT AddDecoders();
  HRESULT AddVideoDecoder();
  HRESULT QueryGraphControls();
  void AddSoundRenderer();
  void RemoveSourceFilter();
  void RemoveReceiveFilter();
  void RemoveTimeShiftFilter();
  void RemoveSplitter();
  static void DisconnectGraph(IGraphBuilder* graph);
  void CreateVideoRenderer();
  HRESULT AddVmr9();
  HRESULT AddVideoRenderer();
  IBaseFilter* FindVmr9();  // borrowed: the held VMR9, else the graph's "Video Mixing Renderer 9"
  void PumpCiData();
  // Channel-change and CI helpers (TunerGraphChannel.cpp).
  bool OnChannelThread() const;
  // Waits for the running change, handling what it sends meanwhile; a change
  // in a cancellable step is asked to give up. False when it was asked and
  // untilEnd is false (it then ends by itself).
  bool WaitForChannelChange(bool untilEnd);
  BOOL SendCiBytes(const BYTE* data, int count);  // in chunks the command's one-byte count can carry
  void StopForTrickPlay();                         // pause, let the push settle, flush the splitter, run
  void StartTrickPlay(bool forward);
  void EndTrickPlay(bool forward, int value);

  // BDA tuning graph: its filters, the pin and topology walks (TunerGraphTuningGraph.cpp).
  HRESULT ReleaseTuningFilters();  // the provider and the tuner side; the graph and the dump stay
  BOOL ReadDeviceCapabilities();
  BOOL WalkTopology(IBaseFilter* tuner);
  BOOL ConfigureTunerPins(IBaseFilter* tuner);
  HRESULT FindTunerFilter(REFCLSID category, IBaseFilter** filter);
  HRESULT FindReceiverFilter(REFCLSID category, const char* text, IBaseFilter** filter);
  HRESULT AddTsDump();
  HRESULT ConnectTsDump();
  // Digital tuning and LNB control (TunerGraphTuning.cpp).
  HRESULT SubmitTuneRequest(int frequency, int rate, int polarisation, int switchInput, int switchPort,
                            int modulation);
  BOOL SetLnbFrequencies(int frequency, int rate, int lnbType, int lo1, int lo2, int power, int switchPort,
                         int switchInput, int toneSelector);
  void SetLnbTone(int tone);
  void SetLnbToneBurst(int toneBurst);
  // The front end of a program kind (1 satellite, 2/5 cable, 3 terrestrial), the
  // tuning graph restarted on its network kind first; runWithoutKind runs the
  // graph when the device has no such kind.
  void SelectFrontEndOfKind(int kind, bool runWithoutKind);
  // LNB, power and tone of a tuning block (TuningElement order): through the
  // source, or on the BDA path when a satellite front end is in use. FALSE
  // when the BDA set-up fails.
  BOOL ApplyLnbSettings(const int32_t* t, bool satelliteFrontEnd);

  // The scan thread (TunerGraphScan.cpp, TunerGraphScanTransponder.cpp,
  // TunerGraphScanProcedures.cpp). Procedures end through FinishScan.
  void RunScan();
  int TakeScanCancel();       // 1 when a cancel was asked (and clears it)
  bool ScanInterrupted();     // a cancel is asked or the graph stops; nothing is taken
  bool ScanPause(DWORD ms);   // false when interrupted before or during the wait
  bool ScanStepEnds();        // before each step: the cancel taken, or the graph stops
  void FinishScan();
  void SendScanProgress(int step, LPARAM data);
  void SendScanResult(ProgramNode* found, int count);  // the records are the frame's, else freed
  void SendTuneStatus(int status);
  int ScanTransponder(int32_t* block, ProgramNode** out);
  int ScanSatelliteTransponder(int32_t* block, ProgramNode** out);
  int CollectScanServices(const int32_t* block, bool statusMessages, int checked, ProgramNode** out);
  ProgramNode* MakeScanRecords(const int32_t* block, int count, int checked, int* made);
  int ScanRecordKind() const;
  bool SatelliteFrontEndInUse();
  BOOL SetProbeLnb(const int32_t* block, int lnbType, int lo1, int lo2);
  void ScanTerrestrialBand();
  void ScanTransponderList();
  void ScanCableBand();       // kinds 2 and 9
  void ScanCableSymbolRates();
  void ScanCableQam();
  // A cable list: each item with its own values, else with each non-zero value
  // of the list put into the block's element in turn until one finds services.
  void ScanCableList(int varied, const int* values, int valueCount);
  void ScanSatelliteList();
  void ScanAnalogChannels();
  HRESULT AutoScanAnalogTv();
  // One step of a list: ScanTransponder, then its result.
  void ScanAndReport(int32_t* block);

  // Wiring and identity.
  HWND notifyWindow_ = nullptr;
  HWND videoOwnerWindow_ = nullptr;
  int deviceIndex_ = 0;
  int tunerInput_ = 0;
  DeviceRecord deviceRecord_;
  DeviceRecord captureRecord_;
  std::wstring tunerMatch_;
  std::wstring captureMatch_;

  // Settings handed in by the manager.
  int rendererFlag_ = 1;
  int decoderKind_ = 2;
  int snapshotSizeMode_ = 0;
  bool cropEnabled_ = false;
  bool offsetSearch_ = false;
  bool serviceFilter_ = false;
  int weakSignalMode_ = 0;
  int strengthLimit_ = 0;
  int qualityLimit_ = 0;
  char timeShiftFolder_[260] = {};
  int audioMode_ = 0;

  // Front ends and BDA state.
  int frontEndTypes_[16] = {};
  int frontEndCount_ = 0;
  int deviceTypeMask_ = 0;
  int currentFrontEndType_ = 0;
  int networkKinds_[16] = {};
  int currentNetworkKind_ = 0;
  // Written by the channel-change thread while Stop reads it to power the tuner down.
  std::atomic<bool> bdaActive_{false};
  bool tuningGraphRunning_ = false;
  bool tuningGraphReleased_ = true;
  int graphFlags_ = 0;
  HANDLE deviceEvent_ = nullptr;
  int tunerPower_ = -1;        // last power value set on this receiver; -1 unknown
  int audioOutputMode_ = 0;    // this receiver's audio output mode
  bool tuningRebuilt_ = false;

  // Playback state; the atomics are polled by the threads.
  std::atomic<int> playMode_{kPlayNothing};
  std::atomic<int> deviceState_{kStateIdle};
  int graphUse_ = 1;
  GraphProgram currentProgram_ = {};
  GraphProgram* programSource_ = nullptr;
  int tuneResult_ = 0;
  int videoWidth_ = 800;
  int videoHeight_ = 600;
  std::atomic<bool> pushIdle_{true};
  bool muted_ = false;
  int volume_ = 0;
  char playFileName_[260] = {};
  std::atomic<bool> tuneRetry_{false};
  std::atomic<bool> channelChangeBusy_{false};
  std::atomic<bool> changeStarting_{false};  // from the start of a change's thread until it marks itself busy
  std::atomic<bool> cancellable_{false};
  std::atomic<bool> channelChanging_{false};
  std::atomic<bool> ciDelivered_{false};
  int fmFrequency_ = 88000000;
  int32_t scanParams_[16] = {};
  ScanItem* scanList_ = nullptr;
  int scanKind_ = 0;
  int analogScanFirst_ = 0, analogScanLast_ = 0;  // channel range of an analog TV scan
  bool analogScanCancelled_ = false;               // the analog auto-scan took a cancel and ended the scan
  GraphProgram analogProgram_ = {};               // the analog program last tuned
  bool lnbKnown_ = false;
  int foundLnbType_ = 0, foundLnb1_ = 0, foundLnb2_ = 0;  // the LNB the satellite probe found
  int scanSymbolRates_[6] = {};                            // kind 3 tries these for an item without a rate
  std::atomic<int> scanStepCount_{0};                      // read by the frame while the scan runs
  std::atomic<bool> scanCancel_{false};
  std::atomic<bool> scanAbandon_{false};                   // a new scan replaces one still waiting to start

  // Values the device manager hands in for the analog, FM and program services.
  int programIndex_ = 0;                 // the manager's pending program index when this graph was started
  int mixerDevice_ = 0;                  // wave-in mixer of the analog recording and time-shift graphs
  int fmStep_ = 100000;                  // FM tuning step in Hz
  int releaseOnFmStop_ = 0;              // stopping FM also releases the analog graph
  int fmRebuild_ = 0;                    // the next FM play rebuilds the analog graph first
  int fmPageValues_[2] = {0, 999};
  std::atomic<bool> autoScanRun_{false}; // an FM or analog auto scan may run
  int analogTimeShiftOptions_[2] = {};
  int audioInputMode_ = 0;               // audio source kind of the analog encoder graphs
  int audioInputDevice_ = -1;            // audio input device of the analog encoder graphs; -1 none

  // Threads and their flags. Stop sets stopEvent_, which ends every wait of
  // the threads early, and joins each thread.
  HANDLE monitorThread_ = nullptr;
  std::atomic<bool> monitorRun_{false};
  HANDLE channelThread_ = nullptr;
  std::recursive_mutex channelLock_;        // the channel thread's handle: started, joined
  std::atomic<DWORD> channelThreadId_{0};   // the running channel change's thread
  // Guards the interface pointers the monitor reads while the caller's thread
  // changes the graph (time shift, receive filter, graph events).
  mutable std::mutex pointerLock_;
  HANDLE scanThread_ = nullptr;
  HANDLE scanStartEvent_ = nullptr;
  HANDLE ciPumpThread_ = nullptr;
  std::atomic<bool> ciPumpRun_{false};
  HANDLE dvdStopThread_ = nullptr;
  HANDLE stopEvent_ = nullptr;
  bool comInitialized_ = false;
  static std::atomic<int> lastTunedFrequency_;  // frequency of the last locked channel change, process-wide

  // Playback graph (built by the digital playback graph's code).
  IGraphBuilder* playbackGraph_ = nullptr;
  IMediaControl* mediaControl_ = nullptr;
  IVideoWindow* videoWindow_ = nullptr;
  IMediaEventEx* mediaEvents_ = nullptr;
  IBaseFilter* sourceFilter_ = nullptr;
  IDvbSourceControl* sourceControl_ = nullptr;
  IDvbSourceTunerSelect* sourceTunerSelect_ = nullptr;
  IDvbSourcePower* sourcePower_ = nullptr;
  IDvbSourceStreams* sourceStreams_ = nullptr;
  IDvbSourceCiData* sourceCiData_ = nullptr;
  IPin* sourcePin_ = nullptr;
  IBaseFilter* receiveFilter_ = nullptr;
  IReceiveControl* receiveControl_ = nullptr;
  IReceiveSettings* receiveSettings_ = nullptr;
  IBaseFilter* timeShiftFilter_ = nullptr;
  ITimeShiftControl* timeShiftControl_ = nullptr;
  IDvdBurnControl* dvdBurnControl_ = nullptr;
  IBaseFilter* splitterFilter_ = nullptr;
  ISplitterInfo* splitterInfo_ = nullptr;
  IBaseFilter* videoDecoder_ = nullptr;
  IBaseFilter* overlayMixer_ = nullptr;
  IBaseFilter* captureFilter_ = nullptr;  // analog capture graph's device
  IAMTVAudio* tvAudio_ = nullptr;         // analog capture graph's TV sound; the graph object releases it

  // Further interfaces of the digital playback graph.
  IDvbSourceLnbSwitch* sourceLnbSwitch_ = nullptr;
  IDvbSourceAudio* sourceAudio_ = nullptr;
  IDvbSourceCi* sourceCi_ = nullptr;
  IDvbSourcePositioner* sourcePositioner_ = nullptr;
  IDvbSourceSubtitle* sourceSubtitle_ = nullptr;
  IDvbSourceTeletext* sourceTeletext_ = nullptr;
  IUnknown* sourceExtra_[4] = {};  // queried and released, never called
  IPin* receivePin_ = nullptr;
  IPin* timeShiftInPin_ = nullptr;
  IPin* timeShiftOutPin_ = nullptr;
  IPin* splitterInPin_ = nullptr;
  ISplitterVideo* splitterVideo_ = nullptr;
  ISplitterSubtitle* splitterSubtitle_ = nullptr;
  ISplitterRate* splitterRate_ = nullptr;
  IBaseFilter* h264Decoder_ = nullptr;
  IBaseFilter* audioDecoder_ = nullptr;
  IDecoderAudioSettings* audioSettings_ = nullptr;
  IBaseFilter* vmr9_ = nullptr;
  IBaseFilter* videoRenderer_ = nullptr;
  IBaseFilter* soundRenderer_ = nullptr;
  IBasicAudio* basicAudio_ = nullptr;
  HDC overlayDc_ = nullptr;  // the bitmap SetOverlayBitmap handed in
  int overlayWidth_ = 0;
  int overlayHeight_ = 0;
  static std::atomic<int> lastAudioOutputMode_;  // last flag any graph set; -1 none yet

  // Tuning graph (built by the BDA tuning graph's code).
  IGraphBuilder* tuningGraph_ = nullptr;
  IMediaControl* tuningControl_ = nullptr;
  ICreateDevEnum* deviceEnum_ = nullptr;
  IBaseFilter* networkProvider_ = nullptr;
  IBaseFilter* tunerFilter_ = nullptr;
  IBaseFilter* receiverFilter_ = nullptr;
  IBaseFilter* tsDumpFilter_ = nullptr;
  IKsPropertySet* commandPort_ = nullptr;
  IKsPropertySet* outputPort_ = nullptr;
  IDvbDumpControl* tsDumpControl_ = nullptr;
  IBDA_DeviceControl* deviceControl_ = nullptr;
  IBDA_FrequencyFilter* frequencyFilter_ = nullptr;
  IBDA_DigitalDemodulator* demodulator_ = nullptr;
  IBDA_LNBInfo* lnbInfo_ = nullptr;
  IBDA_SignalStatistics* signalStatistics_ = nullptr;
};
