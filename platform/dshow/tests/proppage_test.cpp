// A property page of the DirectSound renderer: the dialog, its state logic
// (dirty, apply), the site's notifications and the filter's page list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/objbase.h"
#include "dshow/control.h"
#include "dshow/cprop.h"
#include "dshow/stdfilters.h"
#include "sarn/temp_home.h"
#include "win32/dialog.h"
#include "win32/message.h"
#include "win32/window.h"

namespace {

// Takes one check-box page over a DirectSound renderer through a whole page life: site, object,
// activation, click, apply, deactivation and release. The fixture supplies the dialog template,
// renderer, page and parent window, the site records each status flag it is sent, and the volume
// read back from the renderer shows whether an apply reached it. The object must be set before
// activation, because OnActivate reads through the interface that OnConnect obtained. The other
// test fills a page list and checks what the property frame call recorded.
DEFINE_GUID(CLSID_VolumePage, 0x5D1C0030, 0x1111, 0x4A4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);
const int kDialogId = 300, kTitleId = 301, kCheckId = 1001;

// A page with one check box: checked means muted (volume -10000).
class CVolumePage final : public CBasePropertyPage {
 public:
  CVolumePage() : CBasePropertyPage("Volume page", nullptr, kDialogId, kTitleId) {}
  HRESULT OnConnect(IUnknown* object) override {
    // The reference stored here is the one OnDisconnect gives back. If the object has no
    // IBasicAudio, the caller gets the query's failure code.
    return object->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio_));
  }
  HRESULT OnDisconnect() override {
    // With the null check and the reset below, a second disconnect does nothing.
    if (audio_) audio_->Release();
    audio_ = nullptr;
    return S_OK;
  }
  HRESULT OnActivate() override {
    long volume = 0;
    audio_->get_Volume(&volume);
    // Only exactly -10000 shows as checked; a volume of -3000 would show as unchecked.
    CheckDlgButton(m_hwnd, kCheckId, volume == -10000 ? BST_CHECKED : BST_UNCHECKED);
    return S_OK;
  }
  HRESULT OnApplyChanges() override {
    // Counted so that a test can tell an Apply that reached the page from one answered before it.
    ++applied;
    return audio_->put_Volume(IsDlgButtonChecked(m_hwnd, kCheckId) == BST_CHECKED ? -10000 : 0);
  }
  INT_PTR OnReceiveMessage(HWND, UINT msg, WPARAM wParam, LPARAM) override {
    // The low word carries the control and the high word its notification, so other notifications
    // of the same box return FALSE. The automatic check box toggles itself; the handler only marks
    // the page, and the state is read at apply.
    if (msg == WM_COMMAND && LOWORD(wParam) == kCheckId && HIWORD(wParam) == BN_CLICKED) {
      SetDirty();
      return TRUE;
    }
    return FALSE;
  }
  int applied = 0;

 private:
  IBasicAudio* audio_ = nullptr;
};

// A fixture member, not a heap object, so Release only counts and never deletes. The count starts
// at 1 for the fixture, and a final 1 means that the page kept no reference.
class CSite final : public IPropertyPageSite {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid != IID_IUnknown && riid != IID_IPropertyPageSite) return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP OnStatusChange(DWORD flags) override {
    changes.push_back(flags);
    return S_OK;
  }
  STDMETHODIMP GetLocaleID(LCID* lcid) override {
    *lcid = 0x409;
    return S_OK;
  }
  STDMETHODIMP GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return E_NOTIMPL; }
  ULONG refs = 1;
  std::vector<DWORD> changes;
};

class PropertyPageTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    dialog_.style = WS_CHILD | DS_CONTROL;
    dialog_.cx = 200;
    dialog_.cy = 100;
    win32::DialogItemTemplate check;
    check.className = "BUTTON";
    check.text = "Mute";
    check.id = kCheckId;
    check.style = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX;
    check.cx = 50;
    check.cy = 10;
    dialog_.items.push_back(check);
    // MAKEINTRESOURCE makes a pointer value out of the id, so this compares pointers and not text.
    // The lambda holds this and hands out the address of dialog_, which is why TearDown clears the
    // lookup.
    win32::SetDialogTemplateLookup([this](HINSTANCE, LPCSTR name) -> const win32::DialogTemplate* {
      return name == MAKEINTRESOURCE(kDialogId) ? &dialog_ : nullptr;
    });
    ASSERT_EQ(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&renderer_)),
              S_OK);
    page_ = new CVolumePage;
    // A new page starts with a count of zero; this is the fixture's own reference, and releasing
    // it in TearDown lets the page go.
    page_->NonDelegatingAddRef();
    WNDCLASS wc{};
    wc.lpszClassName = "PropertyFrameTest";
    wc.lpfnWndProc = DefWindowProc;
    RegisterClass(&wc);
    parent_ = CreateWindowEx(0, "PropertyFrameTest", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                              nullptr);
  }
  void TearDown() override {
    page_->NonDelegatingRelease();
    renderer_->Release();
    if (parent_) DestroyWindow(parent_);
    win32::SetDialogTemplateLookup(nullptr);
    CoUninitialize();
  }
  long Volume() {
    IBasicAudio* audio = nullptr;
    renderer_->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
    // 1 lies outside the volume range of -10000 to 0, so a call that wrote nothing cannot pass for
    // a real volume.
    long v = 1;
    audio->get_Volume(&v);
    audio->Release();
    return v;
  }

  CSite site_;  // outlives the page
  win32::DialogTemplate dialog_;
  IBaseFilter* renderer_ = nullptr;
  CVolumePage* page_ = nullptr;
  HWND parent_ = nullptr;
};

