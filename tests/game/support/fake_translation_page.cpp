// The fake translation page's server thread and form reader.
#include "tests/game/support/fake_translation_page.h"

#include <chrono>
#include <cstdlib>
#include <map>

#include "game/net/online_endpoints.h"
#include "tests/game/support/fake_online_service.h"

namespace testing_online {

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

}  // namespace

FakeTranslationPage::FakeTranslationPage() {
  platform::tcpCreate(&listener_);
  platform::tcpSetReuseAddress(&listener_);
  platform::tcpListen(&listener_, {kLoopback, 0}, 8);
  port_ = platform::tcpLocalEndpoint(&listener_).port;
  script_ = [](const TranslationPost& post) { return pageWithTranslation("<" + post.pair + "> " + post.text); };
  thread_ = std::thread([this] { run(); });
}

FakeTranslationPage::~FakeTranslationPage() {
  stopping_.store(true);
  if (thread_.joinable()) thread_.join();
  platform::tcpClose(&listener_);
}

void FakeTranslationPage::setScript(Script script) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(script);
}

std::vector<TranslationPost> FakeTranslationPage::posts() {
  std::lock_guard<std::mutex> lock(mutex_);
  return posts_;
}

void FakeTranslationPage::becomeTheTranslationHost() {
  OnlineEndpoints endpoints = onlineEndpoints();
  endpoints.translation.host = "127.0.0.1";
  endpoints.translation.port = port_;
  setOnlineEndpoints(endpoints);
}

std::string FakeTranslationPage::answer(const std::string& html) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" + html;
}

std::string FakeTranslationPage::pageWithTranslation(const std::string& line) {
  return answer("<html><body><form>\n<p>Result:</p>\n<textarea name=\"q\" rows=\"4\">\n" + line +
                "\n</textarea>\n</form></body></html>\n");
}

void FakeTranslationPage::run() {
  while (!stopping_.load()) {
    if (platform::tcpWaitReadable(&listener_, 20) != platform::kTcpWaitReady) continue;
    platform::TcpSocket client;
    if (!platform::tcpAccept(&listener_, &client, nullptr)) continue;
    serve(&client);
    platform::tcpClose(&client);
  }
}

void FakeTranslationPage::serve(platform::TcpSocket* client) {
  std::string received;
  size_t bodyStart = std::string::npos;
  size_t contentLength = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!stopping_.load() && std::chrono::steady_clock::now() < deadline) {
    if (bodyStart != std::string::npos && received.size() >= bodyStart + contentLength) break;
    if (platform::tcpWaitReadable(client, 20) != platform::kTcpWaitReady) continue;
    char chunk[4096];
    const int32_t n = platform::tcpReceive(client, chunk, sizeof chunk);
    if (n <= 0) return;
    received.append(chunk, static_cast<size_t>(n));
    if (bodyStart == std::string::npos) {
      const size_t end = received.find("\n\n");
      if (end == std::string::npos) continue;
      bodyStart = end + 2;
      const size_t at = received.find("Content-Length:");
      if (at != std::string::npos && at < end) contentLength = std::strtoul(received.c_str() + at + 15, nullptr, 10);
    }
  }
  if (bodyStart == std::string::npos) return;
  // What follows the body (the sender's closing blank lines) is read too, so that the close is a plain end.
  while (platform::tcpWaitReadable(client, 50) == platform::kTcpWaitReady) {
    char chunk[256];
    if (platform::tcpReceive(client, chunk, sizeof chunk) <= 0) break;
  }

  TranslationPost post;
  const std::string head = received.substr(0, bodyStart - 2);
  size_t start = 0;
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
  post.body = received.substr(bodyStart, contentLength);
  std::map<std::string, std::string> keys;
  std::vector<std::string> order;
  splitQuery(post.body, &keys, &order);
  post.pair = keys["lp"];
  post.text = keys["urltext"];

  std::string reply;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posts_.push_back(post);
    reply = script_(post);
  }
  platform::tcpSendAll(client, reply.data(), reply.size(), 5000);
}

}  // namespace testing_online
