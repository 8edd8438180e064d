#include "game/controls/spoken_translation.h"

#include <cstdio>
#include <exception>
#include <thread>

#include "engine/speech/speech.h"
#include "engine/util/translation.h"
#include "globals/globals.h"

std::optional<std::string> translate_or_tell(const std::string& source, const std::string& target,
                                             const std::string& text) {
  std::optional<std::string> translated = google_translate(source, target, text);
  if (!translated)
    speak(source.empty() || target.empty() ? "No language selected for translation" : "The translation failed.");
  return translated;
}

namespace {

void buffer_translation_thread(std::string source, std::string target, std::string text) {
  try {
    if (const auto translated = translate_or_tell(source, target, text)) speak(*translated);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "buffer translation: %s\n", e.what());
  } catch (...) {
    // This thread is nobody's to unwind: whatever it meets ends it alone.
  }
}

}  // namespace

void speak_buffer_translation(const std::string& text) {
  try {
    std::thread(buffer_translation_thread, g.buffersourcelang, g.buffertargetlang, text).detach();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "buffer translation: no thread for it (%s)\n", e.what());
  }
}
