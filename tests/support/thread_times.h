#pragma once

// CPU time and wake-ups of each thread of this process, from the kernel's
// scheduler figures, so that a benchmark can count the client's threads and
// leave out those of the scripted server beside it.

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace testsupport {

// CPU time and times scheduled in (wake-ups) of one thread.
struct thread_times {
  std::string name;
  double seconds = 0;
  long long wakeups = 0;
};
using process_times = std::map<int, thread_times>;

inline process_times sample_threads() {
  process_times out;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return out;
  while (dirent* d = readdir(tasks)) {
    if (d->d_name[0] == '.') continue;
    const std::string dir = std::string("/proc/self/task/") + d->d_name;
    thread_times t;
    std::ifstream(dir + "/comm") >> t.name;
    long long ns = 0;
    std::ifstream(dir + "/schedstat") >> ns >> t.wakeups >> t.wakeups;
    t.seconds = static_cast<double>(ns) / 1e9;
    out[std::atoi(d->d_name)] = t;
  }
  closedir(tasks);
  return out;
}

// What the threads `counted` in took between two samples; threads born
// in between count from nothing. Threads that ended in between are not
// seen: their time is lost.
struct usage {
  double seconds = 0;
  long long wakeups = 0;
};
template <typename Pred>
usage used(const process_times& before, const process_times& after, Pred counted) {
  usage u;
  for (const auto& [tid, t] : after) {
    if (!counted(tid, t)) continue;
    auto it = before.find(tid);
    u.seconds += t.seconds - (it == before.end() ? 0 : it->second.seconds);
    u.wakeups += t.wakeups - (it == before.end() ? 0 : it->second.wakeups);
  }
  return u;
}

}  // namespace testsupport
