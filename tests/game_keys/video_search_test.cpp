// The video search against the harness's web server: pages, repeated
// titles, error answers and time-outs.
#include "game/menus/video_search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/http_server.h"

using json = nlohmann::json;
using testsupport::http_server;

namespace {

constexpr const char* search_path = "/youtube/v3/search";

// One answer page: (title, id) pairs and, when not empty, the next page's
// token.
std::string page(const std::vector<std::pair<std::string, std::string>>& items, const std::string& next = "") {
  // The library turns a braced list of pairs that start with a string into an object. The explicit
  // json::array() keeps "items" an array even when no item is added, which the empty pages need.
  json answer = {{"kind", "youtube#searchListResponse"}, {"items", json::array()}};
  for (const auto& [title, id] : items) {
    answer["items"].push_back({{"id", {{"kind", "youtube#video"}, {"videoId", id}}}, {"snippet", {{"title", title}}}});
  }
  // The last page has no token field at all, rather than an empty one.
  if (!next.empty()) answer["nextPageToken"] = next;
  return answer.dump();
}

// Titles and ids follow the number, so ranges that do not overlap never share a title:
// numbered(50, 20) gives "video 50" to "video 69". Repeated titles would merge and spoil the
// expected result counts.
std::vector<std::pair<std::string, std::string>> numbered(int from, int count) {
  std::vector<std::pair<std::string, std::string>> items;
  for (int i = from; i < from + count; ++i) items.emplace_back("video " + std::to_string(i), "id" + std::to_string(i));
  return items;
}

class video_search : public ::testing::Test {
 protected:
  // Members are built before the constructor body runs, so the server already has its address
  // here. The last argument replaces a value left by an earlier test, and each test gets a fixture
  // and server of its own.
  video_search() { setenv("KALVORA_VIDEO_API", server_.base_url().c_str(), 1); }
  // The query of each request, as sent.
  std::vector<std::string> queries() const {
    std::vector<std::string> out;
    // For a target without a question mark, find gives npos, and adding 1 wraps to 0, so the whole
    // target is returned and shows up in the comparison.
    for (const auto& r : server_.requests()) out.push_back(r.target.substr(r.target.find('?') + 1));
    return out;
  }
  http_server server_;
};

}  // namespace

// The keys go out in their fixed order; the term and the key are encoded
// as query values; the address is the watch page of the id.
TEST_F(video_search, OneRequestForFifty) {
  // The answer offers a next page and holds only two items, yet no second request may follow,
  // because the one request has already asked for all fifty.
  server_.serve_in_turn(search_path, {page({{"Cats & dogs", "a1-_B"}, {"Rain", "q?x"}}, "NEXT")});
  const auto results = youtubesearch("KEY-123", "cats & dogs/ümlaut", 50);
  // A space becomes %20 and not a plus sign, the ampersand and the slash are escaped, and the ü
  // goes out as its two UTF-8 bytes, C3 and BC.
  EXPECT_EQ(queries(), std::vector<std::string>{"part=snippet&q=cats%20%26%20dogs%2F%C3%BCmlaut&type=video&"
                                                "maxResults=50&key=KEY-123"});
  // A wrong size stops the test here, since begin() of an empty result must not be read.
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results.begin()->first, "Cats & dogs");
  EXPECT_EQ(results.at("Cats & dogs"), "https://www.youtube.com/watch?v=a1-_B");
  EXPECT_EQ(results.at("Rain"), "https://www.youtube.com/watch?v=q%3Fx");
}

