// The online service client's transport: one HTTP/1.0 POST per request over a fresh TCP connection,
// the query scrambled into its text form in the form field "data", and one reply line back ("OK: ..."
// with scrambled fields, or "NOT OK: ..."). Also the form-text coding, the parser of a reply into
// named fields with its getters, and the classification of a reply into the result codes that every
// online request returns.
//
// The scrambling hides the query from casual eyes only; it is not encryption, and the service is plain
// HTTP. Passwords and keys in a query are never logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Result codes of the online requests.
inline constexpr int32_t kOnlineResultDone = 1;
inline constexpr int32_t kOnlineResultRefused = 2;
inline constexpr int32_t kOnlineResultNoReply = -4;
inline constexpr int32_t kOnlineResultRefused999 = -5;
inline constexpr int32_t kOnlineResultUnknownAnswer = -6;

inline constexpr size_t kOnlineReceiveBufferSize = 80896;
inline constexpr size_t kReplyFieldNameLimit = 19;
inline constexpr size_t kReplyFieldValueLimit = 10191;
inline constexpr int32_t kOnlineLookupTimeoutMs = 5000;
inline constexpr int32_t kOnlineConnectTimeoutMs = 8000;
inline constexpr double kOnlineReplyTimeoutSeconds = 5.0;

// The error texts postOnlineRequest returns in place of a reply.
inline constexpr const char* kOnlineErrorStartup = "ERROR: WSAStartup failed";
inline constexpr const char* kOnlineErrorUnknownHost = "ERROR: Unknown host";
inline constexpr const char* kOnlineErrorConnecting = "ERROR: Error connecting";
// A reply whose scrambled text could not be read (it classifies as an answer of no known form).
inline constexpr const char* kOnlineErrorUnreadableReply = "ERROR: Unreadable reply";

struct ReplyFieldIndex;

// One field of a parsed reply. A list starts with an empty node; the fields follow in reply order.
struct OnlineReplyField {
  OnlineReplyField();
  ~OnlineReplyField();
  std::string name;   // at most 19 characters
  std::string value;  // at most 10191 characters
  OnlineReplyField* next = nullptr;
  // The head's index of the first node of each name (letter case folded), built by the first look-up
  // and dropped by appendReplyField, so a reply of thousands of fields is read in linear time.
  mutable std::unique_ptr<ReplyFieldIndex> index;
};

// Sends "path?query" to the online service (or through the configured proxy) and returns the reply
// line, an error text, or none (no connection, no data, no reply marker). Blocks for at most about
// 19 s. The text stays valid until this thread's next request.
const char* postOnlineRequest(const char* request);

// The reply line in what a service sent: from "NOT OK: " (or else "OK: ") to the next line feed, with
// the scrambled text between "data=" and "&a=b" of an OK line read back to plain text (an unreadable
// one, or one whose plain text holds a line feed or a NUL, gives kOnlineErrorUnreadableReply). False
// when neither marker is there.
bool readOnlineReplyLine(std::string_view received, std::string* line);

// Digits and ASCII letters stay; every other byte becomes "%XX" (upper-case hexadecimal).
std::string urlEncode(const char* text);
// '+' becomes a blank; "%XY" one byte (a character that is no hexadecimal digit counts 0); a '%' at
// the very end stays; a '%' followed by one last character decodes with 0 for the missing digit.
std::string urlDecode(const char* text);

OnlineReplyField* parseReplyFields(const char* text);
void freeReplyFields(OnlineReplyField* list);
// Appends a node at the end (cutting name and value to their limits); a list of none gets a new head.
OnlineReplyField* appendReplyField(OnlineReplyField* list, const char* name, const char* value);
// The value of the first field named `name` (letter case ignored), or none.
const char* findReplyField(const OnlineReplyField* list, const char* name);
int32_t replyIntValue(const OnlineReplyField* list, const char* name, int32_t defaultValue);
int32_t replyIndexedIntValue(const OnlineReplyField* list, const char* name, int32_t index, int32_t defaultValue);
const char* replyText(const OnlineReplyField* list, const char* name, const char* defaultText);
const char* replyIndexedText(const OnlineReplyField* list, const char* name, int32_t index, const char* defaultText);

// How a request reads its reply. Login-type requests give 10 + n for "NOT OK: 00n" and -4 for no
// reply; the others 2 and `noReplyResult` (0, or -4 for the older requests). On "OK:" the fields from
// the fifth character on go to `fields` (when given; the caller frees them).
int32_t classifyOnlineReply(const char* reply, bool loginType, int32_t noReplyResult, OnlineReplyField** fields);

// The leading decimal number of a text (sign allowed), held to 32 bits; 0 when there is none.
int32_t replyNumber(const char* text);
