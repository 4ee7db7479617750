// "DVB Source": service collection into program records, EPG events,
// recording "Stream 1" and the CA PMT a CI module is given.
#include <algorithm>
#include <cstring>

#include "drivers/dvb_source.h"
#include "drivers/epg_from_eit.h"
#include "win32/stdio_file.h"

namespace drivers {
namespace {

template <size_t N>
void CopyText(char (&dst)[N], const std::string& src) {
  // The array size is deduced from the argument, and one byte is kept for the terminator. In a
  // field of 4, "abcdef" becomes "abc" and a zero; the rest of a longer field is zeroed.
  const size_t n = std::min(src.size(), N - 1);
  std::memcpy(dst, src.data(), n);
  std::memset(dst + n, 0, N - n);
}

void FillRecord(sdk::ProgramRecordView* r, const ParsedService& s, const ParsedTransportStream& ts, bool ciSlot) {
  r->serviceKey1 = s.serviceId;
  r->serviceKey2 = ts.transportStreamId;
  r->serviceKey3 = ts.originalNetworkId;
  r->videoPid = s.videoPid;
  // The record has five audio slots and unused ones are zero. audioCount below holds the full
  // number, so a service with seven tracks gives five PIDs and a count of 7.
  for (int i = 0; i < 5; ++i) r->audioPids[i] = i < static_cast<int>(s.audioPids.size()) ? s.audioPids[i] : 0;
  std::string languages;
  for (const auto& l : s.audioLanguages) {
    // Tracks without a language are skipped without leaving an empty place: "deu", "" and "eng"
    // become "deu,eng".
    if (l.empty()) continue;
    if (!languages.empty()) languages += ",";
    languages += l;
  }
  CopyText(r->subtitling, languages);
  r->analogChannel = 0;
  r->scrambled = s.Scrambled() ? 1 : 0;
  CopyText(r->name, s.name);
  CopyText(r->provider, s.provider);
  CopyText(r->displayName, s.name);
  r->streamValue2 = s.pmtPid;
  r->pcrPid = s.pcrPid;
  r->streamValue1 = s.serviceId;
  r->serviceType = s.serviceType;
  r->tv = s.videoPid ? 1 : 0;
  r->audioCount = static_cast<int32_t>(s.audioPids.size());
  // The mark needs both a scrambled service and a receiver with a CI slot.
  r->ciService = s.Scrambled() && ciSlot ? 1 : 0;
}

}  // namespace

STDMETHODIMP DvbSource::StartServiceCollection() {
  std::lock_guard<std::mutex> l(lock_);
  collected_.clear();
  RefreshStream();
  // A locked card's tables come with its first packets: the collection waits for them.
  if (!stream_ && state_ && OnCard() && LockedNow()) {
    collectStatus_ = sdk::kCollecting;
    return S_OK;
  }
  // Reaching this point means no card is about to deliver tables, so a missing stream or lock is
  // final for this attempt.
  if (!stream_ || !LockedNow()) {
    collectStatus_ = sdk::kCollectionFailed;
    return E_FAIL;
  }
  // A source without tables stays in the collecting state, and the call succeeds, as a search that
  // finds nothing would look.
  if (TablesNeverCome()) {
    collectStatus_ = sdk::kCollecting;
    return S_OK;
  }
  CollectServices();
  return S_OK;
}

// This applies only to a receiver that is not on a card and whose tuned stream is marked as having
// no tables.
bool DvbSource::TablesNeverCome() { return state_ && !OnCard() && !state_->Tuned().stream.tables; }

void DvbSource::CollectServices() {
  // The caller must hold lock_ and have a stream. Services are appended, so collected_ must be
  // empty beforehand.
  for (const auto& s : stream_->tables.services) {
    if (scanTvRadioOnly_ && !s.videoPid && s.audioPids.empty()) continue;
    collected_.push_back(s);
  }
  collectStatus_ = sdk::kCollected;
}

STDMETHODIMP DvbSource::GetServiceCollection(int* status, int* count) {
  if (!status || !count) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  // Polling finishes a pending collection: the first call that finds a stream collects its
  // services. Until then the count is zero.
  if (collectStatus_ == sdk::kCollecting && !TablesNeverCome()) {
    RefreshStream();
    if (stream_) CollectServices();
  }
  *status = collectStatus_;
  *count = collectStatus_ == sdk::kCollected ? static_cast<int>(collected_.size()) : 0;
  return S_OK;
}

STDMETHODIMP DvbSource::FillServices(BYTE* serviceBlock, BYTE* displayBlock) {
  if (!serviceBlock || !displayBlock) return E_POINTER;
  // Both pointers must lie in the same record at their fixed distance, because the record is
  // worked out from the service block alone.
  if (displayBlock != serviceBlock + (sdk::kDisplayBlockOffset - sdk::kServiceBlockOffset)) return E_INVALIDARG;
  std::lock_guard<std::mutex> l(lock_);
  if (collectStatus_ != sdk::kCollected || !stream_) return E_FAIL;
  const Receiver* rx = CurrentReceiver();
  sdk::ScanRecord* rec = sdk::ScanRecordOfServiceBlock(serviceBlock);
  for (const auto& s : collected_) {
    if (!rec) break;
    FillRecord(&rec->record, s, stream_->tables, rx && rx->ciSlot);
    // The caller's records are linked backwards, so the first service goes into the record passed
    // in and the next into its predecessor. Filling stops at the end of the chain or of the list,
    // whichever comes first.
    rec = rec->previousService ? sdk::ScanRecordOfServiceBlock(rec->previousService) : nullptr;
  }
  return S_OK;
}

STDMETHODIMP DvbSource::RequestProgramInfo() {
  std::lock_guard<std::mutex> l(lock_);
  // Clearing first means a failed refresh leaves no events of an earlier service behind.
  epg_.clear();
  RefreshStream();
  if (!stream_) return E_FAIL;
  for (const auto& e : stream_->tables.events) {
    // With no service set up, the id is zero and events of all services are kept.
    if (setupService_ && e.serviceId != setupService_) continue;
    epg_.push_back(ToEpgEvent(e));
  }
  return S_OK;
}

STDMETHODIMP DvbSource::GetEpgEventCount(int* count) {
  if (!count) return E_POINTER;
  // This must come before the lock, which RequestProgramInfo takes itself. Its failure shows up as
  // a count of zero.
  RequestProgramInfo();
  std::lock_guard<std::mutex> l(lock_);
  *count = static_cast<int>(epg_.size());
  return S_OK;
}

STDMETHODIMP DvbSource::GetEpgEvents(BYTE* events, int count) {
  if (!events) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  if (count <= 0) return E_INVALIDARG;
  // The list is not refreshed here, so it still fits the count reported before. The buffer needs
  // room for count events, and fewer are written if fewer exist.
  const size_t n = std::min(static_cast<size_t>(count), epg_.size());
  std::memcpy(events, epg_.data(), n * sizeof(EpgEvent));
  return n > 0 ? S_OK : S_FALSE;
}

STDMETHODIMP DvbSource::StartRecording(LPCSTR fileName, int a, int b) {
  if (!fileName || !*fileName) return E_INVALIDARG;
  // The new file is opened before the old one is closed, so a failed open leaves a running
  // recording untouched.
  FILE* f = win32::OpenStdio(fileName, "wb");
  if (!f) return E_FAIL;
  std::lock_guard<std::mutex> l(lock_);
  if (record_) std::fclose(record_);
  record_ = f;
  // For a, -1 selects the whole stream and 1 or more sets the TV flag; 0 sets neither.
  recordWhole_ = a == -1;
  recordTv_ = a >= 1;
  recordAudioPid_ = b > 0 ? b : 0;
  // Dropping the multiplexer keeps state of the previous recording out of the new file.
  recordMux_.reset();
  return S_OK;
}

STDMETHODIMP DvbSource::StopRecording() {
  std::lock_guard<std::mutex> l(lock_);
  if (!record_) return S_FALSE;
  const bool ok = std::fclose(record_) == 0;
  record_ = nullptr;
  recordMux_.reset();
  return ok ? S_OK : E_FAIL;
}

// A ca_pmt APDU (tag 9F 80 32) for the service: list management "only", the
// command for every stream, and a CA descriptor per CA system of the PMT.
void DvbSource::QueueCaPmt(const ParsedService& svc, uint8_t command) {
  std::string body;
  auto put8 = [&](int v) { body.push_back(static_cast<char>(v & 0xFF)); };
  auto put16 = [&](int v) {
    put8(v >> 8);
    put8(v);
  };
  std::string ca;
  for (uint16_t sys : svc.caSystemIds) {
    // Each CA system takes six bytes: system 0x0B00 gives 09 04 0B 00 FF FF.
    ca += {'\x09', '\x04', static_cast<char>(sys >> 8), static_cast<char>(sys & 0xFF), '\xFF', '\xFF'};
  }
  put8(3);  // ca_pmt_list_management: only
  put16(svc.serviceId);
  put8(0xC1);  // version 0, current
  // The length covers the command byte and the descriptors, under four reserved bits set to one.
  // Two CA systems give 12 + 1 = 13, written as F0 0D.
  put16(0xF000 | static_cast<int>(ca.size() + 1));
  put8(command);
  body += ca;
  std::vector<std::pair<int, int>> streams;
  // A missing stream type falls back to 2 for video and, below, to 3 for audio.
  if (svc.videoPid) streams.emplace_back(svc.videoStreamType ? svc.videoStreamType : 2, svc.videoPid);
  for (size_t i = 0; i < svc.audioPids.size(); ++i)
    streams.emplace_back(i < svc.audioStreamTypes.size() ? svc.audioStreamTypes[i] : 3, svc.audioPids[i]);
  for (auto [type, pid] : streams) {
    put8(type);
    // The PID has 13 bits and the three bits above it are set: PID 0x100 is written as E1 00.
    put16(0xE000 | pid);
    // Each stream carries just the command byte, so its length is 1; the CA descriptors stand once
    // at programme level.
    put16(0xF001);
    put8(command);
  }
  std::string apdu = {'\x9F', '\x80', '\x32'};
  // Lengths below 128 fit in one byte. Longer ones need 0x82 and two bytes, so 300 is written as
  // 82 01 2C.
  if (body.size() < 128) {
    apdu.push_back(static_cast<char>(body.size()));
  } else {
    apdu += {'\x82', static_cast<char>(body.size() >> 8), static_cast<char>(body.size() & 0xFF)};
  }
  ciPending_ += apdu + body;
  // If nobody reads, the queue is held at its newest 1024 bytes and the oldest are dropped.
  if (ciPending_.size() > 1024) ciPending_.erase(0, ciPending_.size() - 1024);
}

STDMETHODIMP DvbSource::ReadCiData(BYTE* buffer, int* count) {
  if (!buffer || !count) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  // The buffer must hold 1024 bytes, because count is only written, not read as a limit. Bytes
  // handed out are removed, so repeated calls continue where the last one ended.
  const size_t n = std::min<size_t>(ciPending_.size(), 1024);
  std::memcpy(buffer, ciPending_.data(), n);
  ciPending_.erase(0, n);
  *count = static_cast<int>(n);
  return n ? S_OK : S_FALSE;
}

STDMETHODIMP DvbSource::ReadRemainingCiData(BYTE* buffer, int* count) { return ReadCiData(buffer, count); }

}  // namespace drivers
