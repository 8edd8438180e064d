// What the server may have the client write, open or switch: files in the
// program's folder, language files, web links, the clipboard; and the
// messages that end the match. Unsafe names and links change nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/speech/miscellaneous.h"
#include "engine/util/background_writes.h"
#include "engine/util/open_link.h"
#include "engine/util/security.h"
#include "engine/util/translation.h"
#include "game/netmsg/netloop.h"
#include "game/netmsg/server_storage.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "tests/match/match_fixture.h"
#include "tests/support/sdl_input.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class server_files : public match_test {
 protected:
  void SetUp() override { fs::create_directory("lang"); }
  void apply(const std::string& text) {
    g.e = network_event{event_receive, 0, 1, text};
    netloop(false, false);
    // Files are written off the frame; the test looks once they are down.
    finish_file_writes();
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
  testsupport::write_file("readme.txt", "the readme");
  fs::create_symlink("/tmp/kalvora-never-written", "link.txt");
  const auto before = files_now();
  for (const std::string& name : std::vector<std::string>{"../x", "/etc/x", "a\\b", "c:x", "..", ".", ".hidden", "sounds.dat", "sounds1.dat", "kalvora",
        "libkalvora.so", "libengine.so.1", "kalvora.jkm", "errors.log", "lang", "link.txt",
        // Every other file the program reads: what the first start shows,
        // the key maps, the agreements, the libraries' folder.
        "readme.txt", "kalvora_dev.jkm", "rules.txt", "privacy.txt", "_internal",
        std::string("a\x01" "b")}) {
    apply("writefile " + name + " evil");
  }
  // A NUL inside the name arrives as part of the field.
  apply(std::string("writefile a\0b evil", 18));
  EXPECT_EQ(files_now(), before);
  EXPECT_EQ(testsupport::read_file("sounds.dat"), "pack");
  EXPECT_EQ(testsupport::read_file("readme.txt"), "the readme");
  EXPECT_FALSE(fs::exists("/tmp/kalvora-never-written"));
}

// The temporary file that makes the write whole has a short name of its
// own, so a name as long as the file system allows is written too.
TEST_F(server_files, WriteFileTakesNamesUpToTheFileSystemsLimit) {
  const std::string longest = std::string(251, 'n') + ".txt";
  ASSERT_EQ(longest.size(), 255u);
  apply("writefile " + longest + " long name");
  EXPECT_EQ(testsupport::read_file(longest), "long name");
  const auto names = files_now();
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.find(".tmp") != std::string::npos; }), 0);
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

// The language folder holds at most 32 MiB of the server's files (the
// number written out, not read from the client's constant, so that a bound
// moved in the client shows): of files that take a megabyte on disk each,
// the first 32 are stored and every one after them is refused, with a line
// on stderr.
TEST_F(server_files, TheLanguageFolderHoldsThirtyTwoMegabytes) {
  // With its cipher's header and tag, each takes exactly a megabyte on disk.
  const std::string language((1u << 20) - 4096, 'y');
  testing::internal::CaptureStderr();
  for (int i = 0; i < 40; ++i) apply("updatelang l" + std::to_string(i) + " " + language);
  const std::string said = testing::internal::GetCapturedStderr();
  std::vector<std::string> stored;
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::directory_iterator("lang")) {
    stored.push_back(entry.path().filename().string());
    bytes += entry.file_size();
  }
  std::sort(stored.begin(), stored.end(), [](const std::string& a, const std::string& b) {
    return std::stoi(a.substr(1)) < std::stoi(b.substr(1));
  });
  std::vector<std::string> first_32;
  for (int i = 0; i < 32; ++i) first_32.push_back("l" + std::to_string(i) + ".lng");
  EXPECT_EQ(stored, first_32);
  EXPECT_LE(bytes, std::uintmax_t{32} << 20);
  EXPECT_EQ(file_decrypt("lang/l31.lng", g.langkey), language);
  EXPECT_NE(said.find("language file: refused l32.lng: the server's files in lang would take more than 32 MB"),
            std::string::npos)
      << said.substr(0, 2000);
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

// A server that writes without end: the program folder and the language
// folder each stay within their bound (what would pass it is refused, with
// a line on stderr), what came first is kept whole and may still be
// replaced.
TEST_F(server_files, WhatTheServerWritesStaysWithinEachFoldersBound) {
  const std::string largest_file(4u << 20, 'x');
  const std::string language(1u << 20, 'y');
  const auto applied = [&](const std::string& text) {
    g.e = network_event{event_receive, 0, 1, text};
    netloop(false, false);
  };
  // Bytes in the regular files of a folder, those of the language folder
  // apart.
  const auto stored = [](const fs::path& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) total += entry.file_size();
    return total;
  };
  testing::internal::CaptureStderr();
  const std::size_t files = server_files_bound / largest_file.size() + 4;
  for (std::size_t i = 0; i < files; ++i) applied("writefile server" + std::to_string(i) + ".txt " + largest_file);
  const std::size_t languages = language_files_bound / language.size() + 4;
  for (std::size_t i = 0; i < languages; ++i) applied("updatelang l" + std::to_string(i) + " " + language);
  finish_file_writes();
  const std::string said = testing::internal::GetCapturedStderr();

  EXPECT_LE(stored("."), server_files_bound);
  EXPECT_LE(stored("lang"), language_files_bound);
  EXPECT_NE(said.find("writefile: refused"), std::string::npos) << said;
  EXPECT_NE(said.find("language file: refused"), std::string::npos) << said;
  EXPECT_EQ(fs::file_size("server0.txt"), largest_file.size());
  EXPECT_EQ(file_decrypt("lang/l0.lng", g.langkey), language);

  // A file of the server's may still be replaced within the bound.
  apply("writefile server0.txt short");
  EXPECT_EQ(testsupport::read_file("server0.txt"), "short");
  apply("updatelang l0 kurz");
  EXPECT_EQ(file_decrypt("lang/l0.lng", g.langkey), "kurz");
}

