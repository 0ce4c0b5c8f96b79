// A fake web translation page for tests: a real HTTP server on loopback with its own thread, started by
// the constructor and stopped and joined by the destructor. It reads a form post (head up to its empty
// line, then Content-Length bytes), records it with its "lp" and "urltext" values, and answers with a
// page from a script, then closes the connection. The default page puts "<lp> <text>" on the line after
// its text area's opening tag.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp.h"
#include "tests/game/support/loopback_tcp_server.h"

namespace testing_online {

struct TranslationPost {
  std::string requestLine;  // "POST /translate.dyn HTTP/1.1"
  std::vector<std::string> headerLines;
  std::string body;         // the raw form body
  std::string pair;         // its "lp" value
  std::string text;         // its "urltext" value, form-decoded
};

class FakeTranslationPage {
 public:
  using Script = std::function<std::string(const TranslationPost&)>;  // the whole HTTP answer
  FakeTranslationPage();
  ~FakeTranslationPage();
  FakeTranslationPage(const FakeTranslationPage&) = delete;
  FakeTranslationPage& operator=(const FakeTranslationPage&) = delete;

  uint16_t port() const { return server_.port(); }
  void setScript(Script script);
  std::vector<TranslationPost> posts();
  // Points the program's translation endpoint at this page (resetOnlineEndpoints undoes it).
  void becomeTheTranslationHost();

  // An HTTP answer around `html`.
  static std::string answer(const std::string& html);
  // A page whose text area holds `line` on a line of its own.
  static std::string pageWithTranslation(const std::string& line);

 private:
  void serve(platform::TcpSocket* client);

  std::mutex mutex_;
  Script script_;
  std::vector<TranslationPost> posts_;
  LoopbackTcpServer server_;  // last: its thread reads the members above
};

}  // namespace testing_online
