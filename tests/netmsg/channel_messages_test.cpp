// Chat lines, misc texts and positional sounds, through the real dispatch
// and the real sound pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/sound/theta.h"
#include "engine/util/buffer.h"
#include "game/startup/startup_buffers.h"
#include "globals/globals.h"
#include "tests/netmsg/server_message_fixture.h"

using chat_and_sounds = server_messages;

TEST_F(chat_and_sounds, ChatLinePlaysItsSoundThenFilesTheTextAsSent) {
  struct row {
    std::string message;
    std::vector<std::string> sounds;
    std::vector<std::string> chats;
  };
  const std::vector<row> rows = {
      {"chat anna: hello all", {"chat.ogg"}, {"anna: hello all"}},
      // Blanks inside the text stay as they came.
      {"pm bob:  two  blanks ", {"pm.ogg"}, {"bob:  two  blanks "}},
      // A sound name alone is no chat line.
      {"chat", {}, {}},
      // A sound the pack does not hold is skipped; the text still arrives.
      {"../../etc/passwd text", {}, {"text"}},
      {"ünïcode ça va", {}, {"ça va"}},
  };
  for (const row& r : rows) {
    g.p.destroy_all();
    g.buffers[1].items.clear();
    receive(1, r.message);
    EXPECT_EQ(sounds(), r.sounds) << r.message;
    EXPECT_EQ(buffer("General_Chats"), r.chats) << r.message;
  }
}

TEST_F(chat_and_sounds, MiscTextGoesWholeToItsBuffer) {
  receive(2, "The match starts in 10 seconds.");
  receive(2, "");
  EXPECT_EQ(buffer("misc"), (std::vector<std::string>{"The match starts in 10 seconds.", ""}));
  EXPECT_TRUE(sounds().empty());
}

// Each keyword files its text, without the keyword, in its own buffer and
// in "all", and the text is spoken as any other buffer item is.
TEST_F(chat_and_sounds, BufferMessagesLandInTheirNamedBuffers) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"friend", "friend messages"},
      {"killn", "death and kill notifications"},
      {"mapmessage", "map messages"},
      {"groupmessage", "group messages"},
      {"groupnotification", "group notifications"},
      {"communitymessage", "community messages"},
      {"communitynotification", "community notifications"},
      {"nearinfo", "near notifications"},
      {"matchmessage", "match messages"},
      {"teammessage", "team messages"},
      {"adminmessage", "admin messages"},
  };
  const buffer_outputs before = buffer_hooks();
  install_buffer_hooks();  // the client's own: buffer items are spoken
  for (const auto& [keyword, name] : rows) {
    const std::string text = "from " + keyword + ":  a line for " + name;
    speech_.clear();
    command(keyword + " " + text);
    EXPECT_EQ(buffer(name), std::vector<std::string>{text}) << keyword;
    ASSERT_FALSE(buffer("all").empty()) << keyword;
    EXPECT_EQ(buffer("all").back(), text) << keyword;
    EXPECT_TRUE(speech_.wait_for(text)) << keyword;
  }
  EXPECT_EQ(buffer("all").size(), rows.size());
  buffer_hooks() = before;
}

