/*
 * Exercises the message buffers: their saved form and its strict reader, the commands that move
 * through them, and the timing of saves. The fixture hands its own vector and cursor to the engine
 * through buffer_attach, so the free functions under test work on state that the tests read and
 * set directly. SetUp creates the buffers in a fixed order, which the tests rely on as indices: 0
 * is "all", 1 "misc", 2 "team messages". Speech, copies and sounds come back through hooks that
 * append to vectors, of which a test mostly checks the last entry.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <thread>

#include "engine/util/buffer.h"
#include "engine/util/file_directories.h"
#include "tests/support/temp_dirs.h"

using testsupport::temp_dir;

namespace {

// The muted flag is optional, so a record without a flag differs from one whose flag is false.
bool same(const message_buffer& a, const message_buffer& b) {
  return a.name == b.name && a.muted == b.muted && a.items == b.items && a.pos == b.pos;
}

// Buffers of the test's own, with every hook recording what it was given.
struct buffer_fixture : ::testing::Test {
  std::vector<message_buffer> buffers;
  int bufferpos = 0;
  std::vector<std::string> spoken, copied, cues;

  void SetUp() override {
    buffer_attach(buffers, bufferpos);
    auto& h = buffer_hooks();
    h.speak = [this](const std::string& t) { spoken.push_back(t); };
    h.copy = [this](const std::string& t) { copied.push_back(t); };
    // Translations go into spoken too; the brackets tell "[one]" from a plain "one".
    h.translate = [this](const std::string& t) { spoken.push_back("[" + t + "]"); };
    h.play_move = [this] { cues.push_back("move"); };
    h.play_edge = [this] { cues.push_back("edge"); };
    for (const char* name : {"all", "misc", "team messages"}) create_buffer(name);
  }
  void TearDown() override { buffers_autosave(""); }
  std::string last_spoken() const { return spoken.empty() ? "" : spoken.back(); }
  std::string last_cue() const { return cues.empty() ? "" : cues.back(); }
};

}  // namespace

TEST(BufferFile, RoundTripThroughBuffers2Dat) {
  temp_dir dir;
  const std::string path = (dir / "buffers2.dat").string();
  // Between them the records hold all three states of the flag, an empty text, an empty buffer, a
  // non-ASCII letter and brackets inside a text.
  const std::vector<message_buffer> saved = {
      {"all", false, {"bob: hi", "ann: ça va?", ""}, 1},
      {"team messages", true, {"push {}[] left"}, 0},
      {"items", std::nullopt, {}, 0},
  };
  ASSERT_TRUE(buffers_save(path, saved));
  const auto loaded = buffers_decode(file_get_contents(path, "rb"));
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) EXPECT_TRUE(same((*loaded)[i], saved[i])) << i;
}

TEST(BufferFile, AnythingButTheFourFieldsRejectsTheWholeFile) {
  // Most rows spoil a single record by an extra, missing or wrongly typed field; the last puts a
  // good record before a bad one, which must not be kept on its own.
  const char* rejected[] = {
      "",
      "not json",
      "{}",
      "[1]",
      R"([{"name":"a","items":[],"pos":0,"class":"os.system"}])",
      R"([{"name":5,"items":[],"pos":0}])",
      R"([{"name":"a","items":["x",2],"pos":0}])",
      R"([{"name":"a","items":[],"pos":"0"}])",
      R"([{"name":"a","items":[],"pos":0,"muted":1}])",
      R"([{"name":"a","items":[]}])",
      R"([{"name":"a","items":[],"pos":0}] trailing)",
      R"([{"name":"a","items":[],"pos":0},{"name":"b"}])",
  };
  for (const char* bytes : rejected) EXPECT_FALSE(buffers_decode(bytes)) << bytes;

  // Fields may come in another order, as in the second record. Position 7 with two items becomes
  // 1, the last index, and -2 with no items becomes 0.
  const auto ok = buffers_decode(R"([{"name":"a","items":["x","y"],"pos":7},{"pos":-2,"items":[],"name":"b"}])");
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)[0].muted, std::nullopt);  // no flag in the record
  EXPECT_EQ((*ok)[0].pos, 1);               // held inside the items
  EXPECT_EQ((*ok)[1].pos, 0);
}

TEST(BufferFile, TextsThatAreNotUtf8StillSave) {
  temp_dir dir;
  const std::string path = (dir / "buffers2.dat").string();
  // \xC3 opens a two-byte sequence that the space doesn't complete, so that byte alone is replaced
  // by U+FFFD (EF BF BD) and the space stays.
  ASSERT_TRUE(buffers_save(path, {{"misc", false, {std::string("bad \xC3 byte")}, 0}}));
  const auto loaded = buffers_decode(file_get_contents(path, "rb"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)[0].items[0], "bad \xEF\xBF\xBD byte");
}

TEST_F(buffer_fixture, CreateAddsEachNameOnceAtTheEnd) {
  create_buffer("misc");
  create_buffer("admin messages");
  ASSERT_EQ(buffers.size(), 4u);
  EXPECT_EQ(buffers[3].name, "admin messages");
  EXPECT_EQ(buffers[3].muted, false);
}

TEST_F(buffer_fixture, ItemsGoToTheirBufferAndToAllAndMutedOnesAreNotSpoken) {
  add_buffer_item("misc", "server restarts soon");
  EXPECT_EQ(buffers[1].items, std::deque<std::string>{"server restarts soon"});
  EXPECT_EQ(buffers[0].items, std::deque<std::string>{"server restarts soon"});
  EXPECT_EQ(last_spoken(), "server restarts soon");

  // Muting stops only the speech: the item is still stored in both buffers, and the last thing
  // spoken remains the earlier one.
  buffers[2].muted = true;
  add_buffer_item("team messages", "push left");
  EXPECT_EQ(buffers[2].items, std::deque<std::string>{"push left"});
  EXPECT_EQ(buffers[0].items.size(), 2u);
  EXPECT_EQ(last_spoken(), "server restarts soon");

  add_buffer_item("no such buffer", "stray");
  EXPECT_EQ(buffers[0].items.back(), "stray");
  add_buffer_item("all", "once");
  // Four items: one each from "misc", "team messages" and the unknown name, and one added to "all"
  // directly, which must not be stored twice.
  EXPECT_EQ(buffers[0].items.size(), 4u);
}

TEST_F(buffer_fixture, NavigationSpeaksAndStopsAtTheEnds) {
  add_buffer_item("misc", "one");
  add_buffer_item("misc", "two");
  add_buffer_item("misc", "three");

  bufferleft();  // already at the first
  EXPECT_EQ(last_cue(), "edge");
  EXPECT_EQ(bufferpos, 0);
  bufferright();
  EXPECT_EQ(bufferpos, 1);
  EXPECT_EQ(last_cue(), "move");
  // Arriving speaks the buffer's name and its current item. New items leave the position at 0,
  // hence "one" and not "three".
  EXPECT_EQ(last_spoken(), "misc: one");

  nextbufferitem();
  EXPECT_EQ(last_spoken(), "two");
  bottombufferitem();
  EXPECT_EQ(last_spoken(), "three");
  nextbufferitem();
  EXPECT_EQ(last_cue(), "edge");
  EXPECT_EQ(buffers[1].pos, 2);
  topbufferitem();
  EXPECT_EQ(last_spoken(), "one");
  prevbufferitem();
  EXPECT_EQ(last_cue(), "edge");

  // The refused step back left the position at 0, so copying and translating both take "one".
  copy_buffer_item();
  EXPECT_EQ(copied, std::vector<std::string>{"one"});
  translate_buffer_item();
  EXPECT_EQ(last_spoken(), "[one]");

  // The last buffer is a move away; once there, a step at the edge.
  lastbuffer();
  EXPECT_EQ(bufferpos, 2);
  EXPECT_EQ(last_cue(), "move");
  EXPECT_EQ(last_spoken(), "team messages: empty");
  lastbuffer();
  EXPECT_EQ(last_cue(), "edge");
  nextbufferitem();
  EXPECT_EQ(last_spoken(), "empty");
  copy_buffer_item();  // nothing to copy
  EXPECT_EQ(copied.size(), 1u);
  firstbuffer();
  EXPECT_EQ(bufferpos, 0);
  EXPECT_EQ(last_cue(), "move");
  firstbuffer();
  EXPECT_EQ(last_cue(), "edge");
}

TEST_F(buffer_fixture, OutOfRangePositionsFromOutsideAreBroughtBack) {
  add_buffer_item("misc", "only");
  // With three buffers, 99 becomes 2, the last index. The command then acts on that empty buffer,
  // whose -5 becomes 0.
  bufferpos = 99;
  buffers[2].pos = -5;
  nextbufferitem();
  EXPECT_EQ(bufferpos, 2);
  EXPECT_EQ(buffers[2].pos, 0);
  // The cursor still says 2 while no buffer is left, so each command has to cope before it indexes
  // anything.
  buffers.clear();
  bufferright();
  nextbufferitem();
  copy_buffer_item();
  quote();
  EXPECT_TRUE(copied.empty());
}

// A long session never grows a buffer without bound; the oldest items go
// and the current item stays on its text.
TEST_F(buffer_fixture, EachBufferKeepsOnlyTheNewestItems) {
  // Every item also goes to "all", so both buffers are now full. The 25 team items then push m0 to
  // m24 out of "all" but leave "misc" untouched.
  for (std::size_t i = 0; i < max_buffer_items; ++i) add_buffer_item("misc", "m" + std::to_string(i));
  buffers[1].pos = 10;
  for (int i = 0; i < 25; ++i) add_buffer_item("team messages", "t" + std::to_string(i));
  ASSERT_EQ(buffers[0].items.size(), max_buffer_items);
  EXPECT_EQ(buffers[0].items.front(), "m25");
  EXPECT_EQ(buffers[0].items.back(), "t24");
  // This drops m0 from "misc" and shifts the rest down by one, so the position must go from 10 to
  // 9 to stay on m10.
  add_buffer_item("misc", "newest");
  ASSERT_EQ(buffers[1].items.size(), max_buffer_items);
  EXPECT_EQ(buffers[1].items.front(), "m1");
  EXPECT_EQ(buffers[1].items[static_cast<std::size_t>(buffers[1].pos)], "m10");
  EXPECT_EQ(buffers[2].items.size(), 25u);
}

// With saving on, changes reach the file (and its journal) at most once a
// second and a change still waiting is written at exit.
TEST_F(buffer_fixture, ChangesAreSavedAtMostOnceASecondAndAtExit) {
  temp_dir dir;
  const std::string path = (dir / "buffers2.dat").string();
  buffers_autosave(path);
  const auto first_saved = std::chrono::steady_clock::now();  // no later than the save's own clock
  // The first change reaches the file without a call to buffers_save_due().
  add_buffer_item("misc", "first");
  buffers_saved();
  auto saved = buffers_load(path);
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)[1].items, std::deque<std::string>{"first"});

  add_buffer_item("misc", "second");
  buffers_save_due();
  // Only a save looked at within the second of the first must wait; a
  // machine so loaded that the second has passed may write it.
  const bool within_the_second = std::chrono::steady_clock::now() - first_saved < std::chrono::seconds(1);
  buffers_saved();
  if (within_the_second) {
    EXPECT_EQ((*buffers_load(path))[1].items.size(), 1u) << "written within the second";
  }
  // Past the second, the waiting item is due. If a slow machine wrote it earlier, the count is two
  // all the same.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  buffers_save_due();
  buffers_saved();
  EXPECT_EQ((*buffers_load(path))[1].items.size(), 2u);

  add_buffer_item("team messages", "third");
  // Writes the third item without waiting for the second to pass.
  buffers_save_now();
  EXPECT_EQ((*buffers_load(path))[2].items, std::deque<std::string>{"third"});
  buffers_autosave("");
  add_buffer_item("misc", "not saved");
  buffers_save_now();
  EXPECT_EQ((*buffers_load(path))[1].items.size(), 2u);
}
