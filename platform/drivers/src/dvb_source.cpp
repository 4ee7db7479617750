// "DVB Source": construction, the receiver it stands for, tuning, stream set-up
// and the feed of "Stream 1".
#include "drivers/dvb_source.h"

#include <algorithm>
#include <cstring>

#include "drivers/dvb_filters.h"
#include "drivers/linuxdvb_frontend.h"
#include "drivers/ts_generator.h"
#include "ts_packet.h"
#include "win32/clock.h"

namespace drivers {
namespace {


}  // namespace

DvbSource::DvbSource(LPUNKNOWN outer) : CSource("DVB Source", outer, CLSID_DvbSource) {
  HRESULT hr = S_OK;
  pin_ = new DvbSourceStream(this, &hr);
}

DvbSource::~DvbSource() {
  // The tap's callback goes through ReceiveCard, which takes cardLock_ and not lock_, so a packet
  // arriving now is not held up by this lock.
  std::lock_guard<std::mutex> l(lock_);
  card_.reset();  // before the pin its packets wake
  if (record_) std::fclose(record_);
  record_ = nullptr;
  if (dump_) dump_->SetAttached(false);
}

STDMETHODIMP DvbSource::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // Each interface is a separate base with its own pointer, hence the cast per IID.
  // IID_DvbSourceSelf yields the IDvbSourceControl pointer too, so its user has to cast back from
  // that base.
  if (riid == IID_IDvbSourceControl || riid == IID_DvbSourceSelf) return GetInterface(static_cast<IDvbSourceControl*>(this), ppv);
  if (riid == IID_IDvbSourceLnbSwitch) return GetInterface(static_cast<IDvbSourceLnbSwitch*>(this), ppv);
  if (riid == IID_IDvbSourceTunerSelect) return GetInterface(static_cast<IDvbSourceTunerSelect*>(this), ppv);
  if (riid == IID_IDvbSourcePower) return GetInterface(static_cast<IDvbSourcePower*>(this), ppv);
  if (riid == IID_IDvbSourceStreams) return GetInterface(static_cast<IDvbSourceStreams*>(this), ppv);
  if (riid == IID_IDvbSourceAudio) return GetInterface(static_cast<IDvbSourceAudio*>(this), ppv);
  if (riid == IID_IDvbSourceCi) return GetInterface(static_cast<IDvbSourceCi*>(this), ppv);
  if (riid == IID_IDvbSourcePositioner) return GetInterface(static_cast<IDvbSourcePositioner*>(this), ppv);
  if (riid == IID_IDvbSourceCiData) return GetInterface(static_cast<IDvbSourceCiData*>(this), ppv);
  if (riid == IID_IDvbSourceSubtitle) return GetInterface(static_cast<IDvbSourceSubtitle*>(this), ppv);
  if (riid == IID_IDvbSourceTeletext) return GetInterface(static_cast<IDvbSourceTeletext*>(this), ppv);
  return CSource::NonDelegatingQueryInterface(riid, ppv);
}

// Loads the hardware once and binds a receiver; the caller holds lock_. A failure leaves its text
// in error_ and config_ empty, so the next call tries again.
bool DvbSource::EnsureConfig() {
  if (config_) return true;
  ConfigError err;
  config_ = InstalledHardware(&err);
  if (!config_) {
    error_ = err.Text();
    return false;
  }
  // Until told otherwise the filter stands for the first receiver without a
  // BDA path, else the first receiver.
  int first = config_->receivers.empty() ? -1 : 0;
  // With a BDA receiver at 0 and a plain one at 1 this picks 1; with BDA receivers only it stays
  // at 0, and with none at -1.
  for (size_t i = 0; i < config_->receivers.size(); ++i) {
    if (!config_->receivers[i].bda) {
      first = static_cast<int>(i);
      break;
    }
  }
  BindReceiver(first);
  return true;
}

void DvbSource::BindReceiver(int index) {
  // Binding the same receiver again must not lose its tuning or its feed.
  if (index == receiver_ && state_) return;
  receiver_ = index;
  state_ = ReceiverState::Of(index);
  card_.reset();
  // The highest possible value serves as "none seen", so the first generation the new tap reports
  // counts as a change and the tables are read afresh.
  cardGeneration_ = ~uint64_t{0};
  QueueCard(false);
  tuned_ = false;
  streamGeneration_ = 0;
  stream_.reset();
  StopFeed();
}

