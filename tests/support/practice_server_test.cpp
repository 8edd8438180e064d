// The local practice server as a client meets it on the wire: the other
// player's visits at a short pace, watching him, aiming at him, falls, and
// the requests the practice match has no part for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/local_server.h"
#include "tests/support/practice_match.h"
#include "tests/support/raw_client.h"
#include "tests/support/wait_limit.h"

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
  // Sends a request, then the ping, and takes in what comes up to the
  // pong: the request's answers, all of them (the commands channel keeps
  // its order).
  std::vector<std::string> answers_to(const std::string& request, int channel = 0) {
    client.send(channel, request, true);
    client.send(0, "ping", true);
    const std::size_t from = heard.size();
    std::vector<std::string> out;
    if (!until([](const heard_packet& p) { return p.data == "pong"; })) return {"(no pong)"};
    for (std::size_t i = from; i + 1 < heard.size(); ++i)
      if (heard[i].channel == 0) out.push_back(heard[i].data);
    return out;
  }
};

// Rook stays where he arrives, the whole test.
constexpr testsupport::rook_pace rook_stands_still{milliseconds(50), std::chrono::minutes(10), std::chrono::minutes(10),
                                                   std::chrono::minutes(10), std::chrono::minutes(10)};

bool is_chat(const heard_packet& p) { return p.channel == 1 && p.data.starts_with("chat Rook: "); }

