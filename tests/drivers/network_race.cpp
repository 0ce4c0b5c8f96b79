// The session driver's network race: the whole program (runProgram with "/reload", headless) on a
// scratch copy of the sample game root, with the main loop's pass hook playing the lobby: the host
// opens a session and, once its clients are in, sets up a one-lap race on the sample venue through the
// real race set-up (InitNewGame for a network game, with its start handshake); a client finds the host
// by its LAN query, joins and sets the race up when the host's race set-up arrives. From then on the
// main loop runs the race step (runGameFrame); the pass hook paces the passes to 1/30 s of the real
// clock and drives the local racer with the test autopilot's keys. No menus are used.
//
// It prints (seconds since the program's clock started, then):
//   timer <seconds>              the monotonic time at which the race set-up started the game's timer
//   offset <s> trip <s>          a client's clock offset and average round trip after its handshake
//   start <seconds>              the race start (race clock 0) as a monotonic time
//   own <ms> x y z yaw pitch roll      the host's own racer when it sent a rider state of that stamp
//   history <ms> x y z yaw pitch roll  a client's newest history entry of the host's racer, when it changed
//   event <kind> <source> <target> <value1> <value2>   every performed game event, in order
//   finish <slot> ...            the finishing order at the race's end
//   traffic <seconds> sent <bytes> <datagrams> received <bytes> unbundled <bytes> <datagrams> <bytes received>
//                                what went out and came in while the race clock ran, each datagram with
//                                the traffic counter's 32-byte allowance, beside the same messages sent
//                                one datagram each (a bundle's inner messages taken apart)
//   race over / quit             the race's end, the driver's end
//   login <result>               an Internet race: the login at the program's own fake online service
//   online <path>                an Internet race: every request that service took
//   scoreboard <line>            an Internet race: the scoreboard's lines at the end (trailing blanks off)
// Exit codes: 0 done, 2 no race (refused, not found or the set-up failed), 3 no race end in time.
#include "tests/drivers/network_race.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/game_clock.h"
#include "game/app/main_loop.h"
#include "game/app/os_tick.h"
#include "game/app/winmain.h"
#include "game/frontend/option_rows.h"
#include "game/net/clock_sync_state.h"
#include "game/net/join_exchanges.h"
#include "game/net/session_entry.h"
#include "game/net/join_state.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_messages.h"
#include "game/net/lobby_kind.h"
#include "game/net/online_login_requests.h"
#include "game/net/scoreboard.h"
#include "game/net/session_open.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/rider_state_wire.h"
#include "game/net/session_state.h"
#include "game/net/time_stamp.h"
#include "game/net/traffic_stats.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_hooks.h"
#include "game/race/race_start.h"
#include "game/race/team_setup.h"
#include "game/race/race_state.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/racer/rider_state_history.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/physical_object.h"
#include "game/sim/sim_hooks.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "game/world/venue_info.h"
#include "platform/clock.h"
#include "platform/input_testing.h"
#include "platform/paths.h"
#include "platform/udp.h"
#include "tests/game/support/fake_online_service.h"
#include "tests/game/support/race_autopilot.h"

