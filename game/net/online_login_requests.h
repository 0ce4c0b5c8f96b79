// The user login request to the online service: the player's name and password go out, the user id
// and key, demographics, the enabled venues, the service's message and the personal records come back.
// The password travels only inside the scrambled query (obfuscation over plain HTTP, not encryption)
// and is never logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/net/online_login.h"

inline constexpr int32_t kLoginMessageSize = 8192;
inline constexpr int32_t kDemographicsTextSize = 64;
inline constexpr int32_t kLoginOriginSize = 256;
inline constexpr int32_t kVenueFlagsTextSize = 256;
inline constexpr int32_t kLoginRecordLimit = 1000;

extern char gDemographicsText[kDemographicsTextSize];  // "AGE=%d SEX=%d COUNTRY=%s"
extern char gLoginOrigin[kLoginOriginSize];            // the reply's origin text, "0" by default
extern char gLoginMessage[kLoginMessageSize];          // the service's message
extern char gVenueFlagsText[kVenueFlagsTextSize];      // the venue flags while they are applied

// Logs a user in. Result codes of a login-type request: 1 done, 10 + n for "NOT OK: 00n", -5 for
// "NOT OK: 999", -4 no reply, -6 anything else. On success the user id and key go to the outputs and
// the demographics, country, venue flags, message (when wanted) and personal records (when wanted)
// are stored.
int32_t ClientLogin(const char* name, const char* password, int32_t recordsWanted, int32_t messageWanted,
                    int32_t* outUserId, char* outKey);
// The login page's form: logs in into gOnlineUserId and gOnlineUserKey and copies the service's
// message into `message` (at most messageSize - 1 characters; empty unless the login succeeded).
int32_t ClientLogin(const char* name, const char* password, int32_t recordsWanted, int32_t messageWanted,
                    char* message, size_t messageSize);

// The older user login ("game=1"): like ClientLogin in its preparation and its demographics and venue
// flags; also gives the rank, experience and title (20 characters; "RANKING NOT ENABLED" until a reply
// gives one). Login-type result codes.
int32_t verifyUser(const char* user, const char* password, int32_t* outUserId, char* outKey, int32_t* outRank,
                   int32_t* outExperience, char* outTitle);

// ServerLogin received the world records.
extern uint8_t gWorldRecordsOnline;

// A host fetches the world records before it opens an Internet session (login-type result codes).
// The records are stored with the unknown country "--" when the reply names none.
int32_t ServerLogin();

// The version fields every current request begins with: "1A=2&1B=%u&1C=%u&1D=%u&" of gGameVersion.
std::string onlineVersionFields();
// The version fields of the older requests: "vera=%u&verb=%u&verc=%u&" of gGameVersion.
std::string olderVersionFields();

// '0'-'9' and 'A'-'F' give their values; any other character (also a lower-case letter) 0.
int32_t hexDigitValue(char c);
// Sets the venues' enabled flags from a venue flags text: character i gives venues 4i..4i+3 (bit 3
// first); venues beyond the table are ignored.
void applyVenueFlags(const char* flags);