TEST_F(chat_and_sounds, PositionalSoundOnTheOwnMap) {
  g.mapname = "main";
  g.me = {10.5, 20, 0};
  g.facing = 90;
  struct row {
    std::string message;
    std::string file;  // "" when nothing plays
    double x, y, z;
    bool distant;
    float pitch;
  };
  const std::vector<row> rows = {
      {"shot 12 20 0 main 100", "shot.ogg", 12, 20, 0, false, 100},
      // A half goes to the even neighbour.
      {"shot 1.5 -3 0 main 100", "shot.ogg", 2, -3, 0, false, 100},
      {"shot 2.5 3.5 -2.5 main 100", "shot.ogg", 2, 4, -2, false, 100},
      {"shot 0.4999 7.51 1 main 70", "shot.ogg", 0, 8, 1, false, 70},
      {"shot 3 3 3 main +130", "shot.ogg", 3, 3, 3, false, 130},
      // The marker words carry a sound far, wherever they stand in the name.
      {"bigexplode 5 5 0 main 100", "bigexplode.ogg", 5, 5, 0, true, 100},
      {"zombiegrowl 5 5 0 main 100", "zombiegrowl.ogg", 5, 5, 0, true, 100},
      {"fall 5 5 0 main 100", "fall.ogg", 5, 5, 0, true, 100},
      // Dropped without a word: wrong field count, another map (letter
      // case counts), a coordinate the sound-number test refuses.
      {"shot 1 2 3 main", "", 0, 0, 0, false, 0},
      {"shot 1 2 3 main 100 extra", "", 0, 0, 0, false, 0},
      {"shot 1 2 3 Main 100", "", 0, 0, 0, false, 0},
      {"shot 1 2 3 lobby 100", "", 0, 0, 0, false, 0},
      {"shot 1e5 2 3 main 100", "", 0, 0, 0, false, 0},
      {"shot +4 2 3 main 100", "", 0, 0, 0, false, 0},
      {"shot 1 north 3 main 100", "", 0, 0, 0, false, 0},
      {"shot 1 2 - main 100", "", 0, 0, 0, false, 0},
      {"nosuchsound 1 2 3 main 100", "", 0, 0, 0, false, 0},
  };
  for (const row& r : rows) {
    g.p.destroy_all();
    receive(3, r.message);
    if (r.file.empty()) {
      EXPECT_TRUE(sounds().empty()) << r.message;
      continue;
    }
    ASSERT_EQ(sounds(), std::vector<std::string>{r.file}) << r.message;
    const pool_item item = g.p.items.front();
    EXPECT_TRUE(item->placed_3d) << r.message;
    EXPECT_FALSE(item->looping) << r.message;
    EXPECT_EQ(item->distant, r.distant) << r.message;
    EXPECT_DOUBLE_EQ(item->x, r.x) << r.message;
    EXPECT_DOUBLE_EQ(item->y, r.y) << r.message;
    EXPECT_DOUBLE_EQ(item->z, r.z) << r.message;
    EXPECT_FLOAT_EQ(float(item->handle->pitch), r.pitch) << r.message;
    EXPECT_FLOAT_EQ(item->start_pitch, r.pitch) << r.message;
  }
}

// Fields that pass the sound-number test but are no numbers, and a pitch
// that is no whole number, drop the message before anything plays; one
// line on stderr each, and the next message plays.
TEST_F(chat_and_sounds, PositionalSoundThatDoesNotConvertChangesNothing) {
  g.mapname = "main";
  testing::internal::CaptureStderr();
  for (const char* message : {"shot 1-2 0 0 main 100", "shot 1..2 0 0 main 100", "shot --7 0 0 main 100",
                              "shot 1 2 3 main 7.5", "shot 1 2 3 main loud", "shot 1 2 3 main ",
                              "shot 1 2 3 main 99999999999999999999999"}) {
    receive(3, message);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 7) << err;
  receive(3, "shot 1 2 3 main 100");
  EXPECT_EQ(sounds(), std::vector<std::string>{"shot.ogg"});
}

// A burst of positional sounds far beyond what anyone can tell apart keeps
// the game's pool within its bound: the newest play, the oldest (all at
// one place) gave way, and a loop of the world plays on untouched.
TEST_F(chat_and_sounds, ABurstOfPositionalSoundsKeepsTheNewestWithinTheBound) {
  g.mapname = "main";
  g.me = {10, 20, 0};
  const std::size_t bound = g.p.max_one_shots_3d;
  ASSERT_GT(bound, 0u);
  auto loop = g.p.play_3d("birds.ogg", g.me.x, g.me.y, g.me.z, 500, 500, 0, 0, true);
  std::vector<pool_item> shots;
  for (std::size_t i = 0; i < 3 * bound; ++i) {
    receive(3, "shot 12 20 0 main 100");
    shots.push_back(newest("shot.ogg"));
  }
  EXPECT_EQ(sounds().size(), bound + 1);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    if (i < shots.size() - bound)
      EXPECT_TRUE(shots[i]->destroyed) << i;
    else
      EXPECT_TRUE(g.p.sound_is_playing(shots[i])) << i;
  }
  EXPECT_TRUE(g.p.sound_is_playing(loop));
}
