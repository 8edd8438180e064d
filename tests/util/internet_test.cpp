#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/util/internet.h"
#include "tests/support/http_server.h"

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

TEST(UrlGet, SlowServerTimesOut) {
  http_server server;
  server.serve("/slow", "late");
  server.delay("/slow", std::chrono::milliseconds(3000));

  const auto start = std::chrono::steady_clock::now();
  const url_response r = url_get(server.base_url() + "/slow", 200);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.empty());
  EXPECT_LT(took, std::chrono::milliseconds(1500)) << "given up well before the late answer";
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
  EXPECT_LT(took, std::chrono::seconds(30)) << "the limit was two minutes";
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
