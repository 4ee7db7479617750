// "DVB Source": the teletext and DVB subtitle streams of the set-up service.
#include <algorithm>
#include <cstring>

#include "drivers/dvb_source.h"
#include "teletext_draw.h"
#include "win32/window.h"

namespace drivers {

// --- Subtitles: the choice the splitter of the graph follows ---

STDMETHODIMP DvbSource::GetSubtitleCount(int* count) {
  if (!count) return E_POINTER;
  const auto svc = SetUpService();
  *count = svc && svc->subtitlePid ? 1 : 0;
  return S_OK;
}

// Index 0 is the one valid index. The language buffer needs four bytes: they are cleared first and
// at most three letters are copied, so the text stays terminated even when the code is shorter.
STDMETHODIMP DvbSource::GetSubtitlePid(int index, int* pid, char* language) {
  if (!pid) return E_POINTER;
  const auto svc = SetUpService();
  if (!svc || !svc->subtitlePid || index != 0) return E_INVALIDARG;
  *pid = svc->subtitlePid;
  if (language) {
    std::memset(language, 0, 4);
    std::memcpy(language, svc->subtitleLanguage.data(), std::min<size_t>(3, svc->subtitleLanguage.size()));
  }
  return S_OK;
}

STDMETHODIMP DvbSource::StartSubtitles(int pid) { return SelectSubtitle(pid, 0); }

// -1 means off to the splitter. A 0 would not do, since the splitter takes 0 as "no choice made"
// and falls back to the first subtitle stream of the service.
STDMETHODIMP DvbSource::StopSubtitles() {
  *subtitleChoice_ = -1;
  return S_OK;
}

// PID 0 acts as a stop. The page is checked but not stored, and the check is skipped when either
// the caller or the service gives page 0.
STDMETHODIMP DvbSource::SelectSubtitle(int pid, int page) {
  if (pid == 0) return StopSubtitles();
  const auto svc = SetUpService();
  if (!svc || !svc->subtitlePid || svc->subtitlePid != pid) return E_FAIL;
  if (page && svc->subtitlePageId && page != svc->subtitlePageId) return E_FAIL;
  *subtitleChoice_ = pid;
  return S_OK;
}

// --- Teletext ---

STDMETHODIMP DvbSource::GetTeletextPidCount(int* count) {
  if (!count) return E_POINTER;
  const auto svc = SetUpService();
  *count = svc && svc->teletextPid ? 1 : 0;
  return S_OK;
}

STDMETHODIMP DvbSource::GetTeletextPid(int index, int* pid) {
  if (!pid) return E_POINTER;
  const auto svc = SetUpService();
  if (!svc || !svc->teletextPid || index != 0) return E_INVALIDARG;
  *pid = svc->teletextPid;
  return S_OK;
}

// Expects lock_ to be held. The decoder is built on first use from the whole stream and rebuilt
// when stream_ points to another one, so pointers to it or its pages hold only until the next
// rebuild or reset.
const TeletextDecoder* DvbSource::TeletextNow() {
  if (!teletextPid_) return nullptr;
  RefreshStream();
  if (!stream_) return nullptr;
  if (!teletext_ || teletextStream_ != stream_) {
    teletext_ = std::make_unique<TeletextDecoder>();
    teletext_->PushTransportStream(reinterpret_cast<const uint8_t*>(stream_->bytes.data()), stream_->bytes.size(),
                                   static_cast<uint16_t>(teletextPid_));
    teletextStream_ = stream_;
  }
  return teletext_.get();
}

void DvbSource::DrawTeletext() {
  if (!teletextWindow_ || !IsWindow(teletextWindow_)) return;
  const TeletextDecoder* dec = TeletextNow();
  const TeletextPage* page = dec ? dec->Find(teletextPage_, teletextSubPage_) : nullptr;
  if (!page) {
    DrawTeletextPage(teletextWindow_, nullptr);
    return;
  }
  // The page number goes into a copy, because the decoder's own page is const and serves later
  // calls too.
  TeletextPage shown = *page;
  char number[9];
  // Page 0x100 gives "  P100  ": eight characters that overwrite the first eight of the page,
  // without the terminator. The mask keeps the number to three digits, so the width cannot grow.
  std::snprintf(number, sizeof number, "  P%03X  ", page->page & 0xFFF);
  std::memcpy(shown.text.data(), number, 8);
  DrawTeletextPage(teletextWindow_, &shown);
}

STDMETHODIMP DvbSource::SetTeletextPid(HWND window, int pid, int page, int subPage, int mode) {
  (void)mode;
  const auto svc = SetUpService();
  if (!svc || !svc->teletextPid || svc->teletextPid != pid) return E_FAIL;
  std::lock_guard<std::mutex> l(lock_);
  // TeletextNow compares streams, not PIDs, so without this reset a new PID would keep showing the
  // pages decoded for the old one.
  if (teletextPid_ != pid) teletext_.reset();
  teletextPid_ = pid;
  teletextWindow_ = window;
  // Page numbers are written in hex digits: page 100 is 0x100, which is also the default for 0.
  teletextPage_ = page ? page : 0x100;
  teletextSubPage_ = subPage;
  DrawTeletext();
  return S_OK;
}

STDMETHODIMP DvbSource::StartTeletext() {
  std::lock_guard<std::mutex> l(lock_);
  if (!teletextPid_) return E_FAIL;
  DrawTeletext();
  return S_OK;
}

// The selection moves only after the page is found, so a failed request leaves the current page in
// place.
STDMETHODIMP DvbSource::GetTeletextPage(int page, int subPage) {
  std::lock_guard<std::mutex> l(lock_);
  const TeletextDecoder* dec = TeletextNow();
  if (!dec || !dec->Find(page, subPage)) return E_FAIL;
  teletextPage_ = page;
  teletextSubPage_ = subPage;
  DrawTeletext();
  return S_OK;
}

STDMETHODIMP DvbSource::StopTeletext() {
  std::lock_guard<std::mutex> l(lock_);
  // PID 0 makes TeletextNow return null and StartTeletext fail until SetTeletextPid is called
  // again.
  teletextPid_ = 0;
  teletextWindow_ = nullptr;
  teletext_.reset();
  teletextStream_.reset();
  return S_OK;
}

// The shown page does not change here; the caller passes the result to GetTeletextPage to display
// it.
STDMETHODIMP DvbSource::NextTeletextPage(int* page, int* subPage) {
  if (!page || !subPage) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  const TeletextDecoder* dec = TeletextNow();
  return dec && dec->Next(page, subPage) ? S_OK : E_FAIL;
}

STDMETHODIMP DvbSource::PrevTeletextPage(int* page, int* subPage) {
  if (!page || !subPage) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  const TeletextDecoder* dec = TeletextNow();
  return dec && dec->Previous(page, subPage) ? S_OK : E_FAIL;
}

// The buffer must hold kTeletextPageBytes. The text gets the same page number at its start as the
// drawn page.
STDMETHODIMP DvbSource::ReadTeletextPage(int page, int subPage, BYTE* buffer) {
  if (!buffer) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  const TeletextDecoder* dec = TeletextNow();
  const TeletextPage* p = dec ? dec->Find(page, subPage) : nullptr;
  if (!p) return E_FAIL;
  std::memcpy(buffer, p->text.data(), kTeletextPageBytes);
  char number[9];
  std::snprintf(number, sizeof number, "  P%03X  ", p->page & 0xFFF);
  std::memcpy(buffer, number, 8);
  return S_OK;
}

STDMETHODIMP DvbSource::GetTeletextPageSize(int* width, int* height) {
  if (!width || !height) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  RECT r{};
  if (!teletextWindow_ || !GetClientRect(teletextWindow_, &r)) {
    *width = *height = 0;
    return E_FAIL;
  }
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return S_OK;
}

// Page 0 reads the links of the current page without redrawing, and flag is then ignored;
// otherwise flag is the subpage. The data buffer needs 24 bytes, for six 32-bit links.
STDMETHODIMP DvbSource::SelectTeletext(int page, BYTE* data, int flag) {
  if (page == 0 && !data) return S_OK;
  std::lock_guard<std::mutex> l(lock_);
  const TeletextDecoder* dec = TeletextNow();
  const TeletextPage* p = dec ? dec->Find(page ? page : teletextPage_, page ? flag : teletextSubPage_) : nullptr;
  if (!p) return E_FAIL;
  if (page) {
    teletextPage_ = page;
    teletextSubPage_ = flag;
    DrawTeletext();
  }
  if (data) {
    int32_t links[6];
    for (size_t i = 0; i < 6; ++i) links[i] = p->links[i];
    std::memcpy(data, links, sizeof links);
  }
  return S_OK;
}

}  // namespace drivers
