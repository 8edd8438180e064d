/*
 * Handles the message buffer keys, each handler testing its own key and returning at once when it
 * is not the one pressed. Muting and the action menu look the current buffer or message up in g by
 * index through two small helpers, which give null when nothing is there; moving and copying hand
 * over to functions that work on the buffers themselves. A report is joined into one line with a
 * field separator, so player text is broken up before it is put in.
 */
#include "game/controls/buffer_keys.h"

#include <SDL.h>

#include "engine/input/events.h"
#include "engine/speech/input.h"
#include "engine/speech/speech.h"
#include "engine/util/buffer.h"
#include "engine/util/variable_management.h"
#include "game/controls/modifiers.h"
#include "game/game_module.h"
#include "game/request_text.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"

namespace {

constexpr const char* field_separator = "{}[]";

message_buffer* current_buffer() { return item_at(g.buffers, g.bufferpos); }

// Null covers both no current buffer and no item at its position. The pointer leads to the stored
// item, so take a copy before anything that may let new messages in.
const std::string* current_message() {
  const message_buffer* b = current_buffer();
  return b ? item_at(b->items, b->pos) : nullptr;
}

// A blank inside the separator is enough to stop a split: "a{}[]b" becomes "a{} []b".
std::string neutralised(const std::string& text) { return string_replace(text, field_separator, "{} []", true); }

}  // namespace

// For message "hi" and reason "spam" the line is "messagereport{}[]hi, {}[]spam"; the comma and
// blank belong to the second field.
std::string message_report(const std::string& message, const std::string& reason) {
  return std::string("messagereport") + field_separator + neutralised(message) + ", " + field_separator +
         neutralised(reason);
}

frame_step message_action_menu(const std::shared_ptr<frame_closure>&) {
  if (!key_pressed(SDLK_DELETE)) return frame_step::go_on;
  gm.m.reset(true);
  frontend::setupmenu();
  gm.m.callback2 = mainloop;
  gm.m.add_item_tts("quote", "quote");
  gm.m.add_item_tts("report", "report");
  const int choice = gm.m.run("Select an action");
  process_events();
  if (choice == 0) return frame_step::end_frame;
  const std::string chosen = gm.m.get_item_name(choice);
  // Looked up only after the menu has closed, so the choice acts on the message that is current
  // then.
  const std::string* item = current_message();
  // An empty buffer has nothing to act on: said, so the choice is not
  // taken for one that was lost.
  if (!item) {
    if (chosen == "quote") speak("There is no message to quote.");
    if (chosen == "report") speak("There is no message to report.");
    return frame_step::go_on;
  }
  if (chosen == "quote") quote();
  if (chosen == "report") {
    // Copied before the prompt opens, because messages can arrive while the player types and the
    // pointer into the buffer might not outlast that. An empty reason drops the report.
    const std::string message = *item;
    const std::string reason = get_input("Type the reason you want to report this message");
    if (!reason.empty()) send_request(message_report(message, reason));
  }
  return frame_step::go_on;
}

frame_step toggle_buffer_mute(const std::shared_ptr<frame_closure>&) {
  if (g.current_scancode != SDL_SCANCODE_BACKSLASH || !shift_is_down()) return frame_step::go_on;
  message_buffer* b = current_buffer();
  if (b == nullptr) return frame_step::go_on;
  // An unset mute flag counts as unmuted, so the first press mutes and stores a definite value.
  if (!b->muted.value_or(false)) {
    speak(b->name + " muted");
    b->muted = true;
  } else {
    speak(b->name + " unmuted");
    b->muted = false;
  }
  return frame_step::go_on;
}

frame_step buffer_moves(const std::shared_ptr<frame_closure>&) {
  const int code = g.current_scancode;
  const bool shift = shift_is_down();
  if (code == SDL_SCANCODE_LEFTBRACKET) shift ? firstbuffer() : bufferleft();
  if (code == SDL_SCANCODE_RIGHTBRACKET) shift ? lastbuffer() : bufferright();
  if (code == SDL_SCANCODE_COMMA) shift ? topbufferitem() : prevbufferitem();
  if (code == SDL_SCANCODE_PERIOD) shift ? bottombufferitem() : nextbufferitem();
  return frame_step::go_on;
}

frame_step copy_message(const std::shared_ptr<frame_closure>&) {
  if (!key_pressed(SDLK_c) || !shift_is_down()) return frame_step::go_on;
  copy_buffer_item();
  speak("Message copied");
  return frame_step::go_on;
}
