// The media player keys on libVLC with its dummy audio output, and the F9
// video search from the prompt to the playing entry. The video pages are
// resolved by a stand-in for yt-dlp that points at the harness's web
// server; nothing here reaches the network.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vlc/vlc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/media.h"
#include "game/controls/kalvoraloop.h"
#include "game/controls/media_keys.h"
#include "game/menus/video_search.h"
#include "game/startup/match_reset.h"
#include "globals/globals.h"
#include "tests/game_keys/keys_fixture.h"
#include "tests/support/http_server.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

using namespace std::chrono_literals;
using testsupport::push_key;

namespace {

using strings = std::vector<std::string>;

std::string mrl_of(libvlc_media_player_t* player) {
  if (player == nullptr) return "";
  libvlc_media_t* media = libvlc_media_player_get_media(player);
  if (media == nullptr) return "";
  char* mrl = libvlc_media_get_mrl(media);
  std::string out = mrl ? mrl : "";
  libvlc_free(mrl);
  libvlc_media_release(media);
  return out;
}

template <class Check>
bool eventually(Check check) {
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (check()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return check();
}

// A sound server that takes connections and never answers them: a new
// libVLC player opening its audio output waits for it (about half a
// minute), until the server goes and the connections close.
class unanswering_sound_server {
 public:
  unanswering_sound_server() {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (dir_ / "native").c_str());
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0)
      throw std::runtime_error("unanswering_sound_server: cannot listen");
    thread_ = std::thread([this] {
      std::vector<int> taken;
      while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 20) == 1) {
          const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
          if (fd >= 0) taken.push_back(fd);
          connections_ = static_cast<int>(taken.size());
        }
      }
      for (int fd : taken) close(fd);
    });
  }
  ~unanswering_sound_server() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  // The value for PULSE_SERVER.
  std::string address() const { return "unix:" + (dir_ / "native").string(); }
  int connections() const { return connections_; }

 private:
  testsupport::temp_dir dir_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// Presses Escape each time `line` is spoken, while it lives: a menu that
// should never have opened closes instead of holding the frame for ever.
class escape_when_spoken {
 public:
  escape_when_spoken(testsupport::speech_log& speech, std::string line)
      : thread_([this, &speech, line = std::move(line)] {
          while (!done_) {
            if (speech.wait_for(line, 50ms)) {
              heard_ = true;
              speech.clear();
              push_key(SDLK_ESCAPE);
            }
          }
        }) {}
  ~escape_when_spoken() {
    done_ = true;
    thread_.join();
  }
  bool heard() const { return heard_; }

 private:
  std::atomic<bool> done_{false}, heard_{false};
  std::thread thread_;
};

class media_keys : public keys_test {
 protected:
  media_keys() {
    // libVLC's pulse output with no sound server to reach: it plays
    // silently on any machine and, having no mixer of its own, keeps the
    // volume in libVLC, where the keys read and set it. (The dummy output
    // answers every volume with 0.)
    setenv("PULSE_SERVER", "unix:/nonexistent/kalvora-test", 1);
    media_options({"--aout=pulse"});
    testsupport::write_ogg(tools_ / "tone.ogg", 40.0);
    song_ = "file://" + (tools_ / "tone.ogg").string();
    // The stand-in resolver: the stream of page ...?v=ID is the web
    // server's /ID.ogg.
    testsupport::write_script(tools_ / "yt-dlp", "echo \"" + web_.base_url() + "/${4##*v=}.ogg\"");
    setenv("PATH", tools_.path().c_str(), 1);
    const std::string ogg = testsupport::read_file(tools_ / "tone.ogg");
    for (const char* id : {"a", "b", "c", "d", "e"}) web_.serve(std::string("/") + id + ".ogg", ogg, 200, "audio/ogg");
    setenv("KALVORA_VIDEO_API", web_.base_url().c_str(), 1);
    setenv("KALVORA_VIDEO_KEY", "K-1", 1);
  }
  ~media_keys() override {
    drop_media_calls();
    g.media_player.reset();
  }

