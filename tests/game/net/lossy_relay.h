// A lossy UDP relay for the network tests: it stands between the host and each client on loopback and
// drops, delays and so reorders datagrams by a seeded generator, so that the tests do not depend on
// the kernel's traffic shaping.
//
// Each link has two sockets: the client-facing one, which the client takes for the host's address,
// and the host-facing one, which the host takes for the client's address. A datagram that arrives on
// one side leaves from the other after a latency drawn uniformly from [minLatency, maxLatency] seconds,
// unless it is dropped (probability `loss`); datagrams drawn later latencies overtake earlier ones.
// The client's address is learned from its first datagram (what is due for it before then waits);
// the host's is given.
//
// A reliable message's resends are byte-for-byte copies of it, and one sent a fixed number of times is
// lost for good when every copy is dropped (at 20 % loss and five copies, once in about 3,000). A test
// that checks what arrives, not that chance, caps how often the same bytes may be dropped on one link
// and way (`maxDropsOfTheSameBytes`), so that a copy always gets through.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/racer/session_player.h"
#include "platform/udp.h"

struct RelaySettings {
  double loss = 0.2;
  double minLatency = 0.05;
  double maxLatency = 0.15;
  uint32_t seed = 1;
  int maxDropsOfTheSameBytes = -1;  // -1: no cap
};

class LossyRelay {
 public:
  LossyRelay(RelaySettings settings, SessionAddress host);
  ~LossyRelay();
  LossyRelay(const LossyRelay&) = delete;
  LossyRelay& operator=(const LossyRelay&) = delete;

  // A link with its two sockets on 127.0.0.<clientFacing> and 127.0.0.<hostFacing>; its index.
  int addLink(uint8_t clientFacing, uint8_t hostFacing);
  SessionAddress clientFacing(int link) const;
  SessionAddress hostFacing(int link) const;

  // Takes in what arrived and sends what is due, at `now` seconds (any steady clock).
  void poll(double now);
  // Closes the sockets (a forked child does this on its copy).
  void close();

  int64_t forwarded() const { return forwarded_; }
  int64_t dropped() const { return dropped_; }

 private:
  struct Link {
    platform::UdpSocket clientSide;
    platform::UdpSocket hostSide;
    SessionAddress clientSideAddress;
    SessionAddress hostSideAddress;
    SessionAddress client;  // learned
  };
  struct InFlight {
    double due;
    int link;
    bool toHost;
    std::vector<uint8_t> bytes;
  };
  void take(int link, bool fromClient, double now);
  // True when this datagram is to be dropped: by chance, unless its bytes were dropped often enough.
  bool drop(int link, bool fromClient, const uint8_t* bytes, int32_t size, double chance);

  RelaySettings settings_;
  SessionAddress host_;
  std::vector<Link> links_;
  std::vector<InFlight> inFlight_;
  std::mt19937 random_;
  std::unordered_map<std::string, int> dropsOfTheSameBytes_;  // link, way and bytes: times dropped
  int64_t forwarded_ = 0;
  int64_t dropped_ = 0;
};