namespace {

constexpr double kPass = 1.0 / 30.0;
constexpr const char* kVenue = "Bear Junction";
constexpr int kRestartKey = 19;  // the restart action's default key (R)

enum class Phase { Open, Browsing, Joining, ChatRoom, SetUpDue, Racing, After };

struct Driver {
  NetworkRaceOptions o;
  Phase phase = Phase::Open;
  double phaseTime = 0.0;
  double nextPass = 0.0;
  double nextRequest = 0.0;
  double setupSeen = -1.0;
  int exitCode = 2;
  int32_t performedSeen = 0;
  std::vector<std::string> finishOrder;
  race_testing::RaceAutopilot* autopilot = nullptr;
  float lastHistoryStamp = -1.0f;
  bool finishSaid = false;
  // The autopilot's way out of a dead end.
  float stuckX = 0.0f, stuckY = 0.0f, stuckSince = 0.0f;
  bool restartHeld = false;
  int64_t ownStampSent = -1;
  // The race's traffic while its clock runs.
  bool counting = false;
  double countStart = 0.0, countEnd = 0.0;
  uint32_t lastReceivedTotal = 0;
  double receivedBytes = 0.0;
  double sentBytes = 0.0, sentDatagrams = 0.0;
  double unbundledBytes = 0.0, unbundledDatagrams = 0.0, unbundledReceived = 0.0;
  // An Internet race's host: the online service it reaches.
  std::unique_ptr<testing_online::FakeOnlineService> service;
} gDriver;

double steadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double now() { return platform::clockSeconds(); }

void say(const char* format, ...) {
  std::printf("%7.3f ", now());
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
  std::fflush(stdout);
}

constexpr double kDatagramAllowance = 32.0;

void countSent(const uint8_t* m, uint16_t length, const SessionAddress&) {
  Driver& d = gDriver;
  if (!d.counting) return;
  d.sentBytes += length + kDatagramAllowance;
  d.sentDatagrams += 1.0;
  if (m[kFrameType] != kMsgBundle) {
    d.unbundledBytes += length + kDatagramAllowance;
    d.unbundledDatagrams += 1.0;
    return;
  }
  size_t offset = kBundleHeaderSize;
  for (uint8_t i = 0; i < m[kFrameSender] && offset + kFrameHeaderSize <= length; ++i) {
    const uint16_t inner = frameLength(m + offset);
    if (inner < kFrameHeaderSize) break;
    d.unbundledBytes += inner + kDatagramAllowance;
    d.unbundledDatagrams += 1.0;
    offset += inner;
  }
}

// The stamp of a rider state of this program's own slot among a sent datagram's messages, or -1.
int64_t ownStateStamp(const uint8_t* m, uint16_t length) {
  auto stampOf = [](const uint8_t* inner) -> int64_t {
    if (inner[kFrameType] != kMsgRiderState || inner[kFrameSender] != static_cast<uint8_t>(gOwnSessionSlot)) return -1;
    return readLe32(inner + kRiderStateStampOffset);
  };
  if (m[kFrameType] != kMsgBundle) return length >= kRiderStateMessageSize ? stampOf(m) : -1;
  size_t offset = kBundleHeaderSize;
  for (uint8_t i = 0; i < m[kFrameSender] && offset + kFrameHeaderSize <= length; ++i) {
    const uint16_t inner = frameLength(m + offset);
    if (inner < kFrameHeaderSize || offset + inner > length) break;
    if (inner >= kRiderStateMessageSize && stampOf(m + offset) >= 0) return stampOf(m + offset);
    offset += inner;
  }
  return -1;
}

void noteSent(const uint8_t* m, uint16_t length, const SessionAddress& to) {
  const int64_t stamp = ownStateStamp(m, length);
  if (stamp >= 0) gDriver.ownStampSent = stamp;
  countSent(m, length, to);
}

// The host: its own racer's state at the stamp of each rider state it sent. A client: its newest
// history entry of the host's racer whenever a newer one arrived.
void printStates() {
  Driver& d = gDriver;
  if (gIsSessionHost != 0) {
    const GameObject* me = gLocalPlayer;
    if (d.ownStampSent < 0 || me == nullptr || me->body == nullptr) return;
    const auto* b = static_cast<const PhysicalObject*>(me->body);
    say("own %lld %.3f %.3f %.3f %.5f %.5f %.5f", static_cast<long long>(d.ownStampSent), b->position.x, b->position.y,
        b->position.z, b->yaw, b->pitch, b->roll);
    d.ownStampSent = -1;
    return;
  }
  const GameObject* hostRacer = gHostSessionSlot < 8 ? gRacersBySlot[gHostSessionSlot] : nullptr;
  if (hostRacer == nullptr) return;
  const RiderStateHistory& h = hostRacer->net.history;
  if (h.stamps[3] == d.lastHistoryStamp) return;
  d.lastHistoryStamp = h.stamps[3];
  uint8_t stamp[4];
  PackTimeStamp(h.stamps[3], stamp);
  say("history %u %.3f %.3f %.3f %.5f %.5f %.5f", readLe32(stamp), h.positions[3].x, h.positions[3].y,
      h.positions[3].z, h.angles[3].x, h.angles[3].y, h.angles[3].z);
}

void countHandled(const uint8_t*, uint16_t length, const SessionAddress&) {
  if (gDriver.counting) gDriver.unbundledReceived += length + kDatagramAllowance;
}

void countWhileRacing() {
  Driver& d = gDriver;
  const bool running = gRace.preStart == 0 && gRace.raceOver == 0 && gGameClock >= 0.0f;
  // The traffic counter's total restarts with its phases: what came in is summed pass by pass.
  const uint32_t total = gTrafficStats.receivedTotal;
  if (d.counting) d.receivedBytes += total >= d.lastReceivedTotal ? total - d.lastReceivedTotal : total;
  d.lastReceivedTotal = total;
  if (running && !d.counting) {
    d.counting = true;
    d.countStart = now();
  } else if (!running && d.counting) {
    d.counting = false;
    d.countEnd = now();
  }
}

void sayTraffic() {
  Driver& d = gDriver;
  if (d.counting) {
    d.counting = false;
    d.countEnd = now();
  }
  say("traffic %.3f sent %.0f %.0f received %.0f unbundled %.0f %.0f %.0f", d.countEnd - d.countStart, d.sentBytes,
      d.sentDatagrams, d.receivedBytes, d.unbundledBytes, d.unbundledDatagrams, d.unbundledReceived);
}

void setPhase(Phase p) {
  gDriver.phase = p;
  gDriver.phaseTime = now();
}

// The session race on the sample venue: one lap (or the option's laps), every racer for itself.
void setUpSessionRace() {
  RaceParams& p = gSessionRaceParams;
  std::snprintf(p.venue, sizeof p.venue, "%s", kVenue);
  const bool contest = gDriver.o.timeLimit > 0;
  p.raceStyle = contest ? 1 : 0;
  p.laps = static_cast<uint8_t>(gDriver.o.laps);
  p.timeLimit = contest ? gDriver.o.timeLimit : 600;
  p.finishTimeoutChoice = 0;  // the race is over at the first finish
  p.maxRacers = 8;
  p.isSet = 1;
  setLevelFolderPath(kVenue);
  int32_t id = -1;
  validateLevelArchive(kVenue, 0, &id, false);
  p.venueId = readVenueVersion(nullptr);
}

void collectEvents() {
  std::vector<const GameEvent*> fresh;
  for (GameEventNode* n = gGameEventQueue.performed.head; n != nullptr; n = n->next) {
    if (n->event->sequence < gDriver.performedSeen) break;
    fresh.push_back(n->event);
  }
  for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
    const GameEvent& e = **it;
    say("event %d %d %d %d %d", e.kind, e.source, e.target, e.value1, e.value2);
    gDriver.performedSeen = e.sequence + 1;
  }
}

