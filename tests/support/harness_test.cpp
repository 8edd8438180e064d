// The harness's own tests: each piece really talks to the real library.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "tests/support/enet_server.h"
#include "tests/support/http_server.h"
#include "tests/support/raw_client.h"
#include "tests/support/sdl_input.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

using namespace testsupport;
using namespace std::chrono_literals;

TEST(ScriptedServer, RecordsPacketsAndSendsOnAnyChannel) {
  scripted_server server;
  ASSERT_GT(server.port(), 0);
  raw_client client(server.port());
  ASSERT_TRUE(client.service_until(ENET_EVENT_TYPE_CONNECT));
  // The client sees the connect first; the server records it only once the handshake's last answer
  // arrives. A packet queued before that would be flushed to an empty peer list and lost, so the
  // send further down relies on this wait.
  ASSERT_TRUE(server.wait_connected());

  client.send(0, "login alice", true);
  // The explicit length of 3 keeps the zero byte and what follows it; built from the literal
  // alone, the string would end after one byte.
  client.send(5, std::string("\x01\x00\xff", 3), false);
  auto text = server.wait_for(0, "login alice");
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->reliable);
  // Matched by channel alone so the bytes can be checked separately below. The wait searches all
  // recorded packets, so it does not matter which of the two arrived first.
  auto bytes = server.wait_packet([](const received_packet& p) { return p.channel == 5; });
  ASSERT_TRUE(bytes);
  EXPECT_FALSE(bytes->reliable);
  EXPECT_EQ(bytes->data, std::string("\x01\x00\xff", 3));

  // The highest channel there is: a channel_count of 21 gives channels 0 to 20.
  server.send(20, "hello on twenty");
  std::string got;
  int channel = -1;
  ASSERT_TRUE(client.service_until(ENET_EVENT_TYPE_RECEIVE, &got, &channel));
  EXPECT_EQ(channel, 20);
  EXPECT_EQ(got, "hello on twenty");
}

TEST(ScriptedServer, ScriptedReplyAndDrop) {
  scripted_server server;
  // The handler runs with the server's mutex released, so send() can take it; the reply goes out
  // in the flush right after the handler returns.
  server.on_receive([](scripted_server& s, const received_packet& p) {
    if (p.data == "ping") s.send(0, "pong");
  });
  raw_client client(server.port());
  ASSERT_TRUE(client.service_until(ENET_EVENT_TYPE_CONNECT));
  client.send(0, "ping", true);
  std::string got;
  ASSERT_TRUE(client.service_until(ENET_EVENT_TYPE_RECEIVE, &got));
  EXPECT_EQ(got, "pong");

  // A drop resets the peers without sending anything, and ENet reports no event for it on the
  // server, so the flush itself counts the disconnects that the next line waits for.
  server.drop();
  EXPECT_TRUE(server.wait_disconnected());
  // The client notices the loss once ENet gives up on the peer (about
  // 30 s on loopback, by its own clock).
  EXPECT_TRUE(client.service_until(ENET_EVENT_TYPE_DISCONNECT, nullptr, nullptr, 10s + testsupport::wait_limit));
}

// A client's disconnect counts as a leave, however it is sent: once what
// it still had to send was delivered (as the client leaves), or at once
// without waiting for an answer. The server's own disconnects and drops
// do not.
TEST(ScriptedServer, TellsALeaveFromOtherDisconnects) {
  scripted_server server;
  {
    raw_client client(server.port());
    ASSERT_TRUE(client.service_until(ENET_EVENT_TYPE_CONNECT));
    ASSERT_TRUE(server.wait_connected());
    ENetPacket* p = enet_packet_create("close", 5, ENET_PACKET_FLAG_RELIABLE);
    enet_peer_send(client.peer, 0, p);
    // ENet holds this disconnect back until the queued "close" has been sent and acknowledged.
    enet_peer_disconnect_later(client.peer, 0);
    ASSERT_TRUE(client.service_until(ENET_EVENT_TYPE_DISCONNECT));
    ASSERT_TRUE(server.wait_disconnected());
    // A zero limit still checks what is already recorded: the packet must have come before the
    // disconnect.
    EXPECT_TRUE(server.wait_for(0, "close", 0ms));
    EXPECT_EQ(server.leaves(), 1);
  }
  {
    raw_client client(server.port());
    ASSERT_TRUE(client.service_until(ENET_EVENT_TYPE_CONNECT));
    // Needed before the wait below: the first client already left a disconnect count of 1, so with
    // the peer list still empty wait_disconnected would return at once.
    ASSERT_TRUE(server.wait_connected());
    // This resets the client's peer right after sending, so no disconnect event follows on the
    // client and only the server can be waited on.
    enet_peer_disconnect_now(client.peer, 0);
    ASSERT_TRUE(server.wait_disconnected());
    EXPECT_EQ(server.leaves(), 2);
  }
  for (bool drop : {false, true}) {
    raw_client client(server.port());
    ASSERT_TRUE(client.service_until(ENET_EVENT_TYPE_CONNECT));
    ASSERT_TRUE(server.wait_connected());
    // Both calls only set a flag that the service thread acts on in its next flush, hence the wait
    // after them.
    drop ? server.drop() : server.disconnect();
    ASSERT_TRUE(server.wait_disconnected());
  }
  // Two client leaves plus one server disconnect and one drop make 4; only the first two raise
  // leaves().
  EXPECT_EQ(server.disconnections(), 4);
  EXPECT_EQ(server.leaves(), 2);
}

