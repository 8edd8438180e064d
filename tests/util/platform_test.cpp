#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "engine/util/cid.h"
#include "engine/util/constants.h"
#include "engine/util/file_directories.h"
#include "engine/util/updater.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/temp_dirs.h"

using testsupport::read_file;
using testsupport::temp_dir;
using testsupport::write_file;

TEST(Files, FolderAndFileCalls) {
  temp_dir dir;
  const std::string lang = (dir / "lang").string();
  EXPECT_FALSE(directory_exists(lang));
  EXPECT_TRUE(directory_create(lang));
  EXPECT_TRUE(directory_create(lang));  // already there
  EXPECT_TRUE(directory_exists(lang));
  EXPECT_FALSE(directory_create((dir / "a/b").string()));  // one folder only
  EXPECT_FALSE(file_exists(lang));

  const std::string file = lang + "/.lng";
  EXPECT_TRUE(file_put_contents(file, "x=y"));
  EXPECT_TRUE(file_exists(file));
  EXPECT_EQ(file_get_contents(file, "r", "utf-8"), "x=y");
  EXPECT_TRUE(file_delete(file));
  EXPECT_FALSE(file_exists(file));
  EXPECT_TRUE(file_delete(file));  // absent is no failure
  EXPECT_FALSE(file_delete(lang));  // not a file
  EXPECT_EQ(file_get_contents(file), "");
  EXPECT_FALSE(file_put_contents((dir / "missing/x").string(), "x"));
}

TEST(Files, Utf8ReaderRefusesWhatIsNotUtf8) {
  temp_dir dir;
  struct {
    std::string bytes;
    bool text;
  } cases[] = {{"plain", true},           {"Güle güle 😀", true},  {"", true},
               {"\xFFKLV", false},        {"a\xC3", false},       {"\xC0\xAF", false},
               {"\xED\xA0\x80", false},   {"\xF4\x90\x80\x80", false}};
  for (const auto& c : cases) {
    write_file(dir / "f", c.bytes);
    EXPECT_EQ(file_get_contents((dir / "f").string(), "r", "utf-8"), c.text ? c.bytes : "");
    EXPECT_EQ(file_get_contents((dir / "f").string(), "rb"), c.bytes);
  }
}

// A reader's limit holds whatever the file's size said when it was opened:
// a file of the system's (its size given as 0) or one that grows while it
// is read is cut off at the limit too, and nothing of it is left to the
// caller, as with a file whose size alone is too large.
TEST(Files, ReadingStopsAtTheLimitAndLeavesNothingOfATooLargeFile) {
  temp_dir dir;
  write_file(dir / "ten", "0123456789");
  const std::string sizeless = "/proc/self/maps";  // thousands of bytes, a stated size of 0
  ASSERT_GT(read_file(sizeless).size(), 100u);
  const struct {
    std::string path;
    std::size_t limit;
    file_read result;
  } cases[] = {
      {(dir / "ten").string(), 10, file_read::ok},
      {(dir / "ten").string(), 9, file_read::too_large},
      {sizeless, 100, file_read::too_large},
      {sizeless, 1u << 20, file_read::ok},
  };
  for (const auto& c : cases) {
    std::string data = "left from before";
    std::string error;
    EXPECT_EQ(read_file(c.path, data, &error, c.limit), c.result) << c.path << " " << c.limit;
    if (c.result == file_read::ok) {
      EXPECT_LE(data.size(), c.limit) << c.path;
      EXPECT_FALSE(data.empty()) << c.path;
      continue;
    }
    EXPECT_EQ(data, "") << c.path << " " << c.limit;
    EXPECT_EQ(error, c.path + ": is larger than " + std::to_string(c.limit) + " bytes");
  }
}

// A read that is refused after the file was opened (a folder, a pipe, a
// file too large, one that grows past the limit) gives its descriptor
// back: a server that makes the client read such a file again and again
// must not use up what the process may hold open.
TEST(Files, AReadThatIsRefusedKeepsNoDescriptorOpen) {
  temp_dir dir;
  write_file(dir / "ten", "0123456789");
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  const struct {
    std::string path;
    std::size_t limit;
    file_read result;
  } cases[] = {
      {(dir / "folder").string(), 1u << 20, file_read::unreadable},
      {(dir / "pipe").string(), 1u << 20, file_read::unreadable},
      {(dir / "ten").string(), 9, file_read::too_large},
      {"/proc/self/maps", 100, file_read::too_large},
  };
  for (const auto& c : cases) {
    const auto before = testsupport::open_descriptors();
    for (int i = 0; i < 50; ++i) {
      std::string data;
      ASSERT_EQ(read_file(c.path, data, nullptr, c.limit), c.result) << c.path;
    }
    // Fifty reads of it: a leak shows as fifty more. A few may be another
    // thread's of the program, open for a moment.
    EXPECT_LT(testsupport::open_descriptors() - before, 10) << c.path;
  }
}

TEST(Constants, AppdataFollowsTheEnvironment) {
  setenv("HOME", "/home/player", 1);
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(DIRECTORY_APPDATA(), "/tmp/cfg");
  setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // invalid, ignored
  EXPECT_EQ(DIRECTORY_APPDATA(), "/home/player/.config");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(DIRECTORY_APPDATA(), "/home/player/.config");

  const int directions[] = {Left, Right, Backward, Forward, Up, Down};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NE(directions[i], -3);
    for (int j = i + 1; j < 6; ++j) EXPECT_NE(directions[i], directions[j]);
  }
}

TEST(ComputerId, StableHexAndNotTheMachineId) {
  const std::string id = generate_computer_id();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(generate_computer_id(), id);
  const std::string machine = read_file("/etc/machine-id");
  if (machine.size() >= 32) {
    EXPECT_EQ(id.find(machine.substr(0, 16)), std::string::npos);
  }
}

TEST(Updater, ReportsNoUpdate) {
  EXPECT_FALSE(updater::check());
  EXPECT_FALSE(updater::sndcheck());
}
