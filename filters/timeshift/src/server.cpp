// The kxts server module: "DVB Time-Shift" and its four exports.
#include "dshow/dllsetup.h"
#include "timeshift/TimeShiftFilter.h"

namespace {

const REGPINTYPES kStreamType = {&MEDIATYPE_Stream, &MEDIASUBTYPE_NULL};
const REGFILTERPINS kPins[] = {
    {L"Stream In", FALSE, FALSE, FALSE, FALSE, &CLSID_TimeShiftFilter, L"Stream 1", 1, &kStreamType},
    {L"Stream Out", FALSE, TRUE, FALSE, FALSE, &CLSID_TimeShiftFilter, L"Input", 1, &kStreamType},
};
// The merit lies below MERIT_DO_NOT_USE (0x00200000), so automatic graph building passes the
// filter over. The 2 must match the entries in kPins.
const AMOVIESETUP_FILTER kSetup = {&CLSID_TimeShiftFilter, L"DVB Time-Shift", 0x00100050, 2, kPins};

}  // namespace

// DirectShow's class factory code finds this table and its count by name, so both stay outside the
// unnamed namespace.
CFactoryTemplate g_Templates[] = {
    {L"DVB Time-Shift", &CLSID_TimeShiftFilter, CTimeShiftFilter::CreateInstance, nullptr, &kSetup},
};
int g_cTemplates = sizeof g_Templates / sizeof g_Templates[0];

SARN_DSHOW_SERVER_EXPORTS()
