#pragma once

// The bare programs the match benchmarks measure the client beside: an
// ENet client of the scripted server with an SDL2 window's event wait, and
// an OpenAL device and context of its own, opened as the game opens its
// own (the default device of the same output driver, the same alsoft.ini,
// HRTF asked for), which may play looping 3-D voices.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL2/SDL.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <set>
#include <stdexcept>
#include <vector>

#include "tests/support/enet_server.h"
#include "tests/support/thread_times.h"

namespace testsupport {

struct bare_client {
  ENetHost* host = enet_host_create(nullptr, 1, 21, 0, 0);
  ENetPeer* peer = nullptr;
  explicit bare_client(scripted_server& server) {
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = server.port();
    const int known = server.connections();
    peer = enet_host_connect(host, &a, 21, 0);
    ENetEvent e;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool connected = false;
    // Serviced until the server has the connection too (it learns of it
    // from this side's next datagram): what it sends before goes nowhere.
    while (std::chrono::steady_clock::now() < deadline) {
      if (enet_host_service(host, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (connected && server.connections() > known) return;
    }
    throw std::runtime_error("bare client: no connection");
  }
  ~bare_client() {
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(host);
  }
  bare_client(const bare_client&) = delete;
  bare_client& operator=(const bare_client&) = delete;

  // One idle frame: asleep in SDL's event wait, then the network serviced.
  void idle_frame() {
    SDL_Event e;
    SDL_WaitEventTimeout(&e, 10);
    service();
  }
  // One frame with no pacing: the events there are, then the network.
  void busy_frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    service();
  }
  void service() {
    ENetEvent n;
    while (enet_host_service(host, &n, 0) > 0)
      if (n.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(n.packet);
  }
};

inline bool mixes_with_hrtf(ALCdevice* device) {
  ALCint status = 0;
  if (device) alcGetIntegerv(device, ALC_HRTF_STATUS_SOFT, 1, &status);
  return status == ALC_HRTF_ENABLED_SOFT;
}

// The `i`th place of a crowd of sounds: rings 2 to 20 m around (0, 0).
inline std::pair<double, double> ring_place(int i) {
  const double angle = 2.399963 * i, distance = 2 + (i % 19);
  return {distance * std::cos(angle), distance * std::sin(angle)};
}

// The device's and context's threads are the bare's own (`born`). With
// `voices`, that many looping sources of a second of a quiet tone play on
// it, the first of `sounds` placed in rings around the listener (the others
// are only known, as a game knows the sounds it does not play); the game's
// context stays the current one.
struct bare_sound {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::set<int> born;
  ALuint buffer = 0;
  std::vector<ALuint> sources;
  std::vector<std::pair<double, double>> places;

  explicit bare_sound(int voices = 0, int sounds = 0) {
    for (int i = 0; i < std::max(voices, sounds); ++i) places.push_back(ring_place(i));
    const auto before = sample_threads();
    device = alcOpenDevice(nullptr);
    const ALCint attributes[] = {ALC_HRTF_SOFT, ALC_TRUE, 0};
    context = device ? alcCreateContext(device, attributes) : nullptr;
    if (!context) throw std::runtime_error("bare program: no OpenAL context");
    if (voices > 0) {
      ALCcontext* ours = alcGetCurrentContext();
      alcMakeContextCurrent(context);
      std::vector<short> tone(48000);
      for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<short>(3000 * std::sin(static_cast<double>(i) * 2 * M_PI * 440 / 48000));
      alGenBuffers(1, &buffer);
      alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), static_cast<ALsizei>(tone.size() * sizeof(short)), 48000);
      sources.resize(static_cast<std::size_t>(voices));
      alGenSources(voices, sources.data());
      for (int i = 0; i < voices; ++i) {
        const ALuint s = sources[static_cast<std::size_t>(i)];
        const auto [x, y] = places[static_cast<std::size_t>(i)];
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(s, AL_LOOPING, AL_TRUE);
        alSource3f(s, AL_POSITION, static_cast<float>(x), static_cast<float>(y), 0);
        alSourcef(s, AL_GAIN, 0.3f);
      }
      alSourcePlayv(voices, sources.data());
      alcMakeContextCurrent(ours);
    }
    for (const auto& [tid, t] : sample_threads())
      if (!before.count(tid)) born.insert(tid);
  }
  // The listener's step to (x, y), as a game hears it: every sound looked
  // at for whether it is within `hearing`, and every voice placed again
  // relative to the listener. Gives how many are heard.
  int step_to(double x, double y, double hearing) {
    ALCcontext* ours = alcGetCurrentContext();
    alcMakeContextCurrent(context);
    int heard = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
      const double dx = places[i].first - x, dy = places[i].second - y;
      if (dx * dx + dy * dy <= hearing * hearing) ++heard;
      if (i < sources.size()) alSource3f(sources[i], AL_POSITION, static_cast<float>(dx), static_cast<float>(dy), 0);
    }
    alcMakeContextCurrent(ours);
    return heard;
  }

  ~bare_sound() {
    if (!sources.empty()) {
      ALCcontext* ours = alcGetCurrentContext();
      alcMakeContextCurrent(context);
      alSourceStopv(static_cast<ALsizei>(sources.size()), sources.data());
      alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
      alDeleteBuffers(1, &buffer);
      alcMakeContextCurrent(ours);
    }
    alcDestroyContext(context);
    alcCloseDevice(device);
  }
  bare_sound(const bare_sound&) = delete;
  bare_sound& operator=(const bare_sound&) = delete;
};

}  // namespace testsupport
