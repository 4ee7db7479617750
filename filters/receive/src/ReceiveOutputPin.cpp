/*
 * Offers a single media type, an MPEG stream whose subtype follows the video flag, and accepts
 * only a matching major type and subtype.
 */
#include "receive/ReceiveFilter.h"

CReceiveOutputPin::CReceiveOutputPin(HRESULT* phr, CAsyncReader* filter, CAsyncIo* io, CCritSec* lock)
    : CAsyncOutputPin(phr, filter, io, lock) {}

HRESULT CReceiveOutputPin::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  // Read once, so the check and the choice below use the same value.
  LONG flag = video_;
  if (flag != 0 && flag != 1) return E_FAIL;
  mt->InitMediaType();
  mt->SetType(&MEDIATYPE_Stream);
  mt->SetSubtype(flag == 1 ? &MEDIASUBTYPE_MPEG2_PROGRAM : &MEDIASUBTYPE_MPEG2_AUDIO);
  return S_OK;
}

HRESULT CReceiveOutputPin::CheckMediaType(const CMediaType* mt) {
  CAutoLock l(m_pLock);
  CMediaType mine;
  if (GetMediaType(0, &mine) != S_OK) return S_FALSE;
  return *mt->Type() == *mine.Type() && *mt->Subtype() == *mine.Subtype() ? S_OK : S_FALSE;
}
