// The online request client: HTTP POST with a scrambled body, reply line, fields and classification.
#include "game/net/online_request.h"

#include <cctype>
#include <chrono>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "game/net/data_scrambler.h"
#include "game/net/online_endpoints.h"
#include "game/net/online_scheme.h"
#include "game/net/socket_connection.h"
#include "game/settings/game_settings.h"
#include "platform/tcp.h"
#include "platform/udp.h"

namespace {

// Each thread's last reply (the race-start worker's never overwrites the main thread's).
thread_local std::string tReply;

// A leading letter sends the host to the name lookup, anything else to the numeric address parser;
// a name that starts with a digit is therefore not looked up.
bool startsWithLetter(const std::string& name) {
  return !name.empty() && std::isalpha(static_cast<unsigned char>(name[0]));
}

// Takes both letter cases ('a' and 'A' give 10); any other character counts as 0 instead of
// failing the decode.
int hexDigit(char c) {
  const int upper = std::toupper(static_cast<unsigned char>(c));
  if (upper >= '0' && upper <= '9') return upper - '0';
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return 0;
}

// The port of the proxy setting: a number below 1025 other than 80 (or beyond 65535) becomes 80.
uint16_t proxyPort() {
  const char* text = gGameSettings.network_port;
  long value = 0;
  // The size bounds the scan in case the setting fills its array without a NUL. An empty or
  // non-numeric setting leaves 0, which becomes 80.
  for (size_t i = 0; i < sizeof gGameSettings.network_port && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps a long run of digits from overflowing value.
    if (value > 65535) break;
  }
  if ((value < 1025 && value != 80) || value > 65535) return 80;
  return static_cast<uint16_t>(value);
}

// The returned pointer holds only until the same thread stores its next reply.
const char* finish(std::string text) {
  tReply = std::move(text);
  return tReply.c_str();
}

}  // namespace

