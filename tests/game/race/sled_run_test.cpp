// Scripted training runs on Bear Junction through the real program, the local racer alone: after the
// start a fixed script of keys goes through the input layer in 1/30-s passes, and every frame's sled
// state is written to a trace file under the build folder. A force-feedback device that records its
// calls stands in for a joystick from the start on. The runs repeat byte for byte in one process and
// in another; the traces show the throttle, the first gates passed straight from the grid, a jump over
// the snow ramp, the steering and the world edge as the sled body makes them.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/input/force_feedback.h"
#include "game/input/input_devices.h"
#include "game/settings/physics_tunables.h"
#include "game/sim/sled_body.h"
#include "platform/haptic_recorder.h"
#include "platform/input.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/race_autopilot.h"
#include "tests/support/test_paths.h"

extern char** environ;

namespace {

using race_testing::gScript;
using race_testing::kPass;
using race_testing::startTrainingRace;
using race_testing::tap;

using race_testing::kAccelerateKey;  // the default bindings of "accelerate" and "turn_left"
constexpr int kTurnLeftKey = platform::scan::kLeft;
constexpr float kKmh = 3.6f / 100.0f;  // world units per second to km/h
constexpr float kPi = 3.14159265f;

// A script: the throttle held from the start (race clock 0) until `end`, the left key from `leftFrom`
// until `leftTo`.
struct Script {
  const char* name;
  float leftFrom, leftTo, end;
};
// The throttle alone for 10 s from the pole: up the course's west side over the start/finish line
// and through the first two gates, then straight on over the snow ramp north of the course's bend (its
// far end at y 9200) and on north.
constexpr Script kUpTheTrack{"up_the_track", 99.0f, 99.0f, 10.0f};
// A left turn from the start (0.8 s of full left turns the sled through a quarter turn), then
// straight on to the venue's west edge.
constexpr Script kLeftThenWest{"left_then_west", 0.0f, 0.8f, 8.0f};

// One frame of the trace.
struct Sample {
  float clock;
  float x, y, z, yaw, pitch, roll;
  float forward;  // along the sled, units per second
  float belt;     // the track's belt, m/s
  float yawRate;  // about the sled's up axis, radians per second
  int trackContact;
  float airTimer, landingTimer;
  int health;
  float impactLevel;  // 1 at a hull's contact with an object or the ground, decaying to -1
  int slot, nextGate, laps;
};

std::string traceLine(const Sample& s) {
  char text[400];
  std::snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d %.9g %.9g %d %.9g %d %d\n",
                s.clock, s.x, s.y, s.z, s.yaw, s.pitch, s.roll, s.forward, s.belt, s.yawRate, s.trackContact, s.airTimer,
                s.landingTimer, s.health, s.impactLevel, s.nextGate, s.laps);
  return text;
}

std::string traceFile(const Script& script) {
  const std::string folder = std::filesystem::path(testing_support::sampleRoot()).parent_path().string() + "/traces";
  std::filesystem::create_directories(folder);
  return folder + "/sled_run_" + script.name + ".txt";
}

struct ScriptedRun {
  std::vector<Sample> samples;
  std::string trace;
  // Per frame, the force-feedback calls so far at take-off (the spring's stiffness at scale 1000) and
  // at touch-down (scale 10000).
  std::vector<int> takeOffCalls, landingCalls;
  int exitCode = -1;
};

// The recording force-feedback device with the game's effects on it, as a joystick with force
// feedback has them.
class RecordedFeedback {
 public:
  RecordedFeedback() {
    platform::useRecordingHaptics(record_);
    gJoystickDevice = true;
    gJoystickHasForceFeedback = attachForceFeedbackDevice() ? 1 : 0;
    gGameSettings.force_feedback = 1;
    startResistEffect();
  }
  ~RecordedFeedback() {
    releaseForceFeedbackEffects();
    detachForceFeedbackDevice();
    gJoystickHasForceFeedback = 0;
    gJoystickDevice = false;
    platform::useRecordingHaptics(nullptr);
  }
  // The spring's stiffness updates with this value.
  int springUpdates(int32_t value) const {
    int n = 0;
    for (const auto& e : record_->callsOf(platform::HapticRecord::Call::Update)) {
      n += e.id == gForceFeedbackEffects[kEffectSpring].id && e.effect.conditions[0].positiveCoefficient == value;
    }
    return n;
  }

