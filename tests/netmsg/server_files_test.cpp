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
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/speech/miscellaneous.h"
#include "engine/util/background_writes.h"
#include "engine/util/open_link.h"
#include "engine/util/security.h"
#include "engine/util/translation.h"
#include "engine/world/player.h"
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
  // A test that starts anew in a folder found under another name works in
  // a folder of its own below the program folder, back where it began
  // when it ends.
  void TearDown() override { fs::current_path(dir_.path()); }
  void enter_own_folder() {
    fs::create_directory("game");
    fs::current_path("game");
    fs::create_directory("lang");
  }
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
        "readme.txt", "kalvora_dev.jkm", "rules.txt", "privacy.txt", "_internal", server_files_list,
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

// Bytes in the regular files of a folder.
std::uintmax_t stored(const fs::path& folder) {
  std::uintmax_t total = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

// A server that writes without end: the language folder stays within its
// 32 MiB (what would pass it is refused, with a line on stderr), what came
// first is kept whole and may still be replaced.
TEST_F(server_files, WhatTheServerWritesStaysWithinTheLanguageFoldersBound) {
  const std::string language(1u << 20, 'y');
  testing::internal::CaptureStderr();
  for (int i = 0; i < 36; ++i) {
    g.e = network_event{event_receive, 0, 1, "updatelang l" + std::to_string(i) + " " + language};
    netloop(false, false);
  }
  finish_file_writes();
  const std::string said = testing::internal::GetCapturedStderr();
  // Each file takes a little more than its text enciphered: 31 fit, not 32.
  std::size_t kept = 0;
  while (fs::exists("lang/l" + std::to_string(kept) + ".lng")) ++kept;
  EXPECT_EQ(kept, 31u);
  EXPECT_LE(stored("lang"), 32u << 20);
  // The bound is the number itself, not the client's constant read back:
  // a bound moved in the client shows here.
  EXPECT_NE(said.find("language file: refused l31.lng: the server's files in lang would take more than 32 MB"),
            std::string::npos)
      << said.substr(0, 2000);
  EXPECT_EQ(file_decrypt("lang/l0.lng", g.langkey), language);
  apply("updatelang l0 kurz");
  EXPECT_EQ(file_decrypt("lang/l0.lng", g.langkey), "kurz");
}

// The program folder as a player's may be: the test and benchmark programs
// beside the client, a file of the player's own. The server fills 64 MiB
// of it, counted by what it wrote itself (a file of at most 4 MiB, each
// taking at least a block of 4 KiB), whatever else lies there; the count
// holds across a new start, which finds the folder as the last one left
// it.
TEST_F(server_files, OnlyWhatTheServerWroteCountsTowardItsBoundAcrossStarts) {
  // The folder under a name of its own, so that it can be found under
  // another name below, as a new start finds it: uncounted so far.
  enter_own_folder();
  const fs::path top = dir_.path();
  for (const auto& [name, size] : std::vector<std::pair<std::string, std::uintmax_t>>{
           {"world_game_test", 200u << 20}, {"network_bench", 150u << 20}, {"my notes.txt", 70u << 20}}) {
    testsupport::write_file(name, "");
    fs::resize_file(name, size);  // sparse: big without filling the disk
  }
  const std::string four_mib(4u << 20, 'x');
  const auto refused = [&](const std::string& text) {
    testing::internal::CaptureStderr();
    apply(text);
    return testing::internal::GetCapturedStderr();
  };

  // A file of 4 MiB and one byte is refused, whatever room is left.
  EXPECT_NE(refused("writefile over.txt " + four_mib + "y").find("writefile: refused a file of 4194305 bytes"),
            std::string::npos);
  EXPECT_FALSE(fs::exists("over.txt"));
  // Sixteen files of 4 MiB fill the 64 MiB, the foreign files apart.
  for (int i = 0; i < 16; ++i) {
    const std::string name = "server" + std::to_string(i) + ".txt";
    EXPECT_EQ(refused("writefile " + name + " " + four_mib), "") << name;
    ASSERT_TRUE(fs::exists(name)) << name;
    EXPECT_EQ(fs::file_size(name), four_mib.size()) << name;
  }
  EXPECT_NE(refused("writefile one_more.txt x").find("writefile: refused one_more.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists("one_more.txt"));
  // A file it replaces counts as its new size: shortened, it leaves room
  // for a file of 4 MiB less its own block; grown by a byte past that
  // block, it no longer fits.
  EXPECT_EQ(refused("writefile server0.txt short"), "");
  EXPECT_NE(refused("writefile late.txt " + std::string((4u << 20) - 4095, 'z')).find("refused late.txt"),
            std::string::npos);
  EXPECT_EQ(refused("writefile late.txt " + std::string((4u << 20) - 4096, 'z')), "");
  EXPECT_NE(refused("writefile server0.txt " + std::string(4097, 's')).find("refused server0.txt"), std::string::npos);
  EXPECT_EQ(testsupport::read_file("server0.txt"), "short");
  EXPECT_EQ(refused("writefile server0.txt " + std::string(4096, 's')), "");
  // The list of what the server wrote is not the server's to write.
  EXPECT_NE(refused(std::string("writefile ") + server_files_list + " evil").find("refused a file name"),
            std::string::npos);
  finish_file_writes();
  const std::string list = testsupport::read_file(server_files_list);

  // A new start. Meanwhile the player removed one of the server's files
  // and put a big one of the player's own beside them; a list from
  // elsewhere may name what is no file of the server's.
  fs::rename(top / "game", top / "game-restarted");
  fs::remove("server1.txt");
  testsupport::write_file("more notes.txt", "");
  fs::resize_file("more notes.txt", 30u << 20);
  testsupport::write_file(top / "outside.txt", "");
  fs::resize_file(top / "outside.txt", 100u << 20);
  std::ofstream(server_files_list, std::ios::app) << "../outside.txt\nsounds.dat\nserver2.txt\n";
  testsupport::write_file("sounds.dat", "");
  fs::resize_file("sounds.dat", 100u << 20);
  // The room the removed file left, to the byte, and no more.
  EXPECT_EQ(refused("writefile after_start.txt " + four_mib), "");
  EXPECT_NE(refused("writefile too_many.txt x").find("writefile: refused too_many.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists("too_many.txt"));
  // What the server wrote may still be replaced within the bound.
  EXPECT_EQ(refused("writefile server2.txt " + four_mib), "");
  EXPECT_EQ(refused("writefile server3.txt short"), "");

  // Another start, after a crash cut the list's last name short: the next
  // name goes on a line of its own.
  finish_file_writes();
  std::ofstream(server_files_list, std::ios::app) << "server4";
  fs::rename(top / "game-restarted", top / "game-again");
  EXPECT_EQ(refused("writefile final.txt x"), "");
  EXPECT_NE(refused("writefile too_many.txt " + four_mib).find("writefile: refused too_many.txt"), std::string::npos);
  finish_file_writes();
  // The list names each of the server's files once, only those.
  std::vector<std::string> names;
  std::istringstream lines(testsupport::read_file(server_files_list));
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"after_start.txt", "final.txt", "late.txt", "server0.txt"};
  for (int i = 2; i < 16; ++i) expected.push_back("server" + std::to_string(i) + ".txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected) << list;
  EXPECT_EQ(testsupport::read_file("my notes.txt").size(), 70u << 20);
  fs::rename(top / "game-again", top / "game");
}

// A list that cannot take another name (here a folder in its place, which
// nothing, root included, can add a line to): a file whose name cannot be
// recorded would count for nothing at the next start, so none is written,
// each refused with a line of its own. Start after start, the folder holds
// none of the server's files rather than a bound's worth more each time.
// Once the list takes names again, a file refused before is stored.
TEST_F(server_files, AFileWhoseNameCannotBeListedIsNotWritten) {
  enter_own_folder();
  const fs::path top = dir_.path();
  fs::create_directory(server_files_list);
  const std::string four_mib(4u << 20, 'x');
  std::string said;
  for (const std::string start : {"first", "second", "third"}) {
    fs::rename(fs::current_path(), top / start);
    fs::current_path(top / start);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 16; ++i) apply("writefile " + start + std::to_string(i) + ".txt " + four_mib);
    said += testing::internal::GetCapturedStderr();
  }
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator("."))
    if (entry.path().extension() == ".txt") written.push_back(entry.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{}) << said.substr(0, 2000);
  for (const std::string name : {"first0.txt", "second15.txt", "third7.txt"}) {
    const std::size_t at = said.find("/" + name + ":");
    ASSERT_NE(at, std::string::npos) << name << "\n" << said.substr(0, 2000);
    const std::size_t line = said.rfind('\n', at) + 1;
    EXPECT_EQ(said.substr(line, said.find('\n', at) - line),
              "writefile: refused ./" + name + ": the addition to ./" + server_files_list + " it is written after failed");
  }

  fs::remove(server_files_list);
  testing::internal::CaptureStderr();
  apply("writefile third7.txt kept");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testsupport::read_file("third7.txt"), "kept");
  EXPECT_EQ(testsupport::read_file(server_files_list), "third7.txt\n");
}

// A full disk cuts a name's addition to the list part way (here a limit on
// the size of files cuts "name.txt\n" after "na"): that file is refused
// as for any list that takes no name, and the list is left as it was, so
// that the next name goes on a line of its own and its file counts at the
// next start.
TEST_F(server_files, AListAdditionCutPartWayLeavesTheListAsItWas) {
  enter_own_folder();
  const fs::path top = dir_.path();
  // What the server wrote before: sparse files of 60 MiB in all, under
  // names long enough that the lines said on stderr while the limit holds
  // (to a file of their own, from its start) stay within it.
  std::string list;
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "earlier" + std::to_string(i) + std::string(238, 'e') + ".txt";
    testsupport::write_file(name, "");
    fs::resize_file(name, (60u << 20) / 8);
    list += name + "\n";
    expected.push_back(name);
  }
  testsupport::write_file(server_files_list, list);
  const auto said = [&](const std::string& text) {
    testing::internal::CaptureStderr();
    apply(text);
    return testing::internal::GetCapturedStderr();
  };

  std::string cut_said;
  {
    const testsupport::file_size_limit full(list.size() + 2);
    ASSERT_TRUE(full.set());
    cut_said = said("writefile name.txt cut");
  }
  EXPECT_NE(cut_said.find("writefile: refused ./name.txt: the addition to ./" + std::string(server_files_list) +
                          " it is written after failed"),
            std::string::npos)
      << cut_said;
  EXPECT_FALSE(fs::exists("name.txt"));
  EXPECT_EQ(testsupport::read_file(server_files_list), list);

  // The disk has room again; the name refused is tried anew.
  EXPECT_EQ(said("writefile b.txt b"), "");
  EXPECT_EQ(said("writefile name.txt again"), "");
  EXPECT_EQ(testsupport::read_file("b.txt"), "b");
  EXPECT_EQ(testsupport::read_file("name.txt"), "again");

  // The next start counts both, a block each: 60 MiB and 8 KiB of the
  // 64 MiB are taken, to the byte.
  fs::rename(fs::current_path(), top / "restarted");
  fs::current_path(top / "restarted");
  EXPECT_NE(said("writefile last.txt " + std::string((4u << 20) - 8191, 'z')).find("writefile: refused last.txt"),
            std::string::npos);
  EXPECT_EQ(said("writefile last.txt " + std::string((4u << 20) - 8192, 'z')), "");
  for (const std::string name : {"b.txt", "name.txt", "last.txt"}) expected.push_back(name);
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> names = testsupport::read_lines(server_files_list);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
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

TEST_F(server_files, MapNameTeamAndFriendLists) {
  apply("mapname arena extra");
  apply("matchteam red");
  apply("friendlist nobody ann\nbob");
  EXPECT_EQ(g.mapname, "arena");
  EXPECT_EQ(g.matchteam, "red");

  // The names come one a line; a blank inside the list splits it into
  // fields that join again without it.
  g.players.push_back(std::make_shared<player>(1, 1, 0, "arena", "ann", 48000));
  apply("friendlist ann bob\ncarl");
  EXPECT_EQ(g.players.back()->friendlist, (std::vector<std::string>{"bob", "carl"}));
  apply("friendlist ann bob\nca rl\ndee");
  EXPECT_EQ(g.players.back()->friendlist, (std::vector<std::string>{"bob", "carl", "dee"}));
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
  EXPECT_TRUE(server_.wait_for(0, "close")) << "the close was lost";
}

}  // namespace
