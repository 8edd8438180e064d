/*
 * Runs the savedata key-value store against real files. Values go in with add, reach the disk with
 * save, and are mostly read back through a second store after load, so the file and not memory
 * supplies the answer. Failures are provoked for real, with a file-size limit, a folder or pipe in
 * the file's place, and SIGKILL in a forked child. A store carries state from one call to the
 * next, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/util/savedata.h"
#include "tests/support/temp_dirs.h"

using nlohmann::json;
using testsupport::read_file;
using testsupport::temp_dir;
using testsupport::write_file;

namespace {

std::vector<std::string> leftovers(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().starts_with(".tmp-"))
      names.push_back(e.path().filename().string());
  return names;
}

// Saves under a file-size limit that makes the write stop part-way, as a
// full disk would.
bool save_on_a_full_disk(savedata& sd) {
  // The limit has to end with this function: callers go on to use files, and one saves the same
  // megabyte again and expects success. A save must exceed 65,536 bytes to run into it.
  const testsupport::file_size_limit full(64 * 1024);
  if (!full.set()) {
    ADD_FAILURE() << "cannot set a file-size limit";
    return false;
  }
  return sd.save();
}

}  // namespace

TEST(Savedata, EveryKindOfValueComesBackAsItWasAdded) {
  temp_dir dir;
  const std::string path = (dir / "kalvora/settings.dat").string();
  {
    savedata sd(path);
    sd.add("charvoice", 1);
    sd.add("mapmusicoldversion", -25);
    sd.add("samplerate", 48000);
    sd.add("mastervolume2", 0.7000000000000001);
    sd.add("name", "Zoë");
    sd.add("favoriitem", "");
    sd.add("playervolumes", json{{"bob", 40}, {"ann", 100}});
    sd.add("soundcard", nullptr);
    sd.add("jcontrols", "{\"fire\":3}");
    sd.add("g.focus0", "slot");
    // The literal is split because \xffb would be taken as one hexadecimal escape. The byte 0xff
    // cannot occur in UTF-8, so it comes back as U+FFFD, the three bytes EF BF BD.
    sd.add("badbytes", std::string("a\xff" "b"));
    ASSERT_TRUE(sd.save());  // makes the missing folder
  }
  savedata sd(path);
  ASSERT_TRUE(sd.load());
  EXPECT_EQ(sd.read("charvoice"), json(1));
  // The library's == treats 48000 and 48000.0 as equal, so the type is asked for separately.
  EXPECT_TRUE(sd.read("samplerate").is_number_integer());
  EXPECT_EQ(sd.readn("mapmusicoldversion"), -25);
  EXPECT_EQ(sd.readn("samplerate"), 48000);
  EXPECT_DOUBLE_EQ(sd.readf("mastervolume2"), 0.7000000000000001);
  EXPECT_EQ(sd.read("name"), json("Zoë"));
  EXPECT_EQ(sd.read("favoriitem"), json(""));
  EXPECT_EQ(sd.read("playervolumes"), (json{{"bob", 40}, {"ann", 100}}));
  // read gives null both for a stored null and for a missing key; exists tells them apart, as
  // privacy shows below.
  EXPECT_TRUE(sd.exists("soundcard"));
  EXPECT_TRUE(sd.read("soundcard").is_null());
  EXPECT_EQ(sd.read("jcontrols"), json("{\"fire\":3}"));  // a text, not decoded
  EXPECT_EQ(sd.read("g.focus0"), json("slot"));
  EXPECT_EQ(sd.read("badbytes"), json("a\xEF\xBF\xBD" "b"));  // saved, not refused
  EXPECT_FALSE(sd.exists("privacy"));
  EXPECT_TRUE(sd.read("privacy").is_null());
  EXPECT_EQ(sd.readn("privacy"), 0);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
}

TEST(Savedata, ReadnAndReadfDefineEveryKind) {
  savedata sd("/nonexistent/settings.dat");
  // readn cuts toward zero, so -3.9 gives -3 and the text "4.5" gives 4. Text that is no number,
  // null and an object give 0. 1e300 does not fit an int and stops at 2147483647, where a plain
  // cast would be undefined; readf returns it unchanged.
  struct {
    json value;
    int n;
    double f;
  } cases[] = {{12, 12, 12},         {-3.9, -3, -3.9},  {true, 1, 1},     {"42", 42, 42},
               {"4.5", 4, 4.5},      {"abc", 0, 0},     {"", 0, 0},       {nullptr, 0, 0},
               {json::object(), 0, 0}, {1e300, 2147483647, 1e300}};
  for (const auto& c : cases) {
    sd.add("k", c.value);
    EXPECT_EQ(sd.readn("k"), c.n) << c.value;
    EXPECT_DOUBLE_EQ(sd.readf("k"), c.f) << c.value;
  }
}

TEST(Savedata, FirstStartWithoutFileIsAnEmptyStore) {
  temp_dir dir;
  savedata sd((dir / "settings.dat").string());
  // load replaces the contents instead of merging into them: this value is gone afterwards
  // although there was no file to read.
  sd.add("stale", 1);
  EXPECT_TRUE(sd.load());
  EXPECT_FALSE(sd.exists("stale"));
}

TEST(Savedata, DamagedFileIsKeptAsideAndReadsAsEmpty) {
  // Covers text that does not parse (cut off, empty, binary) and text that parses but is not an
  // object (an array, null). Both kinds count as damage.
  for (const std::string damaged : {"{\"name\": \"bo", "", "[1, 2]", "\x01\x02garbage", "null"}) {
    temp_dir dir;
    const auto path = dir / "settings.dat";
    write_file(path, damaged);
    savedata sd(path.string());
    EXPECT_FALSE(sd.load()) << damaged;
    EXPECT_FALSE(sd.exists("name"));
    EXPECT_EQ(read_file(dir / "settings.dat.corrupt"), damaged);
    // Unlike an unreadable file, a damaged one does not block saving: its bytes are already in the
    // .corrupt copy, so the same store can write a new file.
    sd.add("name", "bob");
    ASSERT_TRUE(sd.save());
    savedata again(path.string());
    EXPECT_TRUE(again.load());
    EXPECT_EQ(again.read("name"), json("bob"));
  }
}

TEST(Savedata, ASecondDamagedFileKeepsTheFirstCopy) {
  temp_dir dir;
  const auto path = dir / "settings.dat";
  for (const std::string damaged : {"first {", "second {", "third {"}) {
    write_file(path, damaged);
    savedata sd(path.string());
    EXPECT_FALSE(sd.load());
  }
  EXPECT_EQ(read_file(dir / "settings.dat.corrupt"), "first {");
  EXPECT_EQ(read_file(dir / "settings.dat.corrupt.2"), "second {");
  EXPECT_EQ(read_file(dir / "settings.dat.corrupt.3"), "third {");
}

// A store that exists but cannot be read (here a folder, or a pipe, where
// the file should be: permissions do not stop the test's root user) holds
// the account: it is neither moved aside nor written over.
TEST(Savedata, UnreadableFileIsLeftInPlaceAndNeverWrittenOver) {
  temp_dir dir;
  const auto path = dir / "settings.dat";
  std::filesystem::create_directory(path);
  write_file(path / "inside", "kept");
  savedata sd(path.string());
  EXPECT_FALSE(sd.load());
  EXPECT_NE(sd.unreadable(), "");
  sd.add("name", "bob");
  EXPECT_FALSE(sd.save());
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(read_file(path / "inside"), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir / "settings.dat.corrupt"));

  const auto pipe = dir / "pipe.dat";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  savedata piped(pipe.string());
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here; a plain
  // open would hang the test.
  EXPECT_FALSE(piped.load()) << "returns instead of waiting on the pipe";
  EXPECT_FALSE(piped.save());
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));

  // Once it can be read again, saving works again.
  std::filesystem::remove_all(path);
  write_file(path, "{\"name\": \"ann\"}");
  EXPECT_TRUE(sd.load());
  EXPECT_EQ(sd.unreadable(), "");
  EXPECT_TRUE(sd.save());
}

TEST(Savedata, SaveThatFailsHalfWayLeavesTheOldFileWhole) {
  temp_dir dir;
  const auto path = dir / "settings.dat";
  savedata sd(path.string());
  sd.add("name", "old");
  ASSERT_TRUE(sd.save());
  const std::string before = read_file(path);

  sd.add("big", std::string(1 << 20, 'x'));
  const bool saved = save_on_a_full_disk(sd);

  EXPECT_FALSE(saved);
  EXPECT_EQ(read_file(path), before);
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

TEST(Savedata, KilledDuringSaveNeverLeavesAPartialFile) {
  temp_dir dir;
  const std::string path = (dir / "settings.dat").string();
  {
    savedata first(path);
    first.add("v", "a");
    ASSERT_TRUE(first.save());
  }
  const std::string a(300000, 'a'), b(300000, 'b');
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child stays in the endless loop until it is killed, so it cannot return into the test
    // runner and run the remaining tests a second time.
    if (child == 0) {
      savedata sd(path);
      for (int i = 0;; ++i) {
        // The value has to alternate: a save with nothing changed writes nothing, and the kill
        // would then hit an idle loop.
        sd.add("v", i % 2 ? a : b);
        sd.save();
      }
    }
    // The delay grows by 2.5 ms a round, from 3000 to 3000 + 11 * 2500 = 30500 microseconds, which
    // moves the kill across different points of a save.
    usleep(static_cast<useconds_t>(3000 + round * 2500));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    savedata sd(path);
    ASSERT_TRUE(sd.load()) << "round " << round;
    const json v = sd.read("v");
    // The short "a" is allowed because the child may die before its first save is complete. A mix
    // or a cut-off value matches none of the three.
    EXPECT_TRUE(v == json("a") || v == json(a) || v == json(b)) << "round " << round;
  }
}

// A save whose text the file already holds leaves the file alone (it is not
// replaced, so its inode stays); a changed value, a file that is not the
// one last read or written, or a save after a failed one is written.
TEST(Savedata, SaveWritesOnlyWhatTheFileDoesNotHoldYet) {
  temp_dir dir;
  const auto path = dir / "settings.dat";
  const auto inode = [&] {
    struct stat st {};
    // A missing file gives 0, so in the removed-file case the inode of the newly written file
    // differs from before.
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };

  savedata sd(path.string());
  sd.add("name", "ann");
  ASSERT_TRUE(sd.save());
  const std::string first = read_file(path);
  ino_t before = inode();
  EXPECT_TRUE(sd.save());
  EXPECT_EQ(inode(), before) << "unchanged save replaced the file";

  sd.add("name", "bob");
  EXPECT_TRUE(sd.save());
  EXPECT_NE(inode(), before) << "changed save was not written";
  {
    savedata fresh(path.string());
    ASSERT_TRUE(fresh.load());
    EXPECT_EQ(fresh.read("name"), "bob");
    // A file this store wrote and a fresh store read back holds its text.
    before = inode();
    EXPECT_TRUE(fresh.save());
    EXPECT_EQ(inode(), before) << "saving what was read replaced the file";
  }

  struct external_case {
    const char* what;
    std::function<void()> change;
  };
  const external_case cases[] = {
      // Another layout of the same keys (an older version's file) is
      // written once in this store's own.
      {"same keys in another layout", [&] { write_file(path, "{\"name\":\"bob\"}"); }},
      {"file removed", [&] { std::filesystem::remove(path); }},
      {"file replaced by another", [&] {
         write_file(dir / "other", first);
         std::filesystem::rename(dir / "other", path);
       }},
  };
  for (const auto& c : cases) {
    savedata store(path.string());
    store.add("name", "bob");
    ASSERT_TRUE(store.save()) << c.what;
    ASSERT_TRUE(store.load()) << c.what;
    c.change();
    // Taken after the change, so a difference below is the work of save and not of the change
    // itself.
    before = inode();
    EXPECT_TRUE(store.save()) << c.what;
    EXPECT_NE(inode(), before) << c.what;
    savedata check(path.string());
    ASSERT_TRUE(check.load()) << c.what;
    EXPECT_EQ(check.read("name"), "bob") << c.what;
  }

  // A save that failed is tried again in full although nothing changed.
  savedata retry(path.string());
  ASSERT_TRUE(retry.load());
  retry.add("big", std::string(1 << 20, 'x'));
  ASSERT_FALSE(save_on_a_full_disk(retry));
  // A failed save must not be remembered as the file's contents, or this call would return true
  // without writing and the load below would miss big.
  EXPECT_TRUE(retry.save());
  savedata check(path.string());
  ASSERT_TRUE(check.load());
  EXPECT_EQ(check.read("big"), std::string(1 << 20, 'x'));
}
