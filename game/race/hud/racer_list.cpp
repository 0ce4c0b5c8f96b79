// The race standings: see racer_list.h.
#include "game/race/hud/racer_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/data/texture_table.h"
#include "engine/draw2d/overlay_port.h"
#include "game/audio/commentator.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/hud_port_ready.h"
#include "game/race/hud/name_tags.h"
#include "game/race/race_setup.h"
#include "game/racer/game_object.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/shell/engine_setup.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_state.h"
#include "game/world/checkpoints.h"
#include "game/world/level_resources.h"
#include "game/world/pose_transform.h"
#include "game/world/terrain.h"

// Ranks the racers and shows the ranking on the HUD. racers[] keeps each racer at the index
// addRacer gave it, while entries[] lists those indices best first and is rebuilt by each sort;
// tags and map arrows belong to an index, marks and score digits to a row. init comes first, then
// addRacer; updateStandings must run before draw, which takes its rows from entries[].
// updateStandings can sort twice: by live distance to choose the commentator's remark, then by
// gates and times for the order that stays.
RacerList gRacerList;

namespace {

constexpr float kLeadArc = 1.88496f;      // a racer within this bearing counts as ahead
constexpr float kOvertakenArc = 1.25664f;
constexpr float kRemarkDistance = 2500.0f;
constexpr double kGateWeight = 1048576.0;  // 2^20: one gate outweighs any time difference

int32_t stuntScoreOf(const GameObject* r) {
  return r->rider != nullptr && r->rider->stateMachine != nullptr ? r->rider->stateMachine->getStuntScore() : 0;
}

int32_t gateCount() { return gCheckPointList != nullptr ? gCheckPointList->getCount() : 0; }

// Gates passed over the whole race, in 64 bits (60 laps of 40 gates do not fit 2^31 / 2^20).
int64_t progressOf(const GameObject* r, int32_t gates) {
  return static_cast<int64_t>(r->nextGate) + static_cast<int64_t>(gates) * static_cast<int64_t>(r->laps);
}

double droppedOutScore(const GameObject* r) {
  // Pushes the score far below zero: a resultValue of 3 gives -999996. Among dropped-out racers
  // the higher resultValue ranks first.
  return static_cast<double>(gSessionPlayers[r->slot % kSessionSlots].resultValue) - 999999.0;
}

// The distance from a racer's body to its next gate (0 without a body or gates).
double distanceToNextGate(const GameObject* r) {
  if (r->body == nullptr || gCheckPointList == nullptr || gCheckPointList->getCount() <= 0) return 0.0;
  Vector3 gate;
  gCheckPointList->getPosition(&gate, r->nextGate);
  const Vector3& p = r->body->position;
  const double dx = gate.x - p.x, dy = gate.y - p.y, dz = gate.z - p.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Where `other` lies seen from `from`'s sled: the heading (0 straight ahead) and the distance. False
// when either has no body.
bool bearingOf(GameObject* from, const GameObject* other, float* bearing, float* distance) {
  // On false neither output is written, so callers must test the result before they read them.
  if (from == nullptr || other == nullptr || from->body == nullptr || other->body == nullptr) return false;
  Vector3 d{other->body->position.x - from->body->position.x, other->body->position.y - from->body->position.y,
            other->body->position.z - from->body->position.z};
  *distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Turns the world offset into the sled's own axes, so that the yaw of its direction is relative
  // to where the sled points.
  from->body->toLocal(d);
  OrientedObject heading;
  heading.setFromDirection(d.x, d.y, d.z);
  heading.wrap();
  *bearing = heading.yaw;
  return true;
}

// A racer's standing score. The commentator's pass (a venue diagonal given) weighs progress by twice
// the diagonal, less the distance to the next gate; the final pass weighs each gate 2^20 and then
// prefers the racer that got there first. Dropped-out racers rank last, in the order they dropped out.
double scoreOf(const GameObject* r, bool droppedOut, int32_t gates, bool stunts, const double* diagonal) {
  if (droppedOut) return droppedOutScore(r);
  if (stunts && r->finished == 0) return stuntScoreOf(r);
  if (diagonal != nullptr) {
    // With a diagonal of 1000, three gates passed and 400 to go give 1000 + 6000 - 400 = 6600;
    // four gates and 900 to go give 8100. A gate is worth two diagonals, so a distance below that
    // cannot outweigh it.
    const double d = *diagonal;
    const double ahead = d + 2.0 * d * static_cast<double>(progressOf(r, gates));
    return r->finished != 0 ? ahead : ahead - distanceToNextGate(r);
  }
  // A finished racer counts its last lap as complete and nextGate is ignored: with 10 gates and
  // laps at 2 it has 30, ahead of a rival with nextGate 9 on the same lap, who has 29.
  const int64_t progress = r->finished != 0 ? static_cast<int64_t>(gates) * (static_cast<int64_t>(r->laps) + 1)
                                            : progressOf(r, gates);
  // An earlier last gate scores higher, by 100 points per unit of time: progress 30 at time 180
  // gives 31457280 + 582000 = 32039280.
  return static_cast<double>(progress) * kGateWeight + (6000.0 - static_cast<double>(r->lastGateTime)) * 100.0;
}

void showSlot(int32_t slot) { qv_SetOverlayVisibility(slot, true); }

}  // namespace

int compareScoresDescending(const RacerStanding& a, const RacerStanding& b) {
  // Rounding to float makes nearly equal scores equal: 16777217 becomes 16777216, for example.
  // sortStandings then settles such ties by race order.
  const float x = static_cast<float>(a.score);
  const float y = static_cast<float>(b.score);
  if (x > y) return -1;
  return x == y ? 0 : 1;
}

// Forgets the tag textures without releasing them, so releaseSprites has to run first, while
// racerCount still covers them.
void RacerList::init() {
  racerCount = 0;
  didNotFinishCount = 0;
  lastPosition = 1;
  previousPosition = 1.0f;
  for (int32_t i = 0; i < kRacerListCapacity; ++i) {
    didNotFinishOrder[i] = 0;
    entries[i] = RacerStanding{i, 0.0};
    racers[i] = nullptr;
    tagTextures[i] = -1;
  }
}

int32_t RacerList::addRacer(GameObject* racer) {
  const int32_t n = racerCount;
  if (racer == nullptr || n >= kRacerListCapacity) return racerCount;
  didNotFinishOrder[n] = 0;
  racers[n] = racer;
  entries[n].racerIndex = n;
  entries[n].score = 0.0;
  racerCount = n + 1;
  // The racer is counted before this check, so the standings also work where no HUD is drawn.
  if (!hudPortReady()) return racerCount;

  tagTextures[n] = makeNameTagTexture(racer->name, racer->slot);
  qv_Overlay o{};
  qv_NewOverlay(kStandingsTagSlots + n);
  qv_GetOverlayInfo(kStandingsTagSlots + n, &o);
  o.texture = tagTextures[n];
  o.x = 31.0f;
  o.y = 0.0f;
  o.depth = -20.0f;
  o.pivotX = o.pivotY = 0.0f;
  o.flags = static_cast<uint8_t>(o.flags & ~qv_kOverlayVisible);
  writeHudSlot(kStandingsTagSlots + n, &o);

  const bool local = gLocalPlayer != nullptr && racer->slot == gLocalPlayer->slot;
  char picture[32];
  std::snprintf(picture, sizeof picture, "arrow_HUD_%d.jpg", local ? 9 : static_cast<int>(racer->slot));
  qv_NewOverlay(kMapArrowSlots + n);
  qv_GetOverlayInfo(kMapArrowSlots + n, &o);
  const int16_t arrow = qv_GetTextureIDFromName(picture);
  if (arrow >= 0) o.texture = arrow;
  o.pivotX = 7.0f;
  o.pivotY = 11.0f;
  o.x = 0.0f;
  o.width = o.height = local ? 16.0f : 12.0f;
  o.depth = local ? -20.0f : -17.0f;
  o.flags = static_cast<uint8_t>(o.flags & ~qv_kOverlayVisible);
  writeHudSlot(kMapArrowSlots + n, &o);
  return racerCount;
}

int32_t RacerList::indexOf(const GameObject* racer) const {
  for (int32_t k = 0; k < racerCount; ++k) {
    if (racers[entries[k].racerIndex] == racer) return k + 1;
  }
  return racerCount;
}

GameObject* RacerList::racerAt(int32_t position) const {
  // updateStandings counts on the null: it can ask for the place after the last, and bearingOf
  // turns a null racer into false.
  if (position < 1 || position > racerCount) return nullptr;
  return racers[entries[position - 1].racerIndex];
}

void RacerList::markDidNotFinish(GameObject* racer) {
  if (racer == nullptr || racer->finished != 0) return;
  for (int32_t i = 0; i < racerCount; ++i) {
    if (racers[i] != racer) continue;
    ++didNotFinishCount;
    didNotFinishOrder[i] = didNotFinishCount;
    if (!hudPortReady()) return;
    // Dropped-out racers sort to the bottom, so the marks fill the rows from the last one up: with
    // 6 racers the first goes to slot 204 + 6 - 1 = 209, the second to 208.
    const int32_t slot = kRowMarkSlots + racerCount - didNotFinishCount;
    qv_Overlay o{};
    qv_GetOverlayInfo(slot, &o);
    const int16_t mark = qv_GetTextureIDFromName("h_dnf.jpg");
    if (mark >= 0) o.texture = mark;
    o.flags = static_cast<uint8_t>(o.flags | qv_kOverlayVisible | qv_kOverlayRecompute);
    writeHudSlot(slot, &o);
    return;
  }
}

void RacerList::updateStandings() {
  if (racerCount == 0) return;
  GameObject* local = gLocalPlayer;
  const int32_t gates = gateCount();
  const bool stunts = gRaceStyle != 0;

  if (local != nullptr && !riderMachineInState10(local)) {
    const double size = terrainWorldSize();
    const double diagonal = std::sqrt(2.0 * size * size);
    // Until the second sort below, indexOf and racerAt answer from this order, in which places can
    // change between gates as well.
    sortStandings(gates, stunts, &diagonal);

    const int32_t position = indexOf(local);
    bool remark = false;
    float bearing = 0.0f, distance = 0.0f;
    if (position < lastPosition) {
      if (position == 1) {
        bool ahead = false;
        // Taking first place is remarked on only when no racer on the same lap lies within the
        // front arc.
        for (GameObject* o = gPlayerList; o != nullptr && !ahead; o = o->next) {
          if (o == local || o->laps != local->laps) continue;
          ahead = bearingOf(local, o, &bearing, &distance) && bearing > -kLeadArc && bearing < kLeadArc;
        }
        if (!ahead) {
          commentTakesLead();
          lastPosition = position;
          remark = true;
        }
      } else {
        // The racer one place down is taken as the one just passed; it must lie outside the front
        // arc and be near.
        const GameObject* behind = racerAt(position + 1);
        if (bearingOf(local, behind, &bearing, &distance) && (bearing <= -kLeadArc || bearing >= kLeadArc) &&
            distance < kRemarkDistance) {
          commentOvertakes();
          lastPosition = position;
          remark = true;
        }
      }
    } else if (position > lastPosition) {
      const GameObject* ahead = racerAt(position - 1);
      if (bearingOf(local, ahead, &bearing, &distance) && bearing > -kOvertakenArc && bearing < kOvertakenArc &&
          distance < kRemarkDistance) {
        commentOvertaken();
        lastPosition = position;
        remark = true;
      }
    }
    // A change that earned no remark is accepted silently, so it is remarked on in the frame it
    // happens or not at all: going from 3 to 2 with the rival still alongside sets lastPosition to
    // 2, and the next frame sees no change.
    if (!remark && previousPosition != static_cast<float>(position) && position != lastPosition) lastPosition = position;
    previousPosition = static_cast<float>(position);
  }

  sortStandings(gates, stunts, nullptr);
}

void RacerList::sortStandings(int32_t gates, bool stunts, const double* diagonal) {
  // Equal scores (a stunt contest's 0 to 0) stand in the race order, which the results follow too; a
  // racer the race order does not hold comes after those it holds.
  int32_t orderPlace[kRacerListCapacity] = {};
  for (int32_t i = 0; i < racerCount; ++i) {
    entries[i] = RacerStanding{i, scoreOf(racers[i], didNotFinishOrder[i] != 0, gates, stunts, diagonal)};
    // Places in the race order run from 0 to 7, so 8 + i puts a racer it lacks behind them; index
    // 2 gets 10.
    orderPlace[i] = kRacerListCapacity + i;
    int32_t place = 0;
    for (const GameObject* o = gRaceOrder; o != nullptr && place < kRacerListCapacity; o = o->orderNext, ++place) {
      if (o == racers[i]) {
        orderPlace[i] = place;
        break;
      }
    }
  }
  std::stable_sort(entries, entries + racerCount, [&orderPlace](const RacerStanding& a, const RacerStanding& b) {
    const int byScore = compareScoresDescending(a, b);
    return byScore != 0 ? byScore < 0 : orderPlace[a.racerIndex] < orderPlace[b.racerIndex];
  });
}

void RacerList::draw() {
  if (!hudPortReady()) return;
  const double size = terrainWorldSize();
  for (int32_t k = 0; k < racerCount; ++k) {
    const int32_t i = entries[k].racerIndex;
    GameObject* r = racers[i];
    if (gGameSettings.show_score != 0) {
      if (r->finished != 0 || didNotFinishOrder[i] != 0) showSlot(kRowMarkSlots + k);
      qv_Overlay o{};
      qv_GetOverlayInfo(kStandingsTagSlots + i, &o);
      // The tag belongs to racer index i and is moved to row k, 16 pixels per row: the third row
      // (k = 2) starts at 46.
      o.y = static_cast<float>(14 + 16 * k);
      o.width = 256.0f;
      o.height = 32.0f;
      o.flags = static_cast<uint8_t>(o.flags | qv_kOverlayRecompute | qv_kOverlayVisible);
      writeHudSlot(kStandingsTagSlots + i, &o);
      if (gRaceStyle != 0) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", stuntScoreOf(r));
        const size_t nameLength = strnlen(r->name, sizeof r->name);
        // Each row has 7 digit slots, so at most 7 characters are shown; row 1, column 2 is slot
        // 220 + 7 + 2 = 229.
        for (int32_t j = 0; j < 7 && digits[j] != '\0'; ++j) {
          const int32_t slot = kRowScoreSlots + 7 * k + j;
          const int32_t texture = gHudGlyphTextures[static_cast<uint8_t>(digits[j])];
          if (texture < 0) continue;
          qv_GetOverlayInfo(slot, &o);
          o.texture = static_cast<int16_t>(texture);
          // The tag starts at 31 and takes one 11-pixel cell for the slot mark plus one per
          // letter, so a 5-letter name ends at 97; the digits start at 100 and go on in steps of
          // 9.
          o.x = static_cast<float>(45 + 11 * static_cast<int32_t>(nameLength) + 9 * j);
          o.flags = static_cast<uint8_t>(o.flags | qv_kOverlayRecompute | qv_kOverlayVisible);
          writeHudSlot(slot, &o);
        }
      }
    }
    // The map arrows follow the racer index; the rows above follow the standings.
    const GameObject* m = racers[k];
    if (gGameSettings.show_map != 0 && didNotFinishOrder[k] == 0 && m->body != nullptr && size > 0.0) {
      qv_Overlay o{};
      qv_GetOverlayInfo(kMapArrowSlots + k, &o);
      hudMapPosition(m->body->position.x, m->body->position.y, &o.x, &o.y);
      o.rotation = static_cast<int16_t>(m->instance.pos.angles[0]);
      o.flags = static_cast<uint8_t>(o.flags | qv_kOverlayVisible);
      writeHudSlot(kMapArrowSlots + k, &o);
    }
  }
}

void RacerList::releaseSprites() {
  for (int32_t i = 0; i < racerCount; ++i) {
    // The active check skips textures that are already released, and the -1 makes a second call do
    // nothing.
    if (tagTextures[i] >= 0 && qv_IsTextureActive(tagTextures[i])) qv_ReleaseTexture(tagTextures[i]);
    tagTextures[i] = -1;
  }
}

void RacerList::recreateNameTags() {
  if (!hudPortReady()) return;
  for (int32_t i = 0; i < racerCount; ++i) {
    if (tagTextures[i] >= 0 && qv_IsTextureActive(tagTextures[i])) qv_ReleaseTexture(tagTextures[i]);
    tagTextures[i] = makeNameTagTexture(racers[i]->name, racers[i]->slot);
    qv_Overlay o{};
    qv_GetOverlayInfo(kStandingsTagSlots + i, &o);
    // The new texture can have another id, so the overlay must be pointed at it; its other values
    // are written back as read.
    o.texture = tagTextures[i];
    writeHudSlot(kStandingsTagSlots + i, &o);
  }
}