const Receiver* DvbSource::CurrentReceiver() { return state_ ? &state_->Config() : nullptr; }

std::optional<Family> DvbSource::CurrentFamily() {
  const Receiver* r = CurrentReceiver();
  if (!r) return std::nullopt;
  const int fe = state_->FrontEnd();
  // The front end in use decides the family; only when its index is out of range is the family
  // derived from the receiver's network kind and device type.
  if (fe >= 0 && fe < static_cast<int>(r->frontEnds.size())) return r->frontEnds[fe].family;
  return FamilyOfDevice(r->networkKind, r->deviceType);
}

bool DvbSource::LockedNow() {
  if (state_ && OnCard()) return frontEndAwake_ && CardLocked();
  if (!state_ || !frontEndAwake_ || !state_->LockedNow()) return false;
  // A motorised dish turned away since the tune no longer sees the carrier.
  const TunedMultiplex t = state_->Tuned();
  const Network* n = config_->FindNetwork(t.networkSection);
  if (n && n->positioner) {
    const std::optional<int> dish = state_->DishPositionNow();
    // Three tenths either way still count as on target: for a network at 192, a dish at 189 to 195
    // passes and one at 188 does not. An unknown dish position counts as no lock.
    if (!dish || std::abs(*dish - n->orbitalPositionTenths) > 3) return false;
  }
  return true;
}

// Brings stream_ in line with what the receiver is tuned to now; the caller holds lock_. It is
// called from the feed as well as from queries, so a new tune is noticed by whichever comes first.
void DvbSource::RefreshStream() {
  if (!state_) return;
  if (OnCard()) {
    RefreshCardStream();
    return;
  }
  const TunedMultiplex t = state_->Tuned();
  if (t.generation == streamGeneration_) return;
  // Noted before the load, so a tune whose file cannot be read is not tried again on each call;
  // only a new generation is.
  streamGeneration_ = t.generation;
  std::shared_ptr<const TunedStream> stream;
  std::string path;
  // Without a lock the pointer stays empty, which drops the stream of the previous tune below.
  if (t.signal.locked && state_->StreamFile(&path, &error_)) stream = LoadStreamFile(path, &error_);
  // If the loader hands back the very object in use, the running feed goes on without a restart.
  if (stream != stream_) {
    stream_ = stream;
    if (feedOn_ && !dumpFeed_) StartFeed();
  }
}

int DvbSource::ReceiverIndex() {
  std::lock_guard<std::mutex> l(lock_);
  EnsureConfig();
  return receiver_;
}

std::string DvbSource::LastError() {
  std::lock_guard<std::mutex> l(lock_);
  return error_;
}

std::shared_ptr<const TunedStream> DvbSource::LockedStream() {
  std::lock_guard<std::mutex> l(lock_);
  RefreshStream();
  // The shared pointer keeps the tables alive for the caller even if a later tune replaces
  // stream_.
  return stream_;
}

std::optional<ParsedService> DvbSource::SetUpService() {
  std::lock_guard<std::mutex> l(lock_);
  RefreshStream();
  return SetUpServiceLocked();
}