// At a short pace Rook comes, walks, talks once a visit, speaks, leaves and
// comes back; each visit has a line of its own.
TEST(practice_server, rook_visits_with_one_chat_line_each_and_comes_back) {
  // His visit lasts as much longer in a slower build: it holds a count of his steps.
  practice_client c({milliseconds(50), milliseconds(30), testsupport::scaled(milliseconds(1500)), milliseconds(200),
                     milliseconds(300)});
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
  // He stays long enough to be watched, in any build.
  practice_client c({milliseconds(50), milliseconds(30), testsupport::scaled(milliseconds(1500)), milliseconds(60000),
                     milliseconds(60000)});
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

// A shot hits Rook only where the player faces him, give or take a
// little, as aiming works in a real match.
TEST(practice_server, shots_hit_rook_only_where_the_player_faces) {
  practice_client c(rook_stands_still);
  ASSERT_TRUE(c.enter());
  ASSERT_TRUE(c.until_starting("online "));
  const testsupport::practice::step rook = testsupport::practice::bot_round().front();
  ASSERT_EQ(rook.x, 14);
  ASSERT_EQ(rook.y, 12);  // from the start (10, 10): north-east, 63 degrees
  struct aim {
    int facing;
    const char* answer;
  };
  for (const aim& row : {aim{0, "Missed: nobody there."}, aim{45, "Hit: you hit Rook."}, aim{90, "Hit: you hit Rook."},
                         aim{180, "Missed: nobody there."}, aim{270, "Missed: nobody there."},
                         aim{360, "Missed: nobody there."}}) {
    c.client.send(0, "facing " + std::to_string(row.facing), true);
    const std::vector<std::string> said = c.answers_to("fire punch");
    EXPECT_NE(std::find(said.begin(), said.end(), row.answer), said.end()) << "facing " << row.facing;
  }
}

// A short fall hurts and lands; only a fall down the hole kills; the
// respawn heals.
TEST(practice_server, a_short_fall_hurts_and_only_the_hole_kills) {
  practice_client c(rook_stands_still);
  ASSERT_TRUE(c.enter());
  ASSERT_TRUE(c.until_starting("online "));
  // Off the staircase's side, three levels down onto the paving.
  c.client.send(0, "move_to_a 18 22 3", true);
  c.client.send(0, "fall", true);
  for (int z = 2; z >= 0; --z) c.client.send(0, "move_to_a 18 22 " + std::to_string(z), true);
  c.client.send(0, "land", true);
  ASSERT_TRUE(c.until_starting("Hurt by the fall: 85 percent of your health left."));
  EXPECT_EQ(c.answers_to("healthcheck"), std::vector<std::string>{"Health: 85 percent."});
  // A jump's landing is no fall: it hurts nothing.
  EXPECT_EQ(c.answers_to("land"), std::vector<std::string>{});

  // Into the hole: below the ground, the fall ends in death.
  c.client.send(0, "move_to_a 10 7 0", true);
  const std::size_t before_the_hole = c.heard.size();
  c.client.send(0, "fall", true);
  c.client.send(0, "move_to_a 10 7 -1", true);
  c.client.send(0, "move_to_a 10 7 -2", true);
  ASSERT_TRUE(c.until([](const heard_packet& p) { return p.data == "die"; }));
  const auto dies = std::count_if(c.heard.begin(), c.heard.end(), [](const heard_packet& p) { return p.data == "die"; });
  EXPECT_EQ(dies, 1);
  EXPECT_GE(c.heard.size() - 1, before_the_hole) << "the landing killed";
  c.client.send(0, "regenerate2", true);
  ASSERT_TRUE(c.until_starting("Respawned on the meadow."));
  EXPECT_EQ(c.answers_to("healthcheck"), std::vector<std::string>{"Health: 100 percent."});
}

// A death in the hole, watched through until Rook leaves: back on the
// meadow the player is whole again, and the next fall is a fall anew.
TEST(practice_server, after_a_watch_that_rook_ends_falls_count_again) {
  // He stays past the death (it comes 1.5 s after the fall).
  practice_client c({milliseconds(50), milliseconds(30), testsupport::scaled(milliseconds(8000)), std::chrono::minutes(10),
                     std::chrono::minutes(10)});
  ASSERT_TRUE(c.enter());
  ASSERT_TRUE(c.until_starting("online "));
  c.client.send(0, "move_to_a 10 7 0", true);
  c.client.send(0, "fall", true);
  c.client.send(0, "move_to_a 10 7 -1", true);
  ASSERT_TRUE(c.until([](const heard_packet& p) { return p.data == "die"; }));
  c.client.send(0, "regenerate", true);
  ASSERT_TRUE(c.until_starting("matchwatch Rook"));
  ASSERT_TRUE(c.until_starting("Rook left; you are back on the meadow."));
  c.client.send(0, "move_to_a 18 22 1", true);
  c.client.send(0, "fall", true);
  c.client.send(0, "move_to_a 18 22 0", true);
  c.client.send(0, "land", true);
  ASSERT_TRUE(c.until_starting("Hurt by the fall: 95 percent of your health left."));
}

// Each request the player sends by a key that the practice match has no
// part for is answered, in words, so it is not taken for a broken key; the
// client's own reports of what it does get no answer.
TEST(practice_server, requests_the_match_lacks_are_answered_in_words) {
  practice_client c(rook_stands_still);
  ASSERT_TRUE(c.enter());
  ASSERT_TRUE(c.until_starting("online "));
  struct request_row {
    int channel;
    std::string request;
    std::vector<std::string> answer;
  };
  const auto lacks = [](const std::string& what) { return std::vector<std::string>{what + " is not part of the practice match."}; };
  const std::vector<request_row> rows = {
      {0, "useitem bandage", lacks("Using an item")},
      {0, "dropitem bandage", lacks("Dropping an item")},
      {0, "unload", lacks("Unloading a weapon")},
      {0, "throwweaponleft", lacks("Throwing a weapon")},
      {0, "talking", lacks("Hearing who is talking")},
      {0, "build", lacks("Building")},
      {0, "teammessage hello", lacks("Sending a team message")},
      {0, "messagereport{}[]Rook: hello there, {}[]spam", lacks("Reporting a message")},
      {1, "/who", {"Chat commands are not part of the practice match."}},
      // What the client tells of itself, and Shift+Enter beside a sign.
      {0, "facing 90", {}},
      {0, "xplay turn", {}},
      {0, "is_typing tester", {}},
      {0, "enter", {}},
  };
  for (const request_row& row : rows) EXPECT_EQ(c.answers_to(row.request, row.channel), row.answer) << row.request;
}

}  // namespace
