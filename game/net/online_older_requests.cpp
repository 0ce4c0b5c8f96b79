// The older online requests.
#include "game/net/online_older_requests.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/net/online_request.h"

// Builds each older request as one text of path and parameters, posts it and turns the start of
// the reply into a result code. The requests that end in postAndClassify share its rules, while
// the alias request has prefixes of its own. The two buffers change only after a successful e-mail
// login, so a failed one leaves the earlier texts in place.
char gEmailLoginKey[26] = {};
char gEmailLoginCid[16] = {};

namespace {

// With loginType false, "NOT OK: 003" is a plain refusal (2) instead of 13.
int32_t postAndClassify(const std::string& query, OnlineReplyField** fields) {
  return classifyOnlineReply(postOnlineRequest(query.c_str()), false, kOnlineResultNoReply, fields);
}

}  // namespace

int32_t verifyUserByEmail(const char* email, const char* password) {
  const std::string query =
      "/web_verifyuser.cgi?email=" + urlEncode(email) + "&password=" + urlEncode(password) + "&game=1";
  OnlineReplyField* fields = nullptr;
  const int32_t result = postAndClassify(query, &fields);
  if (result == kOnlineResultDone) {
    replyText(fields, "fname", "");
    replyText(fields, "lname", "");
    // Copied because the value points into the field list, which is freed below.
    std::snprintf(gEmailLoginKey, sizeof gEmailLoginKey, "%s", replyText(fields, "key", ""));
    std::snprintf(gEmailLoginCid, sizeof gEmailLoginCid, "%s", replyText(fields, "cid", ""));
  }
  // The list is null after a failed result, which freeReplyFields accepts.
  freeReplyFields(fields);
  return result;
}

// The parameters are appended as given, so the caller must have encoded them.
int32_t registerGameResult(const char* query) {
  return postAndClassify(std::string("/cgi-bin/registergame.cgi?") + (query != nullptr ? query : ""), nullptr);
}

int32_t getRankTitles(int32_t userId, const char* key) {
  const std::string query =
      "/cgi-bin/game_getranktitles.cgi?cid=" + std::to_string(userId) + "&key=" + urlEncode(key) + "&game=1";
  OnlineReplyField* fields = nullptr;
  const int32_t result = postAndClassify(query, &fields);
  if (result == kOnlineResultDone) {
    for (int i = 0; i < 20; ++i) replyText(fields, "title", "");  // read, nothing kept
  }
  freeReplyFields(fields);
  return result;
}

int32_t classifyAliasReply(const char* reply) {
  if (reply == nullptr) return kOnlineResultNoReply;
  if (std::strncmp(reply, "ERROR:", 6) == 0) return kOnlineResultRefused999;
  if (std::strncmp(reply, "OK:", 3) == 0) return kOnlineResultDone;
  if (std::strncmp(reply, "INFO:", 5) == 0) return kOnlineResultRefused;
  return kOnlineResultUnknownAnswer;
}

int32_t registerUserAlias(const char* alias, const char* email) {
  const std::string query = "/cgi-bin/register1.cgi?email=" + urlEncode(email) + "&alias=" + urlEncode(alias);
  return classifyAliasReply(postOnlineRequest(query.c_str()));
}
