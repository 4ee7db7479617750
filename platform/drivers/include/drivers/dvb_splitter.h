// "DVB Splitter": takes a program stream (what "DVB Source", the time-shift
// and the receive filter deliver) or a transport stream on "Input" and
// delivers the video and audio elementary streams of one service on "Video"
// and "Audio", with sample times from the PES time stamps. The service is the
// one "DVB Source" of the same graph has set up; without a source, the first
// of the PAT or the streams of the program stream map. Bare video between
// the packets of a program stream (trick play's I-frames) goes to "Video".
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/dvb_subtitles.h"
#include "drivers/sdk_source.h"
#include "dshow/iopins.h"
#include "dshow/pullpin.h"

namespace drivers {

// Elementary-stream subtypes the splitter offers beside the media graph's own.
DEFINE_GUID(kSubtypeH264, 0x34363248, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
DEFINE_GUID(kSubtypeMpeg1Audio, 0x00000050, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
DEFINE_GUID(kSubtypeAc3, 0xE06D802C, 0xDB46, 0x11CF, 0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA);

class DvbSplitter;

// "Video" or "Audio": one elementary stream.
class SplitterOutput final : public CBaseOutputPin {
 public:
  SplitterOutput(DvbSplitter* splitter, CCritSec* lock, HRESULT* phr, LPCWSTR name, bool video);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  void SetSubtype(const GUID& subtype) { subtype_ = subtype; }
  // The format block offered with the type (FORMAT_MPEG2Video / FORMAT_WaveFormatEx).
  void SetFormat(const CMediaType& format) { format_ = format; }
  const GUID& Subtype() const { return subtype_; }
  // Delivers one elementary-stream unit in as many samples as it needs.
  HRESULT DeliverUnit(const uint8_t* data, size_t size, REFERENCE_TIME* start, bool sync);

 private:
  bool video_;
  GUID subtype_;
  CMediaType format_;
};

// "Input": pulls the transport stream from an upstream IAsyncReader pin
// (VFW_E_NO_TRANSPORT without one) on a thread of its own while active.
class SplitterInput final : public CBasePin {
 public:
  SplitterInput(DvbSplitter* splitter, CCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;    // nothing: the filter starts the pulling
  HRESULT StartPulling();       // from byte 0, once the outputs are active
  HRESULT Inactive() override;  // flushes the reader and joins the puller
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

 private:
  class Puller final : public CPullPin {
   public:
    explicit Puller(SplitterInput* pin) : pin_(pin) {}
    HRESULT DecideAllocator(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    void OnError(HRESULT) override {}  // a stopped or flushed reader: the next run pulls again
    // A reader that waited in vain for data (a gap in the signal) is asked
    // again: the graph goes on when the data does.
    bool RetryRead(HRESULT hr) override { return hr == VFW_E_TIMEOUT; }
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

   private:
    SplitterInput* pin_;
  };

  DvbSplitter* splitter_;
  Puller puller_{this};
};

class DvbSplitter final : public CBaseFilter,
                          public ISplitterVideo,
                          public ISplitterInfo,
                          public ISplitterSubtitle,
                          public ISplitterRate,
                          public ITsStreamMode {
 public:
  explicit DvbSplitter(LPUNKNOWN outer);
  ~DvbSplitter() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  STDMETHODIMP Pause() override;

  // ISplitterVideo
  STDMETHODIMP EnableVideo(int on) override;
  // ISplitterInfo
  STDMETHODIMP SetStreamValue(LONG value) override;
  // ITsStreamMode
  STDMETHODIMP SetStreamMode(LONG mode) override;
  LONG StreamValue() const { return streamValue_.load(); }  // the last value of slot 3
  STDMETHODIMP GetVideoInfo(int* width, int* height, int* aspect) override;
  STDMETHODIMP GetAudioInfo(BYTE* info) override;
  STDMETHODIMP GetAspectRatio(int* aspect) override;
  STDMETHODIMP GetStreamInfo(BYTE* info) override;
  STDMETHODIMP SetTimingValue(int value) override;
  // ISplitterSubtitle
  STDMETHODIMP SetCallback(SubtitleCallback callback) override;
  STDMETHODIMP GetCallback(SubtitleCallback* callback) override;
  STDMETHODIMP SetSubtitlePid(BYTE* data, int value) override;
  STDMETHODIMP GetSubtitleInfo(BYTE* info) override;
  STDMETHODIMP SelectSubtitle(int pid, int page) override;
  STDMETHODIMP SelectStream(int kind, BYTE* data) override;
  STDMETHODIMP EnableOutput(int on) override;
  // ISplitterRate
  STDMETHODIMP SetSpeed(int factor) override;
  STDMETHODIMP_(int) GetRate() override;

  // Input side (the input pin's streaming thread).
  void ChooseService();                          // at connection
  HRESULT Demultiplex(const uint8_t* data, size_t size);  // then the subtitle callback for completed pages
  void EndOfInput();
  void Flush();

 private:
  struct Pes {
    std::vector<uint8_t> data;
    bool open = false;
  };
  // One elementary-stream unit waiting to be delivered: the PES packet and where its payload starts.
  struct Unit {
    SplitterOutput* pin;
    std::vector<uint8_t> pes;
    size_t offset;
    REFERENCE_TIME start;
    bool timed;
    bool sync;
  };
  HRESULT DemultiplexLocked(const uint8_t* data, size_t size);
  HRESULT DeliverPending();  // streaming_ held, state_ not: the units FinishPes queued
  void ParsePsi(int pid, const uint8_t* packet);
  HRESULT FinishPes(int pid);
  HRESULT DeliverPes(Pes* pes, const std::vector<uint8_t>& data);  // a whole PES packet of that stream
  enum class InputKind { kUnknown, kTransport, kProgram };
  static InputKind SniffInput(const uint8_t* data, size_t size);
  HRESULT DemultiplexProgram(const uint8_t* data, size_t size);  // state_ held
  HRESULT ProgramPacket(const uint8_t* packet, size_t size);     // state_ held
  void ProgramStreamMap(const uint8_t* packet, size_t size);     // state_ held
  void NoteVideo(const uint8_t* es, size_t size);
  void NoteAudio(const uint8_t* es, size_t size);
  int ActiveSubtitlePid() const;
  void FollowAudioChoice();  // state_ held: the audio PID the source was told to play  // state_ held: the chosen PID, else the service's first (0 when off)
  void ResetSubtitleDecoder();    // state_ held: a decoder for the active PID
  void AddSubtitleStream(const sdk::SubtitleStreamEntry& entry);  // state_ held

  CCritSec lock_;
  std::mutex streaming_;  // the input's streaming thread: parsing and delivery in order
  std::mutex state_;      // what the interfaces read; never held while delivering
  SplitterInput* input_ = nullptr;
  SplitterOutput* video_ = nullptr;
  SplitterOutput* audio_ = nullptr;
  // The service demultiplexed.
  bool fixedService_ = false;  // chosen through the source: PAT/PMT do not change it
  int serviceId_ = 0, pmtPid_ = -1, videoPid_ = 0, audioPid_ = 0, pcrPid_ = 0, subtitlePid_ = 0;
  int videoType_ = 0, audioType_ = 0;
  std::vector<int> serviceSubtitlePids_;
  std::vector<sdk::SubtitleStreamEntry> subtitleStreams_;  // the service's, in PMT order
  bool subtitlesOff_ = false;                              // SetSubtitlePid(null, 0)
  std::shared_ptr<std::atomic<int>> sourceSubtitleChoice_;  // the source's IDvbSourceSubtitle choice
  std::shared_ptr<std::atomic<int>> sourceAudioChoice_;     // the source's IDvbSourceAudio choice
  std::vector<std::pair<int, int>> serviceAudio_;           // the service's audio PIDs and stream types
  SubtitleDecoder subtitleDecoder_;
  std::map<const sdk::SubtitlePage*, std::shared_ptr<const DecodedSubtitlePage>> handedOut_;
  std::vector<std::vector<uint8_t>> pendingCallbacks_;     // PES packets of completed pages
  std::vector<Unit> pendingUnits_;                         // parsed, not yet delivered

  Pes videoPes_, audioPes_, subtitlePes_;
  InputKind inputKind_ = InputKind::kUnknown;  // told by the first bytes after a connection
  std::vector<uint8_t> program_;                // program-stream bytes not yet whole packets
  int64_t firstPts_ = -1;
  // The graph's clock and start of the run: a live stream's first time stamp
  // is the stream time it arrives at, so the renderers present it then.
  IReferenceClock* clock_ = nullptr;
  REFERENCE_TIME runStart_ = 0;
  REFERENCE_TIME timeBase_ = 0;
  // Stream facts.
  int width_ = 0, height_ = 0, aspect_ = 0;
  sdk::AudioInfo audioInfo_{sdk::kAudioNone, 0, 0, 0, 0, 0};
  int64_t packets_ = 0, bytesVideo_ = 0, bytesAudio_ = 0;
  // Controls.
  std::atomic<bool> videoOn_{true};
  std::atomic<bool> subtitlesOn_{true};
  std::atomic<int> speed_{0};
  std::atomic<int> timingMs_{0};
  std::atomic<LONG> streamValue_{0};
  std::atomic<bool> recording_{false};  // stream mode 1
  SubtitleCallback callback_ = nullptr;
};

HRESULT CreateDvbSplitter(LPUNKNOWN outer, REFIID riid, void** ppv);

}  // namespace drivers
