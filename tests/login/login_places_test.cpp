// The places and facings the server gives before "loggedin", at any size:
// a place beyond the map is dropped, a facing is brought into 0..359, as
// the match's own messages have them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "globals/globals.h"
#include "net/login.h"
#include "tests/login/login_fixture.h"

using namespace logintest;

TEST(Login, PreGamePlacesBeyondTheMapAreDroppedAndFacingsTurnedIntoTheCircle) {
  struct row {
    const char* what;
    std::vector<std::string> messages;
    double x, y, z;
    int facing;
  };
  const std::vector<row> rows = {
      {"far beyond the map", {"x 12", "y 5", "z 1", "facing 90", "x 1e308", "y -1000001", "z inf", "facing 2147483647"},
       12, 5, 1, 127},
      {"at the map's edge", {"x 1000000", "y -1000000", "z nan", "facing -90"}, 1000000, -1000000, 0, 270},
      {"past what a facing holds", {"facing 725", "facing 2147483648", "facing -2147483649"}, 0, 0, 0, 5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    login_env env;
    std::vector<std::string> replies = r.messages;
    replies.push_back("loggedin");
    answer_login(env.server, replies);
    net::login();
    EXPECT_EQ(env.games, 1);
    EXPECT_DOUBLE_EQ(g.me.x, r.x);
    EXPECT_DOUBLE_EQ(g.me.y, r.y);
    EXPECT_DOUBLE_EQ(g.me.z, r.z);
    EXPECT_EQ(g.facing, r.facing);
  }
}
