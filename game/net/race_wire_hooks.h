// The race hooks that the rider states, game events, chat and standings on the wire answer.
#pragma once

// Fills sendOwnRiderState, queueGameEventMessage, sendGameEventAck, sendRaceStandings and sendChatText
// of gRaceHooks, and puts ResetRaceWire before the start synchronisation already installed.
void installRaceWireHooks();

// The per-race state of the wire cleared (the race set-up, before the start handshake): the rider
// states' send times, the events' delivery numbers and windows, the standings' last send.
void ResetRaceWire();
