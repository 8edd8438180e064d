// Server messages that set the player's state: weapons, rights and
// timings, match state, rain, beacons, message buffers, echoes and
// tracking. Each message goes through the real dispatch; requests reach a
// scripted server; speech goes to the log.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/sound/oal.h"
#include "engine/util/buffer.h"
#include "game/netmsg/netloop.h"
#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/support/sdl_input.h"
#include "tests/match/match_fixture.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/temp_dirs.h"

namespace {

// Each test puts one message into g.e and lets netloop handle it, then looks at the globals, at
// the sounds in g.p, at the speech log and at what reached the scripted server. Nothing is
// received from the network for this, so a message has taken effect when apply returns. State
// builds up within a test: a later message meets whatever the earlier ones left.
class state_messages : public match_test {
 protected:
  void SetUp() override {
    connect();
    soundtest::make_open_pack(dir_.path(), {"beacon.ogg", "misc173.ogg", "notify.ogg", "misc128.ogg"});
    g.me = vector(0, 0, 0);
    g.mapname = "main";
    g.name = "me";
    // The buffers are attached first, because the loop below looks through the list and creates
    // only the names it lacks; a name already there is not added twice.
    buffer_attach(g.buffers, g.bufferpos);
    for (const char* name : {"friend messages", "items", "notifications"}) {
      bool have = false;
      for (const auto& b : buffer_list()) have = have || b.name == name;
      if (!have) create_buffer(name);
    }
  }
  // Applies one server message through the real tables.
  void apply(const std::string& text, int channel = 0) {
    g.e = network_event{event_receive, channel, 1, text};
    netloop(false, false);
  }
  // Looks at what g.p holds at this moment, so a sound already removed from the pool no longer
  // counts.
  bool played(const std::string& file) {
    for (const auto& item : g.p.items)
      if (item->filename == file) return true;
    return false;
  }
  testsupport::temp_dir dir_;
};

TEST_F(state_messages, WeaponDataKeepsTheFractionAndTheFireMode) {
  struct row {
    std::string message;
    double firetime, firetime2;
    bool automatic, automatic2;
  };
  // The fast messages take three quarters of the number they carry: 181 gives 135.75 and 180 gives
  // 135. The first of these would show a result cut to a whole number. The plain messages take the
  // number as it is.
  g.firetime = g.firetime2 = 180;
  g.weaponauto = g.weaponauto2 = false;
  const std::vector<row> rows = {
      {"weapondatafast 181 auto", 135.75, 180, true, false},
      {"weapondata2fast 180 norm", 135.75, 135, true, false},
      {"weapondata 200 burst", 200, 135, true, false},  // other words keep the mode
      {"weapondata2 90.5 auto", 200, 90.5, true, true},
      {"weapondata 300", 200, 90.5, true, true},  // too few fields: spoken, nothing set
  };
  // The rows run in order on the same globals, so each one also states what its message must leave
  // alone: "weapondata2fast" changes only the second weapon's values, and the first still has
  // 135.75 from the row before.
  for (const auto& r : rows) {
    apply(r.message);
    EXPECT_DOUBLE_EQ(g.firetime, r.firetime) << r.message;
    EXPECT_DOUBLE_EQ(g.firetime2, r.firetime2) << r.message;
    EXPECT_EQ(g.weaponauto, r.automatic) << r.message;
    EXPECT_EQ(g.weaponauto2, r.automatic2) << r.message;
  }
  EXPECT_TRUE(speech_.wait_for("weapondata 300"));
}

// A draw takes the first field as the weapon, adds it even when the list already has it, and
// selects the new last entry: three draws into an empty list leave g.w at 2. The second hand has
// its own list and index, so "rifle" after "fists" gives g.w2 = 1.
TEST_F(state_messages, DrawsAppendSpeakAndConfirm) {
  g.weapons.clear();
  g.weapons2 = {"fists"};
  g.w = g.w2 = 0;
  apply("draw pistol");
  apply("draw pistol extra");
  apply("drawsilent knife");
  apply("draw2 rifle");
  EXPECT_EQ(g.weapons, (std::vector<std::string>{"pistol", "pistol", "knife"}));
  EXPECT_EQ(g.w, 2);
  EXPECT_EQ(g.weapons2, (std::vector<std::string>{"fists", "rifle"}));
  EXPECT_EQ(g.w2, 1);
  // The confirmation repeats the keyword and the weapon only; the word "extra" is not sent back.
  EXPECT_EQ(reliable_requests_so_far(),
            (std::vector<std::string>{"draw pistol", "draw pistol", "drawsilent knife", "draw2 rifle"}));
  const auto said = speech_.lines();
  // Both pistols are spoken, while the silent draw is confirmed to the server without a word to
  // the player.
  EXPECT_EQ(std::count(said.begin(), said.end(), "pistol"), 2);
  EXPECT_EQ(std::count(said.begin(), said.end(), "knife"), 0);
}

TEST_F(state_messages, DrawTimeNeedsAWholeNumber) {
  g.drawing = false;
  g.drawtime = 0;
  apply("drawtime 1.5");
  EXPECT_FALSE(g.drawing);
  EXPECT_EQ(g.drawtime, 0);
  apply("drawtime 1500");
  EXPECT_TRUE(g.drawing);
  EXPECT_EQ(g.drawtime, 1500);
  // The message restarts the timer as well as setting the duration. The bound is wide so that a
  // slow machine still passes.
  EXPECT_LT(g.drawtimer.elapsed(), 1000);
}

// The reload adds 120 to the walking time, 250 to 370, and its end takes the same 120 off. Both
// steps depend on g.reloading: without that check a repeated "reloading" would give 490, and a
// stray "notreloading" would leave 130.
TEST_F(state_messages, AReloadSlowsWalkingOnceAndOnlyUntilItEnds) {
  g.walktime = 250;
  g.reloading = false;
  apply("notreloading");  // nothing to give back yet
  EXPECT_DOUBLE_EQ(g.walktime, 250);
  apply("reloading");
  EXPECT_DOUBLE_EQ(g.walktime, 370);
  apply("reloading");  // again while reloading: still slowed once
  EXPECT_DOUBLE_EQ(g.walktime, 370);
  apply("notreloading");
  EXPECT_DOUBLE_EQ(g.walktime, 250);
  EXPECT_FALSE(g.reloading);
}

// The number goes back under another keyword, "pingr", and the second field is dropped. A ping
// without a number gets no answer at all.
TEST_F(state_messages, PingIsAnsweredWithItsFirstField) {
  apply("ping 42 7");
  apply("ping");  // too short: spoken
  EXPECT_EQ(reliable_requests_so_far(), std::vector<std::string>{"pingr 42"});
  EXPECT_TRUE(speech_.wait_for("ping"));
}

// The order of the rows matters. A message that must change nothing comes after one that set a
// known value, so "facing 100.5" is checked against the 90 left by "facing 450", and "setaim
// 1e300", far too large for an int, against the 3 before it. Turns are wrapped, so 2147483647
// leaves 127 after whole turns of 360 and -90 becomes 270. Volumes are clamped to -100..0 instead.
TEST_F(state_messages, FlagsAndValues) {
  struct row {
    std::string message;
    std::function<bool()> holds;
  };
  const std::vector<row> rows = {
      {"isadmin extra", [] { return g.admin; }},
      {"isnotadmin", [] { return !g.admin; }},
      {"isbuilder", [] { return g.builder; }},
      {"isnotbuilder", [] { return !g.builder; }},
      {"ingroup", [] { return g.ingroup; }},
      {"notingroup", [] { return !g.ingroup; }},
      {"incommunity", [] { return g.incommunity; }},
      {"notincommunity", [] { return !g.incommunity; }},
      {"disablevoicechat", [] { return g.voicechat == 0; }},
      {"enablevoicechat", [] { return g.voicechat == 1; }},
      {"disablevoicechat2", [] { return g.voicechat2 == 0; }},
      {"enablevoicechat2", [] { return g.voicechat2 == 1; }},
      {"cannotdraw", [] { return !g.candraw; }},
      {"candraw", [] { return g.candraw; }},
      {"canjump 0", [] { return g.canjump == 0; }},
      {"canduck 0", [] { return g.canduck == 0; }},
      {"canduck 1", [] { return g.canduck == 1; }},
      {"jumptime 480", [] { return g.jumptime == 480; }},
      {"maxwalktime 170", [] { return g.maxwalktime == 170; }},
      // Brought into 0..359 as it arrives: the turns add to it.
      {"facing 2147483647", [] { return g.facing == 127; }},
      {"facing -90", [] { return g.facing == 270; }},
      {"facing 450", [] { return g.facing == 90; }},
      {"facing 100.5", [] { return g.facing == 90; }},  // not whole: nothing changes
      {"walktime 300", [] { return g.walktime == 300 && g.minwalktime == 300; }},
      {"walktime x", [] { return g.walktime == 300 && g.minwalktime == 300; }},
      {"maxx 120", [] { return g.max.x == 120; }},
      {"maxy 130", [] { return g.max.y == 130 && g.max.x == 120; }},
      {"cannotexit 5", [] { return g.cannotexit && g.cannotexittime == 60000; }},
      {"motorvolume -40", [] { return float(g.wind.volume) == -40; }},
      {"motorvolume", [] { return float(g.wind.volume) == -40; }},
      {"flashvolume -30", [] { return float(g.flash.volume) == -30; }},
      // A word or no field: nothing changes, nothing fails.
      {"flashvolume loud", [] { return float(g.flash.volume) == -30; }},
      {"flashvolume", [] { return float(g.flash.volume) == -30; }},
      // Beyond the scale the sound's volume stops at its end.
      {"flashvolume 50", [] { return float(g.flash.volume) == 0; }},
      {"flashvolume -250", [] { return float(g.flash.volume) == -100; }},
      {"noweaponauto", [] { return !g.weaponauto; }},
      {"near", [] { return g.near2; }},
      {"died", [] { return g.died; }},
      {"maxaim 4", [] { return g.maxaim == 4; }},
      {"setaim 3", [] { return g.aim == 3; }},
      {"setaim 1e300", [] { return g.aim == 3; }},
      {"rainvolume -20", [] { return g.target_rain_volume == -20; }},
      {"inbike", [] { return g.inbike; }},
      {"stopmoving", [] { return !g.can_move; }},
      {"startmoving", [] { return g.can_move; }},
      {"resetwalktime", [] { return g.walktime == 250; }},
  };
  for (const auto& r : rows) {
    apply(r.message);
    EXPECT_TRUE(r.holds()) << r.message;
  }
}

// The vehicle's motor loop, silenced by a pause, runs again from the start.
TEST_F(state_messages, RestartMotorStartsTheMotorLoopAgain) {
  ASSERT_TRUE(g.wind.load("beacon.ogg"));
  ASSERT_TRUE(g.wind.play_looped());
  ASSERT_TRUE(g.wind.pause());
  // The source has to be silent here, or the check after the message would pass without a restart.
  ASSERT_FALSE(g.wind.player.playing());
  apply("restartmotor");
  EXPECT_TRUE(g.wind.player.playing());
  EXPECT_FALSE(g.wind.paused);
  // Looping is read from the source itself, since a motor restarted as a single play would also
  // count as playing just after the message.
  ALint looping = AL_FALSE;
  alGetSourcei(g.wind.player.source, AL_LOOPING, &looping);
  EXPECT_EQ(looping, AL_TRUE);
  // g.wind is one of the globals and not owned by the test, so the sound loaded into it is
  // released here.
  g.wind.close();
}

// Only a height of exactly 1 is brought down to 0. 2 and 1.5 stay as they are, so the end of a
// fall does not pull a player down from a higher floor or from between two tiles.
TEST_F(state_messages, FallStopPutsAPlayerOneTileUpOnTheGround) {
  for (auto [z, after] : std::vector<std::pair<double, double>>{{1, 0}, {2, 2}, {1.5, 1.5}, {0, 0}}) {
    g.me.z = z;
    apply("fallstart");
    EXPECT_TRUE(g.falling);
    apply("fallstop");
    EXPECT_FALSE(g.falling);
    EXPECT_EQ(g.falldistance, 0);
    EXPECT_EQ(g.me.z, after) << z;
  }
}

TEST_F(state_messages, WalkingPaceStepsStayInTheirRanges) {
  g.walktime = 300;
  g.minwalktime = 300;
  // The new pace is not one fixed value, so the step is repeated many times and only its range is
  // checked. Each round starts again from 300, and the minimum stays 300 even though the pace
  // drops below it.
  for (int i = 0; i < 200; ++i) {
    apply("speedup");
    EXPECT_GE(g.walktime, 200);
    EXPECT_LE(g.walktime, 250);
    EXPECT_EQ(g.minwalktime, 300);
    g.walktime = 300;
  }
  g.walktime = 250;
  // The steps add up: three of them from 250 must land in 400..550, which is 50 to 100 for each on
  // average.
  for (int i = 0; i < 3; ++i) apply("walkmod");
  EXPECT_GE(g.walktime, 400);
  EXPECT_LE(g.walktime, 550);
}

// Each change is confirmed with the bare keyword, in the order the messages came.
TEST_F(state_messages, SittingIsConfirmed) {
  apply("sitstart");
  EXPECT_TRUE(g.sitting);
  apply("sitstop");
  EXPECT_FALSE(g.sitting);
  EXPECT_EQ(reliable_requests_so_far(), (std::vector<std::string>{"sitstart", "sitstop"}));
}

TEST_F(state_messages, RainStopsForGood) {
  // The choice of rain sound is a replaceable function; the test pins it to a file its own pack
  // holds.
  g.get_rain_sound = [] { return std::string("beacon.ogg"); };
  apply("rainstart");
  EXPECT_TRUE(g.rain);
  EXPECT_TRUE(g.rainfadein);
  EXPECT_EQ(g.rainsound, "beacon.ogg");
  // The loop starts quiet at -50 and the fade-in flag is set with it. The stop has to clear that
  // flag along with g.rain, or the fade would go on for rain that has ended.
  EXPECT_FLOAT_EQ(float(g.rainsnd.volume), -50);
  apply("rainstop");
  EXPECT_FALSE(g.rain);
  EXPECT_FALSE(g.rainfadein);
  g.rainsnd.close();  // a close while the fade runs is safe
}

// The rain is all around the player: its loop is heard as it was
// recorded, straight to the output and not placed at any point of the map,
// however far from the map's origin the player stands.
TEST_F(state_messages, RainIsHeardAsRecordedWhereverThePlayerStands) {
  g.get_rain_sound = [] { return std::string("beacon.ogg"); };
  // Far from the origin, a source placed on the map would sound off to one side and fainter.
  g.me = vector(40, -30, 0);
  apply("rainstart");
  const ALuint source = g.rainsnd.player.source;
  ASSERT_NE(source, 0u);
  // -1 is neither AL_TRUE nor AL_FALSE, so a query that writes nothing fails the checks below
  // instead of passing by luck.
  ALint direct = -1, spatialize = -1, state = 0;
  al.alGetSourcei(source, AL_DIRECT_CHANNELS_SOFT, &direct);
  al.alGetSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, &spatialize);
  al.alGetSourcei(source, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  EXPECT_EQ(direct, AL_TRUE);
  EXPECT_EQ(spatialize, AL_FALSE);
  apply("rainstop");
  g.rainsnd.close();
}

// The fields are x, y, z, map and player name. The two beacons that must stay silent, the player's
// own and one on another map, come first, because played looks at the whole pool and would find a
// sound from an earlier message.
TEST_F(state_messages, BeaconsOfOthersOnThisMapOnly) {
  g.p.destroy_all();
  apply("beacon 1 2 0 main me");
  apply("beacon 1 2 0 other ann");
  EXPECT_FALSE(played("beacon.ogg"));
  apply("beacon 1 2 0 main ann");
  EXPECT_TRUE(played("beacon.ogg"));
  apply("beacon 1 2 0 main");  // five fields: spoken
  EXPECT_TRUE(speech_.wait_for("beacon 1 2 0 main"));
}

// The keyword is removed only at the front: "pm" inside the first and third texts and
// "itemmessage" inside the fourth stay where they are. The reply name is the word after "from"
// without its colons, so "a:n:n:" gives "ann", while the filed line keeps the name as it came.
TEST_F(state_messages, BufferMessagesAreFiledWithoutTheirKeyword) {
  g.reply = "";
  apply("pm [me] from a:n:n: hello pm there");
  EXPECT_EQ(g.reply, "ann");
  apply("pm [me] to bob: hi");
  EXPECT_EQ(g.reply, "ann");  // a sent message leaves the reply alone
  apply("itemmessage you found pm a key");
  apply("notify itemmessage inside");
  const auto& buffers = buffer_list();
  auto items_of = [&](const std::string& name) {
    for (const auto& b : buffers)
      if (b.name == name) return b.items;
    return std::deque<std::string>{};
  };
  const auto friends = items_of("friend messages");
  ASSERT_GE(friends.size(), 2u);
  // Both private messages are filed, so the received one is second from the end.
  EXPECT_EQ(friends[friends.size() - 2], "[me] from a:n:n: hello pm there");
  EXPECT_EQ(items_of("items").back(), "you found pm a key");
  EXPECT_EQ(items_of("notifications").back(), "itemmessage inside");
  EXPECT_TRUE(played("notify.ogg"));
}

// The fields are title, id and items. "[SPCE]" stands for a blank inside the title and is decoded
// there, but the items are passed on untouched, with their tab and their own "[SPCE]", for the
// menu function to split. Without items the menu still opens, with an empty string.
TEST_F(state_messages, LaunchMenuHandsTheServerMenuOver) {
  std::vector<std::tuple<std::string, std::string, std::string>> opened;
  g.serverside_menu = [&](const std::string& id, const std::string& title, const std::string& items, int) {
    opened.emplace_back(id, title, items);
  };
  apply("launchmenu Pick[SPCE]a[SPCE]team teams red<red<true\tblue[SPCE]x<blue<true");
  apply("launchmenu Title id");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], std::make_tuple(std::string("teams"), std::string("Pick a team"),
                                       std::string("red<red<true\tblue[SPCE]x<blue<true")));
  EXPECT_EQ(std::get<2>(opened[1]), "");
}