// Splits the request at the first '?', posts the scrambled query and blocks until the reply line
// is in or a limit is reached. Null means no socket, no connection, no data or no reply marker; an
// unknown host gives an error text instead. The text belongs to the thread's reply slot, so a
// caller that needs it past its next request must copy it.
const char* postOnlineRequest(const char* request) {
  const std::string text = request != nullptr ? request : "";
  const size_t mark = text.find('?');
  // Without a '?' both path and query stay empty: the text is not taken as a path.
  const std::string path = mark == std::string::npos ? std::string() : text.substr(0, mark);
  const std::string query = mark == std::string::npos ? std::string() : text.substr(mark + 1);

  // Where to connect: the service itself, or the proxy (an empty proxy host means the service's).
  const OnlineEndpoint service = onlineEndpoints().service;
  std::string host = service.host;
  uint16_t port = service.port;
  if (gGameSettings.network_enableproxy != 0) {
    const std::string proxy(gGameSettings.network_proxy, strnlen(gGameSettings.network_proxy, sizeof gGameSettings.network_proxy));
    if (proxy.size() >= 2) host = proxy;
    port = proxyPort();
  }

  uint32_t ip = 0;
  if (startsWithLetter(host)) {
    HostLookupResult* found = ResolveHostWithTimeout(host.c_str(), kOnlineLookupTimeoutMs);
    if (found == nullptr) return finish(kOnlineErrorUnknownHost);
    // Copied out before the lookup result is released.
    ip = found->addresses[0];
    freeHostLookupResult(found);
  } else if (!platform::udpParseAddress(host.c_str(), &ip)) {
    return finish(kOnlineErrorUnknownHost);
  }

  platform::TcpSocket socket;
  if (!platform::tcpCreate(&socket) || !platform::tcpSetNonBlocking(&socket)) {
    platform::tcpClose(&socket);
    return nullptr;
  }
  // A connect that completes at once (loopback) counts as connected.
  const platform::TcpConnectStart start = platform::tcpStartConnect(&socket, {ip, port});
  if (start == platform::kTcpConnectFailed ||
      (start == platform::kTcpConnectInProgress &&
       platform::tcpWaitConnected(&socket, kOnlineConnectTimeoutMs) != platform::kTcpWaitReady)) {
    platform::tcpClose(&socket);
    return nullptr;
  }

  // The query's text form, in a buffer as large as it needs.
  const OnlineScheme scheme = onlineScheme();
  const auto queryLength = static_cast<int32_t>(query.size());
  // The scrambler writes its text over its input, so the buffer has the size of the output and the
  // query is copied to its start.
  std::vector<uint8_t> form(scrambleToTextBufferSize(queryLength), 0);
  if (!query.empty()) std::memcpy(form.data(), query.data(), query.size());
  scrambleToText(form.data(), queryLength, scheme.httpKeyText, nextScrambleSeed());
  const std::string body = reinterpret_cast<const char*>(form.data());

  // The request names the service (with its port when that is not 80) also through a proxy.
  const std::string serviceName =
      service.port == 80 ? service.host : service.host + ":" + std::to_string(service.port);
  std::string message;
  message += "POST http://" + serviceName + path + " HTTP/1.0\n";
  message += "Accept: */*\n";
  message += "Accept-Language: sv\n";
  message += "Content-type: application/x-www-form-urlencoded\n";
  message += "Accept-encoding: gzip, deflate\n";
  message += "User-Agent: Korvax\n";
  message += "Host: " + serviceName + "\n";
  // The 5 counts "data="; the line feed after the body is left out. A body of 40 characters gives
  // 45.
  message += "Content-Length: " + std::to_string(body.size() + 5) + "\n";
  message += "Proxy-Connection: close\n";
  message += "Pragma: No-Cache\n";
  message += "\n";
  message += "data=" + body + "\n";
  message += "\n";
  platform::tcpSendAll(&socket, message.data(), message.size(), kOnlineConnectTimeoutMs);

  // This first wait comes before the clock starts, so it does not count against the reply timeout.
  platform::tcpWaitReadable(&socket, 1000);
  const auto started = std::chrono::steady_clock::now();
  std::vector<char> received;
  received.reserve(kOnlineReceiveBufferSize);
  char chunk[1024];
  // Ends at the end marker, the peer's close, a socket error, the time limit or a full buffer;
  // what has arrived by then is still parsed.
  for (;;) {
    // Caps the read so the buffer limit is not exceeded: with 100 bytes left, 100 are asked for,
    // not 1024.
    const size_t room = kOnlineReceiveBufferSize - received.size();
    const int32_t got = platform::tcpReceive(&socket, chunk, room < sizeof chunk ? room : sizeof chunk);
    if (got > 0) {
      received.insert(received.end(), chunk, chunk + got);
      // Searches everything received so far, because the marker can be split over two chunks.
      if (std::string_view(received.data(), received.size()).find("&a=b") != std::string_view::npos) break;
    } else if (got == 0) {
      break;
    } else if (socket.lastError == platform::kTcpWouldBlock) {
      // Waiting briefly keeps the loop from spinning and still lets it check the clock.
      platform::tcpWaitReadable(&socket, 100);
    } else {
      break;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (elapsed > kOnlineReplyTimeoutSeconds || received.size() >= kOnlineReceiveBufferSize) break;
  }
  platform::tcpClose(&socket);
  if (received.empty()) return nullptr;

  std::string line;
  if (!readOnlineReplyLine(std::string_view(received.data(), received.size()), &line)) return nullptr;
  return finish(std::move(line));
}

// Cuts the reply line out of the raw bytes, HTTP headers included, and unscrambles the data part
// of an "OK: " line. False means that no marker was found; an unreadable reply returns true with
// the error text in line, so the caller can tell it from silence.
bool readOnlineReplyLine(std::string_view received, std::string* line) {
  // The reply line: from the marker to the next line feed.
  size_t at = received.find("NOT OK: ");
  // Searched second because "NOT OK: " contains "OK: "; the other order would turn a refusal into
  // a success.
  if (at == std::string_view::npos) at = received.find("OK: ");
  if (at == std::string_view::npos) return false;
  const size_t end = received.find('\n', at);
  *line = std::string(received.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
  const size_t nul = line->find('\0');
  if (nul != std::string::npos) line->resize(nul);
  // A refusal goes back as plain text; only an "OK: " line is searched for scrambled data.
  if (line->rfind("OK: ", 0) != 0) return true;

  const size_t data = line->find("data=");
  const size_t tail = line->find("&a=b");
  // A line without a complete data part stays as it is. In "OK: data=XYZ&a=b" data is 4 and tail
  // 12, so the 3 characters from position 9 are taken.
  if (data == std::string::npos || tail == std::string::npos || tail < data + 5) return true;
  std::string scrambled = line->substr(data + 5, tail - data - 5);
  int32_t length = 0;
  const OnlineScheme scheme = onlineScheme();
  if (!unscrambleFromText(scrambled.data(), &length, scheme.httpKeyText)) {
    *line = kOnlineErrorUnreadableReply;
    return true;
  }
  // Built from the length, not up to a NUL, so that the check below can see a NUL inside the
  // fields.
  const std::string_view fields(scrambled.data(), static_cast<size_t>(length));
  // The fields become one text line: a line feed or a NUL in them makes the reply unreadable.
  if (fields.find('\n') != std::string_view::npos || fields.find('\0') != std::string_view::npos) {
    *line = kOnlineErrorUnreadableReply;
    return true;
  }
  *line = "OK: " + std::string(fields) + "&a=b";
  return true;
}

// Encodes every byte but ASCII letters and digits, so a value cannot break the query at '&' or
// '='. '&' is 0x26 and gives "%26"; null gives an empty text.
std::string urlEncode(const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Also reads '+' as a blank, which urlEncode does not produce. A final "%4" gives 0x40, '@', and a
// lone '%' at the end is kept.
std::string urlDecode(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '+') {
      out += ' ';
    } else if (*p == '%' && p[1] != '\0') {
      const int high = hexDigit(p[1]);
      if (p[2] == '\0') {  // one character left: it is the high digit, and the text ends
        out += static_cast<char>(high << 4);
        break;
      }
      out += static_cast<char>((high << 4) | hexDigit(p[2]));
      p += 2;
    } else {
      out += *p;
    }
  }
  return out;
}

// Maps lower-case names to nodes that the list owns, so an index must not be used after its nodes
// are freed.
struct ReplyFieldIndex {
  std::unordered_map<std::string, const OnlineReplyField*> first;
};

// Defined here, where ReplyFieldIndex is complete, because destroying the owned index needs the
// full type.
OnlineReplyField::OnlineReplyField() = default;
OnlineReplyField::~OnlineReplyField() = default;

namespace {

std::string foldedName(const char* name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

}  // namespace

OnlineReplyField* appendReplyField(OnlineReplyField* list, const char* name, const char* value) {
  // The index is built at the first lookup; a kept one would miss the new node.
  if (list != nullptr) list->index.reset();
  auto* node = new OnlineReplyField;
  node->name = std::string(name != nullptr ? name : "").substr(0, kReplyFieldNameLimit);
  node->value = std::string(value != nullptr ? value : "").substr(0, kReplyFieldValueLimit);
  if (list == nullptr) return node;
  OnlineReplyField* last = list;
  while (last->next != nullptr) last = last->next;
  last->next = node;
  return list;
}

// Splits at '&' and '=' before decoding, so encoded separators stay inside their value. Any text
// but null gives a nameless head, even an empty one, and the caller frees the list. "A=1&B=2"
// gives the head and two nodes.
OnlineReplyField* parseReplyFields(const char* text) {
  if (text == nullptr) return nullptr;
  OnlineReplyField* list = new OnlineReplyField;  // the empty head
  OnlineReplyField* last = list;
  std::string name, value;
  bool readingValue = false;
  const std::string* lastWritten = nullptr;
  auto append = [&] {
    auto* node = new OnlineReplyField;
    node->name = urlDecode(name.c_str()).substr(0, kReplyFieldNameLimit);
    node->value = urlDecode(value.c_str()).substr(0, kReplyFieldValueLimit);
    last->next = node;
    last = node;
  };
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '&') {
      append();
      name.clear();
      value.clear();
      readingValue = false;
      lastWritten = nullptr;
    } else if (*p == '=') {
      readingValue = true;
      value.clear();
    } else if (readingValue) {
      value += *p;
      lastWritten = &value;
    } else {
      name += *p;
      lastWritten = &name;
    }
  }
  // Stores a last field that no '&' closed. After a final '&' lastWritten is null and nothing is
  // added; a final "B=" is stored with an empty value.
  if (lastWritten != nullptr && !lastWritten->empty()) append();
  return list;
}

