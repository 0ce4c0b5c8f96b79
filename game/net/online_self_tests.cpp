// The developer's checks of the older online requests.
#include "game/net/online_self_tests.h"

#include <cstdio>
#include <memory>

#include "game/net/online_login.h"
#include "game/net/online_login_requests.h"
#include "game/net/online_older_requests.h"
#include "game/net/online_request.h"
#include "game/net/online_result_posting.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"

// Runs the older login, registration and result requests with fixed test data, leaving a person to
// judge the printed text or the returned code. The one-racer posting reads the cid and key of the
// last e-mail login from globals, so that login has to come first. The eight-racer check logs in
// by account name instead and swaps the global race order and parameters for its own while
// postRaceResults runs, so no race may use them meanwhile.
OnlineSelfTestSettings gOnlineSelfTestSettings;

namespace {

constexpr int kTestAccounts = 9;
constexpr int kTestRacers = 8;

}  // namespace

int32_t registrationSelfTest(const char* email, const char* password) {
  // The login's result is not looked at: the registration goes out either way, and its result
  // alone decides the printed text.
  verifyUserByEmail(email, password);
  const int32_t result = registerGameResult("count=2&nplayers=2&gametime=400&world=HELLO&cid0=1&cid1=1");
  std::printf("%s", result == kOnlineResultDone ? "Registration ok.\n"
                    : result == kOnlineResultRefused ? "Almost ok.\n"
                                                     : "ERROR!!\n");
  return result;
}

void MLpostningTest() {
  const std::string venue = urlEncode(gOnlineSelfTestSettings.venue.c_str());
  char head[256];
  std::snprintf(head, sizeof head, "count=%d&nplayers=%d&world=%s&gametime=%d&", 1, 1, venue.c_str(), 600);
  const std::string racer = "cid0=" + urlEncode(gEmailLoginCid) + "&key0=";
  const std::string tail = "&points0=123&experience0=10&a=b";
  const std::string request = "/cgi-bin/registergame.cgi?" + std::string(head) + racer + urlEncode(gEmailLoginKey) + tail;
  // The key is a secret: the printed copy masks it.
  std::printf("Now sending this:\n%s%s%s***%s\n", "/cgi-bin/registergame.cgi?", head, racer.c_str(), tail.c_str());
  const char* reply = postOnlineRequest(request.c_str());
  std::printf("my_ret=\n");
  if (reply != nullptr) std::printf("%s\n", reply);
  std::printf("MLpostningTest: Something must have happened...\n");
}

int32_t onlineResultsSelfTest() {
  struct Account {
    int32_t id = 0;
    char key[kOnlineUserKeySize] = {};
  } accounts[kTestAccounts];
  for (int i = 0; i < kTestAccounts; ++i) {
    char name[16];  // "t" and any int
    std::snprintf(name, sizeof name, "t%d", i + 1);
    int32_t rank = 0, experience = 0;
    char title[kOnlineTitleSize] = {};
    verifyUser(name, gOnlineSelfTestSettings.passwords[i].c_str(), &accounts[i].id, accounts[i].key, &rank,
               &experience, title);
  }

  // A race of the first eight accounts, set up beside the session's own and put back afterwards.
  auto players = std::make_unique<SessionPlayer[]>(kSessionSlots);
  auto racers = std::make_unique<GameObject[]>(kTestRacers);
  for (int i = 0; i < kTestRacers; ++i) {
    SessionPlayer& s = players[i];
    std::snprintf(s.name, sizeof s.name, "t%d", i + 1);
    s.connected = 1;
    s.onlineUserId = accounts[i].id;
    std::snprintf(s.onlineUserKey, sizeof s.onlineUserKey, "%s", accounts[i].key);
    // postRaceResults clears this place and sets it from the list position, so the first racer is
    // posted as place 1, not 8.
    s.resultPlace = static_cast<int16_t>(kTestRacers - i);
    racers[i].slot = static_cast<uint8_t>(i);
    racers[i].points = static_cast<int16_t>(2 * i);
    // The links follow the slots and the last one ends the list, so the racer with 0 points leads
    // and the one with 14 comes last.
    racers[i].orderNext = i + 1 < kTestRacers ? &racers[i + 1] : nullptr;
  }
  const RaceParams savedParams = gSessionRaceParams;
  GameObject* const savedOrder = gRaceOrder;
  gSessionRaceParams = RaceParams{};
  std::snprintf(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue, "%s", gOnlineSelfTestSettings.venue.c_str());
  gSessionRaceParams.timeLimit = 600;
  gRaceOrder = &racers[0];
  const int32_t result = postRaceResults(players.get());
  // The old order must be back before this function returns, because the test racers are freed
  // then and gRaceOrder would point at released memory.
  gRaceOrder = savedOrder;
  gSessionRaceParams = savedParams;
  return result;
}

int32_t onlineIdleCheckA() { return 0; }
int32_t onlineIdleCheckB() { return 0; }
int32_t onlineIdleCheckC() { return 1; }
