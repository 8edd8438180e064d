#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/util/security.h"
#include "game/startup/motd.h"
#include "globals/globals.h"
#include "tests/startup/startup_fixture.h"
#include "tests/support/http_server.h"

namespace {

class motd_test : public startup_test {
 protected:
  motd_test() {
    setenv("KALVORA_WEB", web_.base_url().c_str(), 1);
    g.writeprefs = [this] { ++saves_; };
    std::filesystem::create_directories(settings_folder());
  }
  ~motd_test() override { unsetenv("KALVORA_WEB"); }

  // Runs one start's message step; true when the message was shown.
  bool start_shows(const std::string& message) {
    speech_.clear();
    const int saves_before = saves_;
    getmotd();
    const auto spoken = speech_.lines();
    const bool shown = std::find(spoken.begin(), spoken.end(), message) != spoken.end();
    EXPECT_EQ(saves_ - saves_before, shown ? 1 : 0);
    return shown;
  }
  std::filesystem::path hash_file() const { return settings_folder() / "motdhash.dat"; }

  testsupport::http_server web_;
  int saves_ = 0;
};

const char* const path = "/kalvora/web_message.txt";

}  // namespace

TEST_F(motd_test, shown_only_when_its_text_changed) {
  web_.serve(path, "Server maintenance on Friday.");
  EXPECT_TRUE(start_shows("Server maintenance on Friday."));
  EXPECT_EQ(testsupport::read_file(hash_file()), string_hash("Server maintenance on Friday.", 2, false));
  EXPECT_EQ(g.motdhash, string_hash("Server maintenance on Friday.", 2, false));

  EXPECT_FALSE(start_shows("Server maintenance on Friday."));
  EXPECT_FALSE(start_shows("Server maintenance on Friday."));

  // One character more is a new message, shown once.
  web_.serve(path, "Server maintenance on Friday!");
  EXPECT_TRUE(start_shows("Server maintenance on Friday!"));
  EXPECT_FALSE(start_shows("Server maintenance on Friday!"));

  // Without the record of the last message it is shown again.
  std::filesystem::remove(hash_file());
  EXPECT_TRUE(start_shows("Server maintenance on Friday!"));
}

// No web site, a missing message or an unreachable host: start-up goes on,
// nothing is shown and the record of the last message stays as it was.
TEST_F(motd_test, failed_fetch_does_not_end_start_up) {
  testsupport::write_file(hash_file(), "previous-hash");
  web_.serve(path, "not found", 404);
  EXPECT_NO_THROW(EXPECT_FALSE(start_shows("not found")));

  setenv("KALVORA_WEB", "http://127.0.0.1:1", 1);
  EXPECT_NO_THROW(EXPECT_FALSE(start_shows("")));

  unsetenv("KALVORA_WEB");
  EXPECT_NO_THROW(EXPECT_FALSE(start_shows("")));

  EXPECT_EQ(testsupport::read_file(hash_file()), "previous-hash");
  EXPECT_TRUE(speech_.lines().empty());
}
