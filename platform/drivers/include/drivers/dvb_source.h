// "DVB Source": the simulated tuner of one receiver of hardware.ini as a
// push source. It tunes that receiver (the state it shares with the BDA
// tuner filter), collects the services and events of the multiplex the
// receiver is tuned to, whoever tuned it, and its pin "Stream 1" offers the
// set-up service of that multiplex, looped at the multiplex's rate on the
// process clock, as a program stream (drivers/program_stream.h).
#pragma once

#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drivers/air.h"
#include "drivers/dvb_dump.h"
#include "drivers/dvb_tuned_stream.h"
#include "drivers/epg_event.h"
#include "drivers/linuxdvb_stream.h"
#include "drivers/program_stream.h"
#include "drivers/receiver_state.h"
#include "drivers/sdk_source.h"
#include "drivers/teletext.h"
#include "dshow/asyncio.h"
#include "dshow/source.h"

// Answered only by DvbSource itself, as its IDvbSourceControl (the splitter of the same graph asks).
DEFINE_GUID(IID_DvbSourceSelf, 0x5A4E0C12, 0x7D20, 0x4B6F, 0x9E, 0x31, 0x2C, 0x5D, 0x18, 0x60, 0xA7, 0x02);

namespace drivers {

class DvbSourceStream;

class DvbSource final : public CSource,
                        public IDvbSourceControl,
                        public IDvbSourceLnbSwitch,
                        public IDvbSourceTunerSelect,
                        public IDvbSourcePower,
                        public IDvbSourceStreams,
                        public IDvbSourceAudio,
                        public IDvbSourceCi,
                        public IDvbSourcePositioner,
                        public IDvbSourceCiData,
                        public IDvbSourceSubtitle,
                        public IDvbSourceTeletext {
 public:
  explicit DvbSource(LPUNKNOWN outer);
  ~DvbSource() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // "Stream 1" paces its bytes from the start of the run: a stream set up long before is not delivered in a burst.
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP Pause() override;

  // IDvbSourceControl
  STDMETHODIMP SetLnb(int lnbType, int lowMHz, int highMHz) override;
  STDMETHODIMP GetTuning(int* frequency, int* rate, int* polarisation) override;
  STDMETHODIMP_(BOOL) Tune(int frequency, int rate, int polarisation, int toneMode, int switchPort) override;
  STDMETHODIMP SetStream(int mode, int videoPid, int audioPid, BYTE ciService, int serviceId, int pmtPid, int r1,
                         int r2) override;
  STDMETHODIMP StartServiceCollection() override;
  STDMETHODIMP GetServiceCollection(int* status, int* count) override;
  STDMETHODIMP FillServices(BYTE* serviceBlock, BYTE* displayBlock) override;
  STDMETHODIMP_(BOOL) GetSignal(BYTE* locked, int* strength, int* quality) override;
  STDMETHODIMP StartRecording(LPCSTR fileName, int a, int b) override;
  STDMETHODIMP StopRecording() override;
  STDMETHODIMP GetEpgEventCount(int* count) override;
  STDMETHODIMP GetEpgEvents(BYTE* events, int count) override;
  STDMETHODIMP RequestProgramInfo() override;
  // IDvbSourceLnbSwitch
  STDMETHODIMP GetLnbSwitch(int* tone, int* toneBurst) override;
  STDMETHODIMP SetTone(int tone) override;
  STDMETHODIMP SetToneBurst(int toneBurst) override;
  // IDvbSourceTunerSelect
  STDMETHODIMP SetLnbPower(int on) override;
  STDMETHODIMP GetFrontEndCount(int* count) override;
  STDMETHODIMP GetFrontEndKind(int index, int* networkKind) override;
  STDMETHODIMP GetCurrentFrontEnd(int* index) override;
  STDMETHODIMP SelectFrontEnd(int index) override;
  // IDvbSourcePower
  STDMETHODIMP ResetDemodulator() override;
  STDMETHODIMP GetPower(int* on) override;
  STDMETHODIMP WakeFrontEnd() override;
  STDMETHODIMP GetFrontEndReady(int* ready) override;
  STDMETHODIMP SetPower(int on) override;
  // IDvbSourceStreams
  STDMETHODIMP SelectStream(int kind, BYTE* data) override;
  STDMETHODIMP SetStreamOption(int option) override;
  STDMETHODIMP ResetScanStreams() override;
  STDMETHODIMP SetStreamPids(BYTE* serviceBlock, LPCSTR pictureBase, int n) override;
  STDMETHODIMP ResetStreamSelection() override;
  STDMETHODIMP GetStreamPids(int* ready, int* n) override;
  STDMETHODIMP SetScanOption(int option, int value) override;
  // IDvbSourceAudio
  STDMETHODIMP SetAudioChannel(int pid) override;
  // IDvbSourceCi
  STDMETHODIMP GetCiStatus(int* status, int* menuState) override;
  STDMETHODIMP GetCiInfo(BYTE* info) override;
  STDMETHODIMP EnterMenu() override;
  STDMETHODIMP GetMenu(BYTE* record, int* value) override;
  STDMETHODIMP SendMenuAnswer(BYTE* record, int value) override;
  STDMETHODIMP CloseMenu() override;
  // IDvbSourcePositioner
  STDMETHODIMP DriveEast(int steps) override;
  STDMETHODIMP DriveWest(int steps) override;
  STDMETHODIMP Halt() override;
  STDMETHODIMP SetEastLimit() override;
  STDMETHODIMP SetWestLimit() override;
  STDMETHODIMP DisableLimits() override;
  STDMETHODIMP StoreZero() override;
  STDMETHODIMP GotoZero() override;
  STDMETHODIMP GotoAngle(double satelliteTenths, double siteLongitude, double siteLatitude, double* angle,
                         double* elevation) override;
  STDMETHODIMP StorePosition(int slot) override;
  STDMETHODIMP GotoPosition(int slot) override;
  // IDvbSourceCiData
  STDMETHODIMP SetNetworkKind(int kind) override;
  STDMETHODIMP SetDumpValue(LONG_PTR value) override;
  STDMETHODIMP ReadCiData(BYTE* buffer, int* count) override;
  STDMETHODIMP ReadRemainingCiData(BYTE* buffer, int* count) override;
  STDMETHODIMP AttachDump(int on, LONG_PTR handle) override;
  // IDvbSourceSubtitle
  STDMETHODIMP GetSubtitleCount(int* count) override;
  STDMETHODIMP GetSubtitlePid(int index, int* pid, char* language) override;
  STDMETHODIMP StartSubtitles(int pid) override;
  STDMETHODIMP StopSubtitles() override;
  STDMETHODIMP SelectSubtitle(int pid, int page) override;
  // IDvbSourceTeletext
  STDMETHODIMP GetTeletextPidCount(int* count) override;
  STDMETHODIMP GetTeletextPid(int index, int* pid) override;
  STDMETHODIMP SetTeletextPid(HWND window, int pid, int page, int subPage, int mode) override;
  STDMETHODIMP StartTeletext() override;
  STDMETHODIMP GetTeletextPage(int page, int subPage) override;
  STDMETHODIMP StopTeletext() override;
  STDMETHODIMP NextTeletextPage(int* page, int* subPage) override;
  STDMETHODIMP PrevTeletextPage(int* page, int* subPage) override;
  STDMETHODIMP ReadTeletextPage(int page, int subPage, BYTE* buffer) override;
  STDMETHODIMP GetTeletextPageSize(int* width, int* height) override;
  STDMETHODIMP SelectTeletext(int page, BYTE* data, int flag) override;

  // What the receiver is bound to (tests): 0-based receiver, -1 without hardware.ini.
  int ReceiverIndex();
  // The set-up service of the locked stream, or null (the splitter reads it).
  std::optional<ParsedService> SetUpService();
  std::shared_ptr<const TunedStream> LockedStream();
  // The feed carries audio alone (a radio service): "Stream 1" offers MPEG-2 audio.
  bool RadioFeed();
  // The subtitle PID chosen through IDvbSourceSubtitle (0 none, -1 stopped), shared with the splitter.
  std::shared_ptr<std::atomic<int>> SubtitleChoice() { return subtitleChoice_; }
  // The audio PID chosen through IDvbSourceAudio (0 none since the stream set-up), shared with the splitter.
  std::shared_ptr<std::atomic<int>> AudioChoice() { return audioChoice_; }
  // The message of the last failure to read hardware.ini or load a stream.
  std::string LastError();

  // Pin side: the next bytes "Stream 1" delivers. *waitMs > 0 asks the pin to
  // wait (nothing due yet or the stream is stopped); returns the bytes written.
  size_t NextChunk(uint8_t* out, size_t size, DWORD* waitMs);

 private:
  bool EnsureConfig();                 // lock_ held
  void BindReceiver(int index);        // lock_ held
  const Receiver* CurrentReceiver();   // lock_ held
  std::optional<Family> CurrentFamily();  // lock_ held
  bool LockedNow();                    // lock_ held: the receiver is locked and the dish looks at the carrier
  std::optional<ParsedService> SetUpServiceLocked();  // lock_ held, stream_ refreshed
  void RefreshStream();                // lock_ held: follows what the receiver is tuned to
  void StartFeed();                    // lock_ held
  void StopFeed();                     // lock_ held
  void RestartPacing();                // lock_ held: the feed's next byte is due now
  void QueueCaPmt(const ParsedService& svc, uint8_t command);  // lock_ held
  void CollectServices();  // lock_ held: the services of stream_ are collected
  bool TablesNeverCome();  // lock_ held: the tuned carrier's tables never reach a collection
  HRESULT SendDish(std::vector<uint8_t> message);
  // lock_ held: the decoder of teletextPid_ for the stream now locked (rebuilt
  // after a channel change), or null.
  const TeletextDecoder* TeletextNow();
  void DrawTeletext();  // lock_ held: the shown page into teletextWindow_
  void WakePin();
  void RecordChunk(const uint8_t* data, size_t n);  // lock_ held: what of the delivered bytes record_ keeps
  // A Path=linuxdvb receiver: its card's stream stands where the air's would
  // (dvb_source_card.cpp). All lock_ held but ReceiveCard.
  bool OnCard();
  bool CardLocked();
  void RefreshCardStream();
  void QueueCard(bool on);  // from now on (or no longer) the card's packets wait for "Stream 1"
  size_t NextCardChunk(uint8_t* out, size_t size, DWORD* waitMs);
  void ReceiveCard(uint64_t generation, const uint8_t* packets, size_t size);  // the card's reader thread

  std::mutex lock_;
  std::shared_ptr<const HardwareConfig> config_;
  std::shared_ptr<ReceiverState> state_;
  std::string error_;
  int receiver_ = -1;
  bool lnbPower_ = true;
  bool frontEndAwake_ = true;
  int lnbType_ = -1, lnbLow_ = 0, lnbHigh_ = 0;
  int tone_ = 0, toneBurst_ = 0;
  // Last tune request made here.
  bool tuned_ = false;
  int tuneFrequency_ = 0, tuneRate_ = 0, tunePolarisation_ = 0;
  uint64_t streamGeneration_ = 0;              // tune of the receiver stream_ belongs to
  std::shared_ptr<const TunedStream> stream_;  // of the locked carrier
  // Stream set-up.
  bool feedOn_ = false;
  bool dumpFeed_ = false;
  int setupService_ = 0;
  int videoPid_ = 0, audioPid_ = 0;
  bool ciService_ = false;
  int streamOption_ = 0;
  bool previewReady_ = false;  // the requested preview picture is written
  int previewNumber_ = 0;
  bool scanTvRadioOnly_ = false;
  // Service collection.
  int collectStatus_ = sdk::kCollectionFailed;
  std::vector<ParsedService> collected_;
  std::vector<EpgEvent> epg_;
  // CI: the module is the receiver's; here only what the host has to send it.
  std::string ciPending_;
  std::vector<uint16_t> descramblePids_;
  uint16_t descrambleSystem_ = 0;
  // Dump.
  std::shared_ptr<DumpChannel> dump_;
  // Feed of "Stream 1".
  std::unique_ptr<StreamLoop> loop_;
  int64_t feedStartNs_ = 0;
  std::unique_ptr<ProgramStreamMux> mux_;  // the set-up service out of loop_
  std::string muxOut_;                     // its bytes not yet delivered
  std::unique_ptr<ProgramStreamMux> recordMux_;
  FILE* record_ = nullptr;
  bool recordWhole_ = false;  // the recording keeps the whole multiplex
  bool recordTv_ = true;     // the recording keeps the service's video
  int recordAudioPid_ = 0;   // > 0: the one audio track it keeps
  DvbSourceStream* pin_ = nullptr;
  // The card's stream.
  std::unique_ptr<CardTap> card_;
  uint64_t cardGeneration_ = ~uint64_t{0};  // the tune stream_ was read from
  size_t cardParsed_ = 0, cardSeen_ = 0;    // head bytes at the last parse, at the last look
  uint64_t cardOverflowsTold_ = 0;
  std::mutex cardLock_;  // the queue below; taken by the reader thread, never with lock_ wanted after it
  bool cardQueueing_ = false;
  std::deque<std::pair<uint64_t, std::string>> cardQueue_;  // (tune, packets)
  size_t cardQueued_ = 0;
  // Teletext and subtitles.
  std::shared_ptr<std::atomic<int>> subtitleChoice_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> audioChoice_ = std::make_shared<std::atomic<int>>(0);
  int teletextPid_ = 0;
  HWND teletextWindow_ = nullptr;
  int teletextPage_ = 0x100, teletextSubPage_ = 0;
  std::shared_ptr<const TunedStream> teletextStream_;
  std::unique_ptr<TeletextDecoder> teletext_;
};

// "Stream 1": MPEG-2 program stream bytes (MPEG-2 audio for a radio
// service, the dump's bytes as they come). A reader pin of the live feed
// (IAsyncReader; byte 0 is the first byte of the run, reads past the live
// edge wait on the clock until the bytes exist); a peer that only takes
// pushed samples (IMemInputPin) is pushed to instead.
class DvbSourceStream final : public CSourceStream, public IAsyncReader {
 public:
  static constexpr size_t kSampleBytes = 188 * 64;
  static constexpr size_t kWindowBytes = 16u << 20;  // bytes behind the live edge a read can still get
  static constexpr LONGLONG kLiveLength = 1LL << 39;  // Length of the endless stream

