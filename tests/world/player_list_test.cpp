// The list of other players: arrivals, departures, moves.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/world/player_list.h"

TEST(PlayerList, ArrivalsAndDepartures) {
  player_list players;
  spawn_player(players, 1, 2, 0, "main", "anna", 48000);
  spawn_player(players, 3, 4, 1, "lobby", "ben", 16000);
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players.back()->name, "ben");  // the newest is last
  EXPECT_EQ(players.back()->samplerate, 16000);
  EXPECT_EQ(players.back()->map, "lobby");
  EXPECT_EQ(get_player_index(players, "anna"), 0);
  EXPECT_EQ(get_player_index(players, "ben"), 1);
  EXPECT_EQ(get_player_index(players, "carl"), -1);
  EXPECT_EQ(get_player_index(players, ""), -1);

  // The same name arriving again replaces the old record, at the end.
  auto old_anna = players[0];
  spawn_player(players, 9, 9, 0, "main", "anna", 48000);
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players.back()->x, 9);
  EXPECT_TRUE(old_anna->voice_stop);

  // A sample rate Opus cannot take is refused and nothing changes.
  EXPECT_THROW(spawn_player(players, 0, 0, 0, "main", "dora", 44100), std::invalid_argument);
  EXPECT_THROW(spawn_player(players, 0, 0, 0, "main", "dora", 0), std::invalid_argument);
  EXPECT_EQ(players.size(), 2u);

  EXPECT_EQ(remove_player(players, "nobody"), nullptr);
  auto gone = remove_player(players, "ben");
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(players.size(), 1u);
  EXPECT_EQ(get_player_index(players, "anna"), 0);
}

TEST(PlayerList, RemovingStopsVoiceFirst) {
  player_list players;
  auto p = spawn_player(players, 0, 0, 0, "main", "anna", 48000);
  EXPECT_FALSE(p->voice_stop);
  remove_player(players, "anna");
  EXPECT_TRUE(p->voice_stop);
}

TEST(PlayerList, Moves) {
  player_list players;
  spawn_player(players, 1, 1, 0, "main", "anna", 48000);
  EXPECT_NE(update_player_coordinates(players, "main", 2, 1, 0, "anna", 90), nullptr);
  EXPECT_EQ(players[0]->x, 2);
  EXPECT_EQ(players[0]->facing, 90);
  // Turning on the spot is no move (no footstep), but the facing is kept.
  EXPECT_EQ(update_player_coordinates(players, "main", 2, 1, 0, "anna", 180), nullptr);
  EXPECT_EQ(players[0]->facing, 180);
  EXPECT_NE(update_player_coordinates(players, "arena", 2, 1, 0, "anna", 180), nullptr);
  EXPECT_EQ(players[0]->map, "arena");
  EXPECT_EQ(update_player_coordinates(players, "main", 5, 5, 5, "nobody", 0), nullptr);
}

namespace {

std::vector<std::string> names_of(const player_list& players) {
  std::vector<std::string> names;
  for (const auto& p : players) names.push_back(p ? p->name : "(none)");
  return names;
}

// Every listed name is found where it stands, and `absent` ones nowhere.
void expect_found_in_place(const player_list& players, const std::vector<std::string>& absent = {}) {
  for (std::size_t i = 0; i < players.size(); ++i) {
    if (!players[i]) continue;
    EXPECT_EQ(get_player_index(players, players[i]->name), static_cast<int>(i)) << players[i]->name;
  }
  for (const auto& name : absent) EXPECT_EQ(get_player_index(players, name), -1) << name;
}

player_list spawned(const std::vector<std::string>& names) {
  player_list players;
  for (const auto& name : names) spawn_player(players, 0, 0, 0, "main", name, 48000);
  return players;
}

}  // namespace

// Departures from the front, the middle and the end keep the order of
// arrival, and every one left is found at its new place.
TEST(PlayerList, DeparturesKeepTheOrderAndTheLookups) {
  struct departures {
    std::vector<std::string> leave;
    std::vector<std::string> left;
  };
  const std::vector<departures> cases = {
      {{"a"}, {"b", "c", "d", "e"}},
      {{"c"}, {"a", "b", "d", "e"}},
      {{"e"}, {"a", "b", "c", "d"}},
      {{"b", "d"}, {"a", "c", "e"}},
      {{"a", "b", "c"}, {"d", "e"}},
      {{"e", "d", "c", "b", "a"}, {}},
      {{"c", "c", "x"}, {"a", "b", "d", "e"}},  // twice, and one never listed
  };
  for (const auto& c : cases) {
    player_list players = spawned({"a", "b", "c", "d", "e"});
    for (const auto& name : c.leave) remove_player(players, name);
    EXPECT_EQ(names_of(players), c.left);
    expect_found_in_place(players, c.leave);
  }
}

