// Other players' voice sources once a second, and the reverb, echo and EAX
// reverb of the listener's zone on them, observed through OpenAL Soft.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/oal.h"
#include "engine/world/map.h"
#include "engine/world/player.h"
#include "engine/world/player_list.h"
#include "game/game_module.h"
#include "game/voice/reception.h"
#include "game/world/mainloop.h"
#include "game/world/players.h"
#include "game/world/voice_sources.h"
#include "game/world/zone_effects.h"
#include "globals/globals.h"
#include "tests/housekeeping/housekeeping_fixture.h"
#include "tests/housekeeping/openal_objects.h"
#include "tests/support/wait_limit.h"

namespace {

// A player, with the buffer and source of each stream as a talking one
// holds them unless `with_voice` is false.
std::shared_ptr<player> add_player(const std::string& name, bool with_voice = true) {
  auto p = std::make_shared<player>(0, 0, 0, "arena", name, 48000);
  g.players.push_back(p);
  if (with_voice) {
    voice_stream_in_use(p, false);
    voice_stream_in_use(p, true);
  }
  return p;
}

// One frame of `name`'s voice as the server relays it, through the router.
void speak_as(const std::string& name, bool community) {
  g.voicechat = g.voicechat2 = 1;
  (community ? g.vcdata2 : g.vcdata) = name + " x";
  community ? play_for_voicechat2() : play_for_voicechat();
}

// The listener's zones, switched by the test.
struct zones {
  std::shared_ptr<reverb_zone> reverb;
  std::shared_ptr<echo_zone> echo;
  std::shared_ptr<eaxreverb_zone> eax;
  int lookups = 0;
  void install() {
    g.get_reverb_at = [this](double, double, double) {
      ++lookups;
      return std::shared_ptr<const reverb_zone>(reverb);
    };
    g.get_echo_at = [this](double, double, double) {
      ++lookups;
      return std::shared_ptr<const echo_zone>(echo);
    };
    g.get_eaxreverb_at = [this](double, double, double) {
      ++lookups;
      return std::shared_ptr<const eaxreverb_zone>(eax);
    };
  }
};

class voice_zone_test : public housekeeping_test {
 protected:
  voice_zone_test() {
    z.install();
    polls = 0;
    g.netloop = [this](bool, bool) { ++polls; };
  }
  ~voice_zone_test() override { release_zone_effects(); }

  // One call of the frame's housekeeping once a second has passed.
  void pass() {
    clock_.advance(1001);
    mainloop();
  }

  zones z;
  int polls = 0;
};

}  // namespace

// A silent player holds no buffer and no source; a stream's first frame
// gives it both, with the voice gain and direct channels, the buffer
// bound, and leaves the other stream without.
TEST_F(voice_zone_test, AStreamGetsItsBufferAndSourceWithItsFirstFrame) {
  g.volumeg = 33;
  auto a = add_player("ann", false);
  pass();
  pass();
  EXPECT_FALSE(a->alsrc || a->albuf || a->alsrc2 || a->albuf2);
  for (const bool community : {false, true}) {
    speak_as("ann", community);
    const auto& src = community ? a->alsrc2 : a->alsrc;
    const auto& buf = community ? a->albuf2 : a->albuf;
    ASSERT_TRUE(src && buf) << community;
    EXPECT_TRUE(al.alIsSource(*src));
    EXPECT_TRUE(al.alIsBuffer(*buf));
    float gain = 0;
    al.alGetSourcef(*src, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.33f);
    ALint direct = 0, bound = 0;
    al.alGetSourcei(*src, 4147, &direct);
    al.alGetSourcei(*src, AL_BUFFER, &bound);
    EXPECT_EQ(direct, 1);
    EXPECT_EQ(static_cast<unsigned>(bound), *buf);
    if (!community) {
      EXPECT_FALSE(a->alsrc2 || a->albuf2);
    }
  }
  // A player with a buffer but no source gets a source bound to that buffer.
  auto b = add_player("bob", false);
  ALuint kept = 0;
  al.alGenBuffers(1, &kept);
  b->albuf = kept;
  speak_as("bob", false);
  ASSERT_TRUE(b->alsrc);
  ALint bound = 0;
  al.alGetSourcei(*b->alsrc, AL_BUFFER, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), kept);
}

