/*
 * Runs the internet session and its files against a small HTTP server on the loopback address,
 * whose routes write raw answers, including broken ones. Download reads a whole body through a
 * session before it touches the destination, and the failure test relies on that order to find the
 * old file intact. Errors arrive as CInternetException pointers, which the handlers Delete, except
 * for unsupported file operations, which throw CFileException. Sessions and files are locals, so
 * they are gone when TearDown counts the open handles.
 */
#include "mfc/internet.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sarn/loopback_http.h"
#include "sarn/temp_home.h"

namespace {

using sarn::test::Head;
using sarn::test::LoopbackServer;
using sarn::test::Response;
using sarn::test::SendAll;

std::string Pattern(size_t n) { return sarn::test::Pattern(n, 777); }

class InternetSessionTest : public sarn::test::HomeTest {
 protected:
  // A file or session that stays open on some path, an exception included, shows up here as a
  // nonzero count.
  void TearDown() override { EXPECT_EQ(win32::OpenInternetHandleCount(), 0u); }

  // The download of a list as the frame does it: blocks of 512 bytes until
  // a read gives none, then the destination replaced. An exception leaves it as it was.
  // The answer's head is waited for as long as by default (a busy machine's
  // server may be slow to start it); a read waits half a second for more.
  void Download(const std::string& url, const char* dest) {
    // The session has context 1 and the request below has context 7; the failure test expects 7 in
    // the exception, the request's own.
    CInternetSession session(nullptr, 1, PRE_CONFIG_INTERNET_ACCESS, nullptr, nullptr, 0);
    // The caller owns the returned file. Declared after the session, it is destroyed before it,
    // also when a read throws.
    std::unique_ptr<CStdioFile> in(
        session.OpenURL(url.c_str(), 7, INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY));
    // The timeout is not part of CStdioFile, hence the cast; on a reference it throws if the
    // object is of another type.
    ASSERT_TRUE(dynamic_cast<CInternetFile&>(*in).SetReadTimeout(500));
    std::string body;
    char block[512];
    for (UINT n; (n = in->Read(block, sizeof block)) > 0;) body.append(block, n);
    // Opened only now because modeCreate empties an existing file at once. A read that throws
    // above never gets here.
    CFile out(dest, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    out.Write(body.data(), static_cast<UINT>(body.size()));
  }

  LoopbackServer server_;
};

TEST_F(InternetSessionTest, DownloadArrivesWhole) {
  const std::string body = Pattern(300000);  // NULs and "\r\n" pairs kept as they are
  // The route stays in server_, which outlives this test's locals, so the handler holds its own
  // copy of the body.
  server_.Route("/files/KXDB_NEW.txt", [body](int fd) {
    SendAll(fd, Head(200, body.size()));
    // 43 pieces, 42 of 7000 bytes and a last one of 6000, which do not line up with the 512-byte
    // blocks of Download.
    for (size_t off = 0; off < body.size(); off += 7000) SendAll(fd, body.substr(off, 7000));
  });
  Download(server_.Url("/files/KXDB_NEW.txt"), "C:\\KXDB_NEW.txt");
  EXPECT_EQ(home_.Read("KXDB_NEW.txt"), body);

  CInternetSession session;
  std::unique_ptr<CStdioFile> f(session.OpenURL(server_.Url("/files/KXDB_NEW.txt").c_str()));
  auto* http = dynamic_cast<CHttpFile*>(f.get());
  ASSERT_NE(http, nullptr);
  DWORD status = 0;
  EXPECT_TRUE(http->QueryInfoStatusCode(status));
  EXPECT_EQ(status, 200u);
  CString length;
  EXPECT_TRUE(http->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, length));
  EXPECT_EQ(std::string(length), std::to_string(body.size()));
  // Ten bytes larger than the body: a single Read must gather all the pieces and come back short
  // only because the data has ended.
  std::string got(body.size() + 10, '\0');
  EXPECT_EQ(f->Read(got.data(), static_cast<UINT>(got.size())), body.size()) << "Read fills the buffer";
  EXPECT_EQ(f->GetPosition(), body.size());
  EXPECT_EQ(f->Read(got.data(), 1), 0u);
}

TEST_F(InternetSessionTest, FailuresThrowAndNothingIsSaved) {
  server_.Route("/missing", [](int fd) { SendAll(fd, Head(404, 9) + "not here\n"); });
  server_.Route("/broken", [](int fd) { SendAll(fd, Head(503, 4) + "busy"); });
  // Announces 100000 bytes but sends 3000, so the end of the connection must count as an error and
  // not as the end of the body.
  server_.Route("/cut", [](int fd) { SendAll(fd, Head(200, 100000) + Pattern(3000)); });
  server_.Route("/stall", [&](int fd) {
    // 7 of the 100 announced bytes; the 500 ms read timeout set in Download then ends the wait.
    SendAll(fd, Head(200, 100) + "partial");
    server_.WaitForStop();  // silent until the test ends: only the read's wait ends the silence
  });
  // A loopback port that nobody listens on.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the zeroed address is 0, so the system picks a free one. getsockname reads it
  // back, and after the close a connection to it is refused.
  bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
  close(probe);
  const std::string nobody = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x";
  struct Case {
    std::string url;
    DWORD error;
    const char* message;  // part of GetErrorMessage's text
  } cases[] = {
      {server_.Url("/missing"), ERROR_INTERNET_EXTENDED_ERROR, "404"},
      {server_.Url("/broken"), ERROR_INTERNET_EXTENDED_ERROR, "503"},
      {server_.Url("/cut"), ERROR_INTERNET_CONNECTION_ABORTED, ""},
      {server_.Url("/stall"), ERROR_INTERNET_TIMEOUT, ""},
      {nobody, ERROR_INTERNET_CANNOT_CONNECT, ""},
      {"ftp://127.0.0.1/x", ERROR_INTERNET_UNRECOGNIZED_SCHEME, ""},
  };
  for (const Case& c : cases) {
    // Written anew for each case, so damage done by one cannot show up in the next.
    home_.Write("list.txt", "the old list");
    DWORD error = 0;
    DWORD_PTR context = 0;
    std::string text;
    try {
      Download(c.url, "C:\\list.txt");
    } catch (CInternetException* e) {
      error = e->m_dwError;
      context = e->m_dwContext;
      char buf[256];
      if (e->GetErrorMessage(buf, sizeof buf)) text = buf;
      e->Delete();
    }
    EXPECT_EQ(error, c.error) << c.url;
    EXPECT_EQ(context, 7u) << c.url;
    EXPECT_FALSE(text.empty()) << c.url;
    // An empty message is found in any text, so this checks the wording for the two HTTP status
    // cases alone.
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_EQ(home_.Read("list.txt"), "the old list") << c.url;
  }
}

TEST_F(InternetSessionTest, LinesAndOptions) {
  server_.Route("/text", [](int fd) {
    const std::string body = "first\r\nsecond\n\r\nlast";
    SendAll(fd, Head(200, body.size()) + body);
  });
  CInternetSession session("Sarnovite", 3);
  EXPECT_EQ(std::string(session.GetUserAgent()), "Sarnovite");
  DWORD ms = 0;
  EXPECT_TRUE(session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 1500));
  EXPECT_TRUE(session.QueryOption(INTERNET_OPTION_CONNECT_TIMEOUT, ms));
  EXPECT_EQ(ms, 1500u);
  // An unknown option is refused rather than silently stored.
  EXPECT_FALSE(session.SetOption(0xBEEF, 1));

