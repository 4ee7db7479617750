/*
 * Drives the DirectShow filters, the filter mapper and the filter graph through their COM
 * interfaces. The property tests set a value, try one that is out of range, and read back to see
 * that only the good one stuck. The graph tests connect a CTestSource, whose samples are filled
 * with their own sequence number, and check which renderer the graph chose and which bytes came
 * out at the end. Interfaces are held as raw pointers, so a test releases by hand what Create,
 * Query, FindPin and the like gave it, before the fixture leaves COM.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>

#include "com/objbase.h"
#include "dshow/amline21.h"
#include "dshow/amtvtuner.h"
#include "dshow/capture.h"
#include "dshow/control.h"
#include "dshow/devenum.h"
#include "dshow/mapper.h"
#include "dshow/stdfilters.h"
#include "dshow/vmr.h"
#include "dshow/wstr.h"
#include "sarn/temp_home.h"
#include "test_filters.h"
#include "win32/codepage.h"
#include "win32/folders.h"
#include "win32/registry.h"

using namespace testfilters;

namespace {

// A failed creation is recorded with EXPECT, because gtest's ASSERT macros need a function that
// returns void. The returned pointer carries one reference, which the caller must release.
template <class T>
T* Create(REFCLSID clsid, REFIID iid) {
  T* p = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&p)), S_OK);
  return p;
}

// The result holds a reference of its own beside that of unk, so both need a Release.
template <class T>
T* Query(IUnknown* unk, REFIID iid) {
  T* p = nullptr;
  EXPECT_EQ(unk->QueryInterface(iid, reinterpret_cast<void**>(&p)), S_OK);
  return p;
}

// gtest builds a new fixture for each test, so the registry is reloaded and COM entered anew
// before each body. CoUninitialize balances that afterwards, which is why the bodies release their
// interfaces first.
class StandardFilterTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  }
  void TearDown() override { CoUninitialize(); }
};

// The rows run in order against the same four filters, and a row that expects E_INVALIDARG also
// expects the value left by the row before it. For example, put_Volume(-2500) succeeds,
// put_Volume(1) is refused, and get_Volume must still say -2500. Moving or removing a row
// therefore changes what the next one should read.
TEST_F(StandardFilterTest, RenderersKeepWhatTheSystemSetsAndRefuseWhatIsOutOfRange) {
  auto* vmr9 = Create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
  auto* vmr7 = Create<IBaseFilter>(CLSID_VideoRenderer, IID_IBaseFilter);
  auto* mixer = Create<IBaseFilter>(CLSID_OverlayMixer2, IID_IBaseFilter);
  auto* sound = Create<IBaseFilter>(CLSID_DSoundRender, IID_IBaseFilter);
  auto* aspect9 = Query<IVMRAspectRatioControl9>(vmr9, IID_IVMRAspectRatioControl9);
  auto* aspect7 = Query<IVMRAspectRatioControl>(vmr7, IID_IVMRAspectRatioControl);
  auto* audio = Query<IBasicAudio>(sound, IID_IBasicAudio);
  IPin* input0 = nullptr;
  ASSERT_EQ(mixer->FindPin(L"Input0", &input0), S_OK);
  auto* pinConfig = Query<IMixerPinConfig2>(input0, IID_IMixerPinConfig2);
  // The lambdas capture these by reference and share them, so they must outlive the table.
  DWORD mode = 0;
  AM_ASPECT_RATIO_MODE amMode = AM_ARMODE_STRETCHED;
  long value = 0;
  struct Case {
    const char* what;
    std::function<HRESULT()> set;
    HRESULT expected;
    std::function<long()> read;
    long after;
  } cases[] = {
      {"VMR9 letter box", [&] { return aspect9->SetAspectRatioMode(VMR9ARMode_LetterBox); }, S_OK,
       [&] { aspect9->GetAspectRatioMode(&mode); return static_cast<long>(mode); }, VMR9ARMode_LetterBox},
      {"VMR9 unknown mode", [&] { return aspect9->SetAspectRatioMode(7); }, E_INVALIDARG,
       [&] { aspect9->GetAspectRatioMode(&mode); return static_cast<long>(mode); }, VMR9ARMode_LetterBox},
      {"video renderer none", [&] { return aspect7->SetAspectRatioMode(VMR_ARMODE_NONE); }, S_OK,
       [&] { aspect7->GetAspectRatioMode(&mode); return static_cast<long>(mode); }, VMR_ARMODE_NONE},
      {"mixer crop", [&] { return pinConfig->SetAspectRatioMode(AM_ARMODE_CROP); }, S_OK,
       [&] { pinConfig->GetAspectRatioMode(&amMode); return static_cast<long>(amMode); }, AM_ARMODE_CROP},
      {"volume", [&] { return audio->put_Volume(-2500); }, S_OK, [&] { audio->get_Volume(&value); return value; }, -2500},
      {"volume above full", [&] { return audio->put_Volume(1); }, E_INVALIDARG,
       [&] { audio->get_Volume(&value); return value; }, -2500},
      {"balance left", [&] { return audio->put_Balance(-10000); }, S_OK, [&] { audio->get_Balance(&value); return value; },
       -10000},
      {"balance past right", [&] { return audio->put_Balance(10001); }, E_INVALIDARG,
       [&] { audio->get_Balance(&value); return value; }, -10000},
  };
  for (const auto& c : cases) {
    // Setting comes before reading: the read checks the state the call left behind, also when the
    // call was refused.
    EXPECT_EQ(c.set(), c.expected) << c.what;
    EXPECT_EQ(c.read(), c.after) << c.what;
  }

  // The colour key as the frame sets it: read, then an RGB key of one colour.
  COLORKEY key{};
  DWORD color = 0;
  // GetColorKey has two outputs, the key structure and the colour in effect; both are checked
  // again after the set.
  ASSERT_EQ(pinConfig->GetColorKey(&key, &color), S_OK);
  key.KeyType = CK_RGB;
  key.LowColorValue = key.HighColorValue = RGB(1, 2, 3);
  ASSERT_EQ(pinConfig->SetColorKey(&key), S_OK);
  COLORKEY back{};
  pinConfig->GetColorKey(&back, &color);
  EXPECT_EQ(back.KeyType, static_cast<DWORD>(CK_RGB));
  // RGB puts red in the lowest byte, so RGB(1, 2, 3) is 0x030201; swapped channels would show
  // here.
  EXPECT_EQ(color, RGB(1, 2, 3));

  pinConfig->Release();
  input0->Release();
  audio->Release();
  aspect7->Release();
  aspect9->Release();
  sound->Release();
  mixer->Release();
  vmr7->Release();
  vmr9->Release();
}

// Follows one bitmap through its life: set, read back, refused in two bad variants, disabled, and
// then no longer open to updates.
TEST_F(StandardFilterTest, Vmr9KeepsTheAlphaBitmapUntilDisabled) {
  auto* vmr9 = Create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
  auto* mixer = Query<IVMRMixerBitmap9>(vmr9, IID_IVMRMixerBitmap9);
  VMR9AlphaBitmap bitmap{};
  bitmap.dwFlags = VMR9AlphaBitmap_hDC | VMR9AlphaBitmap_SrcColorKey;
  bitmap.hdc = reinterpret_cast<HDC>(0x1234);
  bitmap.rSrc = {0, 8, 320, 240};
  // The destination is given in fractions of the output, not pixels. The top is 8 / 240 = 0.033
  // and the bottom 1.033, so the rectangle reaches below the picture's edge and must still be
  // accepted.
  bitmap.rDest = {0.0f, 8.0f / 240, 1.0f, 8.0f / 240 + 1.0f};
  bitmap.fAlpha = 1.0f;
  bitmap.clrSrcKey = RGB(255, 0, 255);
  ASSERT_EQ(mixer->SetAlphaBitmap(&bitmap), S_OK);
  VMR9AlphaBitmap got{};
  ASSERT_EQ(mixer->GetAlphaBitmapParameters(&got), S_OK);
  // hDC is 2 and SrcColorKey is 8, together 10; the literal also catches a change in the values of
  // the flags.
  EXPECT_EQ(got.dwFlags, 10u);
  EXPECT_EQ(got.hdc, bitmap.hdc);
  EXPECT_EQ(got.rSrc.top, 8);
  EXPECT_EQ(got.clrSrcKey, RGB(255, 0, 255));

  // Each bad variant starts as a copy of the accepted bitmap and changes one field, so the refusal
  // can only come from that field. Here it is an alpha above 1.0.
  VMR9AlphaBitmap bad = bitmap;
  bad.fAlpha = 1.5f;
  EXPECT_EQ(mixer->SetAlphaBitmap(&bad), E_INVALIDARG);
  // Copying again restores the alpha of 1.0 before the device context is taken away.
  bad = bitmap;
  bad.hdc = nullptr;
  EXPECT_EQ(mixer->SetAlphaBitmap(&bad), E_INVALIDARG) << "neither a device context nor a surface";

  VMR9AlphaBitmap off{};
  off.dwFlags = VMR9AlphaBitmap_Disable;
  ASSERT_EQ(mixer->SetAlphaBitmap(&off), S_OK);
  // got still holds the flags and the device context of the first read, so the checks below pass
  // only if this call overwrites both.
  mixer->GetAlphaBitmapParameters(&got);
  EXPECT_EQ(got.dwFlags, static_cast<DWORD>(VMR9AlphaBitmap_Disable));
  EXPECT_EQ(got.hdc, nullptr);
  // The bitmap passed here is the one accepted earlier, so the refusal comes from the disabled
  // state and not from its parameters.
  EXPECT_EQ(mixer->UpdateAlphaBitmapParameters(&bitmap), E_UNEXPECTED) << "no bitmap to update";
  mixer->Release();
  vmr9->Release();
}

// Covers two interfaces of one renderer: the window's placement through IVideoWindow, and the
// rectangle the picture fills inside it through IBasicVideo.
TEST_F(StandardFilterTest, VideoWindowKeepsItsPlacementAndThePictureItsRectangles) {
  auto* vmr = Create<IBaseFilter>(CLSID_VideoMixingRenderer, IID_IBaseFilter);
  auto* window = Query<IVideoWindow>(vmr, IID_IVideoWindow);
  auto* video = Query<IBasicVideo>(vmr, IID_IBasicVideo);
  ASSERT_EQ(window->put_Owner(0x4242), S_OK);
  ASSERT_EQ(window->put_WindowStyle(0x46000000), S_OK);
  ASSERT_EQ(window->put_AutoShow(OAFALSE), S_OK);
  ASSERT_EQ(window->put_Visible(OATRUE), S_OK);
  ASSERT_EQ(window->SetWindowPosition(10, 20, 640, 360), S_OK);
  // The negative width must refuse the whole call. The position read below is still 10, 20, so the
  // zeros passed here may not be applied in part.
  EXPECT_EQ(window->SetWindowPosition(0, 0, -1, 10), E_INVALIDARG);
  OAHWND owner = 0;
  // Each start value differs from the one expected, so a getter that writes nothing is noticed.
  // That is why autoShow starts at 1 while the others start at 0.
  long style = 0, autoShow = 1, visible = 0, l = 0, t = 0, w = 0, h = 0;
  window->get_Owner(&owner);
  window->get_WindowStyle(&style);
  window->get_AutoShow(&autoShow);
  window->get_Visible(&visible);
  window->GetWindowPosition(&l, &t, &w, &h);
  EXPECT_EQ(owner, 0x4242);
  EXPECT_EQ(style, 0x46000000);
  EXPECT_EQ(autoShow, OAFALSE);
  // OATRUE is -1, not 1, so the comparison must use the constant.
  EXPECT_EQ(visible, OATRUE);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((std::vector<long>{l, t, w, h}), (std::vector<long>{10, 20, 640, 360}));

  // The answer lies in the success code itself, S_OK for yes and S_FALSE for no. SUCCEEDED would
  // accept both, so the exact code is compared.
  EXPECT_EQ(video->IsUsingDefaultDestination(), S_OK);
  // The default destination takes the window's size but not its position: it starts at 0, 0
  // although the window stands at 10, 20.
  video->GetDestinationPosition(&l, &t, &w, &h);
  EXPECT_EQ((std::vector<long>{l, t, w, h}), (std::vector<long>{0, 0, 640, 360})) << "the default fills the window";
  // This centres a 640 x 270 picture in the window of height 360: (360 - 270) / 2 = 45 lines above
  // and below.
  ASSERT_EQ(video->SetDestinationPosition(0, 45, 640, 270), S_OK);
  EXPECT_EQ(video->IsUsingDefaultDestination(), S_FALSE);
  video->get_DestinationTop(&t);
  EXPECT_EQ(t, 45);
  long size = 0;
  // A null buffer asks only for the size needed, and even that is refused while no picture has
  // arrived.
  EXPECT_EQ(video->GetCurrentImage(&size, nullptr), E_UNEXPECTED) << "no frame yet";
  video->Release();
  window->Release();
  vmr->Release();
}

TEST_F(StandardFilterTest, DecodersKeepTheirServiceState) {
  auto* wst = Create<IAMWstDecoder>(CLSID_WSTDecoder, IID_IAMWstDecoder);
  auto* cc = Create<IAMLine21Decoder>(CLSID_Line21Decoder, IID_IAMLine21Decoder);
  ASSERT_EQ(wst->SetServiceState(AM_WST_STATE_On), S_OK);
  ASSERT_EQ(wst->SetDrawBackgroundMode(AM_WST_DRAWBGMODE_Transparent), S_OK);
  // Page codes are written as the page shows them: page 150 is 0x150.
  EXPECT_EQ(wst->SetCurrentPage({0x099, 0, nullptr}), E_INVALIDARG);
  // The first digit of a teletext page is its magazine, 1 to 8. 0x099 lies just below the lowest
  // page, 0x100, and 0x900 is past the last magazine.
  EXPECT_EQ(wst->SetCurrentPage({0x900, 0, nullptr}), E_INVALIDARG);
  ASSERT_EQ(wst->SetCurrentPage({0x150, 2, nullptr}), S_OK);
  // The outputs start at the opposite of what was set, so a getter that leaves them alone fails
  // the checks.
  AM_WST_STATE state = AM_WST_STATE_Off;
  AM_WST_DRAWBGMODE bg = AM_WST_DRAWBGMODE_Opaque;
  // The page structure carries a pointer to a buffer of the caller, here 24 * 40 = 960 bytes. Only
  // the page and subpage numbers are compared afterwards, not the contents.
  BYTE rows[24 * 40];
  AM_WST_PAGE page{0, 0, rows};
  wst->GetServiceState(&state);
  wst->GetDrawBackgroundMode(&bg);
  wst->GetCurrentPage(&page);
  EXPECT_EQ(state, AM_WST_STATE_On);
  EXPECT_EQ(bg, AM_WST_DRAWBGMODE_Transparent);
  EXPECT_EQ(page.dwPageNr, 0x150u);
  EXPECT_EQ(page.dwSubPage, 2u);

  ASSERT_EQ(cc->SetServiceState(AM_L21_CCSTATE_On), S_OK);
  AM_LINE21_CCSTATE ccState = AM_L21_CCSTATE_Off;
  cc->GetServiceState(&ccState);
  EXPECT_EQ(ccState, AM_L21_CCSTATE_On);
  EXPECT_EQ(cc->SetCurrentService(AM_L21_CCSERVICE_Invalid), E_INVALIDARG);
  // Has the layout of a BITMAPINFO with one colour entry, header first, as the casts to
  // LPBITMAPINFO require.
  struct {
    BITMAPINFOHEADER bmiHeader;
    DWORD colors[1];
  } format{};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), 320, 240, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  ASSERT_EQ(cc->SetOutputFormat(reinterpret_cast<LPBITMAPINFO>(&format)), S_OK);
  BITMAPINFOHEADER header{};
  cc->GetOutputFormat(&header);
  // The image size was passed as 0, so the decoder has to work it out: 320 * 240 pixels of 4 bytes
  // make 307200.
  EXPECT_EQ(header.biSizeImage, 320u * 240 * 4);
  // Only the depth changes from the format accepted above, so the refusal is about the 8 bits.
  format.bmiHeader.biBitCount = 8;
  EXPECT_EQ(cc->SetOutputFormat(reinterpret_cast<LPBITMAPINFO>(&format)), E_INVALIDARG);
  cc->Release();
  wst->Release();
}

// Takes two filters through the mapper: registration, creation from the moniker, lookup by input
// type, use by the graph's Render, and removal.
TEST_F(StandardFilterTest, FilterMapperRegistersForRenderAndEnumeratesByType) {
  // The mapper only records what a filter accepts. These calls supply the functions that build the
  // objects, which binding the moniker and Render both need.
  com::RegisterBuiltinClass(CLSID_TestTransform, CTestTransform::Create);
  com::RegisterBuiltinClass(CLSID_TestRenderer, CTestRenderer::Create);
  auto* mapper = Create<IFilterMapper2>(CLSID_FilterMapper2, IID_IFilterMapper2);
  const REGPINTYPES transport = {&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_TRANSPORT};
  const REGPINTYPES program = {&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_PROGRAM};
  // Flags of 0 describe an input pin. The entries hold pointers to the media types above, so those
  // must stay alive during registration.
  const REGFILTERPINS2 transformPins[] = {{0, 1, 1, &transport, 0, nullptr, nullptr},
                                          {REG_PINFLAG_B_OUTPUT, 1, 1, &program, 0, nullptr, nullptr}};
  const REGFILTERPINS2 rendererPins[] = {{REG_PINFLAG_B_RENDERER, 1, 1, &program, 0, nullptr, nullptr}};
  REGFILTER2 transformData{};
  // Version 2 selects the rgPins2 member of the structure's union, which must match the array type
  // assigned below.
  transformData.dwVersion = 2;
  transformData.dwMerit = MERIT_NORMAL;
  transformData.cPins2 = 2;
  transformData.rgPins2 = transformPins;
  // The copy takes over version and merit. Count and array have to be replaced together, since a
  // count of 2 would read past the renderer's single entry.
  REGFILTER2 rendererData = transformData;
  rendererData.cPins2 = 1;
  rendererData.rgPins2 = rendererPins;
  IMoniker* moniker = nullptr;
  ASSERT_EQ(mapper->RegisterFilter(CLSID_TestTransform, L"Mapped Transform", &moniker, nullptr, nullptr, &transformData),
            S_OK);
  ASSERT_NE(moniker, nullptr);
  IBaseFilter* made = nullptr;
  // Binding the moniker creates the filter, so this shows that the registered entry leads back to
  // the class's Create function.
  EXPECT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&made)), S_OK);
  if (made) made->Release();
  moniker->Release();
  ASSERT_EQ(mapper->RegisterFilter(CLSID_TestRenderer, L"Mapped Renderer", nullptr, nullptr, nullptr, &rendererData),
            S_OK);

  // Matching by input type: a transport input finds the transform only.
  const GUID transportPair[] = {MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_TRANSPORT};
  IEnumMoniker* found = nullptr;
  // The type list is a flat array of major type and subtype, so the count of 1 stands for two
  // GUIDs. MERIT_NORMAL is the lowest merit let through, and a filter registered with exactly that
  // merit still matches.
  ASSERT_EQ(mapper->EnumMatchingFilters(&found, 0, FALSE, MERIT_NORMAL, TRUE, 1, transportPair, nullptr, nullptr,
                                        FALSE, FALSE, 0, nullptr, nullptr, nullptr),
            S_OK);
  std::vector<std::wstring> names;
  IMoniker* m = nullptr;
  // At the end Next returns S_FALSE, which is also a success code, so the loop has to compare with
  // S_OK.
  while (found->Next(1, &m, nullptr) == S_OK) {
    IPropertyBag* bag = nullptr;
    m->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag));
    VARIANT v;
    VariantInit(&v);
    bag->Read(L"FriendlyName", &v, nullptr);
    // The string is copied into the vector before VariantClear frees the BSTR.
    names.push_back(v.bstrVal);
    VariantClear(&v);
    bag->Release();
    m->Release();
  }
  found->Release();
  EXPECT_EQ(names, std::vector<std::wstring>{L"Mapped Transform"});

  // Render goes through what the mapper registered.
  IGraphBuilder* graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
  // A new base-class object starts with a reference count of zero. This reference belongs to the
  // test and keeps the source alive until the matching release after the graph is gone.
  auto* source = new CTestSource;
  source->NonDelegatingAddRef();
  graph->AddFilter(source, L"Source");
  // The source offers transport data and the renderer takes only program data, so the graph must
  // insert the mapped transform between them. Finding the renderer by name below shows that the
  // chain was completed.
  EXPECT_EQ(graph->Render(source->stream), S_OK);
  IBaseFilter* r = nullptr;
  EXPECT_EQ(graph->FindFilterByName(L"Mapped Renderer", &r), S_OK);
  if (r) r->Release();

  EXPECT_EQ(mapper->UnregisterFilter(nullptr, nullptr, CLSID_TestRenderer), S_OK);
  // The second removal must find nothing, which shows that the first one really took the entry
  // away.
  EXPECT_EQ(mapper->UnregisterFilter(nullptr, nullptr, CLSID_TestRenderer), VFW_E_NOT_FOUND);
  graph->Release();
  source->NonDelegatingRelease();
  mapper->Release();
}

// A source of each type is rendered in a graph of its own, so no filter from an earlier case can
// be reused. Compressed types must fail instead of ending in a filter that accepts anything.
TEST_F(StandardFilterTest, RenderersAreFoundOnlyForTheirTypesAndByMerit) {
  struct Case {
    const GUID* major;
    const GUID* subtype;
    LPCWSTR renderer;  // null: nothing renders it
  } cases[] = {
      {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB32, L"Video Renderer"},
      {&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM, L"Default DirectSound Device"},
      {&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_AUDIO, nullptr},
      {&MEDIATYPE_Video, &MEDIASUBTYPE_MPEG2_VIDEO, nullptr},  // compressed: a decoder's, not a renderer's
      {&MEDIATYPE_Audio, &MEDIASUBTYPE_MPEG2_AUDIO, nullptr},
  };
  for (const auto& c : cases) {
    IGraphBuilder* graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    auto* source = new CTestSource;
    source->NonDelegatingAddRef();
    // The stream reads these fields when asked for its media type, so they must be set before
    // Render connects it.
    source->major = *c.major;
    source->subtype = *c.subtype;
    graph->AddFilter(source, L"Source");
    HRESULT hr = graph->Render(source->stream);
    if (c.renderer) {
      EXPECT_EQ(hr, S_OK) << dshow::Narrow(c.renderer);
      IBaseFilter* f = nullptr;
      ASSERT_EQ(graph->FindFilterByName(c.renderer, &f), S_OK) << dshow::Narrow(c.renderer);
      // The graph is never run here, so the subtype in the record has to come from the connection
      // alone.
      dshow::SinkRecord record;
      EXPECT_TRUE(dshow::GetSinkRecord(f, &record));
      EXPECT_EQ(record.subtype, *c.subtype);
      f->Release();
    } else {
      EXPECT_EQ(hr, VFW_E_CANNOT_RENDER) << "neither the null renderer nor the writer is picked";
    }
    graph->Release();
    source->NonDelegatingRelease();
  }
}

// Walks all devices of a category, and each one whose name starts with the prefix must create the
// expected class.
TEST_F(StandardFilterTest, KernelTeeAndWstCodecAreDevicesOfTheirCategories) {
  struct Case {
    const GUID* category;
    LPCWSTR prefix;  // the frame finds them by the start of the friendly name
    const CLSID* clsid;
  } cases[] = {{&AM_KSCATEGORY_SPLITTER, L"Tee/Sink-to-Sink", &CLSID_KernelTee},
               {&AM_KSCATEGORY_VBICODEC, L"WST", &CLSID_WSTCodec}};
  for (const auto& c : cases) {
    bool found = false;
    for (const auto& d : dshow::CategoryDevices(*c.category)) {
      // A name shorter than the prefix compares unequal and is skipped; position 0 is valid even
      // for an empty name.
      if (d.friendlyName.compare(0, std::wcslen(c.prefix), c.prefix) != 0) continue;
      found = true;
      IBaseFilter* f = nullptr;
      ASSERT_EQ(d.bind(IID_IBaseFilter, reinterpret_cast<void**>(&f)), S_OK);
      CLSID clsid = GUID_NULL;
      f->GetClassID(&clsid);
      EXPECT_EQ(clsid, *c.clsid);
      f->Release();
    }
    // Without this check a category with no matching device would pass, as the loop body would
    // test nothing.
    EXPECT_TRUE(found) << dshow::Narrow(c.prefix);
  }
}

// The window and audio interfaces are taken from the graph while it is empty and kept. The same
// pointers must start to work once renderers are added, so the graph has to look for a renderer at
// each call and not when the interface is queried.
TEST_F(StandardFilterTest, GraphPassesRendererCallsToTheRenderersItHoldsAtTheTime) {
  IGraphBuilder* graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
  auto* window = Query<IVideoWindow>(graph, IID_IVideoWindow);
  auto* audio = Query<IBasicAudio>(graph, IID_IBasicAudio);
  EXPECT_EQ(window->put_Owner(0x99), E_NOINTERFACE) << "no renderer yet";
  EXPECT_EQ(audio->put_Volume(-100), E_NOINTERFACE);

  auto* vmr = Create<IBaseFilter>(CLSID_VideoMixingRenderer, IID_IBaseFilter);
  auto* sound = Create<IBaseFilter>(CLSID_DSoundRender, IID_IBaseFilter);
  graph->AddFilter(vmr, nullptr);
  graph->AddFilter(sound, nullptr);
  EXPECT_EQ(window->put_Owner(0x99), S_OK);
  EXPECT_EQ(audio->put_Volume(-100), S_OK);
  EXPECT_EQ(audio->put_Volume(5), E_INVALIDARG) << "the renderer's answer";

  // The values are read from the renderers themselves, to show that the calls reached them and
  // were not just stored in the graph. The volume is still -100 after the refused 5.
  auto* own = Query<IVideoWindow>(vmr, IID_IVideoWindow);
  OAHWND owner = 0;
  own->get_Owner(&owner);
  EXPECT_EQ(owner, 0x99);
  auto* ownAudio = Query<IBasicAudio>(sound, IID_IBasicAudio);
  long volume = 0;
  ownAudio->get_Volume(&volume);
  EXPECT_EQ(volume, -100);
  ownAudio->Release();
  own->Release();
  sound->Release();
  vmr->Release();
  audio->Release();
  window->Release();
  graph->Release();
}

// With mode 0 the writer replaces bytes from the start and keeps the rest, so 564 new bytes leave
// a file of 1000. With AM_FILE_OVERWRITE the old contents go and 3 * 188 = 564 bytes remain.
TEST_F(StandardFilterTest, FileWriterWritesWhatItReceivesByItsMode) {
  struct Case {
    DWORD mode;
    size_t expectedSize;  // the old file has 1000 bytes, 3 packets of 188 arrive
  } cases[] = {{0, 1000}, {AM_FILE_OVERWRITE, 3 * 188}};
  for (const auto& c : cases) {
    // The old file is written again for each case, because the run before has changed it.
    home_.Write("out.ts", std::string(1000, 'x'));
    IGraphBuilder* graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    auto* writer = Create<IBaseFilter>(CLSID_FileWriter, IID_IBaseFilter);
    auto* sink = Query<IFileSinkFilter2>(writer, IID_IFileSinkFilter2);
    ASSERT_EQ(sink->SetMode(c.mode), S_OK);
    // The refused mode must not disturb the one just set; the file size at the end would show it.
    EXPECT_EQ(sink->SetMode(0x10), E_INVALIDARG);
    ASSERT_EQ(sink->SetFileName(L"C:\\out.ts", nullptr), S_OK);
    auto* source = new CTestSource;
    source->NonDelegatingAddRef();
    source->limit = 3;
    graph->AddFilter(source, L"Source");
    graph->AddFilter(writer, L"Writer");
    IPin* in = nullptr;
    writer->FindPin(L"Input", &in);
    ASSERT_EQ(graph->ConnectDirect(source->stream, in, nullptr), S_OK);
    auto* control = Query<IMediaControl>(graph, IID_IMediaControl);
    auto* events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    // Waiting for the end of the stream comes before Stop, as an earlier Stop could cut off
    // packets still on their way. The limit is 10 seconds.
    ASSERT_EQ(events->WaitForCompletion(10000, &code), S_OK);
    ASSERT_EQ(control->Stop(), S_OK);
    std::string written = home_.Read("out.ts");
    EXPECT_EQ(written.size(), c.expectedSize) << c.mode;
    EXPECT_EQ(written[0], 0) << "the first packet's bytes come first";
    // Each packet is filled with its own number, so offset 2 * 188 = 376 is the first byte of the
    // third packet and holds 2.
    EXPECT_EQ(written[2 * 188], 2);
    events->Release();
    control->Release();
    in->Release();
    sink->Release();
    writer->Release();
    graph->Release();
    source->NonDelegatingRelease();
  }
}

TEST_F(StandardFilterTest, FileWriterOpensItsFileUnderTheNameInTheAnsiPage) {
  // The recording path comes widened from the system code page and must come back to the same bytes.
  struct Case {
    UINT page;
    LPCWSTR wide;
    const char* ansi;
  } cases[] = {{1252, L"C:\\\u20AC rec.ts", "C:\\\x80 rec.ts"},
               {936, L"C:\\\u4E2D\u6587.ts", "C:\\\xD6\xD0\xCE\xC4.ts"}};
  for (const auto& c : cases) {
    // The page has to be in force before the writer turns the wide name into bytes. In page 936
    // the two characters become the four bytes D6 D0 CE C4.
    ASSERT_TRUE(win32::SetCodePage(c.page));
    auto* writer = Create<IBaseFilter>(CLSID_FileWriter, IID_IBaseFilter);
    auto* sink = Query<IFileSinkFilter>(writer, IID_IFileSinkFilter);
    ASSERT_EQ(sink->SetFileName(c.wide, nullptr), S_OK);
    // Pausing is enough to make the writer create its file, even with no input connected.
    ASSERT_EQ(writer->Pause(), S_OK);
    writer->Stop();
    EXPECT_NE(GetFileAttributesA(c.ansi), INVALID_FILE_ATTRIBUTES) << c.page;
    sink->Release();
    writer->Release();
  }
  // The code page is not tied to the writer and outlasts it, so it is put back for the tests that
  // follow.
  win32::SetCodePage(1252);
}

// Render is given only the source's pin, with the mixer already in the graph. It must go through
// the mixer and then add a video renderer behind it, and the run checks that all three pictures
// get there.
TEST_F(StandardFilterTest, OverlayMixerPassesItsPicturesToTheVideoRendererBehindIt) {
  IGraphBuilder* graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
  auto* source = new CTestSource;
  source->NonDelegatingAddRef();
  source->major = MEDIATYPE_Video;
  source->subtype = MEDIASUBTYPE_RGB32;
  source->limit = 3;
  auto* mixer = Create<IBaseFilter>(CLSID_OverlayMixer2, IID_IBaseFilter);
  graph->AddFilter(source, L"Source");
  graph->AddFilter(mixer, L"Overlay Mixer2");
  ASSERT_EQ(graph->Render(source->stream), S_OK);
  IPin* input0 = nullptr;
  IPin* output = nullptr;
  ASSERT_EQ(mixer->FindPin(L"Input0", &input0), S_OK);
  ASSERT_EQ(mixer->FindPin(L"Output", &output), S_OK);
  // The cast relies on the mixer's pin being built on CBasePin in this same process; IPin itself
  // has no IsConnected.
  EXPECT_TRUE(static_cast<CBasePin*>(input0)->IsConnected()) << "the mixer in the graph is taken first";
  IBaseFilter* renderer = nullptr;
  ASSERT_EQ(graph->FindFilterByName(L"Video Renderer", &renderer), S_OK) << "the mixer's output is rendered";

  auto* control = Query<IMediaControl>(graph, IID_IMediaControl);
  auto* events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
  ASSERT_EQ(control->Run(), S_OK);
  LONG code = 0;
  ASSERT_EQ(events->WaitForCompletion(10000, &code), S_OK) << "the renderer reports the end";
  ASSERT_EQ(control->Stop(), S_OK);
  dshow::SinkRecord shown;
  ASSERT_TRUE(dshow::GetSinkRecord(renderer, &shown));
  EXPECT_EQ(shown.samples, 3);
  EXPECT_EQ(shown.subtype, MEDIASUBTYPE_RGB32);
  // CTestSource sends 188 bytes per sample whatever its media type says, so the video type does
  // not change the size. Samples are numbered from 0, which makes the last of three start with 2.
  ASSERT_EQ(shown.last.size(), 188u);
  EXPECT_EQ(shown.last[0], 2) << "the last picture's bytes";

  events->Release();
  control->Release();
  renderer->Release();
  output->Release();
  input0->Release();
  mixer->Release();
  graph->Release();
  source->NonDelegatingRelease();
}

}  // namespace
