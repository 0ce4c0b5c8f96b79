// ClientLogin: the query, and the reading of its reply into the login state and personal records.
#include "game/net/online_login_requests.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/net/country_table.h"
#include "game/net/session_players.h"
#include "game/net/online_request.h"
#include "game/race/highscore_store.h"
#include "game/settings/startup_flags.h"
#include "game/world/level_catalogue.h"

// Both player logins put this text back to the same zero values before they look at the reply, so
// a failed login leaves no earlier player's details here.
char gDemographicsText[kDemographicsTextSize] = "AGE=0 SEX=0 COUNTRY=0";
char gLoginOrigin[kLoginOriginSize] = "0";
char gLoginMessage[kLoginMessageSize] = {};
// Holds the reply's venue digits only while applyVenueFlags reads them; the logins empty it again
// straight afterwards.
char gVenueFlagsText[kVenueFlagsTextSize] = {};
// Set to 1 only by a successful ServerLogin, which clears it before asking.
uint8_t gWorldRecordsOnline = 0;

namespace {

// Copies at most `limit` characters and never more than fit with the terminator; a null text
// counts as empty. `size` must be at least 1, because `size - 1` would wrap around at 0. With a
// size of 26 and a limit of 25, a 30-character text is stored as 25 characters and a terminator.
void copyCut(char* out, size_t size, const char* text, size_t limit) {
  const size_t n = std::min(std::strlen(text != nullptr ? text : ""), std::min(limit, size - 1));
  if (n > 0) std::memcpy(out, text, n);
  out[n] = '\0';
}

std::string cut(const char* text, size_t limit) {
  std::string s = text != nullptr ? text : "";
  if (s.size() > limit) s.resize(limit);
  return s;
}

// Adds the reply's numbered records to the personal table, which ClientLogin has already cleared.
// The holder and country are the same for every record, since all belong to the player logging in.
void storePersonalRecords(const OnlineReplyField* fields, const char* name, const char* country) {
  PersonalRecordTable& table = highScoreStore().personal;
  const std::string holder = cut(name, 16);
  for (int32_t i = 0; i < kLoginRecordLimit; ++i) {
    const int32_t kind = replyIndexedIntValue(fields, "13A", i, -1);
    // A missing kind field yields the default of -1 and so marks the end of the list. Other
    // unknown kinds are skipped below without ending it.
    if (kind == -1) break;
    if (kind < 0 || kind > 3) continue;
    const std::string circuit = cut(replyIndexedText(fields, "13B", i, ""), 16);
    const std::string user = cut(replyIndexedText(fields, "14F", i, ""), 16);
    const int32_t number = replyIndexedIntValue(fields, "14E", i, 0);
    // The kind decides which limit and result fields are read. Times arrive as whole numbers of
    // 1/10000, so 725000 becomes 72.5; scores, lap counts and the time limit are taken undivided.
    switch (kind) {
      case 0:
        table.setRaceTimeForLaps(circuit.c_str(), replyIndexedIntValue(fields, "13D", i, 0),
                                 static_cast<float>(replyIndexedIntValue(fields, "14A", i, 0) / 10000.0),
                                 holder.c_str(), number, country, user.c_str());
        break;
      case 1:
        table.setStuntScoreForTimeLimit(circuit.c_str(), static_cast<float>(replyIndexedIntValue(fields, "13F", i, 0)),
                                        replyIndexedIntValue(fields, "14D", i, 0), holder.c_str(), number, country,
                                        user.c_str());
        break;
      case 2:
        table.setStuntTimeForScoreLimit(circuit.c_str(), replyIndexedIntValue(fields, "13E", i, 0),
                                        static_cast<float>(replyIndexedIntValue(fields, "14C", i, 0) / 10000.0),
                                        holder.c_str(), number, country, user.c_str());
        break;
      default:
        table.setBestLapTime(circuit.c_str(), static_cast<float>(replyIndexedIntValue(fields, "14B", i, 0) / 10000.0),
                             holder.c_str(), number, country, user.c_str());
        break;
    }
  }
}

}  // namespace

// The text ends in '&' so that callers can append further fields directly. Even with three
// ten-digit numbers it needs 48 bytes with its terminator, which fits the buffer.
std::string onlineVersionFields() {
  char text[64];
  std::snprintf(text, sizeof text, "1A=2&1B=%u&1C=%u&1D=%u&", gGameVersion.vera, gGameVersion.verb,
                gGameVersion.verc);
  return text;
}