void freeReplyFields(OnlineReplyField* list) {
  while (list != nullptr) {
    // Read before the delete, which ends the node's lifetime.
    OnlineReplyField* next = list->next;
    delete list;
    list = next;
  }
}

// Ignores letter case and expects the list's head, since it searches from the given node on. The
// first lookup stores an index in that node, so even a lookup changes the list. The result points
// into the list and ends with it.
const char* findReplyField(const OnlineReplyField* list, const char* name) {
  if (name == nullptr || list == nullptr) return nullptr;
  if (list->index == nullptr) {
    auto index = std::make_unique<ReplyFieldIndex>();
    for (const OnlineReplyField* node = list; node != nullptr; node = node->next) {
      index->first.emplace(foldedName(node->name.c_str()), node);  // keeps the first of a name
    }
    list->index = std::move(index);
  }
  const auto found = list->index->first.find(foldedName(name));
  return found == list->index->first.end() ? nullptr : found->second->value.c_str();
}

// Reads blanks or tabs, one sign and then digits up to the first other character: " -12x" gives
// -12. Null or a text without digits gives 0.
int32_t replyNumber(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p++ - '0');
    // The cap is 2147483648, one above INT32_MAX, so that INT32_MIN survives the negation; a
    // positive value is cut to 2147483647 below.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int32_t>(value);
}