void noteFinishOrder() {
  std::vector<std::pair<float, int>> finished;
  for (GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) {
    if (r->finished != 0) finished.emplace_back(r->lastGateTime, r->slot);
  }
  std::stable_sort(finished.begin(), finished.end());
  std::vector<std::string> order;
  for (const auto& f : finished) order.push_back(std::to_string(f.second));
  gDriver.finishOrder = order;
}

bool startRace() {
  gMenuActive = 0;
  const double before = now();
  if (!InitNewGame()) {
    say("the race set-up failed after %.3f s", now() - before);
    return false;
  }
  gScoreboardLinesChanged = 0;
  say("timer %.6f", steadyNow() - static_cast<double>(elapsedSeconds()));
  if (gIsSessionHost == 0) say("offset %.6f trip %.6f", gHostClockOffset, gAverageRoundTrip);
  setPhase(Phase::Racing);
  return true;
}

void openOrFind() {
  if (gDriver.o.host) {
    setupFreeForAll();
    setUpSessionRace();
    if (!StartHostSession("Race Host", gGameSettings.player_name)) {
      say("hosting failed");
      gQuitGame = 1;
      return;
    }
    say("hosting");
    setPhase(Phase::ChatRoom);
    return;
  }
  SetSessionState(kStateBrowsing);
  if (!gDriver.o.address.empty()) {
    // An Internet game's host answers no LAN query: the client joins it by its address.
    JoinTarget target;
    target.name = "by address";
    target.port = kSessionPort;
    if (!platform::udpParseAddress(gDriver.o.address.c_str(), &target.ip)) {
      say("no address %s", gDriver.o.address.c_str());
      gQuitGame = 1;
      return;
    }
    JoinServerSession(target);
    SetSessionState(kStateJoining);
    gDriver.nextRequest = now();
    setPhase(Phase::Joining);
    return;
  }
  RefreshLanServerList();
  gDriver.nextRequest = now() + 2.0;
  setPhase(Phase::Browsing);
}

