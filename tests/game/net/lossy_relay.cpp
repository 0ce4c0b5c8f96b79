/*
 * Carries datagrams between clients and a host through paired sockets, losing some and holding the
 * rest until a drawn due time. A poll first drains both sockets of the links into one shared
 * in-flight list, then sorts that list and sends its due part, so time moves only with the value
 * the caller passes in. One generator serves the links in index order, client side first, which
 * makes the draws depend on arrival order as well as on the seed.
 */
#include "tests/game/net/lossy_relay.h"

#include <algorithm>
#include <iterator>

namespace {

// Port 0 lets the system choose a free port, so the address is read back after binding. The last
// byte selects the loopback host: 2 gives 127.0.0.2. Non-blocking mode is what lets the receive
// loop in take() end.
SessionAddress bound(platform::UdpSocket* s, uint8_t lastByte) {
  const uint32_t ip = 0x7F000000u | lastByte;
  platform::udpCreate(s);
  platform::udpBind(s, {ip, 0});
  platform::udpSetNonBlocking(s);
  return SessionAddress{kAddressFamilyIPv4, platform::udpLocalEndpoint(s).port, ip};
}

}  // namespace

LossyRelay::LossyRelay(RelaySettings settings, SessionAddress host)
    : settings_(settings), host_(host), random_(settings.seed) {}

LossyRelay::~LossyRelay() { close(); }

int LossyRelay::addLink(uint8_t clientFacing, uint8_t hostFacing) {
  links_.emplace_back();
  Link& l = links_.back();
  l.clientSideAddress = bound(&l.clientSide, clientFacing);
  l.hostSideAddress = bound(&l.hostSide, hostFacing);
  return static_cast<int>(links_.size()) - 1;
}

SessionAddress LossyRelay::clientFacing(int link) const { return links_[static_cast<size_t>(link)].clientSideAddress; }
SessionAddress LossyRelay::hostFacing(int link) const { return links_[static_cast<size_t>(link)].hostSideAddress; }

void LossyRelay::take(int link, bool fromClient, double now) {
  Link& l = links_[static_cast<size_t>(link)];
  platform::UdpSocket& s = fromClient ? l.clientSide : l.hostSide;
  std::vector<uint8_t> buffer(8192);
  for (;;) {
    platform::UdpEndpoint from;
    const int32_t n = platform::udpReceiveFrom(&s, buffer.data(), buffer.size(), &from);
    if (n < 0) break;
    if (fromClient) {
      // The address is taken again from each client datagram, so replies follow the latest sender.
      l.client = SessionAddress{kAddressFamilyIPv4, from.port, from.ip};
    } else if (from.ip != host_.ip || from.port != host_.port) {
      continue;  // only the host speaks to the host-facing side
    }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double chance = unit(random_);
    // Both numbers are drawn before the drop decision, so a lost datagram uses up as many draws as
    // a forwarded one. With limits 0.05 and 0.15, a draw of 0.5 gives 0.10 s.
    const double latency = settings_.minLatency + (settings_.maxLatency - settings_.minLatency) * unit(random_);
    if (drop(link, fromClient, buffer.data(), n, chance)) {
      ++dropped_;
      continue;
    }
    inFlight_.push_back(InFlight{now + latency, link, fromClient, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n)});
  }
  platform::udpClearError(&s);
}

bool LossyRelay::drop(int link, bool fromClient, const uint8_t* bytes, int32_t size, double chance) {
  // The chance lies in [0, 1), so a loss of 0 drops nothing and a loss of 1 selects everything.
  if (!(chance < settings_.loss)) return false;
  if (settings_.maxDropsOfTheSameBytes < 0) return true;
  std::string key(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
  key.push_back(static_cast<char>(link));
  // The same bytes sent both ways on a link have separate counts. With a cap of 1, the first
  // selected copy is dropped and later copies pass.
  key.push_back(fromClient ? 'c' : 'h');
  int& drops = dropsOfTheSameBytes_[key];
  if (drops >= settings_.maxDropsOfTheSameBytes) return false;
  ++drops;
  return true;
}

void LossyRelay::poll(double now) {
  for (int i = 0; i < static_cast<int>(links_.size()); ++i) {
    take(i, true, now);
    take(i, false, now);
  }
  // Due datagrams leave in the order of their due times.
  std::stable_sort(inFlight_.begin(), inFlight_.end(), [](const InFlight& a, const InFlight& b) { return a.due < b.due; });
  // What is due for a client that has not spoken yet waits for its address, as the path to a client
  // that exists would have carried it.
  std::vector<InFlight> waiting;
  size_t sent = 0;
  for (; sent < inFlight_.size() && inFlight_[sent].due <= now; ++sent) {
    InFlight& f = inFlight_[sent];
    Link& l = links_[static_cast<size_t>(f.link)];
    if (f.toHost) {
      platform::udpSendTo(&l.hostSide, f.bytes.data(), f.bytes.size(), {host_.ip, host_.port});
    } else if (l.client.family == kAddressFamilyIPv4) {
      platform::udpSendTo(&l.clientSide, f.bytes.data(), f.bytes.size(), {l.client.ip, l.client.port});
    } else {
      // The entry is moved out of the part erased below; it is not counted as forwarded until it
      // is really sent.
      waiting.push_back(std::move(f));
      continue;
    }
    ++forwarded_;
  }
  inFlight_.erase(inFlight_.begin(), inFlight_.begin() + static_cast<std::ptrdiff_t>(sent));
  // Waiting entries go back in front in their sorted order; they were already due, so they precede
  // what remains.
  inFlight_.insert(inFlight_.begin(), std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
}

void LossyRelay::close() {
  for (Link& l : links_) {
    // The open check lets the destructor run after an explicit close().
    if (platform::udpIsOpen(&l.clientSide)) platform::udpClose(&l.clientSide);
    if (platform::udpIsOpen(&l.hostSide)) platform::udpClose(&l.hostSide);
  }
}