 private:
  std::shared_ptr<platform::HapticRecord> record_ = std::make_shared<platform::HapticRecord>();
};

int32_t feedbackAt(float scale) {
  return static_cast<int32_t>((gGameSettings.force_feedback_strength * 0.5f + 0.5f) * scale);
}

// Runs the script once through the program (runProgram) and writes its trace.
ScriptedRun scriptedRun(const Script& script, const std::function<int()>& runProgram) {
  ScriptedRun run;
  uint32_t startPass = 0;
  bool throttle = false, left = false;
  std::unique_ptr<RecordedFeedback> feedback;
  gScript = [&](uint32_t pass) {
    if (startPass == 0) {
      if (!startTrainingRace(1, 3)) {
        ADD_FAILURE() << "race start";
        gQuitGame = 1;
        return;
      }
      feedback = std::make_unique<RecordedFeedback>();
      startPass = pass;
      platform::advanceClock(59.0);  // on to the countdown
      return;
    }
    platform::advanceClock(kPass);
    if (gGameClock < 0.0f) return;
    GameObject* me = gLocalPlayer;
    const auto* body = static_cast<const PhysicalKVShipObject*>(me->body);
    Sample s{};
    s.clock = gGameClock;
    s.x = body->position.x;
    s.y = body->position.y;
    s.z = body->position.z;
    s.yaw = body->yaw;
    s.pitch = body->pitch;
    s.roll = body->roll;
    s.forward = body->localVelocity.y;
    s.belt = body->track.speed;
    s.yawRate = body->angularVelocity.z;
    s.trackContact = me->sim.trackContact;
    s.airTimer = me->sim.airTimer;
    s.landingTimer = me->sim.landingTimer;
    s.health = me->sim.health;
    s.impactLevel = me->sim.impactLevel;
    s.slot = me->slot;
    s.nextGate = me->nextGate;
    s.laps = me->laps;
    run.samples.push_back(s);
    run.trace += traceLine(s);
    run.takeOffCalls.push_back(feedback->springUpdates(feedbackAt(1000.0f)));
    run.landingCalls.push_back(feedback->springUpdates(feedbackAt(10000.0f)));
    // The keys for the frames to come.
    const bool wantThrottle = gGameClock < script.end;
    const bool wantLeft = gGameClock >= script.leftFrom && gGameClock < script.leftTo;
    if (wantThrottle != throttle) tap(kAccelerateKey, throttle = wantThrottle);
    if (wantLeft != left) tap(kTurnLeftKey, left = wantLeft);
    if (gGameClock >= script.end) {
      feedback.reset();
      gQuitGame = 1;
    }
  };
  run.exitCode = runProgram();
  gScript = nullptr;
  feedback.reset();
  std::ofstream(traceFile(script)) << run.trace;
  return run;
}

bool finite(const Sample& s) {
  for (float v : {s.clock, s.x, s.y, s.z, s.yaw, s.pitch, s.roll, s.forward, s.belt, s.yawRate, s.airTimer, s.landingTimer}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The frames at which the sled leaves the ground (its track contact goes).
std::vector<size_t> takeOffs(const std::vector<Sample>& samples) {
  std::vector<size_t> out;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1].trackContact != 0 && samples[i].trackContact == 0) out.push_back(i);
  }
  return out;
}

void expectSane(const ScriptedRun& run) {
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_GT(run.samples.size(), 30u);
  for (size_t i = 0; i < run.samples.size(); ++i) {
    const Sample& s = run.samples[i];
    ASSERT_TRUE(finite(s)) << "frame " << i;
    EXPECT_LT(std::fabs(s.forward) * kKmh, 210.0f) << "frame " << i;
    EXPECT_LT(std::fabs(s.belt) * 3.6f, 210.0f) << "frame " << i;
  }
}

