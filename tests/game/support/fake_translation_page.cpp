// The fake translation page: the form it was posted and the page it answers.
#include "tests/game/support/fake_translation_page.h"

#include <map>

#include "game/net/online_endpoints.h"
#include "tests/game/support/fake_online_service.h"

namespace testing_online {

// The default script is set before server_ starts its thread, so a client that connects at once
// already gets an answer.
FakeTranslationPage::FakeTranslationPage()
    : script_([](const TranslationPost& post) { return pageWithTranslation("<" + post.pair + "> " + post.text); }),
      server_(8, [this](platform::TcpSocket* client) { serve(client); }) {}

FakeTranslationPage::~FakeTranslationPage() = default;

void FakeTranslationPage::setScript(Script script) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(script);
}

std::vector<TranslationPost> FakeTranslationPage::posts() {
  std::lock_guard<std::mutex> lock(mutex_);
  return posts_;
}

void FakeTranslationPage::becomeTheTranslationHost() {
  // Starts from the current endpoints and changes the translation host and port alone, so other
  // services a test has redirected stay as they are.
  OnlineEndpoints endpoints = onlineEndpoints();
  endpoints.translation.host = "127.0.0.1";
  endpoints.translation.port = server_.port();
  setOnlineEndpoints(endpoints);
}

// No length header is sent: the page ends where the connection does, when the server closes the
// client after serve() returns.
std::string FakeTranslationPage::answer(const std::string& html) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" + html;
}

std::string FakeTranslationPage::pageWithTranslation(const std::string& line) {
  return answer("<html><body><form>\n<p>Result:</p>\n<textarea name=\"q\" rows=\"4\">\n" + line +
                "\n</textarea>\n</form></body></html>\n");
}

void FakeTranslationPage::serve(platform::TcpSocket* client) {
  HttpRequestText received;
  // A request whose head never ended is neither recorded nor answered.
  if (!readHttpRequest(client, server_.stopping(), &received)) return;
  // What follows the body (the sender's closing blank lines) is read too, so that the close is a plain end.
  while (platform::tcpWaitReadable(client, 50) == platform::kTcpWaitReady) {
    char chunk[256];
    if (platform::tcpReceive(client, chunk, sizeof chunk) <= 0) break;
  }

  TranslationPost post;
  const std::string& head = received.head;
  size_t start = 0;
  // The last line has no line feed, so it runs to the end of the head: "A\nB" gives "A", then "B"
  // with start at 4, past the size of 3. With CR LF input, each line but the last keeps its
  // carriage return.
  while (start <= head.size()) {
    size_t end = head.find('\n', start);
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(start, end - start);
    if (post.requestLine.empty()) {
      post.requestLine = line;
    } else {
      post.headerLines.push_back(line);
    }
    start = end + 1;
  }
  post.body = received.body;
  std::map<std::string, std::string> keys;
  std::vector<std::string> order;
  splitQuery(post.body, &keys, &order);
  // A key that the form lacks reads as an empty string.
  post.pair = keys["lp"];
  post.text = keys["urltext"];

  std::string reply;
  {
    // The post is recorded before the reply goes out, so a client that has its answer finds the
    // post in posts(). The script runs under this lock and must not call posts() or setScript(),
    // which take it too. Sending comes after the unlock.
    std::lock_guard<std::mutex> lock(mutex_);
    posts_.push_back(post);
    reply = script_(post);
  }
  platform::tcpSendAll(client, reply.data(), reply.size(), 5000);
}

}  // namespace testing_online
