// The V and B keys in their forms, as a player presses them during a match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound/audio.h"
#include "game/controls/kalvoraloop.h"
#include "game/startup/voice_setup.h"
#include "game/voice/capture.h"
#include "globals/globals.h"
#include "tests/match/match_fixture.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/temp_dirs.h"
#include "tests/voice/voice_fixture.h"

using namespace voicetest;
using testsupport::push_key;
using testsupport::push_key_down;
using testsupport::push_key_up;

namespace {

const std::string no_microphone =
    "Error. No input device configured. Please set your input device from game settings.";

class voice_keys : public match_test {
 protected:
  voice_keys() : microphone_(tone(48000 * 30)) {
    // The switches' sounds, long enough to stay in the pool until asked.
    open_audio();
    soundtest::make_open_pack(sounds_dir_.path(),
                              {"voice_on.ogg", "voice_off.ogg", "voice_active.ogg", "voice_disable.ogg"}, 5.0);
    g.recording = g.recording2 = false;
    g.push = g.push2 = 0;
    g.voicechat = g.voicechat2 = 1;
    g.incommunity = false;
    g.voicepresstimer.force(5000);
    g.voicepresstimer2.force(5000);
    g.netloop = [this](bool, bool) { ++frames_gone_on_; };
    g.writeprefs = [this] { ++saves_; };
    voice.pa = start_capture_library();
    make_voice_encoder();
    open_microphone();
    set_voice_encoder_rate();
  }
  ~voice_keys() override {
    g.p.destroy_all();
    g.recording = g.recording2 = false;
    end_capture();
    if (voice.pstream) Pa_CloseStream(voice.pstream);
    voice.pstream = nullptr;
  }
  // One frame; true when it went on to the world update.
  bool frame() {
    const int before = frames_gone_on_;
    kalvoraloop();
    return frames_gone_on_ > before;
  }

  // The sounds played since the last call, in order.
  static std::vector<std::string> played() {
    std::vector<std::string> names;
    for (const auto& item : g.p.items) names.push_back(item->filename);
    g.p.destroy_all();
    return names;
  }

  testsupport::temp_dir sounds_dir_;
  file_microphone microphone_;
  int frames_gone_on_ = 0;
  int saves_ = 0;
};

}  // namespace

TEST_F(voice_keys, TogglingEachChannel) {
  connect();
  ASSERT_NE(voice.pstream, nullptr);
  push_key(SDLK_v);
  EXPECT_FALSE(frame());
  EXPECT_TRUE(g.recording);
  EXPECT_TRUE(server_.wait_packet([](const auto& p) { return p.channel == 5; }).has_value());
  push_key(SDLK_v);
  EXPECT_FALSE(frame());
  EXPECT_FALSE(g.recording);
  EXPECT_EQ(requests_so_far(), (std::vector<std::string>{"voiceon", "voiceoff"}));
  EXPECT_EQ(speech_.lines(), (std::vector<std::string>{"Microphone activated", "Microphone disabled"}));
  EXPECT_EQ(played(), (std::vector<std::string>{"voice_on.ogg", "voice_off.ogg"}));

  // Community voice, for a member of a community; V does nothing meanwhile.
  speech_.clear();
  g.incommunity = true;
  push_key(SDLK_b);
  frame();
  EXPECT_TRUE(g.recording2);
  push_key(SDLK_v);
  EXPECT_TRUE(frame());
  EXPECT_FALSE(g.recording);
  push_key(SDLK_b);
  frame();
  EXPECT_EQ(requests_so_far(), (std::vector<std::string>{"voiceon2", "voiceoff2"}));
  EXPECT_EQ(speech_.lines(),
            (std::vector<std::string>{"community microphone activated", "community Microphone disabled"}));
  EXPECT_EQ(played(), (std::vector<std::string>{"voice_on.ogg", "voice_off.ogg"}));
}

TEST_F(voice_keys, PushToTalk) {
  connect();
  g.push = 1;
  push_key_down(SDLK_v);
  EXPECT_FALSE(frame());
  EXPECT_TRUE(frame());  // held on: nothing more
  EXPECT_TRUE(g.recording);
  // Released while Shift is down: still on until Shift goes up too.
  push_key_down(SDLK_LSHIFT);
  push_key_up(SDLK_v);
  EXPECT_TRUE(frame());
  EXPECT_TRUE(g.recording);
  push_key_up(SDLK_LSHIFT);
  EXPECT_FALSE(frame());
  EXPECT_FALSE(g.recording);
  EXPECT_EQ(requests_so_far(), (std::vector<std::string>{"voiceon", "voiceoff"}));
  EXPECT_TRUE(speech_.lines().empty());
  EXPECT_EQ(played(), (std::vector<std::string>{"voice_on.ogg", "voice_off.ogg"}));
}

