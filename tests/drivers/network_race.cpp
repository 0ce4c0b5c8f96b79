// The session driver's network race: the whole program (runProgram with "/reload", headless) on a
// scratch copy of the sample game root, with the main loop's pass hook playing the lobby the way a
// player does. The host opens a session with a one-lap race on the sample venue and enters the chat room
// (EnterChatRoom, screen 20) as the host page's registration does; a client finds the host by its LAN
// query (or takes its address) and joins it through the lobby's joining screen, which enters the chat
// room once the host accepts. In the chat room a client presses Ready and the host, once its clients are
// in and ready, presses Start (the keyboard selection moved onto the button, then Enter): the chat room's
// frame validates the venue and sets the race up on the host (InitNewGame for a network game, with its
// start handshake), and a client's frame sets it up when the host's race set-up arrives. The race step
// (runGameFrame) drives the local racer with the test autopilot's keys; the race's end takes both back
// into the chat room, whose frames send and show the results. The pass hook paces the passes to 1/30 s
// of the real clock; with even passes a client also steps the program's clock by exactly 1/30 s a pass
// while the race runs (see NetworkRaceOptions).
//
// It prints (seconds since the program's clock started, then):
//   timer <seconds>              the monotonic time at which the race set-up started the game's timer
//   offset <s> trip <s>          a client's clock offset and average round trip after its handshake
//   start <seconds> trip <s>     the race start (race clock 0) as a monotonic time, again whenever a
//                                client's clock synchronisation moves it, with the average round
//                                trip that synchronisation measured (0 on the host)
//   own <ms> x y z yaw pitch roll      the host's own racer when it sent a rider state of that stamp
//   history <ms> x y z yaw pitch roll  a client's newest history entry of the host's racer, when it changed
//   ride <ms> x y / shown <ms> x y     every race pass once the race clock runs, at that time of the
//                                host's clock: the host's own racer where it rides; a client's racer of
//                                the host where this program shows it
//   crash <ms> / placed <ms> / back <ms>   --crash: the host's rider left the seat; its sled was put
//                                back; the rider may ride
//   restart placed <ms> / restart back <ms>   --crash: R put the sled back; the rider may ride
//   rider <ms> <state>           the host's rider state whenever it changed: on the host its own, on a
//                                client the one shown of it
//   event <kind> <source> <target> <value1> <value2>   every performed game event, in order
//   finish <slot> ...            the finishing order at the race's end
//   traffic <seconds> sent <bytes> <datagrams> received <bytes> unbundled <bytes> <datagrams> <bytes received>
//                                what went out and came in while the race clock ran, each datagram with
//                                the traffic counter's 32-byte allowance, beside the same messages sent
//                                one datagram each (a bundle's inner messages taken apart)
//   race over / quit             the race's end, the driver's end
//   listed <name> ping <ms> players <n>/<max>   the Internet list's host that a client joins
//   joined in slot <n> / ready / players <n>   a client in the chat room, its Ready taken; the host's
//                                start once that many players are in and its clients ready
//   chat room <pane>             back in the chat room after the race, on that pane
//   pane lines <n> / pane line <text>   the chat pane's lines, once Ready was taken and once back
//                                in the chat room after the race
//   lag <seconds>                even passes: how far the stepped clock fell behind the real one at most
//                                (the hold-back not counted)
//   held back <seconds>          a held-back client's clock is that far behind (see NetworkRaceOptions)
//   results <line>               a client's results pane once the host's results arrived (trailing blanks off)
//   screenshot <path>            the chat room's frame was kept there
//   left                         a client left the session through the chat room's leave question
//   pid <n>                      the driver's process number (first line)
//   host closed the session: <line>   a client got its host's closing notice: the dialog's first line
//   lost contact with the host: <line>   a client's race found its host silent: the dialog's first line
//   box closed on screen <n>     --answer: the box's answer closed it; the page that followed
//   stopping by <way>            --stop-on: the program ends that way now (see NetworkRaceOptions)
//   prepared <text>              --chat: the host's first prepared message, which its F1 sends
//   chat line open / chat key <scan code> done   --chat: the race's chat line opened; a held key did
//                                what it was held for and went up
//   message <line>               --chat: each line the race's message lines show (its line break off)
//   login <result>               an Internet race: the login at the program's own fake online service
//   online <path>                an Internet race: every request that service took
//   scoreboard <line>            an Internet race: the scoreboard's lines at the end (trailing blanks off)
// Exit codes: 0 done (or stopped as asked), 2 no race (refused, not found or the set-up failed), 3 no race
// end in time, 4 a leaving client did not reach the join page in time, 5 the host closed the session, 6
// the client lost contact with its host.
#include "tests/drivers/network_race.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/game_clock.h"
#include "game/app/main_loop.h"
#include "game/app/os_tick.h"
#include "game/app/screenshot.h"
#include "game/app/winmain.h"
#include "game/frontend/controls.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/network_page_services.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/net/chat_room.h"
#include "game/net/chat_room_controls.h"
#include "game/net/chat_room_panes.h"
#include "game/net/chat_room_state.h"
#include "game/net/clock_sync_state.h"
#include "game/net/join_exchanges.h"
#include "game/net/session_entry.h"
#include "game/net/join_state.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_messages.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_kind.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_login.h"
#include "game/net/lobby_screens.h"
#include "game/net/master_server.h"
#include "game/net/online_endpoints.h"
#include "game/net/online_login.h"
#include "game/net/server_list.h"
#include "game/net/online_login_requests.h"
#include "game/net/scoreboard.h"
#include "game/net/session_open.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/rider_state_wire.h"
#include "game/net/session_state.h"
#include "game/net/traffic_stats.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/message_lines.h"
#include "game/race/race_hooks.h"
#include "game/race/race_setup.h"
#include "game/race/race_start.h"
#include "game/race/team_setup.h"
#include "game/race/teams.h"
#include "game/race/race_state.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/racer/rider_state_history.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/physical_object.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "game/world/venue_info.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/input_testing.h"
#include "platform/main_window.h"
#include "platform/paths.h"
#include "platform/udp.h"
#include "tests/game/support/fake_online_service.h"
#include "tests/game/support/race_autopilot.h"
#include "tools/samplegen/bear_junction_terrain.h"

