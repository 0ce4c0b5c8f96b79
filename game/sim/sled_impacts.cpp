// The sled body's reactions to impacts: health lost, the 8-byte impact record for the replay (and its
// playback), the hit and scrape sounds, the force-feedback jolt, the push of a hull hit and the shake
// of a soft object.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/audio/sound.h"
#include "game/input/force_feedback.h"
#include "game/racer/bit_stream.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/sim/angles.h"
#include "game/sim/physics_state.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "game/world/collision_hooks.h"
#include "platform/random.h"

namespace {

// Shortest time between two replay records of one racer; writeImpactEvent keeps the next allowed
// time in the racer's sim block.
constexpr float kRecordInterval = 0.2f;
// Health loss grows linearly between kDamageFrom and kDamageFull. Their difference, 17000, stands
// as a literal in ApplyImpactEnergyLoss, so all three must change together.
constexpr float kDamageFrom = 3000.0f;
constexpr float kDamageFull = 20000.0f;
constexpr float kDamagePoints = -60.0f;
constexpr float kSoundFrom = 500.0f;
constexpr float kScrapeInterval = 0.1f;
constexpr float kFeedbackInterval = 0.15f;
// Negative, because ApplySledCollisionImpulse multiplies the contact normal by it and the push
// must run against that normal.
constexpr float kHullHitImpulse = -10000.0f;
constexpr float kHullHitTurn = 0.02f;  // the collision-impulse factors of the coefficient table

constexpr int32_t kSoundHitObject = 30;
constexpr int32_t kSoundHitGround = 28;
constexpr int32_t kSoundHitRacer = 29;
constexpr int32_t kSoundScrape = 32;  // 32 to 35
constexpr int32_t kSoundSoftLow = 60;
constexpr int32_t kSoundSoftHigh = 61;

// A field value held to 0..max and truncated.
uint32_t field(float v, uint32_t max) {
  if (!(v > 0.0f)) return 0;  // NaN too
  // The limit is tested before the cast because converting a float too large for the integer type
  // is undefined.
  if (v >= static_cast<float>(max)) return max;
  return static_cast<uint32_t>(v);
}

uint32_t readBits(BitStream* bits, int16_t count) {
  uint32_t value = 0;
  BitStreamRead(count, &value, bits);
  return value;
}

}  // namespace

// The fields take 3+4+2+30+18 = 57 bits and have no markers between them, so their order and
// widths must match unpackImpactRecord exactly. The clear at the start gives the unused bits a
// fixed value.
void packImpactRecord(const ImpactRecord& r, uint8_t out[kImpactRecordSize]) {
  std::memset(out, 0, kImpactRecordSize);
  BitStream bits;
  BitStreamInit(out, kImpactRecordSize, &bits);
  BitStreamWrite(3, static_cast<uint32_t>(std::clamp(r.slot, 0, 7)), &bits);
  // A negative or too large slot becomes kNoOtherRacer instead of being cut down to four bits,
  // which could name a real racer.
  const bool other = r.otherSlot >= 0 && r.otherSlot < kRacerSlotCount;
  BitStreamWrite(4, static_cast<uint32_t>(other ? r.otherSlot : kNoOtherRacer), &bits);
  BitStreamWrite(2, static_cast<uint32_t>(std::clamp(r.kind, 0, 3)), &bits);
  // Adding 512 moves the signed offset into the unsigned ten bits, so -512 to 511 survives and
  // anything beyond is held at the ends. Truncation after the shift rounds downward: -3.5 becomes
  // 508, which reads back as -4.
  BitStreamWrite(10, field(r.offset.x + 512.0f, 1023), &bits);
  BitStreamWrite(10, field(r.offset.y + 512.0f, 1023), &bits);
  BitStreamWrite(10, field(r.offset.z + 512.0f, 1023), &bits);
  // Speeds are kept in steps of 100 up to 51100, so 1234 is stored as 12 and comes back as 1200.
  BitStreamWrite(9, field(r.scrapeSpeed / 100.0f, 511), &bits);
  BitStreamWrite(9, field(r.impactSpeed / 100.0f, 511), &bits);
}

