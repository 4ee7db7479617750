/*
 * Drives the HINTERNET calls end to end against a loopback HTTP server, whose routes write raw
 * bytes to the connection and so can cut, stall or split a response at a chosen point. The fixture
 * opens one session per test and checks afterwards that no handle is left. The tests open a URL,
 * query its headers and read its body in blocks, checking the thread's last error right after a
 * failing call. Where timing matters, the server waits for a signal or for the end of the test, so
 * that only the client can end the wait.
 */
#include "win32/internet.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sarn/loopback_http.h"

namespace {

using sarn::test::Head;
using sarn::test::LoopbackServer;
using sarn::test::Pattern;
using sarn::test::Response;
using sarn::test::SendAll;

// A failed query gives 0xFFFFFFFF, which equals no status or length expected here, so the caller's
// comparison fails without a check of its own.
DWORD QueryNumber(HINTERNET h, DWORD level) {
  DWORD v = 0, len = sizeof v;
  if (!HttpQueryInfoA(h, level | HTTP_QUERY_FLAG_NUMBER, &v, &len, nullptr)) return 0xFFFFFFFFu;
  return v;
}

// Reads in blocks until end or failure; *ok false on failure with *error.
std::string ReadAll(HINTERNET h, bool* ok, DWORD* error, DWORD block = 512) {
  // Bytes read before a failure are returned as well, so tests can check what came ahead of the
  // error.
  std::string out;
  std::vector<char> buf(block);
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(h, buf.data(), block, &got)) {
      *ok = false;
      *error = GetLastError();
      return out;
    }
    // Only success with zero bytes is the end; a short block just means that no more had arrived
    // yet.
    if (got == 0) break;
    out.append(buf.data(), got);
  }
  *ok = true;
  *error = 0;
  return out;
}

// Shares one server and one session per test. Requests hang off the session, so their time-outs
// start as copies of the session's.
class InternetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(session_, nullptr);
  }
  void TearDown() override {
    // Null when the test closed the session itself.
    if (session_) InternetCloseHandle(session_);
    // Closing a session closes its requests too, so the count is zero even if a test stopped early
    // with a request open.
    EXPECT_EQ(win32::OpenInternetHandleCount(), 0u);
  }
  // Call it before Open: a request takes the session's values when it is opened, and later changes
  // don't reach it.
  void SetTimeouts(DWORD connectMs, DWORD receiveMs) {
    ASSERT_TRUE(InternetSetOptionA(session_, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs));
    ASSERT_TRUE(InternetSetOptionA(session_, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs));
  }
  HINTERNET Open(const std::string& url, DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY) {
    return InternetOpenUrlA(session_, url.c_str(), nullptr, 0, flags, 1);
  }

  LoopbackServer server_;
  HINTERNET session_ = nullptr;
};

TEST_F(InternetTest, DownloadArrivesWholeWithStatusAndLength) {
  // Larger than the transport's unread buffer, so pausing and resuming are crossed.
  const std::string body = Pattern(700 * 1000 + 17);
  server_.Route("/files/KXDB_NEW.txt", [&](int fd) { SendAll(fd, Response(200, body, "Content-Type: text/plain\r\n")); });
  const char* extra = "X-Probe: 42\r\n";
  // A length of -1 says that the header text ends at its terminator.
  HINTERNET h = InternetOpenUrlA(session_, server_.Url("/files/KXDB_NEW.txt").c_str(), extra, static_cast<DWORD>(-1),
                                 INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_TRANSFER_BINARY, 1);
  ASSERT_NE(h, nullptr) << GetLastError();
  // Looks at what the server received, so it proves that the extra header went over the wire.
  EXPECT_NE(server_.LastRequest().find("X-Probe: 42\r\n"), std::string::npos);
  EXPECT_EQ(QueryNumber(h, HTTP_QUERY_STATUS_CODE), 200u);
  EXPECT_EQ(QueryNumber(h, HTTP_QUERY_CONTENT_LENGTH), body.size());
  char text[64];
  DWORD len = sizeof text;
  ASSERT_TRUE(HttpQueryInfoA(h, HTTP_QUERY_CONTENT_TYPE, text, &len, nullptr));
  EXPECT_STREQ(text, "text/plain");
  // The ten characters of "text/plain", without the terminator.
  EXPECT_EQ(len, 10u);

  bool ok = false;
  DWORD error = 0;
  // At 512 bytes a block this takes well over a thousand reads, and 700017 bytes can't fit the
  // 262144-byte buffer, so the data has to pass through in parts.
  std::string got = ReadAll(h, &ok, &error);
  EXPECT_TRUE(ok) << error;
  EXPECT_EQ(got.size(), body.size());
  EXPECT_TRUE(got == body);
  // Starts at 7 so that the zero below must have been written by the call.
  DWORD more = 7;
  char c;
  EXPECT_TRUE(InternetReadFile(h, &c, 1, &more));
  EXPECT_EQ(more, 0u) << "end stays the end";
  EXPECT_TRUE(InternetCloseHandle(h));
}

