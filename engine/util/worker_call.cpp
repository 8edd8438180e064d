#include "engine/util/worker_call.h"

#include <mutex>
#include <vector>

namespace {

// At namespace scope in the lowest library: it outlives the statics of every
// caller, so a call dropped by a caller's static at exit still finds it.
std::mutex kept_mutex;
std::vector<std::future<void>> kept;

}  // namespace

void keep_until_done(std::future<void> worker) {
  std::lock_guard lock(kept_mutex);
  std::erase_if(kept, [](const std::future<void>& w) {
    return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  kept.push_back(std::move(worker));
}
