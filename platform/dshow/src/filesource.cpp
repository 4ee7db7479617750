// "File Source (Async.)": the async reader over a file it opens itself.
#include <string>

#include "dshow/asyncrdr.h"
#include "dshow/setup.h"
#include "dshow/wstr.h"
#include "renderers.h"
#include "sink.h"

namespace dshow {

namespace {

// Transport packets start with 0x47 every 188 bytes; a program stream with a pack header.
GUID SubtypeOf(CAsyncStream* stream) {
  // 377 bytes reach exactly to the first byte of the third packet: offsets 0, 188 and 376.
  BYTE head[188 * 2 + 1] = {};
  DWORD got = 0;
  // The lock keeps the seek and the read together, so that no other reader moves the position
  // between them.
  stream->Lock();
  if (stream->SetPointer(0) == S_OK) stream->Read(head, sizeof head, FALSE, &got);
  stream->Unlock();
  // All 377 bytes must have been read, so a file shorter than that is not recognised as a
  // transport stream.
  if (got >= sizeof head && head[0] == 0x47 && head[188] == 0x47 && head[376] == 0x47)
    return MEDIASUBTYPE_MPEG2_TRANSPORT;
  // The buffer starts out zeroed, so got is checked to be sure the four start code bytes came from
  // the file.
  if (got >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0xBA) return MEDIASUBTYPE_MPEG2_PROGRAM;
  return GUID_NULL;
}

class CFileSource final : public CAsyncReader, public IFileSourceFilter {
 public:
  explicit CFileSource(LPUNKNOWN outer) : CAsyncReader("File Source (Async.)", outer, &m_file, nullptr, CLSID_AsyncReader) {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IFileSourceFilter) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
    return CAsyncReader::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* mt) override {
    if (!fileName) return E_POINTER;
    CAutoLock l(&m_csFilter);
    // A connected pin has already agreed on a media type with its peer, which a new file could
    // contradict; the caller has to disconnect first.
    if (m_OutputPin.IsConnected()) return VFW_E_ALREADY_CONNECTED;
    HRESULT hr = m_file.Open(Narrow(fileName).c_str());
    if (FAILED(hr)) return hr;
    // Stored after the open succeeded, so a failed Load does not change the name that GetCurFile
    // reports.
    m_name = fileName;
    // A type from the caller is taken without looking at the file. Otherwise the type is a byte
    // stream whose subtype comes from the first bytes, or GUID_NULL if they are not recognised.
    if (mt) {
      m_mt = *mt;
    } else {
      m_mt = CMediaType(&MEDIATYPE_Stream);
      GUID subtype = SubtypeOf(&m_file);
      m_mt.SetSubtype(&subtype);
      m_mt.SetFormatType(&FORMAT_None);
    }
    return S_OK;
  }
  STDMETHODIMP GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* mt) override {
    if (!fileName) return E_POINTER;
    CAutoLock l(&m_csFilter);
    *fileName = nullptr;
    // Before the first successful Load the call fails, with *fileName already null.
    if (m_name.empty()) return E_FAIL;
    *fileName = TaskMemWide(m_name.c_str());
    if (mt) CopyMediaType(mt, &m_mt);
    return *fileName ? S_OK : E_OUTOFMEMORY;
  }

 private:
  CFileAsyncStream m_file;  // the base keeps its address only; nothing reads it before Load
  std::wstring m_name;
};

}  // namespace

HRESULT CreateFileSource(LPUNKNOWN outer, REFIID riid, void** ppv) { return MakeFilter<CFileSource>(outer, riid, ppv); }

}  // namespace dshow