  void start(const std::string& location) {
    g.media_player = media_open(location);
    ASSERT_TRUE(g.media_player);
    libvlc_media_player_play(g.media_player.get());
    ASSERT_TRUE(eventually([&] { return libvlc_media_player_get_state(g.media_player.get()) == libvlc_Playing; }));
  }
  std::string stream(const char* id) const { return web_.base_url() + "/" + id + ".ogg"; }
  // Frames without keys until the entry chosen last has been found (its
  // stream is found on a worker while the frames go on).
  static void until_resolved() {
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (media_entry_resolving() && std::chrono::steady_clock::now() < deadline) {
      kalvoraloop();
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(media_entry_resolving());
  }
  // Frames without keys until the search has its answer (it is asked for
  // on a worker while the frames go on) and its results menu, if any, has
  // been answered.
  static void until_searched() {
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (video_search_running() && std::chrono::steady_clock::now() < deadline) {
      kalvoraloop();
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(video_search_running());
  }

  testsupport::temp_dir tools_;
  testsupport::http_server web_;
  std::string song_;
};

}  // namespace

TEST_F(media_keys, PauseSeekAndVolume) {
  start(song_);
  libvlc_media_player_t* player = g.media_player.get();

  press(SDLK_F6);
  EXPECT_TRUE(g.paused);
  EXPECT_TRUE(eventually([&] { return libvlc_media_player_get_state(player) == libvlc_Paused; }));
  press(SDLK_F6);
  EXPECT_FALSE(g.paused);
  EXPECT_TRUE(eventually([&] { return libvlc_media_player_get_state(player) == libvlc_Playing; }));

  const libvlc_time_t before = libvlc_media_player_get_time(player);
  press(SDLK_F8);
  EXPECT_TRUE(eventually([&] { return libvlc_media_player_get_time(player) >= before + 9000; }));
  const libvlc_time_t ahead = libvlc_media_player_get_time(player);
  press(SDLK_F7);
  EXPECT_TRUE(eventually([&] { return libvlc_media_player_get_time(player) <= ahead - 8000; }));

  const struct {
    int from;
    SDL_Keycode key;
    int to;
    strings spoken;
  } volumes[] = {
      {50, SDLK_END, 40, {}},
      {5, SDLK_END, 5, {"muted"}},
      {10, SDLK_END, 0, {}},
      {140, SDLK_HOME, 150, {}},
      {150, SDLK_HOME, 150, {"max volume"}},
      {145, SDLK_HOME, 155, {}},
      {155, SDLK_HOME, 155, {"max volume"}},
  };
  for (const auto& v : volumes) {
    ASSERT_EQ(libvlc_audio_set_volume(player, v.from), 0);
    ASSERT_TRUE(eventually([&] { return libvlc_audio_get_volume(player) == v.from; }));
    speech_.clear();
    press(v.key, {SDLK_LSHIFT});
    EXPECT_TRUE(eventually([&] { return libvlc_audio_get_volume(player) == v.to; })) << v.from;
    EXPECT_EQ(speech_.lines(), v.spoken) << v.from;
  }
}

// Shift+F8 and Shift+F7 walk the last results, round at either end, with
// negative positions counting from the end; the pause flag stays.
TEST_F(media_keys, NextAndPreviousEntries) {
  for (const char* id : {"a", "b", "c", "d", "e"}) g.video_urls.push_back(watch_page_url(id));
  const struct {
    int from;
    SDL_Keycode key;
    int to;
    const char* plays;
  } steps[] = {
      {2, SDLK_F8, 3, "d"},   {3, SDLK_F7, 2, "c"},  {0, SDLK_F7, -1, "e"}, {-1, SDLK_F7, -2, "d"},
      {-4, SDLK_F7, -5, "a"}, {-5, SDLK_F7, 0, "a"}, {4, SDLK_F8, 0, "a"},  {-1, SDLK_F8, 0, "a"},
  };
  for (const auto& s : steps) {
    g.video_index = s.from;
    g.paused = true;
    g.media_player = media_open(song_);
    press(s.key, {SDLK_RSHIFT});
    until_resolved();
    EXPECT_EQ(g.video_index, s.to) << s.from << " " << SDL_GetKeyName(s.key);
    EXPECT_EQ(mrl_of(g.media_player.get()), stream(s.plays)) << s.from << " " << SDL_GetKeyName(s.key);
    EXPECT_TRUE(g.paused);
  }
  // A position left over from a longer list never reads past this one.
  g.video_urls.resize(2);
  g.video_index = 4;
  press(SDLK_F8, {SDLK_RSHIFT});
  until_resolved();
  EXPECT_EQ(mrl_of(g.media_player.get()), stream("a"));
  g.video_index = 4;
  press(SDLK_F7, {SDLK_RSHIFT});
  until_resolved();
  EXPECT_EQ(mrl_of(g.media_player.get()), stream("b"));
}

TEST_F(media_keys, WithoutAPlayerTheMediaKeysAreSilent) {
  g.video_urls = {watch_page_url("a")};
  g.video_index = 0;
  press(SDLK_F8, {SDLK_LSHIFT});
  press(SDLK_HOME, {SDLK_LSHIFT});
  EXPECT_FALSE(g.media_player);
  EXPECT_EQ(g.video_index, 0);
  EXPECT_EQ(speech_.lines(), strings{});
}

// F9: the prompt, the search, the results menu and the chosen entry.
TEST_F(media_keys, SearchingAndPlaying) {
  web_.serve("/youtube/v3/search",
             R"({"items":[{"id":{"videoId":"a"},"snippet":{"title":"First"}},)"
             R"({"id":{"videoId":"b"},"snippet":{"title":"Second"}},)"
             R"({"id":{"videoId":"c"},"snippet":{"title":"Third"}}]})",
             200, "application/json");
  {
    answer_when_spoken prompt(speech_, "Enter something to search for", types("cats"));
    answer_when_spoken menu(speech_, "3 results.", [] {
      push_key(SDLK_DOWN);
      push_key(SDLK_RETURN);
    });
    press(SDLK_F9);
    until_searched();
  }
  until_resolved();
  EXPECT_EQ(g.video_urls, (strings{watch_page_url("a"), watch_page_url("b"), watch_page_url("c")}));
  EXPECT_EQ(g.video_index, 1);
  EXPECT_EQ(mrl_of(g.media_player.get()), stream("b"));
  int waits = 0;
  for (const auto& line : speech_.lines()) waits += line == "Please wait ...";
  EXPECT_EQ(waits, 2);  // before the search and before the resolve
  const auto target = web_.requests().front().target;
  EXPECT_EQ(target, "/youtube/v3/search?part=snippet&q=cats&type=video&maxResults=50&key=K-1");

  // Searching again and cancelling: the entry plays on, the new results
  // are the list.
  web_.serve("/youtube/v3/search", R"({"items":[{"id":{"videoId":"e"},"snippet":{"title":"Only"}}]})", 200,
             "application/json");
  libvlc_media_player_t* playing = g.media_player.get();
  {
    answer_when_spoken prompt(speech_, "Enter something to search for", types("more"));
    answer_when_spoken menu(speech_, "1 results.", presses(SDLK_ESCAPE));
    press(SDLK_F9);
    until_searched();
  }
  EXPECT_EQ(g.media_player.get(), playing);
  EXPECT_EQ(g.video_urls, strings{watch_page_url("e")});
}

// What goes wrong is spoken; the game goes on.
TEST_F(media_keys, FailuresAreSpoken) {
  const struct {
    const char* what;
    std::string answer;
    int status;
    const char* tool;  // the resolver stand-in's script, nullptr for none
    const char* spoken;
    bool menu;
  } cases[] = {
      {"error answer", R"({"error":{"message":"quota"}})", 403, "exit 1",
       "The video search failed: the server answered 403", false},
      {"no results", R"({"items":[]})", 200, "exit 1", "No results found", false},
      {"no resolver", R"({"items":[{"id":{"videoId":"a"},"snippet":{"title":"A"}}]})", 200, nullptr,
       "Cannot play this video: yt-dlp is not installed", true},
      {"resolver fails", R"({"items":[{"id":{"videoId":"a"},"snippet":{"title":"A"}}]})", 200, "exit 1",
       "Cannot play this video: no audio stream was found for this video", true},
      {"not a web stream", R"({"items":[{"id":{"videoId":"a"},"snippet":{"title":"A"}}]})", 200,
       "echo file:///etc/passwd", "Cannot play this video: its stream is not a web address", true},
  };
  for (const auto& c : cases) {
    testsupport::temp_dir tools;
    if (c.tool) testsupport::write_script(tools / "yt-dlp", c.tool);
    setenv("PATH", tools.path().c_str(), 1);
    web_.serve("/youtube/v3/search", c.answer, c.status, "application/json");
    g.video_urls = {"kept"};
    {
      answer_when_spoken prompt(speech_, "Enter something to search for", types("x"));
      std::optional<answer_when_spoken> menu;
      if (c.menu) menu.emplace(speech_, "1 results.", presses(SDLK_RETURN));
      press(SDLK_F9);
      until_searched();
    }
    until_resolved();
    const strings lines = speech_.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.spoken), lines.end()) << c.what;
    EXPECT_FALSE(g.media_player) << c.what;
  }
}