// An HTTP error status is still an answer: the open succeeds, and the caller learns of the error
// from the status and can read the page.
TEST_F(InternetTest, ErrorStatusIsVisibleWithItsBody) {
  struct Case {
    const char* path;
    int status;
  } cases[] = {{"/missing", 404}, {"/broken", 500}, {"/forbidden", 403}};
  for (const Case& c : cases) {
    server_.Route(c.path, [&](int fd) { SendAll(fd, Response(c.status, "error page")); });
    HINTERNET h = Open(server_.Url(c.path));
    ASSERT_NE(h, nullptr) << c.path;
    EXPECT_EQ(QueryNumber(h, HTTP_QUERY_STATUS_CODE), static_cast<DWORD>(c.status)) << c.path;
    bool ok = false;
    DWORD error = 0;
    EXPECT_EQ(ReadAll(h, &ok, &error), "error page");
    InternetCloseHandle(h);
  }
}

// Both ways of announcing a body's length must notice the early end. The first promises 100000
// bytes and sends 40000. The second sends a full chunk of hex 9c40, which is 40000, then announces
// hex 1000, which is 4096, and sends only "abc".
TEST_F(InternetTest, CutConnectionFailsTheReadAfterTheBytesThatCame) {
  const std::string part = Pattern(40000);
  struct Case {
    const char* path;
    std::string head;
    std::string payload;
  } cases[] = {
      {"/cut-length", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", part},
      {"/cut-chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
       "9c40\r\n" + part + "\r\n1000\r\nabc"},
  };
  for (const Case& c : cases) {
    // The handler returns right after sending; the test relies on the connection ending then.
    server_.Route(c.path, [&](int fd) { SendAll(fd, c.head + c.payload); });
    HINTERNET h = Open(server_.Url(c.path));
    ASSERT_NE(h, nullptr) << c.path;
    // Starts true so that the failure must be reported to pass.
    bool ok = true;
    DWORD error = 0;
    std::string got = ReadAll(h, &ok, &error);
    EXPECT_FALSE(ok) << c.path;
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_CONNECTION_ABORTED)) << c.path;
    EXPECT_EQ(got.substr(0, part.size()), part) << c.path;
    // The three bytes of the unfinished chunk may be delivered or not; either is accepted.
    EXPECT_LE(got.size(), part.size() + 3) << c.path;
    DWORD code = 0, len = 0;
    // Without a buffer the call fails but gives the code and the length needed. The text belongs
    // to the thread's last error, so it is fetched before another call can fail and replace it.
    EXPECT_FALSE(InternetGetLastResponseInfoA(&code, nullptr, &len));
    EXPECT_EQ(code, static_cast<DWORD>(ERROR_INTERNET_CONNECTION_ABORTED));
    std::string text(len, '\0');
    EXPECT_TRUE(InternetGetLastResponseInfoA(&code, text.data(), &len));
    EXPECT_GT(len, 0u);
    DWORD got2 = 0;
    char b;
    // The transfer's result is kept once it has ended, so another read must not look like a clean
    // end.
    EXPECT_FALSE(InternetReadFile(h, &b, 1, &got2)) << "the failure sticks";
    InternetCloseHandle(h);
  }
}

