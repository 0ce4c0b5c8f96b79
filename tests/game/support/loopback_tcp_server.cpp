/*
 * Runs a loopback listener on one background thread and gives services the blocking helpers they
 * use on an accepted socket. Clients are served strictly in turn: the callback runs to its end
 * before the next accept. The stopping flag links the two threads: the destructor sets it, and the
 * accept loop and the helpers look at it between short waits. A callback that blocks elsewhere
 * therefore delays the destructor's join.
 */
#include "tests/game/support/loopback_tcp_server.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace testing_online {

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

}  // namespace

LoopbackTcpServer::LoopbackTcpServer(int32_t backlog, Serve serve) : serve_(std::move(serve)) {
  platform::tcpCreate(&listener_);
  platform::tcpSetReuseAddress(&listener_);
  platform::tcpListen(&listener_, {kLoopback, 0}, backlog);
  // Port 0 was asked for, so the real number can be read only once the socket listens.
  port_ = platform::tcpLocalEndpoint(&listener_).port;
  // Started last, because run() uses the listener and the callback straight away.
  thread_ = std::thread([this] { run(); });
}

LoopbackTcpServer::~LoopbackTcpServer() {
  stopping_.store(true);
  // The join comes before the close, so run() never waits on a closed listener.
  if (thread_.joinable()) thread_.join();
  platform::tcpClose(&listener_);
}

void LoopbackTcpServer::run() {
  while (!stopping_.load()) {
    if (platform::tcpWaitReadable(&listener_, 20) != platform::kTcpWaitReady) continue;
    platform::TcpSocket client;
    if (!platform::tcpAccept(&listener_, &client, nullptr)) continue;
    // The socket lives in this loop pass, so the callback must not keep the pointer.
    serve_(&client);
    platform::tcpClose(&client);
  }
}

bool waitOrStop(const std::atomic<bool>& stopping, int32_t ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stopping.load() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The flag is read again, so a stop that arrives just at the deadline also gives false.
  return !stopping.load();
}

void holdUntilClientGoes(platform::TcpSocket* client, const std::atomic<bool>& stopping) {
  char sink[256];
  while (!stopping.load()) {
    if (platform::tcpWaitReadable(client, 20) != platform::kTcpWaitReady) continue;
    if (platform::tcpReceive(client, sink, sizeof sink) <= 0) return;
  }
}

bool readHttpRequest(platform::TcpSocket* client, const std::atomic<bool>& stopping, HttpRequestText* out) {
  std::string received;
  size_t headEnd = std::string::npos;
  size_t bodyStart = 0;
  size_t contentLength = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!stopping.load() && std::chrono::steady_clock::now() < deadline) {
    // Checked before waiting, so a complete request returns without a wait for more bytes.
    if (headEnd != std::string::npos && received.size() >= bodyStart + contentLength) break;
    if (platform::tcpWaitReadable(client, 20) != platform::kTcpWaitReady) continue;
    char chunk[4096];
    const int32_t n = platform::tcpReceive(client, chunk, sizeof chunk);
    if (n <= 0) break;
    received.append(chunk, static_cast<size_t>(n));
    if (headEnd == std::string::npos) {
      // The whole buffer is searched each time, so an empty line split over two receives is still
      // found. The earlier ending wins: in "POST / HTTP/1.0\r\n\r\na\n\nb" the CR LF one at 15
      // beats the one at 20, and the body starts at 19.
      const size_t lf = received.find("\n\n");
      const size_t crlf = received.find("\r\n\r\n");
      if (lf != std::string::npos && (crlf == std::string::npos || lf < crlf)) {
        headEnd = lf;
        bodyStart = lf + 2;
      } else if (crlf != std::string::npos) {
        headEnd = crlf;
        bodyStart = crlf + 4;
      }
      if (headEnd != std::string::npos) {
        const size_t at = received.find("Content-Length:");
        // The 15 skips the header's name and colon. A match past the head is body text and does
        // not count; without the header the length stays 0.
        if (at != std::string::npos && at < headEnd) contentLength = std::strtoul(received.c_str() + at + 15, nullptr, 10);
      }
    }
  }
  if (headEnd == std::string::npos) return false;
  out->head = received.substr(0, headEnd);
  // Bytes beyond the stated length are dropped.
  out->body = received.substr(bodyStart, contentLength);
  return true;
}

}  // namespace testing_online
