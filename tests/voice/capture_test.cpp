// The player's own voice: a microphone (ALSA's file plugin read through the
// real capture library) -> gain -> Opus -> the scripted server, and back:
// the server's relayed frames -> a listener's queue -> OpenAL loopback.
// Also the capture restart.
#include <gtest/gtest.h>
#include <opus/opus.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/world/player.h"
#include "game/menus/settings_entries.h"
#include "game/menus/settings_menu.h"
#include "game/netmsg/netloop.h"
#include "game/startup/voice_setup.h"
#include "game/voice/capture.h"
#include "game/voice/capture_restart.h"
#include "globals/globals.h"
#include "tests/match/match_fixture.h"
#include "tests/support/wait_limit.h"
#include "tests/voice/voice_fixture.h"

using namespace voicetest;
using namespace std::chrono_literals;

namespace {

class capture : public match_test {
 protected:
  capture() : microphone_(tone(48000 * 60)) {
    g.recording = false;
    g.recording2 = false;
    g.volumeg = 50;
    g.samplerate = 48000;
    g.bitrate = 32000;
    g.inputdevice = 0;
    voice.pa = start_capture_library();
    g.pa = voice.pa;
    make_voice_encoder();
    open_microphone();
    set_voice_encoder_rate();
  }
  ~capture() override {
    g.recording = false;
    g.recording2 = false;
    end_capture();
    if (voice.pstream) Pa_CloseStream(voice.pstream);
    voice.pstream = nullptr;
  }

  // The packets on `channel` the server has so far, the test's markers
  // left out.
  std::vector<testsupport::received_packet> voice_packets(int channel) {
    std::vector<testsupport::received_packet> out;
    for (const auto& p : server_.packets())
      if (p.channel == channel && !p.data.starts_with(marker_start)) out.push_back(p);
    return out;
  }
  bool wait_voice(int channel, std::size_t count) {
    return wait_until([&] { return voice_packets(channel).size() >= count; });
  }
  // Waits until the capture threads have been through `passes` whole
  // passes (a read and what it sends) from now on.
  bool wait_passes(int passes) {
    const std::uint64_t from = capture_reads_tried();
    return wait_until([&] { return capture_reads_tried() >= from + static_cast<std::uint64_t>(passes) + 1; });
  }
  // The packets on `channel` the server will ever have of what the client
  // sent so far: a reliable marker sent after them on the same channel
  // arrives after each of them, or ENet drops the one that comes later.
  std::vector<testsupport::received_packet> voice_packets_settled(int channel) {
    const std::string marker = std::string(marker_start) + std::to_string(++markers_);
    EXPECT_TRUE(g.n.send_reliable(0, marker, channel));
    EXPECT_TRUE(server_.wait_for(channel, marker).has_value());
    std::vector<testsupport::received_packet> out;
    for (const auto& p : server_.packets()) {
      if (p.channel != channel) continue;
      if (p.data == marker) break;
      if (!p.data.starts_with(marker_start)) out.push_back(p);
    }
    return out;
  }
  // Captures one stream until `count` packets have reached the server;
  // returns them.
  std::vector<testsupport::received_packet> talk(bool community, std::size_t count) {
    auto& flag = community ? g.recording2 : g.recording;
    const int channel = community ? 6 : 5;
    flag = true;
    community ? record_voice2() : record_voice();
    EXPECT_TRUE(wait_voice(channel, count));
    flag = false;
    end_capture();
    return voice_packets(channel);
  }

  file_microphone microphone_;
  static constexpr std::string_view marker_start = "--marker of the test ";
  int markers_ = 0;
};

// Root mean square of what a fresh decoder makes of `packets`.
double decoded_level(const std::vector<testsupport::received_packet>& packets) {
  int err = 0;
  OpusDecoder* dec = opus_decoder_create(48000, 1, &err);
  double sum = 0;
  long count = 0;
  short pcm[960];
  for (const auto& p : packets) {
    const int n = opus_decode(dec, reinterpret_cast<const unsigned char*>(p.data.data()),
                              static_cast<opus_int32>(p.data.size()), pcm, 960, 0);
    EXPECT_EQ(n, 960);  // one packet per 20 ms frame, nothing in front of it
    for (int i = 0; i < n; ++i) sum += double(pcm[i]) * pcm[i];
    count += n;
  }
  opus_decoder_destroy(dec);
  return count ? std::sqrt(sum / count) : 0;
}

}  // namespace

