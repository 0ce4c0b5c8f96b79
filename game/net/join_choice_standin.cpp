// TEMPORARY STAND-IN: see join_choice_standin.h.
#include "game/net/join_choice_standin.h"

int16_t chosenServerIndex = -1;
LanServerNode chosenLanServer;
uint8_t gJoinWithPassword = 0;