ImpactRecord unpackImpactRecord(const uint8_t in[kImpactRecordSize]) {
  // The bit stream takes a writable buffer, so it works on a copy and the caller's const record
  // stays untouched.
  uint8_t copy[kImpactRecordSize];
  std::memcpy(copy, in, kImpactRecordSize);
  BitStream bits;
  BitStreamInit(copy, kImpactRecordSize, &bits);
  ImpactRecord r;
  r.slot = static_cast<int32_t>(readBits(&bits, 3));
  r.otherSlot = static_cast<int32_t>(readBits(&bits, 4));
  r.kind = static_cast<int32_t>(readBits(&bits, 2));
  // The cast to signed must come before the subtraction; in unsigned arithmetic a stored 0 minus
  // 512 would wrap to a huge positive number.
  r.offset.x = static_cast<float>(static_cast<int32_t>(readBits(&bits, 10)) - 512);
  r.offset.y = static_cast<float>(static_cast<int32_t>(readBits(&bits, 10)) - 512);
  r.offset.z = static_cast<float>(static_cast<int32_t>(readBits(&bits, 10)) - 512);
  r.scrapeSpeed = static_cast<float>(readBits(&bits, 9)) * 100.0f;
  r.impactSpeed = static_cast<float>(readBits(&bits, 9)) * 100.0f;
  return r;
}

void PhysicalKVShipObject::writeImpactEvent(GameObject* other, int32_t kind, float scrapeSpeed, float impactSpeed,
                                            const Vector3& contactOffset) {
  GameObject* racer = owner;
  if (racer == nullptr) return;
  ImpactRecord r;
  r.slot = racer->slot;
  r.otherSlot = other != nullptr ? other->slot : kNoOtherRacer;
  r.kind = kind;
  r.offset = contactOffset;
  r.scrapeSpeed = scrapeSpeed;
  r.impactSpeed = impactSpeed;
  uint8_t bytes[kImpactRecordSize];
  packImpactRecord(r, bytes);
  const float now = simFrameTime();
  // Impacts inside the interval are dropped, not queued, even if they are harder than the one
  // recorded. The time is kept per racer, so one sled's record does not hold back another's.
  if (racer->sim.nextImpactRecordTime > now) return;
  racer->sim.nextImpactRecordTime = now + kRecordInterval;
  simRecordReplayImpactEvent(bytes, racer->slot);
}

// Plays a record back through handleImpact, the same path a live impact takes. The record holds
// only the offset in the sled's frame, so the world point is rebuilt from the pose the body has at
// playback.
void ReadImpactEvent(const uint8_t* record) {
  if (record == nullptr) return;
  const ImpactRecord r = unpackImpactRecord(record);
  GameObject* racer = gRacersBySlot[r.slot];
  if (racer == nullptr) return;
  auto* body = static_cast<PhysicalKVShipObject*>(racerBody(racer));
  if (body == nullptr) return;
  // Four bits can hold numbers past the end of the slot table, so the range test comes before the
  // lookup and turns kNoOtherRacer into a null racer.
  GameObject* other = r.otherSlot < kRacerSlotCount ? gRacersBySlot[r.otherSlot] : nullptr;
  Vector3 world = r.offset;
  body->orientation().toWorld(world);
  world = Vector3::add(world, body->position);
  if (!simNetworkPlayerActive(r.slot)) return;
  body->handleImpact(racerBody(other), r.kind, world, r.scrapeSpeed, r.impactSpeed, r.offset, false);
}

