// "DVB Source": LNB switch, front ends, power, stream choice, audio, CI,
// positioner, the dump binding, subtitles and teletext.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "drivers/dvb_source.h"
#include "drivers/sdk_usals.h"
#include "dvb_preview.h"
#include "win32/stdio_file.h"

namespace drivers {

// --- LNB switch ---

STDMETHODIMP DvbSource::GetLnbSwitch(int* tone, int* toneBurst) {
  if (!tone || !toneBurst) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  *tone = tone_;
  *toneBurst = toneBurst_;
  return S_OK;
}

STDMETHODIMP DvbSource::SetTone(int tone) {
  // Only the stored value changes here. Positive input counts as on, and zero or negative input as
  // off, so GetLnbSwitch reports 0 or 1: SetTone(5) reads back as 1.
  std::lock_guard<std::mutex> l(lock_);
  tone_ = tone > 0 ? 1 : 0;
  return S_OK;
}

STDMETHODIMP DvbSource::SetToneBurst(int toneBurst) {
  // The range is checked before the lock, so a refused value leaves the previous tone burst in
  // place.
  if (toneBurst < 0 || toneBurst > 2) return E_INVALIDARG;
  std::lock_guard<std::mutex> l(lock_);
  toneBurst_ = toneBurst;
  return S_OK;
}

// --- Front ends ---

STDMETHODIMP DvbSource::SetLnbPower(int on) {
  std::lock_guard<std::mutex> l(lock_);
  // The wish is kept even when no configuration can be loaded, and the call still succeeds.
  lnbPower_ = on != 0;
  // The receiver's LNB follows at once, not only at the next tune.
  if (EnsureConfig() && state_) {
    // Read, change one field and write back, so the other LNB settings of the receiver survive.
    LnbSetup lnb = state_->Lnb();
    lnb.power = lnbPower_;
    state_->SetLnb(lnb);
  }
  return S_OK;
}

STDMETHODIMP DvbSource::GetFrontEndCount(int* count) {
  if (!count) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  *count = 0;
  // The count is already zero at this point, so a caller that ignores the error sees no front
  // ends. A loaded configuration without a current receiver also gives zero, but with S_OK.
  if (!EnsureConfig()) return E_FAIL;
  const Receiver* r = CurrentReceiver();
  *count = r ? static_cast<int>(r->frontEnds.size()) : 0;
  return S_OK;
}

STDMETHODIMP DvbSource::GetFrontEndKind(int index, int* networkKind) {
  if (!networkKind) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  *networkKind = 0;
  if (!EnsureConfig()) return E_FAIL;
  const Receiver* r = CurrentReceiver();
  // Front ends are numbered from 1 for callers and from 0 in the vector. With two front ends, 1
  // and 2 are accepted and read entries 0 and 1, while 0 and 3 are refused.
  if (!r || index < 1 || index > static_cast<int>(r->frontEnds.size())) return E_INVALIDARG;
  *networkKind = r->frontEnds[index - 1].networkKind;
  return S_OK;
}

STDMETHODIMP DvbSource::GetCurrentFrontEnd(int* index) {
  if (!index) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  *index = EnsureConfig() && state_ ? state_->FrontEnd() + 1 : 0;
  // Zero can stand for "no front end" because the state's first one, 0, is reported as 1.
  return *index ? S_OK : E_FAIL;
}

STDMETHODIMP DvbSource::SelectFrontEnd(int index) {
  std::lock_guard<std::mutex> l(lock_);
  if (!EnsureConfig()) return E_FAIL;
  const Receiver* r = CurrentReceiver();
  if (!r || index < 1 || index > static_cast<int>(r->frontEnds.size())) return E_INVALIDARG;
  // Selecting the front end already in use keeps the tuning and the collected services. Only a
  // real change discards them, because they were obtained through the previous front end.
  if (index - 1 != state_->FrontEnd()) {
    state_->SelectFrontEnd(index - 1);
    tuned_ = false;
    collected_.clear();
    collectStatus_ = sdk::kCollectionFailed;
  }
  return S_OK;
}

// --- Power ---

STDMETHODIMP DvbSource::ResetDemodulator() {
  std::lock_guard<std::mutex> l(lock_);
  // Only results held in memory are dropped; tuned_ stays as it is. GetServiceCollection reports
  // failure and a count of zero until a new collection is started.
  collected_.clear();
  collectStatus_ = sdk::kCollectionFailed;
  epg_.clear();
  return S_OK;
}

STDMETHODIMP DvbSource::GetPower(int* on) {
  if (!on) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  *on = EnsureConfig() && state_ && state_->TunerPower() ? 1 : 0;
  return S_OK;
}

STDMETHODIMP DvbSource::WakeFrontEnd() {
  std::lock_guard<std::mutex> l(lock_);
  if (!EnsureConfig() || !state_) return E_FAIL;
  // This flag is separate from the tuner power. SetPower does not touch it, so switching power on
  // there is not enough for GetFrontEndReady, which wants both power and this flag.
  frontEndAwake_ = true;
  state_->SetTunerPower(true);
  return S_OK;
}

STDMETHODIMP DvbSource::GetFrontEndReady(int* ready) {
  if (!ready) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  *ready = EnsureConfig() && state_ && state_->TunerPower() && frontEndAwake_ ? 1 : 0;
  return S_OK;
}

STDMETHODIMP DvbSource::SetPower(int on) {
  std::lock_guard<std::mutex> l(lock_);
  if (!EnsureConfig() || !state_) return E_FAIL;
  state_->SetTunerPower(on != 0);
  return S_OK;
}

// --- Streams ---

STDMETHODIMP DvbSource::SelectStream(int kind, BYTE* data) {
  if (!data) return E_POINTER;
  if (kind != sdk::kStreamSubtitle && kind != sdk::kStreamTeletextSubtitle) return E_INVALIDARG;
  // The service comes back by value, so its fields can be read below without holding lock_.
  std::optional<ParsedService> svc = SetUpService();
  if (!svc) return E_FAIL;
  auto language = [](char* out, const std::string& text) {
    // Clearing all four bytes first keeps the code terminated whatever its length: "deu" becomes
    // d, e, u, 0, a two-letter text gets two zeros, and longer text is cut to three letters.
    std::memset(out, 0, 4);
    std::memcpy(out, text.data(), std::min<size_t>(3, text.size()));
  };
  if (kind == sdk::kStreamSubtitle) {
    sdk::SubtitleStreamTable table{};
    // A service without a subtitle PID is no error: the caller gets a zeroed table with count 0.
    // The whole table is copied either way, so the buffer must have room for its full size.
    if (svc->subtitlePid) {
      sdk::SubtitleStreamEntry& e = table.entries[0];
      language(e.language, svc->subtitleLanguage);
      e.pageId = svc->subtitlePageId;
      e.pid = svc->subtitlePid;
      e.ancillaryPageId = svc->subtitleAncillaryId;
      e.type = svc->subtitleType;
      table.count = 1;
    }
    std::memcpy(data, &table, sizeof table);
    return S_OK;
  }
  sdk::TeletextSubtitleTable table{};
  for (const auto& [page, lang] : svc->teletextSubtitlePages) {
    // The loop fills at most five entries, so further pages of the service are left out in the
    // order the service lists them.
    if (table.count == 5) break;
    table.pages[table.count] = page;
    language(table.languages[table.count], lang);
    ++table.count;
  }
  std::memcpy(data, &table, sizeof table);
  return S_OK;
}

STDMETHODIMP DvbSource::SetStreamOption(int option) {
  std::lock_guard<std::mutex> l(lock_);
  streamOption_ = option;
  return S_OK;
}

STDMETHODIMP DvbSource::ResetScanStreams() {
  std::lock_guard<std::mutex> l(lock_);
  // With the filter off, the next collection also keeps services that have neither video nor
  // audio.
  scanTvRadioOnly_ = false;
  return S_OK;
}

STDMETHODIMP DvbSource::SetStreamPids(BYTE* serviceBlock, LPCSTR pictureBase, int n) {
  if (!serviceBlock || !pictureBase || !*pictureBase) return E_POINTER;
  int32_t serviceId = 0;
  // Copying avoids reading an integer through a byte pointer that may not be aligned. The lookup
  // below uses the low 16 bits, so 0x00010005 finds service 5.
  std::memcpy(&serviceId, serviceBlock, sizeof serviceId);  // serviceKey1
  // The shared pointer keeps the stream's bytes alive during decoding, so lock_ need not be held
  // through the slow picture and file work.
  std::shared_ptr<const TunedStream> stream = LockedStream();
  {
    std::lock_guard<std::mutex> l(lock_);
    // Readiness is withdrawn before anything can fail. After an error, GetStreamPids therefore
    // shows this number as not ready instead of an older picture's success.
    previewReady_ = false;
    previewNumber_ = n;
  }
  const ParsedService* svc = stream ? stream->tables.FindService(static_cast<uint16_t>(serviceId)) : nullptr;
  if (!svc || !svc->videoPid) return E_INVALIDARG;
  std::vector<uint8_t> bmp;
  std::string error;
  if (!DecodeFirstPicture(stream->bytes, svc->videoPid, svc->videoStreamType, &bmp, &error)) return E_FAIL;
  // The number is appended directly to the base, so base "pic" with n 3 gives "pic3.bmp".
  const std::string name = std::string(pictureBase) + std::to_string(n) + ".bmp";
  FILE* f = win32::OpenStdio(name.c_str(), "wb");
  if (!f) return E_FAIL;
  const bool written = std::fwrite(bmp.data(), 1, bmp.size(), f) == bmp.size();
  // Closing can fail while buffered data is flushed, so its result counts as much as that of the
  // write.
  if (std::fclose(f) != 0 || !written) return E_FAIL;
  std::lock_guard<std::mutex> l(lock_);
  // Another call may have set a different number while this one was decoding without the lock. The
  // flag becomes true only if the finished picture is still the one asked for.
  previewReady_ = previewNumber_ == n;
  return S_OK;
}

STDMETHODIMP DvbSource::ResetStreamSelection() {
  std::optional<ParsedService> svc = SetUpService();
  std::lock_guard<std::mutex> l(lock_);
  previewReady_ = false;
  // Without a service or an audio track the current audio PID stays, and the call still succeeds.
  if (svc && !svc->audioPids.empty()) {
    // The service's own first track: SetUpService reorders by the chosen one.
    for (const auto& s : stream_->tables.services)
      if (s.serviceId == svc->serviceId && !s.audioPids.empty()) audioPid_ = s.audioPids[0];
  }
  return S_OK;
}

STDMETHODIMP DvbSource::GetStreamPids(int* ready, int* n) {
  if (!ready || !n) return E_POINTER;
  // Both values are read under one lock, so the flag belongs to the number returned with it. They
  // are the picture state left by SetStreamPids.
  std::lock_guard<std::mutex> l(lock_);
  *ready = previewReady_ ? 1 : 0;
  *n = previewNumber_;
  return S_OK;
}

STDMETHODIMP DvbSource::SetScanOption(int option, int value) {
  if (option != 1) return E_INVALIDARG;
  std::lock_guard<std::mutex> l(lock_);
  scanTvRadioOnly_ = value != 0;
  return S_OK;
}

STDMETHODIMP DvbSource::SetAudioChannel(int pid) {
  std::optional<ParsedService> svc = SetUpService();
  if (!svc) return E_FAIL;
  // Only a PID the service really carries is accepted. The check for positive values also keeps
  // out a zero entry in the list.
  if (pid <= 0 || !std::count(svc->audioPids.begin(), svc->audioPids.end(), pid)) return E_INVALIDARG;
  std::lock_guard<std::mutex> l(lock_);
  audioPid_ = pid;
  *audioChoice_ = pid;
  // A multiplexer that is already running is switched in place; without one, the stored choice is
  // all that changes.
  if (mux_) {
    // The position of the PID selects its AC-3 flag in the parallel list. That list may be
    // shorter, and a track without an entry is treated as not AC-3.
    const size_t i = static_cast<size_t>(std::find(svc->audioPids.begin(), svc->audioPids.end(), pid) - svc->audioPids.begin());
    mux_->SetAudio(pid, i < svc->audioIsAc3.size() && svc->audioIsAc3[i]);
  }
  return S_OK;
}

// --- CI: the receiver's module, which the command channel drives too ---

STDMETHODIMP DvbSource::GetCiStatus(int* status, int* menuState) {
  if (!status || !menuState) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  // Without a receiver state the call still succeeds and reports no slot and an idle menu, so a
  // caller can poll it at any time.
  const bool known = EnsureConfig() && state_;
  *status = static_cast<int>(known ? state_->CiStatus() : kxsdk::kCiNoSlot);
  *menuState = static_cast<int>(known ? state_->CiMenuState() : kxsdk::kCiMenuIdle);
  return S_OK;
}

STDMETHODIMP DvbSource::GetCiInfo(BYTE* info) {
  if (!info) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  // The record starts zeroed and is copied even on failure, so the caller does not keep stale
  // bytes.
  sdk::CiInfo ci{};
  const bool ok = EnsureConfig() && state_ && state_->CiInfo(&ci);
  std::memcpy(info, &ci, sizeof(ci));
  return ok ? S_OK : E_FAIL;
}

STDMETHODIMP DvbSource::EnterMenu() {
  std::lock_guard<std::mutex> l(lock_);
  return EnsureConfig() && state_ && state_->EnterCiMenu() ? S_OK : E_FAIL;
}

STDMETHODIMP DvbSource::GetMenu(BYTE* record, int* value) {
  if (!record || !value) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  sdk::CiMenuBlock block{};
  const bool ok = EnsureConfig() && state_ && state_->ReadCiMenu(&block);
  // The record travels as 1680 bytes and the block's extra field separately through value.
  // SendMenuAnswer puts the two together again in the same way.
  std::memcpy(record, &block, 1680);
  *value = static_cast<int>(block.extra);
  // S_FALSE covers both a failed read and a menu with nothing to show, so a polling caller need
  // not treat either as an error.
  return ok && block.kind != kxsdk::kCiShowNothing ? S_OK : S_FALSE;
}

STDMETHODIMP DvbSource::SendMenuAnswer(BYTE* record, int value) {
  if (!record) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  if (!EnsureConfig() || !state_) return E_FAIL;
  sdk::CiMenuBlock block{};
  std::memcpy(&block, record, 1680);
  block.extra = static_cast<uint32_t>(value);
  if (!state_->AnswerCiMenu(&block)) return E_FAIL;
  // AnswerCiMenu gets a pointer it can write through, so the block is handed back to the caller
  // after it succeeds. On failure the caller's record stays untouched.
  std::memcpy(record, &block, 1680);
  return S_OK;
}

STDMETHODIMP DvbSource::CloseMenu() {
  std::lock_guard<std::mutex> l(lock_);
  return EnsureConfig() && state_ && state_->CloseCiMenu() ? S_OK : E_FAIL;
}

// --- Positioner ---

// Each command goes to the dish as its DiSEqC 1.2 message.
HRESULT DvbSource::SendDish(std::vector<uint8_t> message) {
  // The lock is taken here and is not recursive, so callers must not hold lock_ when they send.
  std::lock_guard<std::mutex> l(lock_);
  if (!EnsureConfig() || !state_) return E_FAIL;
  return state_->SendDiseqc(message.data(), message.size()) ? S_OK : E_FAIL;
}

// The count is cut to one byte for the message: 3 is sent as 0x03, -1 as 0xFF, and 256 wraps to
// 0x00.
STDMETHODIMP DvbSource::DriveEast(int steps) { return SendDish({0xE0, 0x31, 0x68, static_cast<uint8_t>(steps)}); }
STDMETHODIMP DvbSource::DriveWest(int steps) { return SendDish({0xE0, 0x31, 0x69, static_cast<uint8_t>(steps)}); }
STDMETHODIMP DvbSource::Halt() { return SendDish({0xE0, 0x31, 0x60}); }
STDMETHODIMP DvbSource::SetEastLimit() { return SendDish({0xE0, 0x31, 0x66}); }
STDMETHODIMP DvbSource::SetWestLimit() { return SendDish({0xE0, 0x31, 0x67}); }
STDMETHODIMP DvbSource::DisableLimits() { return SendDish({0xE0, 0x31, 0x63}); }
// The zero position is slot 0 of the ordinary store command, so StorePosition(0) sends the same
// bytes.
STDMETHODIMP DvbSource::StoreZero() { return SendDish({0xE0, 0x31, 0x6A, 0x00}); }
// Unlike GotoPosition, this goes out without checking that slot 0 was stored.
STDMETHODIMP DvbSource::GotoZero() { return SendDish({0xE0, 0x31, 0x6B, 0x00}); }
STDMETHODIMP DvbSource::StorePosition(int slot) { return SendDish({0xE0, 0x31, 0x6A, static_cast<uint8_t>(slot)}); }

STDMETHODIMP DvbSource::GotoPosition(int slot) {
  {
    // The inner scope releases lock_ before SendDish takes it again; holding it across that call
    // would deadlock.
    std::lock_guard<std::mutex> l(lock_);
    if (!EnsureConfig() || !state_) return E_FAIL;
    // A slot that holds no stored position is refused. The mask matches the cast in the message
    // below, so the check and the command mean the same slot: 257 tests and drives to slot 1.
    if (!state_->Dish().stored[slot & 0xFF]) return E_INVALIDARG;
  }
  return SendDish({0xE0, 0x31, 0x6B, static_cast<uint8_t>(slot)});
}

STDMETHODIMP DvbSource::GotoAngle(double satelliteTenths, double siteLongitude, double siteLatitude, double* angle,
                                  double* elevation) {
  if (!angle || !elevation) return E_POINTER;
  const auto aim = sdk::ComputeUsalsAim(satelliteTenths, siteLongitude, siteLatitude);
  // When no aim can be computed, the outputs are left alone and nothing is sent. Otherwise both
  // are written before sending, so the caller has the angles even if the dish command fails.
  if (!aim) return E_INVALIDARG;
  *angle = aim->angle;
  *elevation = aim->elevation;
  const auto message = sdk::UsalsGotoMessage(aim->angle);
  return SendDish({message.begin(), message.end()});
}

// --- Network kind and the dump ---

STDMETHODIMP DvbSource::SetNetworkKind(int kind) {
  std::lock_guard<std::mutex> l(lock_);
  if (!EnsureConfig()) return E_FAIL;
  auto offers = [kind](const Receiver& r) {
    // A receiver qualifies through its own kind or through that of one of its front ends.
    bool has = r.networkKind == kind;
    for (const auto& fe : r.frontEnds) has = has || fe.networkKind == kind;
    return has;
  };
  // The device layer names the kind after the dump has bound the source to its
  // tuner's receiver; another receiver of the same kind must not take over.
  if (const Receiver* r = CurrentReceiver(); r && offers(*r)) return S_OK;
  // Two passes give receivers without the bda flag precedence, and within a pass the lowest index
  // wins. If receivers 0 (bda) and 1 (not bda) both offer the kind, the first pass picks 1 and the
  // second does not run.
  int best = -1;
  for (size_t i = 0; i < config_->receivers.size() && best < 0; ++i) {
    const Receiver& r = config_->receivers[i];
    if (offers(r) && !r.bda) best = static_cast<int>(i);
  }
  for (size_t i = 0; i < config_->receivers.size() && best < 0; ++i) {
    if (offers(config_->receivers[i])) best = static_cast<int>(i);
  }
  // No match is reported as S_FALSE and leaves the present binding as it was.
  if (best < 0) return S_FALSE;
  BindReceiver(best);
  return S_OK;
}

STDMETHODIMP DvbSource::SetDumpValue(LONG_PTR value) {
  std::shared_ptr<DumpChannel> channel = FindDumpChannel(value);
  if (!channel) return E_INVALIDARG;
  std::lock_guard<std::mutex> l(lock_);
  if (!EnsureConfig()) return E_FAIL;
  const int r = channel->Receiver();
  // The channel exists but names no configured receiver, for example a negative index. The binding
  // then stays unchanged.
  if (r < 0 || r >= static_cast<int>(config_->receivers.size())) return S_FALSE;
  BindReceiver(r);
  return S_OK;
}

STDMETHODIMP DvbSource::AttachDump(int on, LONG_PTR handle) {
  // The handle matters only when attaching; with on equal to 0 it is ignored and the current dump
  // is let go.
  std::shared_ptr<DumpChannel> channel = on ? FindDumpChannel(handle) : nullptr;
  if (on && !channel) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> l(lock_);
    // The old channel is detached before the new one is attached. If both are the same channel,
    // this order leaves it attached; the reverse would leave it detached.
    if (dump_) dump_->SetAttached(false);
    dump_ = channel;
    if (dump_) dump_->SetAttached(true);
  }
  WakePin();
  return S_OK;
}

}  // namespace drivers
