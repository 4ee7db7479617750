/*
 * Forwards the pull worker's callbacks to the input pin and reports read errors, except a wrong
 * state, as an abort followed by end of stream.
 */
#include "timeshift/TimeShiftPull.h"

#include "dshow/errors.h"
#include "timeshift/TimeShiftInputPin.h"

HRESULT CTimeShiftPull::Receive(IMediaSample* sample) { return pin_->Receive(sample); }

HRESULT CTimeShiftPull::EndOfStream() { return pin_->EndOfStream(); }

void CTimeShiftPull::OnError(HRESULT hr) {
  if (hr == VFW_E_WRONG_STATE) return;
  filter_->NotifyEvent(EC_ERRORABORT, hr, 0);
  pin_->EndOfStream();
}

HRESULT CTimeShiftPull::BeginFlush() { return pin_->BeginFlush(); }

HRESULT CTimeShiftPull::EndFlush() { return pin_->EndFlush(); }
