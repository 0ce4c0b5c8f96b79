// A network race between two programs on a LAN of network namespaces, through the real race set-up
// and race step (the session driver's race modes): the client's clock follows the host's, both start
// the race together, perform the same game events and end with the same finishing order, chat in the
// race reaches both screens, and a third program that arrives while the race runs waits for it and
// hears when it is over. Skipped where namespaces cannot be made.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/net/netns_harness.h"
#include "tests/support/pixel_work.h"
#include "tests/support/test_paths.h"

namespace {

const std::string kDriver = RACING_SESSION_DRIVER;
// The race drivers run the whole program, which keeps the system's GL driver loaded to its end: its
// allocations are not the program's leaks. The races read no pixel of theirs (what the screens show is
// read back as the programs' own lines): the GL driver skips the pixel work.
const std::string kRaceDriver = std::string("env ASAN_OPTIONS=detect_leaks=0 ") + test_support::kPixelWorkSwitch +
                                "=" + test_support::kNoPixelWork + " " + kDriver;

// The lines that hold `piece`, with the leading time stamp taken off.
std::vector<std::string> linesWith(const std::string& out, const std::string& piece) {
  std::vector<std::string> found;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(piece);
    if (at != std::string::npos && at <= 9) found.push_back(line.substr(at));
  }
  return found;
}

// The numbers after `piece` on each of its lines, in order.
std::vector<std::vector<double>> numbersOfEach(const std::string& out, const std::string& piece) {
  std::vector<std::vector<double>> all;
  for (const std::string& line : linesWith(out, piece + " ")) {
    std::vector<double>& values = all.emplace_back();
    std::istringstream in(line.substr(piece.size()));
    for (std::string word; in >> word;) {
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      if (end != word.c_str()) values.push_back(v);
    }
  }
  return all;
}

// The numbers after `piece` on its last line; empty when there is none.
std::vector<double> lastNumbers(const std::string& out, const std::string& piece) {
  const std::vector<std::vector<double>> all = numbersOfEach(out, piece);
  return all.empty() ? std::vector<double>{} : all.back();
}

// A time (ms of the host's clock) and a place on the ground.
struct Sample {
  double ms, x, y;
};

std::vector<Sample> samplesOf(const std::string& out, const std::string& piece) {
  std::vector<Sample> samples;
  for (const std::vector<double>& v : numbersOfEach(out, piece)) {
    if (v.size() == 3) samples.push_back({v[0], v[1], v[2]});
  }
  return samples;
}

// The longest frame step: a pass that the machine held up longer moves the sleds on by this much only.
constexpr double kLongestFrameMs = 120.0;
// A client that carried its newest state of the host's racer on longer than two send intervals had
// heard nothing newer for that long (the host stood held up, or its states came late): what it shows
// then is the racer carried on through the silence, not what the states say.
constexpr double kSilentMs = 250.0;
// How long after such a silence, or a hold of the client's own, the passes are left out: its copy of
// the host's racer catches up with where its newest state puts it (two send intervals).
constexpr double kSettleMs = 250.0;
// How long a crash pass's run-on stands for the passes after it: once its rider is thrown the client
// simulates the copy of the host's sled in full, and the copy slides on with the speed it had until it
// settles back on where its owner's sled came to rest (seen: 238 units off 0.45 s after the rider left
// the seat, on two cores beside the rest of the suite).
constexpr double kCrashRunOnMs = 1000.0;
// How long before (or after) the place its newest state carried on reaches the client shows the host's
// racer: at the median, and at the 5th and 95th percentiles (measured: a few ms at the median on a
// quiet machine, up to 50 beside heavy load, where the client now and then reads two states in one
// pass; 30 to 40 ms at the 5th and 95th on a quiet machine, up to 140 beside heavy load).
constexpr double kBehindMedianMs = 60.0;
constexpr double kBehindMs = 200.0;

// The host's racer by the host's own passes: where it rode at each, by the host's clock and by its own
// time, which a pass that the machine held up longer than the longest frame step advanced by that step
// only (the sled moved on by the step, the clock by the whole hold).
class HostRide {
 public:
  explicit HostRide(const std::vector<Sample>& rides) : rides_(rides) {
    double own = rides_.empty() ? 0.0 : rides_.front().ms;
    for (size_t i = 0; i < rides_.size(); ++i) {
      if (i > 0) {
        const double step = rides_[i].ms - rides_[i - 1].ms;
        if (step > kLongestFrameMs) ++holds_;
        own += std::min(step, kLongestFrameMs);
      }
      own_.push_back(own);
    }
  }

