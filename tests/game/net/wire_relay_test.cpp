// Events and chat through a lossy relay (20 % loss each way, 50-150 ms latency, so reordering): a host
// in this process and two clients in forked processes, each with its own session socket and event
// queue, running race frames on the real clock. 200 events posted by one client must be performed by
// every program exactly once and in the same sequence order, all acknowledged, and every chat line must
// arrive once at every other program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/net/event_wire.h"
#include "game/net/race_wire_hooks.h"
#include "game/net/reliable_delivery.h"
#include "game/net/rider_state_wire.h"
#include "game/net/session_entry.h"
#include "game/net/session_open.h"
#include "game/net/session_players.h"
#include "game/net/session_race_link.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/chat_wire.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/message_lines.h"
#include "game/race/race_hooks.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/settings/startup_flags.h"
#include "game/world/collision_hooks.h"
#include "game/shell/frame_clock.h"
#include "platform/clock.h"
#include "tests/game/net/lossy_relay.h"
#include "tests/game/net/session_harness.h"

namespace {

constexpr int kEvents = 200;
constexpr int kClients = 2;
constexpr double kFrame = 1.0 / 30.0;
// Guards against a hang only: the run ends when every event is acknowledged and every line arrived
// (about 15 s on an idle machine). A client's guard outlasts the host's so that it is still there
// when the host tells it to stop.
constexpr double kHostGuard = 300.0;
constexpr double kClientGuard = kHostGuard + 120.0;
constexpr double kReportGuard = 90.0;

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One program of the session: its slot and what it saw.
struct Program {
  int slot = 0;
  GameObject racer;
  std::vector<std::string> chat;
  int chatSent = 0;
  int eventsPosted = 0;
  int frames = 0;
};

void openProgram(Program& p, uint32_t ip, uint16_t port, const SessionAddress& hostAddress,
                 const std::vector<SessionAddress>& clientAddresses) {
  gIsSessionHost = p.slot == 0 ? 1 : 0;
  gOwnSessionSlot = static_cast<int16_t>(p.slot);
  gHostSessionSlot = 0;
  gSessionBindAddress = ip;
  gSessionPort = port;
  ResetSessionPlayerTable();
  ClearOutgoingQueues();
  ASSERT_TRUE(OpenSessionSocket());
  for (int s = 0; s <= kClients; ++s) {
    gSessionPlayers[s].connected = 1;
    gSessionSlotMap[s] = static_cast<uint8_t>(s);
    std::snprintf(gSessionPlayers[s].name, sizeof gSessionPlayers[s].name, "Rider%d", s);
  }
  if (p.slot == 0) {
    gPeerBlocks[0].address = hostAddress;
    for (int s = 1; s <= kClients; ++s) gPeerBlocks[s].address = clientAddresses[static_cast<size_t>(s - 1)];
  } else {
    gPeerBlocks[0].address = hostAddress;
  }
  gSessionState = kStateRacing;
  initGameEventPools();
  resetGameEvents();
  installSessionRaceHooks();
  ResetRaceWire();
  gNetworkGame = 1;
  gRace = RaceContext{};
  gSendInterval = 0.125f;
  p.racer.slot = static_cast<uint8_t>(p.slot);
  p.racer.kind = kRacerLocal;
  gLocalPlayer = &p.racer;
  gPlayerList = &p.racer;
  gReceivedChat = ReceivedChat{};
  platform::setManualClock(false);
  startTimer();
}

void closeProgram() {
  CloseSessionSocket();
  ClearReliableTable();
  ResetSessionPlayerTable();
  resetGameEvents();
  ResetRaceWire();
  gRaceHooks = RaceHooks{};
  gNetworkGame = 0;
  gLocalPlayer = nullptr;
  gPlayerList = nullptr;
  gIsSessionHost = 0;
  gOwnSessionSlot = -1;
  gSessionState = kStateIdle;
  gSessionBindAddress = platform::kUdpAnyAddress;
  gSessionPort = kSessionPort;
  gReceivedChat = ReceivedChat{};
}

// Two chat lines per program early on; the event sender posts its events.
void frame(Program& p, bool postsEvents, double sinceStart) {
  gFrameTime = elapsedSeconds();
  NetworkFramePoll();
  if (p.slot == 0) {
    resendGameEvents();
  } else {
    PerformReceivedEventsInOrder();
  }
  if (p.chatSent < 2 && sinceStart > 0.3 + 0.4 * p.chatSent) {
    const std::string line = "line " + std::to_string(p.chatSent) + " of " + std::to_string(p.slot);
    SendChatText(line.c_str());
    ++p.chatSent;
  }
  // One event every other frame: well within what the bundles carry (five short events at least every
  // fourth frame). A client holds at most kPendingToHostEvents events from its oldest unconfirmed one on
  // (later ones keep their places until it is confirmed) and drops what comes beyond; the clients start
  // before the host, whose start can take seconds on a loaded machine, an event can stay unconfirmed
  // for seconds when its copies or their confirmations are lost, and frames that catch up after a stall
  // would post a burst, so the sender stays within half of that.
  if (postsEvents && p.eventsPosted < kEvents && (p.frames++ % 2) == 0 &&
      gToHostDelivery.count < kPendingToHostEvents / 2) {
    const int n = p.eventsPosted++;
    postGameEvent(n % 2 == 0 ? 3 : 9, n, p.slot, 1, nullptr, 0.0f);
  }
  SendOwnRiderState();
  for (int i = 0; i < gReceivedChat.count; ++i) {
    p.chat.push_back(std::string(gReceivedChat.lines[i].senderName) + ": " + gReceivedChat.lines[i].text);
  }
  gReceivedChat.count = 0;
}

// The reasons of the performed events in sequence order; "gap" when a number is missing.
std::string performedOrder() {
  std::vector<const GameEvent*> events;
  for (GameEventNode* n = gGameEventQueue.performed.head; n != nullptr; n = n->next) events.push_back(n->event);
  std::reverse(events.begin(), events.end());
  std::ostringstream out;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i]->sequence != static_cast<int32_t>(i)) return "gap at " + std::to_string(i);
    out << static_cast<int>(events[i]->reason) << ',';
  }
  return out.str();
}

