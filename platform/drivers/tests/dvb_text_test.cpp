// "DVB Source": teletext pages and subtitle streams of the set-up service.
#include <cstring>

#include "dvb_fixture.h"
#include "gdi/gdi.h"
#include "win32/window.h"

namespace {

using namespace dvbtest;

class TextSourceTest : public SourceTest {
 protected:
  void SetUp() override {
    SourceTest::SetUp();
    text_ = Query<IDvbSourceTeletext>(filter_, IID_IDvbSourceTeletext);
    subs_ = Query<IDvbSourceSubtitle>(filter_, IID_IDvbSourceSubtitle);
    ASSERT_TRUE(text_ && subs_);
  }
  void TearDown() override {
    if (text_) text_->Release();
    if (subs_) subs_->Release();
    // The window goes before its class, because a class cannot be unregistered while a window of
    // it exists.
    if (window_) DestroyWindow(window_);
    UnregisterClass("TeletextPageTest", nullptr);
    SourceTest::TearDown();
  }
  // Tunes the carrier of "Town Text" and sets its service up.
  int SetUpTextService() {
    EXPECT_TRUE(Tune(522000, 8, 0, 0, 0));
    EXPECT_EQ(control_->SetStream(0, 0, 0, 0, 0x1101, 0, 0, 0), S_OK);
    // The checks here do not end the test, since a function with a result cannot use the ASSERT
    // forms. If the PID query leaves pid alone, 0 is returned, which a caller can test for.
    int count = 0, pid = 0;
    EXPECT_EQ(text_->GetTeletextPidCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(text_->GetTeletextPid(0, &pid), S_OK);
    return pid;
  }
  // A popup without a border has a client area of exactly w by h, so page cells map straight to
  // pixels. The fixture destroys only the last window made.
  HWND PageWindow(int w, int h) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TeletextPageTest";
    RegisterClass(&wc);
    window_ = CreateWindowEx(0, "TeletextPageTest", "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr,
                             nullptr);
    return window_;
  }
  // A page is 25 rows of 40 bytes, so row runs from 0 to 24. Control codes become spaces whether
  // or not their top bit is set: both 0x03 and 0x83 do. The top bit of other characters is kept,
  // so comparing with plain text also checks that it is clear.
  std::string Row(const BYTE* page, int row) {
    std::string s(reinterpret_cast<const char*>(page + row * 40), 40);
    for (auto& c : s) c = (c & 0x7F) < 0x20 ? ' ' : c;
    return s;
  }

