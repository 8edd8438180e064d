#include "game/menus/settings_choices.h"

#include <algorithm>
#include <string>

#include "engine/sound/audio.h"
#include "game/startup/voice_setup.h"
#include "globals/globals.h"

namespace {

std::vector<setting_choice> numbers(std::initializer_list<int> values) {
  std::vector<setting_choice> out;
  for (int v : values) out.push_back({std::to_string(v), std::to_string(v)});
  return out;
}

}  // namespace

std::vector<setting_choice> sound_card_choices() {
  std::vector<setting_choice> out{{"", "Default"}};
  for (const std::string& name : output_device_names()) out.push_back({name, name});
  return out;
}

std::vector<setting_choice> microphone_choices() {
  std::vector<setting_choice> out;
  for (const auto& [index, name] : input_devices()) out.push_back({std::to_string(index), name});
  // Index 0 on a device that cannot record means the default microphone.
  if (out.empty() || out.front().value != "0") out.insert(out.begin(), {"0", "Default"});
  // The device chosen is said by its name even when it cannot record (the
  // capture then fails, as it did); an index beyond the devices keeps its
  // number.
  const std::string chosen = std::to_string(g.inputdevice);
  const bool listed = std::any_of(out.begin(), out.end(), [&](const setting_choice& c) { return c.value == chosen; });
  if (!listed) {
    if (const auto name = capture_device_name(g.inputdevice)) {
      // In its place by index, where Left and Right find its neighbours.
      const auto place = std::find_if(out.begin(), out.end(),
                                      [&](const setting_choice& c) { return std::stoi(c.value) > g.inputdevice; });
      out.insert(place, {chosen, *name});
    }
  }
  return out;
}

std::vector<setting_choice> bitrate_choices() {
  return numbers({6000, 8000, 12000, 16000, 24000, 32000, 48000, 64000, 96000, 128000, 256000, 510000});
}

std::vector<setting_choice> samplerate_choices() { return numbers({8000, 12000, 16000, 24000, 48000}); }

std::vector<setting_choice> voice_audience_choices() {
  return {{"sameteam", "my team"}, {"map", "the players on my map"}, {"group", "my group"}, {"friend", "my friends"}};
}
