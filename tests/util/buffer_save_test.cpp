// What the message buffers keep of huge texts, and how their saves cost
// what changed: the journal beside buffers2.dat, read back whole, cut short
// or left over from another file.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/util/buffer.h"
#include "engine/util/file_directories.h"
#include "engine/util/utf8.h"
#include "tests/support/temp_dirs.h"

namespace fs = std::filesystem;
using testsupport::temp_dir;

namespace {

std::size_t text_bytes(const message_buffer& b) {
  std::size_t n = 0;
  for (const auto& item : b.items) n += item.size();
  return n;
}

void expect_same(const std::vector<message_buffer>& loaded, const std::vector<message_buffer>& now) {
  ASSERT_EQ(loaded.size(), now.size());
  for (std::size_t i = 0; i < now.size(); ++i) {
    EXPECT_EQ(loaded[i].name, now[i].name) << i;
    EXPECT_EQ(loaded[i].muted, now[i].muted) << now[i].name;
    EXPECT_EQ(loaded[i].pos, now[i].pos) << now[i].name;
    EXPECT_TRUE(loaded[i].items == now[i].items) << now[i].name;
  }
}

struct saved_buffers : ::testing::Test {
  std::vector<message_buffer> buffers;
  int bufferpos = 0;
  std::vector<std::string> spoken;
  temp_dir dir;
  const std::string path = (dir / "buffers2.dat").string();
  const std::string journal = buffers_journal_path(path);

  void SetUp() override {
    buffer_attach(buffers, bufferpos);
    buffer_hooks() = {};
    buffer_hooks().speak = [this](const std::string& t) { spoken.push_back(t); };
    for (const char* name : {"all", "misc", "team messages"}) create_buffer(name);
  }
  void TearDown() override {
    buffers_autosave("");
    buffer_hooks() = {};
  }
  // The next save, a second after the last one.
  void next_save() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    buffers_save_due();
    buffers_saved();
  }
};

}  // namespace

// Texts far beyond what anyone reads are kept cut, between characters;
// a buffer keeps at most its bound in bytes, dropping the oldest first, and
// its current item stays on its text. What is spoken is the whole text.
TEST_F(saved_buffers, HugeTextsAreKeptCutAndEachBufferWithinItsBytes) {
  // "é" is two bytes: the cut falls inside one and moves before it.
  const std::string huge = "a" + [] {
    std::string s;
    for (int i = 0; i < 40000; ++i) s += "\xC3\xA9";
    return s;
  }();
  add_buffer_item("misc", huge);
  ASSERT_EQ(spoken.size(), 1u);
  EXPECT_EQ(spoken[0], huge);
  const std::string& kept = buffers[1].items.back();
  EXPECT_EQ(kept.size(), max_buffer_item_bytes - 1);
  EXPECT_EQ(huge.compare(0, kept.size(), kept), 0);
  EXPECT_TRUE(is_utf8(kept));

  buffers[1].pos = 0;
  const std::size_t count = 3 * max_buffer_bytes / max_buffer_item_bytes;
  for (std::size_t i = 0; i < count; ++i)
    add_buffer_item("misc", std::to_string(i) + std::string(max_buffer_item_bytes, 'x'));
  for (const auto* b : {&buffers[0], &buffers[1]}) {
    EXPECT_LE(text_bytes(*b), max_buffer_bytes) << b->name;
    EXPECT_GT(text_bytes(*b), max_buffer_bytes - max_buffer_item_bytes) << b->name;
    EXPECT_EQ(b->items.back().substr(0, std::to_string(count - 1).size()), std::to_string(count - 1)) << b->name;
  }
  // The oldest kept item is the current one: its own text was dropped.
  EXPECT_EQ(buffers[1].pos, 0);
  // A short text after them drops only as much as it needs.
  const auto before = buffers[1].items.size();
  add_buffer_item("misc", "short");
  EXPECT_EQ(buffers[1].items.size(), before);
  EXPECT_EQ(buffers[1].items.back(), "short");

  // A file from before the bound comes back within it.
  message_buffer old{"misc", false, {}, 0};
  for (int i = 0; i < 300; ++i) old.items.push_back(std::to_string(i) + std::string(20000, 'y'));
  old.pos = 290;
  ASSERT_TRUE(buffers_save(path, {old}));
  const auto loaded = buffers_decode(file_get_contents(path, "rb"));
  ASSERT_TRUE(loaded);
  const message_buffer& b = (*loaded)[0];
  EXPECT_LE(text_bytes(b), max_buffer_bytes);
  EXPECT_EQ(b.items.back().substr(0, 3), "299");
  EXPECT_EQ(b.items[static_cast<std::size_t>(b.pos)].substr(0, 3), "290");
}