TEST(ScriptedServer, WaitForTimesOutWhenNothingArrives) {
  scripted_server server;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(server.wait_for(0, "never", 100ms));
  // Holds because a wait whose condition stays false returns only after its full limit.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

TEST(HttpServer, ServesGivenBodiesAndRecordsRequests) {
  http_server server;
  server.serve("/kalvora/ip.txt", "127.0.0.1\n");
  server.serve("/gone", "nope", 500);
  httplib::Client client("127.0.0.1", server.port());
  auto ok = client.Get("/kalvora/ip.txt");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "127.0.0.1\n");
  auto err = client.Get("/gone");
  // The result is true whenever a response came, whatever its status; a 500 is still an answer.
  ASSERT_TRUE(err);
  EXPECT_EQ(err->status, 500);
  auto missing = client.Get("/elsewhere?q=1");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  auto seen = server.requests();
  // The unserved path is recorded too, as the third entry, with its query split from the path.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].path, "/kalvora/ip.txt");
  EXPECT_EQ(seen[2].query, "q=1");
}

TEST(SpeechLog, ReadsLinesAndWaits) {
  speech_log log;
  const char* path = std::getenv("KALVORA_SPEECH_LOG");
  ASSERT_NE(path, nullptr);
  // The delay lets the wait below normally begin before the lines exist, so it has to notice them
  // arriving.
  std::thread writer([p = std::string(path)] {
    std::this_thread::sleep_for(50ms);
    FILE* f = std::fopen(p.c_str(), "a");
    std::fputs("first\nsecond\n", f);
    std::fclose(f);
  });
  // An EXPECT, not an ASSERT: returning early here would destroy a thread not yet joined, which
  // ends the program.
  EXPECT_TRUE(log.wait_for("second"));
  writer.join();
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"first", "second"}));
  log.clear();
  EXPECT_TRUE(log.lines().empty());
}

TEST(SdlInput, PushedEventsArriveThroughPollEvent) {
  sdl_session sdl;
  push_key_down(SDLK_a, KMOD_LSHIFT);
  push_text("x");
  push_mouse_button(SDL_BUTTON_RIGHT, true);
  push_wheel(-1);
  SDL_Event e;
  ASSERT_TRUE(SDL_PollEvent(&e));
  EXPECT_EQ(e.type, SDL_KEYDOWN);
  EXPECT_EQ(e.key.keysym.sym, SDLK_a);
  // Only the key symbol was pushed, so the scancode has to be derived from it.
  EXPECT_EQ(e.key.keysym.scancode, SDL_SCANCODE_A);
  EXPECT_TRUE(e.key.keysym.mod & KMOD_LSHIFT);
  ASSERT_TRUE(SDL_PollEvent(&e));
  EXPECT_EQ(e.type, SDL_TEXTINPUT);
  EXPECT_STREQ(e.text.text, "x");
  ASSERT_TRUE(SDL_PollEvent(&e));
  EXPECT_EQ(e.type, SDL_MOUSEBUTTONDOWN);
  EXPECT_EQ(e.button.button, SDL_BUTTON_RIGHT);
  ASSERT_TRUE(SDL_PollEvent(&e));
  EXPECT_EQ(e.type, SDL_MOUSEWHEEL);
  EXPECT_EQ(e.wheel.y, -1);
}

TEST(SdlInput, VirtualJoystickReportsHatAndButtons) {
  sdl_session sdl;
  virtual_joystick stick(2, 12, 1);
  // At least one, not exactly one, since the machine may have real joysticks; for the same reason
  // the device is opened by its own index.
  EXPECT_GE(SDL_NumJoysticks(), 1);
  SDL_Joystick* j = SDL_JoystickOpen(stick.device_index());
  ASSERT_NE(j, nullptr);
  stick.set_hat(0, SDL_HAT_UP);
  stick.set_button(3, true);
  // SDL applies virtual input only on a joystick update, and none is called here, so the setters
  // must bring that about.
  EXPECT_EQ(SDL_JoystickGetHat(j, 0), SDL_HAT_UP);
  EXPECT_EQ(SDL_JoystickGetButton(j, 3), 1);
  // A neighbouring button stays up, so the press reached index 3 alone.
  EXPECT_EQ(SDL_JoystickGetButton(j, 2), 0);
  SDL_JoystickClose(j);
}

TEST(SoundFixture, OggReadsBackWithItsLength) {
  temp_dir dir;
  write_ogg(dir / "beep.ogg", 0.5, 440.0, 44100, 1);
  auto info = read_sound_info(dir / "beep.ogg");
  // 0.5 s at 44100 frames a second is 22050 frames.
  EXPECT_EQ(info.frames, 22050);
  EXPECT_EQ(info.sample_rate, 44100);
  EXPECT_EQ(info.channels, 1);
  auto written = write_sound_folder(dir / "pack", {"a.ogg", "b.ogg"});
  ASSERT_EQ(written.size(), 2u);
  EXPECT_GT(read_sound_info(written[1]).frames, 0);
}

TEST(TempDirs, SettingsAndProgramFolders) {
  // Declared outside the block so the paths outlive the two folder objects and can be checked
  // after their cleanup.
  std::filesystem::path settings, program;
  auto before = std::filesystem::current_path();
  {
    settings_dir s;
    program_dir p;
    settings = s.path();
    program = p.path();
    EXPECT_EQ(std::string(std::getenv("XDG_CONFIG_HOME")), settings.string());
    EXPECT_EQ(std::filesystem::current_path(), program);
    write_file(p / "sub/file.txt", "content");
    // The relative path resolves only because the program folder is now the working directory.
    EXPECT_EQ(read_file("sub/file.txt"), "content");
  }
  EXPECT_FALSE(std::filesystem::exists(settings));
  EXPECT_FALSE(std::filesystem::exists(program));
  EXPECT_EQ(std::filesystem::current_path(), before);
}