TEST_F(capture, TheMicrophoneIsHeardByAnotherPlayer) {
  ASSERT_NE(voice.pstream, nullptr);
  connect();
  const auto sent = talk(false, 40);
  ASSERT_GE(sent.size(), 40u);
  for (const auto& p : sent) EXPECT_FALSE(p.reliable);
  EXPECT_TRUE(voice_packets(6).empty());
  // A tone of amplitude 8000, given 1.5 by the default volume of 50.
  EXPECT_NEAR(decoded_level(sent), 8000 * 1.5 / std::sqrt(2.0), 2500);

  // The server relays the packets to a listener with the speaker's name in
  // front; the listener's playback makes sound of them.
  open_loopback();
  g.players.push_back(add_player("ann"));
  for (std::size_t i = 0; i < 25; ++i) server_.send(5, "ann " + sent[i].data, false);
  auto& ann = *g.players.back();
  ASSERT_TRUE(wait_until([&] {
    netloop(false, true);
    return source_playing(ann);
  }));
  EXPECT_GT(render(9600), 0.01);
  remove_player(g.players.back());
  g.players.clear();
}

TEST_F(capture, EachStreamSendsOnItsOwnChannel) {
  connect();
  // A thread whose flag is down when it starts sends nothing.
  record_voice();
  end_capture();
  talk(true, 10);
  EXPECT_TRUE(voice_packets(5).empty());

  // Volume 0: silence, still one packet per frame.
  server_.clear_packets();
  g.volumeg = 0;
  const auto silent = talk(false, 10);
  ASSERT_GE(silent.size(), 10u);
  // The encoder still holds a few milliseconds of the tone from before.
  EXPECT_LT(decoded_level({silent.begin() + 3, silent.end()}), 50);
}

// Switching off and on again faster than a pass: one thread reads at a time
// and the newest carries on.
TEST_F(capture, QuickSwitchesLeaveOneReader) {
  connect();
  for (int i = 0; i < 20; ++i) {
    g.recording = true;
    record_voice();
    g.recording = false;
    record_voice();
  }
  g.recording = true;
  record_voice();
  ASSERT_TRUE(wait_voice(5, 20));
  g.recording = false;
  const auto start = std::chrono::steady_clock::now();
  end_capture();
  // About one pass (20 ms); far less than the passes of 41 threads.
  EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(500ms));
}

// A capture thread the system refuses to start changes nothing: the
// thread that ran before it is neither lost nor stopped, and a later
// start works.
TEST_F(capture, ARefusedThreadLeavesTheRunningOne) {
  connect();
  g.recording = true;
  record_voice();
  ASSERT_TRUE(wait_voice(5, 5));
  struct refusing_starts {
    std::function<std::thread(std::function<void()>)> real = capture_thread_starter();
    refusing_starts() {
      capture_thread_starter() = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      };
    }
    ~refusing_starts() { capture_thread_starter() = real; }
  };
  {
    refusing_starts refused;
    g.recording2 = true;
    record_voice2();
    record_voice();
  }
  server_.clear_packets();
  EXPECT_TRUE(wait_voice(5, 5));
  EXPECT_TRUE(voice_packets(6).empty());
  record_voice2();
  EXPECT_TRUE(wait_voice(6, 5));
  g.recording = false;
  g.recording2 = false;
  end_capture();
}

TEST_F(capture, WithoutAStreamNothingIsSentAndTheThreadStillEnds) {
  connect();
  Pa_CloseStream(voice.pstream);
  voice.pstream = nullptr;
  g.recording = true;
  record_voice();
  ASSERT_TRUE(wait_passes(5));
  g.recording = false;
  end_capture();
  EXPECT_TRUE(voice_packets_settled(5).empty());
}

