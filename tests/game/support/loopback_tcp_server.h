// The listening half that the tests' fake TCP services share: a socket on 127.0.0.1 at a port the
// system picks, and a thread that takes one client at a time, hands it to the service and closes it.
// The destructor stops the thread and joins it, so a fake's members that its service reads must be
// made before this server and outlive it: make it the fake's last member.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/tcp.h"

namespace testing_online {

class LoopbackTcpServer {
 public:
  using Serve = std::function<void(platform::TcpSocket* client)>;
  LoopbackTcpServer(int32_t backlog, Serve serve);
  ~LoopbackTcpServer();
  LoopbackTcpServer(const LoopbackTcpServer&) = delete;
  LoopbackTcpServer& operator=(const LoopbackTcpServer&) = delete;

  uint16_t port() const { return port_; }
  // Set once the server is being destroyed: a service's waits end on it.
  const std::atomic<bool>& stopping() const { return stopping_; }

 private:
  void run();

  platform::TcpSocket listener_;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  Serve serve_;
  std::thread thread_;
};

// One HTTP request as it arrived: the head up to its empty line (line feeds alone or CR LF pairs) and
// the body its Content-Length names (shorter when the client went first).
struct HttpRequestText {
  std::string head;
  std::string body;
};
// Waits `ms` milliseconds (in 10 ms sleeps), ending early once `stopping` is set; false when it is set.
bool waitOrStop(const std::atomic<bool>& stopping, int32_t ms);
// Keeps a client's connection open, dropping what it sends, until the client goes or `stopping` is set.
void holdUntilClientGoes(platform::TcpSocket* client, const std::atomic<bool>& stopping);

// Reads one request within 10 s; false when its head never ended (the client went, or the server stops).
bool readHttpRequest(platform::TcpSocket* client, const std::atomic<bool>& stopping, HttpRequestText* out);

}  // namespace testing_online
