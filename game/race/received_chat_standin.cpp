// TEMPORARY STAND-IN: see received_chat_standin.h.
#include "game/race/received_chat_standin.h"

ReceivedChat gReceivedChat;