// Finds the service being fed; the caller holds lock_. A set service number decides alone.
// Otherwise the first service with the video PID, or with the audio PID among its tracks, is
// taken, so a radio set-up with video PID 0 still finds its service.
std::optional<ParsedService> DvbSource::SetUpServiceLocked() {
  if (!stream_ || !feedOn_ || dumpFeed_) return std::nullopt;
  for (const auto& s : stream_->tables.services) {
    if ((setupService_ && s.serviceId == setupService_) ||
        (!setupService_ && ((videoPid_ && s.videoPid == videoPid_) ||
                            (audioPid_ && std::count(s.audioPids.begin(), s.audioPids.end(), audioPid_))))) {
      // A copy, because the tables are shared and the tracks are about to be reordered.
      ParsedService svc = s;
      // The chosen audio track goes first.
      auto it = std::find(svc.audioPids.begin(), svc.audioPids.end(), static_cast<uint16_t>(audioPid_));
      if (it != svc.audioPids.end() && it != svc.audioPids.begin()) {
        const size_t i = static_cast<size_t>(it - svc.audioPids.begin());
        // PID, stream type and AC-3 flag share an index and must move together: tracks 256, 257,
        // 258 with 258 chosen become 258, 257, 256. The other two lists may be shorter, hence the
        // size checks.
        std::swap(svc.audioPids[0], svc.audioPids[i]);
        if (i < svc.audioStreamTypes.size()) std::swap(svc.audioStreamTypes[0], svc.audioStreamTypes[i]);
        if (i < svc.audioIsAc3.size()) std::vector<bool>::swap(svc.audioIsAc3[0], svc.audioIsAc3[i]);
      }
      return svc;
    }
  }
  return std::nullopt;
}


// Tunes the receiver and waits (on the process clock) for the demodulator's
// lock, as a driver's tune call does before it answers.
STDMETHODIMP_(BOOL) DvbSource::Tune(int frequency, int rate, int polarisation, int toneMode, int switchPort) {
  // Kept outside the locked block because the wait for the lock happens with lock_ released;
  // otherwise each other call on the filter would stall for as long.
  std::shared_ptr<ReceiverState> state;
  TunedMultiplex t;
  {
    std::lock_guard<std::mutex> l(lock_);
    if (!EnsureConfig() || !state_) return FALSE;
    const auto family = CurrentFamily();
    if (!family) return FALSE;
    // Set before the outcome is known, so GetTuning reports the last request even when it found no
    // carrier.
    tuned_ = true;
    tuneFrequency_ = frequency;
    tuneRate_ = rate;
    tunePolarisation_ = polarisation;
    collectStatus_ = sdk::kCollectionFailed;
    collected_.clear();
    state = state_;
    if (*family == Family::Satellite) {
      LnbSetup lnb;
      lnb.power = lnbPower_;
      lnb.toneSelector = toneBurst_ == 2 ? 2 : tone_ > 0 ? 1 : 0;
      if (lnbType_ >= 0) {
        // With 9750 and 10600 the low oscillator is 9750, the high one 10600 and the switch point
        // 9750 + 1950 = 11700. With only one given, say 0 and 10750, both become 10750 and the
        // switch point is 0, as there is nothing to switch between.
        lnb.lnb.lowMHz = lnbLow_ && lnbHigh_ ? std::min(lnbLow_, lnbHigh_) : std::max(lnbLow_, lnbHigh_);
        lnb.lnb.highMHz = std::max(lnbLow_, lnbHigh_);
        lnb.lnb.switchMHz = lnbLow_ && lnbHigh_ && lnbLow_ != lnbHigh_ ? lnb.lnb.lowMHz + 1950 : 0;
      }
      // The tone the switch calls ask for wins over the tone mode of the request.
      lnb.toneMode = tone_ > 0 || toneMode > 0 ? 2 : 0;
      lnb.diseqcPort = switchPort;
      state->SetLnb(lnb);
      // Widened before the multiplication: 12,000,000 times 1000 does not fit in 32 bits.
      t = state->TuneSatellite(int64_t{frequency} * 1000, rate,
                               polarisation >= 1 ? Polarisation::Horizontal : Polarisation::Vertical);
    } else {
      TuneRequest q;
      q.frequencyKHz = frequency;
      // The arguments change meaning with the family: rate is the bandwidth for terrestrial and
      // the symbol rate otherwise, where polarisation carries the QAM value.
      if (*family == Family::Terrestrial) {
        q.bandwidthMHz = rate;
      } else {
        q.symbolRateKsps = rate;
        q.qam = polarisation;
      }
      t = state->Tune(*family, q);
    }
  }
  if (!t.signal.locked) return FALSE;
  const uint64_t now = win32::ClockMs();
  if (t.lockAtMs > now) Sleep(static_cast<DWORD>(t.lockAtMs - now));
  std::lock_guard<std::mutex> l(lock_);
  RefreshStream();
  // Asked again after the wait, since another call may have retuned or turned the dish meanwhile.
  // Success needs both the lock and a stream whose tables were read.
  return LockedNow() && stream_ ? TRUE : FALSE;
}