TEST_F(video_search, PagesFollowTheTokensUntilTheCountIsAskedFor) {
  // The count goes down by what each request asks for, not by what comes back: 120 is asked for as
  // 50, 50 and 20. With an empty second page the third request still asks for 20, and 70 results
  // remain. In the first row T1 is not followed, because 30 are already used up.
  const struct {
    const char* what;
    int maxresults;
    std::vector<std::string> answers;
    std::vector<std::string> queries;
    size_t results;
  } cases[] = {
      {"thirty", 30, {page(numbered(0, 30), "T1")}, {"part=snippet&q=x&type=video&maxResults=30&key=K"}, 30},
      {"three pages",
       120,
       {page(numbered(0, 50), "T1"), page(numbered(50, 50), "T2"), page(numbered(100, 20), "T3")},
       {"part=snippet&q=x&type=video&maxResults=50&key=K",
        "part=snippet&q=x&type=video&maxResults=50&key=K&pageToken=T1",
        "part=snippet&q=x&type=video&maxResults=20&key=K&pageToken=T2"},
       120},
      {"no token ends the search",
       120,
       {page(numbered(0, 50))},
       {"part=snippet&q=x&type=video&maxResults=50&key=K"},
       50},
      {"short pages still use up their share",
       120,
       {page(numbered(0, 50), "T1"), page({}, "T2"), page(numbered(50, 20), "T3")},
       {"part=snippet&q=x&type=video&maxResults=50&key=K",
        "part=snippet&q=x&type=video&maxResults=50&key=K&pageToken=T1",
        "part=snippet&q=x&type=video&maxResults=20&key=K&pageToken=T2"},
       70},
  };
  for (const auto& c : cases) {
    // A server for each row starts with no recorded requests and no answers left over, and the
    // setting has to point to it before the search runs.
    http_server server;
    setenv("KALVORA_VIDEO_API", server.base_url().c_str(), 1);
    server.serve_in_turn(search_path, c.answers);
    const auto results = youtubesearch("K", "x", c.maxresults);
    std::vector<std::string> seen;
    for (const auto& r : server.requests()) seen.push_back(r.target.substr(r.target.find('?') + 1));
    EXPECT_EQ(seen, c.queries) << c.what;
    EXPECT_EQ(results.size(), c.results) << c.what;
  }
}

// A title that comes again keeps its first place and takes the later
// address, on one page or across pages.
TEST_F(video_search, RepeatedTitles) {
  // Asking for 100 makes the search fetch both pages. "Song" goes from a to c within the first
  // page and "Other" from b to d on the second. "Song" must still come first, which sorting by
  // title would not give.
  server_.serve_in_turn(search_path,
                        {page({{"Song", "a"}, {"Other", "b"}, {"Song", "c"}}, "T1"), page({{"Other", "d"}})});
  const auto results = youtubesearch("K", "x", 100);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results.begin()->first, "Song");
  EXPECT_EQ(results.at("Song"), "https://www.youtube.com/watch?v=c");
  EXPECT_EQ(results.at("Other"), "https://www.youtube.com/watch?v=d");
}

TEST_F(video_search, EmptyResultList) {
  // A well-formed answer without items is a success with an empty result, unlike the broken
  // answers below, which throw.
  server_.serve_in_turn(search_path, {page({})});
  EXPECT_TRUE(youtubesearch("K", "nothing like this").empty());
}

// Every failure throws with a reason for the player, and the reason never
// holds the key.
TEST_F(video_search, FailuresThrowWithoutTheKey) {
  const struct {
    const char* what;
    std::string body;
    int status;
  } cases[] = {
      {"error answer", R"({"error":{"code":403,"message":"API key not valid"}})", 403},
      {"error JSON with status 200", R"({"error":{"code":400}})", 200},
      {"not JSON", "<html>busy</html>", 200},
      {"an item without its id", R"({"items":[{"snippet":{"title":"t"}}]})", 200},
      {"an item whose title is no text", R"({"items":[{"snippet":{"title":7},"id":{"videoId":"v"}}]})", 200},
  };
  for (const auto& c : cases) {
    server_.serve(search_path, c.body, c.status, "application/json");
    try {
      youtubesearch("SECRET-KEY", "x");
      // Reached only when the search returns normally. It records the failure without stopping, so
      // the remaining rows are still tried.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).find("SECRET-KEY"), std::string::npos) << c.what;
    }
  }
  // A failing later page loses the earlier ones too.
  server_.serve_in_turn(search_path, {page(numbered(0, 50), "T1"), "{}"});
  // Sixty needs a second request for the last ten. Its answer is valid JSON but has no items, and
  // the fifty results already fetched are not returned.
  EXPECT_THROW(youtubesearch("K", "x", 60), std::runtime_error);
}

TEST_F(video_search, NoAnswerInTime) {
  server_.serve_in_turn(search_path, {page({{"late", "l"}})});
  server_.delay(search_path, std::chrono::milliseconds(1500));
  // The page itself is good, so the failure comes from the wait: the limit of 300 passes well
  // before the delayed answer.
  EXPECT_THROW(youtubesearch("K", "x", 50, 300), std::runtime_error);
}

TEST_F(video_search, WithoutItsSettingTheSearchFails) {
  setenv("KALVORA_VIDEO_API", "", 1);
  EXPECT_THROW(youtubesearch("K", "x"), std::runtime_error);
  // The fixture's server is still running, so an empty record shows that the search did not fall
  // back on the address set earlier.
  EXPECT_TRUE(server_.requests().empty());
}