// A tool that takes its time leaves the frames running: keys are answered
// while the entry is being found, and a newer choice replaces it at once
// (its tool is stopped) and plays.
TEST_F(media_keys, ASlowResolveLeavesTheKeysAnswered) {
  // The whole test takes far less than the sleeping tool would.
  const auto bound = testsupport::scaled(20s);
  const std::string sleeps = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(3 * bound).count());
  testsupport::write_script(tools_ / "yt-dlp",
                            "case \"$4\" in *v=a) /bin/sleep " + sleeps + " ;; esac\n"
                            "echo \"" + web_.base_url() + "/${4##*v=}.ogg\"");
  g.video_urls = {watch_page_url("a"), watch_page_url("b")};
  g.video_index = 1;
  g.media_player = media_open(song_);
  const auto start = std::chrono::steady_clock::now();
  press(SDLK_F8, {SDLK_LSHIFT});  // the first entry, whose tool sleeps
  EXPECT_TRUE(media_entry_resolving());
  EXPECT_FALSE(g.media_player);
  EXPECT_EQ(g.video_index, 0);
  speech_.clear();
  press(SDLK_z);
  EXPECT_TRUE(eventually([&] {
    const strings said = speech_.lines();
    return !said.empty() && said.back().rfind("Current area: ", 0) == 0;
  }));
  press(SDLK_F8, {SDLK_LSHIFT});  // on to the second while the first is found
  EXPECT_EQ(g.video_index, 1);
  until_resolved();
  EXPECT_EQ(mrl_of(g.media_player.get()), stream("b"));
  // Far less than the sleeping tool's time: nothing waited for it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, bound);
}

