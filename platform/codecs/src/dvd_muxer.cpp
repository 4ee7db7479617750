// "Ulead Muxer Filter": the engine's own multiplexer. Its interfaces pick a
// writer, open a title on the disc (Prepare), and close it (CloseTitle);
// between the two, what its inputs receive while the graph runs goes to the
// disc.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "codecs/dvd_engine.h"
#include "dshow/errors.h"
#include "dvd_disc.h"
#include "dvd_filters.h"

// Fills the interface method Slot##n with a plain E_NOTIMPL. Because of override, a number the
// interface does not declare fails to compile.
#define DVD_SLOT_IMPL(n) \
  STDMETHODIMP Slot##n() override { return E_NOTIMPL; }

namespace codecs::dvd {

namespace {

constexpr LONG kProfileValues = 27;

// Returns 0 for a disc type outside the list, which GetMediaKind turns into E_FAIL.
int MediaKindOf(int type) {
  switch (type) {
    case kDiscDvdMinusR: case kDiscDvdMinusRw: return 1;
    case kDiscDvdPlusR: case kDiscDvdPlusRw: return 2;
    case kDiscDvdRam: return 3;
    default: return 0;
  }
}

// A title is open exactly while rec_ is set: Prepare fills it, the two input pins feed it through
// Take and Ended, and CloseTitle or ReleaseDevice moves it out and closes it. Samples arriving
// without an open title are dropped, so the graph can run before Prepare.
class UleadMuxer final : public CBaseFilter,
                         public StreamSink,
                         public IDvdMuxConfig,
                         public IDvdMuxDisc,
                         public IDvdMuxOption {
 public:
  explicit UleadMuxer(LPUNKNOWN outer) : CBaseFilter("ulead muxer", outer, &lock_, CLSID_UleadMuxerFilter) {
    HRESULT hr = S_OK;
    video_ = std::make_unique<EngineInput>(this, this, &lock_, &hr, L"Input Video", true);
    audio_ = std::make_unique<EngineInput>(this, this, &lock_, &hr, L"Input Audio", false);
    DefaultProfile(4, profile_);
  }
  // A title still open keeps what it recorded.
  ~UleadMuxer() override { ReleaseDevice(); }

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // The casts choose one base subobject, since several bases derive from IUnknown and each has
    // its own vtable pointer.
    if (riid == IID_IDvdMuxConfig) return GetInterface(static_cast<IDvdMuxConfig*>(this), ppv);
    if (riid == IID_IDvdMuxDisc) return GetInterface(static_cast<IDvdMuxDisc*>(this), ppv);
    if (riid == IID_IDvdMuxOption) return GetInterface(static_cast<IDvdMuxOption*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override { return n == 0 ? video_.get() : n == 1 ? audio_.get() : nullptr; }

  HRESULT Take(bool video, IMediaSample* sample) override {
    std::lock_guard<std::mutex> g(stateLock_);
    // Dropped samples still return S_OK, so upstream keeps running after the title stopped. full_
    // covers a write failure as well as a full disc.
    if (!rec_ || full_) return S_OK;
    WriteSample(rec_.get(), video, sample);
    NoteStopped(rec_->Stopped(), rec_->Sectors());
    return S_OK;
  }
  void Ended(bool video) override {
    {
      std::lock_guard<std::mutex> g(stateLock_);
      if (rec_) {
        // Ending one stream releases queued units of the other, so this call can itself write
        // sectors and hit a stop; hence the check right after it.
        rec_->End(video);
        NoteStopped(rec_->Stopped(), rec_->Sectors());
      }
      // Completion needs both inputs done. The flag is tested and set under stateLock_, so of two
      // threads ending together just one goes on to send EC_COMPLETE, and it does so after the
      // lock is released.
      if (completed_ || !video_->Done() || !audio_->Done()) return;
      completed_ = true;  // both inputs may end at once
    }
    NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
  }
  STDMETHODIMP Stop() override {
    // The base class stops first, without stateLock_ held, so an input still inside Take or Ended
    // can finish. The recording stays open across a stop; clearing completed_ lets the next run
    // report its end again.
    HRESULT hr = CBaseFilter::Stop();
    std::lock_guard<std::mutex> g(stateLock_);
    completed_ = false;
    return hr;
  }
  void Connected(bool video, bool ac3) override {
    if (video) return;
    std::lock_guard<std::mutex> g(stateLock_);
    // Kept even with no title open, because pins may connect before Prepare, which hands the value
    // to the new recording.
    ac3_ = ac3;
    if (rec_) rec_->SetAc3(ac3);
  }

  // IDvdMuxConfig
  DVD_SLOT_IMPL(3) DVD_SLOT_IMPL(4) DVD_SLOT_IMPL(5)
  STDMETHODIMP SetProfile(const LONG* block) override {
    if (!block) return E_POINTER;
    // The caller's block must hold kProfileValues LONGs, the first being the mode.
    if (block[0] != 4 && block[0] != 8) return E_INVALIDARG;
    std::lock_guard<std::mutex> g(stateLock_);
    std::copy(block, block + kProfileValues, profile_);
    return S_OK;
  }
  STDMETHODIMP GetProfile(LONG mode, LONG* block) override {
    if (!block) return E_POINTER;
    if (mode != 4 && mode != 8) return E_INVALIDARG;
    std::lock_guard<std::mutex> g(stateLock_);
    // Only one profile is stored. After SetProfile with mode 8, asking for mode 4 yields the
    // defaults, not the stored values.
    if (profile_[0] == mode) std::copy(profile_, profile_ + kProfileValues, block);
    else DefaultProfile(mode, block);
    return S_OK;
  }

  // IDvdMuxDisc
  STDMETHODIMP SelectFormat(LONG format) override {
    if (format < 1 || format > 4) return E_INVALIDARG;
    std::lock_guard<std::mutex> g(stateLock_);
    format_ = format;
    return S_OK;
  }
  STDMETHODIMP GetMediaKind(LONG* kind) override {
    if (!kind) return E_POINTER;
    Disc d;
    // Device() takes and releases stateLock_ itself, so the disc is read without blocking the
    // inputs.
    const int k = DiscOf(Device(), &d) ? MediaKindOf(d.type) : 0;
    if (!k) return E_FAIL;
    *kind = k;
    return S_OK;
  }
  STDMETHODIMP GetDeviceCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = WriterCount();
    return S_OK;
  }
  STDMETHODIMP GetDeviceName(LONG index, char* text) override {
    if (!text) return E_POINTER;
    if (index < 0 || index >= WriterCount()) return E_INVALIDARG;
    const std::string name = WriterName(index);
    // The caller's buffer needs room for 256 bytes: up to 255 of the name, cut if longer, and the
    // terminator.
    const size_t n = std::min<size_t>(name.size(), 255);
    std::memcpy(text, name.data(), n);
    text[n] = '\0';
    return S_OK;
  }
  DVD_SLOT_IMPL(7) DVD_SLOT_IMPL(8)
  STDMETHODIMP SelectDevice(LONG index) override {
    if (index < 0 || index >= WriterCount()) return E_INVALIDARG;
    std::lock_guard<std::mutex> g(stateLock_);
    device_ = index;
    return S_OK;
  }
  // Also run by the destructor. Recording and callback are taken out under the lock but closed and
  // released outside it, so slow disc work does not hold up the inputs. The title is closed with
  // an empty volume title, and a second call finds nothing to do.
  STDMETHODIMP ReleaseDevice() override {
    std::unique_ptr<Recording> rec;
    IDvdMuxNotify* notify = nullptr;
    std::string application;
    {
      std::lock_guard<std::mutex> g(stateLock_);
      rec = std::move(rec_);
      std::swap(notify, notify_);
      application = application_;
    }
    if (rec) CloseRecording(std::move(rec), "", application);
    if (notify) notify->Release();
    return S_OK;
  }
  DVD_SLOT_IMPL(11)
  STDMETHODIMP GetDiscType(LONG* type) override {
    if (!type) return E_POINTER;
    Disc d;
    *type = DiscOf(Device(), &d) ? d.type : kDiscUnknown;
    return S_OK;
  }
  DVD_SLOT_IMPL(13) DVD_SLOT_IMPL(14) DVD_SLOT_IMPL(15)
  STDMETHODIMP Prepare(LONG, const char*, IDvdMuxNotify* notify) override {
    std::lock_guard<std::mutex> g(stateLock_);
    // One title at a time: the open one must be closed before another can be prepared.
    if (rec_) return E_FAIL;
    std::string why;
    rec_ = OpenRecording(device_, &why);
    if (!rec_) return E_FAIL;
    rec_->SetAc3(ac3_);
    full_ = false;
    if (notify_) notify_->Release();
    notify_ = notify;
    if (notify_) {
      notify_->AddRef();
      // This callback runs with stateLock_ held, and the mutex is not recursive, so it must not
      // call back into methods here that lock it.
      notify_->OnProgress(100);
    }
    return S_OK;
  }
  STDMETHODIMP GetTitleCount(LONG which, LONG* value) override {
    if (!value) return E_POINTER;
    if (which != 0) return E_INVALIDARG;
    Disc d;
    if (!DiscOf(Device(), &d)) return E_FAIL;
    *value = static_cast<LONG>(d.titles.size());
    return S_OK;
  }
  STDMETHODIMP SetApplication(const void* block) override {
    if (!block) return E_POINTER;
    const char* name = nullptr;
    // The block begins with a pointer to the name; memcpy reads it without assuming the block's
    // alignment.
    std::memcpy(&name, block, sizeof name);
    std::lock_guard<std::mutex> g(stateLock_);
    // At most 32 characters are read, so a name filling all 32 needs no terminator.
    application_ = name ? std::string(name, strnlen(name, 32)) : std::string();
    return S_OK;
  }
  // Two callbacks take part: the one held since Prepare hears of a stop, while the one passed here
  // hears of success. With no title open the call fails.
  STDMETHODIMP CloseTitle(LONG, const char* volumeTitle, IDvdMuxNotify* notify) override {
    std::unique_ptr<Recording> rec;
    std::string application;
    IDvdMuxNotify* held = nullptr;
    {
      std::lock_guard<std::mutex> g(stateLock_);
      rec = std::move(rec_);
      application = application_;
      std::swap(held, notify_);
    }
    if (!rec) {
      if (held) held->Release();
      return E_FAIL;
    }
    VobWriter::Stop stop = VobWriter::Stop::None;
    // Read before rec is moved away; it is the sector count reported if closing stops the title.
    const int64_t before = rec->Sectors();
    HRESULT hr = CloseRecording(std::move(rec), volumeTitle ? volumeTitle : "", application, &stop);
    {
      std::lock_guard<std::mutex> g(stateLock_);
      // NoteStopped reports through notify_, so the held callback is swapped in for that call and
      // back out under the same lock. If full_ is already set, the stop was reported earlier and
      // no second event is sent.
      std::swap(held, notify_);
      NoteStopped(stop, before);  // what was still queued filled the disc
      std::swap(held, notify_);
    }
    if (held) held->Release();
    if (SUCCEEDED(hr) && notify) notify->OnProgress(100);
    return hr;
  }
  DVD_SLOT_IMPL(20) DVD_SLOT_IMPL(21) DVD_SLOT_IMPL(22) DVD_SLOT_IMPL(23) DVD_SLOT_IMPL(24) DVD_SLOT_IMPL(25)
  STDMETHODIMP GetFreeSpace(LONG* blocks, LONG* blockSize) override {
    if (!blocks || !blockSize) return E_POINTER;
    Disc d;
    // A closed disc reports 0 free blocks, and larger counts are clamped to what a LONG can hold.
    if (!DiscOf(Device(), &d) || d.type == kDiscUnknown) return E_FAIL;
    *blocks = static_cast<LONG>(std::min<int64_t>(d.closed ? 0 : d.Free(), 0x7FFFFFFF));
    *blockSize = static_cast<LONG>(kSector);
    return S_OK;
  }
  STDMETHODIMP EraseDisc(LONG flags, IDvdMuxNotify* notify) override {
    // The dvd:: qualifier is needed because this method's own name hides the free function.
    HRESULT hr = dvd::EraseDisc(Device(), (flags & 0x40000000) != 0);
    if (SUCCEEDED(hr) && notify) notify->OnProgress(100);
    return hr;
  }

  // IDvdMuxOption
  STDMETHODIMP SetOption(LONG id, LONG value) override {
    if (id < 0 || id >= 16) return E_INVALIDARG;
    std::lock_guard<std::mutex> g(stateLock_);
    options_[id] = value;
    return S_OK;
  }

 private:
  static void DefaultProfile(LONG mode, LONG* block) {
    std::fill(block, block + kProfileValues, 0);
    block[0] = mode;
    block[1] = 6000;  // kbit/s of the pictures; they are taken as they come
    block[17] = 1;
  }
  // Tells the caller once that the title took no more (1 disc full, 2 write failure).
  void NoteStopped(VobWriter::Stop stop, int64_t sectors) {
    // The caller must hold stateLock_. Take and Ended call this after every unit, so None and
    // repeats return at once.
    if (full_ || stop == VobWriter::Stop::None) return;
    full_ = true;
    if (notify_) notify_->OnEvent(stop == VobWriter::Stop::Full ? 1 : 2, static_cast<LONG>(sectors));
  }
  // Must not be called with stateLock_ held, as it would wait on itself.
  int Device() {
    std::lock_guard<std::mutex> g(stateLock_);
    return device_;
  }

  CCritSec lock_;
  std::unique_ptr<EngineInput> video_, audio_;
  // Guards the recording, callback, flags and settings below; lock_ is the one given to the base
  // filter and the pins.
  std::mutex stateLock_;  // the inputs deliver on their own threads
  std::unique_ptr<Recording> rec_;
  // Holds one reference from Prepare until the title is closed or released.
  IDvdMuxNotify* notify_ = nullptr;
  bool full_ = false;
  bool completed_ = false;
  bool ac3_ = false;
  LONG format_ = 3;
  int device_ = 0;
  LONG profile_[kProfileValues] = {};
  LONG options_[16] = {};
  std::string application_ = "Sarnovite";
};

}  // namespace

CUnknown* NewUleadMuxer(LPUNKNOWN outer) { return new (std::nothrow) UleadMuxer(outer); }

}  // namespace codecs::dvd
