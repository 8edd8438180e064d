#include "engine/sound/quiet_probing.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The libraries' own signatures, reached by name in the copies the process
// has loaded already.
using alsa_handler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using alsa_set_handler = int (*)(alsa_handler);
using jack_message_function = void (*)(const char*);
using jack_set_function = void (*)(jack_message_function);

void* loaded_symbol(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return nullptr;
  void* symbol = dlsym(handle, name);
  dlclose(handle);  // drops only the reference RTLD_NOLOAD took
  return symbol;
}

void drop_alsa_line(const char*, int, const char*, int, const char*, ...) {}
void drop_jack_line(const char*) {}
void jack_error_to_stderr(const char* text) { std::fprintf(stderr, "%s\n", text); }

void set_alsa_handler(alsa_handler handler) {
  if (auto set = reinterpret_cast<alsa_set_handler>(loaded_symbol("libasound.so.2", "snd_lib_error_set_handler")))
    set(handler);
}

void set_jack_functions(jack_message_function error, jack_message_function info) {
  if (auto set = reinterpret_cast<jack_set_function>(loaded_symbol("libjack.so.0", "jack_set_error_function")))
    set(error);
  if (auto set = reinterpret_cast<jack_set_function>(loaded_symbol("libjack.so.0", "jack_set_info_function")))
    set(info);
}

}  // namespace

void set_sound_library_defaults() {
  setenv("JACK_NO_START_SERVER", "1", 0);
  setenv("JACK_NO_AUDIO_RESERVATION", "1", 0);
  // Level 0 prints nothing; a player who wants OpenAL's own lines sets the
  // variable (1 errors, 2 warnings too, 3 everything).
  setenv("ALSOFT_LOGLEVEL", "0", 0);
}

quiet_audio_probing::quiet_audio_probing() {
  set_alsa_handler(drop_alsa_line);
  set_jack_functions(drop_jack_line, drop_jack_line);
}

quiet_audio_probing::~quiet_audio_probing() {
  set_alsa_handler(nullptr);  // ALSA's own default
  // JACK's informational lines stay quiet: they only tell of servers tried.
  set_jack_functions(jack_error_to_stderr, drop_jack_line);
}
