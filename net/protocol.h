#pragma once

// Channels of the game protocol, shared by the login and the game module.
inline constexpr int CHANNEL_COMMANDS = 0;
inline constexpr int CHANNEL_CHAT = 1;
inline constexpr int CHANNEL_MISC_TEXT = 2;
inline constexpr int CHANNEL_POSITIONAL_SOUND = 3;
inline constexpr int CHANNEL_MAP_EDIT = 4;
inline constexpr int CHANNEL_VOICE = 5;
inline constexpr int CHANNEL_COMMUNITY_VOICE = 6;
inline constexpr int CHANNEL_INVENTORY = 19;
inline constexpr int CHANNEL_PLAYER_UPDATE = 20;

// Joins the fields of a map-edit message whose fields may hold blanks.
inline constexpr const char* FIELD_SEPARATOR = "{}[]";
