/*
 * Runs a small UDP request and reply loop: a thread polls the main socket, records each datagram,
 * picks the action by its first byte and passes the answer to one function that applies the
 * current mode. Registrations and state reports are kept as raw messages under the same key and
 * are joined when a list is asked for. One mutex guards this shared state, and both the thread and
 * the test's calls take it. Numbers of 16 and 32 bits travel high byte first.
 */
#include "tests/game/support/fake_master_server.h"

#include <chrono>
#include <cstring>

namespace {

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, static_cast<uint16_t>(v >> 16));
  put16(p + 2, static_cast<uint16_t>(v));
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Fills a fixed field of 17 bytes. Shorter text is padded with zeros; text of 17 bytes or more
// fills the field with no terminator, which is why getText stops at 17 as well.
void putText(uint8_t* field, const std::string& text) {
  std::memset(field, 0, 17);
  std::memcpy(field, text.data(), text.size() < 17 ? text.size() : 17);
}
std::string getText(const uint8_t* field) {
  size_t n = 0;
  while (n < 17 && field[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(field), n);
}

// The length counts the whole message, including the type byte and the length itself, so it must
// be at least 3. For example, header(141, 6) gives 8D 00 06 00 00 00.
std::vector<uint8_t> header(uint8_t type, uint16_t length) {
  std::vector<uint8_t> m(length, 0);
  m[0] = type;
  put16(m.data() + 1, length);
  return m;
}

bool bindSocket(platform::UdpSocket* s, uint32_t ip, uint16_t port) {
  return platform::udpCreate(s) && platform::udpBind(s, platform::UdpEndpoint{ip, port}) &&
         platform::udpSetNonBlocking(s);
}

}  // namespace

FakeMasterServer::FakeMasterServer(uint32_t ip, uint16_t port) {
  if (!bindSocket(&socket_, ip, port)) {
    // On failure the thread is not started and the socket is left closed, so ok() tells the test.
    platform::udpClose(&socket_);
    return;
  }
  // Read back from the socket because port 0 lets the system choose the port.
  endpoint_ = platform::udpLocalEndpoint(&socket_);
  endpoint_.ip = ip;
  bindSocket(&otherPort_, ip, 0);
  // Takes the same port on the next address, so its replies differ from the main socket's in the
  // address alone.
  bindSocket(&otherAddress_, ip + 1, endpoint_.port);
  thread_ = std::thread([this] { run(); });
}

FakeMasterServer::~FakeMasterServer() {
  // The thread must have ended before the sockets it uses are closed.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  platform::udpClose(&socket_);
  platform::udpClose(&otherPort_);
  platform::udpClose(&otherAddress_);
}

void FakeMasterServer::run() {
  std::vector<uint8_t> buffer(2048);
  while (!stop_) {
    platform::UdpEndpoint from;
    const int32_t n = platform::udpReceiveFrom(&socket_, buffer.data(), buffer.size(), &from);
    // The socket does not block, so an idle moment also lands here; the short sleep keeps the loop
    // from spinning and lets it see the stop flag.
    if (n < 0) {
      platform::udpClearError(&socket_);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    handle(std::vector<uint8_t>(buffer.begin(), buffer.begin() + n), from);
  }
}

void FakeMasterServer::reply(std::vector<uint8_t> bytes, platform::UdpEndpoint to) {
  // Called with the mutex held.
  switch (mode_) {
    case Mode::Answer: platform::udpSendTo(&socket_, bytes.data(), bytes.size(), to); break;
    case Mode::Silent: break;
    case Mode::Hold: held_.emplace_back(std::move(bytes), to); break;
    case Mode::FromOtherPort: platform::udpSendTo(&otherPort_, bytes.data(), bytes.size(), to); break;
    case Mode::FromOtherAddress: platform::udpSendTo(&otherAddress_, bytes.data(), bytes.size(), to); break;
  }
}

void FakeMasterServer::handle(const std::vector<uint8_t>& bytes, platform::UdpEndpoint from) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Recorded before the checks, so short and unknown datagrams show up too. The lock is held until
  // handling ends, so a test that sees a registration datagram also finds its effect in the maps.
  received_.push_back(FakeMasterDatagram{bytes, from});
  if (bytes.size() < 3) return;
  switch (bytes[0]) {
    case 13:
      if (bytes.size() != 71) return;
      // The key uses the port written in the message, not the UDP source port. Registering again
      // under the same key replaces the earlier message.
      registrations_[Key{from.ip, get16(bytes.data() + 6)}] = bytes;
      reply(header(141, 6), from);
      break;
    case 5:
      if (bytes.size() != 5) return;
      // The last state report stays, so a host that registers again is listed with it until it
      // sends another. An unknown key is acknowledged as well.
      registrations_.erase(Key{from.ip, get16(bytes.data() + 3)});
      reply(header(133, 3), from);
      break;
    case 14:
      if (bytes.size() < 9) return;
      states_[Key{from.ip, get16(bytes.data() + 7)}] = bytes;
      reply(header(142, 3), from);
      break;
    case 15: {
      std::vector<FakeMasterEntry> all;
      // The map orders hosts by address and then port, not by arrival.
      for (const auto& [key, m] : registrations_) {
        FakeMasterEntry e;
        e.ip = key.first;
        e.port = key.second;
        e.name = getText(m.data() + 8);
        e.timeLeft = get16(m.data() + 4);
        e.maxPlayers = m[3];
        e.players = m[46];
        e.teamMode = m[43];
        e.style = m[45];
        e.flags = m[53];
        e.venue = getText(m.data() + 54);
        const auto state = states_.find(key);
        // A host without a report, or with one of fewer than 16 bytes, is listed with state 5, the
        // default of FakeMasterEntry.
        e.state = state != states_.end() && state->second.size() > 15 ? state->second[15] : 5;
        all.push_back(e);
      }
      all.insert(all.end(), extra_.begin(), extra_.end());
      // Twelve entries go out as parts of 5, 5 and 2. An empty list sends no reply at all.
      for (size_t at = 0; at < all.size(); at += 5) {
        const size_t end = at + 5 < all.size() ? at + 5 : all.size();
        reply(listPart(std::vector<FakeMasterEntry>(all.begin() + at, all.begin() + end)), from);
      }
      break;
    }
    default: break;
  }
}