STDMETHODIMP DvbSource::SetLnb(int lnbType, int lowMHz, int highMHz) {
  std::lock_guard<std::mutex> l(lock_);
  // One oscillator may be zero, meaning a single-band LNB, but not both. The values are only
  // stored here and reach the receiver with the next Tune.
  if (lnbType < 0 || lowMHz < 0 || highMHz < 0 || (lowMHz == 0 && highMHz == 0)) return E_INVALIDARG;
  lnbType_ = lnbType;
  lnbLow_ = lowMHz;
  lnbHigh_ = highMHz;
  return S_OK;
}

STDMETHODIMP DvbSource::GetTuning(int* frequency, int* rate, int* polarisation) {
  if (!frequency || !rate || !polarisation) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  if (!tuned_) return E_FAIL;
  *frequency = tuneFrequency_;
  *rate = tuneRate_;
  *polarisation = tunePolarisation_;
  return S_OK;
}

STDMETHODIMP_(BOOL) DvbSource::GetSignal(BYTE* locked, int* strength, int* quality) {
  if (!locked || !strength || !quality) return FALSE;
  std::lock_guard<std::mutex> l(lock_);
  if (!EnsureConfig() || !state_) return FALSE;
  if (OnCard()) {
    // A card is asked for its real figures; a sleeping or absent front end reads as the default
    // signal. The call still succeeds then, as FALSE is kept for null pointers and for having no
    // receiver.
    auto fe = ReceiverCard(state_->Config(), state_->FrontEnd());
    const DvbSignal s = fe && frontEndAwake_ ? fe->Signal() : DvbSignal{};
    *locked = s.locked ? 1 : 0;
    *strength = s.strength;
    *quality = s.quality;
    return TRUE;
  }
  const bool on = LockedNow();
  *locked = on ? 1 : 0;
  *strength = frontEndAwake_ ? state_->StrengthNow() : 0;
  *quality = on ? state_->QualityNow() : 0;
  return TRUE;
}

STDMETHODIMP DvbSource::SetStream(int mode, int videoPid, int audioPid, BYTE ciService, int serviceId, int pmtPid,
                                  int r1, int r2) {
  (void)pmtPid;
  {
    std::lock_guard<std::mutex> l(lock_);
    // All arguments zero means stop. pmtPid, r1 and r2 have no other use than in this test.
    if (!mode && !videoPid && !audioPid && !ciService && !serviceId && !pmtPid && !r1 && !r2) {
      // The module is told before setupService_ is cleared below, since that number picks the
      // service to deselect.
      if (ciService_ && stream_) {
        for (const auto& s : stream_->tables.services)
          if (s.serviceId == setupService_) QueueCaPmt(s, 4);  // not selected
      }
      feedOn_ = false;
      setupService_ = videoPid_ = audioPid_ = 0;
      ciService_ = false;
      descramblePids_.clear();
      QueueCard(false);
      StopFeed();
    } else {
      feedOn_ = true;
      // Mode 0 with both PIDs at 1 and no service is the request for the dump filter's data
      // instead of a service.
      dumpFeed_ = mode == 0 && videoPid == 1 && audioPid == 1 && !serviceId;
      // A card's service starts with the packets that come from now on.
      QueueCard(OnCard() && !dumpFeed_);
      setupService_ = serviceId;
      videoPid_ = videoPid;
      audioPid_ = audioPid;
      *audioChoice_ = 0;
      ciService_ = ciService != 0;
      descramblePids_.clear();
      descrambleSystem_ = 0;
      if (stream_ && !dumpFeed_) {
        for (const auto& s : stream_->tables.services) {
          const bool match = serviceId ? s.serviceId == serviceId : (videoPid && s.videoPid == videoPid);
          if (!match) continue;
          // A set-up by video PID alone is pinned to its service number, so later lookups go by
          // the service.
          if (!setupService_) setupService_ = s.serviceId;
          const CiModuleState ci = state_ ? state_->Ci() : CiModuleState{};
          if (ciService_ && ci.inserted && ci.script) {
            QueueCaPmt(s, 3);  // ok_descrambling
            // The first of the service's CA systems that the card opens is used: for a service
            // listing A and B and a card with B, it is B. If none fits, descramblePids_ stays
            // empty and the packets pass unchanged.
            for (uint16_t sys : s.caSystemIds) {
              // Only the CA systems the module's card opens.
              if (std::find(ci.script->caSystems.begin(), ci.script->caSystems.end(), sys) == ci.script->caSystems.end())
                continue;
              descrambleSystem_ = sys;
              descramblePids_ = s.audioPids;
              if (s.videoPid) descramblePids_.push_back(s.videoPid);
              break;
            }
          }
        }
      }
      StartFeed();
    }
  }
  // Needed because the worker may be waiting without limit, and done after lock_ is released
  // because NextChunk takes it as soon as the worker wakes.
  WakePin();
  return S_OK;
}