void lobbyStep() {
  Driver& d = gDriver;
  NetworkFramePoll();
  switch (d.phase) {
    case Phase::Browsing:
      if (const LanServerNode* node = LanServerListHead()) {
        JoinServerSession(*node);
        SetSessionState(kStateJoining);
        d.nextRequest = now();
        setPhase(Phase::Joining);
      } else if (now() >= d.nextRequest) {
        RefreshLanServerList();
        d.nextRequest = now() + 2.0;
      }
      break;
    case Phase::Joining:
      if (gJoinAccepted != 0) {
        SetSessionState(kStateChatRoom);
        say("joined in slot %d", gOwnSessionSlot);
        setPhase(Phase::ChatRoom);
      } else if (gJoinRefused != 0 || gMatchInProgress != 0) {
        say("no race to join");
        gQuitGame = 1;
      } else if (now() >= d.nextRequest) {
        SendJoinRequest();
        d.nextRequest = now() + 1.0;
      }
      break;
    case Phase::ChatRoom:
      if (d.o.host) {
        int32_t players = 0;
        for (int32_t slot = 0; slot < kRacerSessionSlots; ++slot) players += gSessionPlayers[slot].connected;
        if (players >= 1 + d.o.clients) {
          say("players %d", players);
          if (!startRace()) gQuitGame = 1;
        }
      } else if (gRaceSetupReceived != 0) {
        d.setupSeen = now();
        setPhase(Phase::SetUpDue);
      }
      break;
    case Phase::SetUpDue:
      // The client's own clock starts later than the host's by the option's delay.
      if (now() >= d.setupSeen + d.o.startDelay && !startRace()) gQuitGame = 1;
      break;
    default:
      break;
  }
}

// The autopilot knows no way back from a sled stuck against an obstacle: after 2 s of the race clock
// within 60 units it taps the restart key, as a player would.
void unstick(const GameObject* me) {
  Driver& d = gDriver;
  if (d.restartHeld) {
    if (gGameClock - d.stuckSince < 0.5f && gGameClock >= d.stuckSince) return;  // held for a few frames
    platform::input_testing::pushKey(kRestartKey, false);
    d.restartHeld = false;
  }
  const auto* body = static_cast<const PhysicalObject*>(me->body);
  if (body == nullptr || gGameClock < 0.0f) return;
  const float dx = body->position.x - d.stuckX, dy = body->position.y - d.stuckY;
  if (dx * dx + dy * dy > 60.0f * 60.0f || gGameClock < d.stuckSince) {
    d.stuckX = body->position.x;
    d.stuckY = body->position.y;
    d.stuckSince = gGameClock;
  } else if (gGameClock - d.stuckSince > 2.0f) {
    say("stuck: restart");
    d.autopilot->release();  // the restart takes a sled that stands still
    platform::input_testing::pushKey(kRestartKey, true);
    d.restartHeld = true;
    d.stuckSince = gGameClock;
  }
}

