#include <filesystem>
#include <set>

#include "game/game_module.h"
#include "game/startup/keymap.h"
#include "tests/startup/startup_fixture.h"

namespace fs = std::filesystem;

namespace {

class keymap_test : public startup_test {
 protected:
  keymap_test() { testsupport::write_file(program_.path() / "kalvora.jkm", "key map v2"); }

  fs::path root() const { return settings_.path() / "Freedom Scientific" / "JAWS"; }
  fs::path language(const std::string& version, const std::string& lang) const {
    return root() / version / "Settings" / lang;
  }
  // Two versions with two languages each, the two entries that are no
  // languages, one that differs from them only in case, a file among the
  // languages and a file among the versions.
  void make_two_versions() {
    for (const char* version : {"2023", "2024"}) {
      for (const char* lang : {"enu", "deu", "VoiceProfiles", "Notifications"})
        fs::create_directories(language(version, lang));
      testsupport::write_file(language(version, "notes.txt"), "not a folder");
    }
    fs::create_directories(language("2024", "voiceprofiles"));
    testsupport::write_file(root() / "settings.ini", "not a version");
  }
  // Every language folder that holds `file`.
  std::set<fs::path> holding(const std::string& file) const {
    std::set<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root()))
      if (entry.path().filename() == file) found.insert(entry.path().parent_path());
    return found;
  }
};

std::set<std::string> as_set(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

}  // namespace

TEST_F(keymap_test, without_screen_reader_folders_nothing_happens) {
  gm.compiled = true;
  EXPECT_TRUE(get_installed_jaws_versions().empty());
  EXPECT_TRUE(get_user_languages("2024").empty());
  jawscheck();
  EXPECT_TRUE(fs::exists(program_.path() / "kalvora.jkm"));
  EXPECT_FALSE(fs::exists(settings_.path() / "Freedom Scientific"));
}

TEST_F(keymap_test, versions_and_languages_leave_out_files_and_the_two_special_entries) {
  make_two_versions();
  EXPECT_EQ(as_set(get_installed_jaws_versions()), (std::set<std::string>{"2023", "2024"}));
  // Language entries are not tested for being folders; only the two names
  // (exactly, case counts) are left out.
  EXPECT_EQ(as_set(get_user_languages("2024")), (std::set<std::string>{"enu", "deu", "notes.txt", "voiceprofiles"}));
  EXPECT_EQ(as_set(get_user_languages("2023")), (std::set<std::string>{"enu", "deu", "notes.txt"}));
}

// The packaged build installs the map once, in the first language folder
// (in listing order) that takes the copy, and deletes its own file.
TEST_F(keymap_test, packaged_build_installs_once_and_deletes_the_source) {
  make_two_versions();
  testsupport::write_file(language("2023", "enu") / "kalvora.jkm", "key map v1");
  gm.compiled = true;

  fs::path first;
  for (const auto& version : get_installed_jaws_versions())
    for (const auto& lang : get_user_languages(version))
      if (first.empty() && fs::is_directory(language(version, lang))) first = language(version, lang);

  jawscheck();
  EXPECT_FALSE(fs::exists(program_.path() / "kalvora.jkm"));
  EXPECT_EQ(testsupport::read_file(first / "kalvora.jkm"), "key map v2");
  std::set<fs::path> expected = {first};
  if (first != language("2023", "enu")) expected.insert(language("2023", "enu"));  // the old copy stays
  EXPECT_EQ(holding("kalvora.jkm"), expected);
  EXPECT_TRUE(holding("kalvora_dev.jkm").empty());

  // A later start finds no source and changes nothing.
  jawscheck();
  EXPECT_EQ(holding("kalvora.jkm"), expected);
}

// A development run copies into every language, twice, and keeps the
// source; an existing map is overwritten.
TEST_F(keymap_test, development_run_installs_everywhere_under_both_names) {
  make_two_versions();
  testsupport::write_file(language("2024", "deu") / "kalvora.jkm", "key map v1");
  gm.compiled = false;
  jawscheck();

  const std::set<fs::path> languages = {language("2023", "enu"), language("2023", "deu"), language("2024", "enu"),
                                        language("2024", "deu"), language("2024", "voiceprofiles")};
  EXPECT_EQ(holding("kalvora.jkm"), languages);
  EXPECT_EQ(holding("kalvora_dev.jkm"), languages);
  EXPECT_EQ(testsupport::read_file(language("2024", "deu") / "kalvora.jkm"), "key map v2");
  EXPECT_TRUE(fs::exists(program_.path() / "kalvora.jkm"));
}

TEST_F(keymap_test, missing_source_is_silent) {
  make_two_versions();
  fs::remove(program_.path() / "kalvora.jkm");
  gm.compiled = true;
  EXPECT_NO_THROW(jawscheck());
  EXPECT_TRUE(holding("kalvora.jkm").empty());
  EXPECT_NO_THROW(install_language("enu", "no such version"));
}
