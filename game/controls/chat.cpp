/*
 * Turns chat keys into typed prompts and sends the result to the server. Most handlers go through
 * prompt_and_send, which waits for the text and starts a detached thread that may translate it and
 * then sends it behind its prefix. Admin commands and short requests skip the thread and are sent
 * by the frame itself. A handler's return value decides whether later handlers still run in this
 * frame.
 */
#include "game/controls/chat.h"

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <thread>

#include "engine/input/events.h"
#include "engine/speech/input.h"
#include "engine/speech/speech.h"
#include "game/controls/modifiers.h"
#include "game/controls/spoken_translation.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

// Keyword messages such as "teammessage " go out on channel 0; public lines and lines that begin
// with "/" use channel 1.
constexpr int command_channel = 0;
constexpr int chat_channel = 1;

// Parameters are taken by value because the thread is detached and outlives the call that started
// it.
void message_thread(std::string prefix, int channel, std::string text) {
  // An exception leaving a thread's function would end the whole program, so translation and
  // sending both stay inside the try.
  try {
    // No value means there is nothing to send. The prefix is added only after this step, so
    // command words are never translated.
    std::optional<std::string> sent = text_to_send(std::move(text));
    if (!sent) return;
    text = std::move(*sent);
    g.n.send_reliable(0, prefix + text, channel);
  } catch (...) {
    // A failed translation or send loses this message only.
  }
}

// The prompt, then a thread for a typed text; an empty text sends nothing.
void prompt_and_send(const char* prompt, std::string prefix, int channel) {
  std::string text = get_input(prompt);
  if (!text.empty()) start_message_thread(std::move(prefix), channel, std::move(text));
}

// Said when the public chat is switched off.
constexpr const char* chat_disabled =
    "You cannot send messages because you have disabled chat. Please select a channel by pressing F11";

// A group or community message: refused, without ending the frame, to a
// player who is not a member.
frame_step member_message(bool member, const char* refusal, const char* prompt, const char* prefix) {
  if (!member) {
    speak(refusal);
    return frame_step::go_on;
  }
  prompt_and_send(prompt, prefix, command_channel);
  return frame_step::end_frame;
}

}  // namespace

void start_message_thread(std::string prefix, int channel, std::string text) {
  try {
    // Detaching is needed: destroying a thread object that is still joinable terminates the
    // program. The constructor throws when the system cannot provide a thread, and the message is
    // then reported as not sent while the game goes on.
    std::thread(message_thread, std::move(prefix), channel, std::move(text)).detach();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "message not sent: no thread for it (%s)\n", e.what());
  }
}

frame_step admin_message(const std::shared_ptr<frame_closure>&) {
  if (!key_pressed(SDLK_F4) || !(g.builder || g.admin)) return frame_step::go_on;
  prompt_and_send("Type your message here.", "admchat ", command_channel);
  return frame_step::end_frame;
}

frame_step reply_message(const std::shared_ptr<frame_closure>& closure) {
  if (!key_pressed(SDLK_k)) return frame_step::go_on;
  if (g.reply.empty()) {
    speak("There is no private message to reply to.");
    return frame_step::go_on;
  }
  // The target is fixed now: a private message arriving while the prompt
  // is open does not redirect this reply.
  closure->text = g.reply;
  // The other player is told of the typing before the prompt opens. If the prompt comes back empty
  // the notice is withdrawn; otherwise the message follows, for example "/pm player1 hello".
  send_request("is_typing " + closure->text);
  std::string text = get_input("Enter reply");
  if (!text.empty()) {
    start_message_thread("/pm " + closure->text + " ", chat_channel, std::move(text));
  } else {
    send_request("is_not_typing " + closure->text);
  }
  return frame_step::go_on;
}

frame_step team_message(const std::shared_ptr<frame_closure>&) {
  if (!g.watching.empty() || g.mapname == "lobby" || !key_pressed(SDLK_j)) return frame_step::go_on;
  prompt_and_send("Type your team message here.", "teammessage ", command_channel);
  return frame_step::end_frame;
}

frame_step command_line(const std::shared_ptr<frame_closure>&) {
  // Either the key's character or its position on the keyboard is enough, so layouts that put the
  // equals sign elsewhere still work.
  if (!(key_pressed(SDLK_EQUALS) || g.current_scancode == SDL_SCANCODE_EQUALS)) return frame_step::go_on;
  if (!(g.builder || g.admin)) return frame_step::go_on;
  const std::string text = get_input("Type an admin command here.");
  // Sent without the message thread, so a command is never translated: "restart" goes out as
  // "/restart".
  if (!text.empty()) g.n.send_reliable(0, "/" + text, chat_channel);
  return frame_step::end_frame;
}

frame_step map_message(const std::shared_ptr<frame_closure>&) {
  // With Shift the same key mutes a buffer, so it is left alone here.
  if (g.current_scancode != SDL_SCANCODE_BACKSLASH || shift_is_down()) return frame_step::go_on;
  prompt_and_send("Type a map message here.", "mapmessage ", command_channel);
  return frame_step::end_frame;
}

frame_step group_keys(const std::shared_ptr<frame_closure>&) {
  if (g.current_scancode != SDL_SCANCODE_APOSTROPHE) return frame_step::go_on;
  const bool shift = shift_is_down();
  const bool alt = alt_is_down();
  // Alt is tested before membership, so the online lists are requested for non-members too.
  if (alt) {
    send_request(shift ? "communityonline" : "grouponline");
    return frame_step::end_frame;
  }
  if (!shift) return member_message(g.ingroup, "You are not in a group", "Type a group message here.", "groupmessage ");
  return member_message(g.incommunity, "You are not in a community", "Type a community message here.",
                        "communitymessage ");
}

frame_step public_chat(const std::shared_ptr<frame_closure>&) {
  if (!(g.current_scancode == SDL_SCANCODE_SLASH || key_pressed(SDLK_SLASH))) return frame_step::go_on;
  // Handled before the chat switch is looked at, so the online list works with chat turned off.
  if (shift_is_down()) {
    send_request("whoonline");
    return frame_step::go_on;
  }
  if (!g.chat) {
    speak(chat_disabled);
    return frame_step::end_frame;
  }
  prompt_and_send("Type your message here.", "", chat_channel);
  return frame_step::end_frame;
}

void quote_in_chat(std::string message) {
  if (!g.chat) {
    speak(chat_disabled);
    return;
  }
  // The prompt starts filled in, so pressing Enter straight away sends the quotation alone.
  std::string text = get_input("Type your message here.", "\"" + message + "\" ");
  if (!text.empty()) start_message_thread("", chat_channel, std::move(text));
}