// Builds the feed from the current set-up; the caller holds lock_. Only a stream from a file gets
// a loop_, as a card brings its own packets, but both get a mux_. Dropping muxOut_ and recordMux_
// keeps bytes of the previous service out of the new one.
void DvbSource::StartFeed() {
  const bool card = OnCard();
  loop_ = stream_ && !dumpFeed_ && !card ? std::make_unique<StreamLoop>(stream_) : nullptr;
  feedStartNs_ = win32::ClockNs();
  mux_.reset();
  muxOut_.clear();
  recordMux_.reset();
  if (!loop_ && !(card && stream_ && !dumpFeed_)) return;
  // "Stream 1" carries the set-up service as a program stream; set-up PIDs
  // that name no service of the multiplex are taken as they are.
  if (std::optional<ParsedService> svc = SetUpServiceLocked()) {
    mux_ = std::make_unique<ProgramStreamMux>(ServiceTracks(*svc, true, audioPid_));
  } else {
    ProgramTracks t;
    t.videoPid = videoPid_;
    t.audioPid = audioPid_;
    // The clock is taken from the video PID, or from the audio PID when there is no video.
    t.pcrPid = videoPid_ ? videoPid_ : audioPid_;
    mux_ = std::make_unique<ProgramStreamMux>(t);
  }
}

// Leaves feedOn_ and the chosen PIDs alone, so RefreshStream can start the feed again once a
// stream is there.
void DvbSource::StopFeed() {
  loop_.reset();
  mux_.reset();
  muxOut_.clear();
  recordMux_.reset();
}

bool DvbSource::RadioFeed() {
  std::lock_guard<std::mutex> l(lock_);
  RefreshStream();
  return mux_ && !mux_->Tracks().videoPid && mux_->Tracks().audioPid;
}

void DvbSource::RestartPacing() {
  // The byte at the feed's position is due now; later ones follow at the stream's rate.
  feedStartNs_ = win32::ClockNs();
  // Moves the start back by the playing time already delivered: at byte 1,000,000 and 4,000,000
  // bytes a second it lies 250 ms in the past, which makes that byte due exactly now.
  if (loop_ && stream_ && stream_->bytesPerSecond > 0)
    feedStartNs_ -= static_cast<int64_t>(static_cast<double>(loop_->Position()) * 1e9 / stream_->bytesPerSecond);
}

// Leaving the stopped state starts the pin's worker, so the pacing restarts
// there already, and again when the run itself starts.
STDMETHODIMP DvbSource::Pause() {
  {
    std::lock_guard<std::mutex> l(lock_);
    RestartPacing();
  }
  // Called with lock_ released, because the worker it starts calls NextChunk, which needs the
  // lock.
  return CSource::Pause();
}

STDMETHODIMP DvbSource::Run(REFERENCE_TIME start) {
  {
    std::lock_guard<std::mutex> l(lock_);
    RestartPacing();
  }
  HRESULT hr = CSource::Run(start);
  WakePin();
  return hr;
}

void DvbSource::WakePin() {
  if (pin_) pin_->Wake();
}

