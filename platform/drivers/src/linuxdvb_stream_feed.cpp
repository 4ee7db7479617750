// The feed of a card's stream: one reader thread per demux/dvr pair, whole
// packets handed to every tap, the head of each tune kept for its tables.
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "drivers/hotplug.h"
#include "drivers/linuxdvb_stream.h"
#include "drivers/receiver_state.h"
#include "win32/debug.h"

namespace drivers {

namespace {
constexpr size_t kPacket = 188;
constexpr size_t kReadBytes = kPacket * 348;  // what the dvr gives at most per read
constexpr int kPollMs = 100;                  // how soon a stop is seen while the card is silent
}  // namespace

void PacketAligner::Push(const uint8_t* data, size_t size, std::string* out) {
  std::string joined;
  if (!partial_.empty()) {
    joined = std::move(partial_);
    joined.append(reinterpret_cast<const char*>(data), size);
    data = reinterpret_cast<const uint8_t*>(joined.data());
    size = joined.size();
  }
  partial_.clear();
  // A packet starts at a sync byte that the next packet's follows (unless the
  // data ends first: a partial packet is looked at again with what comes next).
  auto synced = [&](size_t at) { return data[at] == 0x47 && (at + kPacket >= size || data[at + kPacket] == 0x47); };
  size_t i = 0;
  while (i < size) {
    if (!synced(i)) {
      size_t j = i + 1;
      while (j < size && !synced(j)) ++j;
      dropped_ += j - i;
      i = j;
      continue;
    }
    if (size - i < kPacket) break;
    out->append(reinterpret_cast<const char*>(data + i), kPacket);
    i += kPacket;
  }
  partial_.assign(reinterpret_cast<const char*>(data + i), size - i);
}

class CardFeed {
 public:
  CardFeed(std::unique_ptr<LinuxDvbStream> stream, int receiver)
      : stream_(std::move(stream)), receiver_(receiver), reader_([this] { Run(); }) {}
  ~CardFeed() {
    stop_ = true;
    reader_.join();
  }

  void Add(CardTap* tap) {
    std::lock_guard<std::mutex> l(state_);
    taps_.push_back(tap);
  }
  void Remove(CardTap* tap) {
    {
      std::lock_guard<std::mutex> l(state_);
      std::erase(taps_, tap);
    }
    // A delivery to it that has begun ends before the tap goes.
    std::lock_guard<std::mutex> d(delivery_);
  }
  void Retune() {
    std::lock_guard<std::mutex> l(state_);
    ++generation_;
    head_.clear();
    retuned_ = true;
  }
  uint64_t Generation() const {
    std::lock_guard<std::mutex> l(state_);
    return generation_;
  }
  std::string Head() const {
    std::lock_guard<std::mutex> l(state_);
    return head_;
  }
  uint64_t Overflows() const { return overflows_; }
  bool Removed() const { return removed_; }

 private:
  void Run() {
    std::vector<uint8_t> buffer(kReadBytes);
    std::string packets;
    PacketAligner aligner;
    while (!stop_) {
      size_t n = 0;
      const uint64_t before = stream_->Overflows();
      const LinuxDvbStream::Result r = stream_->Read(buffer.data(), buffer.size(), &n, kPollMs);
      if (const uint64_t lost = stream_->Overflows() - before) CountOverflows(lost);
      if (r == LinuxDvbStream::Result::kRemoved) {
        removed_ = true;
        ReportRemoval();
        return;
      }
      if (r != LinuxDvbStream::Result::kData) continue;
      std::vector<CardTap*> taps;
      uint64_t generation = 0;
      {
        std::lock_guard<std::mutex> l(state_);
        if (retuned_) {
          // The old multiplex's last partial packet does not start the new one.
          aligner.Reset();
          retuned_ = false;
        }
      }
      packets.clear();
      aligner.Push(buffer.data(), n, &packets);
      if (packets.empty()) continue;
      std::lock_guard<std::mutex> d(delivery_);
      {
        std::lock_guard<std::mutex> l(state_);
        const size_t room = CardTap::kHeadBytes - std::min(head_.size(), CardTap::kHeadBytes);
        head_.append(packets, 0, std::min(room, packets.size()));
        taps = taps_;
        generation = generation_;
      }
      for (CardTap* t : taps)
        if (t->sink_) t->sink_(generation, reinterpret_cast<const uint8_t*>(packets.data()), packets.size());
    }
  }

  void CountOverflows(uint64_t lost) {
    overflows_ += lost;
    if (auto state = ReceiverState::Of(receiver_)) state->CountStreamOverflows(lost);
    const std::string line = "DVB card of receiver " + std::to_string(receiver_ + 1) + ": the dvr buffer ran over (" +
                             std::to_string(overflows_.load()) + " times); the stream goes on\n";
    OutputDebugStringA(line.c_str());
  }

  // Announced beside the reader, which ends at once and can be joined by a
  // thread the announcement waits for.
  void ReportRemoval() {
    if (receiver_ >= 0) ReportReceiverGone(receiver_);
  }

  std::unique_ptr<LinuxDvbStream> stream_;
  const int receiver_;
  mutable std::mutex state_;  // taps_, head_, generation_, retuned_
  std::mutex delivery_;       // held while the sinks run
  std::vector<CardTap*> taps_;
  std::string head_;
  uint64_t generation_ = 0;
  bool retuned_ = false;
  std::atomic<uint64_t> overflows_{0};
  std::atomic<bool> removed_{false};
  std::atomic<bool> stop_{false};
  std::thread reader_;  // last: it starts once everything above exists
};

namespace {

std::mutex g_feedsLock;  // also held while a feed is made or ends, so a device is opened by one feed at a time
std::map<std::pair<int, int>, std::weak_ptr<CardFeed>>& Feeds() {
  static std::map<std::pair<int, int>, std::weak_ptr<CardFeed>> feeds;
  return feeds;
}

}  // namespace

CardTap::~CardTap() {
  std::lock_guard<std::mutex> l(g_feedsLock);
  feed_->Remove(this);
  feed_.reset();
}

uint64_t CardTap::Generation() const { return feed_->Generation(); }
std::string CardTap::Head() const { return feed_->Head(); }
uint64_t CardTap::Overflows() const { return feed_->Overflows(); }
bool CardTap::Removed() const { return feed_->Removed(); }

std::unique_ptr<CardTap> TapCardStream(int receiverIndex, int adapter, int device, CardTap::Sink sink, int* errorCode) {
  if (errorCode) *errorCode = 0;
  std::lock_guard<std::mutex> l(g_feedsLock);
  std::weak_ptr<CardFeed>& slot = Feeds()[{adapter, device}];
  std::shared_ptr<CardFeed> feed = slot.lock();
  if (!feed) {
    int code = 0;
    // The feed reports the removal itself, off its reader thread.
    auto stream = LinuxDvbStream::Open(adapter, device, -1, &code);
    if (!stream) {
      if (errorCode) *errorCode = code;
      return nullptr;
    }
    feed = std::make_shared<CardFeed>(std::move(stream), receiverIndex);
    slot = feed;
  }
  std::unique_ptr<CardTap> tap(new CardTap(feed, std::move(sink)));
  feed->Add(tap.get());
  return tap;
}

void CardRetuned(int adapter, int device) {
  std::lock_guard<std::mutex> l(g_feedsLock);
  auto it = Feeds().find({adapter, device});
  if (it == Feeds().end()) return;
  if (auto feed = it->second.lock()) feed->Retune();
}

}  // namespace drivers