// "echo" answers on channel 0 and "echocommand" on channel 1. Only the leading keyword goes, so
// the later word "echo" and the blank at the end come back too. A bare "echo" has nothing after
// its keyword and returns as it came.
TEST_F(state_messages, EchoesGoBackOnTheirChannels) {
  apply("echo spawn_player 1 2 3");
  apply("echocommand /who echo ");
  apply("echo");
  // This answer is waited for by itself, because the list of requests below covers channel 0 only.
  const auto echoed = server_.wait_for(1, "/who echo ");
  ASSERT_TRUE(echoed.has_value());
  EXPECT_TRUE(echoed->reliable);
  EXPECT_EQ(reliable_requests_so_far(), (std::vector<std::string>{"spawn_player 1 2 3", "echo"}));
}

// Halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -0.5 becomes 0. Rounding
// halves away from zero would give 3, 4 and -1.
TEST_F(state_messages, TrackingRoundsHalfToEvenAndReadsThePointWhole) {
  g.trackx = g.tracky = g.trackz = -1;
  g.tracked = false;
  apply("trackobj 5,6");  // too few parts: nothing said or set
  EXPECT_FALSE(g.tracked);
  EXPECT_EQ(g.trackx, -1);
  apply("trackobj 2.5,3.5,-0.5");
  EXPECT_TRUE(speech_.wait_for("Tracking"));
  EXPECT_EQ(std::tie(g.trackx, g.tracky, g.trackz), std::make_tuple(2, 4, 0));
  EXPECT_TRUE(g.tracked);
  // "back" is no point and must not end the tracking; only "stop" does.
  apply("trackobj back");
  EXPECT_TRUE(g.tracked);
  apply("trackobj stop");
  EXPECT_TRUE(speech_.wait_for("Stopped tracking"));
  // Stopping resets x and y to -1 but z to 0, so a z of 0 alone does not tell whether anything is
  // tracked.
  EXPECT_EQ(std::tie(g.trackx, g.tracky, g.trackz), std::make_tuple(-1, -1, 0));
  EXPECT_FALSE(g.tracked);
}

}  // namespace

