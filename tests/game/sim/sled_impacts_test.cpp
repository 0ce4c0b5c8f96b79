// The sled body's impacts: health lost, the impact record (packing, clamping, one per 0.2 s, playback),
// the hull push, and the gravity cheats.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/sim/sled_parts_support.h"

namespace {

// Drives the sled's impact handling at chosen speeds and times, then checks racer health, the
// bytes given to the replay hook and the body's velocities. The fixture puts its own clock and
// recorder into gSimHooks; their lambdas capture nothing, so they share time and results with the
// tests through gClock and gRecorded. A test moves gClock itself, since nothing else advances it.
// The packing test needs no body and checks the record format alone.
struct Recorded {
  std::vector<std::vector<uint8_t>> records;
  std::vector<int32_t> slots;
};
Recorded gRecorded;
float gClock = 0.0f;

class SledImpactTest : public sled_testing::FreeSled {
 protected:
  // The base set-up must come first: it replaces gSimHooks with a fresh set, so hooks installed
  // before it would be lost.
  void SetUp() override {
    FreeSled::SetUp();
    gRecorded = Recorded{};
    gClock = 10.0f;
    gSimHooks.frameTime = [] { return gClock; };
    gSimHooks.recordReplayImpactEvent = [](const uint8_t* r, int32_t slot) {
      gRecorded.records.emplace_back(r, r + kImpactRecordSize);
      gRecorded.slots.push_back(slot);
      return true;
    };
    racer_.sim.health = 100;
  }
  // The playback test stores the address of racer_, a fixture member, in gRacersBySlot, so the
  // table is emptied before the fixture goes away.
  void TearDown() override {
    for (GameObject*& r : gRacersBySlot) r = nullptr;
    FreeSled::TearDown();
  }
};

// The rows fit a loss that grows evenly from 0 at 3000 to 60 at 20000 and then stays at 60: 11500
// is halfway, so 30 is lost and 70 left. At exactly 3000 nothing is lost, yet the hook is called.
TEST_F(SledImpactTest, HealthLostByImpactSpeed) {
  const struct {
    const char* name;
    int32_t kind;
    uint8_t replay, scripted;
    float speed;
    int16_t health;
    int notified;
  } cases[] = {
      {"2999", kRacerLocal, 0, 0, 2999.0f, 100, 0},      {"3000", kRacerLocal, 0, 0, 3000.0f, 100, 1},
      {"11500", kRacerLocal, 0, 0, 11500.0f, 70, 1},     {"20000", kRacerLocal, 0, 0, 20000.0f, 40, 1},
      {"90000", kRacerLocal, 0, 0, 90000.0f, 40, 1},     {"computer", kRacerComputer, 0, 0, 20000.0f, 40, 1},
      {"network", kRacerNetwork, 0, 0, 20000.0f, 100, 0}, {"replay", kRacerLocal, 1, 0, 20000.0f, 100, 0},
      {"scripted", kRacerLocal, 0, 1, 20000.0f, 100, 0},
  };
  static int notified = 0;
  gSimHooks.notifyPlayerHealthChanged = [](GameObject*) { ++notified; };
  for (const auto& c : cases) {
    racer_.kind = c.kind;
    racer_.sim.health = 100;
    racer_.sim.onScriptedPath = c.scripted;
    gReplayPlaying = c.replay;
    notified = 0;
    ApplyImpactEnergyLoss(&racer_, c.speed);
    EXPECT_EQ(racer_.sim.health, c.health) << c.name;
    EXPECT_EQ(notified, c.notified) << c.name;
  }
}

TEST_F(SledImpactTest, ImpactsCostBothRacersAndRecordOncePer02Seconds) {
  gReplayRecording = 1;
  racer_.slot = 2;
  GameObject other;
  other.kind = kRacerComputer;
  other.slot = 5;
  other.sim.health = 100;
  // The other racer is reached through the owner passed to its body; that is how its health and
  // slot 5 come into the checks below.
  PhysicalKVShipObject otherBody(sled_testing::kSledMass, sled_testing::kSledInertia, 1, 9, &other);
  const Vector3 offset{-10, 20, 5};
  body().handleImpact(&otherBody, 2, Vector3{}, 700.0f, 20000.0f, offset, false);
  EXPECT_EQ(racer_.sim.health, 40);
  EXPECT_EQ(other.sim.health, 40);
  gClock = 10.15f;
  body().handleImpact(nullptr, 0, Vector3{}, 0.0f, 100.0f, offset, false);
  // This sits on the edge of the interval: in float, 10.2f - 10.0f is slightly below 0.2f, while
  // 10.0f + 0.2f rounds to 10.2f. Rewriting the interval test in another form can therefore change
  // the result here.
  gClock = 10.2f;
  body().handleImpact(nullptr, 3, Vector3{}, 0.0f, 50000.0f, offset, false);  // kind 3: no damage
  EXPECT_EQ(racer_.sim.health, 40);
  body().handleImpact(nullptr, 1, Vector3{}, 0.0f, 50000.0f, offset, true);  // no-damage flag
  EXPECT_EQ(racer_.sim.health, 40);
  ASSERT_EQ(gRecorded.records.size(), 2u);  // 10.0 and 10.2; 10.15 and the second at 10.2 dropped
  EXPECT_EQ(gRecorded.slots[0], 2);
  const ImpactRecord first = unpackImpactRecord(gRecorded.records[0].data());
  EXPECT_EQ(first.slot, 2);
  EXPECT_EQ(first.otherSlot, 5);
  EXPECT_EQ(first.kind, 2);
  EXPECT_EQ(first.offset.x, -10.0f);
  EXPECT_EQ(first.offset.y, 20.0f);
  EXPECT_EQ(first.scrapeSpeed, 700.0f);
  EXPECT_EQ(first.impactSpeed, 20000.0f);
  EXPECT_EQ(unpackImpactRecord(gRecorded.records[1].data()).otherSlot, kNoOtherRacer);

  // A network racer neither loses health nor records.
  racer_.kind = kRacerNetwork;
  // Far more than 0.2 s after the last record, so the missing record comes from the racer's kind
  // and not from the interval.
  gClock = 20.0f;
  body().handleImpact(nullptr, 0, Vector3{}, 0.0f, 20000.0f, offset, false);
  EXPECT_EQ(racer_.sim.health, 40);
  EXPECT_EQ(gRecorded.records.size(), 2u);
}

// Offsets are held to -512..511. Speeds are stored in whole hundreds up to 511: 51199 comes back
// as 51100, 250 as 200, and -5 as 0. An other slot of 8 comes back as 9, which is why the expected
// value has its own column.
TEST(ImpactRecordTest, FieldsPackLowBitFirstAndOutOfRangeValuesAreHeld) {
  const struct {
    const char* name;
    ImpactRecord in;
    Vector3 offset;
    float scrape, impact;
    int32_t other;
  } cases[] = {
      {"lowest offset", {1, 9, 0, {-512, 0, 511}, 0, 0}, {-512, 0, 511}, 0, 0, 9},
      {"offsets beyond", {1, 3, 1, {-900, 600, 3000}, 0, 0}, {-512, 511, 511}, 0, 0, 3},
      {"speeds", {7, 0, 3, {}, 51199, 99999}, {}, 51100, 51100, 0},
      {"negative speed", {0, 8, 0, {}, -5, 250}, {}, 0, 200, 9},
  };
  for (const auto& c : cases) {
    uint8_t bytes[kImpactRecordSize];
    packImpactRecord(c.in, bytes);
    const ImpactRecord out = unpackImpactRecord(bytes);
    EXPECT_EQ(out.slot, c.in.slot) << c.name;
    EXPECT_EQ(out.otherSlot, c.other) << c.name;
    EXPECT_EQ(out.kind, c.in.kind) << c.name;
    EXPECT_EQ(out.offset.x, c.offset.x) << c.name;
    EXPECT_EQ(out.offset.y, c.offset.y) << c.name;
    EXPECT_EQ(out.offset.z, c.offset.z) << c.name;
    EXPECT_EQ(out.scrapeSpeed, c.scrape) << c.name;
    EXPECT_EQ(out.impactSpeed, c.impact) << c.name;
  }
  // Slot 1, no other racer, kind 0, offset x -512 (0): bits 001 1001 00 then zeros.
  uint8_t bytes[kImpactRecordSize];
  // The slot takes bits 0 to 2 and the other slot bits 3 to 6, so the first byte is 1 + 72 = 73.
  // Offsets are stored with 512 added, which makes these three zero.
  packImpactRecord(ImpactRecord{1, 9, 0, {-512, -512, -512}, 0, 0}, bytes);
  EXPECT_EQ(bytes[0], 0x01 | (9 << 3));
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[7], 0);
}

