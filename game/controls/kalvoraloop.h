#pragma once

#include <memory>
#include <span>
#include <string>

// One frame of play: pumps the input once, runs the key handlers in their
// fixed order with the world update (mainloop) at its place among them,
// and returns. A handler that ends the frame skips every later handler of
// that frame. Failures are not caught here.
void kalvoraloop();

// What a frame shares with the threads that its handlers start (the reply
// target that the K key keeps before starting its message thread). Each
// frame makes a fresh one; a thread keeps its frame's copy alive.
struct frame_closure {
  std::string text;
};

// What a key handler tells the frame once it has run.
enum class frame_step {
  go_on,      // the next handler runs
  end_frame,  // the frame returns now
};

// A handler group of the frame. It tests its own trigger and does nothing
// when the trigger does not hold.
using frame_handler = frame_step (*)(const std::shared_ptr<frame_closure>& closure);

// The frame's own groups: the world update (mainloop), leaving the match
// (Escape, or the controller hat pushed left) and carrying out a leave
// that was confirmed.
frame_step world_update(const std::shared_ptr<frame_closure>& closure);
frame_step leave_the_match(const std::shared_ptr<frame_closure>& closure);
frame_step carry_out_confirmed_leave(const std::shared_ptr<frame_closure>& closure);

// Every handler group in the order one frame runs them.
std::span<const frame_handler> frame_handler_order();
// The groups a frame leaves out when the player did nothing in it (no
// event, nothing held, no controller): each acts only on input.
std::span<const frame_handler> input_only_frame_handlers();
