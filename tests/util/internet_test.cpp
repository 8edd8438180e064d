#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/util/internet.h"
#include "tests/support/http_server.h"
#include "tests/support/wait_limit.h"

using testsupport::http_server;

TEST(UrlGet, GivesTheBodyFromTheWebSite) {
  http_server server;
  server.serve("/kalvora/web_message.txt", "Welcome back!\nServer maintenance at 18:00.");
  setenv("KALVORA_WEB", (server.base_url() + "/").c_str(), 1);

  const url_response r = url_get(web_url("/kalvora/web_message.txt"));
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "Welcome back!\nServer maintenance at 18:00.");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].path, "/kalvora/web_message.txt");
}

TEST(UrlGet, FailuresAreReportedNotReturnedAsBodies) {
  http_server server;
  server.serve("/broken", "internal error page", 500);
  server.serve("/big", std::string(5000, 'x'));

  const url_response error = url_get(server.base_url() + "/broken");
  EXPECT_FALSE(error.ok());
  EXPECT_EQ(error.status, 500);
  EXPECT_EQ(error.body, "");
  EXPECT_NE(error.error.find("500"), std::string::npos);

  const url_response missing = url_get(server.base_url() + "/missing");
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.status, 404);

  EXPECT_TRUE(url_get(server.base_url() + "/big", 5000, 5000).ok());
  const url_response big = url_get(server.base_url() + "/big", 5000, 4999);
  EXPECT_FALSE(big.ok());
  EXPECT_EQ(big.body, "");

  EXPECT_FALSE(url_get("file:///etc/passwd").ok());
  EXPECT_FALSE(url_get("not a url").ok());
}

// The message of the day and the server's address are fetched without a bound
// of their own: what the web site may send them is 8 MiB, not a byte more.
TEST(UrlGet, AnAnswerWithoutItsOwnBoundMayBeEightMebibytes) {
  constexpr std::size_t bound = 8u << 20;
  http_server server;
  server.serve("/at_the_bound", std::string(bound, 'x'));
  server.serve("/past_the_bound", std::string(bound + 1, 'x'));

  const url_response at = url_get(server.base_url() + "/at_the_bound");
  EXPECT_TRUE(at.ok()) << at.error;
  EXPECT_EQ(at.body.size(), bound);
  const url_response past = url_get(server.base_url() + "/past_the_bound");
  EXPECT_FALSE(past.ok());
  EXPECT_EQ(past.body, "");
}

TEST(UrlGet, SlowServerTimesOut) {
  http_server server;
  server.serve("/slow", "late");
  // The answer comes long after anything a loaded machine adds to the
  // 200 ms limit; the bound sits between the two, ten times the limit.
  const auto late = testsupport::scaled(std::chrono::milliseconds(10000));
  server.delay("/slow", late);

  const auto start = std::chrono::steady_clock::now();
  const url_response r = url_get(server.base_url() + "/slow", 200);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.empty());
  EXPECT_LT(took, late / 5) << "given up well before the late answer";
}

// A fetch nobody wants any more (a search replaced, a match left) ends
// soon after it is given up, not at its time limit.
TEST(UrlGet, AGivenUpFetchEndsLongBeforeItsLimit) {
  http_server server;
  server.never_answer("/hangs");
  std::atomic<bool> cancel{false};
  std::thread giving_up([&] {
    while (server.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  const url_response r = url_get(server.base_url() + "/hangs", 120000, 1024, &cancel);
  const auto took = std::chrono::steady_clock::now() - start;
  giving_up.join();
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error, "given up");
  EXPECT_LT(took, testsupport::wait_limit) << "the limit was two minutes";
}

TEST(UrlGet, WebUrlIsEmptyWithoutAWebSite) {
  setenv("KALVORA_WEB", "", 1);
  EXPECT_EQ(web_url("/kalvora/ip.txt"), "");
  setenv("KALVORA_WEB", "https://example.test", 1);
  EXPECT_EQ(web_url("/kalvora/ip.txt"), "https://example.test/kalvora/ip.txt");
}

// An encrypted fetch may be redirected only to another encrypted address;
// a plain one may move to either. (The harness has no trusted TLS server, so
// the choice itself is checked: it is what the transfer is given.)
TEST(UrlGet, AnHttpsFetchFollowsOnlyHttpsRedirects) {
  struct row {
    const char* url;
    const char* allowed;
  };
  const row rows[] = {
      {"https://game.example.org/kalvora/ip.txt", "https"},
      {"HTTPS://game.example.org/", "https"},
      {"HttpS://game.example.org/", "https"},
      {"http://game.example.org/kalvora/ip.txt", "http,https"},
      {"HTTP://game.example.org/", "http,https"},
      {"game.example.org/kalvora/ip.txt", "http,https"},
      {"", "http,https"},
  };
  for (const row& r : rows) EXPECT_STREQ(redirect_protocols(r.url), r.allowed) << '"' << r.url << '"';
}

namespace {

// A web server that answers one request with `body` and no length ahead
// (the body ends when the connection closes), as a streamed answer comes.
class unsized_answer {
 public:
  explicit unsized_answer(std::string body) : body_(std::move(body)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    listen(listener_, 1);
    socklen_t size = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      const int c = accept(listener_, nullptr, nullptr);
      if (c < 0) return;
      char request[4096];
      (void)!recv(c, request, sizeof request, 0);
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + body_;
      (void)!send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      close(c);
    });
  }
  ~unsized_answer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/stream"; }

 private:
  std::string body_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace

// An answer beyond the bound that gives no length ahead is cut off where
// it passes the bound, and the failure says it was too large.
TEST(UrlGet, AnUnsizedAnswerBeyondTheBoundIsTooLarge) {
  unsized_answer server(std::string(200000, 'x'));
  const url_response r = url_get(server.url(), 5000, 1000);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(r.error, "the answer is too large");
}
