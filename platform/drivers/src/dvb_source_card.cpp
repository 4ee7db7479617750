// "DVB Source" of a Path=linuxdvb receiver: the tables of the tuned multiplex
// read from the head of the card's stream, and "Stream 1" fed with the card's
// packets as the card delivers them.
#include <algorithm>
#include <cstring>

#include "drivers/dvb_source.h"
#include "drivers/linuxdvb_frontend.h"
#include "win32/system.h"

namespace drivers {

namespace {
constexpr size_t kMaxQueued = 16u << 20;  // packets "Stream 1" has not taken; older ones are dropped
}  // namespace

bool DvbSource::OnCard() { return state_ && state_->Config().dvbAdapter >= 0; }

bool DvbSource::CardLocked() {
  auto fe = ReceiverCard(state_->Config(), state_->FrontEnd());
  return fe && fe->Signal().locked;
}

void DvbSource::ReceiveCard(uint64_t generation, const uint8_t* packets, size_t size) {
  {
    std::lock_guard<std::mutex> l(cardLock_);
    if (!cardQueueing_) return;
    cardQueue_.emplace_back(generation, std::string(reinterpret_cast<const char*>(packets), size));
    cardQueued_ += size;
    while (cardQueued_ > kMaxQueued && cardQueue_.size() > 1) {
      cardQueued_ -= cardQueue_.front().second.size();
      cardQueue_.pop_front();
    }
  }
  WakePin();
}

void DvbSource::QueueCard(bool on) {
  std::lock_guard<std::mutex> l(cardLock_);
  cardQueueing_ = on;
  cardQueue_.clear();
  cardQueued_ = 0;
}

void DvbSource::RefreshCardStream() {
  const Receiver& r = state_->Config();
  if (!card_) {
    int code = 0;
    card_ = TapCardStream(receiver_, r.dvbAdapter, r.dvbFrontend + state_->FrontEnd(),
                          [this](uint64_t g, const uint8_t* p, size_t n) { ReceiveCard(g, p, n); }, &code);
    if (!card_) {
      error_ = "the stream of DVB adapter " + std::to_string(r.dvbAdapter) + " cannot be opened (error " +
               std::to_string(-code) + ")";
      stream_.reset();
      return;
    }
  }
  const uint64_t generation = card_->Generation();
  if (generation != cardGeneration_) {
    cardGeneration_ = generation;
    cardParsed_ = cardSeen_ = 0;
    stream_.reset();
  }
  if (stream_) return;
  // The tables are read again as the head grows by a quarter, or once it
  // stops growing (the card paused or the head is full).
  const std::string head = card_->Head();
  const bool grew = head.size() >= cardParsed_ + std::max<size_t>(cardParsed_ / 4, 188);
  const bool still = head.size() == cardSeen_ && head.size() > cardParsed_;
  cardSeen_ = head.size();
  if (!grew && !still) return;
  cardParsed_ = head.size();
  auto s = std::make_shared<TunedStream>();
  std::string error;
  if (!ParseTransportStream(reinterpret_cast<const uint8_t*>(head.data()), head.size(), &s->tables, &error)) return;
  const auto& services = s->tables.services;
  // Every service's PMT, and the SDT's names unless the head is full without them.
  const bool pmts = !services.empty() &&
                    std::all_of(services.begin(), services.end(), [](const ParsedService& v) { return v.pcrPid != 0; });
  const bool named = std::any_of(services.begin(), services.end(), [](const ParsedService& v) { return !v.name.empty(); });
  if (!pmts || (!named && head.size() < CardTap::kHeadBytes)) return;
  s->hostPath = "DVB adapter " + std::to_string(r.dvbAdapter);
  s->bytes = head;
  s->firstCc.assign(8192, -1);
  s->lastCc.assign(8192, -1);
  stream_ = std::move(s);
  if (feedOn_ && !dumpFeed_) StartFeed();
}

size_t DvbSource::NextCardChunk(uint8_t* out, size_t size, DWORD* waitMs) {
  if (card_ && card_->Overflows() > cardOverflowsTold_) {
    // Stream trouble that does not stop the stream goes on the graph's event path.
    cardOverflowsTold_ = card_->Overflows();
    NotifyEvent(EC_STREAM_ERROR_STILLPLAYING, HRESULT_FROM_WIN32(ERROR_BUFFER_OVERFLOW),
                static_cast<LONG_PTR>(cardOverflowsTold_));
  }
  // Until the tables name the service the packets wait in the queue.
  while (mux_ && muxOut_.size() < size) {
    std::pair<uint64_t, std::string> chunk;
    {
      std::lock_guard<std::mutex> l(cardLock_);
      if (cardQueue_.empty()) break;
      chunk = std::move(cardQueue_.front());
      cardQueue_.pop_front();
      cardQueued_ -= chunk.second.size();
    }
    if (chunk.first < cardGeneration_) continue;  // the multiplex tuned before
    const auto* ts = reinterpret_cast<const uint8_t*>(chunk.second.data());
    if (record_) RecordChunk(ts, chunk.second.size());
    mux_->Push(ts, chunk.second.size(), &muxOut_);
  }
  const size_t n = std::min(size, muxOut_.size());
  std::memcpy(out, muxOut_.data(), n);
  muxOut_.erase(0, n);
  // Nothing yet: the card's next packets wake the pin.
  if (n == 0) *waitMs = INFINITE;
  return n;
}

}  // namespace drivers