// Takes up to 60 points for one impact. A speed of 11500 gives 8500 * -60 / 17000 = -30, and
// anything from 20000 up gives -60. The loss is truncated, so a speed just over 3000 costs nothing
// although the notification still goes out. During replay playback health is left alone.
void ApplyImpactEnergyLoss(GameObject* racer, float impactSpeed) {
  if (racer == nullptr || racer->kind == kRacerNetwork || gReplayPlaying != 0 || racer->sim.onScriptedPath != 0 ||
      impactSpeed < kDamageFrom) {
    return;
  }
  const float e = std::min(impactSpeed, kDamageFull);
  racer->sim.health = static_cast<int16_t>(racer->sim.health +
                                           static_cast<int32_t>((e - kDamageFrom) * kDamagePoints / 17000.0f));
  simNotifyPlayerHealthChanged(racer);
}

void ApplySledCollisionImpulse(GameObject* racer, const Vector3* normal, const Vector3* offset) {
  PhysicalObject* body = racerBody(racer);
  if (body == nullptr || normal == nullptr || offset == nullptr) return;
  const Vector3 f = Vector3::scale(*normal, kHullHitImpulse);
  // A level of 1 also cuts the pull in steerTowardTarget to a fifth, so a follower is really
  // thrown aside and not dragged straight back to its target.
  racer->sim.impactLevel = 1.0f;
  racer->sim.impactDecayRate = 1.0f;
  racer->sim.racerContact = 0;
  const Vector3& o = *offset;
  // This is the cross product of offset and force, scaled by kHullHitTurn. With a normal of (0, 1,
  // 0) and an offset of (100, 0, 0) the force is -10000 along y and the turn is -20000 about z.
  const Vector3 a{(f.z * o.y - f.y * o.z) * kHullHitTurn, (f.x * o.z - f.z * o.x) * kHullHitTurn,
                  (f.y * o.x - f.x * o.y) * kHullHitTurn};
  body->applyForceAtPoint(f.x, f.y, f.z, a.x, a.y, a.z);
}

void PhysicalKVShipObject::handleImpact(PhysicalObject* other, int32_t kind, const Vector3&, float scrapeSpeed,
                                        float impactSpeed, const Vector3& contactOffset, bool silent) {
  GameObject* racer = owner;
  if (racer == nullptr) return;
  GameObject* otherRacer = other != nullptr ? other->getOwner() : nullptr;
  // Kind 3 and the silent flag skip only the health loss; the record, the jolt and the sounds
  // below still follow.
  if (kind != 3 && !silent) {
    ApplyImpactEnergyLoss(racer, impactSpeed);
    if (otherRacer != nullptr) ApplyImpactEnergyLoss(otherRacer, impactSpeed);
  }
  if (gReplayRecording != 0 && racer->kind != kRacerNetwork) {
    writeImpactEvent(otherRacer, kind, scrapeSpeed, impactSpeed, contactOffset);
  }
  // Volume is full from an impact speed of 10000 and never below 0.196; 5000 gives 0.5 * 0.98 =
  // 0.49.
  const float hit = std::clamp(2.0f * impactSpeed / 20000.0f, 0.2f, 1.0f) * 0.98f;
  float scrape = std::clamp(scrapeSpeed / 6000.0f, 0.25f, 1.0f) * 0.98f;
  const float pan = std::clamp(contactOffset.x / 300.0f, -1.0f, 1.0f);
  playImpactFeedback(impactSpeed, contactOffset, 1.0f);

  // Kinds other than 1 and 2 keep the object sound, and a kind outside 0 to 2 also keeps the
  // unreduced scrape volume.
  int32_t sound = kSoundHitObject;
  if (kind == 0) {
    scrape *= 0.8f;
  } else if (kind == 1) {
    sound = kSoundHitGround;
    scrape *= 0.5f;
  } else if (kind == 2) {
    sound = kSoundHitRacer;
    scrape *= 0.8f;
  }
  const bool viewed = racer == gViewedRacer;
  if (racer->sim.stuckCounter == 0 && impactSpeed > kSoundFrom && viewed) {
    playSoundAt(sound, false, hit, pan);
    setSoundPitch(sound, 1.0f + hit);
  }
  const float now = simFrameTime();
  if (scrapeSpeed > kSoundFrom && now - gScrapeSoundTime > kScrapeInterval) {
    gScrapeSoundTime = now;
    // A draw of 32767 gives exactly 4, which the next line folds back to 3 so that the sound stays
    // within the four scrape sounds. The draw comes before the viewed test, so the random sequence
    // does not depend on which racer is on screen.
    int32_t r = static_cast<int32_t>(static_cast<float>(platform::gameRandom()) * 4.0f / 32767.0f);
    if (r == 4) r = 3;
    if (viewed) {
      playSoundAt(kSoundScrape + r, false, scrape, pan);
      setSoundPitch(kSoundScrape + r, scrape / 4.0f + 1.0f);
    }
  }
}

