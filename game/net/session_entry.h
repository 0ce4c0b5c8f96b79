// The session's entry values that the transport reads: which slot holds the host (the own slot on
// the host, 0 on a client). Opening, hosting and joining set it.
#pragma once

#include <cstdint>

extern uint8_t gHostSessionSlot;