// A search service that takes the request and never answers leaves the
// match running: a key is answered while the search waits, and the
// search's failure is told only once its time limit has passed.
TEST_F(media_keys, ASearchNeverAnsweredLeavesTheKeysAnswered) {
  web_.never_answer("/youtube/v3/search");
  const auto searched = std::chrono::steady_clock::now();
  {
    answer_when_spoken prompt(speech_, "Enter something to search for", types("cats"));
    press(SDLK_F9);
  }
  EXPECT_TRUE(eventually([&] { return !web_.requests().empty(); }));
  const char* failure = "The video search failed: no answer in time";
  const strings before = speech_.lines();
  EXPECT_NE(std::find(before.begin(), before.end(), "Please wait ..."), before.end());
  ASSERT_EQ(std::find(before.begin(), before.end(), failure), before.end()) << "the frame waited for the search";
  EXPECT_TRUE(video_search_running());

  speech_.clear();
  const auto pressed = std::chrono::steady_clock::now();
  press(SDLK_z);
  const auto answered = std::chrono::steady_clock::now();
  const strings said = speech_.lines();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.front().rfind("Current area: ", 0), 0u) << said.front();
  EXPECT_TRUE(video_search_running());
  std::printf("a key during the search was answered in %.1f ms\n",
              std::chrono::duration<double, std::milli>(answered - pressed).count());

  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (!speech_.wait_for(failure, 0ms) && std::chrono::steady_clock::now() < deadline) {
    kalvoraloop();
    std::this_thread::sleep_for(5ms);
  }
  const auto failed = std::chrono::steady_clock::now();
  EXPECT_TRUE(speech_.wait_for(failure, 0ms));
  EXPECT_GE(failed - searched, 7900ms);  // the search's limit is 8 s
  EXPECT_FALSE(video_search_running());
  EXPECT_FALSE(g.media_player);
}

