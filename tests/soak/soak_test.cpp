// A long session: a thousand times over (a quarter of that outside the
// sanitizer build), other players join, talk on both voice streams while a
// server menu is open, leave, and the match is reset (from inside the menu
// or from the frame), all of it sent by the scripted server and applied by
// the real frame, menu and dispatch. Afterwards no OpenAL source, effect
// slot, effect or thread is left over, the heap has not grown, the frame
// runs at the same stack depth as in the first cycle, and, run under the
// sanitizer build, nothing leaked.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_UNDER_ASAN 1
#endif
#endif

#if defined(SOAK_UNDER_ASAN)
// The sanitizer's allocator counts what is in use (its header is not
// installed with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/events.h"
#include "engine/network/network.h"
#include "engine/sound/oal.h"
#include "engine/world/player.h"
#include "game/game_module.h"
#include "game/menus/menu_depth.h"
#include "game/menus/server_menu.h"
#include "game/menus/server_menu_stack.h"
#include "game/netmsg/netloop.h"
#include "game/startup/match_reset.h"
#include "game/world/mainloop.h"
#include "game/world/players.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "tests/netmsg/server_message_fixture.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/sdl_input.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"
#include "tests/voice/voice_fixture.h"

using namespace std::chrono_literals;

namespace {

// The sanitizer build, which also finds what leaked, runs the full
// thousand; the normal build a quarter of them, for time.
#if defined(SOAK_UNDER_ASAN)
constexpr int cycles = 1000;
#else
constexpr int cycles = 250;
#endif

// What the process holds that a cycle must give back. OpenAL Soft hands out
// object names as small numbers from 1, reusing freed ones, so asking each
// name up to a bound counts what lives in the library itself, whatever the
// game believes it holds.
struct census {
  int sources = 0, slots = 0, effects = 0, threads = 0;
  friend bool operator==(const census&, const census&) = default;
  friend std::ostream& operator<<(std::ostream& os, const census& c) {
    return os << c.sources << " sources, " << c.slots << " effect slots, " << c.effects
              << " effects, " << c.threads << " threads";
  }
};

census take_census() {
  constexpr ALuint names = 4096;
  census c;
  for (ALuint id = 1; id <= names; ++id) {
    c.sources += al.alIsSource(id) ? 1 : 0;
    c.slots += efx.alIsAuxiliaryEffectSlot(id) ? 1 : 0;
    c.effects += efx.alIsEffect(id) ? 1 : 0;
  }
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++c.threads;
  return c;
}

// Bytes the program holds on the heap now.
std::size_t heap_in_use() {
#if defined(SOAK_UNDER_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A reverb zone over the whole map: every voice stream gets an effect slot.
const std::string map_text =
    "platform:0:100:0:100:0:0:grass\n"
    "reverb:0:100:0:100:0:10:1:1:0.32:0.89:1.49:0.83:0.05:0.007:1.26:0.011:0.994:0";

// How long one step of a cycle may wait. A step is a few frames of work
// for the client's threads (players made with their voice threads, Opus
// streams decoded, effect slots attached): far past the normal, and four
// times the usual wait, as a sanitizer on a loaded machine stretches all of
// that at once.
constexpr auto step_limit = 4 * testsupport::wait_limit;

// Thrown when a cycle makes no progress; passes through menus and frames.
struct cycle_stalled {
  std::string where;
};

std::shared_ptr<player> find(const std::string& name) {
  const int i = get_player_index(name);
  return i < 0 ? nullptr : g.players[static_cast<std::size_t>(i)];
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const auto& p : g.players) out.push_back(p->name);
  return out;
}

// Whether every stream of the players present that holds a source (one
// that talks) feeds an effect slot (or, with `fed` false, no stream of any
// player does): a silent stream holds neither.
bool every_stream_has_its_slot(bool fed) {
  for (const auto& p : g.players) {
    std::scoped_lock lock(p->voice_lock, p->voice_lock2);
    const auto wrong = [fed](const auto& src, const auto& slot) {
      return fed ? src.has_value() != slot.has_value() : slot.has_value();
    };
    if (wrong(p->alsrc, p->slot) || wrong(p->alsrc2, p->slot2)) return false;
  }
  return true;
}

// Each player's streams as a stall report shows them: played, frames
// waiting, effect slot.
std::string voice_states() {
  std::ostringstream out;
  const char* between = "";
  for (const auto& p : g.players) {
    std::scoped_lock lock(p->voice_lock, p->voice_lock2);
    out << between << p->name << " [played " << p->alplayed << "/" << p->alplayed2 << ", waiting "
        << p->audio_buffer.size() << "/" << p->audio_buffer2.size() << ", slots " << p->slot.has_value() << "/"
        << p->slot2.has_value() << "]";
    between = " ";
  }
  return out.str();
}

}  // namespace

