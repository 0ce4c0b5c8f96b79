// Every reader of a key in the race and its menus takes a quick tap once: a press and its release that
// arrive together between two passes act exactly once, at 200 passes a second (the racer controls read
// only every 0.03 s, so they skip passes) and at 10; a key held for a second acts as held. And each
// press acts on the reader that had the focus when it came, at 30 and 120 passes a second: the Enter
// of the leave question does not reach the race, a key held as the in-race menu opens does not act in
// it, the throttle held across the menu rides on, and Down, Down, Enter between two passes all count.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu_frame.h"
#include "game/frontend/menu_state.h"
#include "game/settings/game_settings.h"
#include "game/settings/key_bindings.h"
#include "game/net/lobby_dialogs.h"
#include "game/race/camera/camera_view.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "platform/input.h"
#include "tests/game/race/race_program_fixture.h"

namespace {
// Named within, so that the unity build's neighbours cannot clash with these short names.
namespace key_taps {

using race_testing::gScript;
using race_testing::startTrainingRace;
using race_testing::tap;
// The race program with the scripts' runs: one race per pass length, on the smallest screen.
class KeyTaps : public race_testing::RaceProgram {
 protected:
  template <typename S>
  void runAtPassRates(std::initializer_list<double> passes, uint32_t passLimit,
                      const std::function<void(const S&, const char*)>& check = {}) {
    useSmallestScreen();
    drawWithoutPixelWork();
    for (const double pass : passes) {
      char rate[32];
      std::snprintf(rate, sizeof rate, "%.0f passes a second", 1.0 / pass);
      SCOPED_TRACE(rate);
      S script(pass);
      gScript = [&](uint32_t n) {
        if (n > passLimit_ || !script.step(n)) gQuitGame = 1;
        platform::advanceClock(pass);
      };
      EXPECT_EQ(runRace(passLimit), 0);
      EXPECT_TRUE(script.done()) << "the run ended before every case was tried";
      if (check) check(script, rate);
    }
  }
};
namespace scan = platform::scan;

enum class Count { Changes, Rises };  // what counts as one act: any change of the value, or a rise from 0

// One reader of a key: the state in which it reads (`prepare` puts the game there, `ready` says it is
// there), the value whose changes are its acts, and what a one-second hold does.
struct Reader {
  std::string name;
  int key;
  std::function<void()> prepare;
  std::function<bool()> ready;
  std::function<int()> value;
  Count count;
  int heldLeast, heldMost;            // acts of the hold; 0, 0: no hold is tried
  std::function<bool()> heldNow;      // true while the hold is on (checked 0.3 s into it)
};

bool racing() { return gRace.preStart == 0 && gGameClock > 1.0f && !gMenuActive && gCurrentDialog == nullptr; }
bool inRaceMenu() { return gMenuActive && gGameScreen == 35 && gCurrentDialog == nullptr; }
bool leaveQuestion() { return gMenuActive && gCurrentDialog != nullptr; }
void openInRaceMenu() {
  if (gMenuActive) return;
  gMenuActive = 1;
  gGameScreen = 35;
  gGameSubPage = 1;
  gGameRow = 1;
}
void closeMenu() {
  if (gCurrentDialog != nullptr) closeCurrentDialog();
  gMenuActive = 0;
  gRace.paused = 0;
}
void openLeaveQuestion() {
  openInRaceMenu();
  if (gCurrentDialog == nullptr) ShowLeaveRaceDialog();
}
int16_t& questionRow() { return gDialogRows[gCurrentDialog->kind & 7]; }

std::vector<Reader> readers() {
  auto local = [] { return gLocalPlayer->controls; };
  return {
      {"space in the start wait", scan::kSpace, [] {},
       [] { return gRace.preStart != 0 && gFrameTime - gRace.raceLoadedTime > 5.5f; },
       [] { return int(gRace.preStart); }, Count::Changes, 0, 0, nullptr},
      {"change view", 47, closeMenu, racing, [] { return int(gCameraState * 8 + gChaseIndex); }, Count::Changes, 2, 5,
       nullptr},
      {"a stunt key", 42, closeMenu, racing, [local] { return int(local().trick); }, Count::Rises, 1, 1,
       [local] { return local().trick != 0; }},
      {"the throttle", 45, closeMenu, racing, [local] { return int(local().throttle > 0.0f); }, Count::Rises, 1, 1,
       [local] { return local().throttle > 0.0f; }},
      {"pause", 25, closeMenu, [] { return racing() && gRace.paused == 0; }, [] { return int(gRace.paused); },
       Count::Changes, 1, 1, nullptr},
      {"Escape to the in-race menu", scan::kEscape, closeMenu, racing, [] { return int(gMenuActive); },
       Count::Changes, 1, 1, nullptr},
      {"a menu row step", scan::kDown, openInRaceMenu, inRaceMenu, [] { return int(gInRaceMenuRow); }, Count::Changes,
       3, 6, nullptr},
      {"Tab in the leave question", scan::kTab, openLeaveQuestion, leaveQuestion, [] { return int(questionRow()); },
       Count::Changes, 3, 6, nullptr},
      // Escape answers no: the question closes and the in-race menu stays.
      {"Escape in the leave question", scan::kEscape, openLeaveQuestion, leaveQuestion,
       [] { return int(gCurrentDialog != nullptr) + 2 * int(gMenuActive); }, Count::Changes, 1, 1, nullptr},
      // Enter on no: the question closes, and the menu row under it (leave) does not open it again.
      {"Enter in the leave question", scan::kEnter,
       [] {
         openLeaveQuestion();
         gInRaceMenuRow = 0;
         questionRow() = 1;
       },
       leaveQuestion, [] { return int(gCurrentDialog != nullptr) + 2 * int(gMenuActive); }, Count::Changes, 1, 1,
       nullptr},
      {"Escape in the in-race menu", scan::kEscape, openInRaceMenu, inRaceMenu, [] { return int(gMenuActive); },
       Count::Changes, 1, 1, nullptr},
  };
}

// The scripts' first pass starts a three-lap training race with four racers and answers false; later
// passes answer true with the seconds since then (`passSeconds` a pass).
bool raceUnderWay(uint32_t pass, uint32_t& loadPass, double passSeconds, double* now) {
  if (loadPass == 0) {
    EXPECT_TRUE(startTrainingRace(4, 3));
    loadPass = pass;
    return false;
  }
  *now = (pass - loadPass) * passSeconds;
  return true;
}

// What one run saw: per reader, the acts of the tap and of the hold, and whether the hold showed held.
struct Seen {
  int tapActs = -1, heldActs = -1;
  bool heldShown = true;
};

class Script {
 public:
  explicit Script(double pass) : pass_(pass), readers_(readers()), seen_(readers_.size()) {}

