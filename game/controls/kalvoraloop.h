#pragma once

#include <memory>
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