void PhysicalKVShipObject::playImpactFeedback(float impactSpeed, const Vector3& contactOffset, float weight) {
  GameObject* racer = owner;
  if (racer == nullptr || racer != gLocalPlayer || racer != gViewedRacer || gGameSettings.force_feedback == 0 ||
      gReplayPlaying != 0) {
    return;
  }
  // The contact's heading in the sled's own frame (y forward, x right) as an engine angle.
  const int32_t a = radiansToAngle16(std::atan2(-contactOffset.x, contactOffset.y));
  // Converts 65536 units per turn into whole degrees, so 16384 gives 90. Division keeps the sign
  // of a negative angle, hence the added turn on the next line.
  int32_t d = ((a * 360 + 91) / 65536) % 360;
  if (d < 0) d += 360;
  d = std::min(d, 360);
  float strength = std::min(impactSpeed / 2000.0f, 1.0f);
  // Impact speeds up to 20 give no jolt. Between there and 300 the strength is replaced by weight
  // * 0.15, and from 2000 it is full.
  if (strength <= 0.01f) return;
  if (strength < 0.15f) strength = weight * 0.15f;
  const float now = simFrameTime();
  // Inside the interval only a jolt stronger than the last one gets through, so a hard hit is not
  // lost behind a light one.
  if (!(now > gFeedbackNextTime || strength > gFeedbackLastStrength)) return;
  gFeedbackNextTime = now + kFeedbackInterval;
  gFeedbackLastStrength = strength;
  setEffectDirection(kEffectImpact, static_cast<float>(d));
  setEffectMagnitude(kEffectImpact, static_cast<int32_t>(strength * 10000.0f));
  setEffectDuration(kEffectImpact, 100000);
  restartEffectIfStopped(kEffectImpact);
}

void PhysicalKVShipObject::shakeInSoftObject() {
  GameObject* racer = owner;
  if (racer == nullptr || racer != gViewedRacer) return;
  const float u = std::fabs(localVelocity.y);
  if (u > 1100.0f) {
    // The random torque grows with forward or backward speed and stops growing at 2400. At 1200 m
    // is 2000000, and each axis gets between minus and plus half of that.
    const float m = u > 2400.0f ? 4000000.0f : u * 4000000.0f / 2400.0f;
    const float lx = (platform::gameRandomUnit() - 0.5f) * m;
    const float ly = (platform::gameRandomUnit() - 0.5f) * m;
    const float lz = (platform::gameRandomUnit() - 0.5f) * m;
    applyForceAtPoint(0.0f, 0.0f, 0.0f, lx, ly, lz);
  }
  // For a draw between 0 and 1 this runs from 0.35 to the 0.7 cap, which the upper half of the
  // draws reaches.
  const float g = std::min((platform::gameRandomUnit() + 0.5f) * 0.7f, 0.7f);
  const float p = platform::gameRandomUnit() + 1.0f;
  const int32_t sound = platform::gameRandomUnit() < 0.5f ? kSoundSoftLow : kSoundSoftHigh;
  playSoundAt(sound, false, sound == kSoundSoftLow ? g * 0.5f : g, 0.0f);
  setSoundPitch(sound, p);
  racer->sim.impactLevel = 1.0f;
  racer->sim.impactDecayRate = 0.5f;
  racer->sim.racerContact = 0;
}