// Opening the found stream waits on the outside world too (the first
// open loads libVLC's plugins, a new player opens its audio output): a
// sound server that does not answer holds the open, not the frame. The
// entry plays once the server has gone.
TEST_F(media_keys, ASlowOpenLeavesTheFramesRunning) {
  g.video_urls = {watch_page_url("a")};
  g.video_index = -1;
  g.media_player = media_open(song_);
  {
    unanswering_sound_server sound;
    setenv("PULSE_SERVER", sound.address().c_str(), 1);
    press(SDLK_F8, {SDLK_LSHIFT});
    auto longest = std::chrono::steady_clock::duration::zero();
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (sound.connections() == 0 && std::chrono::steady_clock::now() < deadline) {
      const auto start = std::chrono::steady_clock::now();
      kalvoraloop();
      longest = std::max(longest, std::chrono::steady_clock::now() - start);
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_GT(sound.connections(), 0) << "the player never opened its audio output";
    // Far less than the half minute the open waits.
    EXPECT_LT(longest, 10s);
    EXPECT_TRUE(media_entry_resolving());
    speech_.clear();
    press(SDLK_z);
    const strings said = speech_.lines();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front().rfind("Current area: ", 0), 0u) << said.front();
    EXPECT_TRUE(media_entry_resolving());
    EXPECT_FALSE(g.media_player);
  }
  until_resolved();
  EXPECT_EQ(mrl_of(g.media_player.get()), stream("a"));
}

// The match ends while an entry's stream is still being found: the tool
// is let go on, yet once it is done nothing plays in the frames after.
TEST_F(media_keys, AStreamStillBeingFoundWhenTheMatchEndsNeverPlays) {
  const auto started = tools_ / "started";
  const auto go_on = tools_ / "go-on";
  testsupport::write_script(tools_ / "yt-dlp", "echo $$ > '" + started.string() + "'\n"
                                               "while [ ! -e '" + go_on.string() + "' ]; do /bin/sleep 0.02; done\n"
                                               "echo \"" + web_.base_url() + "/${4##*v=}.ogg\"");
  g.video_urls = {watch_page_url("a")};
  g.video_index = -1;
  g.media_player = media_open(song_);
  press(SDLK_F8, {SDLK_LSHIFT});  // the song gives way to the entry
  ASSERT_TRUE(media_entry_resolving());
  ASSERT_TRUE(eventually([&] { return !testsupport::read_file(started).empty(); }));
  const pid_t tool = std::stoi(testsupport::read_file(started));

  reset();
  testsupport::write_file(go_on, "");
  // The tool has ended (stopped, or done and waited for) ...
  EXPECT_TRUE(eventually([&] { return kill(tool, 0) != 0; }));
  // ... and the frames have taken whatever it found.
  until_resolved();
  kalvoraloop();
  EXPECT_FALSE(g.media_player) << mrl_of(g.media_player.get());
  for (const auto& line : speech_.lines()) EXPECT_EQ(line.rfind("Cannot play", 0), std::string::npos) << line;
}

// The match ends while a search waits for its answer: once the answer
// has come, no results are offered in the frames after and the last
// results stay.
TEST_F(media_keys, ASearchStillWaitingWhenTheMatchEndsOffersNothing) {
  web_.serve("/youtube/v3/search", R"({"items":[{"id":{"videoId":"a"},"snippet":{"title":"Late"}}]})", 200,
             "application/json");
  web_.delay("/youtube/v3/search", 500ms);
  g.video_urls = {"kept"};
  {
    answer_when_spoken prompt(speech_, "Enter something to search for", types("cats"));
    press(SDLK_F9);
  }
  ASSERT_TRUE(video_search_running());
  ASSERT_TRUE(eventually([&] { return !web_.requests().empty(); }));

  reset();
  speech_.clear();
  escape_when_spoken menu(speech_, "1 results.");
  EXPECT_TRUE(eventually([&] { return web_.answers() == 1; }));
  until_searched();
  kalvoraloop();
  EXPECT_FALSE(menu.heard()) << "the results were offered";
  EXPECT_EQ(g.video_urls, strings{"kept"});
  EXPECT_FALSE(g.media_player);
}