// After the session's first save, a save appends what changed to the
// journal and leaves buffers2.dat alone; the file and journal read back as
// the buffers stand (texts, positions, mute flags, new buffers); at exit
// the file alone holds everything.
TEST_F(saved_buffers, SavesAppendWhatChangedAndReadBackWhole) {
  for (int i = 0; i < 60; ++i) add_buffer_item("misc", std::string(max_buffer_item_bytes, 'm'));
  buffers_autosave(path);
  add_buffer_item("team messages", "first");
  buffers_saved();
  const std::string file = testsupport::read_file(path);
  ASSERT_GT(file.size(), 2 * 60 * max_buffer_item_bytes);
  const auto journal_start = fs::file_size(journal);

  add_buffer_item("team messages", "second");
  buffers[1].muted = true;
  buffers[1].pos = 7;
  create_buffer("items");
  next_save();
  EXPECT_EQ(testsupport::read_file(path), file);
  const auto grown = fs::file_size(journal) - journal_start;
  EXPECT_GT(grown, 0u);
  EXPECT_LT(grown, 1024u) << "a save writes what changed";
  auto loaded = buffers_load(path);
  ASSERT_TRUE(loaded);
  expect_same(*loaded, buffers);

  // Records cut short by a kill, and a journal of another file, are
  // ignored from where they fail.
  add_buffer_item("misc", "third");
  next_save();
  const std::string whole = testsupport::read_file(journal);
  testsupport::write_file(journal, whole.substr(0, whole.size() - 3));
  loaded = buffers_load(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)[2].items, (std::deque<std::string>{"first", "second"}));
  EXPECT_EQ((*loaded)[1].items.back(), std::string(max_buffer_item_bytes, 'm'));
  EXPECT_EQ((*loaded)[1].muted, std::optional<bool>(true));
  testsupport::write_file(journal, whole);
  expect_same(*buffers_load(path), buffers);

  buffers_save_now();
  EXPECT_EQ(fs::file_size(journal), journal_start);
  const auto alone = buffers_decode(testsupport::read_file(path));
  ASSERT_TRUE(alone);
  expect_same(*alone, buffers);
  // Nothing waits after it: a second later nothing is written again.
  next_save();
  EXPECT_EQ(fs::file_size(journal), journal_start) << "the save at exit left its change waiting";

  // The old journal beside a file written since belongs to another file.
  testsupport::write_file(journal, whole);
  expect_same(*buffers_load(path), buffers);
}

// A save that fails (its journal is gone) loses nothing: the next one writes
// the file whole with every change since.
TEST_F(saved_buffers, AFailedSaveIsMadeGoodByTheNext) {
  buffers_autosave(path);
  add_buffer_item("misc", "one");
  buffers_saved();
  fs::remove(journal);
  add_buffer_item("misc", "two");
  next_save();
  add_buffer_item("misc", "three");
  next_save();
  expect_same(*buffers_load(path), buffers);
  EXPECT_EQ(buffers[1].items, (std::deque<std::string>{"one", "two", "three"}));
}