void raceStep() {
  Driver& d = gDriver;
  collectEvents();
  if (gRaceRunning == 0) {
    say("race over");
    sayTraffic();
    std::string order;
    for (const std::string& s : d.finishOrder) order += " " + s;
    say("finish%s", order.c_str());
    d.autopilot->release();
    d.exitCode = 0;
    setPhase(Phase::After);
    return;
  }
  static float lastStart = -1.0f;
  if (gRace.preStart == 0 && gRace.raceStartTime != lastStart) {
    lastStart = gRace.raceStartTime;
    say("start %.6f", steadyNow() - static_cast<double>(elapsedSeconds()) + gRace.raceStartTime);
  }
  noteFinishOrder();
  countWhileRacing();
  if (gRace.preStart == 0) printStates();
  GameObject* me = gLocalPlayer;
  if (me != nullptr && me->finished != 0 && !d.finishSaid) {
    d.finishSaid = true;
    say("finished at race clock %.3f", gGameClock);
  }
  static double lastTrace = 0.0;
  if (me != nullptr && me->body != nullptr && now() - lastTrace > 1.0) {
    lastTrace = now();
    const auto* b = static_cast<const PhysicalObject*>(me->body);
    say("trace pass %u clock %.2f pos %.0f %.0f yaw %.2f gate %d lap %d err %.2f thr %d steer %d", gMainLoopPasses, gGameClock, b->position.x,
        b->position.y, b->yaw, me->nextGate, me->laps, d.autopilot->headingError(), d.autopilot->throttle(),
        d.autopilot->steering());
  }
  if (me == nullptr || me->finished != 0 || gRace.preStart != 0) {
    d.autopilot->release();
  } else {
    if (!d.restartHeld) d.autopilot->step(me);
    unstick(me);
  }
  // The main loop hands one window message a pass; the autopilot's keys are taken in at once, or a
  // slow pass rate lets them queue up behind the sled.
  for (int i = 0; i < 8 && qvu_OSTick(); ++i) {
  }
}

// The chat room's part after a race: each player's results at the time the race end scheduled them.
void sendScheduledResults() {
  for (int32_t slot = 0; slot < kSessionSlots; ++slot) {
    float& due = gSessionInfoSendTimes[slot];
    if (due > 1.0f && due <= gFrameTime) {
      SendRaceResults(slot);
      due = 0.0f;
    }
  }
}

void sayOnlineRace() {
  if (!gDriver.o.internet) return;
  if (gDriver.service != nullptr) {
    for (const testing_online::FakeRequest& r : gDriver.service->requests()) say("online %s", r.path.c_str());
  }
  for (const char* line : gScoreboardLines) {
    const std::string text = withoutTrailingBlanks(line);
    if (!text.empty()) say("scoreboard %s", text.c_str());
  }
}

// The online service: it logs every player in with every venue enabled, validates every racer, opens
// the race's session and answers the results with a rank text for each of the first three racers.
testing_online::FakeAnswer answerOnlineRequest(const testing_online::FakeRequest& r) {
  using testing_online::FakeOnlineService;
  if (r.path == "/cgi-bin/ValidateCUSessionUsers.cgi") {
    return FakeOnlineService::ok("43A0=1&43B0=0&43A1=1&43B1=0&43A2=1&43B2=0");
  }
  if (r.path == "/cgi-bin/StartCUSession.cgi") return FakeOnlineService::ok("54A=5150&54B=race-key&54C=1&55A0=1&55A1=1");
  if (r.path == "/cgi-bin/EndCUSession.cgi") {
    return FakeOnlineService::ok("63A=2&64A0=1&64B0=Champion&64A1=1&64B1=Expert&64A2=1&64B2=Novice");
  }
  if (r.path == "/cgi-bin/ClientLogin.cgi") return FakeOnlineService::ok("11A=77&11B=rider-key&11G=FFFFFFFFFFFFF");
  return FakeOnlineService::line("NOT OK: 001");
}

