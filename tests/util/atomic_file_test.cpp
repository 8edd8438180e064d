// What a save killed half-way leaves in a folder, and what removing it
// touches: the temporary files of write_file_atomic and nothing else.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/util/atomic_file.h"
#include "tests/support/temp_dirs.h"

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::temp_dir;
using testsupport::write_file;

namespace {

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

TEST(AtomicFile, TheTemporariesOfKilledSavesAreRemovedAndNothingElse) {
  temp_dir dir;
  ASSERT_TRUE(write_file_atomic((dir / "settings.dat").string(), "{}"));
  // What a kill between the temporary's creation and its rename leaves: a
  // name made the way write_file_atomic makes its own.
  for (int i = 0; i < 3; ++i) {
    std::string name = (dir / ".tmp-XXXXXX").string();
    const int fd = mkstemp(name.data());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "{\"half", 6), 6);
    close(fd);
  }
  // Names of other shapes, a folder and a link of the same shape.
  for (const char* other : {".tmp-abc", ".tmp-abcdefg", ".tmp-ab.d_f", "notes.tmp-Ab12Cd", "tmp-Ab12Cd"})
    write_file(dir / other, "kept");
  fs::create_directory(dir / ".tmp-Dir123");
  temp_dir elsewhere;
  write_file(elsewhere / "target", "kept");
  fs::create_symlink(elsewhere / "target", dir / ".tmp-Lnk123");

  remove_stale_temporary_files(dir.path().string());

  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"settings.dat", ".tmp-abc", ".tmp-abcdefg", ".tmp-ab.d_f",
                                                         "notes.tmp-Ab12Cd", "tmp-Ab12Cd", ".tmp-Dir123",
                                                         ".tmp-Lnk123"}));
  EXPECT_EQ(read_file(dir / "settings.dat"), "{}");
  EXPECT_EQ(read_file(elsewhere / "target"), "kept");
  // A folder that is not there is nothing to do.
  EXPECT_NO_FATAL_FAILURE(remove_stale_temporary_files((dir / "missing").string()));
}