std::string summary(Program& p) {
  std::sort(p.chat.begin(), p.chat.end());
  std::ostringstream out;
  out << gGameEventQueue.nextSequence << '\n' << performedOrder() << '\n';
  for (const std::string& line : p.chat) out << line << '|';
  out << '\n' << unconfirmedToHostEvents() << '\n';
  return out.str();
}

void sleepUntil(double t) {
  const double wait = t - now();
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

// A client: race frames until the host says stop (a byte on `stop`); its summary goes to `result`.
[[noreturn]] void runClient(int slot, uint32_t ip, uint16_t port, const SessionAddress& host, int stop, int result) {
  Program p;
  p.slot = slot;
  openProgram(p, ip, port, host, {});
  // After the host's stop the client goes on until its own events are confirmed; the host has them
  // all by then, so only its acknowledgements can still be on their way.
  const double start = now();
  double stopAt = -1.0;
  for (double next = start; now() - start < kClientGuard; next += kFrame) {
    sleepUntil(next);
    frame(p, slot == 1, now() - start);
    char c;
    if (stopAt < 0.0 && read(stop, &c, 1) == 1) stopAt = now();
    if (stopAt >= 0.0 && (unconfirmedToHostEvents() == 0 || now() - stopAt > kReportGuard / 2)) break;
  }
  const std::string s = summary(p);
  const ssize_t written = write(result, s.data(), s.size());
  CloseSessionSocket();
  _exit(written == static_cast<ssize_t>(s.size()) ? 0 : 3);
}

std::string readAll(int fd) {
  std::string s;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    s.append(buffer, static_cast<size_t>(n));
  }
  return s;
}

bool hostDone() {
  if (gGameEventQueue.nextSequence < kEvents) return false;
  for (const ResendList& r : gGameEventQueue.resend) {
    if (r.count != 0) return false;
  }
  for (const ReliableEntry& e : gReliableEntries) {
    if (e.inUse != 0) return false;
  }
  return true;
}

