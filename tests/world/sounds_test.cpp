// Moving sounds, ambience sources and the other players, heard through the
// real sound pool.

#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/sound/audio.h"
#include "engine/world/ambience.h"
#include "engine/world/moving_sound.h"
#include "engine/world/rotation.h"
#include "game/world/map_access.h"
#include "game/world/moving_sounds.h"
#include "game/world/players.h"
#include "game/world/sources.h"
#include "game/world/world_sounds.h"
#include "globals/globals.h"
#include "tests/support/frame_cost.h"
#include "tests/world/world_fixture.h"

class world_sounds : public world_test {};

TEST_F(world_sounds, MovingSounds) {
  createmsound("car1", "engine", 6, 6, 0, "main", -10);
  createmsound("car2", "engine.ogg", 1, 1, 0, "desert", 0);  // another map: silent
  ASSERT_EQ(g.msounds.size(), 2u);
  const auto car1 = g.msounds[0];
  EXPECT_EQ(car1->sound, "engine.ogg");
  ASSERT_TRUE(car1->loopint);
  EXPECT_TRUE(g.p.sound_is_playing(car1->loopint));
  EXPECT_FALSE(g.msounds[1]->loopint);
  EXPECT_EQ(pool_sounds(), std::vector<std::string>{"engine.ogg"});

  updatemsound("car1", 8, 9, 1, -200);  // volume clamped
  EXPECT_EQ(car1->loopint->x, 8);
  EXPECT_EQ(car1->loopint->y, 9);
  EXPECT_EQ(car1->volume, -100);
  updatemsound("nobody", 1, 1, 1, 0);  // unknown: nothing

  // The same id again replaces the sound.
  createmsound("car1", "engine", 2, 2, 0, "main", 0);
  EXPECT_EQ(g.msounds.size(), 2u);
  EXPECT_FALSE(g.p.sound_is_playing(car1->loopint));
  EXPECT_EQ(pool_sounds().size(), 1u);

  // Moving to the other sound's map starts it.
  g.mapname = "desert";
  msoundloop();
  EXPECT_TRUE(g.msounds[0]->loopint);  // the desert sound, first now
  EXPECT_EQ(pool_sounds().size(), 2u);

  destroymsound("car1");
  EXPECT_EQ(g.msounds.size(), 1u);
  EXPECT_EQ(pool_sounds().size(), 1u);
  destroy_all_msounds();
  EXPECT_TRUE(g.msounds.empty());
  EXPECT_TRUE(pool_sounds().empty());
}

// A moving sound the server makes quieter or louder is heard at its new
// volume where it stands, not at the one it started with.
TEST_F(world_sounds, AMovingSoundIsHeardAtTheVolumeOfItsLastUpdate) {
  createmsound("car1", "engine", 6, 6, 0, "main", 0);
  ASSERT_EQ(g.msounds.size(), 1u);
  const auto car = g.msounds[0];
  ASSERT_TRUE(car->loopint);
  ASSERT_FALSE(car->loopint->virtual_voice);
  const ALuint source = car->loopint->handle->player.source;
  ASSERT_NE(source, 0u);
  const auto gain = [&] {
    ALfloat value = -1;
    alGetSourcef(source, AL_GAIN, &value);
    return value;
  };
  const float loudest = gain();
  ASSERT_GT(loudest, 0);
  const struct {
    double volume, share;  // of the gain at volume 0
  } updates[] = {{-20, 0.1}, {-40, 0.01}, {-6, 0.501}, {0, 1}};
  for (const auto& u : updates) {
    updatemsound("car1", 6, 6, 0, u.volume);
    EXPECT_NEAR(gain() / loudest, u.share, 0.01) << "at " << u.volume;
  }
}

TEST_F(world_sounds, MissingSoundIsSkippedNotRetried) {
  createmsound("ghost", "nosuchsound", 1, 1, 0, "main", 0);
  EXPECT_FALSE(g.msounds[0]->loopint);
  EXPECT_FALSE(world_sound_known("nosuchsound.ogg"));
  msoundloop();  // not tried again
  EXPECT_FALSE(g.msounds[0]->loopint);
  EXPECT_TRUE(pool_sounds().empty());
  EXPECT_TRUE(world_sound_known("engine.ogg"));
}