// The same three version numbers under the field names that verifyUser's query uses.
std::string olderVersionFields() {
  char text[64];
  std::snprintf(text, sizeof text, "vera=%u&verb=%u&verc=%u&", gGameVersion.vera, gGameVersion.verb,
                gGameVersion.verc);
  return text;
}

// Only digits and upper-case letters carry a value; any other character, lower-case letters
// included, reads as 0.
int32_t hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Each hexadecimal digit sets four venues, its highest bit belonging to the first of them. "A3" is
// 1010 0011, so venues 0, 2, 6 and 7 are enabled and 1, 3, 4 and 5 are disabled. Venues beyond the
// end of the text are not touched, which is why the logins disable the whole table first.
void applyVenueFlags(const char* flags) {
  if (flags == nullptr) return;
  for (size_t i = 0; flags[i] != '\0'; ++i) {
    const int32_t v = hexDigitValue(flags[i]);
    for (int32_t bit = 0; bit < 4; ++bit) {
      const size_t venue = 4 * i + static_cast<size_t>(bit);
      // Surplus digits are ignored, so a long reply cannot write past the venue table.
      if (venue >= static_cast<size_t>(kMaxExtLevels)) return;
      gVenueTable[venue].enabled = static_cast<uint8_t>((v >> (3 - bit)) & 1);
    }
  }
}

// Clears the personal records and venues, sends the query, resets the login texts and then fills
// everything from the reply. Any result other than kOnlineResultDone leaves the records empty, the
// venues disabled, the key empty and gOnlineLoginValid at 0, while `*outUserId` keeps its former
// value.
int32_t ClientLogin(const char* name, const char* password, int32_t recordsWanted, int32_t messageWanted,
                    int32_t* outUserId, char* outKey) {
  highScoreStore().personal.clear();
  for (int32_t i = 0; i < kMaxExtLevels; ++i) gVenueTable[i].enabled = 0;

  std::string query = "/cgi-bin/ClientLogin.cgi?" + onlineVersionFields() + "1E=0&1E=0&1E=0&";
  // Name and password are encoded so that characters such as '&' or '=' in them do not break up
  // the query.
  query += "10A=" + urlEncode(name) + "&";
  query += "10B=" + urlEncode(password) + "&";
  query += "10C=" + std::to_string(recordsWanted != 0 ? 1 : 0) + "&";
  query += "10F=" + std::to_string(messageWanted != 0 ? 1 : 0) + "&";
  query += "10D=0&10E=&game=2";
  const char* reply = postOnlineRequest(query.c_str());

  // These resets come before the reply is judged, so every failure exit below leaves the same
  // logged-out values.
  if (outKey != nullptr) outKey[0] = '\0';
  gOnlineLoginValid = 0;
  std::snprintf(gDemographicsText, sizeof gDemographicsText, "AGE=0 SEX=0 COUNTRY=0");
  gVenueFlagsText[0] = '\0';
  std::snprintf(gLoginOrigin, sizeof gLoginOrigin, "0");
  OnlineReplyField* fields = nullptr;
  const int32_t result = classifyOnlineReply(reply, true, kOnlineResultNoReply, &fields);
  if (result != kOnlineResultDone) {
    // The field list is released on the failure path as well as at the end; it starts as null in
    // case none was made.
    freeReplyFields(fields);
    return result;
  }

  if (outUserId != nullptr) *outUserId = replyIntValue(fields, "11A", 0);
  if (outKey != nullptr) copyCut(outKey, kOnlineUserKeySize, replyText(fields, "11B", ""), kOnlineUserKeySize - 1);
  const int32_t age = replyIntValue(fields, "11C", 0);
  const int32_t sex = replyIntValue(fields, "11E", 0);
  // The code is held to 3 characters, so the demographics text stays bounded.
  const std::string country = cut(replyText(fields, "11D", "0"), 3);
  // The lookup gets the code as received, while the demographics text below shows an empty code as
  // "0".
  gLocalCountryIndex = gCountryTable.indexOfCode(country.c_str());
  std::snprintf(gDemographicsText, sizeof gDemographicsText, "AGE=%d SEX=%d COUNTRY=%s", age, sex,
                country.empty() ? "0" : country.c_str());
  copyCut(gLoginOrigin, sizeof gLoginOrigin, replyText(fields, "11F", "0"), sizeof gLoginOrigin - 1);

  copyCut(gVenueFlagsText, sizeof gVenueFlagsText, replyText(fields, "11G", "0"), sizeof gVenueFlagsText - 1);
  applyVenueFlags(gVenueFlagsText);
  gVenueFlagsText[0] = '\0';

  if (messageWanted != 0) {
    const char* message = replyText(fields, "11I", "");
    // A message that fits is kept whole, up to kLoginMessageSize - 1 characters. A longer one is
    // cut to kLoginMessageSize - 2, one character less than the buffer could hold.
    copyCut(gLoginMessage, sizeof gLoginMessage, message,
            std::strlen(message) >= static_cast<size_t>(kLoginMessageSize) ? kLoginMessageSize - 2 : kLoginMessageSize - 1);
  }
  if (recordsWanted != 0) storePersonalRecords(fields, name, country.c_str());

  // Set last, so a value of 1 means the id, key, venues and any requested records have already
  // been stored.
  gOnlineLoginValid = 1;
  freeReplyFields(fields);
  return kOnlineResultDone;
}

