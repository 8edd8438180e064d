// Whole sessions of the real program, as a player has them.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "tests/e2e/client_session.h"
#include "tests/support/local_server.h"

namespace {

using e2e::client_session;
using e2e::handshake_token;
using e2e::match_limit;
using e2e::step_limit;
using e2e::voice_frames;
using std::chrono::milliseconds;
namespace fs = std::filesystem;

TEST_F(client_session, first_start_login_match_and_leaving) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());

  // Texts the client has no handler for are spoken as they came.
  server.game().send(0, "Scripted notice: the arena closes at midnight.");
  ASSERT_TRUE(spoken("Scripted notice: the arena closes at midnight."));

  // Leaving.
  ASSERT_NO_FATAL_FAILURE(leave_the_match());
  EXPECT_TRUE(client->running()) << client->how_it_ended();

  // Saving the settings on the way put the password under protection.
  const std::string stored = testsupport::read_file(settings.path() / "brellworks/kalvora/settings.dat");
  EXPECT_NE(stored.find("\"tester\""), std::string::npos);
  EXPECT_EQ(stored.find("secret"), std::string::npos);
}

// A name changed on the account screen is stored there and then: the
// program left from the main menu and started again logs in with it.
TEST_F(client_session, a_name_changed_on_the_account_screen_is_the_one_the_next_start_logs_in_with) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_main_menu());
  ASSERT_TRUE(press("Down"));
  ASSERT_TRUE(spoken("Create an account"));
  std::size_t mark = said_so_far();
  ASSERT_TRUE(press("Down"));
  ASSERT_TRUE(spoken("Account settings", mark));
  mark = said_so_far();
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("Account settings", mark));
  ASSERT_TRUE(spoken("User name: tester", mark));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("Enter your user name."));
  ASSERT_TRUE(press("End"));
  mark = said_so_far();
  ASSERT_TRUE(answer("Enter your user name.", "2"));
  ASSERT_TRUE(spoken("Account settings", mark));
  ASSERT_NO_FATAL_FAILURE(exit_from_the_account_screen());

  // The next start has seen the message of the day and the rules: it
  // comes to the main menu on "Log in". The first key may reach no window
  // while the window is first drawn: it is pressed again until the server
  // hears the login.
  speech.clear();
  start_program();
  ASSERT_TRUE(client->started());
  ASSERT_TRUE(spoken("Main menu"));
  ASSERT_TRUE(spoken("Log in"));
  const std::string login = "login tester2 secret tester@example.org ";
  bool heard = false;
  for (int i = 0; i < 3 && !heard; ++i) {
    ASSERT_TRUE(press("Return"));
    heard = server.game().wait_for_prefix(0, login, testsupport::scaled(milliseconds(3000))).has_value();
  }
  EXPECT_TRUE(heard) << "the server never heard " << login;
}

// A message filed in the last moment of a match (here while the leave
// question is open) is on disk once the program is left from the main
// menu, although the match saves its buffers at most once a second.
TEST_F(client_session, a_message_of_the_matchs_last_second_is_kept_when_the_program_is_left) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  ASSERT_TRUE(press("Escape"));
  ASSERT_TRUE(spoken(e2e::leave_question));
  // The first change is saved at once; the next, within the second, waits
  // for the match's next save.
  server.game().send(0, "adminmessage The arena opens at noon.");
  const std::string text = "The arena closes at midnight, keep this one.";
  server.game().send(0, "adminmessage " + text);
  ASSERT_TRUE(spoken(text));
  ASSERT_TRUE(press("Return"));
  EXPECT_TRUE(request("close"));
  ASSERT_TRUE(spoken("Account settings"));
  ASSERT_NO_FATAL_FAILURE(exit_from_the_account_screen());

  const fs::path saved = settings.path() / "brellworks/kalvora/buffers2.dat";
  std::string on_disk;
  for (const fs::path& file : {saved, fs::path(saved.string() + ".journal")})
    if (fs::exists(file)) on_disk += testsupport::read_file(file);
  EXPECT_NE(on_disk.find(text), std::string::npos) << "the buffers on disk lack the match's last message";
}

