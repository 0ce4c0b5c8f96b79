// A fake online service for tests: a real HTTP/1.0 server on loopback with its own thread, started by
// the constructor and stopped and joined by the destructor. It takes LF-only or CRLF requests with an
// absolute or a plain path, reads the body's "data=" with the program's scrambling scheme, splits the
// query into its keys, records every request, and answers from a script: a scrambled OK reply, a
// refusal, garbage, silence, a late reply or a cut one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp.h"
#include "tests/game/support/loopback_tcp_server.h"

namespace testing_online {

struct FakeRequest {
  std::string requestLine;               // "POST http://host/path HTTP/1.0"
  std::vector<std::string> headerLines;  // as received, in order
  bool lineFeedsOnly = true;             // no carriage return anywhere in the head
  std::string target;                    // the request line's second word
  std::string path;                      // the path of the target ("/cgi-bin/x.cgi")
  std::string body;                      // the raw body (Content-Length bytes)
  std::string query;                     // the decoded "data=" value ("" when unreadable)
  bool queryReadable = false;
  std::map<std::string, std::string> keys;  // the query's keys and url-decoded values
  std::vector<std::string> keyOrder;
  std::string header(const std::string& name) const;  // value of a header ("" when absent)
};

struct FakeAnswer {
  std::string bytes;     // what is sent back (the whole HTTP answer)
  int32_t delayMs = 0;   // wait before answering
  bool silent = false;   // answer nothing and keep the connection until the client goes
  bool closeAfter = true;
};

class FakeOnlineService {
 public:
  using Script = std::function<FakeAnswer(const FakeRequest&)>;
  FakeOnlineService();
  ~FakeOnlineService();
  FakeOnlineService(const FakeOnlineService&) = delete;
  FakeOnlineService& operator=(const FakeOnlineService&) = delete;

  uint16_t port() const { return server_.port(); }
  void setScript(Script script);
  std::vector<FakeRequest> requests();
  size_t requestCount();

  // An HTTP answer whose body is one reply line.
  static FakeAnswer line(const std::string& replyLine);
  // "OK: data=<fields scrambled with the shared scheme>&a=b".
  static FakeAnswer ok(const std::string& plainFields);
  // Points the program's service endpoint at this fake (resetOnlineEndpoints undoes it).
  void becomeTheService();

 private:
  void serve(platform::TcpSocket* client);

  std::mutex mutex_;
  Script script_;
  std::vector<FakeRequest> requests_;
  LoopbackTcpServer server_;  // last: its thread reads the members above
};

// Splits "k=v&k2=v2" into url-decoded keys (the test peer's own reading, not the program's).
void splitQuery(const std::string& query, std::map<std::string, std::string>* keys, std::vector<std::string>* order);

}  // namespace testing_online
