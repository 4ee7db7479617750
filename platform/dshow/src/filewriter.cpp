// The File Writer: IFileSinkFilter2; what it receives goes into the file
// (opened when the graph leaves stopped, closed when it stops).
#include <string>

#include "dshow/capture.h"
#include "dshow/wstr.h"
#include "renderers.h"
#include "sink.h"
#include "win32/file.h"
#include "win32/handle.h"

namespace dshow {

namespace {

class CFileWriter final : public CSinkFilter, public IFileSinkFilter2 {
 public:
  explicit CFileWriter(LPUNKNOWN outer) : CSinkFilter("File writer", outer, CLSID_FileWriter, true) {
    HRESULT hr = S_OK;
    AddInput(std::make_unique<CSinkInputPin>(this, &hr, L"Input"));
  }
  // Covers a writer destroyed without a Stop, whose file would otherwise stay open.
  ~CFileWriter() override { CloseFile(); }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // IFileSinkFilter2 derives from IFileSinkFilter, so one pointer serves both ids.
    if (riid == IID_IFileSinkFilter || riid == IID_IFileSinkFilter2)
      return GetInterface(static_cast<IFileSinkFilter2*>(this), ppv);
    return CSinkFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  // Any type will do, since OnSample writes the bytes as they come.
  HRESULT AcceptsType(const CMediaType*) override { return S_OK; }

  STDMETHODIMP SetFileName(LPCOLESTR name, const AM_MEDIA_TYPE* mt) override {
    if (!name) return E_POINTER;
    CAutoLock l(&m_csFilter);
    // The name is used when Pause opens the file, so a change in a later state would leave
    // GetCurFile naming a file other than the one being written.
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    m_name = name;
    m_type = mt ? CMediaType(*mt) : CMediaType();
    return S_OK;
  }
  STDMETHODIMP GetCurFile(LPOLESTR* name, AM_MEDIA_TYPE* mt) override {
    if (!name) return E_POINTER;
    CAutoLock l(&m_csFilter);
    *name = nullptr;
    if (m_name.empty()) return E_FAIL;
    *name = TaskMemWide(m_name.c_str());
    if (mt) CopyMediaType(mt, &m_type);
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP SetMode(DWORD flags) override {
    // Any bit besides AM_FILE_OVERWRITE is refused. The mode may change in any state, but it takes
    // effect the next time the file is opened.
    if (flags & ~static_cast<DWORD>(AM_FILE_OVERWRITE)) return E_INVALIDARG;
    CAutoLock l(&m_csFilter);
    m_mode = flags;
    return S_OK;
  }
  STDMETHODIMP GetMode(DWORD* flags) override {
    if (!flags) return E_POINTER;
    CAutoLock l(&m_csFilter);
    *flags = m_mode;
    return S_OK;
  }

  // AM_FILE_OVERWRITE truncates an existing file; without it the writer
  // writes from its start over what is there, leaving any longer tail.
  STDMETHODIMP Pause() override {
    CAutoLock l(&m_csFilter);
    // True just when leaving the stopped state. Pausing a running graph keeps the open file and
    // its position, so writing continues where it left off.
    if (IsStopped()) {
      if (m_name.empty()) return E_FAIL;
      std::string path = Narrow(m_name);
      DWORD disposition = (m_mode & AM_FILE_OVERWRITE) ? CREATE_ALWAYS : OPEN_ALWAYS;
      // Other programs may read the file while it is being written, but they cannot open it for
      // writing.
      m_file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
      if (m_file == INVALID_HANDLE_VALUE) {
        // CreateFileA reports failure as INVALID_HANDLE_VALUE, which is not null, whereas
        // CloseFile and OnSample take null to mean no file.
        m_file = nullptr;
        return HRESULT_FROM_WIN32(GetLastError());
      }
    }
    return CSinkFilter::Pause();
  }
  STDMETHODIMP Stop() override {
    CAutoLock l(&m_csFilter);
    HRESULT hr = CSinkFilter::Stop();
    CloseFile();
    return hr;
  }
  HRESULT OnSample(CSinkInputPin*, IMediaSample* sample) override {
    BYTE* p = nullptr;
    sample->GetPointer(&p);
    DWORD n = static_cast<DWORD>(sample->GetActualDataLength()), written = 0;
    // Holding the filter lock during the write keeps Stop from closing the handle in the middle of
    // it. A sample that gets the lock after Stop finds m_file null and is refused.
    CAutoLock l(&m_csFilter);
    if (!m_file) return VFW_E_WRONG_STATE;
    // A short write counts as a failure too. EC_ERRORABORT lets the application learn of it, while
    // E_FAIL goes back to the sender.
    if (!WriteFile(m_file, p, n, &written, nullptr) || written != n) {
      NotifyEvent(EC_ERRORABORT, HRESULT_FROM_WIN32(GetLastError()), 0);
      return E_FAIL;
    }
    return S_OK;
  }

 private:
  // May be called repeatedly, as the destructor does after a Stop, because the handle is cleared
  // once closed.
  void CloseFile() {
    if (m_file) CloseHandle(m_file);
    m_file = nullptr;
  }
  std::wstring m_name;
  CMediaType m_type;
  DWORD m_mode = 0;
  HANDLE m_file = nullptr;
};

}  // namespace

HRESULT CreateFileWriter(LPUNKNOWN outer, REFIID riid, void** ppv) { return MakeFilter<CFileWriter>(outer, riid, ppv); }

}  // namespace dshow
