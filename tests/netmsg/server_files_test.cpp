// What the server may have the client write, open or switch: files in the
// program's folder, language files, web links, the clipboard; and the
// messages that end the match. Unsafe names and links change nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/speech/miscellaneous.h"
#include "engine/util/open_link.h"
#include "engine/util/security.h"
#include "engine/util/translation.h"
#include "game/netmsg/netloop.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "tests/match/match_fixture.h"
#include "tests/support/sdl_input.h"
#include "tests/support/temp_dirs.h"

namespace fs = std::filesystem;

namespace {

class server_files : public match_test {
 protected:
  void SetUp() override { fs::create_directory("lang"); }
  void apply(const std::string& text) {
    g.e = network_event{event_receive, 0, 1, text};
    netloop(false, false);
  }
  // Every file under the program folder and the folder above it.
  std::vector<std::string> files_now() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path().parent_path() / dir_.path().filename()))
      names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  testsupport::program_dir dir_;
};

TEST_F(server_files, WriteFileStoresPlainNamesWithWindowsLineEnds) {
  apply("writefile notes.txt line one\nline  two ");
  EXPECT_EQ(testsupport::read_file("notes.txt"), "line one\r\nline  two ");
  apply("writefile notes.txt");  // nothing after the name: emptied
  EXPECT_EQ(testsupport::read_file("notes.txt"), "");
  EXPECT_TRUE(fs::exists("notes.txt"));
}

TEST_F(server_files, WriteFileRefusesEverythingButAPlainNewName) {
  testsupport::write_file("sounds.dat", "pack");
  fs::create_symlink("/tmp/kalvora-never-written", "link.txt");
  const auto before = files_now();
  for (const std::string& name : std::vector<std::string>{"../x", "/etc/x", "a\\b", "c:x", "..", ".", ".hidden", "sounds.dat", "sounds1.dat", "kalvora",
        "libkalvora.so", "libengine.so.1", "kalvora.jkm", "errors.log", "lang", "link.txt",
        std::string("a\x01" "b")}) {
    apply("writefile " + name + " evil");
  }
  // A NUL inside the name arrives as part of the field.
  apply(std::string("writefile a\0b evil", 18));
  EXPECT_EQ(files_now(), before);
  EXPECT_EQ(testsupport::read_file("sounds.dat"), "pack");
  EXPECT_FALSE(fs::exists("/tmp/kalvora-never-written"));
}

TEST_F(server_files, LanguageFilesAreNeverPlainOnDisk) {
  g.lang = "en";
  g.transcache["stale"] = "alt";
  apply("switchlang de hello=hallo\nswitchlang de inside");
  EXPECT_EQ(g.lang, "de");
  EXPECT_EQ(g.lngdata, "hello=hallo\nswitchlang de inside");  // only the leading prefix goes
  // The new language is looked up from a table filled as it arrives.
  EXPECT_EQ(g.transcache, (translation_cache{{"hello", "hallo"}}));
  const std::string raw = testsupport::read_file("lang/de.lng");
  EXPECT_EQ(raw.find("hallo"), std::string::npos);
  EXPECT_EQ(file_decrypt("lang/de.lng", g.langkey), g.lngdata);

  g.transcache["a"] = "b";
  apply("updatelang fr bonjour=salut");
  EXPECT_EQ(g.lang, "de");
  EXPECT_EQ(g.lngdata, "hello=hallo\nswitchlang de inside");
  EXPECT_EQ(g.transcache, (translation_cache{{"hello", "hallo"}}));
  EXPECT_EQ(file_decrypt("lang/fr.lng", g.langkey), "bonjour=salut");
}

TEST_F(server_files, UnsafeLanguageCodesChangeNothing) {
  g.lang = "en";
  g.lngdata = "kept";
  const auto before = files_now();
  for (const std::string& code : std::vector<std::string>{"../x", "a/b", "a\\b", "c:d", "seventeen_chars_x", ".."}) {
    apply("switchlang " + code + " data");
    apply("updatelang " + code + " data");
  }
  EXPECT_EQ(files_now(), before);
  EXPECT_EQ(g.lang, "en");
  EXPECT_EQ(g.lngdata, "kept");
}

TEST_F(server_files, OnlyWebLinksAreOpened) {
  for (const std::string& link : std::vector<std::string>{"file:///etc/passwd", "javascript:alert(1)", "http://a b", "ftp://x",
                                 std::string("https://x\x07y"), "-e"}) {
    EXPECT_FALSE(is_web_link(link)) << link;
    if (link.find(' ') == std::string::npos) apply("openlink " + link);
  }
  EXPECT_TRUE(speech_.lines().empty());
  EXPECT_TRUE(is_web_link("HTTPS://example.org/a?b=c"));
  EXPECT_TRUE(is_web_link("http://127.0.0.1:8080/x"));
}

TEST_F(server_files, ClipRemovesOnlyTheLeadingKeyword) {
  apply("clip copy clip this");
  EXPECT_EQ(clipboard_read_text(), "copy clip this");
  apply("clip");
  EXPECT_EQ(clipboard_read_text(), "clip");
}

TEST_F(server_files, MapNameTeamAndUnknownFriendLists) {
  apply("mapname arena extra");
  apply("matchteam red");
  apply("friendlist nobody ann\nbob");
  EXPECT_EQ(g.mapname, "arena");
  EXPECT_EQ(g.matchteam, "red");
}

TEST_F(server_files, ExitingShowsTheNoticeThenLeavesForTheAccountScreen) {
  bool reset = false;
  g.reset = [&](bool) { reset = true; };
  testsupport::push_key(SDLK_RETURN);
  EXPECT_THROW(apply("exiting"), unwind_to_account_screen);
  EXPECT_TRUE(reset);
  EXPECT_TRUE(speech_.wait_for(
      "The server is going offline for maintenance. Don't worry, we'll be back soon. Your client "
      "will now disconnect."));
}

TEST_F(server_files, AccountLoginPumpsThenLogsInWithTheMessagesOwnFields) {
  connect();
  int pumped = 0;
  bool saved = false, reset = false;
  g.netloop = [&](bool, bool) {
    if (++pumped == 1) {
      g.e = network_event{event_receive, 0, 1, "mapname elsewhere"};
      netloop(false, false);
    }
  };
  g.writeprefs = [&] { saved = pumped == 5000; };
  g.reset = [&](bool) { reset = saved; };
  EXPECT_THROW(apply("accountlogin anna s3cret anna@example.org"), unwind_to_login);
  EXPECT_EQ(pumped, 5000);
  EXPECT_TRUE(saved);
  EXPECT_TRUE(reset);
  EXPECT_EQ(g.name, "anna");
  EXPECT_EQ(g.password, "s3cret");
  EXPECT_EQ(g.savemail, "anna@example.org");
  EXPECT_EQ(requests_so_far(), std::vector<std::string>{"close"});
  for (const auto& line : speech_.lines()) EXPECT_EQ(line.find("s3cret"), std::string::npos);
}

}  // namespace