// A sound that found no source is not a missing one: it plays again once
// a source is free (a crowd of voices or loops must not silence a name for
// the rest of the match).
TEST_F(world_sounds, ASoundThatFoundNoSourcePlaysOnceOneIsFree) {
  reserve_sources(1 << 20);  // every source held outside the layer
  const bool played_without_source = static_cast<bool>(play_world_3d("engine.ogg", 1, 1, 0));
  reserve_sources(0);
  EXPECT_FALSE(played_without_source);
  EXPECT_TRUE(world_sound_known("engine.ogg"));
  EXPECT_TRUE(play_world_3d("engine.ogg", 1, 1, 0));
}

TEST_F(world_sounds, AmbienceSources) {
  load_map(
      "platform:0:99:0:99:0:0:grass\n"
      "src:10:12:10:12:0:0:rain.ogg:-10\n"
      "amb:0:20:0:20:0:5:birds.ogg:-20\n"
      "amb:50:60:50:60:0:5:birds.ogg:0\n"
      "src:0:1:0:1:0:0:nosuchambience.ogg:0\n"
      "ignore_amb:0:3:0:3:0:1\n");
  struct at {
    vector where;
    std::vector<std::string> heard;
  };
  const at cases[] = {
      {{5, 5, 0}, {"rain.ogg", "birds.ogg"}},
      {{2, 2, 0}, {"rain.ogg"}},  // no ambience here
      {{40, 40, 0}, {"rain.ogg"}},  // near the rain, outside both ambiences
      {{55, 55, 0}, {"birds.ogg"}},
      {{99, 99, 0}, {}},
  };
  for (const auto& c : cases) {
    g.me = c.where;
    sourcecheckloop();
    auto heard = pool_sounds();
    std::sort(heard.begin(), heard.end());
    auto want = c.heard;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(heard, want) << c.where.x << "," << c.where.y;
  }

  g.me = vector(5, 5, 0);
  sourcecheckloop();
  ASSERT_EQ(pool_sounds().size(), 2u);
  pause_all_sources();
  for (const auto& item : g.p.items) EXPECT_FALSE(g.p.sound_is_playing(item));
  g.me = vector(6, 5, 0);
  sourcecheckloop();  // paused: nothing starts or stops
  EXPECT_EQ(pool_sounds().size(), 2u);
  resume_all_sources();
  for (const auto& item : g.p.items) EXPECT_TRUE(g.p.sound_is_playing(item));
  destroy_all_sources();
  EXPECT_TRUE(pool_sounds().empty());
}

// A source whose start found no free source is not given up: once sources
// are free again, the next look starts it, an ambience and a point source
// alike. (Without a budget of loops in the pool such a start fails outright;
// under one it waits as a virtual loop.)
TEST_F(world_sounds, ASourceThatFoundNoFreeSourceStartsOnTheNextLook) {
  const std::vector<map_source> map = {{{10, 12, 10, 12, 0, 0}, "rain.ogg", -10, false},
                                       {{0, 20, 0, 20, 0, 5}, "birds.ogg", -20, true}};
  SoundPool pool;
  ambience_sources sources;
  sources.set_sources(map);
  reserve_sources(1 << 20);  // every source held outside the layer
  sources.update(pool, 5, 5, 0, 0, false);
  reserve_sources(0);
  EXPECT_EQ(sources.playing(), 0u);
  sources.update(pool, 5, 5, 0, 0, false);
  EXPECT_EQ(sources.playing(), 2u);
  std::vector<std::string> heard;
  for (const auto& item : pool.items) heard.push_back(item->filename);
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<std::string>{"birds.ogg", "rain.ogg"}));
  sources.destroy_all(pool);
}

