#pragma once

#include "game/controls/kalvoraloop.h"

// Keys that switch a local setting or ask the server for one of its menus,
// and the volume keys. Only O ends the frame.

// F7: sonar on or off (saved).
frame_step sonar_key(const std::shared_ptr<frame_closure>& closure);
// Shift+P: the accounts request (refused for a while after a hit).
frame_step accounts_request(const std::shared_ptr<frame_closure>& closure);
// Shift with Page Up or Page Down repeating: map-music volume (saved).
frame_step map_music_volume(const std::shared_ptr<frame_closure>& closure);
// Alt+P: the build request.
frame_step build_request(const std::shared_ptr<frame_closure>& closure);
// F5 friends, F11 channels, F6 player menu; F10 copies the last spoken
// text.
frame_step menu_requests(const std::shared_ptr<frame_closure>& closure);
// T: the wake-up request.
frame_step wakeup_request(const std::shared_ptr<frame_closure>& closure);
// End and Home repeating without Shift: the game's master volume (saved).
frame_step master_volume(const std::shared_ptr<frame_closure>& closure);
// The controller's game-menu button.
frame_step controller_game_menu(const std::shared_ptr<frame_closure>& closure);
// O: the game-menu request; ends the frame.
frame_step game_menu_request(const std::shared_ptr<frame_closure>& closure);
// L: the match's team information; with Alt or Shift the translation
// language menus.
frame_step team_info_and_languages(const std::shared_ptr<frame_closure>& closure);
