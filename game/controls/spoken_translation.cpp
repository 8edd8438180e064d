#include "game/controls/spoken_translation.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <thread>

#include "engine/speech/speech.h"
#include "engine/util/translation.h"
#include "globals/globals.h"

namespace {

const char* failure_words(const std::string& source, const std::string& target) {
  return translation_pair_chosen(source, target) ? "The translation failed." : "No language selected for translation";
}

}  // namespace

bool translation_pair_chosen(const std::string& source, const std::string& target) {
  return !source.empty() && !target.empty();
}

std::optional<std::string> text_to_send(std::string text) {
  if (!g.should_translate) return text;
  const std::string source = g.sendsourcelang.load();
  const std::string target = g.sendtargetlang.load();
  std::optional<std::string> translated = translate_or_tell(source, target, text);
  // With no language chosen the player hears why, and the message goes out
  // as typed rather than being lost.
  if (!translated && !translation_pair_chosen(source, target)) return text;
  return translated;
}

std::optional<std::string> translate_or_tell(const std::string& source, const std::string& target,
                                             const std::string& text) {
  std::optional<std::string> translated = google_translate(source, target, text);
  if (!translated) speak(failure_words(source, target));
  return translated;
}

namespace {

// One buffer translation at a time: with a service that hangs, presses
// would otherwise pile up threads that all wait for it.
std::atomic<bool> translation_running{false};

void buffer_translation_thread(std::string source, std::string target, std::string text) {
  try {
    const std::optional<std::string> translated = google_translate(source, target, text);
    // The next press may ask again as soon as this one is heard.
    translation_running = false;
    speak(translated ? *translated : std::string(failure_words(source, target)));
  } catch (const std::exception& e) {
    translation_running = false;
    std::fprintf(stderr, "buffer translation: %s\n", e.what());
  } catch (...) {
    // This thread is nobody's to unwind: whatever it meets ends it alone.
    translation_running = false;
  }
}

}  // namespace

void speak_buffer_translation(const std::string& text) {
  if (translation_running.exchange(true)) {
    speak(translation_busy_notice);
    return;
  }
  try {
    std::thread(buffer_translation_thread, g.buffersourcelang, g.buffertargetlang, text).detach();
  } catch (const std::exception& e) {
    translation_running = false;
    std::fprintf(stderr, "buffer translation: no thread for it (%s)\n", e.what());
  }
}