// Runs the login above with the global user id and key as its outputs, then copies the login
// message to the caller. `message` may be null; otherwise it is emptied first, so a failed login
// returns an empty text.
int32_t ClientLogin(const char* name, const char* password, int32_t recordsWanted, int32_t messageWanted,
                    char* message, size_t messageSize) {
  if (message != nullptr && messageSize > 0) message[0] = '\0';
  const int32_t result = ClientLogin(name, password, recordsWanted, messageWanted, &gOnlineUserId, gOnlineUserKey);
  if (result == kOnlineResultDone && message != nullptr && messageSize > 0) {
    copyCut(message, messageSize, gLoginMessage, messageSize - 1);
  }
  return result;
}

// Fetches the world records, a query that sends no player name or password. The session player
// names are reset and the world table is cleared before the request, so both stay that way if it
// fails; gOnlineLoginValid is changed only on success.
int32_t ServerLogin() {
  gWorldRecordsOnline = 0;
  ResetSessionPlayerNames();
  WorldRecordTable& table = highScoreStore().world;
  table.clear();
  const std::string query = "/cgi-bin/ServerLogin.cgi?" + onlineVersionFields() + "1E=0&1E=0&1E=0&20A=1&game=2";
  OnlineReplyField* fields = nullptr;
  const int32_t result = classifyOnlineReply(postOnlineRequest(query.c_str()), true, kOnlineResultNoReply, &fields);
  if (result != kOnlineResultDone) {
    freeReplyFields(fields);
    return result;
  }
  gWorldRecordsOnline = 1;
  // The list is walked as in storePersonalRecords, ending at the first missing kind, but here each
  // record brings its own holder and country.
  for (int32_t i = 0; i < kLoginRecordLimit; ++i) {
    const int32_t kind = replyIndexedIntValue(fields, "22A", i, -1);
    if (kind == -1) break;
    if (kind < 0 || kind > 3) continue;
    const std::string circuit = cut(replyIndexedText(fields, "22B", i, ""), 16);
    const std::string holder = cut(replyIndexedText(fields, "23A", i, ""), 16);
    const int32_t number = replyIndexedIntValue(fields, "23F", i, 0);
    std::string country = cut(replyIndexedText(fields, "23G", i, ""), 3);
    // A record without a country code is stored under "--".
    if (country.empty()) country = "--";
    const std::string user = cut(replyIndexedText(fields, "23H", i, ""), 16);
    // Times are again whole numbers of 1/10000: 123456 becomes about 12.3456.
    switch (kind) {
      case 0:
        table.setRaceTimeForLaps(circuit.c_str(), replyIndexedIntValue(fields, "22D", i, 0),
                                 static_cast<float>(replyIndexedIntValue(fields, "23B", i, 0) / 10000.0),
                                 holder.c_str(), number, country.c_str(), user.c_str());
        break;
      case 1:
        table.setStuntScoreForTimeLimit(circuit.c_str(), static_cast<float>(replyIndexedIntValue(fields, "22F", i, 0)),
                                        replyIndexedIntValue(fields, "23D", i, 0), holder.c_str(), number,
                                        country.c_str(), user.c_str());
        break;
      case 2:
        table.setStuntTimeForScoreLimit(circuit.c_str(), replyIndexedIntValue(fields, "22E", i, 0),
                                        static_cast<float>(replyIndexedIntValue(fields, "23E", i, 0) / 10000.0),
                                        holder.c_str(), number, country.c_str(), user.c_str());
        break;
      default:
        table.setBestLapTime(circuit.c_str(), static_cast<float>(replyIndexedIntValue(fields, "23C", i, 0) / 10000.0),
                             holder.c_str(), number, country.c_str(), user.c_str());
        break;
    }
  }
  // This is the flag the player logins set too, but no user id or key is stored here.
  gOnlineLoginValid = 1;
  freeReplyFields(fields);
  return kOnlineResultDone;
}

