#include <deque>
#include <filesystem>
#include <optional>

#include "engine/speech/miscellaneous.h"
#include "engine/util/buffer.h"
#include "game/startup/startup_buffers.h"
#include "globals/globals.h"
#include "tests/startup/startup_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> fixed_order(std::begin(startup_buffer_names), std::end(startup_buffer_names));

std::vector<std::string> names_of(const std::vector<message_buffer>& buffers) {
  std::vector<std::string> names;
  for (const auto& b : buffers) names.push_back(b.name);
  return names;
}

std::vector<message_buffer> saved_run() {
  std::vector<message_buffer> buffers;
  for (const auto& name : fixed_order) buffers.push_back({name, false, {}, 0});
  buffers[1].items = {"ann: hi", "bob: hello"};
  buffers[1].pos = 1;
  buffers[6].muted = true;
  return buffers;
}

// Start-up with `buffersave` set and `saved` in buffers2.dat (no value: no
// file there).
void start_with(int buffersave, const std::optional<std::string>& saved) {
  const fs::path file = saved_buffers_path();
  g.buffers.clear();
  g.bufferpos = 0;
  g.buffersave = buffersave;
  fs::remove(file);
  if (saved) testsupport::write_file(file, *saved);
  restore_buffers();
}

message_buffer* find(const std::string& name) {
  for (auto& b : g.buffers)
    if (b.name == name) return &b;
  return nullptr;
}

}  // namespace

TEST_F(startup_test, buffers_at_start_up) {
  const fs::path file = settings_folder() / "buffers2.dat";
  ASSERT_EQ(saved_buffers_path(), file.string());

  std::vector<message_buffer> no_items_buffer = saved_run();
  no_items_buffer.erase(no_items_buffer.begin() + 12);
  std::vector<message_buffer> lacks_admin = {{"items", true, {"a medkit"}, 0}, {"all", std::nullopt, {"x"}, 0}};

  struct buffer_case {
    const char* what;
    int buffersave;
    std::optional<std::string> file;  // no value: no file
    std::vector<std::string> names;   // expected order
    bool file_stays;
  };
  const std::vector<buffer_case> cases = {
      {"no file", 1, std::nullopt, fixed_order, false},
      {"previous run", 1, buffers_encode(saved_run()), fixed_order, true},
      {"no items buffer", 1, buffers_encode(no_items_buffer), fixed_order, true},
      {"lacks admin messages", 1, buffers_encode(lacks_admin),
       [] {
         std::vector<std::string> n = {"items", "all"};
         for (const auto& name : fixed_order)
           if (name != "items" && name != "all") n.push_back(name);
         return n;
       }(),
       true},
      {"damaged", 1, "[{\"name\": \"items\", \"items\": [\"a\"], \"pos\": 0", fixed_order, true},
      {"foreign member", 1, R"([{"name": "items", "items": [], "pos": 0, "type": "object"}])", fixed_order, true},
      {"not saved, file", 0, buffers_encode(saved_run()), fixed_order, false},
      {"not saved, no file", 0, std::nullopt, fixed_order, false},
      {"other setting", 2, buffers_encode(lacks_admin), fixed_order, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_with(c.buffersave, c.file);

    EXPECT_EQ(names_of(g.buffers), c.names);
    for (const auto& b : g.buffers) EXPECT_TRUE(b.muted.has_value()) << b.name;
    EXPECT_EQ(fs::exists(file), c.file_stays);
    if (c.file && c.file_stays) {
      EXPECT_EQ(testsupport::read_file(file), *c.file);
    }
  }
}

// What a previous run saved comes back with its items, positions and mute
// flags; a record without the flag comes back unmuted.
TEST_F(startup_test, restored_buffers_keep_items_positions_and_mute_flags) {
  g.buffersave = 1;
  std::vector<message_buffer> saved = saved_run();
  saved[3].muted.reset();
  testsupport::write_file(settings_folder() / "buffers2.dat", buffers_encode(saved));
  restore_buffers();
  ASSERT_EQ(g.buffers.size(), 17u);
  EXPECT_EQ(find("General_Chats")->items, (std::deque<std::string>{"ann: hi", "bob: hello"}));
  EXPECT_EQ(find("General_Chats")->pos, 1);
  EXPECT_EQ(find("team messages")->muted, std::optional<bool>(true));
  EXPECT_EQ(find("map messages")->muted, std::optional<bool>(false));
  EXPECT_EQ(find("all")->muted, std::optional<bool>(false));
}

// With saving on, what the session adds reaches buffers2.dat as it comes,
// so the next start brings it back; with saving off, or over a file that
// did not decode, nothing is written.
TEST_F(startup_test, buffers_are_saved_as_they_change_when_saving_is_on) {
  fs::create_directories(settings_folder());  // made by start-up before the buffers
  const fs::path file = settings_folder() / "buffers2.dat";
  const std::string damaged = "[{\"name\": \"items\"";
  struct save_case {
    const char* what;
    int buffersave;
    std::optional<std::string> file;  // no value: no file
    std::deque<std::string> chats;    // General_Chats at the next start; empty: nothing saved
  };
  const std::vector<save_case> cases = {
      {"first start", 1, std::nullopt, {"carl: new"}},
      {"previous run", 1, buffers_encode(saved_run()), {"ann: hi", "bob: hello", "carl: new"}},
      {"saving off", 0, std::nullopt, {}},
      {"damaged file", 1, damaged, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_with(c.buffersave, c.file);
    add_buffer_item("General_Chats", "carl: new");
    if (c.chats.empty()) {
      if (c.file)
        EXPECT_EQ(testsupport::read_file(file), *c.file);
      else
        EXPECT_FALSE(fs::exists(file));
      continue;
    }
    g.buffers.clear();
    g.bufferpos = 0;
    restore_buffers();
    ASSERT_NE(find("General_Chats"), nullptr);
    EXPECT_EQ(find("General_Chats")->items, c.chats);
  }
  buffers_autosave("");
}

// The buffer keys speak through the game's speech, copy to the clipboard
// and play the two navigation cues.
TEST_F(startup_test, buffer_module_speaks_copies_and_cues_through_the_game) {
  testsupport::sdl_session sdl;
  testsupport::temp_dir pack;
  open_test_pack(pack.path(), {"buffer1.ogg", "buffer2.ogg"});
  g.bpos.load("buffer1.ogg");
  g.bnext.load("buffer2.ogg");
  g.buffersave = 1;
  restore_buffers();
  install_buffer_hooks();
  add_buffer_item("General_Chats", "ann: hi");
  EXPECT_TRUE(speech_.wait_for("ann: hi"));

  bufferright();
  EXPECT_TRUE(speech_.wait_for("General_Chats: ann: hi"));
  EXPECT_TRUE(g.bnext.player.playing());
  EXPECT_FALSE(g.bpos.player.playing());

  g.bnext.stop();
  nextbufferitem();  // one item only: the move stops at the end
  EXPECT_TRUE(g.bpos.player.playing());
  EXPECT_FALSE(g.bnext.player.playing());

  copy_buffer_item();
  EXPECT_EQ(clipboard_read_text(), "ann: hi");
}