  // The racer's own time at the host's clock time `ms`.
  double ownTimeAt(double ms) const {
    const auto next =
        std::upper_bound(rides_.begin(), rides_.end(), ms, [](double t, const Sample& a) { return t < a.ms; });
    if (next == rides_.begin()) return own_.front() - (rides_.front().ms - ms);
    const size_t i = static_cast<size_t>(next - rides_.begin()) - 1;
    if (i + 1 == rides_.size()) return own_.back() + (ms - rides_.back().ms);
    return own_[i] + std::min(ms - rides_[i].ms, kLongestFrameMs);
  }

  // Where the racer's path between its own times `from` and `to` passes nearest to the place: how far
  // off, and at what own time.
  struct Nearest {
    double distance = 1e30, ownMs = 0.0;
  };
  Nearest nearest(double from, double to, double x, double y) const {
    Nearest best;
    for (size_t i = 0; i + 1 < rides_.size(); ++i) {
      const double t0 = std::max(own_[i], from), t1 = std::min(own_[i + 1], to);
      if (t0 > t1 || !(own_[i + 1] > own_[i])) continue;
      const Sample& a = rides_[i];
      const Sample& b = rides_[i + 1];
      const double span = own_[i + 1] - own_[i];
      const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
      double f = length2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
      f = std::clamp(f, (t0 - own_[i]) / span, (t1 - own_[i]) / span);
      const double d = std::hypot(x - (a.x + dx * f), y - (a.y + dy * f));
      if (d < best.distance) best = {d, own_[i] + span * f};
    }
    return best;
  }

  // The racer's own time at the host's first pass at or after the host's clock time `ms`.
  double ownTimeOfPassFrom(double ms) const {
    const auto next =
        std::lower_bound(rides_.begin(), rides_.end(), ms, [](const Sample& a, double t) { return a.ms < t; });
    return next == rides_.end() ? own_.back() : own_[static_cast<size_t>(next - rides_.begin())];
  }

  // How fast the racer went at its own time `ownMs` (units a second).
  double speedAt(double ownMs) const {
    for (size_t i = 0; i + 1 < rides_.size(); ++i) {
      if (own_[i] <= ownMs && ownMs <= own_[i + 1] && own_[i + 1] > own_[i]) {
        const double length = std::hypot(rides_[i + 1].x - rides_[i].x, rides_[i + 1].y - rides_[i].y);
        return length * 1000.0 / (own_[i + 1] - own_[i]);
      }
    }
    return 0.0;
  }

  // How many of the host's passes the machine held up longer than the longest frame step.
  size_t holds() const { return holds_; }

 private:
  std::vector<Sample> rides_;
  std::vector<double> own_;
  size_t holds_ = 0;
};

// A client pass by the client's own timeline: the host's time it stands for (ms), where it shows the
// host's racer, and the newest state of that racer it had read by then: the state's stamp (the host's
// time it was sent) and the host's time of the pass that read it; and the same of the state before it.
struct ShownPass {
  double ms, x, y, stamp, readMs, stampBefore, readBeforeMs;
};

// The host's time (ms) of the host's first pass after its racer finished (its first "ride" line after
// its "finished" line); the last pass when it did not finish.
double hostTimeOfFinish(const std::string& out) {
  bool finished = false;
  double last = 0.0;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("finished at race clock"), ride = line.find("ride ");
    if (at != std::string::npos && at <= 9) finished = true;
    if (ride == std::string::npos || ride > 9) continue;
    std::istringstream numbers(line.substr(ride + 5));
    numbers >> last;
    if (finished) return last;
  }
  return last;
}

// The client prints a state's "history" line in the pass that read it, before that pass's "shown" line.
std::vector<ShownPass> shownPassesOf(const std::string& out) {
  std::vector<ShownPass> passes;
  double stamp = -1.0, readMs = -1.0, stampBefore = -1.0, readBeforeMs = -1.0;
  bool fresh = false;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t history = line.find("history "), shown = line.find("shown ");
    const size_t at = std::min(history, shown);
    if (at == std::string::npos || at > 9) continue;
    std::vector<double> v;
    std::istringstream numbers(line.substr(at));
    for (std::string word; numbers >> word;) {
      char* end = nullptr;
      const double value = std::strtod(word.c_str(), &end);
      if (end != word.c_str()) v.push_back(value);
    }
    if (at == history && !v.empty()) {
      stampBefore = stamp;
      readBeforeMs = readMs;
      stamp = v[0];
      fresh = true;
    } else if (at == shown && v.size() == 3) {
      if (fresh) readMs = v[0];
      fresh = false;
      if (stampBefore >= 0.0) passes.push_back({v[0], v[1], v[2], stamp, readMs, stampBefore, readBeforeMs});
    }
  }
  return passes;
}

