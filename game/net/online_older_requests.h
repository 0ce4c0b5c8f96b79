// The older generation of online requests ("game=1": e-mail login, result posting, alias registration,
// rank titles). Nothing in the running program calls them; they are built on the same transport and
// classification as the current requests. Every text value of a query is URL-encoded.
#pragma once

#include <cstdint>

// Key and cid texts of the last verifyUserByEmail (at most 25 and 15 characters).
extern char gEmailLoginKey[26];
extern char gEmailLoginCid[16];

// -4 no reply, -5 "NOT OK: 999", 1 "OK:", 2 a refusal, -6 anything else.
int32_t verifyUserByEmail(const char* email, const char* password);
int32_t registerGameResult(const char* query);
int32_t getRankTitles(int32_t userId, const char* key);
// -4 no reply, -5 a reply starting "ERROR:", 1 "OK:", 2 "INFO:", -6 anything else.
int32_t registerUserAlias(const char* alias, const char* email);
int32_t classifyAliasReply(const char* reply);
