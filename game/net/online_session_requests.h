// The online service's requests for one Internet race, made by the hosting program: the players'
// validation at the race start, the opening of the race's online session during its first moments (on
// a worker thread, read back later) and the delivery of every racer's results at its end, which brings
// back rank texts, validity and new world records. The LAN race's end sends nothing.
//
// Each request walks the race order and, for each racer of a session slot 0-8, that slot's entry of
// the player table passed in. Result codes: 1 done, 0 no reply, 2 refused, -5 "NOT OK: 999", -6 an
// answer of no known form.
#pragma once

#include <cstdint>
#include <string>

struct GameObject;
struct OnlineReplyField;
struct SessionPlayer;

inline constexpr int kOnlineSessionKeySize = 25;  // 24 characters and a terminator

extern int32_t gOnlineSessionId;
extern char gOnlineSessionKey[kOnlineSessionKeySize];
extern uint8_t gOnlineSessionOption;
// The chat room's 16-bit check value of the race's venue archive; the validation clears it.
extern uint16_t gChatVenueCheckValue;

// The race-start request's progress in the current race: started, its worker finished, its reply read.
bool sessionStartRequested();
bool sessionStartDone();
bool sessionStartHandled();
void markSessionStartHandled();

// A new race: the race-start flags and stored reply cleared, and the race's number advanced, so that a
// reply still on its way from an earlier race is discarded.
void beginOnlineRace();
uint32_t onlineRaceNumber();

// The service's validation of the racers that take part.
int32_t ValidateCUSessionUsers(SessionPlayer* players);
// Starts the race's online session on a worker thread (once per race; a second call sends nothing).
// 1, or 0 when the worker could not be started.
int32_t StartCUSession(SessionPlayer* players);
// Reads the worker's stored reply: the session's id, key and option and each racer's validation.
int32_t readStartCUSessionReply(SessionPlayer* players);
// Waits until every race-start worker has ended (each ends within the request's time limits).
void joinSessionStartWorkers();

// Posts a race's results query: the results status reads "not delivered" until the reply is done and
// "refused" when the service refused it. The reply's fields are the caller's to free on success;
// on any other result they are freed here.
int32_t postResultsRequest(const std::string& query, OnlineReplyField** fields);

// Sends every racer's results; sets gOnlineResultsStatus (2 not delivered, 3 refused, 4 delivered).
int32_t EndCUSession(SessionPlayer* players);
// The LAN race's end: every racer's rank text emptied, gOnlineResultsStatus 4; 1.
int32_t EndLanSession(SessionPlayer* players);

// The race's played time in whole seconds (the clock when the race was declared over, else the clock
// now; never negative).
int32_t racePlayedSeconds();

// The local login's validity after a racer's validation value `value` was stored for `slot`: a
// dedicated host stays valid; a playing host takes its own slot's (0) value; otherwise unchanged.
void applyValidationToLogin(int32_t slot, uint8_t value);

// Whether a racer of the race order holds a session slot 0-8 (the requests name only those).
bool racerInSession(const GameObject* racer);
// One indexed query field: key, index, "=", the value and "&".
std::string field(const char* key, int32_t index, const std::string& value);
std::string field(const char* key, int32_t index, int64_t value);
// A racer's validation value stored in the player's entry (sessionPlayerLoggedIn and its copy) and
// applied to the local login.
void storeValidation(SessionPlayer& player, int32_t slot, int32_t value);
