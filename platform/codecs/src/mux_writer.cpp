// The recording writer of the "CL" set: whatever its input carries is
// appended to the file named through IFileSinkFilter, created anew when the
// graph starts; the end of the stream completes the graph.
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>

#include "codec_common.h"
#include "com/objbase.h"
#include "dshow/wstr.h"
#include "enc_filters.h"
#include "win32/file.h"
#include "win32/handle.h"

namespace codecs {

namespace {

class FileWriter;

// Passes samples and the stream end to FileWriter once the base class has accepted them.
class WriterInput final : public CBaseInputPin {
 public:
  WriterInput(FileWriter* w, CCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const CMediaType* mt) override { return mt->majortype == MEDIATYPE_Stream ? S_OK : S_FALSE; }
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;

 private:
  FileWriter* writer_;
};

class FileWriter final : public CBaseFilter, public IFileSinkFilter, public SettingsSource {
 public:
  FileWriter(LPUNKNOWN outer, const EncoderProfile& p) : CBaseFilter("file writer", outer, &lock_, *p.clsid) {
    HRESULT hr = S_OK;
    in_ = std::make_unique<WriterInput>(this, &lock_, &hr);
  }
  // Covers a filter released without a Stop.
  ~FileWriter() override { Close(); }

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? in_.get() : nullptr; }

  STDMETHODIMP Pause() override {
    {
      CAutoLock l(&lock_);
      // The file is created only when leaving Stopped; pausing a running graph keeps the open
      // handle and what was written. CREATE_ALWAYS empties an existing file.
      if (m_State == State_Stopped) {
        std::lock_guard<std::mutex> g(fileLock_);
        // Without a name the start fails here, before the base class changes the state.
        if (name_.empty()) return E_FAIL;
        file_ = CreateFileA(name_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file_ == INVALID_HANDLE_VALUE) {
          // A failed open is stored as null, so the other methods have one value to test for "no
          // file".
          file_ = nullptr;
          return HRESULT_FROM_WIN32(GetLastError());
        }
      }
    }
    return CBaseFilter::Pause();
  }
  STDMETHODIMP Stop() override {
    // The base class stops the input first. A Write that still gets through after Close finds no
    // handle and returns VFW_E_WRONG_STATE.
    HRESULT hr = CBaseFilter::Stop();
    Close();
    return hr;
  }

  // Only stores the name. A file already open is not touched; the new name counts from the next
  // start out of Stopped.
  STDMETHODIMP SetFileName(LPCOLESTR fileName, const AM_MEDIA_TYPE*) override {
    if (!fileName) return E_POINTER;
    std::lock_guard<std::mutex> g(fileLock_);
    name_ = dshow::Narrow(fileName);
    return S_OK;
  }
  STDMETHODIMP GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* mt) override {
    if (!fileName) return E_POINTER;
    std::lock_guard<std::mutex> g(fileLock_);
    *fileName = nullptr;
    if (name_.empty()) return E_FAIL;
    const std::wstring w = dshow::Widen(name_);
    // The caller owns the string and frees it with CoTaskMemFree. The extra element holds the
    // terminator, so eight characters need nine.
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(WCHAR)));
    if (!out) return E_OUTOFMEMORY;
    std::wmemcpy(out, w.c_str(), w.size() + 1);
    *fileName = out;
    // Reports no media type, since none is stored.
    if (mt) std::memset(mt, 0, sizeof *mt);
    return S_OK;
  }

  HRESULT Write(IMediaSample* sample) {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const DWORD size = static_cast<DWORD>(sample->GetActualDataLength());
    std::lock_guard<std::mutex> g(fileLock_);
    if (!file_) return VFW_E_WRONG_STATE;
    DWORD written = 0;
    // A short write counts as a failure too; the graph is told to abort and the sample is not
    // counted.
    if (!WriteFile(file_, data, size, &written, nullptr) || written != size) {
      NotifyEvent(EC_ERRORABORT, HRESULT_FROM_WIN32(GetLastError()), 0);
      return E_FAIL;
    }
    ++s_.unitsOut;
    return S_OK;
  }
  HRESULT Ended() {
    {
      std::lock_guard<std::mutex> g(fileLock_);
      // Flushed before EC_COMPLETE is sent, so the data has been handed to the disk when the
      // application hears of the end. The handle stays open until Stop.
      if (file_) FlushFileBuffers(file_);
    }
    return NotifyEvent(EC_COMPLETE, S_OK, 0);
  }

  void Settings(EncoderSettings* out) override {
    std::lock_guard<std::mutex> g(fileLock_);
    *out = s_;
  }

 private:
  // May be called repeatedly: the handle is cleared after closing, so Stop followed by the
  // destructor closes it once.
  void Close() {
    std::lock_guard<std::mutex> g(fileLock_);
    if (file_) CloseHandle(file_);
    file_ = nullptr;
  }

  CCritSec lock_;
  std::unique_ptr<WriterInput> in_;
  // Guards name_, file_ and s_, which the application and the streaming thread both use.
  std::mutex fileLock_;
  std::string name_;
  HANDLE file_ = nullptr;
  EncoderSettings s_;
};

WriterInput::WriterInput(FileWriter* w, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin("writer in", w, lock, phr, L"Input"), writer_(w) {}

STDMETHODIMP WriterInput::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return writer_->Write(sample);
}

STDMETHODIMP WriterInput::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  m_bAtEndOfStream = TRUE;
  return writer_->Ended();
}

}  // namespace

CUnknown* NewFileWriter(const EncoderProfile& p, LPUNKNOWN outer) { return new (std::nothrow) FileWriter(outer, p); }

}  // namespace codecs