namespace {

constexpr double kPass = 1.0 / 30.0;
constexpr const char* kVenue = "Bear Junction";
constexpr int kRestartKey = 19;  // the restart action's default key (R)
constexpr float kRespawnWait = 3.0f;  // seconds from the restart key until the racer may move again
constexpr float kSetOffStep = 3.0f;   // race clock seconds between the set-offs of slots 0, 1, 2 and 3

enum class Phase { Open, Browsing, Listing, Joining, ChatRoom, Starting, Racing, After, Leaving };

// The chat room's controls the driver selects (pane 1), the leave question's yes (control 0).
constexpr int16_t kStartControl = 7;
constexpr int16_t kReadyControl = 11;

struct Driver {
  NetworkRaceOptions o;
  Phase phase = Phase::Open;
  double phaseTime = 0.0;
  double begun = 0.0;        // the driver's start on the monotonic clock
  double nextPass = 0.0;     // monotonic
  double nextRequest = 0.0;
  int exitCode = 2;
  LanServerNode joinNode;   // a client: the host it joins (again after a join that timed out)
  bool delayed = false;      // a client's start delay was spent
  bool listed = false;       // the Internet list since the last query names a host
  // The keys the driver presses in the chat room: down after one pass, up after the next.
  int keyDown = 0;
  uint32_t keyPass = 0;      // the pass after which it went down
  double pressedAt = -1.0;   // the last press (program clock)
  bool readySaid = false;
  // Even passes: the program's clock stepped by hand while the race runs.
  bool stepping = false;
  double stepBehind = 0.0;   // how far the stepped clock fell behind the real one at most
  double stepOrigin = 0.0, stepRealOrigin = 0.0;
  double heldBack = 0.0;     // seconds the stepped clock was held back after the own finish
  double heldPassReal = 0.0; // the real clock at the last held-back pass (0: none yet)
  // After the race.
  bool roomSaid = false;
  bool resultsSaid = false;
  bool screenshotTaken = false;
  double resultsAt = -1.0;
  int leaveStep = 0;
  int32_t performedSeen = 0;
  std::vector<std::string> finishOrder;
  race_testing::RaceAutopilot* autopilot = nullptr;
  float lastHistoryStamp = -1.0f;
  bool finishSaid = false;
  // The autopilot's way out of a dead end.
  float stuckX = 0.0f, stuckY = 0.0f, stuckSince = 0.0f;
  bool restartHeld = false;
  float respawnUntil = 0.0f;  // race clock: the last restart's racer is back and may move
  int64_t ownStampSent = -1;
  // The race's traffic while its clock runs.
  bool counting = false;
  double countStart = 0.0, countEnd = 0.0;
  uint32_t lastReceivedTotal = 0;
  double receivedBytes = 0.0;
  double sentBytes = 0.0, sentDatagrams = 0.0;
  double unbundledBytes = 0.0, unbundledDatagrams = 0.0, unbundledReceived = 0.0;
  // --chat: the step of the chat (-1 when done), the key held for it, the message line last printed.
  int chatStep = 0;
  int chatKey = 0;
  int messageNewest = -1;
  std::string messageText;
  bool chatOpenSaid = false;
  // --chat: the client's typed line and the host's prepared one have both shown here (the racer waits
  // for them, so the race cannot end before the chat is through), and the race clock when they had.
  bool hiShown = false, preparedShown = false;
  float chatShownAt = -1.0f;
  // --crash: the race clock when the rider left the seat (-1 before), and whether it rode on since.
  float crashedAt = -1.0f;
  bool crashOver = false;
  // --crash: the race clock when the sled was put back, when its rider rode on, when the restart put
  // it back (-1 before each).
  float placedAt = -1.0f, backAt = -1.0f, restartAt = -1.0f;
  // --putback-together: the step (0 riding to the second gate, 1 standing, 2 R held, 3 the throttle
  // held, 4 the keys let go, 5 done), the race clock R is pressed at and the step's start.
  int togetherStep = 0;
  float togetherPressAt = -1.0f, togetherStepAt = 0.0f;
  // An Internet race's host: the online service it reaches.
  std::unique_ptr<testing_online::FakeOnlineService> service;
  // --stop-on: the stop is under way.
  int stopStep = 0;
  // A client's failure box (the host's closing notice, the lost contact): said; answered.
  bool boxSaid = false;
  int answerStep = 0;
} gDriver;

double steadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double clockNow() { return platform::clockSeconds(); }

// Seconds since the driver started, on the monotonic clock (the program's own clock may be stepped).
double driverSeconds() { return steadyNow() - gDriver.begun; }

void say(const char* format, ...) {
  std::printf("%7.3f ", clockNow());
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

void noteSentMessage(const uint8_t* m, uint16_t length, const SessionAddress& to) {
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
  // The stamp came as whole milliseconds: the nearest one gives it back (the float seconds it was read
  // into can lie just below it, and packing them again would cut it a millisecond short).
  say("history %lld %.3f %.3f %.3f %.5f %.5f %.5f", std::llround(static_cast<double>(h.stamps[3]) * 1000.0),
      h.positions[3].x, h.positions[3].y, h.positions[3].z, h.angles[3].x, h.angles[3].y, h.angles[3].z);
}

// The host's racer, every pass at the host's clock: where it rides on the host, where a client shows it.
void printRide() {
  const GameObject* racer = gIsSessionHost != 0 ? gLocalPlayer : gHostSessionSlot < 8 ? gRacersBySlot[gHostSessionSlot] : nullptr;
  if (racer == nullptr || racer->body == nullptr || gGameClock < 0.0f) return;
  const auto* b = static_cast<const PhysicalObject*>(racer->body);
  const double hostMs = (static_cast<double>(gFrameTime) + (gIsSessionHost != 0 ? 0.0 : gHostClockOffset)) * 1000.0;
  say("%s %.1f %.1f %.1f", gIsSessionHost != 0 ? "ride" : "shown", hostMs, b->position.x, b->position.y);
  static int16_t lastState = -100;
  const FSMRider* fsm = racer->rider != nullptr ? racer->rider->stateMachine : nullptr;
  if (fsm != nullptr && fsm->GetState() != lastState) {
    lastState = fsm->GetState();
    say("rider %.1f %d", hostMs, lastState);
  }
}

// --crash: the host's racer rides at full throttle wide of the first gate's west post and on at the
// west rock until its rider leaves the seat, holds the throttle through the crash and the put-back
// pause (the sled stands where it was put back until its rider may ride); as soon as the rider may ride
// it lets go of the throttle and restarts with R once the sled stands, and holds the throttle again
// through the restart's pause; the autopilot rides on once the rider may ride again. True while the
// crash ride holds the keys.
bool crashRide(const GameObject* me) {
  Driver& d = gDriver;
  if (!d.o.crash || d.crashOver || me->rider == nullptr || me->rider->stateMachine == nullptr) return false;
  const FSMRider* fsm = me->rider->stateMachine;
  const double ms = static_cast<double>(gFrameTime) * 1000.0;
  if (d.crashedAt < 0.0f && fsm->inSeatViewState()) {
    // Wide of the first gate's west post, then at the rock: aimed at the rock from the grid, the sled
    // grazed that post, which a client's copy of it, a few units off, now and then struck (and stood
    // stunned behind it) where the host's sled went by.
    const samplegen::bear_junction::GateLine& gate = samplegen::bear_junction::kLoopGates[0];
    const samplegen::bear_junction::Box& rock = samplegen::bear_junction::kRockWest;
    const auto* body = static_cast<const PhysicalObject*>(me->body);
    const bool beforeGate = body->position.y < gate.y1;
    const float x = beforeGate ? gate.x1 - 250.0f : (rock.left + rock.right) / 2;
    const float y = beforeGate ? gate.y1 : (rock.near + rock.far) / 2;
    const float error = std::remainder(std::atan2(-(x - body->position.x), y - body->position.y) - body->yaw, 6.2831853f);
    const int steer = error > 0.03f ? race_testing::kTurnLeftKey : error < -0.03f ? race_testing::kTurnRightKey : 0;
    for (const int key : {race_testing::kTurnLeftKey, race_testing::kTurnRightKey}) {
      if (key != steer) platform::input_testing::pushKey(key, false);
    }
    if (steer != 0) platform::input_testing::pushKey(steer, true);
    platform::input_testing::pushKey(race_testing::kAccelerateKey, true);
    return true;
  }
  if (d.crashedAt < 0.0f) {
    d.crashedAt = gGameClock;
    say("crash %.1f", ms);
    for (const int key : {race_testing::kTurnLeftKey, race_testing::kTurnRightKey}) platform::input_testing::pushKey(key, false);
  }
  d.respawnUntil = gGameClock + kRespawnWait;  // the racer is not stuck while the crash ride holds it
  // Thrown, lying, then put back on the course and standing there until the rider may ride.
  if (!fsm->inSeatViewState() || gGameClock < d.crashedAt + 1.0f || (fsm->isState9() && d.backAt < 0.0f)) {
    if (fsm->isState9() && d.placedAt < 0.0f) {
      d.placedAt = gGameClock;
      say("placed %.1f", ms);
    }
    platform::input_testing::pushKey(race_testing::kAccelerateKey, true);
    return true;
  }
  if (d.backAt < 0.0f) {
    d.backAt = gGameClock;
    say("back %.1f", ms);
  }
  // The restart: R held until it put the sled back, the throttle up until then (a moving sled is
  // not restarted), held again through the restart's pause.
  if (d.restartAt < 0.0f) {
    if (!fsm->isState9()) {
      platform::input_testing::pushKey(race_testing::kAccelerateKey, false);
      platform::input_testing::pushKey(kRestartKey, true);
      return true;
    }
    d.restartAt = gGameClock;
    say("restart placed %.1f", ms);
    platform::input_testing::pushKey(kRestartKey, false);
  }
  if (fsm->isState9()) {
    platform::input_testing::pushKey(race_testing::kAccelerateKey, true);
    return true;
  }
  say("restart back %.1f", ms);
  platform::input_testing::pushKey(race_testing::kAccelerateKey, false);
  d.crashOver = true;
  return false;
}

// --putback-together (see NetworkRaceOptions). True while it holds the keys.
bool putBackTogetherRide(const GameObject* me) {
  Driver& d = gDriver;
  if (!d.o.putBackTogether || d.togetherStep == 5 || me->rider == nullptr || me->rider->stateMachine == nullptr) {
    return false;
  }
  const FSMRider* fsm = me->rider->stateMachine;
  const auto* body = static_cast<const PhysicalObject*>(me->body);
  const double ms = static_cast<double>(gFrameTime) * 1000.0;
  auto keys = [](bool throttle, bool restart) {
    for (const int key : {race_testing::kTurnLeftKey, race_testing::kTurnRightKey}) {
      platform::input_testing::pushKey(key, false);
    }
    platform::input_testing::pushKey(race_testing::kAccelerateKey, throttle);
    platform::input_testing::pushKey(kRestartKey, restart);
  };
  auto next = [&](int step) {
    d.togetherStep = step;
    d.togetherStepAt = gGameClock;
  };
  if (d.togetherStep == 0) {
    if (me->nextGate < 2 || fsm->GetState() != 1) return false;
    d.autopilot->release();
    next(1);
  }
  d.respawnUntil = gGameClock + kRespawnWait;  // not stuck: standing and put back on purpose
  if (d.togetherStep >= 2) {
    const GameObject* other = nullptr;
    for (const GameObject* r = gPlayerList; r != nullptr; r = r->next) {
      if (r != me && r->body != nullptr) other = r;
    }
    const auto* ob = other != nullptr ? static_cast<const PhysicalObject*>(other->body) : nullptr;
    say("together %.1f step %d state %d own %.1f %.1f meter %.0f other %.1f %.1f meter %.0f", ms, d.togetherStep,
        fsm->GetState(), body->position.x, body->position.y, body->velocity.length(), ob != nullptr ? ob->position.x : 0.0f,
        ob != nullptr ? ob->position.y : 0.0f, ob != nullptr ? ob->velocity.length() : 0.0f);
  }
  switch (d.togetherStep) {
    case 1:  // standing, until a whole ten seconds of the race clock
      keys(false, false);
      if (d.togetherPressAt < 0.0f && body->localVelocity.y <= 20.0f && body->velocity.length() < 20.0f) {
        d.togetherPressAt = std::max(20.0f, std::ceil(gGameClock / 10.0f) * 10.0f);
        say("together stand %.1f press at %.0f", ms, d.togetherPressAt);
      }
      if (d.togetherPressAt >= 0.0f && gGameClock >= d.togetherPressAt) {
        say("together press %.1f", ms);
        next(2);
      }
      return true;
    case 2:  // R until the sled is put back
      keys(false, !fsm->isState9());
      if (fsm->isState9()) {
        say("together placed %.1f", ms);
        next(3);
      }
      return true;
    case 3:  // the throttle through the pause and 4 s on (at the west rock: until 3 s after the crash)
      if (d.o.putBackTogether != 2 || fsm->isState9()) keys(true, false);
      if (d.o.putBackTogether == 2 && !fsm->isState9()) {
        if (d.crashedAt < 0.0f && !fsm->inSeatViewState()) {
          d.crashedAt = gGameClock;
          say("together crash %.1f", ms);
        }
        const samplegen::bear_junction::Box& rock = samplegen::bear_junction::kRockWest;
        const float x = (rock.left + rock.right) / 2, y = (rock.near + rock.far) / 2;
        const float error =
            std::remainder(std::atan2(-(x - body->position.x), y - body->position.y) - body->yaw, 6.2831853f);
        const int steer = d.crashedAt >= 0.0f ? 0
                          : error > 0.03f     ? race_testing::kTurnLeftKey
                          : error < -0.03f    ? race_testing::kTurnRightKey
                                              : 0;
        for (const int key : {race_testing::kTurnLeftKey, race_testing::kTurnRightKey}) {
          if (key != steer) platform::input_testing::pushKey(key, false);
        }
        if (steer != 0) platform::input_testing::pushKey(steer, true);
        platform::input_testing::pushKey(race_testing::kAccelerateKey, true);
        if ((d.crashedAt >= 0.0f && gGameClock > d.crashedAt + 3.0f) || gGameClock > d.togetherStepAt + 2.0f + 6.0f) {
          say("together let go %.1f", ms);
          next(4);
        }
        return true;
      }
      if (!fsm->isState9() && gGameClock > d.togetherStepAt + 2.0f + 4.0f) {
        say("together let go %.1f", ms);
        next(4);
      }
      return true;
    case 4:
      keys(false, false);
      if (gGameClock > d.togetherStepAt + 3.0f) {
        say("together done %.1f", ms);
        next(5);
        return false;
      }
      return true;
    default:
      return false;
  }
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
    d.countStart = clockNow();
  } else if (!running && d.counting) {
    d.counting = false;
    d.countEnd = clockNow();
  }
}

void sayTraffic() {
  Driver& d = gDriver;
  if (d.counting) {
    d.counting = false;
    d.countEnd = clockNow();
  }
  say("traffic %.3f sent %.0f %.0f received %.0f unbundled %.0f %.0f %.0f", d.countEnd - d.countStart, d.sentBytes,
      d.sentDatagrams, d.receivedBytes, d.unbundledBytes, d.unbundledDatagrams, d.unbundledReceived);
}

void setPhase(Phase p) {
  gDriver.phase = p;
  gDriver.phaseTime = clockNow();
}

// The host's race as the host page leaves it in the configuration: the sample venue, one lap (or the
// option's laps), every racer for itself, over at the first finish. A stunt contest's limit is taken in
// whole minutes there; the driver cuts the race's clock limit to its option once the race is set up.
void setUpHostSettings() {
  GameSettings& g = gGameSettings;
  std::snprintf(g.host_name, sizeof g.host_name, "%s", "Race Host");
  std::snprintf(g.host_venue, sizeof g.host_venue, "%s", kVenue);
  g.host_style = gDriver.o.timeLimit > 0 ? 1 : 0;
  g.host_laplimit = static_cast<int16_t>(gDriver.o.laps);
  g.host_timeout = 0;
  g.host_stuntmode = 0;
  g.host_timelimit = 1;
  g.host_scorelimit = 0;
  g.host_weather = 0;
  g.host_maxplayers = 8;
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

// The chat room's chat pane: its lines.
void sayChatPane() {
  const int16_t count = gLobbyChatList != nullptr ? gLobbyChatList->lineCount : 0;
  say("pane lines %d", count);
  for (int16_t i = 0; i < count; ++i) {
    const KvString* line = gLobbyChatList->GetLine(i);
    say("pane line %s", line != nullptr && line->text() != nullptr ? line->text() : "");
  }
}

// A key of the game's scan codes goes down now and up after the next pass, as the key script does;
// `selection` (when not -1) is the chat room control the keyboard selection is moved onto first.
void pressKey(int scanCode, int16_t selection = -1) {
  Driver& d = gDriver;
  if (d.keyDown != 0) return;
  if (selection >= 0) gChatControl = selection;
  platform::input_testing::pushKey(scanCode, true);
  d.keyDown = scanCode;
  d.keyPass = 0;
  d.pressedAt = clockNow();
}

void releaseKey() {
  Driver& d = gDriver;
  if (d.keyDown == 0) return;
  platform::input_testing::pushKey(d.keyDown, false);
  d.keyDown = 0;
}

// The race set up by the chat room's frame: the lines the tests read, the race's phase.
void raceBegan() {
  Driver& d = gDriver;
  if (d.o.chat && d.o.host) say("prepared %s", gGameSettings.talkMessage[0]);
  gScoreboardLinesChanged = 0;
  if (d.o.timeLimit > 0) gRaceTimeLimit = static_cast<float>(d.o.timeLimit);
  say("timer %.6f", steadyNow() - static_cast<double>(elapsedSeconds()));
  if (gIsSessionHost == 0) say("offset %.6f trip %.6f", gHostClockOffset, gAverageRoundTrip);
  setPhase(Phase::Racing);
}

// A client's start delay: the host's race set-up is taken in this long after it arrived (the client's
// own clock then starts later than the host's).
void delaySetUp(const uint8_t* m, uint16_t length, const SessionAddress& from) {
  Driver& d = gDriver;
  if (!d.delayed && d.o.startDelay > 0.0 && gIsSessionHost == 0 && m[kFrameType] == kMsgRaceRoster && length > 23 &&
      m[23] != 0) {
    d.delayed = true;
    const double until = steadyNow() + d.o.startDelay;
    while (steadyNow() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  countHandled(m, length, from);
}

void joinHost() {
  Driver& d = gDriver;
  JoinDirectServer(d.joinNode);
  setPhase(Phase::Joining);
}

// The host: a session with its race, entered the way the host page's registration enters the chat room.
// A client: the LAN query, or the host's address at once.
void openOrFind() {
  Driver& d = gDriver;
  if (d.o.host) {
    setupFreeForAll();
    setUpHostSettings();
    setupNetworkRaceParams();
    if (!StartHostSession(gGameSettings.host_name, gGameSettings.player_name)) {
      say("hosting failed");
      gQuitGame = 1;
      return;
    }
    say("hosting");
    updateHostSettingsPanel();
    gLobbyRefresh = 1;
    enterChatRoomScreen(gSessionRaceParams.teamMode);
    setPhase(Phase::ChatRoom);
    return;
  }
  SetSessionState(kStateBrowsing);
  if (!d.o.master.empty()) {
    // The Internet list: the master server's hosts, pinged through the session socket.
    OnlineEndpoints endpoints = onlineEndpoints();
    endpoints.masterServer.host = d.o.master;
    setOnlineEndpoints(endpoints);
    if (!gMasterServer.open(kMasterClientPort)) {
      say("the master-server client did not open");
      gQuitGame = 1;
      return;
    }
    gMasterServer.requestList();
    d.nextRequest = clockNow() + 3.0;
    setPhase(Phase::Listing);
    return;
  }
  if (!d.o.address.empty()) {
    // An Internet game's host answers no LAN query: the client joins it by its address.
    std::snprintf(d.joinNode.hostName, sizeof d.joinNode.hostName, "%s", "by address");
    d.joinNode.port = kSessionPort;
    if (!platform::udpParseAddress(d.o.address.c_str(), &d.joinNode.ip)) {
      say("no address %s", d.o.address.c_str());
      gQuitGame = 1;
      return;
    }
    joinHost();
    return;
  }
  RefreshLanServerList();
  d.nextRequest = clockNow() + 2.0;
  setPhase(Phase::Browsing);
}

void clientLobbyStep() {
  Driver& d = gDriver;
  switch (d.phase) {
    case Phase::Browsing:
      NetworkFramePoll();
      if (const LanServerNode* node = LanServerListHead()) {
        d.joinNode = *node;
        joinHost();
      } else if (clockNow() >= d.nextRequest) {
        RefreshLanServerList();
        d.nextRequest = clockNow() + 2.0;
      }
      break;
    case Phase::Listing: {
      gMasterServer.tick();
      gMasterServer.poll();
      NetworkFramePoll();
      int32_t row = 0;
      for (const ServerListNode* n = gMasterServer.serverList.head; n != nullptr; n = n->next, ++row) {
        if (!n->hasUsablePing()) continue;
        say("listed %s ping %d players %u/%u", n->name, n->ping, n->players, n->maxPlayers);
        std::snprintf(d.joinNode.hostName, sizeof d.joinNode.hostName, "%s", n->name);
        d.joinNode.ip = n->address;
        d.joinNode.port = n->port;
        JoinListedServer(row);
        setPhase(Phase::Joining);
        return;
      }
      // Asked again while the list is empty (the host may not be registered yet); a listed host gets
      // 10 s for its ping to come back.
      if (gMasterServer.serverList.head != nullptr && !d.listed) {
        d.listed = true;
        d.nextRequest = clockNow() + 10.0;
      }
      if (clockNow() >= d.nextRequest) {
        gMasterServer.requestList();
        d.listed = false;
        d.nextRequest = clockNow() + 2.0;
      }
      break;
    }
    case Phase::Joining:
      // The joining screen asks every second; it gives up after 10 s without an answer, when the
      // driver asks again (the host may still be starting).
      if (gGameScreen == 20 && gJoinAccepted != 0) {
        say("joined in slot %d", gOwnSessionSlot);
        setPhase(Phase::ChatRoom);
      } else if (gJoinRefused != 0 || gMatchInProgress != 0 || gGameScreen == 30) {
        say("no race to join");
        gQuitGame = 1;
      } else if (gJoinFailureReason != 0) {
        closeCurrentDialog();
        gJoinFailureReason = 0;
        say("no answer: joining again");
        joinHost();
      }
      break;
    case Phase::ChatRoom:
      if (gRaceRunning != 0) {
        raceBegan();
      } else if (gJoinFailureReason != 0 || gGameScreen != 20) {
        say("the race set-up failed (reason %d)", gJoinFailureReason);
        gQuitGame = 1;
      } else if (gReadyPending != 0 && clockNow() > d.phaseTime + 1.0 && clockNow() > d.pressedAt + 1.0) {
        pressKey(platform::scan::kEnter, kReadyControl);
      } else if (gReadyPending == 0 && !d.readySaid) {
        d.readySaid = true;
        say("ready");
        sayChatPane();
        const ConfigOption* timeOut = gSessionOptionsTerminal != nullptr ? gSessionOptionsTerminal->GetOption(3) : nullptr;
        say("time-out row %s", timeOut != nullptr && timeOut->SelectedText() != nullptr ? timeOut->SelectedText() : "");
      }
      break;
    default:
      break;
  }
}

// The host presses Start once its clients are in and have pressed Ready.
void hostLobbyStep() {
  Driver& d = gDriver;
  if (d.phase == Phase::Starting) {
    // The chat room refuses Start while its venue check fails: pressed again each second, 5 s at most.
    if (gRaceRunning != 0) {
      raceBegan();
    } else if (clockNow() > d.phaseTime + 5.0) {
      say("the race set-up failed after %.3f s", clockNow() - d.phaseTime);
      gQuitGame = 1;
    } else if (clockNow() > d.pressedAt + 1.0) {
      pressKey(platform::scan::kEnter, kStartControl);
    }
    return;
  }
  int32_t players = 0, ready = 0;
  for (int32_t slot = 0; slot < kRacerSessionSlots; ++slot) {
    const SessionPlayer& p = gSessionPlayers[slot];
    if (!p.connected) continue;
    ++players;
    if (slot != gOwnSessionSlot && p.status == kPlayerReady) ++ready;
  }
  if (players >= 1 + d.o.clients && ready == players - 1) {
    say("players %d", players);
    pressKey(platform::scan::kEnter, kStartControl);
    setPhase(Phase::Starting);
  }
}

// The autopilot knows no way back from a sled stuck against an obstacle: after 2 s of the race clock
// within 60 units it taps the restart key, as a player would. The restart puts the racer back 2 s
// later (a rider event), and a racer held at the start does not move either: those waits are not
// counted as being stuck.
void unstick(const GameObject* me) {
  Driver& d = gDriver;
  if (d.restartHeld) {
    if (gGameClock - d.stuckSince < 0.5f && gGameClock >= d.stuckSince) return;  // held for a few frames
    platform::input_testing::pushKey(kRestartKey, false);
    d.restartHeld = false;
  }
  const auto* body = static_cast<const PhysicalObject*>(me->body);
  if (body == nullptr || gGameClock < 0.0f) return;
  if (me->heldAtStart != 0 || me->sim.onScriptedPath != 0 || gGameClock < d.respawnUntil) {
    d.stuckX = body->position.x;
    d.stuckY = body->position.y;
    d.stuckSince = gGameClock;
    return;
  }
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
    d.respawnUntil = gGameClock + kRespawnWait;
  }
}

// Every line that the race's message lines gain is printed once.
void sayMessageLines() {
  Driver& d = gDriver;
  const char* line = gMessageLines.lines[gMessageLines.newest];
  if (line[0] == '\0' || (gMessageLines.newest == d.messageNewest && d.messageText == line)) return;
  d.messageNewest = gMessageLines.newest;
  d.messageText = line;
  std::string text = line;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  say("message %s", text.c_str());
}

// --chat: notes the two chat lines the race carries once they show among the message lines.
void noteChatLines() {
  Driver& d = gDriver;
  if (!d.o.chat || d.chatShownAt >= 0.0f) return;
  for (const auto& line : gMessageLines.lines) {
    d.hiShown = d.hiShown || std::strstr(line, "ClientRider> hi") != nullptr;
    d.preparedShown = d.preparedShown || std::strstr(line, "HostRider> ") != nullptr;
  }
  if (d.hiShown && d.preparedShown) d.chatShownAt = gGameClock;
}

// --chat: each key goes down and stays down until the chat line shows what it did, then goes up; the
// next key goes down a pass later.
void chatStep() {
  Driver& d = gDriver;
  if (!d.chatOpenSaid && chatLineOpen()) {
    d.chatOpenSaid = true;
    say("chat line open");
  }
  if (!d.o.chat || d.chatStep < 0 || gRace.preStart != 0 || gGameClock < 0.5f) return;
  struct Step {
    int key;
    bool (*done)();
  };
  static const Step kClientSteps[] = {
      {platform::scan::kEnter, [] { return chatLineOpen(); }},
      {35, [] { return std::strcmp(gChatInput.text, "h") == 0; }},  // H
      {23, [] { return std::strcmp(gChatInput.text, "hi") == 0; }},  // I
      {platform::scan::kEnter, [] { return !chatLineOpen() && std::strcmp(gChatInput.text, "Transmitting...") == 0; }},
  };
  static const Step kHostSteps[] = {
      {platform::scan::kF1, [] { return std::strcmp(gChatInput.text, "Transmitting...") == 0; }},
  };
  const Step* steps = d.o.host ? kHostSteps : kClientSteps;
  const int count = d.o.host ? 1 : 4;
  // The line closes by itself after 10 s without typing, which a loaded machine's slow passes reach
  // between two keys: the client then starts again by opening it anew.
  if (!d.o.host && d.chatStep > 0 && !chatLineOpen() && gChatInput.text[0] == '\0') {
    if (d.chatKey != 0) platform::input_testing::pushKey(d.chatKey, false);
    d.chatKey = 0;
    d.chatStep = 0;
    say("chat line closed: again");
    return;
  }
  if (d.chatKey != 0) {
    if (steps[d.chatStep].done()) {
      platform::input_testing::pushKey(d.chatKey, false);
      say("chat key %d done", d.chatKey);
      d.chatKey = 0;
      if (++d.chatStep == count) d.chatStep = -1;
    }
    return;
  }
  d.chatKey = steps[d.chatStep].key;
  platform::input_testing::pushKey(d.chatKey, true);
}

// --stop-on: once the race clock runs and the file exists, the program ends the way --stop-by names.
// True while the in-race menu's way out is under way (the race's own steps wait).
bool stopStep() {
  Driver& d = gDriver;
  if (d.o.stopOn.empty() || gRace.preStart != 0) return false;
  if (d.stopStep == 0) {
    if (access(d.o.stopOn.c_str(), F_OK) != 0) return false;
    d.stopStep = 1;
    d.exitCode = 0;
    d.autopilot->release();
    say("stopping by %s", d.o.stopBy.c_str());
    if (d.o.stopBy == "term") kill(getpid(), SIGTERM);
    if (d.o.stopBy == "int") kill(getpid(), SIGINT);
    if (d.o.stopBy == "freeze") kill(getpid(), SIGSTOP);
    if (d.o.stopBy == "close") platform::input_testing::pushWindowClose();
  }
  if (d.o.stopBy != "leave") return false;
  // Escape opens the in-race menu on its first row, LEAVE RACE; Enter takes it; the question opens on
  // no: Tab goes to yes and Enter answers. A key waits a little after the one before, as a player's
  // fingers do. The race's end follows.
  if (d.keyDown != 0 || clockNow() < d.pressedAt + 0.3) return true;
  const bool question = gCurrentDialog != nullptr && gCurrentDialog->kind == kDialogLeaveRace;
  if (question) {
    pressKey(gDialogRows[kDialogLeaveRace] == 0 ? platform::scan::kEnter : platform::scan::kTab);
  } else if (gMenuActive != 0 && gGameScreen == 35) {
    pressKey(platform::scan::kEnter);
  } else {
    pressKey(platform::scan::kEscape);
  }
  return true;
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
    say("start %.6f trip %.6f", steadyNow() - static_cast<double>(elapsedSeconds()) + gRace.raceStartTime,
        gIsSessionHost != 0 ? 0.0 : static_cast<double>(gAverageRoundTrip));
  }
  if (stopStep()) return;
  noteFinishOrder();
  countWhileRacing();
  if (gRace.preStart == 0) {
    printStates();
    printRide();
  }
  GameObject* me = gLocalPlayer;
  if (me != nullptr && me->finished != 0 && !d.finishSaid) {
    d.finishSaid = true;
    say("finished at race clock %.3f", gGameClock);
  }
  static double lastTrace = 0.0;
  if (me != nullptr && me->body != nullptr && clockNow() - lastTrace > 1.0) {
    lastTrace = clockNow();
    const auto* b = static_cast<const PhysicalObject*>(me->body);
    say("trace pass %u clock %.2f pos %.0f %.0f yaw %.2f gate %d lap %d err %.2f thr %d steer %d", gMainLoopPasses, gGameClock, b->position.x,
        b->position.y, b->yaw, me->nextGate, me->laps, d.autopilot->headingError(), d.autopilot->throttle(),
        d.autopilot->steering());
  }
  noteChatLines();
  // --chat: the racers set off once both chat lines have shown here.
  const float setOffFrom = d.o.chat ? d.chatShownAt : 0.0f;
  if (me == nullptr || me->finished != 0 || gRace.preStart != 0 || setOffFrom < 0.0f) {
    d.autopilot->release();
  } else if (gGameClock < setOffFrom + kSetOffStep * static_cast<float>(me->slot % 4)) {
    d.autopilot->release();  // racers set off one after the other
  } else {
    // The programs' racers, all driven alike, keep apart: they set off one after the other, each in a
    // lane of its own by slot.
    static constexpr float kLanes[4] = {150.0f, -150.0f, 250.0f, -250.0f};
    d.autopilot->setLane(kLanes[me->slot % 4]);
    // (The autopilot has held no key before: the racers wait for their set-off with all keys up.)
    if (!crashRide(me) && !putBackTogetherRide(me)) {
      if (!d.restartHeld) d.autopilot->step(me);
      unstick(me);
    }
  }
  sayMessageLines();
  chatStep();
  // The main loop hands one window message a pass; the autopilot's keys are taken in at once, or a
  // slow pass rate lets them queue up behind the sled.
  for (int i = 0; i < 8 && qvu_OSTick(); ++i) {
  }
}

// The chat room's list of pane `pane` that leads to pane `to` (-1 when none).
int16_t tabControlTo(int32_t pane, int32_t to) {
  for (int16_t c = 0; c < kListPaneControls; ++c) {
    if (chatPaneTabTarget(pane, c) == to) return c;
  }
  return -1;
}

// Keeps the last presented frame (the chat room's) as a BMP file.
bool keepScreenshot(const std::string& path) {
  int width = 0, height = 0;
  std::vector<uint8_t> rows;
  if (!platform::readPresentedFrame(&width, &height, &rows)) return false;
  const std::vector<uint8_t> bmp = buildScreenshotBmp(width, height, rows);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bmp.data(), 1, bmp.size(), file) == bmp.size();
  return std::fclose(file) == 0 && written;
}

// A client after the race: the results pane once the host's results arrived, its lines printed and the
// frame kept; true when that is done.
bool showResults() {
  Driver& d = gDriver;
  if (gResultsPresent == 0 || gOnlineResultsStatus == kResultsNone) return false;
  if (gChatPane != 5) {
    if (gChatPane >= 2 && gChatPane <= 6 && gCurrentDialog == nullptr) pressKey(platform::scan::kEnter, tabControlTo(gChatPane, 5));
    return false;
  }
  if (!d.resultsSaid) {
    d.resultsSaid = true;
    d.resultsAt = clockNow();
    for (const KvString* line = gChatResultsList != nullptr ? gChatResultsList->head : nullptr; line != nullptr;
         line = line->next) {
      const std::string text = withoutTrailingBlanks(line->text());
      if (!text.empty()) say("results %s", text.c_str());
    }
  }
  // The pane has been drawn and presented a few times since.
  if (!d.screenshotTaken && clockNow() > d.resultsAt + 0.5) {
    d.screenshotTaken = true;
    if (!d.o.screenshot.empty() && keepScreenshot(d.o.screenshot)) say("screenshot %s", d.o.screenshot.c_str());
  }
  return d.screenshotTaken;
}

// Leaving through the chat room: Escape opens the leave question, the pointer goes onto its yes and
// clicks; the leaving screen then says goodbye to the host and ends on the join page.
bool leaveStep() {
  Driver& d = gDriver;
  if (gGameScreen == 18) {
    say("left");
    return true;
  }
  if (gGameScreen != 20) return false;  // the leaving screen
  if (gCurrentDialog == nullptr) {
    if (clockNow() > d.pressedAt + 1.0) pressKey(platform::scan::kEscape);
    return false;
  }
  AbstractControl* yes = gCurrentDialog->controls[0];
  if (yes == nullptr || d.keyDown != 0) return false;
  const int cx = yes->x + yes->width / 2, cy = yes->y + yes->height / 2;
  const bool over = std::abs(gMenuPointer.x - cx) < yes->width / 2 && std::abs(gMenuPointer.y - cy) < yes->height / 2;
  if (!over) {
    if (clockNow() > d.pressedAt + 0.2) {
      platform::input_testing::pushMouseMotion(cx - gMenuPointer.x, cy - gMenuPointer.y);
      d.pressedAt = clockNow();
    }
  } else if (d.leaveStep == 0) {
    platform::input_testing::pushMouseButton(1, true);
    d.leaveStep = 1;
  } else {
    platform::input_testing::pushMouseButton(1, false);
    d.leaveStep = 0;
  }
  return false;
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

// Back in the chat room: its frames send (host) and take in (client) the results; the driver ends after
// its linger (or once its --end-on file exists), an Internet client once its scoreboard changed, a
// leaving client once it has left.
void afterRaceStep() {
  Driver& d = gDriver;
  if (!d.roomSaid && gGameScreen == 20) {
    d.roomSaid = true;
    say("chat room %d", gChatPane);
    sayChatPane();
  }
  if (d.phase == Phase::Leaving) {
    if (leaveStep()) {
      say("quit");
      gQuitGame = 1;
    }
    return;
  }
  const bool shown = gIsSessionHost == 0 && gGameScreen == 20 && showResults();
  const bool scoreboard = d.o.internet && gIsSessionHost == 0 && gScoreboardLinesChanged != 0;
  const bool done = d.o.leave ? shown && (!d.o.internet || scoreboard) : scoreboard;
  if (!d.o.endOn.empty()) {
    if (access(d.o.endOn.c_str(), F_OK) != 0) return;
  } else if (clockNow() <= d.phaseTime + d.o.linger && !done) {
    return;
  }
  sayOnlineRace();
  if (d.o.leave && gIsSessionHost == 0) {
    setPhase(Phase::Leaving);
    return;
  }
  say("quit");
  gQuitGame = 1;
}

// Even passes: a client's clock stepped by exactly one pass while the race runs.
void stepClock() {
  Driver& d = gDriver;
  const bool racing = d.o.evenPasses && gIsSessionHost == 0 && d.phase == Phase::Racing && !d.boxSaid;
  if (racing && !d.stepping) {
    platform::setManualClock(true);
    d.stepping = true;
    d.stepOrigin = platform::clockSeconds();
    d.stepRealOrigin = steadyNow();
  } else if (!racing && d.stepping) {
    platform::setManualClock(false);
    d.stepping = false;
    say("lag %.3f", d.stepBehind);
  }
  if (!d.stepping) return;
  if (d.o.holdBack > 0.0 && d.finishSaid && d.heldBack < d.o.holdBack) {
    // Held back: the stepped clock moves an eighth of a pass a pass while the real clock runs on; what
    // the real clock ran beyond that since the last held pass is measured, counted as held back and not
    // made up afterwards. The passes keep their pace of at most one per 1/30 s.
    const double step = kPass / 8.0;
    const double real = steadyNow();
    if (d.heldPassReal > 0.0) {
      const double lost = std::max(0.0, real - d.heldPassReal - step);
      d.heldBack += lost;
      d.stepRealOrigin += lost;
    }
    d.heldPassReal = real;
    if (d.heldBack >= d.o.holdBack) say("held back %.1f", d.heldBack);
    platform::advanceClock(step);
    std::this_thread::sleep_for(std::chrono::duration<double>(kPass));
    return;
  }
  platform::advanceClock(kPass);
  // The program's own waits (a music fade, say) move the stepped clock at once: the real clock is
  // waited for whenever the stepped one is ahead; when it is behind, the passes follow without a wait.
  const double ahead = (platform::clockSeconds() - d.stepOrigin) - (steadyNow() - d.stepRealOrigin);
  if (ahead > 0.0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
  } else {
    d.stepBehind = std::max(d.stepBehind, -ahead);
  }
}

// A client whose host closed the session (its closing notice came, in the race or after it) or whose
// race lost contact with its host: the message the box shows, printed; then the box answered as
// --answer asks (the driver ends once it closed) or, without one, the driver's end at once.
bool hostClosed() {
  Driver& d = gDriver;
  if (d.o.host) return false;
  if (!d.boxSaid) {
    const bool closed = gJoinFailureReason == kFailureHostAbandon, lost = gJoinFailureReason == kFailureLostContact;
    if (!(closed || lost) || gGameScreen != 38 || gCurrentDialog == nullptr) return false;
    const KvString* first = gDialogTextList != nullptr ? gDialogTextList->head : nullptr;
    say("%s: %s", closed ? "host closed the session" : "lost contact with the host",
        first != nullptr ? withoutTrailingBlanks(first->text()).c_str() : "");
    d.boxSaid = true;
    stepClock();  // a stepped clock follows the real one again
    d.exitCode = closed ? 5 : 6;
    d.autopilot->release();
    if (d.o.answer.empty()) gQuitGame = 1;
    return true;
  }
  if (gCurrentDialog == nullptr) {
    if (d.keyDown == 0) {
      say("box closed on screen %d", gGameScreen);
      gQuitGame = 1;
    }
    return true;
  }
  if (d.keyDown != 0 || clockNow() < d.pressedAt + 0.3) return true;
  if (d.o.answer == "enter") {
    pressKey(platform::scan::kEnter);
  } else if (d.o.answer == "escape") {
    pressKey(platform::scan::kEscape);
  } else if (d.o.answer == "click" && gDialogOkButton != nullptr) {
    const AbstractControl* ok = gDialogOkButton;
    const int cx = ok->x + ok->width / 2, cy = ok->y + ok->height / 2;
    if (gMenuPointer.x != cx || gMenuPointer.y != cy) {
      platform::input_testing::pushMouseMotion(cx - gMenuPointer.x, cy - gMenuPointer.y);
    } else {
      platform::input_testing::pushMouseButton(1, d.answerStep == 0);
      d.answerStep = 1 - d.answerStep;
    }
    d.pressedAt = clockNow();
  }
  return true;
}

void passHook(uint32_t pass) {
  Driver& d = gDriver;
  if (d.keyDown != 0 && pass > d.keyPass) releaseKey();
  const bool boxShown = d.phase != Phase::Open && hostClosed();
  if (boxShown && gQuitGame != 0) return;
  if (driverSeconds() > d.o.seconds) {
    say("out of time");
    if (d.phase == Phase::Racing) {
      d.exitCode = 3;
      sayTraffic();
    } else if (d.phase == Phase::Leaving) {
      d.exitCode = 4;
    }
    if (d.stepping) platform::setManualClock(false);
    gQuitGame = 1;
    return;
  }
  switch (boxShown ? Phase::Open : d.phase) {
    case Phase::Open:
      if (!boxShown) openOrFind();
      break;
    case Phase::Racing: raceStep(); break;
    case Phase::After:
    case Phase::Leaving: afterRaceStep(); break;
    default:
      if (d.o.host) {
        if (d.phase == Phase::ChatRoom || d.phase == Phase::Starting) hostLobbyStep();
      } else {
        clientLobbyStep();
      }
      break;
  }
  if (d.keyDown != 0 && d.keyPass == 0) d.keyPass = pass;
  stepClock();
  // Passes of 1/30 s on the real clock.
  d.nextPass = std::max(d.nextPass + kPass, steadyNow() - kPass);
  if (d.stepping) return;
  const double wait = d.nextPass - steadyNow();
  if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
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

testing_online::FakeAnswer answerRaceOnlineRequest(const testing_online::FakeRequest& r) {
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

int runNetworkRace(const NetworkRaceOptions& options) {
  gDriver = Driver{};
  gDriver.o = options;
  gDriver.begun = steadyNow();
  std::printf("%7.3f pid %d\n", 0.0, static_cast<int>(getpid()));
  std::fflush(stdout);
  std::string root;
  if (!copySampleRoot(&root)) {
    std::fprintf(stderr, "no sample game root (RACING_SAMPLE_ROOT)\n");
    return 2;
  }
  if (chdir(root.c_str()) != 0) return 2;
  platform::setGameRoot(root);
  // Slower than the autopilot's usual cruise, and slower still in sharp turns: the passes of a loaded
  // machine come unevenly, and a sled that misses a gate comes at it anew from before it.
  race_testing::AutopilotSettings pilot;
  pilot.cruiseSpeed = 550.0f;
  pilot.approach = 800.0f;
  pilot.sharpTurn = 0.6f;
  pilot.turnSpeed = 300.0f;
  race_testing::RaceAutopilot autopilot(pilot);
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
        gDriver.service->setScript(answerRaceOnlineRequest);
        gDriver.service->becomeTheService();
        const int32_t login = ClientLogin(gGameSettings.player_name, "snow", 1, 0, &gOnlineUserId, gOnlineUserKey);
        say("login %d", login);
        // The master server's confirmation of the host's registration, which the race end asks for.
        if (gDriver.o.host) gRaceHooks.masterServerRegistered = [] { return true; };
      }
      gSessionRaceParams = RaceParams{};
      gSessionRaceParams.maxRacers = 8;
      gSessionSentObserver = noteSentMessage;
      gSessionHandledObserver = delaySetUp;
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
