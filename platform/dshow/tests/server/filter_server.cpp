// A filter server module: one renderer of the program subtype with its
// registration data, exported through the template table.
#include "dshow/dllsetup.h"
#include "dshow/iopins.h"
#include "filter_server.h"

namespace {

// A renderer with one input pin that takes only the program subtype, and the static tables that
// describe it. The template ties the class id to Create, which makes instances, and to the setup
// data used for registration. The type listed there has to agree with CheckMediaType, or the
// filter would be offered streams that its pin refuses.
class CServerRenderer final : public CBaseFilter {
 public:
  class Input final : public CBaseInputPin {
   public:
    explicit Input(CServerRenderer* f) : CBaseInputPin("Server input", f, &f->lock_, nullptr, L"In") {}
    HRESULT CheckMediaType(const CMediaType* mt) override {
      return *mt->Subtype() == MEDIASUBTYPE_MPEG2_PROGRAM ? S_OK : S_FALSE;
    }
  };
  explicit CServerRenderer(LPUNKNOWN outer) : CBaseFilter("Server renderer", outer, &lock_, CLSID_ServerRenderer), in_(this) {}
  static CUnknown* Create(LPUNKNOWN outer, HRESULT*) { return new CServerRenderer(outer); }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &in_ : nullptr; }

 private:
  // Declared before in_, which is given its address, so the lock outlives the pin.
  CCritSec lock_;
  Input in_;
};

const REGPINTYPES kProgram = {&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_PROGRAM};
const REGFILTERPINS kPins[] = {{L"In", TRUE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, &kProgram}};
const AMOVIESETUP_FILTER kSetup = {&CLSID_ServerRenderer, L"Server Renderer", MERIT_NORMAL, 1, kPins};

}  // namespace

CFactoryTemplate g_Templates[] = {{L"Server Renderer", &CLSID_ServerRenderer, CServerRenderer::Create, nullptr, &kSetup}};
// Must equal the number of entries in g_Templates.
int g_cTemplates = 1;

SARN_DSHOW_SERVER_EXPORTS()