namespace {

// Map edits arrive on channel 4. Their fields are split at "{}[]" when the text holds it and at
// blanks otherwise, which is how a zone name can contain blanks. Taking ground or a zone away can
// leave the player in the air, so removals and updates run g.fallcheck once each, and additions do
// not.
TEST_F(state_messages, MapEditsChangeTheMapAndRecheckAfterRemovals) {
  load_map("platform:0:20:0:20:0:0:grass\n");
  int fallchecks = 0;
  g.fallcheck = [&] { ++fallchecks; };
  g.me = vector(5, 5, 0);
  g.currentloc.clear();
  // A made-up cache entry: an edit has to empty the cache, or lookups would go on answering from
  // the old map.
  g.tile_cache[{1, 1, 1}] = "x";
  apply("addzone{}[]0{}[]10{}[]0{}[]10{}[]0{}[]5{}[]the old yard", 4);
  EXPECT_EQ(get_zone_at(5, 5, 0), "the old yard");  // the blank survives the separator split
  EXPECT_TRUE(g.tile_cache.empty());
  EXPECT_EQ(fallchecks, 0);
  apply("addzone 0 10 0 10 0 5 x{}[]", 4);  // separator present: split only there, no keyword
  apply("updatezone 0 10 0 10 0 5 yard 0 10 0 10 0 5 garden", 4);
  EXPECT_EQ(fallchecks, 1);
  apply("removeplatform 0 20 0 20 0 0 grass", 4);
  EXPECT_EQ(fallchecks, 2);
  apply("addplatform 0 x 0 20 0 0 grass", 4);  // does not read: nothing changes
  // The platform was removed just before, so an empty tile shows that the unreadable addition put
  // nothing back.
  EXPECT_EQ(get_tile_at(5, 5, 0), "");
  apply("unknownedit 1 2", 4);
  // On channel 4 an unknown keyword is dropped without being spoken.
  EXPECT_TRUE(speech_.lines().empty() || speech_.lines().back() != "unknownedit 1 2");
}

// A message replaces its category whole, so "knife" ends up alone. The items are split at every
// single blank: "key  rope " gives "key", an empty item, "rope" and another empty item.
TEST_F(state_messages, InventoryCategories) {
  g.invcategories.clear();
  apply("invcat weapons pistol rifle");
  apply("invcat items key  rope ");
  apply("invcat empty");
  apply("invcat weapons knife");
  EXPECT_EQ(g.invcategories["weapons"], (std::vector<std::string>{"knife"}));
  EXPECT_EQ(g.invcategories["items"], (std::vector<std::string>{"key", "", "rope", ""}));
  EXPECT_TRUE(g.invcategories["empty"].empty());
}

TEST_F(state_messages, ServerPromptsAskThenAnswerWithTheirPrefix) {
  // The parts are separated by "+=1", so the text reads as 0, -1, 0, -1 and "carname" after the
  // keyword. The title would be the sixth part, and a seventh is ignored.
  apply("input +=10+=1-1+=10+=1-1+=1carname");  // five parts: no prompt
  // The prompt runs inside apply and returns only once it is answered, so the typed text and the
  // Return key have to be queued beforehand.
  testsupport::push_text("red car");
  testsupport::push_key(SDLK_RETURN);
  apply("input +=10+=1-1+=10+=1-1+=1carname+=1Name your car+=1extra");
  EXPECT_EQ(reliable_requests_so_far(), std::vector<std::string>{"carname red car"});
  EXPECT_TRUE(speech_.wait_for("Name your car"));
}

}  // namespace
