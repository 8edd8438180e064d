// The settings lookup built against the defaults of config_defaults/
// (each setting its own value) instead of the build's: every name must
// read its own default, and its own environment variable over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/util/config.h"

namespace {

struct setting {
  const char* name;
  const char* build_default;
};

const setting settings[] = {
    {"KALVORA_WEB", "default web"},
    {"KALVORA_SOUND_KEY", "default sound key"},
    {"KALVORA_LANG_KEY", "default language key"},
    {"KALVORA_HANDSHAKE_TOKEN", "default handshake token"},
    {"KALVORA_MATCH_TOKEN", "default match token"},
    {"KALVORA_PORT", "40123"},
    {"KALVORA_DOWNLOAD", "default download"},
    {"KALVORA_DOWNLOAD_SHA256_1", "default first digest"},
    {"KALVORA_DOWNLOAD_SHA256_2", "default second digest"},
    {"KALVORA_VIDEO_API", "default video api"},
    {"KALVORA_VIDEO_KEY", "default video key"},
    {"KALVORA_TRANSLATE", "default translate"},
};

}  // namespace

TEST(ConfigDefaults, EachSettingReadsItsOwnDefaultUnlessItsVariableIsSet) {
  for (const setting& s : settings) unsetenv(s.name);
  for (const setting& s : settings) EXPECT_EQ(config_value(s.name), s.build_default) << s.name;
  EXPECT_EQ(config_port(), 40123);
  EXPECT_EQ(config_value("NOT_A_SETTING"), "");
  EXPECT_EQ(config_value("KALVORA_WE"), "") << "a name is matched whole";
  EXPECT_EQ(config_value("kalvora_web"), "") << "and as written";

  // One variable set at a time: only its own setting changes.
  for (const setting& set : settings) {
    setenv(set.name, "from the environment", 1);
    for (const setting& s : settings)
      EXPECT_EQ(config_value(s.name), &s == &set ? "from the environment" : s.build_default)
          << set.name << " set, " << s.name << " read";
    unsetenv(set.name);
  }
  setenv("KALVORA_PORT", "41000", 1);
  EXPECT_EQ(config_port(), 41000);
  unsetenv("KALVORA_PORT");
}
