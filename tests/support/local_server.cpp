#include "tests/support/local_server.h"

#include "tests/support/sound_fixture.h"

namespace testsupport {

namespace {

using std::chrono::milliseconds;

constexpr int commands_channel = 0;
// Where the player stands when the match starts.
const char* const start_position[] = {"x 10", "y 10", "z 0", "facing 0"};
// The rest of the session, after the greeting.
constexpr milliseconds farewell_after{3000};

// Requests separate their fields by single blanks; an empty field (a map
// name not known yet) keeps its place.
std::vector<std::string> fields_of(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == ' ')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

}  // namespace

local_server::local_server(std::string handshake_token) : token_(std::move(handshake_token)) {
  web_.serve("/kalvora/ip.txt", "127.0.0.1\n");
  web_.serve("/kalvora/web_message.txt", std::string(message_of_the_day));
  session_ = std::thread([this] { run_session(); });
  game_.on_receive([this](scripted_server&, const received_packet& packet) { take(packet); });
}

local_server::~local_server() {
  game_.on_receive(nullptr);
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  session_.join();
}

void local_server::on_event(std::function<void(const std::string&)> report) {
  std::lock_guard lock(mutex_);
  report_ = std::move(report);
}

std::string local_server::greeting(const std::string& name) {
  return "Local server: welcome, " + name + ". This practice match is yours alone.";
}

void local_server::report(const std::string& line) {
  std::function<void(const std::string&)> to;
  {
    std::lock_guard lock(mutex_);
    to = report_;
  }
  if (to) to(line);
}

// Runs on the game server's service thread, one request at a time.
void local_server::take(const received_packet& packet) {
  if (packet.channel != commands_channel) return;
  const int connection = game_.connections();
  if (connection != greeted_connection_) {
    // The first request of a connection is the client's handshake.
    greeted_connection_ = connection;
    if (!token_.empty() && packet.data != token_) {
      report("a client with an unknown handshake was turned away");
      game_.send(commands_channel, "message This server does not know this client.");
    } else {
      report("client connected");
    }
    return;
  }
  const std::vector<std::string> fields = fields_of(packet.data);
  const std::string& keyword = fields[0];
  if (keyword == "login") {
    if (fields.size() < 2 || fields[1].empty()) {
      game_.send(commands_channel, "doesnotexist");
      return;
    }
    // The password that follows the name is never repeated anywhere.
    report("login of " + fields[1]);
    for (const char* line : start_position) game_.send(commands_channel, line);
    game_.send(commands_channel, "loggedin");
  } else if (keyword == "spawn_player") {
    // spawn_player X Y Z MAP NAME RATE
    start_session(fields.size() > 5 ? fields[5] : "player");
  } else if (keyword == "close") {
    {
      std::lock_guard lock(mutex_);
      pending_.clear();
    }
    report("the player left the match");
  }
}

void local_server::start_session(const std::string& name) {
  report("match entered by " + name);
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex_);
    pending_.clear();
    pending_.push_back({now, greeting(name)});
    pending_.push_back({now + farewell_after,
                        "Local server: nothing more happens in this match. Press Escape, then Enter, to leave it."});
  }
  changed_.notify_all();
}

void local_server::run_session() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (pending_.empty()) {
      changed_.wait(lock);
      continue;
    }
    const auto due = pending_.front().due;
    if (std::chrono::steady_clock::now() < due) {
      changed_.wait_until(lock, due);
      continue;
    }
    const std::string text = std::move(pending_.front().text);
    pending_.pop_front();
    game_.send(commands_channel, text);
  }
}

const std::vector<std::string>& client_sound_names() {
  static const std::vector<std::string> names = {
      "buffer1.ogg",  "buffer2.ogg",   "fallingwithoutparachute.ogg", "flashbangbeep.ogg", "gamedooropen.ogg",
      "menuclick.ogg", "menuclose.ogg", "menuedge.ogg",  "menuenter.ogg",   "menumove2.ogg",
      "menumus.ogg",  "menuopen.ogg",  "menuwrap.ogg",  "misc140.ogg",     "misc329.ogg",
      "misc349.ogg",  "misc80.ogg",    "misc81.ogg",    "motd.ogg",        "newmenuopen3.ogg",
      "success.ogg",
      // What other players of a match make heard: arriving, stepping on
      // grass, leaving.
      "friendcame.ogg", "friendwent.ogg", "grassstep1.ogg", "grassstep2.ogg", "grassstep3.ogg", "grassstep4.ogg",
      "grassstep5.ogg",
  };
  return names;
}

void write_client_sounds(const std::filesystem::path& folder) { write_sound_folder(folder, client_sound_names(), 0.1); }

}  // namespace testsupport