void passHook(uint32_t) {
  Driver& d = gDriver;
  if (now() > d.o.seconds) {
    say("out of time");
    if (d.phase == Phase::Racing) {
      d.exitCode = 3;
      sayTraffic();
    }
    gQuitGame = 1;
    return;
  }
  switch (d.phase) {
    case Phase::Open: openOrFind(); break;
    case Phase::Racing: raceStep(); break;
    case Phase::After:
      // The chat room's resends (the match-over notice) until the waiting players had their copies.
      NetworkFramePoll();
      if (gIsSessionHost != 0) sendScheduledResults();
      if (now() > d.phaseTime + d.o.linger || (d.o.internet && gIsSessionHost == 0 && gScoreboardLinesChanged != 0)) {
        sayOnlineRace();
        say("quit");
        gQuitGame = 1;
      }
      break;
    default: lobbyStep(); break;
  }
  // Passes of 1/30 s on the real clock.
  d.nextPass = std::max(d.nextPass + kPass, now() - kPass);
  if (d.nextPass > now()) platform::sleepSeconds(d.nextPass - now());
}

bool copySampleRoot(std::string* root) {
  namespace fs = std::filesystem;
  const char* sample = std::getenv("RACING_SAMPLE_ROOT");
  if (sample == nullptr) return false;
  char pattern[] = "/tmp/racing_race_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  *root = pattern;
  for (const char* name : {"data.mrg", "LEVELS", "data"}) {
    std::error_code error;
    fs::copy(fs::path(sample) / name, fs::path(*root) / name, fs::copy_options::recursive, error);
  }
  // The smallest usual screen and the lowest detail: three programs share the machine's processors.
  FILE* config = std::fopen((fs::path(*root) / "config.cfg").c_str(), "w");
  if (config == nullptr) return false;
  std::fputs("horiz_game_res 640\nvert_game_res 480\ngraphicalQuality 0\n", config);
  std::fclose(config);
  return true;
}

}  // namespace

int runNetworkRace(const NetworkRaceOptions& options) {
  gDriver = Driver{};
  gDriver.o = options;
  std::string root;
  if (!copySampleRoot(&root)) {
    std::fprintf(stderr, "no sample game root (RACING_SAMPLE_ROOT)\n");
    return 2;
  }
  if (chdir(root.c_str()) != 0) return 2;
  platform::setGameRoot(root);
  // Slower than the autopilot's usual cruise: the passes of a loaded machine come unevenly.
  race_testing::RaceAutopilot autopilot(race_testing::AutopilotSettings{0.05f, 900.0f, 550.0f});
  gDriver.autopilot = &autopilot;
  setMainLoopPassHook([](uint32_t pass) {
    if (pass == 1) {
      // The program's settings as the lobby leaves them: a LAN game at the chosen speed.
      std::snprintf(gGameSettings.player_name, sizeof gGameSettings.player_name, "%s",
                    gDriver.o.host ? "HostRider" : "ClientRider");
      gGameSettings.host_type = gDriver.o.internet ? 0 : 1;
      gGameSettings.network_speed = gDriver.o.speed;
      lanServerPicked = gDriver.o.internet ? 0 : 1;
      if (gDriver.o.internet) {
        // Each program reaches a service of its own (they live in separate namespaces) and logs in
        // there: an Internet race takes only venues that the login enabled.
        gDriver.service = std::make_unique<testing_online::FakeOnlineService>();
        gDriver.service->setScript(answerOnlineRequest);
        gDriver.service->becomeTheService();
        const int32_t login = ClientLogin(gGameSettings.player_name, "snow", 1, 0, &gOnlineUserId, gOnlineUserKey);
        say("login %d", login);
        // The master server's confirmation of the host's registration, which the race end asks for.
        if (gDriver.o.host) gRaceHooks.masterServerRegistered = [] { return true; };
      }
      gSessionRaceParams = RaceParams{};
      gSessionRaceParams.maxRacers = 8;
      gSessionSentObserver = noteSent;
      gSessionHandledObserver = countHandled;
      if (!OpenGameSession()) {
        say("the session socket did not open");
        gQuitGame = 1;
        return;
      }
    }
    passHook(pass);
  });
  const int programCode = runProgram({"racing", "/reload"});
  setMainLoopPassHook(nullptr);
  gDriver.service.reset();
  autopilot.release();
  std::error_code error;
  std::filesystem::remove_all(root, error);
  if (programCode != 0) return 2;
  return gDriver.exitCode;
}
