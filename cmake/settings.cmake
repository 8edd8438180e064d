# Keys and web locations are never written into the code. They are build
# settings with empty or local defaults, overridden at run time by the
# environment variable of the same name.
set(KALVORA_WEB "" CACHE STRING "Base URL of the game's web site")
set(KALVORA_SOUND_KEY "" CACHE STRING "Sound-pack key")
set(KALVORA_LANG_KEY "" CACHE STRING "Language-file key")
set(KALVORA_HANDSHAKE_TOKEN "" CACHE STRING "Handshake token the server expects")
set(KALVORA_MATCH_TOKEN "" CACHE STRING "Match token the server expects")
set(KALVORA_PORT "55918" CACHE STRING "Game server port")
set(KALVORA_DOWNLOAD "" CACHE STRING "Launcher download location")
set(KALVORA_DOWNLOAD_SHA256_1 "" CACHE STRING "SHA-256 of the launcher's first library")
set(KALVORA_DOWNLOAD_SHA256_2 "" CACHE STRING "SHA-256 of the launcher's second library")
set(KALVORA_VIDEO_API "" CACHE STRING "Video-search API base URL")
set(KALVORA_VIDEO_KEY "" CACHE STRING "Video-search API key")
set(KALVORA_TRANSLATE "" CACHE STRING "Translation service base URL")

configure_file(${CMAKE_SOURCE_DIR}/cmake/kalvora_config.h.in
               ${CMAKE_BINARY_DIR}/generated/kalvora_config.h @ONLY)