  DvbSourceStream(DvbSource* source, HRESULT* phr);
  ~DvbSourceStream() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT CheckConnect(IPin* pin) override;  // reader mode when the peer has no IMemInputPin
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  HRESULT GetMediaType(CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT DoBufferProcessingLoop() override;
  HRESULT Active() override;    // reader mode: a new run starts at byte 0
  HRESULT Inactive() override;  // reader mode: reads in progress end with VFW_E_WRONG_STATE
  void Wake();  // ends the worker's or a reader's wait for the next chunk

  // IAsyncReader. Sample times are byte positions times UNITS.
  // The preferred allocator when it takes the properties, else one of its own; referenced in *actual.
  STDMETHODIMP RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props, IMemAllocator** actual) override;
  // Queues a read of the sample's range; VFW_E_WRONG_STATE while flushing, E_POINTER, E_INVALIDARG.
  STDMETHODIMP Request(IMediaSample* sample, DWORD_PTR user) override;
  // Reads the oldest request (waiting for its bytes) and hands it back; VFW_E_TIMEOUT,
  // while flushing each queued one with ERROR_OPERATION_ABORTED, then VFW_E_WRONG_STATE.
  STDMETHODIMP WaitForNext(DWORD msTimeout, IMediaSample** sample, DWORD_PTR* user) override;
  STDMETHODIMP SyncReadAligned(IMediaSample* sample) override;  // as SyncRead over the sample's range
  // S_OK once all length bytes at position exist (while stopped it waits for the run);
  // VFW_E_WRONG_STATE when the run stops or a flush begins, E_INVALIDARG for bytes gone out of the window or a bad range.
  STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override;  // kLiveLength; the live edge
  STDMETHODIMP BeginFlush() override;  // ends waiting reads, refuses new ones
  STDMETHODIMP EndFlush() override;