class soak : public server_messages {
 protected:
  soak() {
    g.name = "me";
    g.mapname = "main";
    g.me = {50, 50, 0};
    g.facing = 0;
    g.voicechat = g.voicechat2 = 1;
    g.serverside_menu = serverside_menu;
    g.reset = [](bool resetpool) { reset(resetpool); };
    g.mainloop = mainloop;
    clear_server_menus();
    // Frames do not sleep while idle: a cycle waits on playback threads and
    // the network, and an idle frame's sleep would only stretch the run.
    set_event_pacing(false);
    // The menu's own sounds too, so that each one opening is heard.
    std::vector<std::string> sounds = pack_names;
    sounds.insert(sounds.end(), {"menuopen.ogg", "menuclose.ogg", "menuclick.ogg", "menuenter.ogg",
                                 "menuedge.ogg", "menuwrap.ogg", "menumove2.ogg"});
    soundtest::make_open_pack(pack_dir_.path(), sounds, 0.5);
    packets_ = voicetest::encode(voicetest::tone(48000 * 2 / 5));  // 20 frames
    // Every frame goes through the real network pump; the cycle's script
    // advances on the way.
    g.netloop = [this](bool events, bool request) {
      // The voice sources' upkeep (zone effects included) runs once a
      // second; made due on every frame, each cycle attaches and frees
      // effect slots instead of one in twenty.
      gm.altimer.force(1001);
      // The upkeep also drops a stream's frames when its last batch is
      // more than 5 s old and fewer than a batch wait: a slow machine can
      // take that long between a burst's first frame and its twentieth,
      // and a dropped part never makes a batch. That drop is not what this
      // run is about, so the streams are kept fresh. Only a frame held
      // more than 5 s between two polls still lets it happen, which is
      // why a stall reports the longest such hold.
      for (const auto& p : g.players) {
        p->clearbuffertimer.force(0);
        p->clearbuffertimer2.force(0);
      }
      const auto now = std::chrono::steady_clock::now();
      if (last_poll_) longest_hold_ = std::max(longest_hold_, now - *last_poll_);
      last_poll_ = now;
      advance();
      netloop(events, request);
      if (g.e.type == event_receive && g.e.channel == 0 && g.e.message == marker) marked_ = true;
    };
  }

  ~soak() override { set_event_pacing(true); }

