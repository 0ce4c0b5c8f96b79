// Pane 1 of the chat room: the world-record ticker, the tuning preset list, the host's settings rows
// (venue, style, laps, time-out, limit kind, time limit, score limit, weather, maximum players), a
// dedicated host's automation (leaving on its window's request, the map cycle, its window's settings,
// the automatic start when enough players are ready) and the pane's buttons (tabs, Leave, Start,
// Ready).
#pragma once

#include <cstdint>

// One frame of pane 1: `keyRead` whether a key was read this frame, `time` the input time stamp
// (milliseconds), `keyCode` that key, `selection` gChatControl (read and written), `paneChanged` the
// flag the frame hands over once after entering the pane. True when the race is to start now.
bool ChatRoomMainPane(bool keyRead, uint32_t time, uint8_t keyCode, int16_t* selection, bool paneChanged);

// Puts tuning preset `index` into the sled tuning, the sled choice and the own session entry (the
// host's team member too); an index outside the preset table is held to it, an empty table applies
// nothing. A dedicated host has no own racer: only the tuning changes. Returns the index applied (-1
// for none).
int32_t applyChatTuningPreset(int32_t index);

// Both weather rows, the chat room's and the host page's, follow the selected venue's flag.
void enableWeatherRows();

// Only a listed level's name (findLevelName, which refuses every name isSafeVenueName refuses) may
// reach a selection, a check or a path.
bool knownVenue(const char* name);

// The host's session limits from the configuration: a score limit (host_scorelimit, 900 s) in the
// stunt mode, else none and host_timelimit minutes.
void deriveSessionLimits();

// The ticker's two texts for the session's records, style `style` (0 racing) and lap count.
void buildWorldRecordTexts(int32_t style);
// The text the ticker shows: racing alternates; the stunt style holds the fastest-to-the-score record
// with a score limit and the best score with a time limit.
void chooseStuntTickerText();

// The automatic start of a dedicated host, one step at `nowMs`: true when the race is to start now.
bool stepAutomaticStart(uint32_t nowMs);

inline constexpr const char* kRaceStartWarning = "Race will start in 10 seconds";
