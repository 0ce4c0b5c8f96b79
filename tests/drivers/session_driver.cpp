// A headless session program for the namespace tests: it hosts or joins by its arguments, on the real
// clock, and prints a transcript of what it sent and what it handled (type, length, peer; join
// answers with their result and slot), never a password or a key. Every run ends within its
// --seconds (at most 540, inside the suite's 600-s limit per test).
//
//   session_driver host [--name N] [--max M] [--seconds S] [--abandon-on F]
//   session_driver join [--seconds S] [--leave-on F] [--wait S] [--address A]   (A: join that host
//                        directly instead of finding it by the LAN query)
//   --abandon-on F / --leave-on F: the host abandons its session, a joined client leaves it, once the
//                        file F exists (a test makes it when the step before has happened)
//   session_driver host|join --master M ...   an Internet game through the master server at address M:
//                        the host registers there; the client asks it for the list, pings the hosts
//                        through its session socket and joins the first one that answers
//   session_driver master [--seconds S]   the tests' fake master server on port 12401 (all addresses),
//                        printing every datagram it receives; it ends early once the hosts that
//                        registered have all unregistered
//   session_driver race-host|race-join [--clients N] [--laps L] [--speed 0-2] [--seconds S]
//                                      [--start-delay S] [--linger S] [--end-on F] [--time-limit S]
//                                      [--internet 0|1] [--address A | --master M] [--even-passes 0|1]
//                                      [--leave 0|1] [--screenshot F] [--hold-back S] [--chat 0|1]
//                                      [--crash 0|1] [--putback-together 0|1|2]
//                                      [--stop-on F --stop-by term|int|close|leave|freeze]
//                                      [--answer enter|escape|click]
//                                      (network_race.cpp; --even-passes to --hold-back for a client)
//   session_driver services [--seconds S]   the fake master server (as "master") and a fake online
//                        service on loopback answering as an Internet race's does ("online port <n>"
//                        once it listens); it ends as "master" does and prints the service's requests
//
// A join that finds a race running waits for it (session state 4), asking again every 3 s, until the
// host's match-over notice arrives.
//
// Exit codes: 0 done, 2 the socket did not open, 3 the join was refused, 4 no host was found,
// 5 the host went away (a race: 6 the race lost contact with its host; see network_race.h).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "game/net/join_exchanges.h"
#include "game/net/join_state.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_kind.h"
#include "game/net/lobby_messages.h"
#include "game/net/master_server.h"
#include "game/net/online_endpoints.h"
#include "game/net/session_frame.h"
#include "game/net/session_open.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/wire_fields.h"
#include "tests/drivers/network_race.h"
#include "game/race/team_setup.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "platform/clock.h"
#include "platform/udp.h"
#include "tests/game/support/fake_master_server.h"
#include "tests/game/support/fake_online_service.h"

namespace {

// The latest end of any run, whatever its --seconds: a test on a loaded machine waits no longer.
constexpr double kMostSeconds = 540.0;

struct Options {
  bool host = false;
  std::string name = "Driver Host";
  int max = 8;
  double seconds = 10.0;
  std::string abandonOn;  // the host abandons once this file exists
  std::string leaveOn;    // a joined client leaves once this file exists
  double wait = 0.0;
  std::string address;
  std::string master;  // an Internet game through this master server
};

std::string addressText(const SessionAddress& a) {
  char ip[16];
  platform::udpAddressText(a.ip, ip);
  return std::string(ip) + ":" + std::to_string(a.port);
}

const char* typeName(uint8_t type) {
  const SessionMessageInfo* info = findSessionMessage(type);
  return info != nullptr ? info->name : "(unknown)";
}

double now() { return elapsedSeconds(); }

// Whether a step's signal file has been made.
bool signalled(const std::string& file) { return !file.empty() && access(file.c_str(), F_OK) == 0; }

void line(const char* format, const std::string& a, const std::string& b = "") {
  std::printf("%7.3f ", now());
  std::printf(format, a.c_str(), b.c_str());
  std::printf("\n");
  std::fflush(stdout);
}

void noteSent(const uint8_t* m, uint16_t length, const SessionAddress& to) {
  std::printf("%7.3f sent %s %u to %s\n", now(), typeName(m[0]), static_cast<unsigned>(length), addressText(to).c_str());
  std::fflush(stdout);
}

void noteHandled(const uint8_t* m, uint16_t length, const SessionAddress& from) {
  std::printf("%7.3f saw %s %u from %s", now(), typeName(m[0]), static_cast<unsigned>(length), addressText(from).c_str());
  if (m[0] == kMsgJoinAnswer) std::printf(" result %u slot %u", m[9], m[8]);
  std::printf("\n");
  std::fflush(stdout);
}

bool parse(int argc, char** argv, Options* o) {
  if (argc < 2) return false;
  const std::string mode = argv[1];
  if (mode != "host" && mode != "join" && mode != "master" && mode != "services") return false;
  o->host = mode == "host";
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const char* value = argv[i + 1];
    if (key == "--name") {
      o->name = value;
    } else if (key == "--max") {
      o->max = std::atoi(value);
    } else if (key == "--seconds") {
      o->seconds = std::atof(value);
    } else if (key == "--abandon-on") {
      o->abandonOn = value;
    } else if (key == "--leave-on") {
      o->leaveOn = value;
    } else if (key == "--wait") {
      o->wait = std::atof(value);
    } else if (key == "--address") {
      o->address = value;
    } else if (key == "--master") {
      o->master = value;
    } else {
      return false;
    }
  }
  if (o->seconds > kMostSeconds) o->seconds = kMostSeconds;
  if (o->max < 1 || o->max > 8) o->max = 8;
  return true;
}

