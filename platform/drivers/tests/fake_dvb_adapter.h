// A DVB adapter without a card behind the device-file seam: the front end's
// ioctls are answered from a table of carriers, the dvr is fed with a given
// transport stream (the generator's), and every SEC and property call is
// logged in the order it came.
#pragma once

#include <sys/ioctl.h>
#include <linux/dvb/dmx.h>
#include <linux/dvb/frontend.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "drivers/linuxdvb_device.h"

namespace dvbtest {

// Waits in real time (up to 60 s) for what the card's reader thread brings about.
inline bool Eventually(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

// What the card finds at one frequency (Hz, or kHz of the IF for satellite).
struct FakeCarrier {
  uint32_t frequency = 0;
  bool locks = true;
  uint16_t strength = 0xC000;  // relative, 0..65535
  int64_t cnrMilliDb = 20000;  // carrier-to-noise, 1/1000 dB
};

class FakeDvbAdapter final : public drivers::DvbDeviceFiles {
 public:
  explicit FakeDvbAdapter(int adapter = 0) : adapter_(adapter) {
    std::snprintf(info.name, sizeof info.name, "Fake DVB-T/T2 Frontend");
    info.type = FE_OFDM;
    info.frequency_min = 47000000;
    info.frequency_max = 862000000;
    deliverySystems = {SYS_DVBT, SYS_DVBT2};
  }

  // The adapter's set-up (before the back end opens it).
  dvb_frontend_info info{};
  std::vector<uint32_t> deliverySystems;
  std::vector<FakeCarrier> carriers;
  bool frontendBusy = false;
  std::string stream;  // what the dvr gives, in a loop unless loop is false
  bool loop = true;    // false: each byte once, then the dvr waits for Feed
  size_t readLimit = 0;  // the most one dvr read gives (0: what is asked)

  // What happened: "voltage 13", "tone on", "diseqc E0 10 38 F3", "burst B",
  // "tune" (one FE_SET_PROPERTY), "open frontend0", "filter 8192".
  std::vector<std::string> Log() const {
    std::lock_guard<std::mutex> l(m_);
    return log_;
  }
  // The properties of the last FE_SET_PROPERTY, in order.
  std::vector<std::pair<uint32_t, uint32_t>> LastProperties() const {
    std::lock_guard<std::mutex> l(m_);
    return props_;
  }
  uint32_t Value(uint32_t cmd) const {
    std::lock_guard<std::mutex> l(m_);
    for (auto& p : props_)
      if (p.first == cmd) return p.second;
    return ~0u;
  }
  // The next dvr read reports an overflow (the kernel's buffer ran over).
  void Overflow() {
    std::lock_guard<std::mutex> l(m_);
    overflow_ = true;
  }
  // The card goes away: open devices report ENODEV, new opens ENOENT.
  void Unplug() {
    std::lock_guard<std::mutex> l(m_);
    unplugged_ = true;
    more_.notify_all();
  }
  // More bytes for the dvr (loop false), waking a poll that waits.
  void Feed(const std::string& bytes) {
    std::lock_guard<std::mutex> l(m_);
    stream += bytes;
    readerIdle_ = false;
    more_.notify_all();
  }
  // Waits in real time (up to 60 s) until the reader has read every byte fed
  // and polls for more: each read before that poll has reached every tap.
  bool WaitDrained() {
    std::unique_lock<std::mutex> l(m_);
    return idle_.wait_for(l, std::chrono::seconds(60), [&] { return readerIdle_; });
  }
  // Bytes the dvr gave so far.
  size_t Delivered() const {
    std::lock_guard<std::mutex> l(m_);
    return delivered_;
  }
  size_t OpenCount() const {
    std::lock_guard<std::mutex> l(m_);
    return open_.size();
  }

  int Open(const std::string& path, int) override {
    std::lock_guard<std::mutex> l(m_);
    const std::string prefix = "/dev/dvb/adapter" + std::to_string(adapter_) + "/";
    if (unplugged_ || path.rfind(prefix, 0) != 0) return -ENOENT;
    const std::string node = path.substr(prefix.size());
    if (node != "frontend0" && node != "demux0" && node != "dvr0") return -ENOENT;
    if (node == "frontend0" && frontendBusy) return -EBUSY;
    const int fd = next_++;
    open_[fd] = node;
    log_.push_back("open " + node);
    return fd;
  }

  int Close(int fd) override {
    std::lock_guard<std::mutex> l(m_);
    return open_.erase(fd) ? 0 : -EBADF;
  }

  long Read(int fd, void* buffer, size_t length) override {
    std::lock_guard<std::mutex> l(m_);
    auto it = open_.find(fd);
    if (it == open_.end()) return -EBADF;
    if (unplugged_) return -ENODEV;
    if (it->second != "dvr0") return -EINVAL;
    if (overflow_) {
      overflow_ = false;
      return -EOVERFLOW;
    }
    if (!Available()) return -EAGAIN;
    size_t n = std::min(length, stream.size() - readAt_);
    if (readLimit) n = std::min(n, readLimit);
    std::memcpy(buffer, stream.data() + readAt_, n);
    readAt_ += n;
    if (loop) readAt_ %= stream.size();
    delivered_ += n;
    return static_cast<long>(n);
  }

  // Without bytes it waits (on the real clock) as the kernel's poll does.
  int Poll(int fd, int timeoutMs, bool* hangUp) override {
    std::unique_lock<std::mutex> l(m_);
    if (!open_.count(fd)) return -EBADF;
    if (!Available()) {
      readerIdle_ = true;
      idle_.notify_all();
    }
    more_.wait_for(l, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                   [&] { return unplugged_ || Available() || !open_.count(fd); });
    if (hangUp) *hangUp = unplugged_;
    return unplugged_ || Available() ? 1 : 0;
  }

  int Ioctl(int fd, unsigned long request, void* arg) override {
    std::lock_guard<std::mutex> l(m_);
    auto it = open_.find(fd);
    if (it == open_.end()) return -EBADF;
    if (unplugged_) return -ENODEV;
    if (it->second == "demux0") return Demux(request, arg);
    if (it->second != "frontend0") return -ENOTTY;
    switch (request) {
      case FE_GET_INFO: *static_cast<dvb_frontend_info*>(arg) = info; return 0;
      case FE_SET_VOLTAGE:
        log_.push_back(std::string("voltage ") +
                       (reinterpret_cast<uintptr_t>(arg) == SEC_VOLTAGE_18 ? "18"
                        : reinterpret_cast<uintptr_t>(arg) == SEC_VOLTAGE_13 ? "13" : "off"));
        return 0;
      case FE_SET_TONE:
        log_.push_back(std::string("tone ") + (reinterpret_cast<uintptr_t>(arg) == SEC_TONE_ON ? "on" : "off"));
        return 0;
      case FE_DISEQC_SEND_BURST:
        log_.push_back(std::string("burst ") + (reinterpret_cast<uintptr_t>(arg) == SEC_MINI_B ? "B" : "A"));
        return 0;
      case FE_DISEQC_SEND_MASTER_CMD: {
        auto* cmd = static_cast<dvb_diseqc_master_cmd*>(arg);
        if (cmd->msg_len < 3 || cmd->msg_len > 6) return -EINVAL;
        std::string text = "diseqc";
        char b[4];
        for (int i = 0; i < cmd->msg_len; ++i) {
          std::snprintf(b, sizeof b, " %02X", cmd->msg[i]);
          text += b;
        }
        log_.push_back(text);
        return 0;
      }
      case FE_READ_STATUS: *static_cast<fe_status_t*>(arg) = Status(); return 0;
      case FE_SET_PROPERTY: return SetProperties(static_cast<dtv_properties*>(arg));
      case FE_GET_PROPERTY: return GetProperties(static_cast<dtv_properties*>(arg));
      default: return -ENOTTY;
    }
  }

 private:
  int Demux(unsigned long request, void* arg) {
    switch (request) {
      case DMX_SET_PES_FILTER: {
        auto* f = static_cast<dmx_pes_filter_params*>(arg);
        log_.push_back("filter " + std::to_string(f->pid) + (f->output == DMX_OUT_TS_TAP ? " tap" : ""));
        return 0;
      }
      case DMX_SET_BUFFER_SIZE: return 0;
      case DMX_START: return 0;
      case DMX_STOP: log_.push_back("demux stop"); return 0;
      default: return -ENOTTY;
    }
  }

  bool Available() const { return !stream.empty() && readAt_ < stream.size(); }

  const FakeCarrier* Tuned() const {
    if (!tuned_) return nullptr;
    for (auto& c : carriers)
      if (c.frequency == frequency_) return &c;
    return nullptr;
  }

  fe_status_t Status() const {
    const FakeCarrier* c = Tuned();
    if (!c) return static_cast<fe_status_t>(0);
    if (!c->locks) return FE_HAS_SIGNAL;
    return static_cast<fe_status_t>(FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_SYNC | FE_HAS_LOCK);
  }

  int SetProperties(dtv_properties* p) {
    if (!p || p->num > DTV_IOCTL_MAX_MSGS) return -EINVAL;
    props_.clear();
    for (uint32_t i = 0; i < p->num; ++i) {
      const dtv_property& q = p->props[i];
      if (q.cmd == DTV_DELIVERY_SYSTEM &&
          std::find(deliverySystems.begin(), deliverySystems.end(), q.u.data) == deliverySystems.end())
        return -EINVAL;
      props_.emplace_back(q.cmd, q.u.data);
      if (q.cmd == DTV_FREQUENCY) frequency_ = q.u.data;
      if (q.cmd == DTV_TUNE) tuned_ = true;
      if (q.cmd == DTV_CLEAR) tuned_ = false;
    }
    log_.push_back("tune");
    return 0;
  }

  int GetProperties(dtv_properties* p) {
    if (!p || p->num > DTV_IOCTL_MAX_MSGS) return -EINVAL;
    const FakeCarrier* c = Tuned();
    for (uint32_t i = 0; i < p->num; ++i) {
      dtv_property& q = p->props[i];
      switch (q.cmd) {
        case DTV_ENUM_DELSYS:
          q.u.buffer.len = static_cast<uint32_t>(std::min<size_t>(deliverySystems.size(), 32));
          for (uint32_t k = 0; k < q.u.buffer.len; ++k) q.u.buffer.data[k] = static_cast<uint8_t>(deliverySystems[k]);
          break;
        case DTV_STAT_SIGNAL_STRENGTH:
          q.u.st.len = 1;
          q.u.st.stat[0].scale = c ? FE_SCALE_RELATIVE : FE_SCALE_NOT_AVAILABLE;
          q.u.st.stat[0].uvalue = c ? c->strength : 0;
          break;
        case DTV_STAT_CNR:
          q.u.st.len = 1;
          q.u.st.stat[0].scale = c && c->locks ? FE_SCALE_DECIBEL : FE_SCALE_NOT_AVAILABLE;
          q.u.st.stat[0].svalue = c && c->locks ? c->cnrMilliDb : 0;
          break;
        default: return -EINVAL;
      }
    }
    return 0;
  }

  mutable std::mutex m_;
  int adapter_;
  int next_ = 100;
  std::map<int, std::string> open_;
  std::vector<std::string> log_;
  std::vector<std::pair<uint32_t, uint32_t>> props_;
  uint32_t frequency_ = 0;
  bool tuned_ = false;
  bool overflow_ = false;
  bool unplugged_ = false;
  size_t readAt_ = 0;
  size_t delivered_ = 0;
  bool readerIdle_ = false;  // the reader polled with every byte fed read
  std::condition_variable more_;
  std::condition_variable idle_;
};

}  // namespace dvbtest