class SledRun : public race_testing::RaceProgram {
 protected:
  void SetUp() override {
    RaceProgram::SetUp();
    useSmallestScreen();
    drawWithoutPixelWork();
  }
  // The left-then-west run that the turn test reads and the repeat test repeats, run once per process
  // by the first of them.
  const ScriptedRun& leftThenWestRun() {
    static std::unique_ptr<ScriptedRun> run;
    if (run == nullptr) {
      run = std::make_unique<ScriptedRun>(scriptedRun(kLeftThenWest, [this] { return runRace(100000); }));
    }
    return *run;
  }
};

TEST_F(SledRun, FullThrottleUpTheTrackAndOverTheRamp) {
  const ScriptedRun traced = scriptedRun(kUpTheTrack, [this] { return runRace(100000); });
  expectSane(traced);
  if (HasFatalFailure()) return;
  const std::vector<Sample>& s = traced.samples;
  auto at = [&](float t) { return s[static_cast<size_t>(t * 30.0f)]; };
  // From slot 0, facing the first gate: the throttle alone takes the sled through the first gate and
  // the second, in order, without touching anything on the way.
  EXPECT_EQ(s[0].slot, 0);
  EXPECT_NEAR(s[0].x, 6850.0f, 50.0f);
  EXPECT_NEAR(s[0].y, 4000.0f, 50.0f);
  size_t second = 0;  // the first frame with both gates counted
  while (second < s.size() && s[second].nextGate < 2) ++second;
  ASSERT_LT(second, s.size()) << "the second gate was not passed; last frame at (" << s.back().x << ", " << s.back().y
                              << "), next gate " << s.back().nextGate;
  EXPECT_LT(s[second].clock, 5.0f);
  for (size_t i = 0; i <= second; ++i) {
    EXPECT_LE(s[i].impactLevel, 0.0f) << "a collision at frame " << i << " (" << s[i].x << ", " << s[i].y << ")";
    EXPECT_EQ(s[i].health, s[0].health) << "frame " << i;
    EXPECT_EQ(s[i].laps, 0);
    if (i > 0) {
      EXPECT_GE(s[i].nextGate, s[i - 1].nextGate) << "frame " << i;
      EXPECT_LE(s[i].nextGate, s[i - 1].nextGate + 1) << "frame " << i;
    }
  }
  // The belt and the sled gather speed.
  EXPECT_GT(at(1.0f).belt, at(0.5f).belt + 5.0f);
  EXPECT_GT(at(2.0f).belt, at(1.0f).belt + 5.0f);
  EXPECT_GT(at(0.5f).forward, at(0.1f).forward + 300.0f);
  EXPECT_GT(at(1.0f).forward, at(0.5f).forward + 300.0f);
  // Off the ramp's far end (y 9200) at speed: the one take-off of the run until the sled is 4300 past
  // it (further on, on the rougher snow toward the venue's end, the fast sled leaves the ground again).
  size_t window = 0;
  while (window < s.size() && s[window].y < 13500.0f) ++window;
  ASSERT_LT(window, s.size());
  const std::vector<size_t> off = takeOffs(std::vector<Sample>(s.begin(), s.begin() + static_cast<long>(window)));
  ASSERT_EQ(off.size(), 1u);
  const size_t t0 = off[0];
  EXPECT_GT(t0, second);
  EXPECT_GT(s[t0].y, 9000.0f);
  EXPECT_LT(s[t0].y, 9500.0f);
  EXPECT_GT(s[t0].forward, 1100.0f);
  EXPECT_NEAR(s[t0].airTimer, 1.0f, static_cast<float>(kPass));
  const std::vector<int>& offCalls = traced.takeOffCalls;
  EXPECT_EQ(offCalls[window - 1] - offCalls.front(), 1) << "one take-off call so far";
  EXPECT_EQ(offCalls[t0] - offCalls[t0 - 1], 1) << "at the take-off";
  // In the air for several frames, the timer running down (it stops at 0 after a second, and the sled
  // is longer in the air); then down on the springs.
  size_t t1 = t0;
  while (t1 < s.size() && s[t1].trackContact == 0) {
    EXPECT_EQ(s[t1].landingTimer, -1.0f);
    if (t1 > t0 && s[t1 - 1].airTimer > 0.0f) {
      EXPECT_LT(s[t1].airTimer, s[t1 - 1].airTimer);
    } else if (t1 > t0) {
      EXPECT_LE(s[t1].airTimer, s[t1 - 1].airTimer);
    }
    ++t1;
  }
  EXPECT_GE(t1 - t0, 5u) << "frames in the air";
  ASSERT_LT(t1, s.size()) << "lands";
  EXPECT_NEAR(s[t1].landingTimer, contact_scale_time, static_cast<float>(kPass));
  EXPECT_EQ(s[t1].airTimer, -1.0f);
  EXPECT_EQ(traced.landingCalls[t1] - traced.landingCalls[t1 - 1], 1) << "the touch-down's call";
  // And rides on.
  ASSERT_GT(window, t1 + 10);
  for (size_t i = t1; i < t1 + 10; ++i) EXPECT_EQ(s[i].trackContact, 1) << "frame " << i;
  EXPECT_GT(s[t1 + 10].forward, 1000.0f);
  EXPECT_GT(s[t1 + 10].y, s[t1].y + 300.0f);
}