TEST_F(SledImpactTest, PlaybackHandsTheRecordToTheRacerOfItsSlotWithoutDamage) {
  racer_.slot = 4;
  gRacersBySlot[4] = &racer_;
  gReplayPlaying = 1;
  gReplayRecording = 1;  // the impact is not recorded a second time: nothing but health is checked
  uint8_t bytes[kImpactRecordSize];
  // An impact of 30000 would cost a local racer 60 outside playback, so an unchanged 100 shows
  // that playback skips the loss.
  packImpactRecord(ImpactRecord{4, 12, 1, {0, 100, 0}, 0, 30000}, bytes);
  const uint16_t patched = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  EXPECT_EQ((patched >> 3) & 0xF, 9);  // 12 is no racer: packed as 9
  ReadImpactEvent(bytes);
  EXPECT_EQ(racer_.sim.health, 100);

  // An other-racer field of 8 to 15 on playback means no other racer; an empty first slot does nothing.
  bytes[0] = static_cast<uint8_t>((bytes[0] & 0x87) | (15 << 3));
  // The mask 0x87 kept the slot and the low bit of the kind, and only the other-racer field was
  // set to 15.
  ReadImpactEvent(bytes);
  gRacersBySlot[4] = nullptr;
  ReadImpactEvent(bytes);
  SUCCEED();
}