// Two whole programs race in real time beside a third: about 90 s on a loaded machine. The programs'
// --seconds are only their latest end, with room for a machine loaded more than that.
TEST(NamespaceRace, TwoProgramsRaceALapInStepAndAWaitingThirdHearsTheStandingsAndTheMatchOver) {
  NetnsLan lan;
  const std::string why = lan.create(3);
  if (!why.empty()) GTEST_SKIP() << "network namespaces refused: " << why;
  auto host = lan.start(0, kRaceDriver + " race-host --clients 1 --seconds 540 --chat 1 --crash 1");
  auto client = lan.start(1, kRaceDriver + " race-join --seconds 540 --start-delay 3.7 --chat 1");
  // The third program asks to join once the host's race has started (its "start" line).
  std::string h;
  const bool started = NetnsLan::readUntil(host, " start ", &h);
  auto late = lan.start(2, kDriver + " join --seconds 540 --address " + lan.address(0));
  std::vector<int> codes;
  const std::vector<std::string> outs = NetnsLan::finishAll({&host, &client, &late}, &codes);
  h += outs[0];
  const std::string& c = outs[1];
  const std::string& w = outs[2];
  const int hostCode = codes[0], clientCode = codes[1], lateCode = codes[2];
  SCOPED_TRACE("host:\n" + h + "\nclient:\n" + c + "\nwaiting:\n" + w);
  ASSERT_TRUE(started) << "waited in vain for the host's race start (\"start\")";
  ASSERT_EQ(hostCode, 0);
  ASSERT_EQ(clientCode, 0);

  // The offset lies within half the round trip (and a millisecond) of the difference of the timers.
  const std::vector<double> hostTimer = lastNumbers(h, "timer");
  const std::vector<double> clientTimer = lastNumbers(c, "timer");
  const std::vector<double> offset = lastNumbers(c, "offset");
  ASSERT_EQ(hostTimer.size(), 1u);
  ASSERT_EQ(clientTimer.size(), 1u);
  ASSERT_EQ(offset.size(), 2u);
  const double trueOffset = clientTimer[0] - hostTimer[0];
  EXPECT_GT(trueOffset, 3.0);  // the client's timer started later
  EXPECT_NEAR(offset[0], trueOffset, offset[1] / 2 + 0.001);

  // Both start the race clock within a frame of each other, give or take the error of the clock
  // synchronisation behind each of the client's start lines, which lies within half the round trip that
  // line reports (on a loaded machine the first one's grew to 0.18 s and its start stood 0.054 s off).
  const std::vector<std::vector<double>> hostStarts = numbersOfEach(h, "start");
  const std::vector<std::vector<double>> clientStarts = numbersOfEach(c, "start");
  ASSERT_EQ(hostStarts.size(), 1u);
  ASSERT_FALSE(clientStarts.empty());
  ASSERT_EQ(hostStarts[0].size(), 2u);
  const double hostStart = hostStarts[0][0];
  for (size_t i = 0; i < clientStarts.size(); ++i) {
    ASSERT_EQ(clientStarts[i].size(), 2u);
    const double allowed = clientStarts[i][1] / 2 + 1.0 / 30.0;
    EXPECT_NEAR(clientStarts[i][0], hostStart, allowed) << "start line " << i;
  }

  // The client's newest history entry of the host's racer is the host's own state at its stamp,
  // within the encoding's steps.
  const std::vector<std::string> history = linesWith(c, "history ");
  ASSERT_FALSE(history.empty());
  const std::vector<double> entry = lastNumbers(c, "history");
  ASSERT_EQ(entry.size(), 7u);
  std::map<long long, std::vector<double>> own;
  for (const std::string& line : linesWith(h, "own ")) {
    std::istringstream in(line.substr(4));
    std::vector<double> v(7);
    for (double& x : v) in >> x;
    own[static_cast<long long>(v[0])] = v;
  }
  ASSERT_TRUE(own.count(static_cast<long long>(entry[0]))) << "no own state at " << entry[0];
  const std::vector<double>& truth = own[static_cast<long long>(entry[0])];
  const double steps[6] = {1.21, 1.21, 0.62, 0.0062, 0.0062, 0.0062};
  for (int i = 0; i < 6; ++i) {
    double diff = entry[i + 1] - truth[i + 1];
    if (i >= 3) diff = std::remainder(diff, 2.0 * M_PI);  // angles compare round the circle
    EXPECT_LE(std::fabs(diff), steps[i]) << "field " << i;
  }

  // Where the client shows the host's racer, every pass, against where the host was, both read from the
  // two programs' own timelines: the host's passes (where its racer rode at each, by its clock), and the
  // client's passes, each with the host's time it stands for, the place it shows, and the newest state of
  // the host's racer it had read (the state's stamp, and the pass that read it). A state counts from when
  // it is read: a pass T after the pass R that read the state of stamp S shows the racer carried on from
  // where the host had it at S by T - R, the place the host's racer reached that much after S. That is
  // where the host was at the same host time, less the state's age when it was read (the link's delay and
  // the wait for the client's next pass). Neither the machine's load nor the passes' lengths widen it.
  const std::vector<Sample> rides = samplesOf(h, "ride");
  const std::vector<ShownPass> shown = shownPassesOf(c);
  const std::vector<double> crash = lastNumbers(h, "crash"), placed = lastNumbers(h, "placed");
  const std::vector<double> back = lastNumbers(h, "back");
  const std::vector<double> restarted = lastNumbers(h, "restart placed"), restartBack = lastNumbers(h, "restart back");
  ASSERT_EQ(crash.size(), 1u) << "the host's rider never left the seat";
  ASSERT_EQ(placed.size(), 1u) << "the host's sled was never put back";
  ASSERT_EQ(back.size(), 1u) << "the host's rider never came back on the sled";
  ASSERT_EQ(restarted.size(), 1u) << "the host's restart never put its sled back";
  ASSERT_EQ(restartBack.size(), 1u) << "the host's rider never rode on after the restart";
  ASSERT_GT(rides.size(), 300u);
  const HostRide ride(rides);
  // The race is over at the first finish; the finished sled's run-out is not raced in step.
  const double finishMs = hostTimeOfFinish(h);
  // A client pass that the machine held up longer than the longest frame step moved the client's copy
  // on by that step only, and a pass that had heard nothing from the host for two send intervals shows
  // the racer carried on through the silence: those passes and the ones within a settling time after
  // them are left out (they are counted).
  std::vector<double> clientHolds, silences;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i > 0 && shown[i].ms - shown[i - 1].ms > kLongestFrameMs) clientHolds.push_back(shown[i].ms);
    if (shown[i].ms - shown[i].readMs > kSilentMs) silences.push_back(shown[i].ms);
  }
  auto settling = [&](double ms) {
    auto after = [&](double end) { return ms >= end && ms <= end + kSettleMs; };
    return std::any_of(clientHolds.begin(), clientHolds.end(), after) ||
           std::any_of(silences.begin(), silences.end(), after);
  };
  // The crash begins where the sled strikes the rock: the last pass before its rider leaves the seat
  // at which its speed has fallen to half of what it was, above 1,000 units a second, within the 0.15 s
  // before. Mostly the rider leaves the seat within 30 to 80 ms of it; a glancing blow slides the sled
  // slowly along the rock's face, and the rider left the seat 0.5, 0.7 and 2.1 s later on a loaded
  // machine, where the passes were long.
  double crashStart = crash[0];
  auto speedFrom = [&](size_t i) {  // over the ride from sample i to the next
    const Sample& a = rides[i];
    const Sample& b = rides[i + 1];
    return b.ms > a.ms ? std::hypot(b.x - a.x, b.y - a.y) / (b.ms - a.ms) : 0.0;
  };
  for (size_t i = 1; i + 1 < rides.size(); ++i) {
    if (rides[i].ms < crash[0] - 5000.0 || rides[i].ms > crash[0]) continue;
    double before = 0.0;
    for (size_t k = i; k-- > 0 && rides[k + 1].ms >= rides[i].ms - 150.0;) before = std::max(before, speedFrom(k));
    if (before > 1.0 && speedFrom(i) < before / 2) crashStart = rides[i].ms - 150.0;
  }
  // Outside the crash: how far the shown place lies from the host's path near the place the newest
  // state carried on reaches, and, where the host's racer rode faster than 500 units a second there,
  // how long before that place the host was where the client shows it (negative: after it).
  // From the crash into the west rock, through its put-back and the pause after it, its restart (R as
  // soon as the rider may ride) and that pause, both with the throttle held, to a second after its rider
  // rides on: how far the shown place lies from the host's path between the newest state and the host's
  // time of the pass, beyond the run-on the client may have made. The crash stops the sled within a frame
  // or two against the rock, and the client learns of it with the next state: until then it carries its
  // newest state on at the speed the host had at that state's stamp, for as long as it has carried it,
  // and the state before it likewise while it passes over from that one to the newest (a pass's run-on:
  // right after the state that told of a glancing blow, the sled stood 259 units on, carried on 98 ms
  // from the state before). Its copy may take a settling time to come back from that run-on to the newest
  // state's place: each pass may lie off the path by the largest run-on of the passes within that time
  // before it and 60 units, or by 160 units. (Played back ahead, it stood a quarter of a second and more
  // ahead, 220 units at the median; after the crash it slid on 800 units and more. A copy that trailed
  // its target hid most of the run-on: up to 126 units then; 267 seen since the copy keeps up.)
  std::vector<double> errors, behind;
  std::vector<std::pair<double, double>> runOns;     // each crash pass's time and run-on
  std::vector<std::pair<double, double>> crashPasses;  // each crash pass's time and error
  size_t settled = 0;
  double worstAt = 0.0, worst = -1.0;  // where the worst error outside the crash lies, for the log
  const double sync = offset[1] * 1000.0 / 2.0;
  for (const ShownPass& p : shown) {
    if (p.ms < rides.front().ms + 1000.0 || p.ms > std::min(rides.back().ms - 500.0, finishMs)) continue;
    const double stateAt = ride.ownTimeAt(p.stamp), carried = p.ms - p.readMs;
    const double reached = stateAt + carried;
    if (p.ms >= crashStart && p.ms <= restartBack[0] + 1000.0) {
      // Events (the put-backs among them) come apart from the states: up to the host's time of the pass,
      // give or take the clock synchronisation's error (half the round trip it measured), and the host's
      // pass from then (the host sends a put-back's event in the pass before its own sled shows it).
      const double until = std::max(reached, ride.ownTimeOfPassFrom(p.ms + sync));
      crashPasses.emplace_back(p.ms, ride.nearest(stateAt - 500.0, until, p.x, p.y).distance);
      const double carriedBefore = p.ms - p.readBeforeMs;
      runOns.emplace_back(p.ms, std::max(ride.speedAt(stateAt) * carried,
                                         ride.speedAt(ride.ownTimeAt(p.stampBefore)) * carriedBefore) / 1000.0);
      continue;
    }
    if (settling(p.ms)) {
      ++settled;
      continue;
    }
    const HostRide::Nearest n = ride.nearest(reached - 1000.0, reached + 1000.0, p.x, p.y);
    errors.push_back(n.distance);
    if (ride.speedAt(reached) > 500.0) behind.push_back(reached - n.ownMs);
    if (n.distance > worst) {
      worst = n.distance;
      worstAt = p.ms;
    }
  }
  // Beside heavy load most passes may be left out (the host held up a hundred times in a race, the
  // client as often): a few seconds of passes still to compare.
  ASSERT_GT(errors.size(), 100u);
  ASSERT_GT(behind.size(), 50u);
  ASSERT_GT(crashPasses.size(), 30u);
  std::sort(errors.begin(), errors.end());
  std::sort(behind.begin(), behind.end());
  const double median = errors[errors.size() / 2], p95 = errors[errors.size() * 95 / 100];
  const double medianBehind = behind[behind.size() / 2];
  const double behind5 = behind[behind.size() / 20], behind95 = behind[behind.size() * 19 / 20];
  // The crash passes: the worst error, and the worst excess over its pass's allowance.
  auto allowance = [](double runOn) { return std::max(160.0, runOn + 60.0); };
  double crashWorst = 0.0, crashExcess = -1e30, crashExcessAt = 0.0, crashAllowed = 0.0;
  for (const auto& [ms, error] : crashPasses) {
    double runOn = 0.0;
    for (const auto& [earlier, distance] : runOns) {
      if (earlier <= ms && earlier >= ms - kCrashRunOnMs) runOn = std::max(runOn, distance);
    }
    crashWorst = std::max(crashWorst, error);
    if (error - allowance(runOn) > crashExcess) {
      crashExcess = error - allowance(runOn);
      crashExcessAt = ms;
      crashAllowed = allowance(runOn);
    }
  }
  std::printf("shown against the host's path: median %.1f, 95%% %.1f, worst %.1f units (%zu passes, the worst at %.1f "
              "ms); behind the place the newest state carried on reaches by %.1f ms at the median, %.1f to %.1f ms "
              "from 5%% to 95%% (%zu fast passes); crash, put-back and restart worst %.1f (%zu); %zu passes left out "
              "for %zu client holds and %zu passes that had heard nothing for %.0f ms; the host held up %zu times\n",
              median, p95, errors.back(), errors.size(), worstAt, medianBehind, behind5, behind95, behind.size(),
              crashWorst, crashPasses.size(), settled, clientHolds.size(), silences.size(), kSilentMs, ride.holds());
  EXPECT_LE(median, 20.0);
  EXPECT_LE(p95, 80.0);
  EXPECT_LE(errors.back(), 250.0);
  EXPECT_LE(std::fabs(medianBehind), kBehindMedianMs);
  EXPECT_LE(behind95, kBehindMs);
  EXPECT_GE(behind5, -kBehindMs);
  std::printf("crash passes: the one furthest over its allowance lies %.1f units from the host's path, "
              "%.1f allowed, at %.1f ms; the sled struck the rock %.0f ms before its rider left the seat\n",
              crashAllowed + crashExcess, crashAllowed, crashExcessAt, crash[0] - crashStart);
  EXPECT_LE(crashExcess, 0.0);
  // The client shows the host's rider as the host has it: from a second after the rider rode on after
  // the crash to a second after the restart's pause it never lies in the snow (thrown, falling or
  // lying), and it stands put back through the restart's pause. (The grace after the first put-back
  // took the client's copy out of the restart's pause at once, and threw its rider off when the grace
  // ran out while the host's sled still stood.)
  double shownBeforeEnd = -1.0;  // the rider state shown a little before the restart's pause ended
  for (const std::vector<double>& r : numbersOfEach(c, "rider")) {
    ASSERT_EQ(r.size(), 2u);
    if (r[0] <= restartBack[0] - 300.0) shownBeforeEnd = r[1];
    if (r[0] < back[0] + 1000.0 || r[0] > restartBack[0] + 1000.0) continue;
    EXPECT_FALSE(r[1] >= 6.0 && r[1] <= 8.0) << "the client shows the host's rider in state " << r[1] << " at " << r[0];
  }
  EXPECT_EQ(shownBeforeEnd, 9.0) << "the client let the host's sled go before the restart's pause ended";

  // The same events in the same order, and the same finishing order (the race is over at the first
  // finish: a racer that crosses the line after it has not finished on any machine).
  // Events are compared by kind, source and target; their values travel in the wire forms' steps.
  const std::vector<std::string> hostEvents = linesWith(h, "event ");
  const std::vector<std::string> clientEvents = linesWith(c, "event ");
  EXPECT_FALSE(hostEvents.empty());
  ASSERT_EQ(clientEvents.size(), hostEvents.size());
  for (size_t i = 0; i < hostEvents.size(); ++i) {
    std::istringstream a(hostEvents[i].substr(6)), b(clientEvents[i].substr(6));
    int hk, hs, ht, ck, cs, ct;
    double hv1, hv2, cv1, cv2;
    a >> hk >> hs >> ht >> hv1 >> hv2;
    b >> ck >> cs >> ct >> cv1 >> cv2;
    EXPECT_EQ(std::vector<int>({hk, hs, ht}), std::vector<int>({ck, cs, ct})) << i;
    EXPECT_NEAR(hv1, cv1, 10.0) << i;
    EXPECT_NEAR(hv2, cv2, 10.0) << i;
  }
  const std::vector<std::string> finish = linesWith(h, "finish ");
  ASSERT_EQ(finish.size(), 1u);
  EXPECT_EQ(linesWith(c, "finish "), finish);

  // Chat in the race, with the keys held as a player holds them: the client's talk key opened its chat
  // line and its typed line went out with Enter, the host's F1 sent its first prepared message; each
  // line shows on both screens under its sender's name.
  const std::vector<std::string> prepared = linesWith(h, "prepared ");
  ASSERT_EQ(prepared.size(), 1u);
  const std::string hostMessage = "message HostRider> " + prepared[0].substr(9);
  EXPECT_FALSE(linesWith(c, "chat line open").empty());
  for (const std::string* out : std::vector<const std::string*>{&h, &c}) {
    EXPECT_FALSE(linesWith(*out, "message ClientRider> hi").empty());
    EXPECT_FALSE(linesWith(*out, hostMessage).empty()) << hostMessage;
  }

  // The client's chat pane: it told of the host before the race; the race start emptied it, and back
  // in the chat room it starts afresh (only what was written since).
  const std::vector<std::vector<double>> panes = numbersOfEach(c, "pane lines");
  ASSERT_EQ(panes.size(), 2u);
  EXPECT_GE(panes[0][0], 1.0);
  const std::vector<std::string> paneLines = linesWith(c, "pane line ");
  ASSERT_FALSE(paneLines.empty());
  EXPECT_NE(paneLines[0].find("HostRider has connected."), std::string::npos) << paneLines[0];
  EXPECT_EQ(panes[1][0], 0.0);

  // The waiting program: reserved, standings while it waits, the match-over notice after the race.
  EXPECT_EQ(linesWith(w, "reserved in slot").size(), 1u);
  EXPECT_FALSE(linesWith(w, "saw RaceStandings").empty());
  EXPECT_FALSE(linesWith(w, "saw MatchOver").empty());
  EXPECT_EQ(linesWith(w, "match over").size(), 1u);
  EXPECT_EQ(lateCode, 0);
}