// However often a name arrives, left and came back, it is listed once, at
// the end, with its newest record; the others keep their places.
TEST(PlayerList, ANameArrivingAgainIsListedOnce) {
  player_list players = spawned({"a", "b", "c"});
  spawn_player(players, 1, 0, 0, "main", "a", 48000);
  spawn_player(players, 2, 0, 0, "main", "b", 48000);
  remove_player(players, "c");
  spawn_player(players, 3, 0, 0, "main", "c", 48000);
  spawn_player(players, 4, 0, 0, "main", "a", 48000);
  EXPECT_EQ(names_of(players), (std::vector<std::string>{"b", "c", "a"}));
  expect_found_in_place(players);
  EXPECT_EQ(players[static_cast<std::size_t>(get_player_index(players, "a"))]->x, 4);
}

// A crowd that left and arrives again, as a server sends it after a
// reconnection: each one found once, at its place; a name of the first
// crowd only is not found.
TEST(PlayerList, ACrowdArrivingAgainAfterLeaving) {
  player_list players;
  const auto name = [](int i) { return "p" + std::to_string(i); };
  for (int i = 0; i < 1000; ++i) spawn_player(players, 0, 0, 0, "main", name(i), 48000);
  for (int i = 0; i < 1000; ++i) remove_player(players, name(i));
  ASSERT_TRUE(players.empty());
  for (int i = 0; i < 1000; i += 2) spawn_player(players, 0, 0, 0, "main", name(i), 48000);
  ASSERT_EQ(players.size(), 500u);
  for (int i = 0; i < 1000; ++i)
    EXPECT_EQ(get_player_index(players, name(i)), i % 2 == 0 ? i / 2 : -1) << name(i);
}

// A list emptied, assigned or copied answers for what it holds now, and a
// copy goes its own way.
TEST(PlayerList, AListClearedAssignedOrCopied) {
  player_list players = spawned({"a", "b", "c"});
  players.clear();
  expect_found_in_place(players, {"a", "b", "c"});
  spawn_player(players, 0, 0, 0, "main", "c", 48000);
  EXPECT_EQ(get_player_index(players, "c"), 0);

  players = {std::make_shared<player>(0, 0, 0, "main", "d", 48000), nullptr,
             std::make_shared<player>(0, 0, 0, "main", "e", 48000)};
  expect_found_in_place(players, {"c"});
  EXPECT_EQ(get_player_index(players, "e"), 2);

  player_list copy = players;
  remove_player(players, "d");
  spawn_player(copy, 0, 0, 0, "main", "f", 48000);
  EXPECT_EQ(names_of(players), (std::vector<std::string>{"(none)", "e"}));
  EXPECT_EQ(names_of(copy), (std::vector<std::string>{"d", "(none)", "e", "f"}));
  expect_found_in_place(players, {"d", "f"});
  expect_found_in_place(copy);
}

// Two threads, each changing and reading a list of its own with the same
// names at different places, never see the other's.
TEST(PlayerList, ListsOfTwoThreadsAreApart) {
  const auto work = [](bool reversed, std::atomic<int>& wrong) {
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) names.push_back("p" + std::to_string(reversed ? 199 - i : i));
    for (int round = 0; round < 20; ++round) {
      player_list players = spawned(names);
      for (int i = 0; i < 200; i += 3) remove_player(players, names[static_cast<std::size_t>(i)]);
      for (std::size_t i = 0; i < players.size(); ++i)
        if (get_player_index(players, players[i]->name) != static_cast<int>(i)) ++wrong;
      if (get_player_index(players, names[0]) != -1) ++wrong;
    }
  };
  std::atomic<int> wrong{0};
  std::thread other(work, true, std::ref(wrong));
  work(false, wrong);
  other.join();
  EXPECT_EQ(wrong, 0);
}

// At the bound a departure makes room again: the newcomer is listed and
// found, the one who left is not.
TEST(PlayerList, TheBoundAfterADeparture) {
  player_list players;
  for (std::size_t i = 0; i < max_players; ++i)
    spawn_player(players, 0, 0, 0, "main", "p" + std::to_string(i), 48000);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(spawn_player(players, 0, 0, 0, "main", "late", 48000), nullptr);
  ::testing::internal::GetCapturedStderr();
  remove_player(players, "p17");
  ASSERT_NE(spawn_player(players, 0, 0, 0, "main", "late", 48000), nullptr);
  EXPECT_EQ(players.size(), max_players);
  EXPECT_EQ(get_player_index(players, "late"), static_cast<int>(max_players) - 1);
  EXPECT_EQ(get_player_index(players, "p17"), -1);
  EXPECT_EQ(get_player_index(players, "p18"), 17);
}