// A save that writes the file whole and fails (a folder stands where the
// file goes) leaves its change waiting, and so does a save at exit that
// fails the same way: once the name is free, the next save at exit writes
// the file with it.
TEST_F(saved_buffers, AFailedWholeSaveIsWrittenAtExit) {
  buffers_autosave(path);
  fs::create_directories(fs::path(path) / "in the way");
  add_buffer_item("misc", "kept");
  buffers_saved();
  ASSERT_FALSE(buffers_load(path)) << "the file was written through a folder";
  buffers_save_now();
  ASSERT_FALSE(buffers_load(path)) << "the file was written through a folder";
  fs::remove_all(path);
  buffers_save_now();
  const auto loaded = buffers_load(path);
  ASSERT_TRUE(loaded) << "the change was dropped";
  expect_same(*loaded, buffers);
  EXPECT_EQ(buffers[1].items, std::deque<std::string>{"kept"});
}

// Texts that arrive within one save and push out everything a buffer held
// (here "old", then the first of them) come back from the journal, and from
// the file written at exit, without the texts they pushed out.
TEST_F(saved_buffers, TextsThatPushOutAllABufferHeldReadBackWithoutIt) {
  add_buffer_item("misc", "old");
  buffers_autosave(path);
  add_buffer_item("team messages", "first");
  buffers_saved();
  // Exactly the bound, then a short text that pushes out the first of them.
  const std::size_t fill = max_buffer_bytes / max_buffer_item_bytes;
  for (std::size_t i = 0; i < fill; ++i) {
    std::string text = std::to_string(i) + " ";
    text.resize(max_buffer_item_bytes, 'x');
    add_buffer_item("misc", text);
  }
  add_buffer_item("misc", "short");
  ASSERT_EQ(buffers[1].items.size(), fill);
  ASSERT_EQ(buffers[1].items.front().substr(0, 2), "1 ");
  next_save();
  const auto loaded = buffers_load(path);
  ASSERT_TRUE(loaded);
  expect_same(*loaded, buffers);

  buffers_save_now();
  const auto alone = buffers_decode(testsupport::read_file(path));
  ASSERT_TRUE(alone);
  expect_same(*alone, buffers);
}

namespace {

// A journal record as the saves write it, around any payload.
std::string journal_record(const std::string& payload) {
  unsigned char sum[16];
  crypto_generichash(sum, sizeof sum, reinterpret_cast<const unsigned char*>(payload.data()), payload.size(),
                     nullptr, 0);
  std::string hex;
  for (unsigned char c : sum) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  return "record " + std::to_string(payload.size()) + " " + hex + "\n" + payload + "\n";
}

}  // namespace

// A record whose sum holds but whose content has another shape (another
// build's, say) ends the journal there: the buffers read back as the
// records before it left them.
TEST_F(saved_buffers, ARecordOfAnotherShapeEndsTheJournal) {
  buffers_autosave(path);
  add_buffer_item("misc", "kept");
  buffers_saved();
  next_save();
  const std::string whole = testsupport::read_file(journal);
  const auto before = buffers_load(path);
  ASSERT_TRUE(before);
  for (const std::string payload :
       {R"([1,2])", R"({"buffers":[]})", R"({"gains":[]})", R"({"buffers":[],"gains":[],"more":1})", R"("text")"}) {
    testsupport::write_file(journal, whole + journal_record(payload) + journal_record(R"({"buffers":[],"gains":[]})"));
    std::optional<std::vector<message_buffer>> loaded;
    ASSERT_NO_THROW(loaded = buffers_load(path)) << payload;
    ASSERT_TRUE(loaded) << payload;
    expect_same(*loaded, *before);
  }
}

// With saving off, leaving the program writes nothing and says nothing.
TEST_F(saved_buffers, WithSavingOffTheExitWritesNothing) {
  add_buffer_item("misc", "not kept");
  testing::internal::CaptureStderr();
  buffers_save_now();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
