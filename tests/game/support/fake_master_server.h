// A master server for tests: a real UDP server on a loopback (or namespace) address of the test's
// choosing, served by a thread of its own that its destructor stops and joins.
//
// It stores registrations (by source address and session port) and the last server-state report of
// each, answers a registration with 141, an unregistration with 133 and a report with 142, and answers
// a list query with its list in parts of up to five entries: every registered host, then the entries
// the test added (which may name more than 8 players). On command it stays silent, holds its replies
// until released (late answers), answers from another port or another address, or sends any datagram
// the test builds (forged lists).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/udp.h"

struct FakeMasterEntry {
  uint32_t ip = 0;
  uint16_t port = 0;
  std::string name;
  uint16_t timeLeft = 0;
  uint8_t maxPlayers = 8;
  uint8_t players = 1;
  uint8_t teamMode = 0;
  uint8_t style = 0;
  uint8_t state = 5;
  uint8_t flags = 0;
  std::string venue;
};

struct FakeMasterDatagram {
  std::vector<uint8_t> bytes;
  platform::UdpEndpoint from;
};

class FakeMasterServer {
 public:
  enum class Mode { Answer, Silent, Hold, FromOtherPort, FromOtherAddress };

  // Binds `ip` and a port the system picks (or `port`); FromOtherAddress answers from ip + 1.
  explicit FakeMasterServer(uint32_t ip, uint16_t port = 0);
  ~FakeMasterServer();
  FakeMasterServer(const FakeMasterServer&) = delete;
  FakeMasterServer& operator=(const FakeMasterServer&) = delete;

  bool ok() const { return platform::udpIsOpen(&socket_); }
  platform::UdpEndpoint endpoint() const { return endpoint_; }

  void setMode(Mode mode);
  // Sends the replies held since Mode::Hold was set (from the master's own socket) and answers again.
  void releaseHeld();
  void addListEntry(const FakeMasterEntry& entry);
  void clearListEntries();
  // Sends `bytes` as they are to `to`, from the master's socket or from the other-port socket.
  void sendRaw(const std::vector<uint8_t>& bytes, platform::UdpEndpoint to, bool fromOtherPort = false);

  // Everything received so far, in order; those of one type.
  std::vector<FakeMasterDatagram> received();
  std::vector<FakeMasterDatagram> receivedOfType(uint8_t type);
  // Waits (real time, at most `seconds`: only a guard against a hang) until `count` datagrams of `type`
  // have arrived.
  bool waitForType(uint8_t type, size_t count, double seconds = 30.0);
  // The stored registration message of (source address, session port); empty when none.
  std::vector<uint8_t> registration(uint32_t ip, uint16_t sessionPort);
  size_t registrationCount();

  // A list part of type 143 with the given entries (at most five) and count byte.
  static std::vector<uint8_t> listPart(const std::vector<FakeMasterEntry>& entries, int countByte = -1);

 private:
  using Key = std::pair<uint32_t, uint16_t>;
  void run();
  void handle(const std::vector<uint8_t>& bytes, platform::UdpEndpoint from);
  void reply(std::vector<uint8_t> bytes, platform::UdpEndpoint to);

  platform::UdpSocket socket_;
  platform::UdpSocket otherPort_;
  platform::UdpSocket otherAddress_;
  platform::UdpEndpoint endpoint_;
  std::mutex mutex_;
  Mode mode_ = Mode::Answer;
  std::vector<FakeMasterDatagram> received_;
  std::vector<std::pair<std::vector<uint8_t>, platform::UdpEndpoint>> held_;
  std::map<Key, std::vector<uint8_t>> registrations_;
  std::map<Key, std::vector<uint8_t>> states_;
  std::vector<FakeMasterEntry> extra_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
