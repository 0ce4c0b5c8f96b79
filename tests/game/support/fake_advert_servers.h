// Fake advert servers for tests: real TCP servers on loopback, each with its own thread (started by the
// constructor, stopped and joined by the destructor), that speak the scrambled frame of the socket
// connection with the shared scheme. One connection at a time; on it every request frame (its text up
// to the NUL) is recorded and answered from a script, until the client goes. The same class plays the
// advert list server (one request, one reply) and the picture server ("GET <name>" after "GET <name>").
// An answer may be a frame, raw bytes without a frame, silence, or come late.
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

namespace testing_adverts {

struct AdvertAnswer {
  std::string bytes;     // the payload of one scrambled frame
  int32_t delayMs = 0;   // wait before answering
  bool silent = false;   // answer nothing and keep the connection until the client goes
  bool raw = false;      // send `bytes` as they are, without a frame
};

class FakeAdvertServer {
 public:
  using Script = std::function<AdvertAnswer(const std::string& request)>;
  FakeAdvertServer();
  explicit FakeAdvertServer(Script script);
  ~FakeAdvertServer();
  FakeAdvertServer(const FakeAdvertServer&) = delete;
  FakeAdvertServer& operator=(const FakeAdvertServer&) = delete;

  uint16_t port() const { return server_.port(); }
  void setScript(Script script);
  std::vector<std::string> requests();
  size_t requestCount();
  size_t connectionCount() const { return connections_.load(); }
  // Points the program's advert list (or picture) endpoint at this server (resetOnlineEndpoints undoes it).
  void becomeTheAdvertListServer();
  void becomeThePictureServer();

 private:
  void serve(platform::TcpSocket* client);

  std::atomic<size_t> connections_{0};
  std::mutex mutex_;
  Script script_;
  std::vector<std::string> requests_;
  testing_online::LoopbackTcpServer server_;  // last: its thread reads the members above
};

// A picture server's script: "GET <name>" answers the table's bytes for that name, anything else
// "Picture '<name>' not found".
FakeAdvertServer::Script servePictures(std::map<std::string, std::string> pictures);
// One group of an advert list reply for `bytes` under `name`: "<slot> <name> <size> <byte sum> ".
std::string listGroup(int32_t slot, const std::string& name, const std::string& bytes);
// The sample advert pictures the sample data builder writes (name -> bytes).
std::map<std::string, std::string> sampleAdvertPictures();

}  // namespace testing_adverts
