#include "engine/sound/media.h"

#include <vlc/vlc.h>

#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

std::mutex instance_mutex;
std::vector<std::string> extra_options;

// Lives for the rest of the process: players may outlive any owner we
// could give it.
libvlc_instance_t* instance() {
  static libvlc_instance_t* vlc = [] {
    std::vector<std::string> options{"--no-video", "--quiet"};
    {
      std::lock_guard lock(instance_mutex);
      options.insert(options.end(), extra_options.begin(), extra_options.end());
    }
    std::vector<const char*> argv;
    for (const auto& o : options) argv.push_back(o.c_str());
#if defined(__SANITIZE_ADDRESS__)
    // libVLC's plugins keep what their initialisers allocate for the
    // whole run; they are unloaded before the leak check could name them.
    __lsan_disable();
#endif
    libvlc_instance_t* made = libvlc_new(static_cast<int>(argv.size()), argv.data());
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    return made;
  }();
  return vlc;
}

}  // namespace

void media_options(std::vector<std::string> options) {
  std::lock_guard lock(instance_mutex);
  extra_options = std::move(options);
}

std::shared_ptr<libvlc_media_player_t> media_open(const std::string& location) {
  libvlc_instance_t* vlc = instance();
  if (vlc == nullptr) return nullptr;
  libvlc_media_t* media = libvlc_media_new_location(vlc, location.c_str());
  if (media == nullptr) return nullptr;
  libvlc_media_player_t* player = libvlc_media_player_new_from_media(media);
  libvlc_media_release(media);  // the player holds its own reference
  if (player == nullptr) return nullptr;
  return std::shared_ptr<libvlc_media_player_t>(player, libvlc_media_player_release);
}

int media_volume(libvlc_media_player_t* player) {
  const int volume = libvlc_audio_get_volume(player);
  return volume < 0 ? 100 : volume;
}