// Checks a player through the older query form and returns the id, key, rank, experience and title
// through the pointers, each of which may be null. Unlike ClientLogin it leaves the personal
// records alone. The venues and login texts are reset before the request, so a failure leaves them
// at their empty values.
int32_t verifyUser(const char* user, const char* password, int32_t* outUserId, char* outKey, int32_t* outRank,
                   int32_t* outExperience, char* outTitle) {
  for (int32_t i = 0; i < kMaxExtLevels; ++i) gVenueTable[i].enabled = 0;
  gOnlineLoginValid = 0;
  // This text stays in place only when the check fails; a successful reply without a title
  // replaces it with an empty one. Its 19 characters and terminator fit the 21-byte field.
  if (outTitle != nullptr) std::snprintf(outTitle, kOnlineTitleSize, "RANKING NOT ENABLED");
  if (outKey != nullptr) outKey[0] = '\0';
  if (outRank != nullptr) *outRank = 0;
  if (outExperience != nullptr) *outExperience = 0;
  std::snprintf(gDemographicsText, sizeof gDemographicsText, "AGE=0 SEX=0 COUNTRY=0");
  gVenueFlagsText[0] = '\0';
  std::snprintf(gLoginOrigin, sizeof gLoginOrigin, "0");

  const std::string query = "/web_verifyuser.cgi?" + olderVersionFields() + "user=" + urlEncode(user) +
                            "&password=" + urlEncode(password) + "&game=1";
  OnlineReplyField* fields = nullptr;
  const int32_t result = classifyOnlineReply(postOnlineRequest(query.c_str()), true, kOnlineResultNoReply, &fields);
  if (result != kOnlineResultDone) {
    freeReplyFields(fields);
    return result;
  }
  replyText(fields, "fname", "");
  replyText(fields, "lname", "");
  if (outUserId != nullptr) *outUserId = replyIntValue(fields, "cid", 0);
  if (outKey != nullptr) copyCut(outKey, kOnlineUserKeySize, replyText(fields, "key", ""), kOnlineUserKeySize - 1);
  if (outRank != nullptr) *outRank = replyIntValue(fields, "rank", 0);
  if (outExperience != nullptr) *outExperience = replyIntValue(fields, "exp", 0);
  if (outTitle != nullptr) copyCut(outTitle, kOnlineTitleSize, replyText(fields, "title", ""), kOnlineTitleSize - 1);
  // Held to 3 characters as in ClientLogin, which bounds the demographics text; a reply without
  // the field gives "0".
  const std::string country = cut(replyText(fields, "country", "0"), 3);
  gLocalCountryIndex = gCountryTable.indexOfCode(country.c_str());
  std::snprintf(gDemographicsText, sizeof gDemographicsText, "AGE=%d SEX=%d COUNTRY=%s",
                replyIntValue(fields, "age", 0), replyIntValue(fields, "sex", 0),
                country.empty() ? "0" : country.c_str());
  copyCut(gVenueFlagsText, sizeof gVenueFlagsText, replyText(fields, "venues", "0"), sizeof gVenueFlagsText - 1);
  // The whole venue table was disabled at the start, so venues that the reply's digits do not
  // reach stay disabled.
  applyVenueFlags(gVenueFlagsText);
  gVenueFlagsText[0] = '\0';
  gOnlineLoginValid = 1;
  freeReplyFields(fields);
  return kOnlineResultDone;
}