// Five entries of 71 bytes after the 8 leading bytes end at 363, within the 366 allocated;
// unwritten bytes stay zero. A countByte of 0 or more replaces the real count, so a part can claim
// more entries than it carries.
std::vector<uint8_t> FakeMasterServer::listPart(const std::vector<FakeMasterEntry>& entries, int countByte) {
  std::vector<uint8_t> m = header(143, 366);
  m[7] = static_cast<uint8_t>(countByte >= 0 ? countByte : static_cast<int>(entries.size()));
  for (size_t i = 0; i < entries.size() && i < 5; ++i) {
    const FakeMasterEntry& e = entries[i];
    uint8_t* p = m.data() + 8 + i * 71;
    put32(p, e.ip);
    put16(p + 4, e.port);
    putText(p + 6, e.name);
    put16(p + 38, e.timeLeft);
    p[40] = e.maxPlayers;
    p[41] = e.players;
    p[42] = e.teamMode;
    p[44] = e.style;
    p[45] = e.state;
    p[53] = e.flags;
    putText(p + 54, e.venue);
  }
  return m;
}

void FakeMasterServer::setMode(Mode mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  mode_ = mode;
}

void FakeMasterServer::releaseHeld() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Sending and the switch back to Answer happen under one lock, so no new reply can be held or
  // sent in between.
  for (auto& [bytes, to] : held_) platform::udpSendTo(&socket_, bytes.data(), bytes.size(), to);
  held_.clear();
  mode_ = Mode::Answer;
}

void FakeMasterServer::addListEntry(const FakeMasterEntry& entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  extra_.push_back(entry);
}

void FakeMasterServer::clearListEntries() {
  std::lock_guard<std::mutex> lock(mutex_);
  extra_.clear();
}

void FakeMasterServer::sendRaw(const std::vector<uint8_t>& bytes, platform::UdpEndpoint to, bool fromOtherPort) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The mode is not consulted, so this sends even while replies are silent or held.
  platform::udpSendTo(fromOtherPort ? &otherPort_ : &socket_, bytes.data(), bytes.size(), to);
}

std::vector<FakeMasterDatagram> FakeMasterServer::received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<FakeMasterDatagram> FakeMasterServer::receivedOfType(uint8_t type) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<FakeMasterDatagram> out;
  for (const FakeMasterDatagram& d : received_) {
    if (!d.bytes.empty() && d.bytes[0] == type) out.push_back(d);
  }
  return out;
}

// Counts from the server's construction, not from this call: to wait for a second datagram of a
// type, pass 2.
bool FakeMasterServer::waitForType(uint8_t type, size_t count, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (receivedOfType(type).size() < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<uint8_t> FakeMasterServer::registration(uint32_t ip, uint16_t sessionPort) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = registrations_.find(Key{ip, sessionPort});
  return it != registrations_.end() ? it->second : std::vector<uint8_t>{};
}

size_t FakeMasterServer::registrationCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return registrations_.size();
}
