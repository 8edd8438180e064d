// A burst of 5,000 texts on channel 0 as the player meets it: the real
// program in its own process, in its window on a virtual X display, in a
// match of the local server, speaking each text (to its speech log). Beside
// it, in rounds that take turns going first, a bare ENet receiver on a
// server of its own that writes each text to a file and flushes it. Each
// round times from the server's first send until the last text is in the
// file; both files are watched the same way, by this thread. Prints one
// line, "text-burst: " and a JSON object, for scripts/bench.
#include <enet/enet.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "tests/e2e/client_session.h"
#include "tests/support/bare_programs.h"
#include "tests/support/bench_rounds.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int burst = 5000;
constexpr int pairs = 41;

// Whether the file at `path` ends with the line `last`; its size is kept in
// `seen` so that an unchanged file is not read again.
bool ends_with_line(const std::string& path, const std::string& last, off_t& seen) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || st.st_size == seen) return false;
  seen = st.st_size;
  const std::string tail = last + "\n";
  if (st.st_size < static_cast<off_t>(tail.size())) return false;
  std::ifstream in(path, std::ios::binary);
  in.seekg(st.st_size - static_cast<off_t>(tail.size()));
  std::string got(tail.size(), '\0');
  in.read(got.data(), static_cast<std::streamsize>(got.size()));
  return got == tail;
}

// Sends the round's burst and waits for its last text in `path`.
double timed_burst(testsupport::scripted_server& server, const std::string& path, int round) {
  const std::string prefix = "notice " + std::to_string(round) + "-";
  const std::string last = prefix + std::to_string(burst - 1);
  off_t seen = -1;
  const auto start = clock_type::now();
  for (int i = 0; i < burst; ++i) server.send(0, prefix + std::to_string(i));
  while (!ends_with_line(path, last, seen)) {
    if (clock_type::now() - start > testsupport::wait_limit) throw std::runtime_error("the burst's last text never came");
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The bare receiver: a thread of its own servicing its ENet host and
// writing each text as a line.
struct bare_receiver {
  testsupport::scripted_server server;
  testsupport::bare_client client{server};
  testsupport::temp_dir dir{"kalvora-bare-texts"};
  std::string path = (dir.path() / "texts.log").string();
  std::atomic<bool> stop{false};
  std::thread worker{[this] {
    std::FILE* out = std::fopen(path.c_str(), "a");
    ENetEvent n;
    while (!stop) {
      while (enet_host_service(client.host, &n, 1) > 0) {
        if (n.type != ENET_EVENT_TYPE_RECEIVE) continue;
        std::fwrite(n.packet->data, 1, n.packet->dataLength, out);
        std::fputc('\n', out);
        std::fflush(out);
        enet_packet_destroy(n.packet);
      }
    }
    std::fclose(out);
  }};
  ~bare_receiver() {
    stop = true;
    worker.join();
  }
};

class text_burst : public e2e::client_session {};

TEST_F(text_burst, five_thousand_texts_beside_the_bare_receiver) {
  // The practice match's other player stays away: his steps and speech
  // would fall in some rounds and not in others.
  testsupport::rook_pace away;
  away.arrives_after = std::chrono::hours(10);
  server.pace(away);
  start_program();
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  bare_receiver bare;
  std::vector<double> client_s, bare_s, ratios;
  for (int i = 0; i < pairs; ++i) {
    double mine = 0, theirs = 0;
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == (i % 2 == 0))
        mine = timed_burst(server.game(), speech.path(), 2 * i);
      else
        theirs = timed_burst(bare.server, bare.path, 2 * i + 1);
    }
    ASSERT_TRUE(client->running()) << "the program " << client->how_it_ended();
    client_s.push_back(mine);
    bare_s.push_back(theirs);
    ratios.push_back(theirs / mine);
  }
  std::printf("text-burst: {\"per_s\": %.1f, \"bare_per_s\": %.1f, \"ratio\": %.4f, \"rounds\": %d}\n",
              burst / testsupport::median(client_s), burst / testsupport::median(bare_s), testsupport::median(ratios),
              pairs);
  std::fflush(stdout);
  ASSERT_NO_FATAL_FAILURE(leave_the_match());
}

}  // namespace
