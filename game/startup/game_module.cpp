#include "game/game_module.h"

game_module gm;
