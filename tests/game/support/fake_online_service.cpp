// The fake online service: the requests it takes apart and the answers its script gives.
#include "tests/game/support/fake_online_service.h"

#include <cstring>
#include <vector>

#include "game/net/data_scrambler.h"
#include "game/net/online_endpoints.h"
#include "game/net/online_scheme.h"

namespace testing_online {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Turns "a%2Bb+c" into "a+b c". A percent sign without two hex digits after it, as in "%G1" or a
// final "%4", is kept as it is.
std::string decodeForm(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Names match without regard to case and the first match wins. A missing header and one with an
// empty value both give "".
std::string FakeRequest::header(const std::string& name) const {
  for (const std::string& line : headerLines) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (strcasecmp(line.substr(0, colon).c_str(), name.c_str()) == 0) {
      size_t start = colon + 1;
      while (start < line.size() && line[start] == ' ') ++start;
      return line.substr(start);
    }
  }
  return "";
}

// For "a=1&b&a=2" the map holds a as "2" and b as "", and the order is a, b: a repeated key keeps
// its first place but takes its last value. Empty pairs are skipped.
void splitQuery(const std::string& query, std::map<std::string, std::string>* keys, std::vector<std::string>* order) {
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    if (!pair.empty()) {
      // Splitting comes before decoding, so an escaped equals sign or ampersand stays part of its
      // key or value.
      const size_t eq = pair.find('=');
      const std::string key = decodeForm(pair.substr(0, eq));
      const std::string value = eq == std::string::npos ? "" : decodeForm(pair.substr(eq + 1));
      if (keys->count(key) == 0) order->push_back(key);
      (*keys)[key] = value;
    }
    start = end + 1;
  }
}

FakeOnlineService::FakeOnlineService()
    : script_([](const FakeRequest&) { return line("NOT OK: 001"); }),
      server_(16, [this](platform::TcpSocket* client) { serve(client); }) {}

FakeOnlineService::~FakeOnlineService() = default;

void FakeOnlineService::setScript(Script script) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(script);
}

std::vector<FakeRequest> FakeOnlineService::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t FakeOnlineService::requestCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

FakeAnswer FakeOnlineService::line(const std::string& replyLine) {
  FakeAnswer answer;
  // There is no Content-Length, so under HTTP/1.0 the reply ends when the connection closes.
  answer.bytes = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + replyLine + "\n";
  return answer;
}

// Builds a success reply whose fields are scrambled with the current scheme's key. The seed
// depends on the length alone, so equal fields under the same scheme repeat the same call.
FakeAnswer FakeOnlineService::ok(const std::string& plainFields) {
  const OnlineScheme scheme = onlineScheme();
  const auto length = static_cast<int32_t>(plainFields.size());
  // Sized for the text form, which is written over the plain bytes in the same buffer.
  std::vector<uint8_t> form(scrambleToTextBufferSize(length), 0);
  if (length > 0) std::memcpy(form.data(), plainFields.data(), plainFields.size());
  scrambleToText(form.data(), length, scheme.httpKeyText, 0x2468ACE1u + static_cast<uint32_t>(length));
  return line(std::string("OK: data=") + reinterpret_cast<const char*>(form.data()) + "&a=b");
}

void FakeOnlineService::becomeTheService() {
  OnlineEndpoints endpoints = onlineEndpoints();
  endpoints.service.host = "127.0.0.1";
  endpoints.service.port = server_.port();
  setOnlineEndpoints(endpoints);
}

// Handles one request per connection: reads it, takes it apart, records it, then asks the script
// for the answer.
void FakeOnlineService::serve(platform::TcpSocket* client) {
  HttpRequestText received;
  if (!readHttpRequest(client, server_.stopping(), &received)) return;

  FakeRequest request;
  const std::string& head = received.head;
  // Tested on the untouched head, because the loop below strips the carriage returns.
  request.lineFeedsOnly = head.find('\r') == std::string::npos;
  size_t start = 0;
  bool first = true;
  while (start <= head.size()) {
    size_t end = head.find('\n', start);
    if (end == std::string::npos) end = head.size();
    std::string text = head.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (first) {
      request.requestLine = text;
      first = false;
    } else if (!text.empty()) {
      request.headerLines.push_back(text);
    }
    start = end + 1;
  }
  const size_t sp1 = request.requestLine.find(' ');
  // With no space in the line, sp1 + 1 wraps to 0 and this search fails too, so the target stays
  // empty.
  const size_t sp2 = request.requestLine.find(' ', sp1 + 1);
  if (sp1 != std::string::npos && sp2 != std::string::npos) request.target = request.requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  request.path = request.target;
  if (request.path.rfind("http://", 0) == 0) {
    // The search starts after the 7 characters of the scheme prefix, so it finds the slash that
    // ends the host. With no such slash the path is empty.
    const size_t slash = request.path.find('/', 7);
    request.path = slash == std::string::npos ? "" : request.path.substr(slash);
  }
  request.body = received.body;
  if (request.body.rfind("data=", 0) == 0) {
    // Two layers come off here: form decoding, then unscrambling in place. splitQuery then decodes
    // the inner fields once more. If unscrambling fails, the query and keys are left unfilled, but
    // the raw body is still recorded.
    std::string text = decodeForm(request.body.substr(5));
    int32_t length = 0;
    const OnlineScheme scheme = onlineScheme();
    if (unscrambleFromText(text.data(), &length, scheme.httpKeyText)) {
      request.query.assign(text.data(), static_cast<size_t>(length));
      request.queryReadable = true;
      splitQuery(request.query, &request.keys, &request.keyOrder);
    }
  }

  Script script;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    // The script is copied and run outside the lock, so it may call requests or setScript on this
    // service, and it finds its own request already recorded.
    script = script_;
  }
  const FakeAnswer answer = script(request);
  // The result can be ignored: both paths below look at the stop flag themselves.
  waitOrStop(server_.stopping(), answer.delayMs);
  if (answer.silent) {
    holdUntilClientGoes(client, server_.stopping());
    return;
  }
  if (server_.stopping().load()) return;
  platform::tcpSendAll(client, answer.bytes.data(), answer.bytes.size(), 5000);
}

}  // namespace testing_online