  std::unique_ptr<CStdioFile> f(session.OpenURL(server_.Url("/text").c_str()));
  CString line;
  std::vector<std::string> lines;
  while (f->ReadString(line)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", "last"}));

  // A second request, as f has been read to its end.
  std::unique_ptr<CStdioFile> g(session.OpenURL(server_.Url("/text").c_str()));
  char buf[8];
  ASSERT_NE(g->ReadString(buf, sizeof buf), nullptr);
  // Here the buffer form hands out "\r\n" as it was sent, while the CString form above strips it.
  EXPECT_STREQ(buf, "first\r\n");
  // Size 4 leaves room for three characters, so the line is cut to "sec".
  ASSERT_NE(g->ReadString(buf, 4), nullptr);
  EXPECT_STREQ(buf, "sec");

  // Nothing but reading: writing and seeking throw a file exception.
  for (auto op : std::vector<std::function<void()>>{[&] { g->Write("x", 1); }, [&] { g->Seek(0, CFile::begin); }}) {
    bool thrown = false;
    try {
      op();
    } catch (CFileException* e) {
      thrown = true;
      e->Delete();
    }
    EXPECT_TRUE(thrown);
  }

  // A closed session ends its files: their next read throws.
  std::unique_ptr<CStdioFile> h(session.OpenURL(server_.Url("/text").c_str()));
  session.Close();
  bool thrown = false;
  try {
    // h was opened before the Close and has not been read; even so it gives no data, only the
    // exception.
    h->Read(buf, sizeof buf);
  } catch (CInternetException* e) {
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown);
}

}  // namespace
