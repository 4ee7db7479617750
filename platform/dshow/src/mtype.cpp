/*
 * Manages media types, whose format block and pUnk reference are owned by the structure holding
 * them. Free functions copy and release plain structures, and CMediaType wraps them so that
 * construction, assignment and destruction keep that ownership. Format blocks come from the COM
 * task allocator, so a block can be freed by a different component from the one that allocated it.
 */
#include "dshow/mtype.h"

#include <cstring>

#include "com/objbase.h"

// Releases what the structure owns but not the structure itself. The fields are nulled, so a
// second call is harmless.
void FreeMediaType(AM_MEDIA_TYPE& mt) {
  if (mt.cbFormat && mt.pbFormat) CoTaskMemFree(mt.pbFormat);
  mt.cbFormat = 0;
  mt.pbFormat = nullptr;
  if (mt.pUnk) {
    mt.pUnk->Release();
    mt.pUnk = nullptr;
  }
}

void DeleteMediaType(AM_MEDIA_TYPE* mt) {
  if (!mt) return;
  FreeMediaType(*mt);
  CoTaskMemFree(mt);
}

// Makes a deep copy of the format block and adds a reference to pUnk. The old contents of dst are
// overwritten without being freed, so it must own nothing on entry.
HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src) {
  *dst = *src;
  if (src->cbFormat) {
    dst->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(src->cbFormat));
    if (!dst->pbFormat) {
      dst->cbFormat = 0;
      // The pointer was copied but not yet referenced; clearing it keeps a later FreeMediaType
      // from releasing a reference that dst does not own.
      dst->pUnk = nullptr;
      return E_OUTOFMEMORY;
    }
    std::memcpy(dst->pbFormat, src->pbFormat, src->cbFormat);
  } else {
    dst->pbFormat = nullptr;
  }
  if (dst->pUnk) dst->pUnk->AddRef();
  return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* src) {
  auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!mt) return nullptr;
  if (FAILED(CopyMediaType(mt, src))) {
    // Freeing the bare structure is enough, because a failed copy leaves it owning nothing.
    CoTaskMemFree(mt);
    return nullptr;
  }
  return mt;
}

CMediaType::CMediaType() { InitMediaType(); }

CMediaType::CMediaType(const GUID* type) {
  InitMediaType();
  majortype = *type;
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& mt, HRESULT* phr) {
  InitMediaType();
  HRESULT hr = Set(mt);
  if (phr) *phr = hr;
}

CMediaType::CMediaType(const CMediaType& mt, HRESULT* phr) : CMediaType(static_cast<const AM_MEDIA_TYPE&>(mt), phr) {}

CMediaType::~CMediaType() { FreeMediaType(*this); }

CMediaType& CMediaType::operator=(const CMediaType& mt) {
  Set(mt);
  return *this;
}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& mt) {
  Set(mt);
  return *this;
}

// Sample size, the sample flags and pUnk are not compared, so types differing only in those are
// equal.
bool CMediaType::operator==(const CMediaType& o) const {
  return majortype == o.majortype && subtype == o.subtype && formattype == o.formattype && cbFormat == o.cbFormat &&
         (cbFormat == 0 || std::memcmp(pbFormat, o.pbFormat, cbFormat) == 0);
}

HRESULT CMediaType::Set(const CMediaType& mt) { return Set(static_cast<const AM_MEDIA_TYPE&>(mt)); }

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& mt) {
  // Without this test, setting a type to itself would free the format block before copying it.
  if (&mt == this) return S_OK;
  FreeMediaType(*this);
  HRESULT hr = CopyMediaType(this, &mt);
  return hr;
}

void CMediaType::SetSampleSize(ULONG size) {
  if (size == 0) {
    SetVariableSize();
  } else {
    bFixedSizeSamples = TRUE;
    lSampleSize = size;
  }
}

BOOL CMediaType::SetFormat(const BYTE* format, ULONG length) {
  if (length && !AllocFormatBuffer(length)) return FALSE;
  if (!length) ResetFormatBuffer();
  if (length) std::memcpy(pbFormat, format, length);
  return TRUE;
}

// Gives a block of the given length without keeping the old bytes. A block already of that length
// is returned as it is, not zeroed. On failure the old block stays in place.
BYTE* CMediaType::AllocFormatBuffer(ULONG length) {
  if (cbFormat == length && pbFormat) return pbFormat;
  auto* p = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!p) return nullptr;
  std::memset(p, 0, length);
  if (cbFormat && pbFormat) CoTaskMemFree(pbFormat);
  pbFormat = p;
  cbFormat = length;
  return p;
}

// Keeps the bytes that fit and zeroes the rest: growing from 40 to 64 copies 40 and leaves 24
// zero, while shrinking from 64 to 40 copies 40.
BYTE* CMediaType::ReallocFormatBuffer(ULONG length) {
  auto* p = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!p) return nullptr;
  std::memset(p, 0, length);
  if (cbFormat && pbFormat) {
    std::memcpy(p, pbFormat, cbFormat < length ? cbFormat : length);
    CoTaskMemFree(pbFormat);
  }
  pbFormat = p;
  cbFormat = length;
  return p;
}

void CMediaType::ResetFormatBuffer() {
  if (cbFormat && pbFormat) CoTaskMemFree(pbFormat);
  cbFormat = 0;
  pbFormat = nullptr;
}

// Overwrites the pointers without freeing them, so it suits only an object that owns nothing yet,
// as in the constructors.
void CMediaType::InitMediaType() {
  std::memset(static_cast<AM_MEDIA_TYPE*>(this), 0, sizeof(AM_MEDIA_TYPE));
  lSampleSize = 1;
  bFixedSizeSamples = TRUE;
}

// Only null GUIDs in p act as wildcards, so the test is one-sided: a p with just a major type
// accepts any subtype and format, but a null subtype here fails against a specific one in p. Once
// p names a format type, the format blocks must also be identical.
BOOL CMediaType::MatchesPartial(const CMediaType* p) const {
  if (p->majortype != GUID_NULL && majortype != p->majortype) return FALSE;
  if (p->subtype != GUID_NULL && subtype != p->subtype) return FALSE;
  if (p->formattype != GUID_NULL) {
    if (formattype != p->formattype || cbFormat != p->cbFormat) return FALSE;
    if (cbFormat && std::memcmp(pbFormat, p->pbFormat, cbFormat) != 0) return FALSE;
  }
  return TRUE;
}

// A null subtype alone does not count as partial.
BOOL CMediaType::IsPartiallySpecified() const { return majortype == GUID_NULL || formattype == GUID_NULL; }