TEST_F(capture, RestartTellsTheServerAndResumesVoiceOnly) {
  connect();
  struct restart_case {
    bool voice_on, community_on;
    std::vector<std::string> requests;
  };
  const restart_case cases[] = {
      {false, false, {}},
      {true, false, {"voiceoff", "voiceon"}},
      {false, true, {"voiceoff2"}},
      {true, true, {"voiceoff", "voiceoff2", "voiceon"}},
  };
  for (const auto& c : cases) {
    g.recording = c.voice_on;
    g.recording2 = c.community_on;
    if (c.voice_on) record_voice();
    const OpusEncoder* old_encoder = voice.opus_encoder;
    reinit_voicechat();
    EXPECT_EQ(requests_so_far(), c.requests);
    EXPECT_EQ(g.recording.load(), c.voice_on);
    EXPECT_FALSE(g.recording2);
    EXPECT_EQ(g.pa, voice.pa);
    EXPECT_NE(voice.pstream, nullptr);
    EXPECT_NE(voice.opus_encoder, old_encoder);
    server_.clear_packets();
    if (c.voice_on) {
      EXPECT_TRUE(wait_voice(5, 5)) << "voice goes on with the new stream";
    }
    g.recording = false;
    end_capture();
    server_.clear_packets();
  }
}

TEST_F(capture, RestartOnADeviceThatCannotOpen) {
  connect();
  g.inputdevice = 99;
  g.recording = true;
  record_voice();
  reinit_voicechat();
  EXPECT_EQ(requests_so_far(), (std::vector<std::string>{"voiceoff", "voiceon"}));
  EXPECT_EQ(voice.pstream, nullptr);  // closed, and not kept
  EXPECT_TRUE(g.recording);
  ASSERT_TRUE(wait_passes(5));
  EXPECT_TRUE(voice_packets_settled(5).empty());

  // Back on the microphone, at a stored rate the encoder refuses, taken as
  // by the first encoder of a run: 48000 is used.
  g.inputdevice = 0;
  g.samplerate = 44100;
  voice.samplerate = 0;
  reinit_voicechat();
  EXPECT_EQ(g.samplerate.load(), 48000);
  EXPECT_EQ(voice.samplerate, 48000);
  EXPECT_NE(voice.pstream, nullptr);
  EXPECT_TRUE(wait_voice(5, 5));
}

// The library started on a worker thread at load works as one started in
// place once waited for, also when a capture restart is the first to need it.
TEST_F(capture, LibraryStartedInTheBackgroundOpensTheMicrophone) {
  for (const bool restart_first : {false, true}) {
    SCOPED_TRACE(restart_first ? "restart first" : "wait first");
    if (voice.pstream) Pa_CloseStream(voice.pstream);
    voice.pstream = nullptr;
    g.pa.reset();
    voice.pa.reset();
    start_capture_library_in_background();
    if (restart_first) {
      reinit_voicechat();
    } else {
      wait_for_capture_library();
      ASSERT_NE(voice.pa, nullptr);
      const auto instance = voice.pa;
      wait_for_capture_library();  // nothing pending: nothing changes
      EXPECT_EQ(voice.pa, instance);
      open_microphone();
    }
    EXPECT_NE(voice.pa, nullptr);
    EXPECT_EQ(g.pa, voice.pa);
    EXPECT_NE(voice.pstream, nullptr);
  }
}