  // One pass of the main loop's hook; false once every reader is done.
  bool step(uint32_t pass) {
    double now = 0.0;
    if (!raceUnderWay(pass, loadPass_, pass_, &now)) return true;
    if (index_ >= readers_.size()) return false;
    Reader& r = readers_[index_];
    Seen& seen = seen_[index_];
    switch (phase_) {
      case kPrepare:  // the state the key reads in, kept for a moment
        if (now < 1.0) return true;  // the race settles
        r.prepare();
        phaseStart_ = now;
        phase_ = kWait;
        return true;
      case kWait:
        if (now - phaseStart_ < 0.3 || !r.ready()) return true;
        last_ = r.value();
        acts_ = 0;
        if (holding_) {
          tap(r.key, true);
        } else {
          tap(r.key, true);
          tap(r.key, false);  // press and release together, between two passes
        }
        phaseStart_ = now;
        phase_ = holding_ ? kHold : kSettle;
        heldChecked_ = false;
        return true;
      case kHold:
        observe(r);
        if (r.heldNow && !heldChecked_ && now - phaseStart_ >= 0.3) {
          seen.heldShown = r.heldNow();
          heldChecked_ = true;
        }
        if (now - phaseStart_ < 1.0) return true;
        tap(r.key, false);
        phaseStart_ = now;
        phase_ = kSettle;
        return true;
      case kSettle:
        observe(r);
        if (now - phaseStart_ < 0.8) return true;
        (holding_ ? seen.heldActs : seen.tapActs) = acts_;
        if (!holding_ && r.heldLeast > 0) {
          holding_ = true;
        } else {
          holding_ = false;
          ++index_;
        }
        phase_ = kPrepare;
        return true;
    }
    return true;
  }