TEST_F(PropertyPageTest, ChangesMarkThePageDirtyAndApplyWritesThemToTheFilter) {
  CSite& site = site_;
  IPropertyPage* page = page_;
  ASSERT_NE(parent_, nullptr);
  ASSERT_EQ(page->SetPageSite(&site), S_OK);
  EXPECT_EQ(page->SetPageSite(&site), E_UNEXPECTED) << "one site at a time";
  IUnknown* objects[] = {renderer_};
  // The array holds one pointer, so the count of 2 has to be refused before a second element is
  // read.
  EXPECT_EQ(page->SetObjects(2, objects), E_UNEXPECTED);
  ASSERT_EQ(page->SetObjects(1, objects), S_OK);
  EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED) << "no dialog before Activate";

  RECT rect{10, 20, 210, 120};
  ASSERT_EQ(page->Activate(parent_, &rect, FALSE), S_OK);
  HWND dlg = page_->Window();
  ASSERT_TRUE(IsWindow(dlg));
  EXPECT_EQ(GetParent(dlg), parent_);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kCheckId), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);

  // The click sends BN_CLICKED to the dialog, which reaches OnReceiveMessage and SetDirty. The
  // site must hear of it exactly once.
  SendMessage(GetDlgItem(dlg, kCheckId), BM_CLICK, 0, 0);
  EXPECT_EQ(page->IsPageDirty(), S_OK);
  EXPECT_EQ(site.changes, std::vector<DWORD>{PROPPAGESTATUS_DIRTY});
  ASSERT_EQ(page->Apply(), S_OK);
  EXPECT_EQ(Volume(), -10000);
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
  ASSERT_EQ(page->Apply(), S_OK);
  EXPECT_EQ(page_->applied, 1) << "a clean page applies nothing";

  PROPPAGEINFO info{};
  ASSERT_EQ(page->GetPageInfo(&info), S_OK);
  EXPECT_GT(info.size.cx, 0);
  // The title is handed over in task memory and is the caller's to free.
  CoTaskMemFree(info.pszTitle);

  ASSERT_EQ(page->Deactivate(), S_OK);
  EXPECT_FALSE(IsWindow(dlg));
  // Deactivate ended only the dialog; the renderer stays connected until the object count is set
  // to zero.
  ASSERT_EQ(page->SetObjects(0, nullptr), S_OK);
  EXPECT_EQ(page->Apply(), E_UNEXPECTED) << "no object to apply to";
  ASSERT_EQ(page->SetPageSite(nullptr), S_OK);
  EXPECT_EQ(site.refs, 1u) << "the site is let go";
}

TEST_F(PropertyPageTest, PagesAreNamedInTaskMemoryAndTheFrameIsRecorded) {
  CAUUID pages{};
  ASSERT_EQ(dshow::FillPages(&pages, {CLSID_VolumePage}), S_OK);
  ASSERT_EQ(pages.cElems, 1u);
  EXPECT_EQ(pages.pElems[0], CLSID_VolumePage);
  com::ClearPropertyFrameCalls();
  IUnknown* objects[] = {renderer_};
  ASSERT_EQ(OleCreatePropertyFrame(parent_, 0, 0, L"Renderer", 1, objects, pages.cElems, pages.pElems, 0, 0, nullptr),
            S_OK);
  // The list is freed before the record is read, so the record must hold its own copy of the
  // GUIDs.
  CoTaskMemFree(pages.pElems);
  auto calls = com::PropertyFrameCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].caption, L"Renderer");
  EXPECT_EQ(calls[0].pages, std::vector<GUID>{CLSID_VolumePage});
}

}  // namespace