bool gUseMaster = false;

void frame() {
  gFrameTime = elapsedSeconds();
  if (gUseMaster) {
    gMasterServer.tick();
    gMasterServer.poll();
  }
  NetworkFramePoll();
  platform::sleepSeconds(0.01);
}

int runHost(const Options& o) {
  setupFreeForAll();
  if (!StartHostSession(o.name.c_str(), "HostRider")) {
    line("%s", "hosting failed");
    return 2;
  }
  line("hosting %s%s", o.name, "");
  if (gUseMaster) {
    if (!gMasterServer.open(kMasterClientPort)) {
      line("%s", "the master-server client did not open");
      return 2;
    }
    gMasterServer.registerHost(gGameSettings.host_name, kMasterCode, gSessionRaceParams.maxRacers, 1);
  }
  bool registered = false;
  int32_t players = gSessionRaceParams.playerCount;
  while (now() < o.seconds) {
    frame();
    if (gUseMaster && !registered && gMasterServer.registered != 0) {
      registered = true;
      line("%s", "registered at the master server");
    }
    if (gSessionRaceParams.playerCount != players) {
      players = gSessionRaceParams.playerCount;
      line("players %s%s", std::to_string(players));
    }
    if (signalled(o.abandonOn)) {
      SendHostAbandon(kTargetOthers);
      line("%s", "abandoned the session");
      return 0;
    }
  }
  return 0;
}

// A reserved player: waits for the running race's end, asking again every 3 s.
int waitForMatch(const Options& o) {
  SetSessionState(kStateWaitingForMatch);
  line("reserved in slot %s%s", std::to_string(gOwnSessionSlot));
  double nextRequest = now() + 3.0;
  while (now() < o.seconds && gRejoinNow == 0) {
    if (now() >= nextRequest) {
      SendJoinRequest();
      nextRequest += 3.0;
    }
    frame();
  }
  line("%s", gRejoinNow != 0 ? "match over" : "no match over");
  return gRejoinNow != 0 ? 0 : 4;
}

int joinFound(const Options& o);

// The Internet list: one query, then the refresh pings the listed hosts; the first host that answers
// is joined from its list entry.
int joinFromMasterList(const Options& o) {
  SetSessionState(kStateBrowsing);
  if (!gMasterServer.open(kMasterClientPort)) {
    line("%s", "the master-server client did not open");
    return 2;
  }
  gMasterServer.requestList();
  const ServerListNode* chosen = nullptr;
  while (chosen == nullptr && now() < o.seconds) {
    frame();
    for (ServerListNode* n = gMasterServer.serverList.head; n != nullptr && chosen == nullptr; n = n->next) {
      if (n->hasUsablePing()) chosen = n;
    }
  }
  if (chosen == nullptr) {
    line("%s", "no host listed");
    return 4;
  }
  char listed[96];
  std::snprintf(listed, sizeof listed, "listed %s ping %d players %u/%u", chosen->name, chosen->ping, chosen->players,
                chosen->maxPlayers);
  line("%s", listed);
  JoinServerSession(JoinTarget{chosen->name, 0, chosen->address, chosen->port});
  return joinFound(o);
}

