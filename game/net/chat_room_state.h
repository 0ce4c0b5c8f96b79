// The chat room's state between frames: the current pane and its selected control, the flags that ask
// for a pane's first frame, a settings send or a list rebuild, the local player's Ready, the world-record
// ticker of the main pane (also the change highlight the host settings panel advances), the dedicated
// host's automatic start, the venue check value the host's start keeps and the map cycle's advance.
#pragma once

#include <cstdint>

// The pane shown, 1 to 6 (1 the main pane with the host settings).
extern int16_t gChatPane;
// The selected control of the current pane, -1 for none. Control 4 of every pane is the chat edit line.
extern int16_t gChatControl;
// Set when a pane is entered; the chat room frame hands it to the pane's handler once and clears it.
extern uint8_t gChatPaneChanged;
// The host's settings changed and are to be sent.
extern uint8_t gHostSettingsChanged;
// The local player has not pressed Ready since entering the chat room.
extern uint8_t gReadyPending;
// The main pane's two requests to rebuild the player lists (the venue selection asks through
// gLobbyRefresh).
extern uint8_t gTuningListRefresh;
extern uint8_t gSettingsListRefresh;
// The tuning list holds one choice per preset since the main pane's first frame of this visit (the
// presets cannot change in the chat room; entering it clears the flag).
extern uint8_t gTuningListFilled;
// The venue id the host's last start read from the venue archive (0 when none; the session
// validation clears it).
extern int16_t gChatRoomVenueCheck;
// A dedicated host's map cycle moves on after the race that starts now.
extern uint8_t gMapCycleAdvance;

// The world-record ticker of the main pane: it fades its text in (phase 0), holds it (1) and fades
// it out (2), 0.5 s each fade. The host settings panel advances it when a setting changes
// (`restart` set, the phase moved on to 2).
struct WorldRecordTicker {
  int16_t restart = 0;     // show the first text next
  int16_t phase = 0;       // 0 fade in, 1 hold, 2 fade out
  float start = 0.0f;      // when the phase began (seconds of the frame clock)
  uint8_t enabled = 0;     // cleared to rebuild the ticker from scratch
  int16_t shownText = 0;   // 0 the first text, 1 the second
  char texts[2][256] = {};
};
extern WorldRecordTicker gWorldRecordTicker;
inline constexpr float kTickerFadeSeconds = 0.5f;
inline constexpr float kTickerHoldSeconds = 4.0f;

// The dedicated host's automatic start: when the countdown began (milliseconds of the clock service,
// 0 when it does not run) and whether the ten-second warning went out.
struct AutoStartState {
  uint32_t countdownStart = 0;
  uint8_t announced = 0;
};
extern AutoStartState gAutoStart;

// The host's last line that the session venue cannot be opened (tellStartRefused): for which venue and
// when. Entering the chat room forgets it.
struct StartRefusal {
  bool told = false;
  char venue[18] = {};
  float at = 0.0f;
};
extern StartRefusal gStartRefusal;
// The players the chat room has seen in the session, by racer slot: each one's name while connected,
// empty once its leaving was told (or for nobody).
inline constexpr int kPresentNameSlots = 8;
inline constexpr int kPresentNameSize = 17;
extern char gPresentNames[kPresentNameSlots][kPresentNameSize];
inline constexpr uint32_t kAutoStartAnnounceMs = 50000;
inline constexpr uint32_t kAutoStartMs = 60000;

// The ticker moves on at once: from holding to fading out now, from fading in to fading out from the
// current alpha; the first text shows next.
void advanceWorldRecordTicker(float now);

// Everything above back to its state at program start.
void resetChatRoomState();