// Four whole programs race for about a minute and a half: the traffic of a four-program race at a
// network speed, per program and second, with the bundles and as one datagram per message.
void raceTrafficAtSpeed(int speed) {
  NetnsLan lan;
  const std::string why = lan.create(4);
  if (!why.empty()) GTEST_SKIP() << "network namespaces refused: " << why;
  const std::string args = " --seconds 540 --speed " + std::to_string(speed);
  std::vector<NetnsLan::Run> runs;
  runs.push_back(lan.start(0, kRaceDriver + " race-host --clients 3" + args));
  for (int n = 1; n <= 3; ++n) runs.push_back(lan.start(n, kRaceDriver + " race-join" + args));
  std::vector<NetnsLan::Run*> all;
  for (NetnsLan::Run& run : runs) all.push_back(&run);
  const std::vector<std::string> outs = NetnsLan::finishAll(all);
  for (size_t n = 0; n < runs.size(); ++n) {
    const std::string& out = outs[n];
    const std::vector<double> t = lastNumbers(out, "traffic");
    if (t.size() != 7 || t[0] <= 0.0) {
      ADD_FAILURE() << "speed " << speed << " program " << n << ":\n" << out;
      continue;
    }
    std::printf("speed %d %s: %.1f s of racing; per second sent %.0f B in %.1f datagrams, received %.0f B; "
                "one datagram per message: sent %.0f B in %.1f datagrams, received %.0f B\n",
                speed, n == 0 ? "host  " : "client", t[0], t[1] / t[0], t[2] / t[0], t[3] / t[0], t[4] / t[0],
                t[5] / t[0], t[6] / t[0]);
  }
}

