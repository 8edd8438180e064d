// The launcher's steps before the game loads: the libraries by the install
// procedure, the working directory, and the sound-pack swap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/util/security.h"
#include "launcher/install.h"
#include "launcher/startup_steps.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dirs.h"

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::temp_dir;
using testsupport::write_file;

namespace {

// Every entry of a folder, recursively, as relative paths.
std::vector<std::string> listing(const fs::path& folder) {
  // Directory iteration has no fixed order, so the paths are sorted to compare equal to a literal
  // list. An empty folder gives an empty vector.
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    out.push_back(fs::relative(entry.path(), folder).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The literal is split because E is a hex digit and would be read as part of the \x escape. The
// length is that one byte plus the 24 characters after it.
const std::string phonon_bytes = std::string("\x7f" "ELF phonon library bytes", 25);
const std::string binding_bytes = "binding library bytes";

// A local web server holding both libraries. It must outlive any install from the returned list,
// whose addresses point at it.
struct download_site {
  testsupport::http_server web;
  download_site() {
    web.serve("/libphonon.so", phonon_bytes, 200, "application/octet-stream");
    web.serve("/libsodium_binding.so", binding_bytes, 200, "application/octet-stream");
  }
  std::vector<launcher::library> libraries(const std::string& digest1, const std::string& digest2) {
    // configured_libraries() reads these variables, so they are set first. They stay set for the
    // rest of the process, beyond the test that called this.
    setenv("KALVORA_DOWNLOAD", (web.base_url() + "/").c_str(), 1);
    setenv("KALVORA_DOWNLOAD_SHA256_1", digest1.c_str(), 1);
    setenv("KALVORA_DOWNLOAD_SHA256_2", digest2.c_str(), 1);
    return launcher::configured_libraries();
  }
  std::vector<launcher::library> good() {
    // Digests of the very bytes served, so an install from this list passes its check.
    return libraries(string_hash(phonon_bytes), string_hash(binding_bytes));
  }
};

}  // namespace

TEST(Launcher, PackSwapTable) {
  struct row {
    const char* name;
    bool waiting;       // sounds1.dat is a file
    bool waiting_dir;   // sounds1.dat is a folder
    bool current;       // sounds.dat exists
    std::vector<std::string> after;
    std::string pack;   // sounds.dat's content afterwards ("" when absent)
  };
  // With no waiting file the swap has nothing to do and still counts as success, and a folder
  // under the waiting name is left where it is.
  const row rows[] = {
      {"both", true, false, true, {"sounds.dat"}, "new"},
      {"only waiting", true, false, false, {"sounds.dat"}, "new"},
      {"only current", false, false, true, {"sounds.dat"}, "old"},
      {"folder named sounds1.dat", false, true, true, {"sounds.dat", "sounds1.dat"}, "old"},
      {"neither", false, false, false, {}, ""},
  };
  for (const row& r : rows) {
    temp_dir folder;
    if (r.waiting) write_file(folder / "sounds1.dat", "new");
    if (r.waiting_dir) fs::create_directory(folder / "sounds1.dat");
    if (r.current) write_file(folder / "sounds.dat", "old");
    std::string error;
    EXPECT_TRUE(launcher::swap_sound_pack(folder.path(), error)) << r.name << ": " << error;
    EXPECT_EQ(listing(folder.path()), r.after) << r.name;
    EXPECT_EQ(read_file(folder / "sounds.dat"), r.pack) << r.name;
  }
}

TEST(Launcher, FailedPackSwapKeepsTheWaitingPack) {
  temp_dir folder;
  write_file(folder / "sounds1.dat", "new");
  // A file cannot be renamed over a folder, and a plain remove cannot clear one that has content,
  // so the swap has to fail here.
  write_file(folder / "sounds.dat" / "in the way", "x");  // a folder that is not empty
  std::string error;
  EXPECT_FALSE(launcher::swap_sound_pack(folder.path(), error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(read_file(folder / "sounds1.dat"), "new");
}

TEST(Launcher, InstallPutsCheckedBytesInPlace) {
  download_site site;
  temp_dir folder;
  std::string error;
  ASSERT_TRUE(launcher::install_library(site.web.base_url() + "/libphonon.so", folder / "libphonon.so",
                                        string_hash(phonon_bytes), error))
      << error;
  EXPECT_EQ(read_file(folder / "libphonon.so"), phonon_bytes);
  // The single entry also shows that no temporary download stays beside the library.
  EXPECT_EQ(listing(folder.path()), std::vector<std::string>{"libphonon.so"});
}

TEST(Launcher, InstallFailuresLeaveNothingBehind) {
  download_site site;
  site.web.serve("/broken.so", "server error", 500);
  struct row {
    const char* name;
    std::string path;
    std::string digest;
  };
  // Each row leaves one cause of failure. The error reply carries the correct digest of its own
  // body, so only status 500 can reject it, and an empty digest must refuse the install, not skip
  // the check.
  const row rows[] = {
      {"digest mismatch", "/libphonon.so", string_hash(binding_bytes)},
      {"no digest configured", "/libphonon.so", ""},
      {"missing file", "/nothing.so", string_hash(phonon_bytes)},
      {"error reply", "/broken.so", string_hash("server error")},
  };
  for (const row& r : rows) {
    temp_dir folder;
    std::string error;
    EXPECT_FALSE(launcher::install_library(site.web.base_url() + r.path, folder / "lib.so", r.digest, error))
        << r.name;
    EXPECT_FALSE(error.empty()) << r.name;
    EXPECT_TRUE(listing(folder.path()).empty()) << r.name;
  }
}

// Checked bytes that cannot be put under the library's name (a folder
// stands there) fail the install and leave no file behind.
TEST(Launcher, InstallThatCannotPutTheLibraryInPlaceFails) {
  download_site site;
  temp_dir folder;
  fs::create_directories(folder / "libphonon.so" / "in the way");
  std::string error;
  EXPECT_FALSE(launcher::install_library(site.web.base_url() + "/libphonon.so", folder / "libphonon.so",
                                         string_hash(phonon_bytes), error));
  // This wording shows that the last step failed, after the download and the digest check had
  // passed.
  EXPECT_NE(error.find("cannot put"), std::string::npos) << error;
  EXPECT_EQ(listing(folder.path()), (std::vector<std::string>{"libphonon.so", "libphonon.so/in the way"}));
}

TEST(Launcher, DigestLetterCaseDoesNotMatter) {
  download_site site;
  temp_dir folder;
  std::string digest = string_hash(phonon_bytes);
  // toupper() is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string error;
  EXPECT_TRUE(launcher::install_library(site.web.base_url() + "/libphonon.so", folder / "p.so", digest, error));
}

TEST(Launcher, NoDownloadLocationMeansNoLibraries) {
  // An earlier test in the same process may have left the variable set.
  unsetenv("KALVORA_DOWNLOAD");
  EXPECT_TRUE(launcher::configured_libraries().empty());
}

TEST(Launcher, LibrariesInPlaceAreNeitherFetchedNorTouched) {
  download_site site;
  auto libraries = site.good();
  temp_dir folder;
  // The content does not match the configured digest: a library that is present is accepted as it
  // is, without being hashed again.
  write_file(folder / "_internal" / "libphonon.so", "installed");
  write_file(folder / "_internal" / "sodium" / "libsodium_binding.so", "installed");
  std::string error;
  EXPECT_TRUE(launcher::ensure_libraries(folder.path(), libraries, error)) << error;
  EXPECT_TRUE(site.web.requests().empty());
  EXPECT_EQ(read_file(folder / "_internal" / "libphonon.so"), "installed");
}

TEST(Launcher, MissingLibrariesAreInstalledAndTheBindingGetsItsFolder) {
  download_site site;
  auto libraries = site.good();
  temp_dir folder;
  // The library folder has to exist beforehand; only the sodium folder inside it is made by the
  // install.
  fs::create_directory(folder / "_internal");
  std::string error;
  ASSERT_TRUE(launcher::ensure_libraries(folder.path(), libraries, error)) << error;
  EXPECT_EQ(listing(folder.path()),
            (std::vector<std::string>{"_internal", "_internal/libphonon.so", "_internal/sodium",
                                      "_internal/sodium/libsodium_binding.so"}));
  EXPECT_EQ(read_file(folder / "_internal" / "sodium" / "libsodium_binding.so"), binding_bytes);
}

TEST(Launcher, ExistingEmptyBindingFolderIsUsed) {
  download_site site;
  auto libraries = site.good();
  temp_dir folder;
  write_file(folder / "_internal" / "libphonon.so", "installed");
  fs::create_directory(folder / "_internal" / "sodium");
  std::string error;
  ASSERT_TRUE(launcher::ensure_libraries(folder.path(), libraries, error)) << error;
  // One request, for the binding alone, because the first library is already there.
  EXPECT_EQ(site.web.requests().size(), 1u);
  EXPECT_EQ(read_file(folder / "_internal" / "sodium" / "libsodium_binding.so"), binding_bytes);
}

TEST(Launcher, DigestMismatchStopsTheStartAndInstallsNothing) {
  download_site site;
  // Only the first digest is wrong. The second library would pass its check, yet the listing below
  // shows that it is not installed either.
  auto libraries = site.libraries(string_hash("something else"), string_hash(binding_bytes));
  temp_dir folder;
  fs::create_directory(folder / "_internal");
  // A waiting pack that keeps its name shows that the swap, a later step of prepare(), was not
  // reached.
  write_file(folder / "sounds1.dat", "new");
  testsupport::temp_dir elsewhere;
  fs::current_path(elsewhere.path());
  std::string error;
  EXPECT_FALSE(launcher::prepare(folder.path(), libraries, error));
  EXPECT_EQ(listing(folder.path()), (std::vector<std::string>{"_internal", "sounds1.dat"}));
  // Later steps did not run.
  EXPECT_EQ(fs::current_path(), elsewhere.path());
}

TEST(Launcher, LibraryFolderIsNeverCreated) {
  download_site site;
  auto libraries = site.good();
  temp_dir folder;
  std::string error;
  // Without _internal the call fails and does not create it, unlike a missing sodium folder, which
  // is made on demand.
  EXPECT_FALSE(launcher::ensure_libraries(folder.path(), libraries, error));
  EXPECT_TRUE(listing(folder.path()).empty());
}

TEST(Launcher, PrepareEntersTheProgramFolderAndSwapsThePack) {
  temp_dir folder;
  write_file(folder / "sounds1.dat", "new");
  write_file(folder / "sounds.dat", "old");
  testsupport::temp_dir elsewhere;
  // Starts from another folder, so that the change of working directory can be seen.
  fs::current_path(elsewhere.path());
  std::string error;
  ASSERT_TRUE(launcher::prepare(folder.path(), {}, error)) << error;
  // The system reports the working directory with symbolic links resolved, so the expected path is
  // made canonical as well.
  EXPECT_EQ(fs::current_path(), fs::canonical(folder.path()));
  // The relative name finds the file only because prepare() has changed the working directory.
  EXPECT_EQ(read_file("sounds.dat"), "new");
  EXPECT_TRUE(listing(elsewhere.path()).empty());
}
