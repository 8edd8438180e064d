#include "game/netmsg/map_loading.h"

#include <atomic>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>
#include <utility>

#include "game/netmsg/world_calls.h"
#include "game/world/map_access.h"
#include "globals/globals.h"

namespace {

// The threads come last: they are joined before what they touch goes.
struct map_loader {
  std::unique_ptr<prepared_map> result;
  std::atomic<bool> ready{false};
  bool pending = false;
  // Frees the map the last one replaced.
  std::jthread freer;
  // Reads the map into `result`, then sets `ready`.
  std::jthread reader;

  void stop_reading() {
    if (reader.joinable()) reader.join();
  }
};

map_loader& loader() {
  static map_loader l;
  return l;
}

}  // namespace

void begin_map_load(std::string text) {
  finish_map_load(true);
  map_loader& l = loader();
  l.ready.store(false, std::memory_order_relaxed);
  l.pending = true;
  l.reader = std::jthread([&l, text = std::move(text)] {
    try {
      l.result = prepare_map(text);
    } catch (const std::exception& error) {
      // Out of memory, say: the message fails, the game and its map stay.
      std::cerr << "netloop: dropped a message on channel 0 (mapdata): " << error.what() << "\n";
      l.result.reset();
    }
    l.ready.store(true, std::memory_order_release);
  });
}

bool map_load_pending() { return loader().pending; }

bool finish_map_load(bool wait) {
  map_loader& l = loader();
  if (!l.pending) return true;
  if (!wait && !l.ready.load(std::memory_order_acquire)) return false;
  l.stop_reading();
  l.pending = false;
  std::unique_ptr<prepared_map> fresh = std::move(l.result);
  if (!fresh) return true;
  install_map(*fresh);
  // What was the map is freed off the frame: on the largest maps that
  // alone would hold it for tens of milliseconds. The map before it is
  // long freed by now (a map takes longer to read than to free).
  if (l.freer.joinable()) l.freer.join();
  l.freer = std::jthread([old = std::move(fresh)]() mutable { old.reset(); });
  if (g.mapready) {
    run_fallcheck();
    run_checkloc();
  }
  return true;
}

void cancel_map_load() {
  map_loader& l = loader();
  l.stop_reading();
  l.pending = false;
  l.result.reset();
  if (l.freer.joinable()) l.freer.join();
}
