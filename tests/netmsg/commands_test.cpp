// Channel-0 and channel-4 messages through the real dispatch: the ping's
// answer and the server's restart, range sounds, the match-state sound
// messages, moving sounds and the map edits that replace or remove.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound/oal.h"
#include "engine/world/door.h"
#include "engine/world/moving_sound.h"
#include "game/world/door_use.h"
#include "game/world/doors.h"
#include "game/world/map_access.h"
#include "game/world/sources.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "tests/netmsg/server_message_fixture.h"

namespace {

using strings = std::vector<std::string>;

// googletest builds a new fixture object for each test, so this constructor runs before every test
// body. The positions expected below are worked out from the player standing at (10, 20, 0) on
// "main", unless a test moves the player itself.
class commands_test : public server_messages {
 protected:
  commands_test() {
    g.name = "me";
    g.mapname = "main";
    g.me = {10, 20, 0};
    g.facing = 0;
  }
  // Cleaning up here rather than at the end of a test body means it also happens when an ASSERT
  // leaves the body early.
  ~commands_test() override {
    g.pingpool.destroy_all();
    g.distpool.destroy_all();
    destroy_all_sources();
  }
};

}  // namespace

// The answer cue sounds 3 tiles to the right of the player, lowered.
TEST_F(commands_test, PongEndsThePing) {
  g.pinging = true;
  // The forced value gives the spoken time a known floor. Whatever passes before the command runs
  // is added to it, so the range checked below is 1234 to 61233 rather than one exact number.
  g.pingtimer.force(1234);
  command("pong");
  EXPECT_FALSE(g.pinging);
  ASSERT_EQ(speech_.lines().size(), 1u);
  const std::string line = speech_.lines().front();
  const std::string head = "The ping took ", tail = " milliseconds.";
  ASSERT_EQ(line.substr(0, head.size()), head);
  ASSERT_GT(line.size(), head.size() + tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
  // stoll stops at the blank before "milliseconds.", so the tail need not be cut off. The ASSERT
  // above makes sure something stands between head and tail.
  const long long ms = std::stoll(line.substr(head.size()));
  EXPECT_GE(ms, 1234);
  EXPECT_LT(ms, 1234 + 60000);
  ASSERT_EQ(g.pingpool.items.size(), 1u);
  const pool_item cue = g.pingpool.items.front();
  EXPECT_EQ(cue->filename, "misc128.ogg");
  // The pool item keeps the player's own tile. The 3 tiles to the right show only in the position
  // read back from the OpenAL source below.
  EXPECT_EQ(vector(cue->x, cue->y, cue->z), vector(10, 20, 0));
  EXPECT_FLOAT_EQ(float(cue->handle->pitch), 80);
  ALfloat x = 0, y = 0, z = 0;
  al.alGetSource3f(cue->handle->player.source, AL_POSITION, &x, &y, &z);
  EXPECT_NEAR(x, 3, 1e-4);
  EXPECT_NEAR(y, 0, 1e-4);
  EXPECT_NEAR(z, 0, 1e-4);
  // The cue belongs to g.pingpool, so it must not turn up among the main pool's sounds.
  EXPECT_TRUE(sounds().empty());
}

TEST_F(commands_test, RebootServerAnnouncesThenLogsInAgain) {
  strings steps;
  g.reset = [&](bool) { steps.push_back("reset"); };
  g.delay = [&](int ms) {
    // Each wait notes how much was already said and played, which pins the order. The first line
    // and misc193.ogg come before the 5000 ms wait, the second line and the other two sounds
    // between the waits.
    steps.push_back("delay " + std::to_string(ms) + " after " + std::to_string(speech_.lines().size()) +
                    " lines, " + std::to_string(sounds().size()) + " sounds");
  };
  // The handler leaves by an exception that passes out of command(), so everything it did before
  // is checked afterwards.
  EXPECT_THROW(command("reboot_server"), unwind_to_login);
  EXPECT_EQ(steps, (strings{"reset", "delay 5000 after 1 lines, 1 sounds", "delay 1000 after 2 lines, 3 sounds"}));
  EXPECT_EQ(speech_.lines(),
            (strings{"The server is rebooting. An attempt will be made to log in shortly. Please wait.",
                     "Reconnecting..."}));
  EXPECT_EQ(sounds(), (strings{"misc193.ogg", "misc240.ogg", "misc154.ogg"}));
}

TEST_F(commands_test, PlayRangeSpreadsTheSoundOverItsBox) {
  struct row {
    std::string message;
    double right, forward, upper;  // the box beyond the lower corner
  };
  // The numbers are pairs of lower and upper bounds for x, y and z. In the first row 1 5, 2 8 and
  // 0 3 give 5-1=4 to the right, 8-2=6 forward and 3-0=3 up from the corner (1, 2, 0).
  const std::vector<row> rows = {
      {"playrange shot.ogg 1 5 2 8 0 3", 4, 6, 3},
      // A box that does not read leaves the sound a point at its corner.
      {"playrange shot.ogg 1 east 2 8 0 3", 0, 0, 0},
  };
  for (const row& r : rows) {
    g.p.destroy_all();
    command(r.message);
    ASSERT_EQ(sounds(), strings{"shot.ogg"}) << r.message;
    const pool_item item = g.p.items.front();
    EXPECT_TRUE(item->placed_3d) << r.message;
    EXPECT_FALSE(item->looping) << r.message;
    // One unreadable bound, "east", costs the sound all three extents, yet it still plays at the
    // corner.
    EXPECT_EQ(vector(item->x, item->y, item->z), vector(1, 2, 0)) << r.message;
    EXPECT_EQ(item->left, 0) << r.message;
    EXPECT_EQ(item->back, 0) << r.message;
    EXPECT_EQ(item->lower, 0) << r.message;
    EXPECT_EQ(item->right, r.right) << r.message;
    EXPECT_EQ(item->forward, r.forward) << r.message;
    EXPECT_EQ(item->upper, r.upper) << r.message;
  }
}

TEST_F(commands_test, BurningSoundsStopAndAmbiencePauses) {
  // Only the main pool's burning sounds stop; they stay in the pool.
  const pool_item fire1 = g.p.play_stationary("molotofburning.ogg", true);
  const pool_item shot = g.p.play_stationary("shot.ogg", true);
  const pool_item fire2 = g.p.play_stationary("molotofburning.ogg", true);
  const pool_item far_fire = g.distpool.play_stationary("molotofburning.ogg", true);
  command("destroymolotofburning");
  EXPECT_FALSE(g.p.sound_is_playing(fire1));
  EXPECT_FALSE(g.p.sound_is_playing(fire2));
  EXPECT_TRUE(g.p.sound_is_playing(shot));
  EXPECT_TRUE(g.distpool.sound_is_playing(far_fire));
  EXPECT_EQ(sounds(), (strings{"molotofburning.ogg", "shot.ogg", "molotofburning.ogg"}));
  // The stopped items are still listed, and would otherwise spoil the check for birds.ogg alone.
  g.p.destroy_all();

  load_map("platform:0:99:0:99:0:0:grass\namb:0:20:0:20:0:5:birds.ogg:-20\n");
  // This place lies inside the amb's box, 0 to 20 on x and y and 0 to 5 on z, so the source check
  // starts its sound.
  g.me = {5, 5, 0};
  sourcecheckloop();
  ASSERT_EQ(sounds(), strings{"birds.ogg"});
  const pool_item birds = g.p.items.front();
  ASSERT_TRUE(g.p.sound_is_playing(birds));
  command("pausesources");
  EXPECT_FALSE(g.p.sound_is_playing(birds));
  EXPECT_TRUE(speech_.lines().empty());
}

TEST_F(commands_test, MovingSoundsAreCreatedMovedAndDestroyed) {
  struct row {
    std::string message;
    strings ids;                  // g.msounds afterwards
    double x, y, z, volume;       // of the first, when there is one
    std::string spoken;           // "" when nothing is said
  };
  // The rows run in order on one list and build on each other. A message short of fields is taken
  // by no row, so it is spoken whole and changes nothing; an update with all its fields for an
  // unknown id is dropped silently.
  const std::vector<row> rows = {
      {"createmsound car1 shot 10 11 0 main -10", {"car1"}, 10, 11, 0, -10, ""},
      {"createmsound car2 shot 1 2", {"car1"}, 10, 11, 0, -10, "createmsound car2 shot 1 2"},
      {"updatemsound car1 12 13 1 -5", {"car1"}, 12, 13, 1, -5, ""},
      {"updatemsound car1 14 15", {"car1"}, 12, 13, 1, -5, "updatemsound car1 14 15"},
      {"updatemsound nobody 1 1 1 0", {"car1"}, 12, 13, 1, -5, ""},
      {"destroymsound", {"car1"}, 12, 13, 1, -5, "destroymsound"},
      {"destroymsound car1", {}, 0, 0, 0, 0, ""},
  };
  for (const row& r : rows) {
    speech_.clear();
    command(r.message);
    strings ids;
    for (const auto& m : g.msounds) ids.push_back(m->id);
    EXPECT_EQ(ids, r.ids) << r.message;
    if (r.spoken.empty()) {
      EXPECT_TRUE(speech_.lines().empty()) << r.message;
    } else {
      EXPECT_TRUE(speech_.wait_for(r.spoken)) << r.message;
    }
    // After the last row there is no front element to look at; what remains to check is that the
    // sound left the pool with its object.
    if (g.msounds.empty()) {
      EXPECT_TRUE(sounds().empty()) << r.message;
      continue;
    }
    const auto& m = *g.msounds.front();
    EXPECT_EQ(vector(m.x, m.y, m.z), vector(r.x, r.y, r.z)) << r.message;
    EXPECT_EQ(m.volume, r.volume) << r.message;
    EXPECT_EQ(m.map, "main") << r.message;
    ASSERT_TRUE(m.loopint) << r.message;
    // The message names the sound as "shot"; the extension is added on the way.
    EXPECT_EQ(m.loopint->filename, "shot.ogg") << r.message;
    EXPECT_TRUE(m.loopint->looping) << r.message;
  }
}

TEST_F(commands_test, ZoneRemovalAndPlatformChangeRecheckTheGround) {
  load_map("platform:0:20:0:20:0:0:grass\nzone:0:5:0:5:0:0:gate\n");
  int fallchecks = 0;
  // The hook holds a reference to a local counter, so it is cleared at the end of the test before
  // the counter goes away.
  g.fallcheck = [&] { ++fallchecks; };
  g.me = {2, 2, 0};
  ASSERT_EQ(get_zone_at(2, 2, 0), "gate");
  // This made-up entry can only vanish if the edit empties the tile cache.
  g.tile_cache[{1, 1, 1}] = "x";
  receive(4, "removezone 0 5 0 5 0 0 gate");
  EXPECT_EQ(get_zone_at(2, 2, 0), "");
  EXPECT_TRUE(g.tile_cache.empty());
  EXPECT_EQ(fallchecks, 1);
  // The message carries two sets of seven fields, the platform as it is and then its replacement.
  receive(4, "updateplatform 0 20 0 20 0 0 grass 0 20 0 20 0 0 stone");
  EXPECT_EQ(get_tile_at(5, 5, 0), "stone");
  EXPECT_EQ(fallchecks, 2);
  // A set that does not read changes nothing.
  receive(4, "updateplatform 0 20 0 20 0 0 stone 0 x 0 20 0 0 sand");
  EXPECT_EQ(get_tile_at(5, 5, 0), "stone");
  EXPECT_EQ(fallchecks, 2);
  g.fallcheck = nullptr;
}

// A door as the server announces it: each of its three sounds from its own
// field, and using it plays the use sound and tells the server that one.
TEST_F(commands_test, ADoorFromTheServerKeepsEachOfItsSounds) {
  // Three different file names make a swapped field visible, and the final 1 marks the door as an
  // exit.
  command("door_at 4 7 0 12 13 1 150 misc128.ogg misc193.ogg misc240.ogg 1");
  ASSERT_EQ(g.doors.size(), 1u);
  const door& d = *g.doors[0];
  EXPECT_EQ(d.opensound, "misc128.ogg");
  EXPECT_EQ(d.closesound, "misc193.ogg");
  EXPECT_EQ(d.ds3, "misc240.ogg");
  EXPECT_TRUE(d.exitdoor);
  g.p.destroy_all();
  // The player stands on the door's first position, (4, 7, 0), so that doorcheck finds it.
  g.me = {4, 7, 0};
  doorcheck();
  EXPECT_EQ(sounds(), strings{"misc240.ogg"});
  // Being an exit door, it sends exithouse after the request for the sound.
  EXPECT_EQ(requests(), (strings{"playonmap misc240.ogg", "exithouse"}));
  clear_doors();
}
