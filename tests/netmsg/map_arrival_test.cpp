// A map read off the frame, through the real network pump: what arrives
// after it waits for it, and a match that ends while it is read drops it.
#include <gtest/gtest.h>

#include <chrono>

#include "game/netmsg/map_loading.h"
#include "game/netmsg/netloop.h"
#include "game/startup/match_reset.h"
#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/netmsg/server_message_fixture.h"

using map_arrival = server_messages;

// The edit comes right behind the map: it must be made on the new map, and
// the line after both is applied only then.
TEST_F(map_arrival, WhatComesAfterAMapWaitsForIt) {
  load_map("platform:0:10:0:10:0:0:grass\n");
  server_.send(0, "mapdata platform:0:10:0:10:0:0:wood\nzone:0:10:0:10:0:0:hall");
  server_.send(4, "updatezone{}[]0{}[]10{}[]0{}[]10{}[]0{}[]0{}[]hall{}[]0{}[]10{}[]0{}[]10{}[]0{}[]0{}[]porch");
  server_.send(0, "after the map");
  ASSERT_TRUE(pump_until([this] { return !speech_.lines().empty() && speech_.lines().back() == "after the map"; }));
  EXPECT_EQ(get_tile_at(5, 5, 0), "wood");
  EXPECT_EQ(get_zone_at(5, 5, 0), "porch");
}

// A map still being read when the match ends (the connection lost, say)
// never becomes the map of the next one.
TEST_F(map_arrival, AMapBeingReadWhenTheMatchEndsIsDropped) {
  server_.send(0, "mapdata platform:0:10:0:10:0:0:wood");
  ASSERT_TRUE(pump_until([] { return map_load_pending(); }));
  reset(false);
  EXPECT_FALSE(map_load_pending());
  server_.send(0, "the next match");
  ASSERT_TRUE(pump_until([this] { return !speech_.lines().empty(); }));
  EXPECT_EQ(get_tile_at(5, 5, 0), "");
}

// A message handed to the pump to apply (as the login hands it the map it
// took) while a map is still being read is applied once that map is in
// place, on it, not dropped.
TEST_F(map_arrival, AMessageHandedInWhileAMapIsReadIsAppliedOnIt) {
  load_map("platform:0:10:0:10:0:0:grass\n");
  server_.send(0, "mapdata platform:0:10:0:10:0:0:wood\nzone:0:10:0:10:0:0:hall");
  ASSERT_TRUE(pump_until([] { return map_load_pending(); }));
  receive(4, "updatezone{}[]0{}[]10{}[]0{}[]10{}[]0{}[]0{}[]hall{}[]0{}[]10{}[]0{}[]10{}[]0{}[]0{}[]porch");
  EXPECT_FALSE(map_load_pending());
  EXPECT_EQ(get_tile_at(5, 5, 0), "wood");
  EXPECT_EQ(get_zone_at(5, 5, 0), "porch");
}