// The default stands only for a missing field; a field without a number gives 0.
int32_t replyIntValue(const OnlineReplyField* list, const char* name, int32_t defaultValue) {
  const char* value = findReplyField(list, name);
  return value == nullptr ? defaultValue : replyNumber(value);
}

int32_t replyIndexedIntValue(const OnlineReplyField* list, const char* name, int32_t index, int32_t defaultValue) {
  // The index is appended in decimal without a separator: "title" and 3 look up "title3".
  const std::string full = std::string(name) + std::to_string(index);
  return replyIntValue(list, full.c_str(), defaultValue);
}

// The result points into the list or is the caller's default, so copy it before freeing the list.
const char* replyText(const OnlineReplyField* list, const char* name, const char* defaultText) {
  const char* value = findReplyField(list, name);
  return value == nullptr ? defaultText : value;
}

const char* replyIndexedText(const OnlineReplyField* list, const char* name, int32_t index, const char* defaultText) {
  const std::string full = std::string(name) + std::to_string(index);
  return replyText(list, full.c_str(), defaultText);
}

// Hands out a field list only for an "OK:" reply and sets it to null otherwise; the caller frees
// it. The 999 test must come before the general "NOT OK" test, which would give 19 for a login.
int32_t classifyOnlineReply(const char* reply, bool loginType, int32_t noReplyResult, OnlineReplyField** fields) {
  if (fields != nullptr) *fields = nullptr;
  if (reply == nullptr) return loginType ? kOnlineResultNoReply : noReplyResult;
  if (std::strncmp(reply, "NOT OK: 999", 11) == 0) return kOnlineResultRefused999;
  if (std::strncmp(reply, "OK:", 3) == 0) {
    // The length test keeps a bare "OK:" from being read past its NUL; it gives a list with only
    // the empty head.
    if (fields != nullptr) *fields = parseReplyFields(std::strlen(reply) >= 4 ? reply + 4 : "");
    return kOnlineResultDone;
  }
  if (std::strncmp(reply, "NOT OK", 6) == 0) {
    if (!loginType) return kOnlineResultRefused;
    // Only the third digit counts: "NOT OK: 003" gives 13, and a reply too short to have one gives
    // 10.
    const int digit = std::strlen(reply) > 10 && reply[10] >= '0' && reply[10] <= '9' ? reply[10] - '0' : 0;
    return 10 + digit;
  }
  return kOnlineResultUnknownAnswer;
}
