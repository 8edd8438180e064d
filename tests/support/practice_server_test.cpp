// The local practice server as a client meets it on the wire: the other
// player's visits at a short pace, and watching him.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/local_server.h"
#include "tests/support/practice_match.h"
#include "tests/support/raw_client.h"

namespace {

using std::chrono::milliseconds;
using testsupport::local_server;
using testsupport::raw_client;

struct heard_packet {
  int channel;
  std::string data;
};

// A client in the practice match: connected, greeted and spawned.
struct practice_client {
  local_server server;
  raw_client client;
  std::vector<heard_packet> heard;

  explicit practice_client(testsupport::rook_pace pace) : server("", pace), client(server.game().port()) {}

  testing::AssertionResult enter() {
    if (!client.service_until(ENET_EVENT_TYPE_CONNECT)) return testing::AssertionFailure() << "no connection";
    client.send(0, "handshake", true);
    client.send(0, "spawn_player 10 10 0  tester 48000", true);
    return until([](const heard_packet& p) { return p.data == "play_s welcome.ogg"; });
  }

  // Takes in what the server sends until `done` holds for a packet.
  testing::AssertionResult until(const std::function<bool(const heard_packet&)>& done) {
    const auto end = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (std::chrono::steady_clock::now() < end) {
      std::string data;
      int channel = -1;
      if (!client.service_until(ENET_EVENT_TYPE_RECEIVE, &data, &channel, milliseconds(100))) continue;
      heard.push_back({channel, data});
      if (done(heard.back())) return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the awaited packet never came";
  }
  testing::AssertionResult until_starting(const std::string& start) {
    return until([&](const heard_packet& p) { return p.data.starts_with(start); });
  }
};

bool is_chat(const heard_packet& p) { return p.channel == 1 && p.data.starts_with("chat Rook: "); }

// At a short pace Rook comes, walks, talks once a visit, speaks, leaves and
// comes back; each visit has a line of its own.
TEST(practice_server, rook_visits_with_one_chat_line_each_and_comes_back) {
  practice_client c({milliseconds(50), milliseconds(30), milliseconds(1500), milliseconds(200), milliseconds(300)});
  ASSERT_TRUE(c.enter());
  ASSERT_TRUE(c.until_starting("online "));
  const std::size_t came = c.heard.size();
  ASSERT_TRUE(c.until_starting("offline "));
  const std::size_t went = c.heard.size();
  ASSERT_TRUE(c.until_starting("online "));
  ASSERT_TRUE(c.until(is_chat));
  const auto first = c.heard.begin() + static_cast<std::ptrdiff_t>(came);
  const auto gone = c.heard.begin() + static_cast<std::ptrdiff_t>(went);
  const auto lines = testsupport::practice::bot_chat_lines();
  EXPECT_EQ(std::count_if(first, gone, is_chat), 1) << "one chat line in a visit";
  EXPECT_EQ(std::find_if(first, gone, is_chat)->data, "chat " + lines[0]);
  EXPECT_EQ(c.heard.back().data, "chat " + lines[1]) << "the next visit says the next line";
  EXPECT_GT(std::count_if(first, gone, [](const heard_packet& p) { return p.channel == 5; }), 0) << "his voice";
  EXPECT_GT(std::count_if(first, gone, [](const heard_packet& p) { return p.data.starts_with("update_player "); }), 10);
}

// "Watch the match" after a death watches Rook while he is here; his
// leaving puts the player back on the meadow, and with him away there is
// nobody to watch: the player respawns.
TEST(practice_server, watching_rook_until_he_leaves) {
  practice_client c({milliseconds(50), milliseconds(30), milliseconds(1500), milliseconds(60000), milliseconds(60000)});
  ASSERT_TRUE(c.enter());
  ASSERT_TRUE(c.until_starting("online "));
  c.client.send(0, "regenerate", true);
  ASSERT_TRUE(c.until_starting("matchwatch Rook"));
  ASSERT_TRUE(c.until_starting("offline "));
  ASSERT_TRUE(c.until_starting("matchwatchstopnoserver"));
  ASSERT_TRUE(c.until_starting("move 10 10 0"));
  c.client.send(0, "regenerate", true);
  ASSERT_TRUE(c.until_starting("Nobody to watch while Rook is away."));
  ASSERT_TRUE(c.until_starting("move 10 10 0"));
  EXPECT_EQ(std::count_if(c.heard.begin(), c.heard.end(), [](const heard_packet& p) { return p.data.starts_with("matchwatch "); }), 1);
}

// Escape while watching: the stop goes back without the echoed keyword
// (that would come back again) and the player respawns, facing north
// again (watching took Rook's facing).
TEST(practice_server, stopping_the_watch_respawns_without_an_echo) {
  practice_client c({milliseconds(50), milliseconds(30), std::chrono::minutes(5), milliseconds(60000), milliseconds(60000)});
  ASSERT_TRUE(c.enter());
  ASSERT_TRUE(c.until_starting("online "));
  c.client.send(0, "regenerate", true);
  ASSERT_TRUE(c.until_starting("matchwatch Rook"));
  c.client.send(0, "matchwatchstop", true);
  ASSERT_TRUE(c.until_starting("Respawned on the meadow."));
  EXPECT_TRUE(std::none_of(c.heard.begin(), c.heard.end(), [](const heard_packet& p) { return p.data == "matchwatchstop"; }));
  // Where a packet came among those heard; -1 when it never came.
  const auto place = [&](const std::string& text) {
    const auto found = std::find_if(c.heard.begin(), c.heard.end(), [&](const heard_packet& p) { return p.data == text; });
    return found == c.heard.end() ? -1 : found - c.heard.begin();
  };
  EXPECT_GE(place("matchwatchstopnoserver"), 0);
  EXPECT_GE(place("facing 0"), 0);
  EXPECT_LT(place("facing 0"), place("move 10 10 0"));
}

}  // namespace