// Each speed is a test of its own, so that the two races can run side by side.
TEST(NamespaceRace, TrafficOfAFourProgramRaceAtNetworkSpeedZero) { raceTrafficAtSpeed(0); }
TEST(NamespaceRace, TrafficOfAFourProgramRaceAtNetworkSpeedTwo) { raceTrafficAtSpeed(2); }

// A signal file for a driver's --stop-on in a scratch folder of the test's own, not made yet.
std::string stopFile(const std::string& name) {
  return (std::filesystem::absolute(testing_support::freshScratchFolder()) / name).string();
}
void makeStopFile(const std::string& file) { std::ofstream(file) << "go\n"; }

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// A host and two clients race; once the race clock runs on all three, one client's program is ended
// `way` (SIGTERM, the window's close, LEAVE RACE from the in-race menu): the host takes its racer out at
// once, long before the minute after which it takes out a silent racer. Then the host's own program is ended
// the same way: the other client is told at once that the host closed the session, and the box closes
// with `answer` (Enter, Escape, a click on OK). The waits' limits are guards below the minute.
void programsEndedMidRace(const std::string& way, const std::string& answer) {
  NetnsLan lan;
  const std::string why = lan.create(3);
  if (!why.empty()) GTEST_SKIP() << "network namespaces refused: " << why;
  const std::string hostStop = stopFile("host"), clientStop = stopFile("client");
  const std::string stop = " --stop-by " + way + " --stop-on ";
  ProgramOutput host(lan.start(0, kRaceDriver + " race-host --clients 2 --seconds 540" + stop + hostStop));
  ProgramOutput ending(lan.start(1, kRaceDriver + " race-join --seconds 540" + stop + clientStop));
  ProgramOutput staying(lan.start(2, kRaceDriver + " race-join --seconds 540 --answer " + answer));
  auto trace = [&] {
    return "host:\n" + host.text() + "\nended client:\n" + ending.text() + "\nstaying client:\n" + staying.text();
  };
  for (ProgramOutput* p : {&host, &ending, &staying}) ASSERT_TRUE(p->waitFor(" start ", 400)) << trace();
  const std::vector<std::string> slot = driverLinesAfter(ending.text(), "joined in slot ");
  ASSERT_EQ(slot.size(), 1u) << trace();

  const std::string removal = "event 4 0 " + slot[0] + " ";
  ASSERT_EQ(countOf(host.text(), removal), 0u) << trace();
  makeStopFile(clientStop);
  ASSERT_TRUE(ending.waitFor("stopping by " + way, 60)) << trace();
  auto stopped = std::chrono::steady_clock::now();
  EXPECT_TRUE(host.waitFor(removal, 45)) << "the host never took the ended client's racer out\n" << trace();
  const double removedAfter = secondsSince(stopped);
  EXPECT_EQ(ending.finish(), 0) << trace();

  makeStopFile(hostStop);
  ASSERT_TRUE(host.waitFor("stopping by " + way, 60)) << trace();
  stopped = std::chrono::steady_clock::now();
  EXPECT_TRUE(staying.waitFor("host closed the session: The host has closed the session.", 45)) << trace();
  const double toldAfter = secondsSince(stopped);
  EXPECT_TRUE(staying.waitFor("box closed on screen ", 60)) << "the box did not close with " << answer << "\n"
                                                            << trace();
  std::printf("%s: the host took the ended client out %.2f s after its stop; the client was told %.2f s after the "
              "host's stop\n", way.c_str(), removedAfter, toldAfter);
  EXPECT_EQ(host.finish(), 0) << trace();
  EXPECT_EQ(staying.finish(), 5) << trace();
  for (const std::string& out : {host.text(), ending.text(), staying.text()}) {
    EXPECT_EQ(out.find("AddressSanitizer"), std::string::npos);
    EXPECT_EQ(out.find("runtime error"), std::string::npos);
  }
  // The closing notice's box leaves the session: the leaving page follows it.
  EXPECT_EQ(driverLinesAfter(staying.text(), "box closed on screen "), std::vector<std::string>{"32"}) << trace();
}