// The program folder as the build's holds it: the test programs, hundreds
// of megabytes, lie beside the client. They are no files of the server's:
// what it writes is stored.
TEST_F(client_session, server_files_are_stored_beside_big_files_of_others) {
  for (const auto& [name, size] : {std::pair{"world_game_test", 200u << 20}, std::pair{"network_bench", 150u << 20}}) {
    testsupport::write_file(folder / name, "");
    fs::resize_file(folder / name, size);  // sparse: big without filling the disk
  }
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  server.game().send(0, "writefile notes.txt first line\nsecond line");
  const auto stored = [&] {
    return fs::exists(folder / "notes.txt") && testsupport::read_file(folder / "notes.txt") == "first line\r\nsecond line";
  };
  for (const auto end = std::chrono::steady_clock::now() + match_limit; !stored() && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(milliseconds(20));
  EXPECT_TRUE(stored()) << testsupport::read_file(folder / "output.txt");
  EXPECT_EQ(testsupport::read_file(folder / ".server_files"), "notes.txt\n");
  ASSERT_NO_FATAL_FAILURE(leave_the_match());
}

// The program folder on a small disk of its own, which the test can fill.
class client_session_on_a_small_disk : public client_session {
 protected:
  void SetUp() override {
    client_session::SetUp();
    if (IsSkipped()) return;
    if (::mount("tmpfs", folder.path().c_str(), "tmpfs", 0, "size=64m") != 0)
      GTEST_SKIP() << "no small disk can be mounted here: " << std::strerror(errno);
    mounted = true;
    e2e::make_program_folder(folder.path(), e2e::sound_key, e2e::program_name);
    // The program's output goes on being written when the disk is full.
    testsupport::write_file(output_folder / "output.txt", "");
    fs::create_symlink(output_folder / "output.txt", folder / "output.txt");
  }
  ~client_session_on_a_small_disk() override {
    if (mounted) ::umount2(folder.path().c_str(), MNT_DETACH);
  }

  // Fills the disk to its last byte.
  void fill_the_disk() {
    std::FILE* filler = std::fopen((folder / "filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    std::setvbuf(filler, nullptr, _IONBF, 0);
    const std::string chunk(1 << 16, 'f');
    for (std::size_t size = chunk.size(); size > 0; size /= 2)
      while (std::fwrite(chunk.data(), 1, size, filler) == size) {
      }
    std::fclose(filler);
  }

  template <class Done>
  bool comes_to_pass(Done done) {
    for (const auto end = std::chrono::steady_clock::now() + match_limit; !done() && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(milliseconds(20));
    return done();
  }

  testsupport::temp_dir output_folder{"kalvora-output"};
  bool mounted = false;
};

// The disk fills while the server stores its files: the name that cannot
// be listed whole is refused and leaves the list as it was, and the next
// file, once there is room again, is listed under its own name.
TEST_F(client_session_on_a_small_disk, a_full_disk_never_leaves_a_cut_name_in_the_list_of_server_files) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  const fs::path list = folder / ".server_files";
  // Names that bring the list to 6 bytes short of its first 4 KiB block:
  // the disk's last room, once the rest is filled.
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back(std::string(195, 'n') + std::to_string(100 + i) + ".txt");
  names.push_back(std::string(25, 'q') + ".txt");
  for (const std::string& name : names) server.game().send(0, "writefile " + name + " x");
  ASSERT_TRUE(comes_to_pass([&] { return fs::exists(folder / names.back()) && fs::file_size(list) == 4090; }))
      << testsupport::read_file(list);
  const std::string listed = testsupport::read_file(list);

  ASSERT_NO_FATAL_FAILURE(fill_the_disk());
  server.game().send(0, "writefile name.txt cut");
  ASSERT_TRUE(comes_to_pass([&] {
    return testsupport::read_file(output_folder / "output.txt").find("writefile: refused ./name.txt") != std::string::npos;
  }));
  EXPECT_FALSE(fs::exists(folder / "name.txt"));
  EXPECT_EQ(testsupport::read_file(list), listed) << "a cut name was left in the list";

  fs::remove(folder / "filler");
  server.game().send(0, "writefile b.txt b");
  ASSERT_TRUE(comes_to_pass([&] { return fs::exists(folder / "b.txt") && testsupport::read_file(folder / "b.txt") == "b"; }));
  EXPECT_EQ(testsupport::read_file(list), listed + "b.txt\n");
  ASSERT_NO_FATAL_FAILURE(leave_the_match());
}

// A whole match against the scripted server: the map, the player's own
// moves from real key presses, two other players, chat, a positional
// sound, a server menu, a builder form, a private message, voice both
// ways, a lost connection with the new login, and leaving.
TEST_F(client_session, whole_match) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  limit = match_limit;
  testsupport::scripted_server& game = server.game();

  // The map: a field of grass, and a yard one step north of the start. A
  // text no keyword claims marks the point where all before it is applied.
  game.send(0, "mapname arena");
  game.send(0, "mapdata platform:0:30:0:30:0:0:grass\nzone:0:30:11:20:0:5:north yard");
  game.send(0, "play_s welcome.ogg");
  game.send(0, "Scripted: the arena is ready.");
  ASSERT_TRUE(spoken("Scripted: the arena is ready."));

  // A step north into the yard: the server hears the step and the zone.
  ASSERT_TRUE(hold("Up", milliseconds(150)));
  EXPECT_TRUE(request("move_to_a 10 11 0"));
  EXPECT_FALSE(server.game().wait_for_prefix(0, "facing ", milliseconds(0))) << "the pointer at rest turns nobody";
  ASSERT_TRUE(spoken("north yard"));
  EXPECT_TRUE(request("update_zone north yard"));
  // A turn to the right, a jump and a punch.
  ASSERT_TRUE(press("d"));
  ASSERT_TRUE(spoken("northeast"));
  EXPECT_TRUE(request("facing 45"));
  ASSERT_TRUE(press("space"));
  EXPECT_TRUE(request("jump"));
  ASSERT_TRUE(press("Control_L"));
  EXPECT_TRUE(request("fire punch"));
  EXPECT_TRUE(request("land"));

  // Two players come, move, talk by voice and go.
  game.send(0, "online 12 12 0 anna arena 48000");
  game.send(0, "online 14 14 0 bob arena 48000");
  ASSERT_TRUE(spoken("friend anna came online"));
  ASSERT_TRUE(spoken("friend bob came online"));
  EXPECT_TRUE(heard("play friendcame.ogg"));
  game.send(20, "update_player 13 12 0 anna arena 90");
  game.send(20, "update_player 14 15 0 bob arena 180");
  EXPECT_TRUE(heard("play grassstep"));
  for (const std::string& frame : voice_frames("bob", 25)) game.send(5, frame, false);
  EXPECT_TRUE(heard("play voice bob"));
  // A sound placed in the world, and a chat line.
  game.send(3, "misc80 13 12 0 arena 90");
  EXPECT_TRUE(heard("play misc80.ogg"));
  game.send(1, "chat anna: meet me at the gate");
  ASSERT_TRUE(spoken("anna: meet me at the gate"));

  // The public chat line, typed.
  ASSERT_TRUE(press("slash"));
  ASSERT_TRUE(answer("Type your message here.", "on my way"));
  EXPECT_TRUE(request("on my way", 1));

  // A private message, and the reply to it.
  game.send(0, "pm [PM] from anna: are you near?");
  ASSERT_TRUE(spoken("[PM] from anna: are you near?"));
  ASSERT_TRUE(press("k"));
  ASSERT_TRUE(answer("Enter reply", "right behind you"));
  EXPECT_TRUE(request("/pm anna right behind you", 1));

  game.send(0, "offline 13 12 0 anna arena");
  ASSERT_TRUE(spoken("Friend anna went offline"));
  game.send(0, "offline 14 15 0 bob arena");
  ASSERT_TRUE(spoken("Friend bob went offline"));
  EXPECT_TRUE(heard("play friendwent.ogg"));
  EXPECT_TRUE(heard("stop voice bob"));

  // A server menu: opened, an entry chosen, and back out.
  game.send(0, "launchmenu Arena[SPCE]shop shop Sword<sword<true\tShield<shield<true");
  ASSERT_TRUE(spoken("Sword"));
  ASSERT_TRUE(press("Down"));
  ASSERT_TRUE(spoken("Shield"));
  ASSERT_TRUE(press("Return"));
  EXPECT_TRUE(request("shop shield"));
  // The server answers with a menu of its own; Escape there returns to the
  // menu before it, which the server is told of, and Escape there leaves.
  game.send(0, "launchmenu Shield shield Buy<buy<true\tSell<sell<true");
  ASSERT_TRUE(spoken("Buy"));
  const std::size_t mark = said_so_far();
  ASSERT_TRUE(press("Escape"));
  EXPECT_TRUE(request("mpacket shop"));
  EXPECT_TRUE(request("mitems Sword<sword<true\tShield<shield<true"));
  ASSERT_TRUE(spoken("Arena shop", mark));
  ASSERT_TRUE(press("Escape"));
  EXPECT_TRUE(request("shop back"));

  // A builder form, answered from the keyboard.
  game.send(0, "buildsign");
  ASSERT_TRUE(answer("enter the x of sign", "4"));
  ASSERT_TRUE(answer("enter the y of sign", "5"));
  ASSERT_TRUE(answer("enter the z of sign", "0"));
  ASSERT_TRUE(answer("enter the text of sign", "Welcome"));
  EXPECT_TRUE(request("addinmap sign:4:5:0:Welcome"));

  // The player's own voice, from the stand-in microphone.
  ASSERT_TRUE(press("v"));
  ASSERT_TRUE(spoken("Microphone activated"));
  EXPECT_TRUE(request("voiceon"));
  EXPECT_TRUE(game.wait_packet([](const testsupport::received_packet& p) { return p.channel == 5; }, limit));
  ASSERT_TRUE(press("v"));
  ASSERT_TRUE(spoken("Microphone disabled"));
  EXPECT_TRUE(request("voiceoff"));

  // The connection lost (the server went away): spoken, and the client
  // logs in again on its own.
  const std::size_t before_loss = said_so_far();
  game.clear_packets();
  game.disconnect();
  ASSERT_TRUE(spoken("Connection lost from the server.", before_loss));
  ASSERT_TRUE(request(handshake_token));
  ASSERT_TRUE(request_starting("login tester secret tester@example.org "));
  ASSERT_TRUE(request_starting("spawn_player "));
  ASSERT_TRUE(spoken(testsupport::local_server::greeting("tester"), before_loss));

  // Leaving.
  ASSERT_NO_FATAL_FAILURE(leave_the_match());
  EXPECT_TRUE(client->running()) << client->how_it_ended();
}

// A player talks, and talks again four and a half seconds later, slowly
// enough that the once-a-second upkeep of the voices comes while his
// second utterance arrives: it is heard from its first frame, as the first
// was.
TEST_F(client_session, a_player_who_talks_again_soon_is_heard_from_his_first_word) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  limit = match_limit;
  testsupport::scripted_server& game = server.game();
  game.send(0, "online 14 14 0 bob arena 48000");
  ASSERT_TRUE(spoken("friend bob came online"));
  const auto plays = [&] {
    std::istringstream lines(testsupport::read_file(sound_log));
    int n = 0;
    for (std::string line; std::getline(lines, line);) n += line == "play voice bob";
    return n;
  };
  const std::vector<std::string> utterance = voice_frames("bob", 20);  // one batch
  for (const std::string& frame : utterance) game.send(5, frame, false);
  ASSERT_TRUE(heard("play voice bob"));
  std::this_thread::sleep_for(milliseconds(4500));
  for (const std::string& frame : utterance) {
    game.send(5, frame, false);
    std::this_thread::sleep_for(milliseconds(80));
  }
  for (const auto end = std::chrono::steady_clock::now() + limit; plays() < 2 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(plays(), 2) << "the second utterance lost its first frames";
}

}  // namespace