TEST_F(server_files, OnlyWebLinksAreOpened) {
  for (const std::string& link : std::vector<std::string>{"file:///etc/passwd", "javascript:alert(1)", "http://a b", "ftp://x",
                                 std::string("https://x\x07y"), "-e",
                                 // Controls and invisible format characters
                                 // (a right-to-left override makes
                                 // ".../gpj.exe" read as ".../exe.jpg").
                                 "https://x\u0085y", "https://x\u009Fy", "https://x/\u202Egpj.exe",
                                 "https://x\u200Ey", "https://x\u200Fy", "https://x\u202Ay", "https://x\u2066y",
                                 "https://x\u2069y", "https://x\u200By", "https://x\uFEFFy", "https://x\u2028y",
                                 "https://x\u00A0y", "https://x\U000E0041y", std::string("https://x\xC2y")}) {
    EXPECT_FALSE(is_web_link(link)) << link;
    if (link.find(' ') == std::string::npos) apply("openlink " + link);
  }
  EXPECT_TRUE(speech_.lines().empty());
  EXPECT_TRUE(is_web_link("HTTPS://example.org/a?b=c"));
  EXPECT_TRUE(is_web_link("http://127.0.0.1:8080/x"));
  EXPECT_TRUE(is_web_link("https://b\u00FCcher.example/\u00E9t\u00E9?q=\u65E5\u672C"));

  // A good link reaches the desktop's opener, here a stand-in first on the
  // search path that notes what it was given.
  testsupport::temp_dir bin("kalvora-opener");
  const fs::path noted = bin / "opened.txt";
  testsupport::write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + noted.string() + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (bin.path().string() + ":" + old_path).c_str(), 1);
  apply("openlink https://example.org/a?b=c");
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (!fs::exists(noted) || testsupport::read_file(noted).empty()) {
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(fs::exists(noted) ? testsupport::read_file(noted) : "", "https://example.org/a?b=c\n");
  EXPECT_TRUE(speech_.wait_for("Opening the browse with https://example.org/a?b=c"));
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
  // The server answers the "close" with a message that the pumps must
  // apply; every pump is the real one, counted on its way.
  server_.on_receive([](testsupport::scripted_server& server, const testsupport::received_packet& packet) {
    if (packet.channel == 0 && packet.data == "close") server.send(0, "mapname elsewhere");
  });
  g.mapname = "main";
  int pumped = 0, polls_only = 0;
  g.netloop = [&](bool events, bool request) {
    ++pumped;
    if (!events && request) ++polls_only;
    netloop(events, request);
    // The answer is awaited on the first pump (real pumps too), so that a
    // loaded machine does not let the 5000 pass before it arrives.
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (pumped == 1 && g.mapname != "elsewhere" && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      netloop(events, request);
    }
  };
  bool saved = false, reset = false;
  g.writeprefs = [&] { saved = pumped == 5000; };
  g.reset = [&](bool) { reset = saved; };
  EXPECT_THROW(apply("accountlogin anna s3cret anna@example.org"), unwind_to_login);
  EXPECT_EQ(pumped, 5000);
  EXPECT_EQ(polls_only, 5000);  // no window events, the network polled
  EXPECT_EQ(g.mapname, "elsewhere");
  EXPECT_TRUE(saved);
  EXPECT_TRUE(reset);
  EXPECT_EQ(g.name, "anna");
  EXPECT_EQ(g.password, "s3cret");
  EXPECT_EQ(g.savemail, "anna@example.org");
  // The connection is left before the new login.
  EXPECT_TRUE(server_.wait_disconnected());
  std::vector<std::string> requests;
  for (const auto& packet : server_.packets()) {
    EXPECT_TRUE(packet.reliable) << packet.data;
    if (packet.channel == 0) requests.push_back(packet.data);
  }
  EXPECT_EQ(requests, std::vector<std::string>{"close"});
  for (const auto& line : speech_.lines()) EXPECT_EQ(line.find("s3cret"), std::string::npos);
}

// On a line that loses packets the "close" still reaches the server: the
// connection is left gracefully before the new login makes its own (which
// would end this one at once).
TEST_F(server_files, AccountLoginsCloseSurvivesALostPacket) {
  connect();
  g.writeprefs = [] {};
  g.reset = [](bool) {};
  server_.lose_datagrams(1);
  EXPECT_THROW(apply("accountlogin anna s3cret anna@example.org"), unwind_to_login);
  // What the login does first.
  ASSERT_TRUE(g.n.setup_client(100, 100));
  EXPECT_TRUE(server_.wait_for(0, "close", 30s)) << "the close was lost";
}

}  // namespace
