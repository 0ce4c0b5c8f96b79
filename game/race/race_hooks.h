// What the race session asks of the rooms above it: the network session and the online services
// (session state, player table, start synchronisation, racer states, master server, adverts), the
// program's message pump and the dedicated host's window. The owners fill the table when the game
// starts; an empty hook answers as if no network game were running (never a host, no session slot in
// use, nothing sent) and pumps nothing, so the race session runs alone in its tests.
#pragma once

#include <cstdint>

struct GameObject;
struct RaceParams;

inline constexpr int kSessionSlotCount = 8;

struct RaceHooks {
  // The session and its player table.
  void (*setSessionState)(int32_t state) = nullptr;
  bool (*isHost)() = nullptr;
  bool (*internetGame)() = nullptr;
  int32_t (*localSessionSlot)() = nullptr;              // this machine's slot; empty: 0
  bool (*slotInUse)(int32_t slot) = nullptr;
  uint8_t* (*teamIndexOf)(int32_t slot) = nullptr;      // the entry's team index; empty: none
  const char* (*playerName)(int32_t slot) = nullptr;    // empty: ""
  int32_t (*playerSessionState)(int32_t slot) = nullptr;
  bool (*playerReady)(int32_t slot) = nullptr;          // reported ready in the start synchronisation
  uint8_t (*playerSledModel)(int32_t slot) = nullptr;
  uint8_t (*playerSkinVariant)(int32_t slot) = nullptr;
  void (*freeSessionSlot)(int32_t slot) = nullptr;      // the slot given back (its player has left)
  // Race start.
  // The timer restarted: every time the session keeps moves by `by` seconds (negative).
  void (*timerRestarted)(float by) = nullptr;
  void (*resetMasterListRequestTime)() = nullptr;
  void (*sendServerInfo)(int32_t code, int32_t state, const RaceParams* params, int32_t players) = nullptr;
  void (*clearTrafficCounters)() = nullptr;
  void (*initSendIntervals)(int32_t players) = nullptr;
  bool (*syncNetworkGameStart)() = nullptr;             // empty: true
  // One advert request over TCP (port 12404): the line sent with its NUL, the reply (at most
  // `capacity` bytes) read into `reply`; its length, or -1 when the request failed.
  int32_t (*advertRequest)(const char* line, char* reply, int32_t capacity) = nullptr;
  void (*adParseServerList)(const char* reply, int32_t length) = nullptr;
  void (*adStartDownload)() = nullptr;                  // from the picture endpoint, port 12403
  void (*adInstall)() = nullptr;
  void (*sendStartSignal)() = nullptr;
  void (*validateSessionUsers)() = nullptr;             // sets each racer's validationError
  // Race frame.
  void (*startCUSession)() = nullptr;
  bool (*cuSessionReplyArrived)() = nullptr;
  void (*readStartCUSessionReply)() = nullptr;
  void (*sendTimeSyncRequest)() = nullptr;
  void (*networkFramePoll)() = nullptr;
  void (*sendRaceStandings)() = nullptr;
  bool (*masterServerPending)() = nullptr;
  void (*pollMasterServer)() = nullptr;
  // The game events' way to the network: one message of the event wire forms queued for the host
  // (peer -1), for every client (-2) or for one peer's session slot; an acknowledgement of a received
  // event to the host; the offset from this machine's clock to the host's (empty: 0); the open modal
  // dialog closed.
  void (*queueGameEventMessage)(int32_t peer, const uint8_t* message, int32_t length) = nullptr;
  void (*sendGameEventAck)(int32_t sequence) = nullptr;
  float (*hostClockOffset)() = nullptr;
  void (*closeOpenDialog)() = nullptr;
  void (*sendOwnRiderState)(GameObject* racer) = nullptr;
  // The racer-state send interval in seconds (empty: 0.125) and a session player's link value (empty:
  // 0), which the remote-racer smoothing reads.
  float (*sendInterval)() = nullptr;
  int32_t (*playerLinkValue)(int32_t slot) = nullptr;
  bool (*hasRaceStartTime)(float* startTime) = nullptr;  // the host's start time has arrived
  void (*sendRaceStartTime)(float startTime) = nullptr;
  void (*showJoinFailure)(int32_t reason) = nullptr;
  void (*leaveNetworkSession)() = nullptr;
  // The program: one window message handled (qvu_OSTick); false on an engine error.
  bool (*osTick)() = nullptr;
  // The detail preset and the sound mode applied (forced at the race start).
  void (*applyDetailPreset)(bool force) = nullptr;
  // The race end's network side: the master server's registration and busy flags (empty: not
  // registered, not busy), the online session's end (EndCUSession, EndLanSession), the results and the
  // scoreboard (gatherRaceResults, fillScoreboard), the ranking pane's rows (ShowRankingPane: at most
  // `capacity` rows of at most 80 characters into `rows`; their count, empty: 0), the waiting room's
  // entry mode (the online results status the chat room shows: 5 a host that is not registered, 1 a
  // client whose results are being calculated), the match-over message to a slot (SendMatchOver: the
  // race end offers every racer slot, the session sends to the reserved ones), the session information
  // scheduled to a slot (ScheduleSessionInfoSend) and a free slot's value cleared, the chat room
  // entered (EnterChatRoom) with its lobby page selected, and whether the host has a live connection to
  // the online service's record database (empty: no; without one the world records' sled models are
  // 255).
  bool (*masterServerRegistered)() = nullptr;
  bool (*masterServerBusy)() = nullptr;
  void (*endCUSession)() = nullptr;
  void (*endLanSession)() = nullptr;
  void (*gatherRaceResults)() = nullptr;
  void (*fillScoreboard)() = nullptr;
  int32_t (*rankingRows)(char (*rows)[81], int32_t capacity) = nullptr;
  void (*setWaitingRoomEntryMode)(int32_t mode) = nullptr;
  void (*sendMatchOver)(int32_t slot) = nullptr;
  void (*scheduleSessionInfoSend)(int32_t slot) = nullptr;
  void (*clearSessionSlotValue)(int32_t slot) = nullptr;
  void (*enterChatRoom)() = nullptr;
  void (*selectLobbyPage)(int32_t page, bool chatRoom) = nullptr;
  bool (*recordDatabaseConnected)() = nullptr;
  // The front end's championship pages refreshed after a championship race (empty: nothing).
  void (*refreshChampionshipPages)() = nullptr;
  // A championship race's computer racer: the name (at most size - 1 characters) and the level of the
  // current race from the standings row of rider key `key` (the racer's slot), false when there is
  // none; and the sled model the computer racers ride (empty: the single race's names, level and the
  // player's model).
  bool (*championshipRider)(int32_t key, char* name, int32_t size, int32_t* level) = nullptr;
  int32_t (*championshipSledModel)() = nullptr;
  // The dedicated host's window: empty a list box, add a line to one.
  void (*clearHostList)(int32_t control) = nullptr;
  void (*addHostListLine)(int32_t control, const char* text) = nullptr;
  void (*insertHostListLine)(int32_t control, const char* text) = nullptr;  // at the top
  // The in-race chat: a line sent to every player (empty: nothing sent); a text split into at most
  // `lines` lines of `width` characters, their starts written to `starts` (empty: one line, the whole text).
  void (*sendChatText)(const char* text) = nullptr;
  void (*wrapChatText)(int32_t lines, int32_t width, char* text, char** starts) = nullptr;
  // The front end's credits scroller, made and deleted with the HUD's resources (empty: nothing).
  void (*createTextScroller)() = nullptr;
  void (*deleteTextScroller)() = nullptr;
};

extern RaceHooks gRaceHooks;

// The hooks with their empty answers.
bool raceNetIsHost();
bool raceNetInternetGame();
int32_t raceNetLocalSlot();
bool raceNetSessionSlotInUse(int32_t slot);
uint8_t* raceNetTeamIndexOf(int32_t slot);
const char* raceNetPlayerName(int32_t slot);
void raceNetFreeSessionSlot(int32_t slot);