TEST(WireRelay, EventsAndChatArriveOnceAndInOrderThroughALossyRelay) {
  // A child that ended early must not take this process down with a broken pipe.
  const auto previousPipeHandler = signal(SIGPIPE, SIG_IGN);
  const uint16_t hostPort = freeLoopbackPort();
  const SessionAddress host{kAddressFamilyIPv4, hostPort, kLoopback};
  // A chat line goes five times; at most three copies of the same bytes are lost, so every line arrives
  // (by chance alone all five are lost once in about 3,000 deliveries, and this case has a dozen).
  LossyRelay relay(RelaySettings{0.2, 0.05, 0.15, 41, 3}, host);
  std::vector<SessionAddress> asSeenByHost;
  std::vector<SessionAddress> asSeenByClient;
  for (int i = 0; i < kClients; ++i) {
    const int link = relay.addLink(static_cast<uint8_t>(30 + i), static_cast<uint8_t>(40 + i));
    asSeenByClient.push_back(relay.clientFacing(link));
    asSeenByHost.push_back(relay.hostFacing(link));
  }
  struct Child {
    pid_t pid;
    int stop;
    int result;
  };
  std::vector<Child> children;
  for (int i = 0; i < kClients; ++i) {
    int stopPipe[2];
    int resultPipe[2];
    ASSERT_EQ(pipe(stopPipe), 0);
    ASSERT_EQ(pipe(resultPipe), 0);
    const uint32_t ip = kLoopback + 20 + static_cast<uint32_t>(i);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      relay.close();
      close(stopPipe[1]);
      close(resultPipe[0]);
      fcntl(stopPipe[0], F_SETFL, O_NONBLOCK);
      runClient(1 + i, ip, 0, asSeenByClient[static_cast<size_t>(i)], stopPipe[0], resultPipe[1]);
    }
    close(stopPipe[0]);
    close(resultPipe[1]);
    children.push_back(Child{pid, stopPipe[1], resultPipe[0]});
  }

  Program p;
  p.slot = 0;
  openProgram(p, kLoopback, hostPort, host, asSeenByHost);
  const double start = now();
  double doneAt = -1.0;
  for (double next = start; now() - start < kHostGuard; next += kFrame) {
    while (now() < next) {
      relay.poll(now());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    relay.poll(now());
    frame(p, false, now() - start);
    if (doneAt < 0.0 && hostDone() && p.chat.size() == 4) doneAt = now();
    if (doneAt >= 0.0 && now() - doneAt > 1.0) break;
  }
  EXPECT_GE(doneAt, 0.0) << "waited " << kHostGuard << " s in vain for the host to have all " << kEvents
                         << " events acknowledged (it had " << gGameEventQueue.nextSequence
                         << ") and all 4 chat lines (it had " << p.chat.size() << ")";
  // Stop the clients; keep the host's frames and the relay going while they finish.
  for (Child& c : children) {
    const char stop = 's';
    EXPECT_EQ(write(c.stop, &stop, 1), 1);
  }
  std::vector<std::string> summaries(children.size());
  std::vector<bool> reported(children.size(), false);
  const double stoppedAt = now();
  for (double next = stoppedAt; now() - stoppedAt < kReportGuard; next += kFrame) {
    while (now() < next) {
      relay.poll(now());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    frame(p, false, now() - start);
    bool all = true;
    for (size_t i = 0; i < children.size(); ++i) {
      pollfd fd{children[i].result, POLLIN, 0};
      if (!reported[i] && poll(&fd, 1, 0) > 0) {
        summaries[i] = readAll(children[i].result);
        reported[i] = true;
      }
      all = all && reported[i];
    }
    if (all) break;
  }
  for (size_t i = 0; i < children.size(); ++i) {
    EXPECT_TRUE(reported[i]) << "waited " << kReportGuard << " s in vain for client " << i + 1 << "'s report";
  }
  // A client that reported exits right after; one that did not is stopped.
  for (size_t i = 0; i < children.size(); ++i) {
    Child& c = children[i];
    int status = 0;
    if (!reported[i]) kill(c.pid, SIGKILL);
    waitpid(c.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "client " << i + 1;
    close(c.stop);
    close(c.result);
  }
  const std::string hostSummary = summary(p);
  const bool allAcknowledged = hostDone();
  closeProgram();
  platform::setManualClock(false);

  signal(SIGPIPE, previousPipeHandler);
  EXPECT_TRUE(allAcknowledged);
  EXPECT_GT(relay.dropped(), 0);
  // Every reason 0-199 once, in the host's sequence order, the same order everywhere.
  std::istringstream h(hostSummary);
  std::string hostCount, hostOrder, hostChat;
  std::getline(h, hostCount);
  std::getline(h, hostOrder);
  std::getline(h, hostChat);
  EXPECT_EQ(hostCount, std::to_string(kEvents));
  std::vector<int> reasons;
  {
    std::istringstream r(hostOrder);
    std::string item;
    while (std::getline(r, item, ',')) reasons.push_back(std::stoi(item));
  }
  std::vector<int> sorted = reasons;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> expected(kEvents);
  for (int i = 0; i < kEvents; ++i) expected[static_cast<size_t>(i)] = i;
  EXPECT_EQ(sorted, expected);
  EXPECT_EQ(hostChat, "Rider1: line 0 of 1|Rider1: line 1 of 1|Rider2: line 0 of 2|Rider2: line 1 of 2|");
  const char* const expectedChat[kClients] = {
      "Rider0: line 0 of 0|Rider0: line 1 of 0|Rider2: line 0 of 2|Rider2: line 1 of 2|",
      "Rider0: line 0 of 0|Rider0: line 1 of 0|Rider1: line 0 of 1|Rider1: line 1 of 1|"};
  ASSERT_EQ(summaries.size(), static_cast<size_t>(kClients));
  for (int i = 0; i < kClients; ++i) {
    std::istringstream c(summaries[static_cast<size_t>(i)]);
    std::string count, order, chat, pending;
    std::getline(c, count);
    std::getline(c, order);
    std::getline(c, chat);
    std::getline(c, pending);
    EXPECT_EQ(count, std::to_string(kEvents)) << "client " << i + 1;
    EXPECT_EQ(order, hostOrder) << "client " << i + 1;
    EXPECT_EQ(chat, expectedChat[i]) << "client " << i + 1;
    EXPECT_EQ(pending, "0") << "client " << i + 1;
  }
}

}  // namespace