  IDvbSourceTeletext* text_ = nullptr;
  IDvbSourceSubtitle* subs_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(TextSourceTest, PagesAreReadSelectedAndWalkedFromTheTunedStream) {
  const int pid = SetUpTextService();
  ASSERT_NE(pid, 0);
  // A PID that is not the service's teletext is refused. Page numbers are written in hex so that
  // their digits read as on screen: 0x100 is page 100.
  EXPECT_EQ(text_->SetTeletextPid(nullptr, pid + 1, 0x100, 0, 2), E_FAIL);
  ASSERT_EQ(text_->SetTeletextPid(nullptr, pid, 0x100, 0, 2), S_OK);

  BYTE page[1000];
  ASSERT_EQ(text_->ReadTeletextPage(0x100, 0, page), S_OK);
  EXPECT_EQ(Row(page, 0).substr(0, 8), "  P100  ");
  EXPECT_EQ(Row(page, 0).substr(8, 13), "Town Tex 100 ");
  EXPECT_NE(Row(page, 2).find("Town Text Text"), std::string::npos) << Row(page, 2);
  EXPECT_NE(Row(page, 4).find("101"), std::string::npos);
  // The second argument picks the subpage, and the text "2/3" proves that the right one came.
  ASSERT_EQ(text_->ReadTeletextPage(0x101, 2, page), S_OK);
  EXPECT_NE(Row(page, 2).find("NEWS 2/3"), std::string::npos) << Row(page, 2);
  EXPECT_EQ(text_->ReadTeletextPage(0x555, 0, page), E_FAIL);
  EXPECT_EQ(text_->ReadTeletextPage(0x100, 0, nullptr), E_POINTER);

  EXPECT_EQ(text_->GetTeletextPage(0x200, 0), S_OK);
  EXPECT_EQ(text_->GetTeletextPage(0x101, 7), E_FAIL);
  // The dialog's Start Page, Next and Previous.
  int p = 0, sub = 0;
  // The first step is expected to give the start page 0x100 itself, although page 0x200 was asked
  // for just before. The second gives 0x101 from its first subpage.
  ASSERT_EQ(text_->NextTeletextPage(&p, &sub), S_OK);
  EXPECT_EQ(p, 0x100);
  ASSERT_EQ(text_->NextTeletextPage(&p, &sub), S_OK);
  EXPECT_EQ(p, 0x101);
  EXPECT_EQ(sub, 1);
  ASSERT_EQ(text_->PrevTeletextPage(&p, &sub), S_OK);
  EXPECT_EQ(p, 0x100);
  // FastText links of the page.
  int32_t links[6] = {};
  // The byte pointer stands for an array of six 32-bit page numbers, so a smaller buffer must not
  // be passed here. The call with page 0 and no buffer further down must succeed too.
  ASSERT_EQ(text_->SelectTeletext(0x100, reinterpret_cast<BYTE*>(links), 0), S_OK);
  EXPECT_EQ(links[0], 0x101);
  EXPECT_EQ(links[1], 0x200);
  EXPECT_EQ(links[2], 0x300);
  EXPECT_EQ(text_->SelectTeletext(0, nullptr, 0), S_OK);

  // Stopped, or with a service without teletext, no page is there.
  ASSERT_EQ(text_->StopTeletext(), S_OK);
  EXPECT_EQ(text_->ReadTeletextPage(0x100, 0, page), E_FAIL);
  EXPECT_EQ(text_->StartTeletext(), E_FAIL);
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  // Starting from -1 shows that the call really writes the zero. The PID that worked on the other
  // carrier is then refused, as this service has no teletext.
  int count = -1;
  EXPECT_EQ(text_->GetTeletextPidCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(text_->SetTeletextPid(nullptr, pid, 0x100, 0, 2), E_FAIL);
}

TEST_F(TextSourceTest, ThePageIsDrawnIntoTheWindowInCells) {
  const int pid = SetUpTextService();
  HWND w = PageWindow(400, 250);  // cells of 10 x 10 pixels
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(text_->SetTeletextPid(w, pid, 0x100, 0, 2), S_OK);
  int width = 0, height = 0;
  ASSERT_EQ(text_->GetTeletextPageSize(&width, &height), S_OK);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 250);
  HDC dc = GetDC(w);
  // Counts the pixels that are not black in one text row across all 40 cells; row 2 covers y from
  // 20 to 29. No messages are pumped before this, so the page must be drawn by the time the calls
  // above return.
  auto lit = [&](int row) {
    int n = 0;
    for (int y = row * 10; y < row * 10 + 10; ++y)
      for (int x = 0; x < 400; ++x) n += GetPixel(dc, x, y) != RGB(0, 0, 0);
    return n;
  };
  EXPECT_GT(lit(2), 0) << "the title row";
  EXPECT_EQ(lit(15), 0) << "an empty row stays black";
  ReleaseDC(w, dc);
}

TEST_F(TextSourceTest, SubtitleStreamsOfTheServiceAndTheChoiceTheSplitterFollows) {
  SetUpTextService();
  int count = 0, pid = 0;
  // Filled without a terminator, so the string comparison holds only if the call writes the
  // closing zero as well as the three letters.
  char lang[4] = {'x', 'x', 'x', 'x'};
  ASSERT_EQ(subs_->GetSubtitleCount(&count), S_OK);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(subs_->GetSubtitlePid(0, &pid, lang), S_OK);
  EXPECT_STREQ(lang, "eng");
  EXPECT_EQ(subs_->GetSubtitlePid(1, &pid, lang), E_INVALIDARG);
  // Taken once, before any selection. The later loads see each change only if the source updates
  // this same shared value instead of putting a new one in its place. It holds the chosen PID, or
  // -1 after a stop.
  auto choice = Source()->SubtitleChoice();
  EXPECT_EQ(subs_->SelectSubtitle(pid + 1, 0), E_FAIL);
  EXPECT_EQ(subs_->SelectSubtitle(pid, 2), E_FAIL) << "not its composition page";
  ASSERT_EQ(subs_->SelectSubtitle(pid, 1), S_OK);
  EXPECT_EQ(choice->load(), pid);
  ASSERT_EQ(subs_->StopSubtitles(), S_OK);
  EXPECT_EQ(choice->load(), -1);
  ASSERT_EQ(subs_->StartSubtitles(pid), S_OK);
  EXPECT_EQ(choice->load(), pid);
}

// The subtitle command asks the stream interface for the service's lists: the
// DVB subtitle table (kind 2) and the teletext subtitle pages (kind 1).
TEST_F(TextSourceTest, StreamListsFillTheTablesTheSubtitleCommandReads) {
  SetUpTextService();
  auto* streams = Query<IDvbSourceStreams>(filter_, IID_IDvbSourceStreams);
  ASSERT_NE(streams, nullptr);
  int pid = 0;
  // The language buffer is optional; with null only the PID is given.
  ASSERT_EQ(subs_->GetSubtitlePid(0, &pid, nullptr), S_OK);

  drivers::sdk::SubtitleStreamTable dvb;
  // The fill pattern makes untouched memory show: an entry the call skipped would read 0x5A5A5A5A
  // instead of the zero expected of unused ones.
  std::memset(&dvb, 0x5A, sizeof dvb);
  ASSERT_EQ(streams->SelectStream(drivers::sdk::kStreamSubtitle, reinterpret_cast<BYTE*>(&dvb)), S_OK);
  EXPECT_EQ(dvb.count, 1);
  EXPECT_STREQ(dvb.entries[0].language, "eng");
  EXPECT_EQ(dvb.entries[0].pid, pid);
  EXPECT_EQ(dvb.entries[0].pageId, 1);
  EXPECT_EQ(dvb.entries[1].pid, 0) << "unused entries are zero";

  drivers::sdk::TeletextSubtitleTable ttx;
  std::memset(&ttx, 0x5A, sizeof ttx);
  ASSERT_EQ(streams->SelectStream(drivers::sdk::kStreamTeletextSubtitle, reinterpret_cast<BYTE*>(&ttx)), S_OK);
  EXPECT_EQ(ttx.count, 0) << "page 100 is announced as the initial page, not as subtitles";
  EXPECT_EQ(ttx.pages[0], 0);

  // A kind that is not offered and a missing buffer have different error codes, and both must come
  // back as errors without a table being filled.
  EXPECT_EQ(streams->SelectStream(3, reinterpret_cast<BYTE*>(&ttx)), E_INVALIDARG);
  EXPECT_EQ(streams->SelectStream(drivers::sdk::kStreamSubtitle, nullptr), E_POINTER);
  streams->Release();
}

}  // namespace