 private:
  // Reads [position, position + length) of the run; gives up at deadlineMs on the clock.
  HRESULT ReadLive(LONGLONG position, LONG length, BYTE* buffer, uint64_t deadlineMs);

  DvbSource* source_;
  HANDLE wake_ = nullptr;  // manual reset: set by Wake, reset by the worker before it looks again
  std::atomic<bool> stopping_{false};
  bool pulled_ = false;                // connected to a reader of IAsyncReader
  std::atomic<bool> running_{false};   // reader mode: between Active and Inactive
  std::atomic<bool> flushing_{false};
  std::atomic<uint64_t> stops_{0};     // reader mode: counts Inactive
  std::mutex readLock_;                // one read of the feed at a time
  // Feed bytes from windowStart_, which lie windowHead_ bytes into window_: the
  // dropped front is erased only once it is as large as the window itself, so
  // each byte is moved at most once however small the chunks are.
  std::string window_;
  size_t windowHead_ = 0;
  LONGLONG windowStart_ = 0;
  std::atomic<LONGLONG> edge_{0};      // end of the bytes read from the feed
  struct Pending {
    IMediaSample* sample;
    DWORD_PTR user;
  };
  std::mutex queueLock_;
  std::deque<Pending> queue_;
};

}  // namespace drivers
