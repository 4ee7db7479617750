/*
 * Takes the receive feed through one life of its COM server: creation refused before registration,
 * a byte-for-byte round trip after it, then unload and unregistration. Writing and reading
 * alternate on a single thread, so each read finds its block already in the ring.
 */
#include <gtest/gtest.h>

#include "com/objbase.h"
#include "filtertest/server_module.h"
#include "timeshift/ReceiveRingFeed.h"

namespace {

HRESULT RegisterReceiveServer(bool reg) {
  return filtertest::CallExport(SARN_KXRCV_MODULE, reg ? "DllRegisterServer" : "DllUnregisterServer");
}

using ReceiveFeedTest = filtertest::ServerTest;

// The disc recorders' private receive filter comes from the kxRcv server by
// class id, and what goes into its ring comes out of its pin "Output".
TEST_F(ReceiveFeedTest, CreatesTheReceiveFilterByClassIdAndFeedsItsRing) {
  {
    CReceiveRingFeed feed;
    EXPECT_EQ(feed.Create(), REGDB_E_CLASSNOTREG) << "kxRcv is not registered yet";
    EXPECT_FALSE(feed.Write(reinterpret_cast<const uint8_t*>("x"), 1));
  }
  ASSERT_EQ(RegisterReceiveServer(true), S_OK);
  {
    CReceiveRingFeed feed;
    ASSERT_EQ(feed.Create(), S_OK);
    EXPECT_EQ(com::LoadedServerPath(CLSID_ReceiveFilter), SARN_KXRCV_MODULE);
    IEnumPins* pins = nullptr;
    ASSERT_EQ(feed.Filter()->EnumPins(&pins), S_OK);
    IPin* out = nullptr;
    ASSERT_EQ(pins->Next(1, &out, nullptr), S_OK);
    pins->Release();
    IAsyncReader* reader = nullptr;
    ASSERT_EQ(out->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader)), S_OK);

    std::vector<uint8_t> live(3 << 20);  // more than the ring: the copies wrap
    // The shift keeps neighbouring blocks apart. i * 7 alone repeats every 256 bytes, making all
    // 0x40000-byte blocks equal; 0x40000 >> 11 adds 128, so a stale block fails the comparison.
    for (size_t i = 0; i < live.size(); ++i) live[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
    std::vector<uint8_t> got(0x40000);
    for (size_t at = 0; at < live.size(); at += got.size()) {
      ASSERT_TRUE(feed.Write(live.data() + at, got.size()));
      // The position stays 0 while the expected bytes move on: reads follow the stream, not an
      // offset.
      ASSERT_EQ(reader->SyncRead(0, static_cast<LONG>(got.size()), got.data()), S_OK);
      ASSERT_TRUE(std::equal(got.begin(), got.end(), live.begin() + at)) << "at " << at;
    }
    reader->Release();
    out->Release();
  }
  // Comes after the block, whose end destroys feed; a live filter would keep the server loaded.
  CoFreeUnusedLibraries();
  EXPECT_EQ(com::LoadedServerPath(CLSID_ReceiveFilter), "");
  ASSERT_EQ(RegisterReceiveServer(false), S_OK);
}

}  // namespace