// Held keys that cannot switch on answer the press once and let the game go
// on while they stay down.
TEST_F(voice_keys, RefusalsWhileAKeyIsHeld) {
  struct refusal_case {
    SDL_Keycode key;
    bool microphone;
    bool community;
    std::string spoken;
  };
  const refusal_case cases[] = {
      {SDLK_v, false, false, no_microphone},
      {SDLK_b, true, false, "you are not in a community"},
      {SDLK_b, false, true, no_microphone},
  };
  for (const auto& c : cases) {
    g.push = g.push2 = 1;
    g.incommunity = c.community;
    g.voicepresstimer.force(5000);
    PaStream* stream = voice.pstream;
    if (!c.microphone) voice.pstream = nullptr;
    speech_.clear();
    push_key_down(c.key);
    EXPECT_FALSE(frame());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(frame());
    push_key_up(c.key);
    frame();
    g.voicepresstimer.force(5000);
    push_key_down(c.key);  // a new press is answered again
    EXPECT_FALSE(frame());
    push_key_up(c.key);
    frame();
    EXPECT_EQ(speech_.lines(), std::vector<std::string>(2, c.spoken)) << c.spoken;
    EXPECT_FALSE(g.recording || g.recording2);
    voice.pstream = stream;
  }
}

TEST_F(voice_keys, ReceivingSwitchedOff) {
  connect();
  g.voicechat = 0;
  push_key(SDLK_v);
  EXPECT_FALSE(frame());
  push_key(SDLK_v);
  EXPECT_TRUE(frame());  // within the second: silent, the frame goes on
  EXPECT_EQ(speech_.lines(), std::vector<std::string>{"You disabled receiving voice chats."});
  EXPECT_FALSE(g.recording);

  // Switched off by the server, or out of the community, while talking:
  // silently off.
  g.voicechat = 1;
  push_key(SDLK_v);
  frame();
  g.voicechat = 0;
  EXPECT_TRUE(frame());
  EXPECT_FALSE(g.recording);
  g.incommunity = true;
  push_key(SDLK_b);
  frame();
  g.incommunity = false;
  EXPECT_TRUE(frame());
  EXPECT_FALSE(g.recording2);
  EXPECT_EQ(requests_so_far(), (std::vector<std::string>{"voiceon", "voiceoff", "voiceon2", "voiceoff2"}));
}

TEST_F(voice_keys, ModeSwitchAndTalkingRequests) {
  connect();
  push_key_down(SDLK_LSHIFT);
  push_key(SDLK_v);
  EXPECT_FALSE(frame());
  EXPECT_EQ(g.push, 1);
  push_key(SDLK_v);
  frame();
  EXPECT_EQ(g.push, 0);
  EXPECT_EQ(saves_, 2);
  EXPECT_EQ(speech_.lines(), (std::vector<std::string>{"push to talk on", "Push to talk off"}));
  EXPECT_EQ(played(), (std::vector<std::string>{"voice_active.ogg", "voice_disable.ogg"}));
  // Outside a community, Shift+B only refuses.
  speech_.clear();
  push_key(SDLK_b);
  EXPECT_FALSE(frame());
  EXPECT_EQ(g.push2, 0);
  EXPECT_EQ(speech_.lines(), std::vector<std::string>{"you are not in a community"});
  push_key_up(SDLK_LSHIFT);

  push_key_down(SDLK_LALT);
  push_key(SDLK_v);
  EXPECT_TRUE(frame());
  push_key(SDLK_b);  // outside a community: refused, the frame ends
  EXPECT_FALSE(frame());
  g.incommunity = true;
  push_key(SDLK_b);
  EXPECT_TRUE(frame());
  push_key_up(SDLK_LALT);
  EXPECT_EQ(requests_so_far(), (std::vector<std::string>{"talking", "talking2"}));
  EXPECT_FALSE(g.recording || g.recording2);
}