// Unwrapped heading change over the frames [from, to).
float headingChange(const std::vector<Sample>& s, size_t from, size_t to) {
  float total = 0.0f;
  for (size_t i = from + 1; i < to; ++i) total += std::remainder(s[i].yaw - s[i - 1].yaw, 2.0f * kPi);
  return total;
}

TEST_F(SledRun, HeldFullLeftTurnsTheSledAndTheWorldEdgeSendsItBack) {
  const ScriptedRun& traced = leftThenWestRun();
  expectSane(traced);
  if (HasFatalFailure()) return;
  const std::vector<Sample>& s = traced.samples;
  const size_t released = static_cast<size_t>(kLeftThenWest.leftTo * 30.0f);
  ASSERT_GT(s.size(), released + 60);
  // Full left is the positive end of the steering: the yaw rate takes its sign once the skis bite,
  // and the heading turns by more than a quarter turn.
  int positive = 0, counted = 0;
  for (size_t i = 10; i < released; ++i, ++counted) positive += s[i].yawRate > 0.0f;
  EXPECT_GT(positive, counted * 9 / 10);
  EXPECT_GT(headingChange(s, 0, released + 15), kPi / 2.0f);  // with the skis' half second back to straight
  // Then west at full throttle into the world edge's band (2000 units wide): it slows the sled and
  // sends it back before the venue ends (with the throttle still held it rocks there, back east and
  // west again).
  size_t west = released;
  for (size_t i = released; i < s.size(); ++i) {
    if (s[i].x < s[west].x) west = i;
  }
  EXPECT_LT(s[west].x, 2000.0f);
  EXPECT_GT(s[west].x, 0.0f);
  float east = s[west].x;
  for (size_t i = west; i < s.size(); ++i) east = std::max(east, s[i].x);
  EXPECT_GT(east, s[west].x + 200.0f) << "sent back east";
}

// The trace of a script run by a second process of this test program (the test below, which runs
// only when RACING_SLED_TRACE names its output).
std::string traceFromAnotherProcess(const Script& script) {
  const std::string out = traceFile(script) + ".child";
  std::filesystem::remove(out);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=SledRun.TraceForAnotherProcess";
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back("RACING_SLED_TRACE=" + out);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return "spawn failed";
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(SledRun, TracesRepeatByteForByteInOneProcessAndInTwo) {
  const ScriptedRun& first = leftThenWestRun();
  const ScriptedRun second = scriptedRun(kLeftThenWest, [this] { return runRace(100000); });
  ASSERT_GT(first.trace.size(), 1000u);
  EXPECT_TRUE(first.trace == second.trace) << "two runs in one process";
  const std::string other = traceFromAnotherProcess(kLeftThenWest);
  EXPECT_TRUE(first.trace == other) << "a run in another process: " << other.substr(0, 200);
}

TEST_F(SledRun, TraceForAnotherProcess) {
  const char* out = std::getenv("RACING_SLED_TRACE");
  if (out == nullptr) GTEST_SKIP() << "run by TracesRepeatByteForByteInOneProcessAndInTwo";
  const ScriptedRun traced = scriptedRun(kLeftThenWest, [this] { return runRace(100000); });
  std::ofstream(out) << traced.trace;
}

}  // namespace