  void check(const char* rate) const {
    for (size_t i = 0; i < readers_.size(); ++i) {
      const Reader& r = readers_[i];
      const Seen& s = seen_[i];
      SCOPED_TRACE(std::string(rate) + ", " + r.name);
      EXPECT_EQ(s.tapActs, 1) << "a tap acts once";
      if (r.heldLeast > 0) {
        EXPECT_GE(s.heldActs, r.heldLeast) << "held for a second";
        EXPECT_LE(s.heldActs, r.heldMost) << "held for a second";
        EXPECT_TRUE(s.heldShown) << "reads as held while held";
      }
    }
  }

  bool done() const { return index_ >= readers_.size(); }

 private:
  enum Phase { kPrepare, kWait, kHold, kSettle };
  void observe(const Reader& r) {
    const int value = r.value();
    if (value != last_ && (r.count == Count::Changes || last_ == 0)) ++acts_;
    last_ = value;
  }

  double pass_;
  std::vector<Reader> readers_;
  std::vector<Seen> seen_;
  uint32_t loadPass_ = 0;
  size_t index_ = 0;
  Phase phase_ = kPrepare;
  bool holding_ = false;
  bool heldChecked_ = false;
  double phaseStart_ = 0.0;
  int last_ = 0;
  int acts_ = 0;
};


// ---- One owner for each press ------------------------------------------------------------------------
// Sequences of keys that pass between two readers (the race, its menu, the leave question): each press
// acts once, on the reader that had the focus when it came, however many fall between two passes.

// One burst of key changes, pushed together between two passes, and the seconds to the next burst.
struct Burst {
  std::vector<std::pair<int, bool>> keys;  // scan code, down
  double then;
  double stall = 0.0;  // seconds the pass after the burst takes (0: an ordinary pass)
};

struct Owned {
  std::string name;
  std::function<void()> prepare;
  std::vector<Burst> bursts;
  double watch;                      // seconds watched after the last burst
  std::function<void(int)> observe;  // each pass from the first burst on; the argument: the burst due next
  std::function<void()> check;       // after the watch
  // The keys reach the input layer at the main loop's pump, as a real keyboard's do, so that a stalled
  // pass reads the keys as the last pump left them.
  bool atPump = false;
};

std::vector<std::pair<int, bool>> taps(std::initializer_list<int> keys) {
  std::vector<std::pair<int, bool>> out;
  for (int key : keys) {
    out.push_back({key, true});
    out.push_back({key, false});
  }
  return out;
}

// What the cases watch, cleared by each case's prepare.
struct Watched {
  int raceEnters = 0;     // acts of the race on Enter (bound to change the view as well as to talk)
  int lastView = -1;
  int rowSteps = 0;       // changes of the in-race menu's row while it is open
  int lastRow = -2;
  bool sawSetUp = false;  // the set-up page came up
  bool sawQuestion = false;
  bool clockWentBack = false;
  bool menuOpen = false;
  bool throttleAfter = false;
  float lastClock = 0.0f;
  bool questionClosed = false;      // the question was closed at a pass after the last burst
  int questionSteps = 0;            // changes of the question's highlighted answer
  int lastAnswer = -2;
  std::vector<int> answerBefore;    // the highlighted answer at the last pass before each burst
};
Watched gWatched;

// Counts the in-race menu's row steps while it is open.
void countRowSteps() {
  if (!inRaceMenu()) return;
  if (gWatched.lastRow != -2 && gInRaceMenuRow != gWatched.lastRow) ++gWatched.rowSteps;
  gWatched.lastRow = gInRaceMenuRow;
}
// Counts the question's answer changes while it is open.
void countAnswerSteps() {
  if (!leaveQuestion()) return;
  const int answer = questionRow();
  if (gWatched.lastAnswer != -2 && answer != gWatched.lastAnswer) ++gWatched.questionSteps;
  gWatched.lastAnswer = answer;
}

void startWatching() {
  closeMenu();
  gWatched = Watched{};
}

// Enter, the talk key, also changes the view, so that the race's taking it shows in a race without chat.
constexpr int kChangeViewSlot = 14;
void enterChangesTheView() {
  startWatching();
  bindSlot(gGameSettings.keyBindings, kChangeViewSlot, kDeviceKeyboard, scan::kEnter);
}
void viewKeyBack() { bindSlot(gGameSettings.keyBindings, kChangeViewSlot, kDeviceKeyboard, 47); }

// Stalled passes: a key pressed, read and then let go, its release waiting for the pump while a pass of
// 0.3 s or 1 s runs, acts once; a key held across a stalled pass still repeats.
void addStalledCases(std::vector<Owned>& cases) {
  for (const double stall : {0.3, 1.0}) {
    const std::string pass = std::to_string(stall).substr(0, 3) + "-s";
    cases.push_back({"Down pressed, read, and let go in a " + pass + " pass steps the in-race menu once", startWatching,
                     {{taps({scan::kEscape}), 0.5},
                      {{{scan::kDown, true}}, 0.1},
                      {{{scan::kDown, false}}, 0.6, stall}},
                     0.3, [](int next) { if (next >= 2) countRowSteps(); },
                     [] { EXPECT_EQ(gWatched.rowSteps, 1) << "steps of the menu's row"; }, true});
    cases.push_back({"Tab pressed, read, and let go in a " + pass + " pass moves the question's answer once",
                     startWatching,
                     {{taps({scan::kEscape}), 0.5},
                      {taps({scan::kEnter}), 0.5},
                      {{{scan::kTab, true}}, 0.1},
                      {{{scan::kTab, false}}, 0.6, stall}},
                     0.3, [](int next) { if (next >= 3) countAnswerSteps(); },
                     [] { EXPECT_EQ(gWatched.questionSteps, 1) << "moves of the question's answer"; }, true});
  }
  cases.push_back({"Down held across a 1-s pass still repeats in the in-race menu", startWatching,
                   {{taps({scan::kEscape}), 0.5}, {{{scan::kDown, true}}, 0.1}, {{}, 0.5, 1.0}, {{{scan::kDown, false}}, 0.5}},
                   0.3, [](int next) { if (next >= 2) countRowSteps(); },
                   [] { EXPECT_GE(gWatched.rowSteps, 2) << "the press and a repeat"; }, true});
}

std::vector<Owned> ownedCases() {
  auto enterInRace = [](int) {
    const int view = int(gCameraState * 8 + gChaseIndex);
    if (racing() && gWatched.lastView >= 0 && view != gWatched.lastView) ++gWatched.raceEnters;
    gWatched.lastView = view;
    if (leaveQuestion()) gWatched.sawQuestion = true;
  };
  std::vector<Owned> cases = {
      // Escape opens the menu on its first row (leave the race); Enter opens the question and stays held
      // through it; Escape answers no; Escape closes the menu. The race never sees the Enter: no chat.
      {"the Enter of the leave question stays out of the race", enterChangesTheView,
       {{taps({scan::kEscape}), 0.3},
        {{{scan::kEnter, true}}, 0.3},
        {taps({scan::kEscape}), 0.3},
        {taps({scan::kEscape}), 0.3},
        {{{scan::kEnter, false}}, 0.0}},
       1.0, enterInRace,
       [] {
         viewKeyBack();
         EXPECT_TRUE(gWatched.sawQuestion) << "the question opened";
         EXPECT_FALSE(gMenuActive) << "back in the race";
         EXPECT_EQ(gWatched.raceEnters, 0) << "acts of the race on the Enter that opened the question";
       }},
      // The same with Enter let go inside the question.
      {"a tap of Enter in the in-race menu stays out of the race", enterChangesTheView,
       {{taps({scan::kEscape}), 0.3}, {taps({scan::kEnter}), 0.3}, {taps({scan::kEscape}), 0.3},
        {taps({scan::kEscape}), 0.0}},
       1.0, enterInRace,
       [] {
         viewKeyBack();
         EXPECT_TRUE(gWatched.sawQuestion);
         EXPECT_FALSE(gMenuActive);
         EXPECT_EQ(gWatched.raceEnters, 0);
       }},
      // Down held for the race (leaning back) when Escape opens the menu: it does not step the menu's rows.
      {"a key held as the in-race menu opens does not act in it", startWatching,
       {{{{scan::kDown, true}}, 0.3}, {taps({scan::kEscape}), 1.2}, {taps({scan::kEscape}), 0.3},
        {{{scan::kDown, false}}, 0.0}},
       0.3,
       [](int next) {
         if (next < 1 || next > 2 || !inRaceMenu()) return;
         if (gWatched.lastRow != -2 && gInRaceMenuRow != gWatched.lastRow) ++gWatched.rowSteps;
         gWatched.lastRow = gInRaceMenuRow;
       },
       [] {
         EXPECT_NE(gWatched.lastRow, -2) << "the menu opened";
         EXPECT_EQ(gWatched.rowSteps, 0) << "steps of the menu's row by the race's held key";
       }},
      // The throttle held across the menu is still the race's when the menu closes.
      {"the throttle held across the in-race menu rides on after it", startWatching,
       {{{{45, true}}, 0.3}, {taps({scan::kEscape}), 0.5}, {taps({scan::kEscape}), 0.6}, {{{45, false}}, 0.0}},
       0.2,
       [](int next) {
         if (next == 3 && racing() && gLocalPlayer->controls.throttle > 0.0f) gWatched.throttleAfter = true;
       },
       [] { EXPECT_TRUE(gWatched.throttleAfter) << "the held throttle after the menu closed"; }},
      // Down, Down, Enter between two passes: the menu takes all three, in order, and restarts the race
      // (the third row); losing one Down took the set-up page, losing both left the race.
      {"Down, Down, Enter in one pass take the in-race menu's third row", startWatching,
       {{taps({scan::kEscape}), 0.5}, {taps({scan::kDown, scan::kDown, scan::kEnter}), 0.0}},
       1.0,
       [](int next) {
         if (next == 0) return;
         if (gGameScreen == 6) gWatched.sawSetUp = true;
         if (gGameClock < gWatched.lastClock - 0.5f) gWatched.clockWentBack = true;
         gWatched.lastClock = gGameClock;
       },
       [] {
         EXPECT_FALSE(gWatched.sawSetUp) << "the set-up page came up";
         EXPECT_TRUE(gWatched.clockWentBack) << "the race restarted";
       }},
      // Escape answers no, and the Enter typed with it acts on the in-race menu after it, on its row
      // (leave the race): the question opens again.
      {"Escape, Enter in one pass answer no, then open the question again", startWatching,
       {{taps({scan::kEscape}), 0.5}, {taps({scan::kEnter}), 0.5}, {taps({scan::kEscape, scan::kEnter}), 0.0}},
       0.5,
       [](int next) {
         if (next == 3 && !leaveQuestion()) gWatched.questionClosed = true;
       },
       [] {
         EXPECT_TRUE(gWatched.questionClosed) << "Escape answered no";
         EXPECT_TRUE(leaveQuestion()) << "the Enter after it opened the question again";
       }},
      // The answers stand side by side: Left takes yes, Right no, each press once and in order.
      {"Left and Right move between yes and no", startWatching,
       {{taps({scan::kEscape}), 0.5},
        {taps({scan::kEnter}), 0.5},
        {taps({scan::kLeft}), 0.3},
        {taps({scan::kRight}), 0.3},
        {taps({scan::kLeft}), 0.3},
        {taps({scan::kLeft, scan::kRight}), 0.3}},
       0.3,
       [](int next) {
         if (gWatched.answerBefore.size() < static_cast<size_t>(next) + 1) gWatched.answerBefore.resize(next + 1, -2);
         gWatched.answerBefore[next] = leaveQuestion() ? questionRow() : -1;
       },
       [] {
         // Before each burst from the third on, and after the last: opened on no, then yes, no, yes, no.
         const std::vector<int> expected = {1, 0, 1, 0, 1};
         ASSERT_EQ(gWatched.answerBefore.size(), 7u);
         EXPECT_EQ(std::vector<int>(gWatched.answerBefore.begin() + 2, gWatched.answerBefore.end()), expected);
       }},
  };
  addStalledCases(cases);
  return cases;
}

class OwnedScript {
 public:
  explicit OwnedScript(double pass) : pass_(pass), cases_(ownedCases()) {}

