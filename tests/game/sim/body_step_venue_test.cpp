// A test body dropped on the sample venue: it settles on the terrain within 10 s of 1/60-s frames with
// finite, clamped speeds, and the same run gives the same poses bit for bit, twice in one process and
// once more in a second process (another address layout).
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/scene/world.h"
#include "game/shell/engine_setup.h"
#include "game/sim/body_step.h"
#include "game/sim/vehicle_physics.h"
#include "game/sim/physical_object.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_ground.h"
#include "game/world/data_archives.h"
#include "game/world/collision_hull.h"
#include "game/world/collision_tree.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_load.h"
#include "game/world/shape_table.h"
#include "game/world/terrain.h"
#include "game/world/texture_loader.h"
#include "tests/game/sim/test_body.h"
#include "tests/game/support/world_fixture.h"
#include "tests/game/world/collision_test_support.h"

// Drops one test body on the loaded venue, steps it frame by frame and keeps the raw bits of its
// motion as a trace. The fixture loads the venue and installs the hooks before a run, and each run
// resets the clocks and builds its own racer. The test compares three traces: two runs here and
// one from a child process, which is this same program started again with an environment variable
// naming the file to write.
extern char** environ;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 600;
// Its presence selects the child's role and its value is the path the trace goes to.
constexpr const char* kTraceVariable = "RACING_SIM_TRACE_OUT";
// Kept at namespace scope because the frameTime hook's lambda captures nothing and still has to
// read it.
float gVenueClock = 0.0f;

class SettleOnVenue : public world_testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    loadSampleVenueForRace();
    // A fatal assertion in the loader only returns from the loader, so setup has to stop here
    // itself.
    if (HasFatalFailure()) return;
    coClearContactTable();
    coAllocContactBuffers();
    coBuildRecursiveBoundingBoxes();
    installSimWorldHooks();
    gSimHooks.frameTime = [] { return gVenueClock; };
  }
  // The player globals point at a racer local to run, so they are cleared along with the hooks.
  void TearDown() override {
    collision_testing::resetCollisionWorld();
    gSimHooks = SimHooks{};
    gLocalPlayer = nullptr;
    gPlayerList = nullptr;
    WorldFixture::TearDown();
  }

  // One run from the drop: every frame's position, angles and velocity as raw bits.
  static std::vector<uint32_t> run(float* finalSpeed, float* heightAboveGround, bool* finite) {
    TestRacer r;
    gLocalPlayer = &r.racer;
    gPlayerList = &r.racer;
    gFrameStep = kFrame;
    // Both clocks restart at fixed values, so a second run sees exactly the same times as the
    // first.
    gGameClock = 0.0f;
    gVenueClock = 100.0f;
    RacerSimBlock& sim = r.racer.sim;
    r.giveBoxHull(40.0f, 80.0f, 20.0f, 4);
    sim.contactHoldTime = 0.1f;
    sim.contactProbeDepth = 10.0f;
    sim.contactRestitutionScale = 0.2f;
    SimBody& b = r.body;
    b.mass = 250.0f;
    b.inertia = Vector3{600000.0f, 200000.0f, 700000.0f};
    b.gravity = 1962.0f;
    b.stepLength = 0.01f;
    b.subStepLength = 0.001f;
    b.maxSteps = 1;
    b.maxSubSteps = 4;
    b.maxAngularSpeed = 62.831898f;
    const Vector3 drop{3000.0f, 3000.0f, 0.0f};
    b.position = Vector3{drop.x, drop.y, terrainHeightUnder(drop) + 200.0f};
    b.orientation().setAngles(0.3f, 0.1f, -0.05f);
    // The hull points are transformed on both sides of the swap with the pose unchanged, so both
    // passes use the drop pose. Position and angles must be set before this.
    TransformHullPoints(&r.racer);
    SwapHullPointBuffers(&r.racer);
    TransformHullPoints(&r.racer);
    UpdateHullBounds(&r.racer);

    std::vector<uint32_t> trace;
    *finite = true;
    for (int frame = 0; frame < kFrames; ++frame) {
      gVenueClock += kFrame;
      gGameClock += kFrame;
      b.step(kFrame);
      const OrientedObject& o = b.orientation();
      for (float v : {b.position.x, b.position.y, b.position.z, o.yaw, o.pitch, o.roll, b.velocity.x, b.velocity.y,
                      b.velocity.z}) {
        uint32_t bits;
        // Comparing bits is stricter than comparing floats: 0.0 and -0.0 differ. Nine values over
        // 600 frames make 5400 words, or 21600 bytes.
        std::memcpy(&bits, &v, 4);
        trace.push_back(bits);
        if (!std::isfinite(v)) *finite = false;
      }
      for (float v : {b.velocity.x, b.velocity.y, b.velocity.z}) {
        // The limit is checked per component, so the length of the vector may exceed it.
        if (std::fabs(v) > b.maxSpeed) *finite = false;
      }
      for (float v : {b.angularVelocity.x, b.angularVelocity.y, b.angularVelocity.z}) {
        if (std::fabs(v) > b.maxAngularSpeed) *finite = false;
      }
    }
    *finalSpeed = b.velocity.length();
    *heightAboveGround = b.position.z - terrainHeightUnder(b.position);
    return trace;
  }
};

TEST_F(SettleOnVenue, DroppedBodySettlesAndRepeatsBitForBit) {
  float speed = 0.0f, height = 0.0f;
  bool finite = false;
  const std::vector<uint32_t> first = run(&speed, &height, &finite);

  // The second process only writes its trace.
  if (const char* out = std::getenv(kTraceVariable)) {
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(first.data()), static_cast<std::streamsize>(first.size() * 4));
    // Returning here also keeps the child from spawning a child of its own.
    return;
  }

  EXPECT_TRUE(finite);
  EXPECT_LT(speed, 30.0f) << height;
  EXPECT_GT(height, -20.0f);  // resting on the snow, not sunk through the ground
  EXPECT_LT(height, 60.0f);

  float speed2 = 0.0f, height2 = 0.0f;
  bool finite2 = false;
  EXPECT_EQ(run(&speed2, &height2, &finite2), first);  // the same in this process

  const std::string path = testing::TempDir() + "sim_trace_" + std::to_string(::getpid());
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back(std::string(kTraceVariable) + "=" + path);
  std::vector<char*> envp;
  // Pointers are taken only once env is complete, since growing the vector can move the strings.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The filter repeats the test's name and must follow any rename, or the child will not run it.
  std::string filter = "--gtest_filter=SettleOnVenue.DroppedBodySettlesAndRepeatsBitForBit";
  char self[] = "/proc/self/exe";
  char* argv[] = {self, filter.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream file(path, std::ios::binary);
  std::vector<uint32_t> other(first.size());
  file.read(reinterpret_cast<char*>(other.data()), static_cast<std::streamsize>(other.size() * 4));
  // Catches a short or absent file, as other is already full size and zero-filled.
  EXPECT_EQ(file.gcount(), static_cast<std::streamsize>(first.size() * 4));
  EXPECT_EQ(other, first);  // the same in another process
  std::remove(path.c_str());
}

}  // namespace