// The tests' master server, printing what it receives; with `service` an Internet race's online
// service beside it, whose requests are printed at the end.
int runMaster(const Options& o, bool service = false) {
  std::unique_ptr<testing_online::FakeOnlineService> online;
  if (service) {
    online = std::make_unique<testing_online::FakeOnlineService>();
    online->setScript(answerRaceOnlineRequest);
    line("online port %s%s", std::to_string(online->port()));
  }
  FakeMasterServer master(platform::kUdpAnyAddress, 12401);
  if (!master.ok()) {
    line("%s", "the master server did not open");
    return 2;
  }
  line("%s", "master up");
  size_t printed = 0;
  bool hadRegistrations = false;
  while (now() < o.seconds) {
    const size_t registrations = master.registrationCount();
    if (registrations > 0) hadRegistrations = true;
    const std::vector<FakeMasterDatagram> all = master.received();
    for (; printed < all.size(); ++printed) {
      const FakeMasterDatagram& d = all[printed];
      char ip[16];
      platform::udpAddressText(d.from.ip, ip);
      std::printf("%7.3f master saw %u %zu from %s:%u\n", now(), d.bytes.empty() ? 0u : d.bytes[0], d.bytes.size(), ip,
                  static_cast<unsigned>(d.from.port));
    }
    std::fflush(stdout);
    if (hadRegistrations && registrations == 0) break;
    platform::sleepSeconds(0.01);
  }
  line("registrations %s%s", std::to_string(master.registrationCount()));
  if (online != nullptr) {
    for (const testing_online::FakeRequest& r : online->requests()) line("online %s%s", r.path);
  }
  return 0;
}

int runJoin(const Options& o) {
  while (now() < o.wait) platform::sleepSeconds(0.01);
  if (gUseMaster) return joinFromMasterList(o);
  if (!o.address.empty()) {
    JoinTarget target;
    target.name = "by address";
    if (!platform::udpParseAddress(o.address.c_str(), &target.ip)) return 4;
    target.port = kSessionPort;
    SetSessionState(kStateBrowsing);
    JoinServerSession(target);
    return joinFound(o);
  }
  // The join page's refresh: a query every 2 s until a host answers.
  SetSessionState(kStateBrowsing);
  double refreshed = now();
  RefreshLanServerList();
  while (LanServerListHead() == nullptr && now() < o.seconds) {
    if (now() >= refreshed + 2.0) {
      refreshed = now();
      RefreshLanServerList();
    }
    frame();
  }
  const LanServerNode* node = LanServerListHead();
  if (node == nullptr) {
    line("%s", "no host found");
    return 4;
  }
  char found[64];
  std::snprintf(found, sizeof found, "%.3f", now() - refreshed);
  line("found %s %s s after its refresh", node->hostName, found);
  JoinServerSession(*node);
  return joinFound(o);
}

// Joining the chosen host: a request every second until it answers.
int joinFound(const Options& o) {
  SetSessionState(kStateJoining);
  double nextRequest = now();
  while (now() < o.seconds && gJoinAccepted == 0 && gJoinRefused == 0 && gMatchInProgress == 0) {
    if (now() >= nextRequest) {
      SendJoinRequest();
      nextRequest += 1.0;
    }
    frame();
  }
  if (gJoinRefused != 0) {
    line("refused with reason %s%s", std::to_string(gJoinRefusalReason));
    return 3;
  }
  if (gMatchInProgress != 0) return waitForMatch(o);
  if (gJoinAccepted == 0) {
    line("%s", "no answer");
    return 4;
  }
  SetSessionState(kStateChatRoom);
  line("joined in slot %s%s", std::to_string(gOwnSessionSlot));
  while (now() < o.seconds) {
    frame();
    if (gJoinFailureReason != 0) {
      line("join failure with reason %s%s", std::to_string(gJoinFailureReason));
      return 5;
    }
    if (signalled(o.leaveOn)) {
      SetSessionState(kStateLeaving);
      double nextLeave = now();
      while (now() < o.seconds && !IsLeaveConfirmed()) {
        if (now() >= nextLeave) {
          SendLeaveRequest();
          nextLeave += 1.0;
        }
        frame();
      }
      line("%s", IsLeaveConfirmed() ? "leave confirmed" : "leave not confirmed");
      return IsLeaveConfirmed() ? 0 : 4;
    }
  }
  return 0;
}

