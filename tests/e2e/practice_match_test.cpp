// The local server's practice match, as a player meets it through the real
// program: every place its map offers, the other player, the pistol from
// the shop, a death with watching the other player, and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "tests/e2e/client_session.h"
#include "tests/support/local_server.h"
#include "tests/support/practice_match.h"

namespace {

using e2e::client_session;
using e2e::match_limit;
using std::chrono::milliseconds;

// How many requests the server heard as `text` exactly.
long requests_heard(testsupport::scripted_server& game, const std::string& text) {
  const auto all = game.packets();
  return std::count_if(all.begin(), all.end(), [&](const testsupport::received_packet& p) { return p.channel == 0 && p.data == text; });
}

// The map's zones, floors, sign, door and staircase, the other player's
// arrival, chat and voice (with the zones' effects on it), the ping and the
// information keys, chat, the shop and the inventory, the bought pistol
// drawn by the wheel and a quick slot, fired and reloaded, a step into the
// hole with the death menu, watching the other player, and leaving.
TEST_F(client_session, local_practice_match) {
  // Rook stays the whole test, walks briskly (his chat line comes after
  // his first lap) and speaks often, for the zones to be heard on his
  // voice; his visits and leaving are the server's own test.
  server.pace({milliseconds(1500), milliseconds(250), std::chrono::minutes(10), std::chrono::minutes(10), milliseconds(1500)});
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  limit = match_limit;
  testsupport::scripted_server& game = server.game();

  // The meadow around the start, its grass under the feet, and the sign
  // beside it, read with Shift+Enter.
  ASSERT_TRUE(press("z"));
  ASSERT_TRUE(spoken("Current area: the meadow"));
  ASSERT_TRUE(step_to("Right", 11, 10));
  EXPECT_TRUE(heard("play grassstep"));
  ASSERT_TRUE(press_with_shift("Return"));
  ASSERT_TRUE(spoken("Practice field. The courtyard lies through the door to the north; mind the hole to the south."));

  // The other player comes, talks and speaks.
  ASSERT_TRUE(spoken("friend Rook came online"));
  EXPECT_TRUE(heard("play friendcame.ogg"));
  ASSERT_TRUE(spoken(testsupport::practice::bot_chat_lines().front()));
  EXPECT_TRUE(heard("play chat.ogg"));
  EXPECT_TRUE(heard("play voice Rook"));
  // Tracked as the readme says: Shift+E, and his beep.
  ASSERT_TRUE(press_with_shift("e"));
  ASSERT_TRUE(spoken("auto tracking enabled"));
  EXPECT_TRUE(heard("play beep.ogg"));
  ASSERT_TRUE(press_with_shift("e"));
  ASSERT_TRUE(spoken("auto tracking disabled"));
  // The courtyard is tracked from the zone menu (Shift+M), and let go.
  ASSERT_TRUE(press_with_shift("m"));
  ASSERT_TRUE(spoken("Select a zone to track."));
  ASSERT_TRUE(spoken("the courtyard"));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("Tracking the courtyard"));
  const std::size_t tracking = said_so_far();
  ASSERT_TRUE(press_with_shift("m"));
  ASSERT_TRUE(spoken("Select a zone to track.", tracking));
  ASSERT_TRUE(press("End"));
  ASSERT_TRUE(spoken("stop tracking", tracking));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("Stopped tracking"));

  // The ping and an information answer.
  ASSERT_TRUE(press("F2"));
  EXPECT_TRUE(request("ping"));
  ASSERT_TRUE(spoken_starting("The ping took "));
  EXPECT_TRUE(heard("play misc128.ogg"));
  ASSERT_TRUE(press("h"));
  ASSERT_TRUE(spoken("Health: 100 percent."));

  // A chat line, echoed as everyone hears it.
  ASSERT_TRUE(press("slash"));
  ASSERT_TRUE(answer("Type your message here.", "hello Rook"));
  EXPECT_TRUE(request("hello Rook", 1));
  ASSERT_TRUE(spoken("tester: hello Rook"));

  // Before the shop the wheel has no pistol to draw, and X speaks of the
  // fists.
  const std::string window = e2e::find_window(display.name(), e2e::game_window_title, limit);
  ASSERT_TRUE(e2e::turn_wheel(display.name(), window, true));
  ASSERT_TRUE(press("x"));
  ASSERT_TRUE(spoken("Ammunition: the fists take none."));
  EXPECT_EQ(requests_heard(game, "draw pistol"), 0);

  // The shop and, under it, the offer of one item; the purchase is
  // notified and the inventory record grows.
  ASSERT_TRUE(press("o"));
  EXPECT_TRUE(request("gamemenu"));
  ASSERT_TRUE(spoken("Pistol"));
  ASSERT_TRUE(press("Return"));
  EXPECT_TRUE(request("shop pistol"));
  ASSERT_TRUE(spoken("Buy a pistol"));
  ASSERT_TRUE(press("Return"));
  EXPECT_TRUE(request("buy pistol"));
  EXPECT_TRUE(heard("play notify.ogg"));
  ASSERT_TRUE(press("i"));
  ASSERT_TRUE(spoken("Inventory menu. You have 2 items."));
  ASSERT_TRUE(spoken("pistol: You have 1."));
  ASSERT_TRUE(press("Escape"));

  // The wheel draws the bought pistol; Shift+2 keeps it on key 2, which
  // draws it again after key 1 drew the fists.
  std::size_t mark = said_so_far();
  ASSERT_TRUE(e2e::turn_wheel(display.name(), window, true));
  ASSERT_TRUE(spoken("pistol", mark));
  EXPECT_TRUE(request("draw pistol"));
  ASSERT_TRUE(press_with_shift("2"));
  ASSERT_TRUE(spoken("pistol set on this number"));
  mark = said_so_far();
  ASSERT_TRUE(press("1"));
  ASSERT_TRUE(spoken("punch", mark));
  EXPECT_TRUE(request("draw punch"));
  mark = said_so_far();
  ASSERT_TRUE(press("2"));
  ASSERT_TRUE(spoken("pistol", mark));

  // Drawn, it fires where the player faces: north, past Rook; then east,
  // at him (he walks within its range), and X, R, the backquote and Y
  // speak of it.
  ASSERT_TRUE(press("x"));
  ASSERT_TRUE(spoken("Ammunition: 12 rounds in the pistol, 36 in reserve."));
  EXPECT_EQ(requests_heard(game, "draw pistol"), 2);
  ASSERT_TRUE(press("Control_L"));
  EXPECT_TRUE(request("fire pistol"));
  EXPECT_TRUE(heard("play pistolfire"));
  ASSERT_TRUE(spoken("Missed: nobody there."));
  ASSERT_TRUE(press("d"));
  ASSERT_TRUE(request("facing 45"));
  ASSERT_TRUE(press("d"));
  ASSERT_TRUE(request("facing 90"));
  ASSERT_TRUE(spoken("east"));
  // A press that comes while the turning key is still taken for held is
  // lost: pressed again until the shot goes.
  for (int i = 0; i < 3 && requests_heard(game, "fire pistol") < 2; ++i) {
    ASSERT_TRUE(press("Control_L"));
    for (const auto end = std::chrono::steady_clock::now() + milliseconds(3000);
         requests_heard(game, "fire pistol") < 2 && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(milliseconds(20));
  }
  ASSERT_EQ(requests_heard(game, "fire pistol"), 2);
  ASSERT_TRUE(spoken("Hit: you hit Rook."));
  // Back to the north, where the arrow keys walk as before.
  ASSERT_TRUE(press("a"));
  ASSERT_TRUE(request("facing 45"));
  ASSERT_TRUE(press("a"));
  ASSERT_TRUE(request("facing 0"));
  ASSERT_TRUE(press("x"));
  ASSERT_TRUE(spoken("Ammunition: 10 rounds in the pistol, 36 in reserve."));
  ASSERT_TRUE(press("r"));
  EXPECT_TRUE(request("reload"));
  ASSERT_TRUE(spoken("Reloaded: 12 rounds in the pistol, 34 in reserve."));
  EXPECT_TRUE(heard("play pistolreload.ogg"));
  ASSERT_TRUE(press("grave"));
  ASSERT_TRUE(spoken("Weapon information: a practice pistol, 12 rounds, range 10 tiles."));
  ASSERT_TRUE(press("y"));
  ASSERT_TRUE(spoken("Score: 1 hit on Rook, 1 of them with the pistol."));
  // The wheel back to the fists.
  mark = said_so_far();
  ASSERT_TRUE(e2e::turn_wheel(display.name(), window, false));
  ASSERT_TRUE(spoken("punch", mark));

  // Into the gravel pit beside the hole: its echo on Rook's voice, gone
  // again on the meadow.
  ASSERT_TRUE(step_to("Right", 12, 10));
  for (int y = 9; y >= 7; --y) ASSERT_TRUE(step_to("Down", 12, y));
  ASSERT_TRUE(spoken("the gravel pit"));
  EXPECT_TRUE(heard("play gravelstep"));
  EXPECT_TRUE(heard("echo on voice Rook"));
  ASSERT_TRUE(step_to("Up", 12, 8));
  EXPECT_TRUE(heard("echo off voice Rook"));

  // Into the hole: the first step there falls.
  ASSERT_TRUE(step_to("Left", 11, 8));
  ASSERT_TRUE(step_to("Left", 10, 8));
  ASSERT_TRUE(step_to("Down", 10, 7));
  EXPECT_TRUE(request("fall"));
  EXPECT_TRUE(heard("play fall.ogg"));
  EXPECT_TRUE(request("move_to_a 10 7 -1"));
  ASSERT_TRUE(spoken("You are dead."));
  // The pit reaches down through the hole: falling in leaves no zone.
  const std::vector<std::string> said = speech.lines();
  EXPECT_EQ(std::count(said.begin(), said.end(), "unknown area"), 0);

  // Watching the match: the program follows Rook and tells the server
  // where he is; Escape stops it and the player respawns.
  ASSERT_TRUE(spoken("Watch the match"));
  mark = said_so_far();
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("Watching the match"));
  EXPECT_TRUE(request("regenerate"));
  ASSERT_TRUE(spoken("Rook", mark));
  const auto followed = server.game().wait_for_prefix(0, "wcoords ", limit);
  ASSERT_TRUE(followed);
  const bool on_his_round = std::any_of(testsupport::practice::bot_round().begin(), testsupport::practice::bot_round().end(),
                                        [&](const testsupport::practice::step& s) {
                                          return followed->data == "wcoords " + std::to_string(s.x) + " " + std::to_string(s.y) + " 0";
                                        });
  EXPECT_TRUE(on_his_round) << followed->data;
  ASSERT_TRUE(press("Escape"));
  EXPECT_TRUE(request("matchwatchstop"));
  ASSERT_TRUE(spoken("Respawned on the meadow."));
  // Facing north again, as at the start: watching took Rook's facing.
  ASSERT_TRUE(press("f"));
  ASSERT_TRUE(spoken("north at 0 degrees"));

  // North through the door (Shift+Enter) into the courtyard, paved, its
  // reverb on Rook's voice.
  for (int y = 11; y <= 14; ++y) ASSERT_TRUE(step_to("Up", 10, y));
  ASSERT_TRUE(press_with_shift("Return"));
  EXPECT_TRUE(heard("play dooropen.ogg"));
  ASSERT_TRUE(request("move_to_a 10 17 0"));
  EXPECT_TRUE(heard("play doorclose.ogg"));
  ASSERT_TRUE(spoken("the courtyard"));
  EXPECT_TRUE(heard("reverb on voice Rook"));

  // Up the staircase in its corner, a level a step, onto the landing of
  // wood at level 5, with no fall on the way.
  for (int x = 11; x <= 16; ++x) ASSERT_TRUE(step_to("Right", x, 17));
  EXPECT_TRUE(heard("play concretestep"));
  ASSERT_TRUE(step_to("Up", 16, 18));
  ASSERT_TRUE(step_to("Up", 16, 19));
  for (int z = 1; z <= 5; ++z) ASSERT_TRUE(step_to("Up", 16, 19 + z, z));
  EXPECT_TRUE(heard("play concrete2step"));
  ASSERT_TRUE(step_to("Up", 16, 25, 5));
  EXPECT_TRUE(heard("play woodstep"));
  // A railing ends the landing: the far end is a wall, not a drop.
  ASSERT_TRUE(step_to("Up", 16, 26, 5));
  ASSERT_TRUE(step_to("Up", 16, 27, 5));
  // Held again while the walking pace lets no step go yet.
  const auto bumped = [&] { return testsupport::read_file(sound_log).find("play wallbrick.ogg") != std::string::npos; };
  for (int i = 0; i < 3 && !bumped(); ++i) {
    ASSERT_TRUE(hold("Up", milliseconds(150)));
    for (const auto end = std::chrono::steady_clock::now() + milliseconds(3000); !bumped() && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_TRUE(bumped());
  EXPECT_FALSE(server.game().wait_for(0, "move_to_a 16 28 5", milliseconds(0)));
  EXPECT_EQ(requests_heard(game, "fall"), 1) << "only the hole falls";

  // Back down the staircase's east column (where no step went yet), and
  // off its side: a short fall hurts and lands.
  ASSERT_TRUE(step_to("Right", 17, 27, 5));
  for (int y = 26; y >= 24; --y) ASSERT_TRUE(step_to("Down", 17, y, 5));
  ASSERT_TRUE(step_to("Down", 17, 23, 4));
  ASSERT_TRUE(step_to("Down", 17, 22, 3));
  ASSERT_TRUE(step_to("Right", 18, 22, 3));
  EXPECT_TRUE(request("land"));
  EXPECT_EQ(requests_heard(game, "fall"), 2);
  ASSERT_TRUE(spoken("Hurt by the fall: 85 percent of your health left."));
  ASSERT_TRUE(press("h"));
  ASSERT_TRUE(spoken("Health: 85 percent."));

  // Leaving.
  ASSERT_NO_FATAL_FAILURE(leave_the_match());

  // A player on a terminal saw nothing of all this: the program printed no
  // line, of its own or of a library.
  EXPECT_EQ(testsupport::read_file(folder / "output.txt"), "");
}

// Left while standing on the meadow and logged in again from the account
// screen: the new match starts on the meadow too, and the player hears it
// and its server is told, as in the first match.
TEST_F(client_session, a_new_match_tells_the_zone_it_starts_in) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  limit = match_limit;
  testsupport::scripted_server& game = server.game();
  ASSERT_TRUE(spoken("the meadow"));
  EXPECT_TRUE(request("update_zone the meadow"));
  ASSERT_NO_FATAL_FAILURE(leave_the_match());

  // "Log in" is the entry above the last.
  const std::size_t mark = said_so_far();
  ASSERT_TRUE(press("End"));
  ASSERT_TRUE(spoken("Back", mark));
  ASSERT_TRUE(press("Up"));
  ASSERT_TRUE(spoken("Log in", mark));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken(testsupport::local_server::greeting("tester"), mark));
  ASSERT_TRUE(spoken("the meadow", mark));
  for (const auto end = std::chrono::steady_clock::now() + limit;
       requests_heard(game, "update_zone the meadow") < 2 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(requests_heard(game, "update_zone the meadow"), 2);
}

}  // namespace
