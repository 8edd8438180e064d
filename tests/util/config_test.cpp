/*
 * Checks that the environment wins over the built-in settings and that an unusable port gives the
 * built-in one.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/util/config.h"

TEST(Config, EnvironmentOverridesBuildDefault) {
  setenv("KALVORA_WEB", "http://127.0.0.1:8080", 1);
  EXPECT_EQ(config_value("KALVORA_WEB"), "http://127.0.0.1:8080");
  unsetenv("KALVORA_WEB");
  EXPECT_EQ(config_value("NOT_A_SETTING"), "");
}

TEST(Config, PortFallsBackOnAnythingButAValidPort) {
  // The numbers sit on both sides of each limit, 0 and 1, 65535 and 65536; "12ab" shows that
  // leading digits aren't enough.
  struct {
    const char* env;
    int port;
  } cases[] = {{"40000", 40000}, {"1", 1},     {"65535", 65535}, {"0", 55918},
               {"65536", 55918}, {"abc", 55918}, {"12ab", 55918}, {"", 55918}, {"-5", 55918}};
  for (auto& c : cases) {
    setenv("KALVORA_PORT", c.env, 1);
    EXPECT_EQ(config_port(), c.port) << c.env;
  }
  unsetenv("KALVORA_PORT");
  EXPECT_EQ(config_port(), 55918);
}