  bool step(uint32_t pass) {
    double now = 0.0;
    if (!raceUnderWay(pass, loadPass_, pass_, &now)) return true;
    if (index_ >= cases_.size()) return false;
    // The start wait ends with a tap of the space bar.
    if (gRace.preStart != 0) {
      if (now - spaceAt_ > 6.0 && gFrameTime - gRace.raceLoadedTime > 5.5f) {
        tap(scan::kSpace, true);
        tap(scan::kSpace, false);
        spaceAt_ = now;
      }
      if (phase_ != kWatch) return true;
    }
    Owned& c = cases_[index_];
    switch (phase_) {
      case kPrepare:
        if (!racing() && !gMenuActive) return true;
        c.prepare();
        phaseStart_ = now;
        phase_ = kReady;
        return true;
      case kReady:
        if (now - phaseStart_ < 0.5 || !racing()) return true;
        burst_ = 0;
        phase_ = kPlay;
        phaseStart_ = now;
        [[fallthrough]];
      case kPlay:
        if (burst_ > 0) c.observe(static_cast<int>(burst_));
        if (burst_ > 0 && now - phaseStart_ < c.bursts[burst_ - 1].then) return true;
        if (burst_ < c.bursts.size()) {
          if (burst_ == 0 && c.atPump) platform::input_testing::deliverAtPump(true);
          for (const auto& [key, down] : c.bursts[burst_].keys) tap(key, down);
          // A stalled pass: the clock moves on by the stall (the hook's pass included) before the next.
          if (c.bursts[burst_].stall > 0.0) platform::advanceClock(c.bursts[burst_].stall - pass_);
          ++burst_;
          phaseStart_ = now;
          return true;
        }
        phase_ = kWatch;
        phaseStart_ = now;
        return true;
      case kWatch:
        c.observe(static_cast<int>(burst_));
        if (now - phaseStart_ < c.watch) return true;
        {
          SCOPED_TRACE(c.name);
          c.check();
        }
        platform::input_testing::deliverAtPump(false);
        closeMenu();
        ++index_;
        phase_ = kPrepare;
        return true;
    }
    return true;
  }
  bool done() const { return index_ >= cases_.size(); }

 private:
  enum Phase { kPrepare, kReady, kPlay, kWatch };
  double pass_;
  std::vector<Owned> cases_;
  uint32_t loadPass_ = 0;
  size_t index_ = 0;
  size_t burst_ = 0;
  Phase phase_ = kPrepare;
  double phaseStart_ = 0.0;
  double spaceAt_ = -10.0;
};

}  // namespace key_taps

using key_taps::KeyTaps;
using key_taps::Script;

TEST_F(KeyTaps, EveryReaderTakesATapOnceAtAFastAndASlowPassRateAndAHeldKeyActsAsHeld) {
  runAtPassRates<Script>({1.0 / 200.0, 1.0 / 10.0}, 40000, [](const Script& script, const char* rate) {
    script.check(rate);
  });
}

TEST_F(KeyTaps, EachPressActsOnceOnTheReaderThatHadTheFocus) {
  runAtPassRates<key_taps::OwnedScript>({1.0 / 30.0, 1.0 / 120.0}, 20000);
}

}  // namespace
