/*
 * Takes one entry of the running object table through registration, lookup and revocation. The
 * steps share one cookie and depend on their order: the name is listed until Revoke, and the same
 * cookie is refused afterwards.
 */
#include <gtest/gtest.h>

#include "com/objbase.h"
#include "com/rot.h"

namespace {

TEST(RunningObjectTableTest, RegistrationsAreRecordedUntilRevoked) {
  IRunningObjectTable* rot = nullptr;
  ASSERT_EQ(GetRunningObjectTable(0, &rot), S_OK);
  IMoniker* name = nullptr;
  ASSERT_EQ(CreateItemMoniker(L"!", L"FilterGraph 00ab pid 0042", &name), S_OK);
  IMoniker* other = nullptr;
  ASSERT_EQ(CreateItemMoniker(L"!", L"FilterGraph 00cd pid 0042", &other), S_OK);
  struct Dummy final : IUnknown {
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    // Counts the test's own reference; Release never deletes, so the object can live on the stack,
    // and one kept by Register would show as 2.
    ULONG refs = 1;
  } object;
  DWORD cookie = 0;
  ASSERT_EQ(rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, &object, name, &cookie), S_OK);
  EXPECT_EQ(object.refs, 1u) << "only recorded: the object is not kept";
  EXPECT_EQ(com::RunningObjectNames(), std::vector<std::wstring>{L"!FilterGraph 00ab pid 0042"});
  EXPECT_EQ(rot->IsRunning(name), S_OK);
  EXPECT_EQ(rot->IsRunning(other), S_FALSE);
  IUnknown* found = nullptr;
  EXPECT_EQ(rot->GetObject(name, &found), MK_E_UNAVAILABLE);
  // The Revoke below still uses this cookie, so the refused call must leave the first
  // registration's value in place.
  EXPECT_EQ(rot->Register(0, nullptr, name, &cookie), E_INVALIDARG);
  EXPECT_EQ(rot->Revoke(cookie), S_OK);
  EXPECT_EQ(rot->Revoke(cookie), E_INVALIDARG);
  EXPECT_TRUE(com::RunningObjectNames().empty());
  other->Release();
  name->Release();
  rot->Release();
}

}  // namespace
