#include "game/voice/voice_keys.h"

#include <SDL.h>

#include <atomic>
#include <optional>
#include <string>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "game/controls/modifiers.h"
#include "game/request_text.h"
#include "game/startup/voice_setup.h"
#include "game/voice/capture.h"
#include "globals/globals.h"

namespace {

// What differs between the two voice channels.
struct voice_channel {
  SDL_Keycode key;
  int& push;                   // 0 toggle mode, 1 push to talk
  std::atomic<bool>& recording;
  std::atomic<bool>& other;    // the other channel's microphone
  int& reception;              // 0 while the server has receiving switched off
  timer& reception_guard;
  bool community;              // needs the player to be in a community
  const char* talking;
  const char* on_request;
  const char* off_request;
  void (*start_capture)();
  const char* toggled_on;
  const char* toggled_off;
};

voice_channel chat_channel() {
  return {SDLK_v, g.push, g.recording, g.recording2, g.voicechat, g.voicepresstimer, false, "talking",
          "voiceon", "voiceoff", record_voice, "Microphone activated", "Microphone disabled"};
}

voice_channel community_channel() {
  return {SDLK_b, g.push2, g.recording2, g.recording, g.voicechat2, g.voicepresstimer2, true, "talking2",
          "voiceon2", "voiceoff2", record_voice2, "community microphone activated",
          "community Microphone disabled"};
}

void play(const std::string& sound) { g.p.play_stationary(sound, false); }

// Spoken at most once a second; when it is not spoken the frame goes on.
frame_step refuse_receiving(const voice_channel& c) {
  if (c.reception_guard.elapsed() < 1000) return frame_step::go_on;
  c.reception_guard.restart();
  speak("You disabled receiving voice chats.");
  return frame_step::end_frame;
}

// Shares its guard with voice chat's receive refusal; ends the frame even
// when it is not spoken.
frame_step refuse_outside_community() {
  if (g.voicepresstimer.elapsed() > 1000) {
    speak("you are not in a community");
    g.voicepresstimer.restart();
  }
  return frame_step::end_frame;
}

frame_step refuse_without_microphone() {
  speak("Error. No input device configured. Please set your input device from game settings.");
  return frame_step::end_frame;
}

bool no_modifier() { return !alt_is_down() && !shift_is_down(); }

void switch_on(const voice_channel& c) {
  c.recording = true;
  send_request(c.on_request);  // a lost connection changes nothing here
  c.start_capture();
}

void switch_off(const voice_channel& c) {
  c.recording = false;
  send_request(c.off_request);
}

frame_step alt_key(const voice_channel& c) {
  if (!(alt_is_down() && !shift_is_down() && key_pressed(c.key))) return frame_step::go_on;
  if (c.community && !g.incommunity) return refuse_outside_community();
  send_request(c.talking);
  return frame_step::go_on;
}

frame_step mode_key(const voice_channel& c) {
  if (!(!alt_is_down() && shift_is_down() && key_pressed(c.key))) return frame_step::go_on;
  if (c.community && !g.incommunity) return refuse_outside_community();
  c.push = c.push == 0 ? 1 : 0;
  speak(c.push == 0 ? "Push to talk off" : "push to talk on");
  play(c.push == 1 ? "voice_active.ogg" : "voice_disable.ogg");
  if (g.writeprefs) g.writeprefs();
  return frame_step::end_frame;
}

// The server switched receiving off, or the player left the community:
// the microphone goes off silently.
void stop_check(const voice_channel& c) {
  const bool barred = c.reception == 0 || (c.community && !g.incommunity);
  if (barred && c.recording) switch_off(c);
}

// The refusals of a switch-on, in their order; no value when none
// applies. Where the key is held (push to talk), the community and
// microphone refusals answer the press only: holding the key on neither
// repeats them nor holds every frame up.
std::optional<frame_step> refusal(const voice_channel& c, bool pressed) {
  if (c.community && !g.incommunity) return pressed ? refuse_outside_community() : frame_step::go_on;
  if (c.reception == 0) return refuse_receiving(c);
  if (!voice.pstream) return pressed ? refuse_without_microphone() : frame_step::go_on;
  return std::nullopt;
}

frame_step toggle_key(const voice_channel& c) {
  if (!(c.push == 0 && !c.other && no_modifier() && key_pressed(c.key))) return frame_step::go_on;
  if (const auto refused = refusal(c, true)) return *refused;
  if (c.recording) {
    switch_off(c);
    // Also started on a switch-off: it ends the capture thread running
    // now and then finds the flag down itself.
    c.start_capture();
    play("voice_off.ogg");
    speak(c.toggled_off);
  } else {
    switch_on(c);
    play("voice_on.ogg");
    speak(c.toggled_on);
  }
  return frame_step::end_frame;
}

frame_step hold_key(const voice_channel& c) {
  if (c.push != 1) return frame_step::go_on;
  if (!c.recording && !c.other && no_modifier() && key_down(c.key)) {
    if (const auto refused = refusal(c, key_pressed(c.key))) return *refused;
    c.other = false;
    switch_on(c);
    play("voice_on.ogg");
    return frame_step::end_frame;
  }
  if (c.recording && no_modifier() && key_up(c.key)) {
    switch_off(c);
    play("voice_off.ogg");
    return frame_step::end_frame;
  }
  return frame_step::go_on;
}

frame_step voice_keys(const voice_channel& c) {
  if (alt_key(c) == frame_step::end_frame) return frame_step::end_frame;
  if (mode_key(c) == frame_step::end_frame) return frame_step::end_frame;
  stop_check(c);
  if (toggle_key(c) == frame_step::end_frame) return frame_step::end_frame;
  return hold_key(c);
}

}  // namespace

frame_step voice_chat_keys(const std::shared_ptr<frame_closure>&) { return voice_keys(chat_channel()); }
frame_step community_voice_keys(const std::shared_ptr<frame_closure>&) {
  return voice_keys(community_channel());
}