// Server and client take turns: the last 8 of 3008 bytes are sent only after the client has
// signalled that it holds the first 3000.
TEST_F(InternetTest, BytesArriveBeforeTheBodyIsComplete) {
  const std::string first = Pattern(3000), second = "the rest";
  server_.Route("/stream", [this, first, second](int fd) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(first.size() + second.size()) + "\r\n\r\n" + first);
    // The rest only once the client has read the first part; a reader that
    // waits for the whole body would stall here and fail on the time-out.
    if (server_.WaitSignal("first-read", 5000)) SendAll(fd, second);
  });
  // The receive time-out is longer than the server's 5 s wait, so the client's own timer isn't the
  // first to run out.
  SetTimeouts(2000, 8000);
  HINTERNET h = Open(server_.Url("/stream"));
  ASSERT_NE(h, nullptr);
  DWORD available = 0;
  // Waits for the first bytes but takes none, so the loop below still gets all 3000.
  ASSERT_TRUE(InternetQueryDataAvailable(h, &available, 0, 0));
  EXPECT_GT(available, 0u);
  EXPECT_LE(available, first.size()) << "only what has come";
  std::string got;
  char buf[1024];
  // The 1024-byte buffer needs at least three reads. The loop can't run past the first part, since
  // the rest hasn't been sent.
  while (got.size() < first.size()) {
    DWORD n = 0;
    ASSERT_TRUE(InternetReadFile(h, buf, sizeof buf, &n)) << GetLastError();
    // Zero would mean the end of the body, and without this check the loop would never finish.
    ASSERT_GT(n, 0u);
    got.append(buf, n);
  }
  EXPECT_EQ(got, first);
  server_.Signal("first-read");
  bool ok = false;
  DWORD error = 0;
  EXPECT_EQ(ReadAll(h, &ok, &error), second);
  EXPECT_TRUE(ok);
  InternetCloseHandle(h);
}

// Covers both waits: for the headers, inside the open, and for more body, inside a read.
TEST_F(InternetTest, SilentServersTimeOut) {
  // Silent until the test ends, so only the client's wait can end the silence.
  server_.Route("/silent", [&](int) { server_.WaitForStop(); });
  server_.Route("/stall", [&](int fd) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhello");
    server_.WaitForStop();
  });
  // The loopback connection is made at once, so it is the 300 ms without data that ends the wait
  // and not the connect time-out.
  SetTimeouts(1000, 300);
  DWORD value = 0, len = sizeof value;
  ASSERT_TRUE(InternetQueryOptionA(session_, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, &len));
  EXPECT_EQ(value, 300u);

  EXPECT_EQ(Open(server_.Url("/silent")), nullptr) << "no headers come";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));

  // The stalled answer's head may be slow to come on a busy machine: the
  // session waits 30 s for it, the request then 300 ms for more.
  SetTimeouts(30000, 30000);
  HINTERNET h = Open(server_.Url("/stall"));
  ASSERT_NE(h, nullptr);
  DWORD shortWait = 300;
  // Set on the request after it is open; the checks below show that neither handle's value changes
  // the other's.
  ASSERT_TRUE(InternetSetOptionA(h, INTERNET_OPTION_RECEIVE_TIMEOUT, &shortWait, sizeof shortWait));
  value = 0;
  ASSERT_TRUE(InternetQueryOptionA(h, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, &len));
  EXPECT_EQ(value, 300u) << "the request's own wait";
  ASSERT_TRUE(InternetQueryOptionA(session_, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, &len));
  EXPECT_EQ(value, 30000u) << "the session's stays";
  bool ok = true;
  DWORD error = 0;
  // The 5 bytes that came are delivered first, and the next read fails after 300 ms without more.
  EXPECT_EQ(ReadAll(h, &ok, &error), "hello");
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
  InternetCloseHandle(h);
}

TEST_F(InternetTest, ClosingTheSessionEndsABlockedRead) {
  server_.Route("/stall", [&](int fd) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    // Far longer than the test needs. If the close went unnoticed, the read would last until the
    // server let go and end with a different error.
    server_.Pause(5000);
  });
  HINTERNET h = Open(server_.Url("/stall"));
  ASSERT_NE(h, nullptr);
  // Written by the reader thread. GetLastError is kept per thread, so it has to be read there and
  // handed over.
  std::atomic<DWORD> error{0};
  std::thread reader([&] {
    char buf[64];
    DWORD n = 0;
    if (!InternetReadFile(h, buf, sizeof buf, &n)) error = GetLastError();
  });
  // Gives the reader time to be inside its blocked read before the session goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(InternetCloseHandle(session_));
  // Keeps TearDown from closing the same handle again.
  session_ = nullptr;
  // The reader looks at the closed flag at least about every 50 ms, so the join is short.
  reader.join();
  EXPECT_EQ(error.load(), static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED));
  EXPECT_FALSE(InternetCloseHandle(h)) << "closed with its session";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The same address gives two answers: followed, only the final 200 is visible and nothing of the