bool parseRace(int argc, char** argv, NetworkRaceOptions* o) {
  const std::string mode = argv[1];
  o->host = mode == "race-host";
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const double value = std::atof(argv[i + 1]);
    if (key == "--address") {
      o->address = argv[i + 1];
    } else if (key == "--master") {
      o->master = argv[i + 1];
    } else if (key == "--clients") {
      o->clients = static_cast<int>(value);
    } else if (key == "--laps") {
      o->laps = static_cast<int>(value);
    } else if (key == "--speed") {
      o->speed = static_cast<int>(value);
    } else if (key == "--seconds") {
      o->seconds = value;
    } else if (key == "--start-delay") {
      o->startDelay = value;
    } else if (key == "--linger") {
      o->linger = value;
    } else if (key == "--end-on") {
      o->endOn = argv[i + 1];
    } else if (key == "--time-limit") {
      o->timeLimit = static_cast<int>(value);
    } else if (key == "--internet") {
      o->internet = value != 0.0;
    } else if (key == "--even-passes") {
      o->evenPasses = value != 0.0;
    } else if (key == "--leave") {
      o->leave = value != 0.0;
    } else if (key == "--screenshot") {
      o->screenshot = argv[i + 1];
    } else if (key == "--hold-back") {
      o->holdBack = value;
    } else if (key == "--chat") {
      o->chat = value != 0.0;
    } else if (key == "--crash") {
      o->crash = value != 0.0;
    } else if (key == "--putback-together") {
      o->putBackTogether = static_cast<int>(value);
    } else if (key == "--stop-on") {
      o->stopOn = argv[i + 1];
    } else if (key == "--stop-by") {
      o->stopBy = argv[i + 1];
    } else if (key == "--answer") {
      o->answer = argv[i + 1];
    } else {
      return false;
    }
  }
  if (o->seconds > kMostSeconds) o->seconds = kMostSeconds;
  const std::string& by = o->stopBy;
  if (o->stopOn.empty() != by.empty()) return false;
  if (!by.empty() && by != "term" && by != "int" && by != "close" && by != "leave" && by != "freeze") return false;
  const std::string& answer = o->answer;
  if (!answer.empty() && answer != "enter" && answer != "escape" && answer != "click") return false;
  return o->clients >= 1 && o->clients <= 7 && o->laps >= 1 && o->speed >= 0 && o->speed <= 2 && o->timeLimit >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "race-host") == 0 || std::strcmp(argv[1], "race-join") == 0)) {
    NetworkRaceOptions race;
    if (!parseRace(argc, argv, &race)) {
      std::fprintf(stderr, "usage: session_driver race-host|race-join [--clients N] [--laps L] [--speed 0-2] "
                           "[--seconds S] [--start-delay S] [--linger S] [--end-on F] [--time-limit S] [--internet 0|1] [--address A] [--master M] "
                           "[--even-passes 0|1] [--leave 0|1] [--screenshot F] [--hold-back S] [--chat 0|1] [--crash 0|1] "
                           "[--stop-on F --stop-by term|int|close|leave|freeze] [--answer enter|escape|click]\n");
      return 1;
    }
    return runNetworkRace(race);
  }
  Options o;
  if (!parse(argc, argv, &o)) {
    std::fprintf(stderr, "usage: session_driver host|join|master [--name N] [--max M] [--seconds S] "
                         "[--abandon-on F] [--leave-on F] [--wait S] [--address A] [--master M]\n"
                         "       session_driver services [--seconds S]\n");
    return 1;
  }
  platform::setManualClock(false);
  startTimer();
  if (std::strcmp(argv[1], "master") == 0) return runMaster(o);
  if (std::strcmp(argv[1], "services") == 0) return runMaster(o, true);
  gGameSettings = GameSettings{};
  std::snprintf(gGameSettings.player_name, sizeof gGameSettings.player_name, "%s", o.host ? "HostRider" : "Rider");
  gGameSettings.host_type = 1;      // a LAN game
  gGameSettings.network_speed = 2;  // LAN speed
  lanServerPicked = 1;
  if (!o.master.empty()) {
    gUseMaster = true;
    gGameSettings.host_type = 0;  // an Internet game
    lanServerPicked = 0;
    std::snprintf(gGameSettings.host_name, sizeof gGameSettings.host_name, "%s", o.name.c_str());
    OnlineEndpoints endpoints;
    endpoints.masterServer.host = o.master;
    setOnlineEndpoints(endpoints);
  }
  gSessionRaceParams = RaceParams{};
  gSessionRaceParams.maxRacers = static_cast<uint8_t>(o.max);
  gSessionSentObserver = noteSent;
  gSessionHandledObserver = noteHandled;
  if (!OpenGameSession()) {
    line("%s", "the session socket did not open");
    return 2;
  }
  const int code = o.host ? runHost(o) : runJoin(o);
  if (gUseMaster && o.host && gMasterServer.registered != 0) {
    // Unregistering: the acknowledgement, or five sends 0.5 s apart.
    gMasterServer.unregisterHost();
    const double until = now() + 3.0;
    while (now() < until && gMasterServer.unregisterPending != 0) frame();
    // An acknowledged unregistration leaves its send count; one that was given up clears it.
    line("%s", gMasterServer.registered == 0 && gMasterServer.unregisterTries != 0 ? "unregistered"
                                                                                   : "unregistration unanswered");
  }
  CloseGameSession();
  return code;
}