  // One step of a cycle: runs on the first frame on which `ready` holds.
  struct step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };

  void advance() {
    while (next_ < script_.size() && script_[next_].ready()) {
      script_[next_++].act();
      // Each step has the whole limit: a slow machine (or a sanitizer)
      // stretches every step, and only a step that never comes stalls.
      deadline_ = std::chrono::steady_clock::now() + step_limit;
    }
    if (std::chrono::steady_clock::now() > deadline_) {
      throw cycle_stalled{next_ < script_.size() ? script_[next_].what : "the reset"};
    }
  }

  // The relayed frames of one player's stream: name, blank, Opus packet.
  void talk(const std::string& name, int channel) {
    for (const std::string& packet : packets_) server_.send(channel, name + " " + packet);
  }

  // The stack where the frame's network poll runs, taken at two fixed
  // points of every cycle: its first frame, and the first frame of the menu.
  static std::uintptr_t stack_here() {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  }

  // One cycle; false when it stalled (the failure is added).
  bool run_cycle(int cycle) {
    const bool reset_in_menu = cycle % 2 == 1;
    marked_ = false;
    last_poll_.reset();
    longest_hold_ = {};
    server_.clear_packets();
    auto heard = [](const std::string& name, bool community) {
      const auto p = find(name);
      return p && (community ? p->alplayed2.load() : p->alplayed.load());
    };
    script_ = {
        {"joins", [] { return true; },
         [this, cycle] {
           frame_stack_[cycle] = stack_here();
           server_.send(0, "mapdata " + map_text);
           server_.send(0, "move 50 50 0");
           server_.send(0, "online 52 50 0 anna main 48000");
           server_.send(0, "online2 48 50 0 bob main 24000");
           server_.send(0, "forcespawn 50 52 0 main cid 16000");
         }},
        {"three players", [] { return names() == std::vector<std::string>{"anna", "bob", "cid"}; },
         [this] {
           talk("anna", 5);
           talk("bob", 6);
           server_.send(20, "update_player 53 50 0 anna main 90");
           server_.send(0, "launchmenu Soak[SPCE]menu soak One<one<true\tTwo<two<true");
         }},
        // Bob leaves with his effects attached and his voice perhaps still
        // playing; Anna comes again, and her new record replaces the old.
        {"the menu",
         [heard] {
           return open_menu_depth() == 1 && heard("anna", false) && every_stream_has_its_slot(true);
         },
         [this, cycle] {
           menu_stack_[cycle] = stack_here();
           server_.send(0, "offline 48 50 0 bob main");
           server_.send(0, "forcespawn 51 50 0 main anna 48000");
           server_.send(0, "online2 50 48 0 dora main");
           talk("cid", 5);
         }},
        {"dora", [] { return find("dora") != nullptr; },
         [this] {
           talk("anna", 6);
           talk("dora", 5);
           talk("dora", 6);
           server_.send(0, marker);
         }},
        {"voices in the menu",
         [this, heard] {
           return marked_ && names() == std::vector<std::string>{"cid", "anna", "dora"} &&
                  heard("anna", true) && heard("cid", false) && heard("dora", false) &&
                  heard("dora", true) && every_stream_has_its_slot(true);
         },
         [this, reset_in_menu] {
           marked_ = false;
           if (reset_in_menu)
             server_.send(0, "offline 50 50 0 me main");
           else
             testsupport::push_key(SDLK_ESCAPE);
         }},
    };
    if (!reset_in_menu) {
      // The listener leaves the reverb zone: every effect goes.
      script_.push_back({"the menu closed", [] { return open_menu_depth() == 0; },
                         [this] {
                           server_.send(0, "move 150 150 0");
                           server_.send(0, marker);
                         }});
      script_.push_back({"out of the zone",
                         [this] { return marked_ && every_stream_has_its_slot(false); },
                         [this] {
                           marked_ = false;
                           server_.send(0, "offline2 0 0 0 anna");
                           server_.send(0, "offline 0 0 0 cid main");
                           server_.send(0, marker);
                         }});
      script_.push_back({"dora alone",
                         [this] { return marked_ && names() == std::vector<std::string>{"dora"}; },
                         [this] { server_.send(0, "offline 50 50 0 me main"); }});
    }
    next_ = 0;
    deadline_ = std::chrono::steady_clock::now() + step_limit;

    try {
      // The frame: the window's events, then the world update.
      for (;;) {
        process_events();
        mainloop();
      }
    } catch (const unwind_to_account_screen&) {
      // The top level would show the account screen; the match is over.
    } catch (const cycle_stalled& stall) {
      ADD_FAILURE() << "cycle " << cycle << " stalled waiting for " << stall.where
                    << "; players: " << voice_states() << "; longest time without a network poll: "
                    << std::chrono::duration_cast<std::chrono::milliseconds>(longest_hold_).count()
                    << " ms";
      return false;
    }
    EXPECT_EQ(next_, script_.size()) << "cycle " << cycle;
    EXPECT_TRUE(g.players.empty()) << "cycle " << cycle;
    EXPECT_EQ(open_menu_depth(), 0) << "cycle " << cycle;
    return reconnect(cycle);
  }

  // The reset closed the connection; a new login opens another.
  bool reconnect(int cycle) {
    const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
    while (g.n.request().type != event_disconnect) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "cycle " << cycle << ": the connection did not close";
        return false;
      }
      std::this_thread::sleep_for(1ms);
    }
    connect();
    if (testing::Test::HasFatalFailure()) return false;
    // The client counts as connected a moment before the server does;
    // what the server sends meanwhile would reach nobody.
    const int connections = cycle + 2;  // the first one and one per reset
    while (server_.connections() < connections || server_.disconnections() < connections - 1) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "cycle " << cycle << ": the server did not see the new connection";
        return false;
      }
      std::this_thread::sleep_for(1ms);
    }
    g.connected = true;
    return true;
  }

  static constexpr const char* marker = "resetwalktime";
  testsupport::temp_dir pack_dir_;
  std::vector<std::string> packets_;
  std::vector<step> script_;
  std::size_t next_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  bool marked_ = false;
  // The cycle's previous network poll, and the longest time between two.
  std::optional<std::chrono::steady_clock::time_point> last_poll_;
  std::chrono::steady_clock::duration longest_hold_{};
  std::vector<std::uintptr_t> menu_stack_ = std::vector<std::uintptr_t>(cycles);
  std::vector<std::uintptr_t> frame_stack_ = std::vector<std::uintptr_t>(cycles);
};