// 302; unfollowed, the 302 itself is the response, with its empty body.
TEST_F(InternetTest, RedirectsAreFollowedUnlessAsked) {
  server_.Route("/old", [&](int fd) { SendAll(fd, Response(302, "", "Location: /new\r\n")); });
  server_.Route("/new", [&](int fd) { SendAll(fd, Response(200, "moved here")); });
  struct Case {
    DWORD flags;
    DWORD status;
    const char* body;
  } cases[] = {{INTERNET_FLAG_RELOAD, 200, "moved here"}, {INTERNET_FLAG_NO_AUTO_REDIRECT, 302, ""}};
  for (const Case& c : cases) {
    HINTERNET h = Open(server_.Url("/old"), c.flags);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(QueryNumber(h, HTTP_QUERY_STATUS_CODE), c.status);
    bool ok = false;
    DWORD error = 0;
    EXPECT_EQ(ReadAll(h, &ok, &error), c.body);
    InternetCloseHandle(h);
  }
}

TEST_F(InternetTest, AddressesThatCannotBeOpened) {
  // A port that was just free: nobody listens there.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  // Port zero lets the system choose a free port. getsockname tells which, and closing the socket
  // gives it up without ever having listened.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t alen = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &alen);
  const std::string closedPort = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x";
  close(s);

  // The flags replace Open's defaults. The addresses with a bad scheme or none are refused before
  // any connection is tried.
  struct Case {
    std::string url;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {closedPort, 0, ERROR_INTERNET_CANNOT_CONNECT},
      {"ftp://127.0.0.1/file", 0, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"file:///etc/passwd", 0, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"no address at all", 0, ERROR_INTERNET_INVALID_URL},
      {"", 0, ERROR_INTERNET_INVALID_URL},
      {server_.Url("/x"), INTERNET_FLAG_ASYNC, ERROR_INVALID_PARAMETER},
      // The server speaks plain HTTP: the secure channel cannot be set up.
      {"https" + server_.Url("/x").substr(4), 0, ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Open(c.url, c.flags), nullptr) << c.url;
    EXPECT_EQ(GetLastError(), c.error) << c.url;
  }
  // The asynchronous flag is refused for a session just as for a request.
  EXPECT_EQ(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(InternetTest, QueryInfoAnswersSizesAndMissingHeaders) {
  // No Content-Length and no chunks, so the closing of the connection marks the end of the body.
  server_.Route("/plain", [&](int fd) { SendAll(fd, "HTTP/1.1 200 Fine Thanks\r\nConnection: close\r\n\r\nbody"); });
  HINTERNET h = Open(server_.Url("/plain"));
  ASSERT_NE(h, nullptr);
  // Too small for the text: the call must fail and put the size to allocate into len.
  char small[4];
  DWORD len = sizeof small;
  EXPECT_FALSE(HttpQueryInfoA(h, HTTP_QUERY_STATUS_TEXT, small, &len, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(len, 12u) << "\"Fine Thanks\" and its terminator";
  // Exactly the reported size must be enough for the second try.
  std::string text(len, '\0');
  EXPECT_TRUE(HttpQueryInfoA(h, HTTP_QUERY_STATUS_TEXT, text.data(), &len, nullptr));
  EXPECT_STREQ(text.c_str(), "Fine Thanks");

  DWORD v = 0, vlen = sizeof v;
  // A missing header has its own error, so a caller can tell an unknown length from a length of
  // zero.
  EXPECT_FALSE(HttpQueryInfoA(h, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &v, &vlen, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND));
  // A session has no response to ask about, so its handle is refused by type.
  EXPECT_FALSE(HttpQueryInfoA(session_, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &v, &vlen, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));

  bool ok = false;
  DWORD error = 0;
  // With no length announced there is nothing to fall short of, so the close is a clean end here,
  // unlike the cut connections above.
  EXPECT_EQ(ReadAll(h, &ok, &error), "body") << "a body that ends with the connection";
  EXPECT_TRUE(ok);
  InternetCloseHandle(h);
}

}  // namespace
