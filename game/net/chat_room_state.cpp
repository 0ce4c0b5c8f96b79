// The chat room's state between frames.
#include "game/net/chat_room_state.h"

int16_t gChatPane = 1;
int16_t gChatControl = -1;
uint8_t gChatPaneChanged = 1;
uint8_t gHostSettingsChanged = 0;
uint8_t gReadyPending = 0;
uint8_t gTuningListRefresh = 0;
uint8_t gSettingsListRefresh = 0;
uint8_t gTuningListFilled = 0;
int16_t gChatRoomVenueCheck = 0;
uint8_t gMapCycleAdvance = 0;
WorldRecordTicker gWorldRecordTicker;
AutoStartState gAutoStart;
StartRefusal gStartRefusal;
char gPresentNames[kPresentNameSlots][kPresentNameSize] = {};

// In phase 2 neither branch applies: a fade-out already running keeps its start time and only the
// restart request is set.
void advanceWorldRecordTicker(float now) {
  WorldRecordTicker& t = gWorldRecordTicker;
  t.restart = 1;
  if (t.phase == 1) {
    t.start = now;
    t.phase = 2;
  } else if (t.phase == 0) {
    // The fade-out starts at the alpha the fade-in had reached.
    t.phase = 2;
    // Fade-in begun at 10.0 and now 10.2: start becomes 10.2 - (0.5 - 0.2) = 9.9, which leaves 0.2
    // s of fade-out, as long as the fade-in had run.
    t.start = now - (kTickerFadeSeconds - (now - t.start));
  }
}

void resetChatRoomState() {
  gChatPane = 1;
  gChatControl = -1;
  gChatPaneChanged = 1;
  gHostSettingsChanged = 0;
  gReadyPending = 0;
  gTuningListRefresh = 0;
  gSettingsListRefresh = 0;
  gTuningListFilled = 0;
  gChatRoomVenueCheck = 0;
  gMapCycleAdvance = 0;
  gWorldRecordTicker = WorldRecordTicker{};
  gAutoStart = AutoStartState{};
  gStartRefusal = StartRefusal{};
  // Clearing the first byte is enough to make a name read as empty; the bytes behind it keep their
  // old content.
  for (char* name : gPresentNames) name[0] = '\0';
}
