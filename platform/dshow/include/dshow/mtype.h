// Media types: the AM_MEDIA_TYPE helpers and the CMediaType value class.
#pragma once

#include "dshow/strmif.h"

// A task-memory copy of a type (free with DeleteMediaType); null without memory.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* src);
// Deep copy into a plain struct; E_OUTOFMEMORY when the format cannot be copied.
HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src);
// Frees the format block and the interface of a type, leaving the struct.
void FreeMediaType(AM_MEDIA_TYPE& mt);
// FreeMediaType and frees the struct (task memory).
void DeleteMediaType(AM_MEDIA_TYPE* mt);

class CMediaType : public AM_MEDIA_TYPE {
 public:
  CMediaType();
  explicit CMediaType(const GUID* majortype);
  CMediaType(const AM_MEDIA_TYPE& mt, HRESULT* phr = nullptr);
  CMediaType(const CMediaType& mt, HRESULT* phr = nullptr);
  ~CMediaType();
  CMediaType& operator=(const CMediaType& mt);
  CMediaType& operator=(const AM_MEDIA_TYPE& mt);
  // Same major type, subtype, format type and format bytes.
  bool operator==(const CMediaType& other) const;
  bool operator!=(const CMediaType& other) const { return !(*this == other); }
  HRESULT Set(const CMediaType& mt);
  HRESULT Set(const AM_MEDIA_TYPE& mt);
  BOOL IsValid() const { return majortype != GUID_NULL; }
  const GUID* Type() const { return &majortype; }
  void SetType(const GUID* type) { majortype = *type; }
  const GUID* Subtype() const { return &subtype; }
  void SetSubtype(const GUID* type) { subtype = *type; }
  BOOL IsFixedSize() const { return bFixedSizeSamples; }
  BOOL IsTemporalCompressed() const { return bTemporalCompression; }
  ULONG GetSampleSize() const { return bFixedSizeSamples ? lSampleSize : 0; }
  void SetSampleSize(ULONG size);
  void SetVariableSize() { bFixedSizeSamples = FALSE; }
  void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }
  const GUID* FormatType() const { return &formattype; }
  void SetFormatType(const GUID* type) { formattype = *type; }
  BYTE* Format() const { return pbFormat; }
  ULONG FormatLength() const { return cbFormat; }
  BOOL SetFormat(const BYTE* format, ULONG length);  // copies; FALSE without memory
  BYTE* AllocFormatBuffer(ULONG length);              // a zeroed format of that size
  BYTE* ReallocFormatBuffer(ULONG length);
  void ResetFormatBuffer();
  void InitMediaType();
  // The other type names a subset of this one: GUID_NULL fields of the
  // other match anything (major type, subtype, and format type with its bytes).
  BOOL MatchesPartial(const CMediaType* partial) const;
  BOOL IsPartiallySpecified() const;  // major type or format type left open
};
