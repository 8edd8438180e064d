// A map that the server sends before the login is answered is loaded.
#include <gtest/gtest.h>

#include "game/netmsg/netloop.h"
#include "game/world/map_access.h"
#include "globals/globals.h"
#include "net/login.h"
#include "tests/login/login_fixture.h"

using namespace logintest;
using testsupport::received_packet;
using testsupport::scripted_server;

TEST(LoginMap, MapDataBeforeLoggedInIsLoaded) {
  login_env env;
  g.netloop = [](bool events, bool request) { netloop(events, request); };
  env.server.on_receive([](scripted_server& s, const received_packet& p) {
    if (p.channel == 0 && p.data.rfind("login ", 0) == 0) {
      // A map text holding the word "banned" is no refusal.
      s.send(0, "mapdata platform:0:10:0:10:0:0:grass\nzone:0:10:0:10:0:0:banned area");
      s.send(0, "loggedin");
    }
  });
  net::login();
  EXPECT_EQ(env.games, 1);
  EXPECT_EQ(get_tile_at(5, 5, 0), "grass");
  EXPECT_EQ(get_zone_at(5, 5, 0), "banned area");
  g.netloop = nullptr;
}