// A stream whose frames have gone (here dropped as stalled) gives its
// source and buffer back; its next frame takes new ones.
TEST_F(voice_zone_test, AStreamThatPlayedOutGivesItsObjectsBack) {
  auto a = add_player("ann", false);
  speak_as("ann", false);
  ASSERT_TRUE(a->alsrc);
  const unsigned source = *a->alsrc;
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (a->alsrc && std::chrono::steady_clock::now() < deadline) {
    pass();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(a->alsrc || a->albuf);
  EXPECT_FALSE(al.alIsSource(source));
  speak_as("ann", false);
  ASSERT_TRUE(a->alsrc && a->albuf);
  EXPECT_TRUE(al.alIsSource(*a->alsrc));
}

// The upkeep looks only at the players whose voice came: a silent player's
// stream held by another thread the whole while never holds up a pass,
// and a player who talked, went quiet and talks again is looked after
// again (his objects go back a second time).
TEST_F(voice_zone_test, SilentPlayersAreNotWalked) {
  auto a = add_player("ann", false);
  std::vector<std::shared_ptr<player>> silent;
  for (int i = 0; i < 3; ++i) silent.push_back(add_player("silent" + std::to_string(i), false));
  std::mutex m;
  std::condition_variable cv;
  bool holding = false, done = false, held_to_the_limit = false;
  std::thread holder([&] {
    std::lock_guard held(silent[1]->voice_lock);
    std::lock_guard held2(silent[2]->voice_lock2);
    std::unique_lock lock(m);
    holding = true;
    cv.notify_all();
    held_to_the_limit = !cv.wait_for(lock, testsupport::wait_limit, [&] { return done; });
  });
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return holding; });
  }
  for (int round = 0; round < 2; ++round) {
    speak_as("ann", false);
    ASSERT_TRUE(a->alsrc) << round;
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (a->alsrc && std::chrono::steady_clock::now() < deadline) {
      pass();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(a->alsrc || a->albuf) << round;
  }
  {
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_all();
  holder.join();
  EXPECT_FALSE(held_to_the_limit);
}

// A player silent for long, whose stream the upkeep has not looked at all
// that while, keeps the first frames he says: the wait that drops stalled
// frames counts from his first frame, not from when he fell silent, so the
// 20th frame still makes a batch.
TEST_F(voice_zone_test, APlayerLongSilentKeepsHisFirstFrames) {
  auto a = add_player("ann", false);
  for (int second = 0; second < 8; ++second) pass();
  for (int frame = 0; frame < 19; ++frame) speak_as("ann", false);
  pass();
  speak_as("ann", false);
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (!a->alplayed && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(a->alplayed);
}

// A player who leaves while his voice holds its objects is forgotten by the
// upkeep; coming back under the same name, he is looked after as anyone
// new: his voice gets its objects, and gives them back once it stopped.
TEST_F(voice_zone_test, APlayerWhoLeftWhileTalkingIsLookedAfterWhenBack) {
  add_player("ann", false);
  speak_as("ann", false);
  pass();
  remove_player("ann");  // as his offline message does
  pass();
  auto back = add_player("ann", false);
  speak_as("ann", false);
  ASSERT_TRUE(back->alsrc && back->albuf);
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (back->alsrc && std::chrono::steady_clock::now() < deadline) {
    pass();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(back->alsrc || back->albuf);
}

// While OpenAL has no source left a stream stays without one, and gets
// one with a later frame once sources have come free: a player is not left
// silent for the rest of the match.
TEST_F(voice_zone_test, AStreamMissedForWantOfSourcesGetsOneLater) {
  auto a = add_player("ann", false);
  std::vector<ALuint> hoard = all_left(al.alGenSources);
  speak_as("ann", false);
  speak_as("ann", true);
  EXPECT_FALSE(a->alsrc);
  EXPECT_FALSE(a->alsrc2);
  ASSERT_TRUE(a->albuf);
  al.alDeleteSources(static_cast<ALsizei>(hoard.size()), hoard.data());
  speak_as("ann", false);
  speak_as("ann", true);
  for (const auto& [src, buf] : {std::pair{a->alsrc, a->albuf}, std::pair{a->alsrc2, a->albuf2}}) {
    ASSERT_TRUE(src && buf);
    EXPECT_TRUE(al.alIsSource(*src));
    ALint bound = 0;
    al.alGetSourcei(*src, AL_BUFFER, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), *buf);
  }
}

// A burst of sounds placed around the listener, more than OpenAL has
// sources for, leaves a player who joins then the sources of his voice,
// and the player's own cues still play.
TEST_F(voice_zone_test, ABurstOfSoundsLeavesAJoiningPlayerHisVoice) {
  add_player("ann");
  pass();
  for (int i = 0; i < 600; ++i) g.p.play_3d("misc53.ogg", 0, 0, 0, i % 40, 3, 0, 0, false);
  auto b = add_player("bob", false);
  speak_as("bob", false);
  speak_as("bob", true);
  for (const auto& src : {b->alsrc, b->alsrc2}) {
    ASSERT_TRUE(src);
    EXPECT_TRUE(al.alIsSource(*src));
  }
  EXPECT_TRUE(g.p.sound_is_playing(g.p.play_stationary("misc331.ogg", false)));
  b->stop_voice();
}

// The sources kept back for other players' voices come back to the world's
// sounds within a second of those players leaving: a crowd that talked
// and left does not leave the rest of the match with fewer sounds.
TEST_F(voice_zone_test, SourcesKeptForVoicesComeBackToSoundsWhenThePlayersLeave) {
  // How many of a burst of the player's own cues can play at once (such
  // sounds take no other sound's source: past the limit they are refused).
  const auto sounds_that_play = [] {
    std::vector<pool_item> burst;
    for (int i = 0; i < 400; ++i) burst.push_back(g.p.play_stationary("misc53.ogg", false));
    int playing = 0;
    for (const auto& s : burst) playing += g.p.sound_is_playing(s) ? 1 : 0;
    for (const auto& s : burst) g.p.destroy_sound(s);
    return playing;
  };
  pass();
  const int alone = sounds_that_play();
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) names.push_back(add_player("talker" + std::to_string(i))->name);
  pass();
  const int beside_voices = sounds_that_play();
  for (const auto& name : names) remove_player(name);  // as each one's offline message does
  pass();
  const int after_they_left = sounds_that_play();
  // 100 voices hold their sources and keep them back from the sounds.
  EXPECT_LE(beside_voices, alone - 90);
  EXPECT_EQ(after_they_left, alone) << "beside the voices " << beside_voices;
}

// Frames waiting more than 5000 ms without a batch are dropped.
TEST_F(voice_zone_test, StalledFramesAreDropped) {
  auto a = add_player("ann");
  a->audio_buffer = {"x", "y"};
  a->audio_buffer2 = {"z"};
  a->alplayed = true;
  a->clearbuffertimer.restart();
  a->clearbuffertimer2.restart();
  a->clearbuffertimer.force(4000);
  a->clearbuffertimer2.force(5000 - 1001);
  pass();  // 5001 and 5000 ms
  EXPECT_TRUE(a->audio_buffer.empty());
  EXPECT_FALSE(a->alplayed);
  EXPECT_LT(a->clearbuffertimer.elapsed(), 10);
  EXPECT_EQ(a->audio_buffer2.size(), 1u);
}

// Entering a reverb zone with two players: one effect per pass, first the
// voice chat streams in list order, then the community streams; each
// attaching call skips the network poll. Only the voice chat stream gets
// the zone's values. Leaving removes all four in one pass that goes on.
TEST_F(voice_zone_test, ReverbComesOneStreamPerPassAndGoesAtOnce) {
  auto a = add_player("ann");
  auto b = add_player("bob");
  pass();
  ASSERT_EQ(polls, 1);
  const int slots_before = live_slots();

  z.reverb = std::make_shared<reverb_zone>();
  z.reverb->_decay_time = 7.5;
  z.reverb->_density = 0.25;
  struct expect_row {
    std::shared_ptr<player> who;
    bool community;
  };
  const std::vector<expect_row> order = {{a, false}, {b, false}, {a, true}, {b, true}};
  for (std::size_t i = 0; i < order.size(); ++i) {
    pass();
    EXPECT_EQ(polls, 1) << "pass " << i;
    const player& p = *order[i].who;
    const auto& slot = order[i].community ? p.slot2 : p.slot;
    const auto& effect = order[i].community ? p.effect2 : p.effect;
    ASSERT_TRUE(slot && effect) << "pass " << i;
    EXPECT_TRUE(order[i].community ? p.reverb2 : p.reverb);
    EXPECT_TRUE(fed_by_a_source(*slot));
    ALint type = 0;
    efx.alGetEffecti(*effect, AL_EFFECT_TYPE, &type);
    EXPECT_EQ(type, AL_EFFECT_REVERB);
    float decay = 0;
    efx.alGetEffectf(*effect, AL_REVERB_DECAY_TIME, &decay);
    EXPECT_FLOAT_EQ(decay, order[i].community ? AL_REVERB_DEFAULT_DECAY_TIME : 7.5f);
    EXPECT_EQ(live_slots(), slots_before + static_cast<int>(i) + 1);
  }
  // Staying: nothing more is made and the frame runs on.
  pass();
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(live_slots(), slots_before + 4);

  z.reverb.reset();
  pass();
  EXPECT_EQ(polls, 3);
  for (const auto& p : {a, b}) {
    EXPECT_FALSE(p->slot || p->effect || p->slot2 || p->effect2);
    EXPECT_FALSE(p->reverb || p->reverb2);
  }
  // Every slot could be deleted: no send fed it any more.
  EXPECT_EQ(live_slots(), slots_before);
}

// A player who starts talking while the listener is in a reverb zone is
// heard with the zone's reverb from his first frame, not a second later.
TEST_F(voice_zone_test, AVoiceThatStartsInAZoneHasItsReverbAtOnce) {
  z.reverb = std::make_shared<reverb_zone>();
  z.reverb->_decay_time = 7.5;
  auto a = add_player("ann", false);
  pass();
  pass();
  EXPECT_FALSE(a->slot || a->effect);
  speak_as("ann", false);
  ASSERT_TRUE(a->alsrc);
  ASSERT_TRUE(a->slot && a->effect);
  EXPECT_TRUE(a->reverb);
  EXPECT_TRUE(fed_by_a_source(*a->slot));
  float decay = 0;
  efx.alGetEffectf(*a->effect, AL_REVERB_DECAY_TIME, &decay);
  EXPECT_FLOAT_EQ(decay, 7.5f);
}

// How the three kinds meet on one stream (one player; the community stream
// follows the voice chat stream one pass later, so only the first is read);
// whichever it has, the voice is sent to it.
TEST_F(voice_zone_test, KindsMeetOnOneStream) {
  auto a = add_player("ann");
  pass();
  auto kind = [&] {
    if (!a->slot) return std::string("none");
    if (a->reverb) return std::string("reverb");
    if (a->echo) return std::string("echo");
    if (a->eaxreverb) return std::string("eax");
    return std::string("?");
  };
  auto effect_type = [&] {
    ALint type = 0;
    efx.alGetEffecti(*a->effect, AL_EFFECT_TYPE, &type);
    return type;
  };
  auto r = std::make_shared<reverb_zone>();
  auto e = std::make_shared<echo_zone>();
  auto x = std::make_shared<eaxreverb_zone>();
  struct step {
    const char* where;
    std::shared_ptr<reverb_zone> reverb;
    std::shared_ptr<echo_zone> echo;
    std::shared_ptr<eaxreverb_zone> eax;
    const char* after;  // the voice chat stream's effect after one pass
  };
  const std::vector<step> walk = {
      {"echo and EAX reverb zone", nullptr, e, x, "echo"},
      {"reverb and echo zone", r, e, nullptr, "echo"},
      {"reverb zone only: echo goes", r, nullptr, nullptr, "none"},
      {"reverb zone only, next pass", r, nullptr, nullptr, "reverb"},
      {"EAX zone only: switches in one pass", nullptr, nullptr, x, "eax"},
      {"echo zone only: EAX goes first", nullptr, e, nullptr, "none"},
      {"no zone", nullptr, nullptr, nullptr, "none"},
  };
  for (const step& s : walk) {
    z.reverb = s.reverb;
    z.echo = s.echo;
    z.eax = s.eax;
    // Two passes per place so the community stream keeps up; the voice
    // chat stream is judged after the first.
    pass();
    EXPECT_EQ(kind(), s.after) << s.where;
    if (a->effect) {
      const ALint expected = a->reverb ? AL_EFFECT_REVERB : a->echo ? AL_EFFECT_ECHO : AL_EFFECT_EAXREVERB;
      EXPECT_EQ(effect_type(), expected) << s.where;
      EXPECT_TRUE(fed_by_a_source(*a->slot)) << s.where << ": the voice is not sent to its effect";
    }
    pass();
  }
}

// The EAX reverb takes the zone's numbers, pans clamped into -1..1.
TEST_F(voice_zone_test, EaxReverbTakesTheZoneValues) {
  auto a = add_player("ann");
  pass();
  z.eax = std::make_shared<eaxreverb_zone>();
  z.eax->_decay_time = 3.25;
  z.eax->_echo_depth = 0.5;
  z.eax->_reflections_pan = 4;
  z.eax->_late_reverb_pan = -0.5;
  pass();
  ASSERT_TRUE(a->eaxreverb && a->effect);
  float decay = 0, depth = 0, pan[3] = {}, late[3] = {};
  efx.alGetEffectf(*a->effect, AL_EAXREVERB_DECAY_TIME, &decay);
  efx.alGetEffectf(*a->effect, AL_EAXREVERB_ECHO_DEPTH, &depth);
  efx.alGetEffectfv(*a->effect, AL_EAXREVERB_REFLECTIONS_PAN, pan);
  efx.alGetEffectfv(*a->effect, AL_EAXREVERB_LATE_REVERB_PAN, late);
  EXPECT_FLOAT_EQ(decay, 3.25f);
  EXPECT_FLOAT_EQ(depth, 0.5f);
  EXPECT_FLOAT_EQ(pan[0], 1.0f);
  EXPECT_FLOAT_EQ(late[0], -0.5f);
  pass();
  ASSERT_TRUE(a->eaxreverb2 && a->effect2);
  efx.alGetEffectf(*a->effect2, AL_EAXREVERB_DECAY_TIME, &decay);
  EXPECT_FLOAT_EQ(decay, AL_EAXREVERB_DEFAULT_DECAY_TIME);
}

// A thousand times in and out of a zone (with a player leaving and another
// joining on the way) leaves as many slots and effects as before; so does a
// match reset with effects attached.
TEST_F(voice_zone_test, NoSlotOutlivesItsZone) {
  auto a = add_player("ann");
  pass();
  const int slots = live_slots(), effects = live_effects();
  auto r = std::make_shared<reverb_zone>();
  auto e = std::make_shared<echo_zone>();
  auto x = std::make_shared<eaxreverb_zone>();
  for (int cycle = 0; cycle < 1000; ++cycle) {
    z.reverb = cycle % 3 == 0 ? r : nullptr;
    z.echo = cycle % 3 == 1 ? e : nullptr;
    z.eax = cycle % 3 == 2 ? x : nullptr;
    pass();
    pass();
    ASSERT_TRUE(a->slot && a->slot2) << cycle;
    z.reverb = nullptr, z.echo = nullptr, z.eax = nullptr;
    pass();
    ASSERT_FALSE(a->slot || a->slot2) << cycle;
  }
  EXPECT_EQ(live_slots(), slots);
  EXPECT_EQ(live_effects(), effects);

  // A player who leaves with an effect on: freed once the record is gone.
  z.reverb = r;
  pass();
  ASSERT_TRUE(a->slot);
  g.players.clear();
  a.reset();
  pass();
  EXPECT_EQ(live_slots(), slots);

  // The match reset frees them too.
  auto b = add_player("bob");
  pass();
  pass();
  pass();
  ASSERT_TRUE(b->slot && b->slot2);
  release_zone_effects();
  EXPECT_FALSE(b->slot || b->slot2 || b->reverb || b->reverb2);
  EXPECT_EQ(live_slots(), slots);
  EXPECT_EQ(live_effects(), effects);

  // So are those of a player who left after the last voice step (his
  // record gone, his slots not yet freed) when the match ends.
  g.players.clear();
  b.reset();
  auto c = add_player("cid");
  pass();
  pass();
  ASSERT_TRUE(c->slot && c->slot2);
  g.players.clear();
  c.reset();
  release_zone_effects();
  EXPECT_EQ(live_slots(), slots);
  EXPECT_EQ(live_effects(), effects);
}

// When OpenAL refuses slots, every stream holds slot 0 with an effect of
// its own. One stream letting go forgets only its own effect: a player who
// then leaves with an effect still attached has it deleted too.
TEST_F(voice_zone_test, RefusedSlotsStillFreeEveryEffect) {
  auto a = add_player("ann");
  auto b = add_player("bob");
  pass();
  const int effects = live_effects();
  std::vector<ALuint> hoard = all_left(efx.alGenAuxiliaryEffectSlots);
  z.reverb = std::make_shared<reverb_zone>();
  for (int i = 0; i < 4; ++i) pass();
  for (const auto& p : {a, b}) {
    ASSERT_TRUE(p->slot && p->slot2);
    EXPECT_EQ(*p->slot, 0u);
    EXPECT_EQ(*p->slot2, 0u);
  }
  EXPECT_EQ(live_effects(), effects + 4);
  // Into an EAX reverb zone: ann's voice chat stream lets go of its reverb
  // and takes the EAX reverb, which ends the pass before bob is reached.
  z.reverb.reset();
  z.eax = std::make_shared<eaxreverb_zone>();
  pass();
  EXPECT_TRUE(a->eaxreverb);
  EXPECT_TRUE(b->reverb && b->reverb2);
  // Bob leaves with both his effects on.
  g.players.take(static_cast<std::size_t>(get_player_index(g.players, b->name)));
  b.reset();
  pass();
  z.eax.reset();
  pass();
  pass();
  release_zone_effects();
  efx.alDeleteAuxiliaryEffectSlots(static_cast<ALsizei>(hoard.size()), hoard.data());
  EXPECT_EQ(live_effects(), effects);
}

// Without other players no zone is looked up.
TEST_F(voice_zone_test, NoPlayersNoLookups) {
  z.reverb = std::make_shared<reverb_zone>();
  pass();
  pass();
  EXPECT_EQ(z.lookups, 0);
  EXPECT_EQ(polls, 2);
}
