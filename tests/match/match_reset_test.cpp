// Clearing the match state.
#include <gtest/gtest.h>

#include <vlc/vlc.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sound/oal.h"
#include "engine/sound/voice_objects.h"
#include "game/startup/match_reset.h"
#include "game/world/doors.h"
#include "globals/globals.h"
#include "tests/match/match_fixture.h"

namespace {

// Every field reset touches, at a value a match in progress may leave.
void set_match_state() {
  g.pinging = true;
  g.inbike = true;
  g.rain = true;
  g.watching = "bob";
  g.should_watch = true;
  g.rainfinish = true;
  g.cannotexit = true;
  g.near2 = true;
  g.admin = true;
  g.builder = true;
  g.weapons = {"dummy", "punch", "rifle"};
  g.w = 2;
  g.weapons2 = {"feet", "feet"};
  g.w2 = 1;
  g.mapready = true;
  g.reply = "anna";
  g.reloading = true;
  g.ingroup = true;
  g.incommunity = true;
  g.chat = false;
  g.trackx = 4;
  g.tracky = 5;
  g.trackz = 6;
  g.tracked = true;
  g.invmenu = true;  // a menu left by an unwind
  g.inve = true;
  g.usesub = 1;
  g.oldusesub = 0;
  g.can_move = false;
  g.dmoving = true;
  g.connected = true;
  g.inthegame = true;
  for (int i = 0; i < 4; ++i) g.players.push_back(nullptr);
  g.weaponauto = true;
  g.recording = true;
  g.currentloc = "the meadow";
}

}  // namespace

TEST_F(match_test, ResetLeavesTheBetweenMatchesState) {
  connect();
  set_match_state();
  // A door move under way ends with the match, without its end.
  spawn_door(1, 1, 0, 100000, 2, 2, 0, "dooropen.ogg", "doorclose.ogg", "dooruse.ogg", "0");
  const std::shared_ptr<door> used = g.doors.back();
  used->moving = true;
  g.dmoving = true;
  reset();
  EXPECT_FALSE(used->moving);

  EXPECT_FALSE(g.pinging);
  EXPECT_FALSE(g.inbike);
  EXPECT_FALSE(g.rain);
  EXPECT_EQ(g.watching, "");
  EXPECT_FALSE(g.should_watch);
  EXPECT_FALSE(g.rainfinish);
  EXPECT_FALSE(g.cannotexit);
  EXPECT_FALSE(g.near2);
  EXPECT_FALSE(g.admin);
  EXPECT_FALSE(g.builder);
  EXPECT_EQ(g.weapons, std::vector<std::string>{"dummy"});
  EXPECT_EQ(g.w, -1);
  EXPECT_EQ(*item_at(g.weapons, g.w), "dummy");
  EXPECT_EQ(g.weapons2, (std::vector<std::string>{"feet", "feet"}));
  EXPECT_EQ(g.w2, 0);
  EXPECT_FALSE(g.mapready);
  EXPECT_EQ(g.reply, "");
  EXPECT_FALSE(g.reloading);
  EXPECT_FALSE(g.ingroup);
  EXPECT_FALSE(g.incommunity);
  EXPECT_TRUE(g.chat);
  EXPECT_EQ(g.trackx, -1);
  EXPECT_EQ(g.tracky, -1);
  EXPECT_EQ(g.trackz, -1);
  EXPECT_FALSE(g.tracked);
  EXPECT_EQ(g.currentloc, "Unknown area");  // no zone: the next match's first is told
  EXPECT_FALSE(g.invmenu);
  EXPECT_FALSE(g.inve);
  EXPECT_EQ(g.usesub, 0);  // the value saved on entering the vehicle
  EXPECT_TRUE(g.can_move);
  EXPECT_FALSE(g.dmoving);
  EXPECT_FALSE(g.connected);
  EXPECT_FALSE(g.inthegame);
  EXPECT_TRUE(g.players.empty());
  EXPECT_FALSE(g.weaponauto);
  EXPECT_FALSE(g.recording);
  EXPECT_EQ(float(g.flash.volume), -100.0f);

  // The connection is closed; the "voiceoff" that follows finds it gone,
  // and reset goes on regardless.
  EXPECT_TRUE(server_.wait_disconnected());
}

// Outside a vehicle the step interval's layout stays as it is.
TEST_F(match_test, ResetOutsideAVehicleKeepsTheLayout) {
  g.inve = false;
  g.usesub = 1;
  g.oldusesub = 0;
  reset();
  EXPECT_EQ(g.usesub, 1);
}

// Without the pools flag the connection stays up; "voiceoff" still goes.
TEST_F(match_test, ResetWithoutPoolsKeepsTheConnection) {
  connect();
  set_match_state();
  reset(false);
  EXPECT_EQ(requests_so_far(), std::vector<std::string>{"voiceoff"});
  EXPECT_EQ(server_.disconnections(), 0);
  EXPECT_EQ(g.w, -1);
  EXPECT_FALSE(g.weaponauto);
}

// Never connected, or the connection already gone: reset still returns
// normally, and a second reset in a row too.
TEST_F(match_test, ResetWithoutAConnectionReturns) {
  EXPECT_NO_THROW(reset());
  connect();
  server_.drop();
  ASSERT_TRUE(server_.wait_disconnected());
  EXPECT_NO_THROW(reset());
  EXPECT_NO_THROW(reset());
}

// The media player is stopped and released; the field ends empty.
TEST_F(match_test, ResetReleasesTheMediaPlayer) {
  const char* args[] = {"--no-video", "--aout=dummy", "--quiet"};
#if defined(__SANITIZE_ADDRESS__)
  // libVLC's plugins keep what their initialisers allocate, and are gone
  // from the module list by the time the leak check names them.
  __lsan_disable();
#endif
  libvlc_instance_t* vlc = libvlc_new(3, args);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
  if (vlc == nullptr) GTEST_SKIP() << "libVLC cannot start here";
  bool released = false;
  g.media_player = std::shared_ptr<libvlc_media_player_t>(libvlc_media_player_new(vlc),
                                                          [&](libvlc_media_player_t* p) {
                                                            libvlc_media_player_release(p);
                                                            released = true;
                                                          });
  reset();
  EXPECT_FALSE(g.media_player);
  EXPECT_TRUE(released);
  libvlc_release(vlc);
}

// A voice stream's source and buffer are both gone afterwards, and their
// fields empty, whether the buffer was bound to the source (as playback
// does) or queued on it, and whether the source ever got a buffer.
TEST_F(match_test, VoiceStreamsAreFreedWhole) {
  enum class use { bound, queued, never_filled };
  for (const use how : {use::bound, use::queued, use::never_filled}) {
    ALuint source = 0, buffer = 0;
    al.alGenSources(1, &source);
    al.alGenBuffers(1, &buffer);
    ASSERT_NE(source, 0u);
    if (how != use::never_filled) {
      const short samples[480] = {};
      al.alBufferData(buffer, AL_FORMAT_MONO16, samples, sizeof samples, 48000);
      if (how == use::bound) al.alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
      if (how == use::queued) al.alSourceQueueBuffers(source, 1, &buffer);
      al.alSourcePlay(source);
    }
    std::optional<unsigned> src = source, buf = buffer;
    stop_voice_stream("ann", src, buf);
    EXPECT_FALSE(src || buf) << static_cast<int>(how);
    EXPECT_FALSE(al.alIsSource(source)) << static_cast<int>(how);
    EXPECT_FALSE(al.alIsBuffer(buffer)) << static_cast<int>(how);
  }
}