// Each way is a test of its own, so that the races can run side by side.
TEST(NamespaceRace, ProgramsEndedBySigtermMidRaceTellTheOthersAtOnce) { programsEndedMidRace("term", "enter"); }
TEST(NamespaceRace, ProgramsEndedByTheirWindowsCloseMidRaceTellTheOthersAtOnce) {
  programsEndedMidRace("close", "escape");
}
TEST(NamespaceRace, PlayersLeavingMidRaceTellTheOthersAtOnce) { programsEndedMidRace("leave", "click"); }

// A host that simply goes silent mid-race (stopped by SIGSTOP, so that it sends nothing more): its
// client's race leaves with the lost-contact message once it has heard nothing for a minute, and the
// box's Enter leaves the session. The wait's limit is a guard against a hang.
TEST(NamespaceRace, AClientWhoseHostGoesSilentLeavesWithTheLostContactMessage) {
  NetnsLan lan;
  const std::string why = lan.create(2);
  if (!why.empty()) GTEST_SKIP() << "network namespaces refused: " << why;
  const std::string hostStop = stopFile("host");
  ProgramOutput host(
      lan.start(0, kRaceDriver + " race-host --clients 1 --seconds 540 --stop-by freeze --stop-on " + hostStop));
  ProgramOutput client(lan.start(1, kRaceDriver + " race-join --seconds 540 --answer enter"));
  auto trace = [&] { return "host:\n" + host.text() + "\nclient:\n" + client.text(); };
  ASSERT_TRUE(host.waitFor(" start ", 400)) << trace();
  ASSERT_TRUE(client.waitFor(" start ", 400)) << trace();
  const std::vector<std::string> pid = driverLinesAfter(host.text(), "pid ");
  ASSERT_EQ(pid.size(), 1u) << trace();
  const pid_t hostPid = static_cast<pid_t>(std::atol(pid[0].c_str()));
  ASSERT_GT(hostPid, 1);
  makeStopFile(hostStop);
  ASSERT_TRUE(host.waitFor("stopping by freeze", 60)) << trace();
  const auto silent = std::chrono::steady_clock::now();
  const bool lost = client.waitFor("lost contact with the host: ", 300);
  const double after = secondsSince(silent);
  const bool closed = client.waitFor("box closed on screen ", 60);
  kill(hostPid, SIGKILL);
  host.finish();
  const int clientCode = client.finish();
  SCOPED_TRACE(trace());
  ASSERT_TRUE(lost) << "the client never left its silent host";
  std::printf("the client lost contact %.2f s after its host went silent\n", after);
  // The minute counts from the host's last state, sent before it stopped.
  EXPECT_GT(after, 55.0) << "left before the minute of silence was up";
  EXPECT_EQ(driverLinesAfter(client.text(), "lost contact with the host: "),
            std::vector<std::string>{"Contact with the server was lost."});
  EXPECT_TRUE(closed) << "Enter did not close the box";
  EXPECT_EQ(driverLinesAfter(client.text(), "box closed on screen "), std::vector<std::string>{"32"});
  EXPECT_EQ(clientCode, 6);
}

}  // namespace