// A restart ends the capture library before it starts it again, so the
// library looks for the microphones afresh: one plugged in since the start
// is offered after the restart, and chosen it is the one heard.
TEST_F(capture, RestartFindsAMicrophonePluggedInSince) {
  connect();
  auto offered = [] {
    std::vector<std::string> names;
    for (const auto& device : input_devices()) names.push_back(device.second);
    return names;
  };
  auto index_of = [](const std::string& name) {
    for (const auto& [index, device] : input_devices())
      if (device == name) return index;
    return -1;
  };
  constexpr const char* second = "kalvorasecondmic";
  ASSERT_EQ(index_of(second), -1);
  EXPECT_GT(decoded_level(talk(false, 10)), 1000) << "the first microphone plays a tone";
  server_.clear_packets();

  // The new one is silent.
  testsupport::temp_dir dir{"kalvora-mic"};
  const std::vector<short> silence(48000 * 60, 0);
  std::ofstream(dir / "second.raw", std::ios::binary)
      .write(reinterpret_cast<const char*>(silence.data()), static_cast<std::streamsize>(silence.size() * 2));
  testsupport::write_file(dir / "second.conf", std::string("pcm.") + second +
                                                   " {\n  type file\n  slave.pcm \"kalvoranull\"\n  file \"/dev/null\"\n"
                                                   "  infile \"" + (dir / "second.raw").string() +
                                                   "\"\n  format \"raw\"\n}\n");
  // Plugged in: the microphone's setting stays with the process (the
  // fixture's microphone takes it away at the end).
  const std::string before = std::getenv("ALSA_CONFIG_PATH");
  setenv("ALSA_CONFIG_PATH", (before + ":" + (dir / "second.conf").string()).c_str(), 1);
  reinit_voicechat();
  const std::vector<std::string> now = offered();
  ASSERT_NE(std::find(now.begin(), now.end(), second), now.end()) << "still the devices of the first start";

  g.inputdevice = index_of(second);
  reinit_voicechat();
  ASSERT_NE(voice.pstream, nullptr);
  const auto heard = talk(false, 10);
  ASSERT_GE(heard.size(), 10u);
  // The encoder may still hold a few milliseconds of the first one's tone.
  EXPECT_LT(decoded_level({heard.begin() + 3, heard.end()}), 100) << "the new microphone is silent";
}

// The settings menu says the microphone chosen by its device's name, also
// one that cannot record (a player may have chosen a speaker's index); an
// index beyond the devices is said as its number.
TEST_F(capture, TheMicrophoneSettingSaysTheDevicesName) {
  testsupport::temp_dir dir{"kalvora-speaker"};
  constexpr const char* speaker = "kalvoraplayonly";
  testsupport::write_file(dir / "speaker.conf", std::string("pcm.") + speaker + " {\n  type asym\n  playback.pcm \"kalvoranull\"\n}\n");
  const std::string before = std::getenv("ALSA_CONFIG_PATH");
  setenv("ALSA_CONFIG_PATH", (before + ":" + (dir / "speaker.conf").string()).c_str(), 1);
  reinit_voicechat();
  int speaker_index = -1;
  for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i)
    if (const PaDeviceInfo* info = Pa_GetDeviceInfo(i); info && info->name == std::string(speaker)) speaker_index = i;
  ASSERT_GE(speaker_index, 0) << "the capture library does not list the speaker";
  ASSERT_EQ(Pa_GetDeviceInfo(speaker_index)->maxInputChannels, 0);
  const int beyond = Pa_GetDeviceCount() + 3;
  const setting_entry* microphone = find_setting("inputdevice");
  ASSERT_NE(microphone, nullptr);
  struct row {
    int index;
    std::string says;
  };
  for (const row& r : {row{speaker_index, std::string("Microphone: ") + speaker},
                       row{beyond, "Microphone: " + std::to_string(beyond)}}) {
    g.inputdevice = r.index;
    EXPECT_EQ(setting_text(*microphone), r.says);
  }
}

// Right steps the microphone setting through the machine's recording
// devices, from the default one: the test's microphone is among them.
TEST_F(capture, TheMicrophoneSettingOffersTheMachinesMicrophones) {
  const setting_entry* microphone = find_setting("inputdevice");
  ASSERT_NE(microphone, nullptr);
  g.inputdevice = 0;
  std::vector<std::string> offered{setting_text(*microphone)};
  // Far more steps than any machine has devices: the list ends.
  for (int step = 0; step < 1000 && change_setting(*microphone, 1); ++step) offered.push_back(setting_text(*microphone));
  const bool found = std::find(offered.begin(), offered.end(), "Microphone: kalvoramic") != offered.end();
  EXPECT_TRUE(found) << "offered: " << testing::PrintToString(offered);
}
