#include "engine/speech/speech.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/open_descriptors.h"
#include "tests/support/speech_log.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// libspeechd leaks its own error text when it cannot connect; its frames
// are too deep in glib for the leak checker's suppressions to see.
struct library_leaks_ignored {
#if defined(__SANITIZE_ADDRESS__)
  library_leaks_ignored() { __lsan_disable(); }
  ~library_leaks_ignored() { __lsan_enable(); }
#endif
};

}  // namespace

TEST(speech, the_log_gets_every_line_whole_and_in_order_from_two_threads_at_once) {
  testsupport::speech_log log;
  constexpr int per_thread = 300;
  auto talker = [](char who) {
    for (int i = 0; i < per_thread; ++i) speak(std::string(1, who) + " line " + std::to_string(i) + " of a longer text");
  };
  std::thread a(talker, 'a');
  std::thread b(talker, 'b');
  a.join();
  b.join();

  const std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 2u * per_thread);
  int next[2] = {0, 0};
  for (const std::string& line : lines) {
    ASSERT_TRUE(line[0] == 'a' || line[0] == 'b') << line;
    int& n = next[line[0] - 'a'];
    EXPECT_EQ(line, std::string(1, line[0]) + " line " + std::to_string(n) + " of a longer text");
    ++n;
  }
}

TEST(speech, texts_numbers_and_line_breaks_each_make_one_line) {
  testsupport::speech_log log;
  speak("loading");
  speak(42);
  speak("first\nsecond\r\nthird");
  speak("");  // nothing to say
  speak(std::string("queued"), false, false);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"loading", "42", "first second  third", "queued"}));
}

TEST(speech, last_spoken_text_keeps_the_last_remembered_text) {
  testsupport::speech_log log;
  speak("Nothing spoken yet.");
  EXPECT_EQ(last_spoken_text(), "Nothing spoken yet.");
  speak("menu intro", false, false);
  EXPECT_EQ(last_spoken_text(), "Nothing spoken yet.");
  speak("");
  EXPECT_EQ(last_spoken_text(), "Nothing spoken yet.");
  speak("You already draw this weapon.");
  EXPECT_EQ(last_spoken_text(), "You already draw this weapon.");
}

TEST(speech, a_missing_speech_service_is_reported_once_and_nothing_fails) {
  unsetenv("KALVORA_SPEECH_LOG");
  // A socket that cannot exist, and no starting of the service.
  setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/kalvora-test/speechd.sock", 1);
  testing::internal::CaptureStderr();
  [[maybe_unused]] library_leaks_ignored ignored;
  speak("one");
  speak("two", false);
  stop_speech();
  const std::string err = testing::internal::GetCapturedStderr();
  const auto first = err.find("no speech service");
  EXPECT_NE(first, std::string::npos) << err;
  EXPECT_EQ(first, err.rfind("no speech service")) << "reported more than once: " << err;
  EXPECT_EQ(last_spoken_text(), "two");
}

// A log that cannot take a line (a full disk) loses the line and keeps no
// descriptor for it; the next log that can takes the next text.
TEST(speech, a_log_that_cannot_take_a_line_keeps_no_descriptor_for_it) {
  setenv("KALVORA_SPEECH_LOG", "/dev/full", 1);
  speak("lost");
  const auto before = testsupport::open_descriptors();
  for (int i = 0; i < 64; ++i) speak("lost again");
  EXPECT_LE(testsupport::open_descriptors(), before);
  testsupport::speech_log log;
  speak("heard");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"heard"});
}

// The log tells a text that cuts off the speech before it from one that
// waits its turn; a tab in a text cannot pass for the mark.
TEST(speech, the_log_marks_each_text_that_waits_its_turn) {
  testsupport::speech_log log;
  speak("cuts in");
  speak("waits", false);
  speak(7, false, false);
  speak(std::string("a\ttab (queued)"));
  speak("cuts in again", true, false);
  EXPECT_EQ(log.marked_lines(), (std::vector<std::string>{"cuts in", testsupport::queued("waits"), testsupport::queued("7"),
                                                          "a tab (queued)", "cuts in again"}));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"cuts in", "waits", "7", "a tab (queued)", "cuts in again"}));
}