TEST_F(SledImpactTest, HullHitPushesAndStuns) {
  const Vector3 normal{0, -1, 0};
  const Vector3 offset{0, 100, 0};
  ApplySledCollisionImpulse(&racer_, &normal, &offset);
  EXPECT_FLOAT_EQ(body().velocity.y, 10000.0f / sled_testing::kSledMass);
  // a = (o x f) x 0.02 with f = (0, 10000, 0): o x f = (0, 0, 0) for o along f.
  EXPECT_EQ(body().angularVelocity.z, 0.0f);
  EXPECT_EQ(racer_.sim.impactLevel, 1.0f);
  EXPECT_EQ(racer_.sim.impactDecayRate, 1.0f);
  const Vector3 side{100, 0, 0};
  // The first hit left no spin, so this one's share can be checked alone. Its push adds to the
  // velocity again, which is why that is not compared a second time.
  ApplySledCollisionImpulse(&racer_, &normal, &side);
  // a.z = (f.y o.x - f.x o.y) x 0.02 = 10000 x 100 x 0.02.
  EXPECT_FLOAT_EQ(body().angularVelocity.z, 20000.0f / sled_testing::kSledInertia.z);
}

// With both cheats on the result is 981, half of 1962: fly high wins, and the two do not cancel
// out. The blocked rows switch both on, so either one leaking through would show.
TEST_F(SledImpactTest, GravityCheatsActOnTheLocalRacerOutsideNetworkReplayAndChampionship) {
  const struct {
    const char* name;
    uint8_t flyHigh, heavy, network, replay, championship;
    bool local;
    float g;
  } cases[] = {
      {"none", 0, 0, 0, 0, 0, true, 1962.0f},        {"fly high", 1, 0, 0, 0, 0, true, 981.0f},
      {"gravity", 0, 1, 0, 0, 0, true, 3924.0f},     {"both", 1, 1, 0, 0, 0, true, 981.0f},
      {"network game", 1, 1, 1, 0, 0, true, 1962.0f}, {"replay", 1, 1, 0, 1, 0, true, 1962.0f},
      {"championship", 1, 1, 0, 0, 1, true, 1962.0f}, {"other racer", 1, 1, 0, 0, 0, false, 1962.0f},
  };
  for (const auto& c : cases) {
    gCheatFlyHigh = c.flyHigh;
    gCheatGravity = c.heavy;
    gNetworkGame = c.network;
    gReplayPlaying = c.replay;
    gChampionshipRace = c.championship;
    gLocalPlayer = c.local ? &racer_ : nullptr;
    EXPECT_EQ(sledGravity(&racer_), c.g) << c.name;
  }
}

}  // namespace
