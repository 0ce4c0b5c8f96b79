/*
 * Defines the shared settings record and the configuration file name.
 */
#include "game/settings/game_settings.h"

GameSettings gGameSettings;

const char* gConfigFileName = "config.cfg";
