// The list of other players: arrivals, departures, moves.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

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
