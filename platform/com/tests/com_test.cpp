/*
 * Tests GUID text conversion, thread initialisation, creation of built-in classes, aggregation,
 * variants, monikers and property frame recording. CInner is the class under creation, and COuter
 * aggregates it to show how identity and reference counts pass to the owner. The RuntimeTest
 * fixture initialises the thread and registers CInner for each test that needs it. Initialisation
 * is counted across the process, so each test must balance its own calls or the test of an
 * uninitialised runtime would fail.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <thread>

#include "com/cunknown.h"
#include "com/guid.h"
#include "com/moniker.h"
#include "com/objbase.h"
#include "com/proppage.h"

namespace {

DEFINE_GUID(kSample, 0x46B443C1, 0x9674, 0x11D6, 0x83, 0xAD, 0x00, 0xE0, 0x4C, 0x4C, 0xC6, 0xB4);

// Parsing accepts lower case while printing gives upper case. The returned length of 39 includes
// the terminator, so a buffer of 38 is one too small and gives 0.
TEST(Guid, PrintsAndParsesTheRegistryForm) {
  EXPECT_EQ(com::GuidToString(kSample), "{46B443C1-9674-11D6-83AD-00E04C4CC6B4}");
  GUID g{};
  ASSERT_TRUE(com::ParseGuid("{46b443c1-9674-11d6-83ad-00e04c4cc6b4}", &g));
  EXPECT_EQ(g, kSample);
  WCHAR wide[39];
  EXPECT_EQ(StringFromGUID2(kSample, wide, 39), 39);
  EXPECT_EQ(StringFromGUID2(kSample, wide, 38), 0);
  CLSID back{};
  // Parses the text from the first, successful conversion, so the refused call with 38 must have
  // left the buffer intact.
  EXPECT_EQ(CLSIDFromString(wide, &back), S_OK);
  EXPECT_EQ(back, kSample);
}

// The cases are empty text, missing braces, one digit too few, a plus sign in place of a hyphen, a
// letter that is not hexadecimal and one digit too many.
TEST(Guid, RefusesMalformedText) {
  const char* bad[] = {"",
                       "46B443C1-9674-11D6-83AD-00E04C4CC6B4",
                       "{46B443C1-9674-11D6-83AD-00E04C4CC6B}",
                       "{46B443C1-9674-11D6-83AD+00E04C4CC6B4}",
                       "{46B443C1-9674-11D6-83AD-00E04C4CC6BG}",
                       "{46B443C1-9674-11D6-83AD-00E04C4CC6B44}"};
  for (const char* text : bad) {
    // Starting from a known value reveals a parser that writes some fields before it notices the
    // error.
    GUID g = kSample;
    EXPECT_FALSE(com::ParseGuid(text, &g)) << text;
    EXPECT_EQ(g, kSample) << "left untouched: " << text;
  }
  CLSID c{};
  EXPECT_EQ(CLSIDFromString(L"{not a guid}", &c), CO_E_CLASSSTRING);
}

// The second thread can choose the apartment model while this one is multithreaded, because the
// model belongs to the thread.
TEST(Runtime, InitialisationCountsPerThreadAndModel) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
  std::thread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  }).join();
  // Two calls balance the two that succeeded; the one refused with RPC_E_CHANGED_MODE did not
  // count.
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitialize(nullptr), S_OK) << "fully uninitialised, the next call is a first one again";
  CoUninitialize();
}

DEFINE_GUID(IID_IInner, 0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55);
DEFINE_GUID(IID_IOuter, 0x11111112, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55);
DEFINE_GUID(CLSID_Inner, 0x11111113, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55);

struct IInner : IUnknown {
  STDMETHOD_(int, Value)() PURE;
};
struct IOuter : IUnknown {};

// The aggregated side. Its IInner methods for reference counting and queries go to the owner,
// while the NonDelegating ones act on the object itself.
class CInner final : public CUnknown, public IInner {
 public:
  explicit CInner(LPUNKNOWN outer) : CUnknown("Inner", outer) {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IInner) return GetInterface(static_cast<IInner*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP_(int) Value() override { return 42; }
  LONG Refs() const { return m_cRef; }
};

// The creation function registered for CLSID_Inner. The temporary reference means that a refused
// interface destroys the object at the release instead of leaking it.
HRESULT CreateInner(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* obj = new CInner(outer);
  obj->NonDelegatingAddRef();
  HRESULT hr = obj->NonDelegatingQueryInterface(riid, ppv);
  obj->NonDelegatingRelease();
  return hr;
}

// An outer object that aggregates CInner: IInner answered through the outer.
class COuter final : public CUnknown, public IOuter {
 public:
  COuter() : CUnknown("Outer", nullptr) {}
  // The pointer is still null if Init was not called or failed.
  ~COuter() override {
    if (inner_) inner_->Release();
  }
  // Asks for IID_IUnknown because the factory allows nothing else with an outer. The inner object
  // takes no reference on its owner, so the two do not keep each other alive in a cycle.
  HRESULT Init() {
    return CoCreateInstance(CLSID_Inner, GetOwner(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                            reinterpret_cast<void**>(&inner_));
  }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IOuter) return GetInterface(static_cast<IOuter*>(this), ppv);
    // Init must have succeeded before this is reached. The query goes to the inner object's own
    // unknown, which answers it directly; asking through IInner would lead back here. The
    // reference it adds counts on this outer object.
    if (riid == IID_IInner) return inner_->QueryInterface(riid, ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  LONG Refs() const { return m_cRef; }

 private:
  IUnknown* inner_ = nullptr;
};

class RuntimeTest : public ::testing::Test {
 protected:
  // The class is registered anew for each test and removed in TearDown, so tests outside this
  // fixture do not find it.
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    com::RegisterBuiltinClass(CLSID_Inner, CreateInner);
  }
  void TearDown() override {
    com::UnregisterBuiltinClass(CLSID_Inner);
    CoUninitialize();
  }
};

// CLSID_Inner is not registered here either, but the initialisation check comes first and decides
// the result. The pointer starts non-null to prove that a failure clears it.
TEST(RuntimeNoInit, CreatingNeedsAnInitialisedThread) {
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_Inner, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_NOTINITIALIZED);
  EXPECT_EQ(p, nullptr);
}

TEST_F(RuntimeTest, BuiltinClassIsCreatedAndReleased) {
  // The count of active objects covers the whole process, so the test compares against a starting
  // value instead of expecting zero.
  LONG before = CBaseObject::ObjectsActive();
  IInner* inner = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_Inner, nullptr, CLSCTX_INPROC_SERVER, IID_IInner, reinterpret_cast<void**>(&inner)),
            S_OK);
  EXPECT_EQ(inner->Value(), 42);
  EXPECT_EQ(CBaseObject::ObjectsActive(), before + 1);
  IUnknown* unk = nullptr;
  ASSERT_EQ(inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
  void* none = nullptr;
  // A refused query must null the output and add no reference. The releases below confirm the
  // count: two references existed, so they return 1 and then 0.
  EXPECT_EQ(inner->QueryInterface(IID_IOuter, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(unk->Release(), 1u);
  EXPECT_EQ(inner->Release(), 0u);
  EXPECT_EQ(CBaseObject::ObjectsActive(), before);
}

// Covers an id that is registered nowhere, a null output pointer, and a known class requested only
// as a local server, a context the runtime does not serve.
TEST_F(RuntimeTest, UnknownClassAndBadArguments) {
  const GUID kNobody = {0x99999999, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  void* p = nullptr;
  EXPECT_EQ(CoCreateInstance(kNobody, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(CLSID_Inner, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(CoCreateInstance(CLSID_Inner, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
}

TEST_F(RuntimeTest, AggregatedObjectDelegatesToItsOwner) {
  auto* outer = new COuter;
  // Takes the test's own reference, bringing the count from 0 to 1. The IInner query below makes
  // it 2, the IOuter query 3, and the two releases bring it back to 1.
  outer->NonDelegatingAddRef();
  ASSERT_EQ(outer->Init(), S_OK);
  IInner* inner = nullptr;
  ASSERT_EQ(outer->NonDelegatingQueryInterface(IID_IInner, reinterpret_cast<void**>(&inner)), S_OK);
  EXPECT_EQ(inner->Value(), 42);
  EXPECT_EQ(outer->Refs(), 2) << "a reference on the aggregated interface counts on the owner";
  IOuter* back = nullptr;
  // The inner object knows nothing of IOuter; the query succeeds because it is passed on to the
  // owner.
  ASSERT_EQ(inner->QueryInterface(IID_IOuter, reinterpret_cast<void**>(&back)), S_OK);
  EXPECT_EQ(static_cast<IOuter*>(outer), back);
  back->Release();
  inner->Release();
  // Aggregation hands out only the non-delegating unknown.
  void* p = nullptr;
  // The factory refuses this request before CreateInner runs, so no object is made and the count
  // taken next covers just the existing pair.
  EXPECT_EQ(CoCreateInstance(CLSID_Inner, outer->GetOwner(), CLSCTX_INPROC_SERVER, IID_IInner, &p), E_NOINTERFACE);
  LONG before = CBaseObject::ObjectsActive();
  // Drops the last reference. The outer destructor releases the inner object, so two objects
  // disappear at once.
  outer->NonDelegatingRelease();
  EXPECT_EQ(CBaseObject::ObjectsActive(), before - 2) << "outer and inner are gone";
}

// Checks that task memory strings and variant strings have clear owners. The length of 9 is in
// characters, not bytes.
TEST(TaskMemory, StringsOfGuidsAndBstrs) {
  LPOLESTR s = nullptr;
  ASSERT_EQ(StringFromCLSID(kSample, &s), S_OK);
  EXPECT_STREQ(s, L"{46B443C1-9674-11D6-83AD-00E04C4CC6B4}");
  CoTaskMemFree(s);
  BSTR b = SysAllocString(L"Smart Tee");
  EXPECT_EQ(SysStringLen(b), 9u);
  VARIANT v, w;
  VariantInit(&v);
  VariantInit(&w);
  v.vt = VT_BSTR;
  // The variant now owns the string, so VariantClear frees it and no separate SysFreeString call
  // is made.
  v.bstrVal = b;
  ASSERT_EQ(VariantCopy(&w, &v), S_OK);
  // Different pointers show that the text was duplicated; with a shared one, the two clears below
  // would free the same block twice.
  EXPECT_NE(w.bstrVal, v.bstrVal);
  EXPECT_STREQ(w.bstrVal, L"Smart Tee");
  VariantClear(&v);
  VariantClear(&w);
  EXPECT_EQ(w.vt, VT_EMPTY);
}

// Follows one moniker through its name, its properties, binding and enumeration.
TEST_F(RuntimeTest, MonikerNamesBindsAndTellsProperties) {
  int binds = 0;
  IMoniker* m = nullptr;
  ASSERT_EQ(com::CreatePropertyMoniker(
                L"@device:sw:{x}\\wst", {com::StringProperty(L"FriendlyName", L"WST Codec"), com::NumberProperty(L"WaveInID", 3)},
                [&](REFIID riid, void** ppv) {
                  // The function runs only when BindToObject is called, so the count of 1 checked
                  // later shows that reading the name and properties did not create an object.
                  ++binds;
                  return CoCreateInstance(CLSID_Inner, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
                },
                &m),
            S_OK);
  LPOLESTR name = nullptr;
  ASSERT_EQ(m->GetDisplayName(nullptr, nullptr, &name), S_OK);
  EXPECT_STREQ(name, L"@device:sw:{x}\\wst");
  CoTaskMemFree(name);

  IPropertyBag* bag = nullptr;
  ASSERT_EQ(m->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(bag->Read(L"FriendlyName", &v, nullptr), S_OK);
  EXPECT_STREQ(v.bstrVal, L"WST Codec");
  VariantClear(&v);
  // Presetting the type asks for text, which the numeric property refuses. The variant owns
  // nothing here, so VariantInit can reset it to accept any type.
  v.vt = VT_BSTR;
  EXPECT_EQ(bag->Read(L"WaveInID", &v, nullptr), DISP_E_TYPEMISMATCH);
  VariantInit(&v);
  ASSERT_EQ(bag->Read(L"WaveInID", &v, nullptr), S_OK);
  EXPECT_EQ(v.lVal, 3);
  // The variant still holds VT_I4 from the previous read, but the name is looked up first, so the
  // result is E_INVALIDARG.
  EXPECT_EQ(bag->Read(L"Missing", &v, nullptr), E_INVALIDARG);
  bag->Release();

  IInner* obj = nullptr;
  ASSERT_EQ(m->BindToObject(nullptr, nullptr, IID_IInner, reinterpret_cast<void**>(&obj)), S_OK);
  EXPECT_EQ(obj->Value(), 42);
  obj->Release();
  EXPECT_EQ(binds, 1);

  IEnumMoniker* e = nullptr;
  // The same moniker is listed twice and gets a reference for each entry. The count goes from 1 to
  // 3, so the release that follows leaves it alive in the enumerator.
  ASSERT_EQ(com::CreateMonikerEnum({m, m}, &e), S_OK);
  m->Release();
  IMoniker* got[3] = {};
  ULONG fetched = 0;
  // Asks for one more than exists: the two monikers arrive with references of their own, and the
  // partial result is S_FALSE. A further call at the end fetches none.
  EXPECT_EQ(e->Next(3, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);
  got[0]->Release();
  got[1]->Release();
  EXPECT_EQ(e->Next(1, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  e->Release();
}

// The list is shared by the whole process, so it is cleared first to make the expected size of 1
// reliable.
TEST(PropertyFrame, IsRecorded) {
  com::ClearPropertyFrameCalls();
  CLSID pages[2] = {kSample, GUID_NULL};
  // Not a real object: the recording stores the pointer without calling through it, so any
  // distinct value will do.
  IUnknown* objects[1] = {reinterpret_cast<IUnknown*>(0x10)};
  EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, L"Filter", 1, objects, 2, pages, 0, 0, nullptr), S_OK);
  auto calls = com::PropertyFrameCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].caption, L"Filter");
  ASSERT_EQ(calls[0].pages.size(), 2u);
  EXPECT_EQ(calls[0].pages[0], kSample);
  EXPECT_EQ(calls[0].objects[0], objects[0]);
  // One object is announced but the array is null, so the call is refused.
  EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, L"x", 1, nullptr, 0, nullptr, 0, 0, nullptr), E_POINTER);
}

}  // namespace
