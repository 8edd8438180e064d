#include "game/startup/startup_buffers.h"

#include <algorithm>
#include <iostream>

#include "engine/speech/miscellaneous.h"
#include "engine/speech/speech.h"
#include "engine/util/buffer.h"
#include "engine/util/constants.h"
#include "engine/util/file_directories.h"
#include "game/controls/chat.h"
#include "game/controls/spoken_translation.h"
#include "globals/globals.h"

std::string saved_buffers_path() { return DIRECTORY_APPDATA() + "/brellworks/kalvora/buffers2.dat"; }

void restore_buffers() {
  const std::string path = saved_buffers_path();
  buffers_autosave("");
  bool keep_saving = g.buffersave == 1;
  if (g.buffersave == 1 && file_exists(path)) {
    // A file that does not decode whole is left alone (and on disk): the
    // player starts with new buffers and nothing is lost for good, so this
    // run does not save over it.
    if (auto saved = buffers_load(path)) {
      g.buffers = std::move(*saved);
    } else {
      std::cerr << "message buffers: " << path << " cannot be read; it is kept and not saved over\n";
      keep_saving = false;
    }
  } else if (g.buffersave == 0) {
    // Left on disk they are never read while saving stays off: no reason
    // to keep the player from the game.
    for (const std::string& file : {path, buffers_journal_path(path)})
      if (!file_delete(file)) std::cerr << "message buffers: cannot delete " << file << "\n";
  }

  const bool has_items =
      std::any_of(g.buffers.begin(), g.buffers.end(), [](const message_buffer& b) { return b.name == "items"; });
  if (!has_items) g.buffers.clear();

  // The buffer module works on the list it was attached to; make sure that
  // is g's, whatever happened before start-up.
  buffer_attach(g.buffers, g.bufferpos);
  for (const char* name : startup_buffer_names) create_buffer(name);
  for (auto& b : g.buffers)
    if (!b.muted) b.muted = false;
  if (keep_saving) buffers_autosave(path);
}

namespace {

// A navigation cue starts again from its beginning on every move.
void cue(::sound& s) {
  s.stop();
  s.play();
}

}  // namespace

void install_buffer_hooks() {
  auto& hooks = buffer_hooks();
  hooks.speak = [](const std::string& text) { speak(text); };
  hooks.play_move = [] { cue(g.bnext); };
  hooks.play_edge = [] { cue(g.bpos); };
  hooks.copy = [](const std::string& text) { clipboard_copy_text(text); };
  hooks.translate = speak_buffer_translation;
  hooks.quote = quote_in_chat;
}
