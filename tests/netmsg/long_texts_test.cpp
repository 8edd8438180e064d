// Chat lines as long as a packet may be: the buffers and their file stay
// within their bounds, and the player still hears every text as sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/util/buffer.h"
#include "engine/util/utf8.h"
#include "game/startup/startup_buffers.h"
#include "globals/globals.h"
#include "tests/netmsg/server_message_fixture.h"
#include "tests/support/temp_dirs.h"

namespace fs = std::filesystem;

using long_texts = server_messages;

TEST_F(long_texts, TwentyChatLinesOf16MegabytesStayWithinTheBuffersBounds) {
  testsupport::settings_dir settings;
  fs::create_directories(fs::path(saved_buffers_path()).parent_path());
  g.buffersave = 1;
  g.buffers.clear();
  restore_buffers();  // as at start-up, saving as the buffers change

  // What the buffers hand to speech, checked as it goes: twenty copies of
  // 16 MB need not be kept.
  auto& hooks = buffer_hooks();
  const auto game_speak = hooks.speak;
  std::string text;  // the chat text of the line last sent
  int spoken = 0, spoken_as_sent = 0;
  hooks.speak = [&](const std::string& said) {
    ++spoken;
    spoken_as_sent += said == text;
  };
  std::string accents;
  for (int i = 0; i < (8 << 20); ++i) accents += "\xC3\xA9";
  constexpr int lines = 20;
  for (int i = 0; i < lines; ++i) {
    text = "anna" + std::to_string(i) + ": " + accents;
    receive(1, "chat " + text);
  }
  hooks.speak = game_speak;
  EXPECT_EQ(spoken, lines);
  EXPECT_EQ(spoken_as_sent, lines);

  auto check_buffers = [&](const std::vector<message_buffer>& list, const char* when) {
    for (const char* name : {"General_Chats", "all"}) {
      const auto it = std::find_if(list.begin(), list.end(), [&](const message_buffer& b) { return b.name == name; });
      ASSERT_NE(it, list.end()) << name << " " << when;
      ASSERT_EQ(it->items.size(), static_cast<std::size_t>(lines)) << name << " " << when;
      for (int i = 0; i < lines; ++i) {
        const std::string& item = it->items[static_cast<std::size_t>(i)];
        const std::string sent = "anna" + std::to_string(i) + ": ";
        EXPECT_LE(item.size(), max_buffer_item_bytes) << name << " " << when;
        EXPECT_GT(item.size(), max_buffer_item_bytes - 4) << name << " " << when;
        EXPECT_EQ(item.compare(0, sent.size(), sent), 0) << name << " " << when;
        EXPECT_TRUE(is_utf8(item)) << name << " " << when;
      }
    }
  };
  check_buffers(g.buffers, "in the session");

  // The file and its journal hold the kept texts, a few hundred kilobytes,
  // not the 640 MB the lines were in both buffers.
  const std::string path = saved_buffers_path();
  const auto on_disk = [&] {
    return fs::file_size(path) + (fs::exists(buffers_journal_path(path)) ? fs::file_size(buffers_journal_path(path)) : 0);
  };
  const std::size_t kept = 2 * lines * max_buffer_item_bytes;
  buffers_saved();
  EXPECT_LE(on_disk(), kept + 64 * 1024);
  buffers_save_now();
  EXPECT_LE(on_disk(), kept + 64 * 1024);
  const auto loaded = buffers_load(path);
  ASSERT_TRUE(loaded);
  check_buffers(*loaded, "read back");
  buffers_autosave("");
}