// Fills out with up to size bytes. A return of 0 comes with the time to wait in waitMs; INFINITE
// means that only WakePin brings the worker back.
size_t DvbSource::NextChunk(uint8_t* out, size_t size, DWORD* waitMs) {
  std::lock_guard<std::mutex> l(lock_);
  *waitMs = 0;
  if (feedOn_ && !dumpFeed_) RefreshStream();
  if (!feedOn_) {
    *waitMs = INFINITE;
    return 0;
  }
  if (dumpFeed_) {
    const size_t n = dump_ ? dump_->Take(out, size) : 0;
    if (n == 0) *waitMs = 20;
    if (record_ && n) std::fwrite(out, 1, n, record_);
    return n;
  }
  if (OnCard()) return NextCardChunk(out, size, waitMs);
  if (!loop_ || !mux_) {
    *waitMs = INFINITE;
    return 0;
  }
  // A live tuner gives each byte at its time: the transport stream is taken as
  // it becomes due, and what it completes of the service goes out.
  const double rate = stream_->bytesPerSecond;
  // Whole packets only, and at least one: a size of 1000 reads 940 bytes at a time, a size of 100
  // reads 188.
  std::vector<uint8_t> ts(std::max<size_t>(size / 188, 1) * 188);
  while (muxOut_.size() < size) {
    const int64_t due = feedStartNs_ + static_cast<int64_t>(static_cast<double>(loop_->Position()) * 1e9 / rate);
    const int64_t now = win32::ClockNs();
    if (now < due) {
      // Rounded up to whole milliseconds, so 1 ns gives 1 and not 0, which would make the worker
      // spin. If some output is ready it is returned at once instead.
      if (muxOut_.empty()) *waitMs = static_cast<DWORD>((due - now + 999999) / 1000000);
      break;
    }
    const size_t n = loop_->Read(ts.data(), ts.size());
    if (!n) break;
    if (!descramblePids_.empty()) {
      for (size_t i = 0; i + 188 <= n; i += 188) {
        // The PID is 13 bits over two bytes, with flags in the top three: 0x41 0x00 gives 256.
        const int pid = ((ts[i + 1] & 0x1F) << 8) | ts[i + 2];
        if (std::find(descramblePids_.begin(), descramblePids_.end(), pid) != descramblePids_.end())
          DescrambleTsPacket(ts.data() + i, descrambleSystem_);
      }
    }
    // After descrambling and before the mux, so the recording gets clear packets and can choose
    // its own tracks.
    if (record_) RecordChunk(ts.data(), n);
    mux_->Push(ts.data(), n, &muxOut_);
  }
  const size_t n = std::min(size, muxOut_.size());
  std::memcpy(out, muxOut_.data(), n);
  // What did not fit stays in muxOut_ for the next call.
  muxOut_.erase(0, n);
  return n;
}

// A service recording is the program stream of the set-up service, as
// "Stream 1" gives it: its video unless it is a radio recording, and the
// audio track named, else the one playing. The whole multiplex, when asked
// for or when no service is set up, stays a transport stream.
void DvbSource::RecordChunk(const uint8_t* data, size_t n) {
  // Built with the first chunk that finds a service. StartFeed and StopFeed drop it, so a new
  // set-up records with its own tracks. The callers check record_ beforehand.
  if (!recordWhole_ && !recordMux_) {
    if (std::optional<ParsedService> svc = SetUpServiceLocked()) {
      // With tracks 256 and 257, a request for 257 records 257, while one for 300 falls back to
      // the first track, which SetUpServiceLocked has made the chosen one.
      const bool named = recordAudioPid_ > 0 &&
                         std::count(svc->audioPids.begin(), svc->audioPids.end(), recordAudioPid_) > 0;
      recordMux_ = std::make_unique<ProgramStreamMux>(
          ServiceTracks(*svc, recordTv_, named ? recordAudioPid_ : svc->audioPids.empty() ? 0 : svc->audioPids[0]));
    }
  }
  if (!recordMux_ || recordWhole_) {
    std::fwrite(data, 1, n, record_);
    return;
  }
  std::string out;
  recordMux_->Push(data, n, &out);
  std::fwrite(out.data(), 1, out.size(), record_);
}

}  // namespace drivers
