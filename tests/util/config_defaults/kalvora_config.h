// The build-time defaults of config_defaults_test: a different value for
// every setting, so that a lookup which answers with the wrong setting's
// default reads as wrong (the real build leaves all but the port empty).
#pragma once

#define KALVORA_DEFAULT_WEB "default web"
#define KALVORA_DEFAULT_SOUND_KEY "default sound key"
#define KALVORA_DEFAULT_LANG_KEY "default language key"
#define KALVORA_DEFAULT_HANDSHAKE_TOKEN "default handshake token"
#define KALVORA_DEFAULT_MATCH_TOKEN "default match token"
#define KALVORA_DEFAULT_PORT "40123"
#define KALVORA_DEFAULT_DOWNLOAD "default download"
#define KALVORA_DEFAULT_DOWNLOAD_SHA256_1 "default first digest"
#define KALVORA_DEFAULT_DOWNLOAD_SHA256_2 "default second digest"
#define KALVORA_DEFAULT_VIDEO_API "default video api"
#define KALVORA_DEFAULT_VIDEO_KEY "default video key"
#define KALVORA_DEFAULT_TRANSLATE "default translate"
