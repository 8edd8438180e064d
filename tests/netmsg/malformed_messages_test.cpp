// Messages with fields missing, not numbers, out of range or empty change
// nothing: each is dropped with one line on stderr and the game goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/netmsg/world_calls.h"
#include "globals/globals.h"
#include "tests/netmsg/server_message_fixture.h"

using malformed_messages = server_messages;

TEST_F(malformed_messages, ChangeNothingAndTheNextMessageIsApplied) {
  g.name = "me";
  g.mapname = "main";
  g.me = {10, 10, 0};
  command("online2 11 11 0 anna main 48000");
  ASSERT_EQ(requests(), std::vector<std::string>{"resetfriends"});
  std::vector<std::string> checks;
  world_check.positions = [&] { checks.push_back("positions"); };
  world_check.death = [&] { checks.push_back("death"); };
  g.p.destroy_all();
  const world_snapshot before = take_snapshot();

  struct row {
    int channel;
    std::string message;
  };
  const std::vector<row> rows = {
      {0, "matchwatch"},
      {0, "move 1 2 north"},
      {0, "move 1 2 1e999"},
      {0, "move   "},
      {0, "online 11 11 0 bob main"},
      {0, "online 11 11 0 bob main 48k"},
      {0, "online 11 x 0 bob main 48000"},
      {0, "online 11 11 0 bob main 99999999999999999999999"},
      {0, "online"},
      {0, "online2 11 11 0 bob"},
      {0, "online2 a b c bob main"},
      {0, "forcespawn 1 2 three main bob"},
      {0, "forcespawn     "},
      {0, "offline 11 11 0 anna"},
      {0, "offline x 11 0 anna main"},
      {0, "offline2 11 11 0"},
      {0, "door_at 1 2 3 4 5 6 seven a b c d"},
      {0, "door_at           "},
      {0, "jump bob 11 11"},
      {0, "land bob x 11 0 main"},
      {0, "fall"},
      {0, "hardland bob 11 11 0"},
      {20, "update_player 1 2 3 anna main"},
      {20, "update_player 1 2 3 anna main 1e300"},
      {20, "update_player x 2 3 anna main 9"},
      {20, "update_player2"},
      {20, "update_player2 1 2 3 anna main NaN"},
  };
  for (const row& r : rows) {
    testing::internal::CaptureStderr();
    receive(r.channel, r.message);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << r.message << "\n" << err;
    EXPECT_EQ(take_snapshot(), before) << r.message;
  }
  EXPECT_TRUE(speech_.lines().empty());
  EXPECT_TRUE(checks.empty());
  EXPECT_TRUE(requests().empty());

  receive(20, "update_player 12 12 0 anna main 45");
  command("offline 12 12 0 anna main");
  EXPECT_TRUE(g.players.empty());
  world_check = {};
}

// A place beyond the map's limit (1,000,000 either way) is a bad field in
// every message that names one: the message is dropped with one line on
// stderr. Watching a player who "arrives" far off would otherwise copy the
// place into the player's own and send it back to the server.
TEST_F(malformed_messages, PlacesBeyondTheMapAreDropped) {
  g.name = "me";
  g.mapname = "main";
  g.me = {10, 10, 0};
  command("online2 11 11 0 anna main 48000");
  ASSERT_EQ(requests(), std::vector<std::string>{"resetfriends"});
  g.watching = "bob";
  g.should_watch = true;
  std::vector<std::string> checks;
  world_check.positions = [&] { checks.push_back("positions"); };
  g.p.destroy_all();
  const world_snapshot before = take_snapshot();

  const std::vector<std::pair<int, std::string>> rows = {
      {0, "online 1e308 11 0 bob main 48000"},
      {0, "online2 11 -1000001 0 bob main 48000"},
      {0, "forcespawn 11 11 2e6 main bob"},
      {0, "offline 1e308 11 0 anna main"},
      {0, "door_at 1e308 2 3 4 5 6 7 a b c d"},
      {0, "door_at 1 2 3 4 5 -1e7 7 a b c d"},
      {0, "move 1e308 0 0"},
      {0, "jump bob 11 1e308 0 main"},
      {0, "land bob 11 11 -2e6 main"},
      {0, "beacon 1e308 11 0 main bob"},
      {0, "playrange beep.ogg 1e308 12 11 12 0 1"},
      {0, "distsound beep 1e308 11 0 main"},
      {0, "createmsound m1 beep.ogg 1e308 11 0 main 0"},
      {0, "updatemsound m1 11 1e308 0 0"},
      {0, "trackobj 2000000,11,0"},
      {4, "addzone 0 2000000 0 10 0 0 gate"},
      {3, "beep 2000000 11 0 main 100"},
      {20, "update_player 1e308 11 0 anna main 90"},
  };
  for (const auto& [channel, message] : rows) {
    testing::internal::CaptureStderr();
    receive(channel, message);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << message << "\n" << err;
    EXPECT_EQ(take_snapshot(), before) << message;
  }
  EXPECT_TRUE(speech_.lines().empty());
  EXPECT_TRUE(checks.empty());
  EXPECT_TRUE(requests().empty());

  // The limit itself is on the map.
  command("move 1000000 -1000000 0");
  EXPECT_EQ(g.me, vector(1000000, -1000000, 0));
  world_check = {};
}
