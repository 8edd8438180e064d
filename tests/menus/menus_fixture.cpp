/*
 * Drives menus from inside their own frame loop: script() puts a closure in g.netloop, and each
 * poll takes at most one frame off a queue. That frame's action runs first, then its keys go into
 * the SDL queue. An action may call apply_next(), which hands server messages to the real netloop,
 * or open another menu, whose polls then go on through the queue.
 */
#include "tests/menus/menus_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

#include "engine/input/events.h"
#include "engine/util/buffer.h"
#include "game/game_module.h"
#include "game/menus/server_menu.h"
#include "game/menus/server_menu_stack.h"
#include "game/netmsg/netloop.h"
#include "game/startup/startup_buffers.h"
#include "globals/globals.h"
#include "tests/support/sdl_input.h"
#include "tests/support/wait_limit.h"

using namespace std::chrono_literals;

namespace menutest {

frame keys(std::vector<SDL_Keycode> k) { return frame{std::move(k), nullptr, KMOD_NONE, {}}; }
frame shifted(std::vector<SDL_Keycode> k) { return frame{std::move(k), nullptr, KMOD_LSHIFT, {}}; }
frame act(std::function<void()> a) { return frame{{}, std::move(a), KMOD_NONE, {}}; }
std::vector<std::string> item_names() {
  std::vector<std::string> out;
  for (const auto& i : gm.m.items) out.push_back(i.name);
  return out;
}

std::vector<std::string> item_texts() {
  std::vector<std::string> out;
  for (const auto& i : gm.m.items) out.push_back(i.text);
  return out;
}

frame idle() { return frame{}; }
frame wait_until(std::function<bool()> condition) {
  frame f;
  f.until = std::move(condition);
  return f;
}
// The text is captured by value because the action runs long after the caller's string may be
// gone.
frame type(const std::string& text) {
  return act([text] {
    testsupport::push_text(text);
    testsupport::push_key(SDLK_RETURN);
  });
}

}  // namespace menutest

menus_test::menus_test() {
  set_event_pacing(false);
  g.serverside_menu = serverside_menu;
  // Each test starts with nothing remembered (a program may run several).
  clear_server_menus();
  connect();
}

void menus_test::script(std::vector<menutest::frame> frames) {
  // Keys left queued by an earlier script must not reach this one.
  SDL_PumpEvents();
  // Pumping first brings pending input into SDL's queue, so that the flush catches it too.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  struct state {
    std::deque<menutest::frame> pending;
    // Shift is released at the start of the following poll, so the menu's pump in between still
    // sees it held.
    bool shift_held = false;
    int quiet = 0;
    std::optional<std::chrono::steady_clock::time_point> waiting_since;
  };
  auto s = std::make_shared<state>();
  s->pending.assign(frames.begin(), frames.end());
  g.netloop = [this, s](bool, bool) {
    // An action may install a new script, which destroys this closure while
    // it runs: only locals are used after it.
    const auto st = s;
    const auto fixture = this;
    if (fixture->every_frame) fixture->every_frame();
    if (st->shift_held) {
      testsupport::push_key_up(SDLK_LSHIFT);
      st->shift_held = false;
    }
    if (st->pending.empty()) {
      ++st->quiet;
      // With Escape on every fourth poll, a menu gets 750 of them before poll 3001 throws and
      // unwinds its loop.
      if (st->quiet > 3000) throw menutest::script_overrun{};
      if (st->quiet % 4 == 0) testsupport::push_key(SDLK_ESCAPE);
      return;
    }
    if (const auto& until = st->pending.front().until) {
      const auto now = std::chrono::steady_clock::now();
      if (!st->waiting_since) st->waiting_since = now;
      if (!until()) {
        if (now - *st->waiting_since > testsupport::wait_limit) {
          ADD_FAILURE() << "a script waited in vain";
          throw menutest::script_overrun{};
        }
        return;
      }
      // Each waiting frame gets the full time limit for itself; its action and keys follow in this
      // same poll.
      st->waiting_since.reset();
    }
    menutest::frame next = std::move(st->pending.front());
    // The frame must leave the queue before its action runs: a menu opened by the action polls
    // again, and would otherwise repeat this frame without end.
    st->pending.pop_front();
    if (next.action) next.action();
    if (next.mod & KMOD_SHIFT) {
      testsupport::push_key_down(SDLK_LSHIFT, next.mod);
      st->shift_held = true;
    }
    for (SDL_Keycode k : next.keys) testsupport::push_key(k, next.mod);
  };
}

// `seen` is held by reference and must outlive every_frame.
void menus_test::log_menus(std::vector<std::string>& seen) {
  // The newline start value differs from an empty sndtxt, so a first menu without a title is
  // logged too.
  auto last = std::make_shared<std::string>("\n");
  every_frame = [&seen, last] {
    if (gm.m.sndtxt == *last) return;
    *last = gm.m.sndtxt;
    seen.push_back(gm.m.sndtxt + "@" + std::to_string(gm.m.position));
  };
}

void menus_test::one_buffer_item(const std::string& text, const std::string& source, const std::string& target) {
  install_buffer_hooks();
  buffer_attach(g.buffers, g.bufferpos);
  g.buffers = {{"all", false, {text}, 0}};
  g.bufferpos = 0;
  g.buffersourcelang = source;
  g.buffertargetlang = target;
}

void menus_test::apply_next(int channel) {
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (std::chrono::steady_clock::now() < deadline) {
    g.e = g.n.request();
    // The type and channel are tested on a copy, whatever the dispatch does to g.e. Messages on
    // other channels are applied on the way.
    const network_event event = g.e;
    netloop(false, false);
    if (event.type == event_receive && event.channel == channel) return;
    if (event.type == 0) std::this_thread::sleep_for(1ms);
  }
  ADD_FAILURE() << "no message on channel " << channel;
}