// On a map of 200,000 point sources the listener hears, wherever it
// goes, just the sources within hearing distance, those past the edge of
// the world's bounds included; and a look at the sources costs a small
// part of one walk over them (every look walked them all: milliseconds,
// four times a second and after every step).
TEST_F(world_sounds, AmbienceOfAMapOfManySources) {
  std::string text;
  for (int i = 0; i < 200'000; ++i) {
    const int x = (i % 500) * 40, y = (i / 500) * 40;
    text += "src:" + std::to_string(x) + ":" + std::to_string(x + 2) + ":" + std::to_string(y) + ":" +
            std::to_string(y + 2) + ":0:0:rain.ogg:-10\n";
  }
  text += "src:999990:999995:0:5:0:0:birds.ogg:-10\n";
  load_map(text);
  const std::vector<map_source>& sources = current_map().sources();
  auto within_hearing = [&](const vector& at) {
    std::vector<std::string> near;
    for (const map_source& s : sources) {
      const double dx = std::clamp(at.x, s.box.minx, s.box.maxx) - at.x;
      const double dy = std::clamp(at.y, s.box.miny, s.box.maxy) - at.y;
      const double dz = std::clamp(at.z, s.box.minz, s.box.maxz) - at.z;
      if (std::sqrt(dx * dx + dy * dy + dz * dz) <= ambience_sources::hearing_distance) near.push_back(s.sound);
    }
    return near;
  };
  const vector path[] = {{0, 0, 0},       {41, 41, 0},     {100, 260, 0},    {101, 260, 0},
                         {5000, 3000, 2}, {19990, 9, 0},   {-70, -70, 0},    {999960, 2, 0},
                         {1'000'050, 2, 0}, {1'000'070, 2, 0}, {2e6, 2, 0},  {10000, 10000, 0}};
  for (const vector& at : path) {
    g.me = at;
    sourcecheckloop();
    auto heard = pool_sounds(), want = within_hearing(at);
    std::sort(heard.begin(), heard.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(heard, want) << at.x << "," << at.y << "," << at.z;
  }

  // The least a look at every source does: its distance from the listener.
  volatile std::size_t seen = 0;
  const double walk = testsupport::median_seconds([&] { seen = within_hearing(vector(-500, -500, 0)).size(); });
  bool there = false;
  const double look = testsupport::median_seconds([&] {
    there = !there;
    g.me = vector(there ? -500 : -600, -500, 0);  // a move: the sources are looked at
    sourcecheckloop();
  });
  EXPECT_TRUE(pool_sounds().empty());
  EXPECT_LT(look * 20, walk) << "a look " << look * 1e3 << " ms, one walk " << walk * 1e3 << " ms";
}

TEST_F(world_sounds, OtherPlayersFootstepsAndVoices) {
  load_map("platform:0:20:0:20:0:0:grass\n");
  spawn_player(1, 1, 0, "main", "anna", 48000);
  spawn_player(1, 1, 0, "desert", "ben", 48000);
  EXPECT_EQ(get_player_index("ben"), 1);

  struct move_case {
    const char* name;
    const char* map;
    double x;
    bool second_form;
    bool heard;
  };
  const move_case moves[] = {
      {"anna", "main", 2, false, true},    // walked on our map
      {"anna", "main", 2, false, false},   // turned only
      {"anna", "main", 3, true, false},    // put there: no step
      {"ben", "desert", 2, false, false},  // another map
      {"carl", "main", 2, false, false},   // not listed
  };
  for (const auto& m : moves) {
    g.p.destroy_all();
    if (m.second_form)
      update_player_coordinates2(m.map, m.x, 1, 0, m.name, 90);
    else
      update_player_coordinates(m.map, m.x, 1, 0, m.name, 90);
    EXPECT_EQ(!pool_sounds().empty(), m.heard) << m.name << " " << m.x;
  }
  EXPECT_EQ(g.players[0]->x, 3);
  EXPECT_EQ(g.players[0]->facing, 90);

  // Both voice sources (the chat and the community stream) sit where the
  // player stands, as heard by the listener: anna 2 tiles east of a
  // listener facing north is to the right.
  auto anna = g.players[0];
  ALuint sources[2] = {};
  alGenSources(2, sources);
  anna->alsrc = sources[0];
  anna->alsrc2 = sources[1];
  const auto expect_heard_at = [&](float side, float ahead) {
    for (const ALuint source : sources) {
      ALfloat pos[3] = {};
      alGetSource3f(source, AL_POSITION, &pos[0], &pos[1], &pos[2]);
      EXPECT_NEAR(pos[0], side, 1e-4) << "source " << source;
      EXPECT_NEAR(pos[2], -ahead, 1e-4) << "source " << source;
    }
  };
  g.me = vector(1, 1, 0);
  g.facing = 0;
  anna->position_voicechat_sound();
  expect_heard_at(2, 0);
  // Facing east she is straight ahead (-z in OpenAL).
  g.facing = 90;
  anna->position_voicechat_sound();
  expect_heard_at(0, 2);

  remove_player("anna");
  EXPECT_EQ(get_player_index("anna"), -1);
  EXPECT_TRUE(anna->voice_stop);
}
