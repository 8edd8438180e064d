// Voice frames from the server routed to the speaker's queue of the right
// stream, whatever bytes the packet holds.
#include <gtest/gtest.h>

#include <mutex>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/world/player.h"
#include "game/voice/reception.h"
#include "globals/globals.h"
#include "tests/voice/voice_fixture.h"

using voicetest::queued;
using voicetest::queued2;

namespace {

class reception : public ::testing::Test {
 protected:
  reception() {
    reset_globals();  // each test starts from the start values
    build_globals();
    g.players.clear();
    g.voicechat = 1;
    g.voicechat2 = 1;
    for (const char* name : {"ann", "bob", "", "zoë"})
      g.players.push_back(std::make_shared<player>(0, 0, 0, "main", name, 48000));
  }
  ~reception() override { g.players.clear(); }
  player& named(const std::string& name) {
    for (auto& p : g.players)
      if (p->name == name) return *p;
    throw std::logic_error(name);
  }
};

}  // namespace

TEST_F(reception, FramesReachTheSpeakersQueue) {
  struct routed {
    std::string frame;
    std::string speaker;  // "-": nobody's queue grows
    std::string packet;
  };
  const std::string binary("\x00\xff \x20\x7f", 5);
  const routed cases[] = {
      {"ann \x01\x02", "ann", "\x01\x02"},
      {"bob " + binary, "bob", binary},        // blanks and zeros inside stay
      {"ann  x", "ann", " x"},                 // a packet that starts with a blank
      {"bob bob x", "bob", "bob x"},           // the name repeated inside the packet
      {"ann ", "ann", ""},                     // an empty packet
      {" packet", "", "packet"},               // a leading blank: the empty name
      {"bob", "bob", "bob"},                   // no blank: all name, and all packet
      {"zo\xc3\xab \x05", "zoë", "\x05"},      // UTF-8 name
      {"carl \x01", "-", ""},                  // nobody of that name
      {"zo\xeb \x05", "-", ""},                // not UTF-8: nobody can have it
  };
  for (const routed& c : cases) {
    std::vector<std::vector<std::string>> before;
    for (auto& p : g.players) before.push_back(queued(*p));
    g.vcdata = c.frame;
    play_for_voicechat();
    EXPECT_FALSE(g.vcdata.has_value());
    for (std::size_t i = 0; i < g.players.size(); ++i) {
      auto expected = before[i];
      if (g.players[i]->name == c.speaker) expected.push_back(c.packet);
      EXPECT_EQ(queued(*g.players[i]), expected) << "frame " << c.frame << ", player " << i;
      EXPECT_TRUE(queued2(*g.players[i]).empty());
    }
  }
}

// A packet larger than any Opus packet is dropped on either stream; the
// largest possible one still reaches the queue. That one holds 120 ms as
// 48 frames of 2.5 ms, each of the largest 1275 bytes, behind its table of
// contents and frame count bytes and a two-byte length for each of the
// first 47 frames: 61,296 bytes. The bound is written out here, not read
// from the code, so a bound off by any amount fails.
TEST_F(reception, OversizedPacketsAreDropped) {
  struct sized {
    std::size_t bytes;
    bool queued;
  };
  const sized cases[] = {{1275, true},  // one 20 ms frame at the highest rate
                         {61'296, true},
                         {61'297, false},
                         {8u << 20, false}};
  for (const sized& c : cases) {
    SCOPED_TRACE(c.bytes);
    {
      // The playback thread reads the queues under their locks.
      std::scoped_lock lock(g.players[0]->voice_lock, g.players[0]->voice_lock2);
      g.players[0]->audio_buffer.clear();
      g.players[0]->audio_buffer2.clear();
    }
    g.vcdata = "ann " + std::string(c.bytes, 'v');
    g.vcdata2 = "ann " + std::string(c.bytes, 'w');
    play_for_voicechat();
    play_for_voicechat2();
    EXPECT_FALSE(g.vcdata || g.vcdata2);
    EXPECT_EQ(queued(named("ann")).size(), c.queued ? 1u : 0u);
    EXPECT_EQ(queued2(named("ann")).size(), c.queued ? 1u : 0u);
  }
}

TEST_F(reception, StreamsStayApartAndReceptionCanBeOff) {
  g.vcdata2 = "ann \x09";
  play_for_voicechat();  // channel 5's router leaves channel 6's slot alone
  EXPECT_TRUE(g.vcdata2.has_value());
  play_for_voicechat2();
  EXPECT_FALSE(g.vcdata2.has_value());
  EXPECT_EQ(queued2(named("ann")), std::vector<std::string>{"\x09"});
  EXPECT_TRUE(queued(named("ann")).empty());

  // Switched off: the frame is dropped for good, not kept for later.
  g.voicechat = 0;
  g.vcdata = "ann \x01";
  play_for_voicechat();
  EXPECT_FALSE(g.vcdata.has_value());
  g.voicechat = 1;
  play_for_voicechat();
  EXPECT_TRUE(queued(named("ann")).empty());

  g.voicechat2 = 0;
  g.vcdata2 = "ann \x02";
  play_for_voicechat2();
  EXPECT_FALSE(g.vcdata2.has_value());
  EXPECT_EQ(queued2(named("ann")).size(), 1u);

  // In order of arrival.
  for (char c : std::string("abc")) {
    g.vcdata = std::string("bob ") + c;
    play_for_voicechat();
  }
  EXPECT_EQ(queued(named("bob")), (std::vector<std::string>{"a", "b", "c"}));
}