TEST_F(soak, JoinsLeavesAndResetsWithVoiceAndAMenuOpen) {
  ASSERT_EQ(packets_.size(), 20u);
  const census before = take_census();
  // The menu's sound pool keeps the sounds of its last run until its next
  // one, so sources are compared with the end of the first cycle of the
  // same kind (the reset inside the menu, as the last cycle).
  census first_of_kind;
  // Allocations settle once every container has grown to its working size.
  constexpr int settled = 100;
  std::size_t heap_settled = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    ASSERT_TRUE(run_cycle(cycle));
    // The message history grows with every notice, by design and up to its
    // bound; emptied, the heap shows what the cycles themselves keep.
    for (auto& b : g.buffers) {
      b.items.clear();
      b.pos = 0;
    }
    if (cycle == 1) first_of_kind = take_census();
    if (cycle == settled) heap_settled = heap_in_use();
  }
  static_assert((cycles - 1) % 2 == 1, "the last cycle resets inside the menu");

  // A player's record, and with it its sources, may outlive the reset by
  // as long as its playback thread takes to notice; a moment is allowed.
  census after = take_census();
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (!(after == first_of_kind) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    after = take_census();
  }
  EXPECT_EQ(after, first_of_kind);
  EXPECT_EQ(after.slots, before.slots);
  EXPECT_EQ(after.effects, before.effects);
  // The one thread that plays every voice starts with the first voice.
  EXPECT_LE(after.threads, before.threads + 1);

  // A player record, a decoder or a menu kept per cycle would be tens of
  // kilobytes a cycle; what is allowed here is less than 40 bytes a cycle.
  const std::size_t heap_end = heap_in_use();
  EXPECT_LT(heap_end, heap_settled + 32 * 1024)
      << "the heap grew by " << (heap_end - heap_settled) << " bytes over "
      << cycles - 1 - settled << " cycles";

  // The frame and the menu in it run as deep in the last cycle as in the
  // first: nothing nests further with every reset.
  for (int cycle = 1; cycle < cycles; ++cycle) {
    ASSERT_EQ(frame_stack_[cycle], frame_stack_[0]) << "cycle " << cycle;
    ASSERT_EQ(menu_stack_[cycle], menu_stack_[0]) << "cycle " << cycle;
  }
}
