// The real program while a map of the largest size arrives: the keys are
// answered all along, on the map the player stands on, and what the server
// sent after the map (an edit, a line) takes effect on the new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/client_session.h"
#include "tests/support/largest_map.h"

namespace {

using e2e::client_session;
using e2e::match_limit;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST_F(client_session, keys_are_answered_while_the_largest_map_arrives) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  limit = match_limit;
  testsupport::scripted_server& game = server.game();
  game.send(0, "mapname yard");
  game.send(0, "mapdata platform:0:30:0:30:0:0:grass\nzone:0:30:0:30:0:5:old yard");
  game.send(0, "play_s welcome.ogg");
  game.send(0, "Scripted: the old yard is ready.");
  ASSERT_TRUE(spoken("Scripted: the old yard is ready."));

  // Z says the area the player stands in. Each press waits for its answer;
  // the time from press to answer is what a player feels. The window keeps
  // the keyboard: the presses skip finding and focusing it, which would
  // take longer than the answer.
  std::size_t heard_lines = said_so_far();
  auto ask_area = [&](std::string& answer) -> testing::AssertionResult {
    const auto pressed = steady_clock::now();
    if (!e2e::press_key(display.name(), "z")) return testing::AssertionFailure() << "xdotool could not press z";
    const auto end = pressed + limit;
    while (steady_clock::now() < end) {
      const std::vector<std::string> said = speech.lines();
      for (std::size_t i = heard_lines; i < said.size(); ++i) {
        if (said[i].starts_with("Current area: ")) {
          heard_lines = i + 1;
          answer = said[i];
          return testing::AssertionSuccess();
        }
      }
      std::this_thread::sleep_for(milliseconds(2));
    }
    return testing::AssertionFailure() << "Z was never answered";
  };
  auto latency_of = [&](std::string& answer, milliseconds& took) -> testing::AssertionResult {
    const auto pressed = steady_clock::now();
    auto result = ask_area(answer);
    took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - pressed);
    return result;
  };

  // The answer's usual time, in this run, with no map arriving.
  ASSERT_TRUE(press_until_answered("z", "Current area: old yard"));
  heard_lines = said_so_far();
  milliseconds usual{0};
  for (int i = 0; i < 15; ++i) {
    std::string answer;
    milliseconds took{0};
    ASSERT_TRUE(latency_of(answer, took));
    EXPECT_EQ(answer, "Current area: old yard");
    usual = std::max(usual, took);
  }

  // The largest map, and after it an edit and a line that must meet it:
  // the edit renames the new map's yard, which the old map does not have.
  const auto sent = steady_clock::now();
  game.send(0, "mapdata " + testsupport::largest_map("zone:0:30:0:30:0:5:new yard\n"));
  game.send(4, "updatezone{}[]0{}[]30{}[]0{}[]30{}[]0{}[]5{}[]new yard{}[]0{}[]30{}[]0{}[]30{}[]0{}[]5{}[]edited yard");
  game.send(0, "Scripted: after the map.");
  std::vector<std::string> answers;
  milliseconds longest{0};
  // Reading the largest map is the slowest thing a match does: well under
  // a second in the normal build, some ten times that under AddressSanitizer.
  const milliseconds map_limit = 2 * match_limit;
  while (answers.empty() || answers.back() != "Current area: edited yard") {
    ASSERT_LT(steady_clock::now() - sent, map_limit) << "the new map and the edit after it never came into effect";
    std::string answer;
    milliseconds took{0};
    ASSERT_TRUE(latency_of(answer, took));
    answers.push_back(answer);
    longest = std::max(longest, took);
  }
  const auto arrived = std::chrono::duration_cast<milliseconds>(steady_clock::now() - sent);
  std::cout << "Z answered within " << usual.count() << " ms with no map arriving, within " << longest.count()
            << " ms while the map took " << arrived.count() << " ms to come into effect (" << answers.size()
            << " answers)\n";

  // The edit sent after the map was made on it, not lost with the old one,
  // and the line after it waited too: no answer after it is the old yard's.
  ASSERT_TRUE(spoken("Scripted: after the map."));
  const std::vector<std::string> said = speech.lines();
  const auto after = std::find(said.begin(), said.end(), "Scripted: after the map.");
  EXPECT_EQ(std::find(after, said.end(), "Current area: old yard"), said.end());
  // A frame held by the map would leave one answer waiting as long as the
  // reading takes: many times the usual, and most of the time the map took
  // to come into effect (the rest is its transfer). Here none waits longer
  // than five times the usual or a quarter of the map's time, whichever is
  // longer (a sanitizer's slow copies of the map's text while it is
  // received make the usual alone too tight a measure).
  EXPECT_LE(longest, std::max(5 * usual, arrived / 4));
}

}  // namespace
