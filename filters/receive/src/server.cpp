// The kxRcv server module: "DVB Receive Filter" and its four exports.
#include "dshow/dllsetup.h"
#include "receive/ReceiveFilter.h"

namespace {

const REGPINTYPES kStreamType = {&MEDIATYPE_Stream, &MEDIASUBTYPE_NULL};
// The four flags after the name read rendered, output, zero and many, so only output is set.
const REGFILTERPINS kPins[] = {
    {L"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, L"Input", 1, &kStreamType},
};
const AMOVIESETUP_FILTER kSetup = {&CLSID_ReceiveFilter, L"DVB Receive Filter", 0x00100050, 1, kPins};

}  // namespace

CFactoryTemplate g_Templates[] = {
    {L"DVB Receive Filter", &CLSID_ReceiveFilter, CReceiveFilter::CreateInstance, nullptr, &kSetup},
};
// Counted from the array, so a template added to g_Templates is served and registered too.
int g_cTemplates = sizeof g_Templates / sizeof g_Templates[0];

SARN_DSHOW_SERVER_EXPORTS()
