/*
 * Poses the rider's model from the animation database and derives the rider's head point from the
 * result. Riding and fall poses blend eight neighbouring entries of a pose grid, while stunts and
 * the other pose tracks are played from timed keys. Each play routine first fetches the model's
 * current instance and does nothing without one, then poses it, and only then reads the head
 * vertex, since that vertex comes from the posed instance. The head point lives in the rider's
 * record, where the rider view camera picks it up.
 */
#include "game/sim/rider_anim.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/game_hooks.h"
#include "engine/scene/lmanim_loader.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/stunts.h"
#include "game/world/sled_models.h"

anim_Database* gRiderAnimDb = nullptr;

namespace {

// Each key holds a time, a second number passed through as is, and a pose number. The track starts
// and ends on pose 6, the centre of the riding grid, so it joins the upright riding pose at both
// ends.
constexpr anim_PoseKey kBackOnSled[] = {{0.0f, 2, 6},   {0.3f, 1, 135}, {0.7f, 1, 136}, {1.1f, 1, 137},
                                        {1.2f, 1, 138}, {1.3f, 1, 139}, {1.7f, 1, 135}, {2.0f, 2, 6}};
// Pose 147 is keyed at both 2.0 and 5.0, which holds it between those times.
constexpr anim_PoseKey kWinner[] = {{0.0f, 1, 6},   {0.2f, 1, 140}, {0.4f, 1, 141}, {0.6f, 1, 142}, {0.8f, 1, 143},
                                    {1.1f, 1, 144}, {1.4f, 1, 145}, {1.7f, 1, 146}, {2.0f, 1, 147}, {5.0f, 1, 147},
                                    {5.3f, 1, 146}, {5.6f, 1, 144}, {6.0f, 1, 143}};
constexpr anim_PoseKey kFinisher[] = {{0.0f, 2, 6},   {0.1f, 2, 148}, {0.2f, 2, 149}, {0.3f, 2, 150}, {0.4f, 2, 151},
                                      {0.6f, 2, 152}, {1.0f, 2, 153}, {1.4f, 2, 154}, {1.8f, 2, 153}, {2.2f, 2, 154},
                                      {2.4f, 2, 155}, {2.5f, 2, 156}, {3.0f, 2, 156}, {4.2f, 2, 152}};
constexpr float kStumbleTimes[11] = {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.4f, 0.5f, 0.6f, 0.7f, 0.85f, 1.0f};
constexpr int16_t kStumblePoses[3][11] = {
    {200, 201, 202, 203, 204, 204, 203, 202, 201, 200, 6},
    {210, 211, 212, 213, 214, 214, 213, 212, 211, 210, 64},
    {205, 206, 207, 208, 209, 209, 208, 207, 206, 205, 61},
};

// Joins the shared times with each side's poses: side 2, key 4 becomes time 0.2 with pose 214. The
// last poses 6, 64 and 61 are the riding grid's entries for lean 0, 2 and -2 with the other two
// axes at 0.
struct StumbleTracks {
  anim_PoseKey keys[3][11];
  StumbleTracks() {
    for (int s = 0; s < 3; ++s) {
      for (int k = 0; k < 11; ++k) keys[s][k] = anim_PoseKey{kStumbleTimes[k], 1, kStumblePoses[s][k]};
    }
  }
};
// Lives as long as the program, because stumbleTrack hands out pointers into it.
const StumbleTracks kStumbles;

// Indexed by lean (-2 to 2), fore-aft (-1 to 1) and crouch (-1 to 1), each shifted to start at 0;
// the middle entry is pose 6.
constexpr int16_t kRidingGrid[5][3][3] = {
    {{90, 60, 91}, {92, 61, 93}, {94, 62, 95}},  {{13, 12, 70}, {15, 14, 71}, {17, 16, 72}},
    {{3, 4, 80}, {5, 6, 81}, {7, 8, 82}},        {{19, 18, 73}, {21, 20, 74}, {23, 22, 75}},
    {{97, 63, 96}, {99, 64, 98}, {101, 65, 100}},
};

int16_t fallPoseAt(int32_t stage, int32_t u, int32_t v) {
  if (stage == 0) {
    constexpr int16_t first[2][2] = {{110, 111}, {113, 112}};
    return first[u][v];
  }
  if (stage >= 7) {
    constexpr int16_t last[2][2] = {{120, 121}, {121, 120}};
    return last[u][v];
  }
  // Stages 1 to 6 give poses 114 to 119 whatever u and v are; only the end stages differ by
  // corner.
  return static_cast<int16_t>(113 + stage);
}

anim_AnimatedInstance* posedInstance(RiderData* rider) {
  if (rider == nullptr || rider->riderModel == nullptr) return nullptr;
  return rider->riderModel->currentInstance();
}

// The head vertex of the posed instance for the model's view; false when the instance has no such vertex.
bool headBone(RiderData* rider, anim_AnimatedInstance* instance, Vector3* out) {
  // Relies on posedInstance having succeeded, as the rider and its model are not tested again
  // here.
  const int32_t view = rider->riderModel->currentView;
  if (view < 0 || view > 5 || instance->vertices == nullptr || instance->model == nullptr) return false;
  const int16_t index = kRiderHeadVertex[view];
  if (index >= instance->model->vertexTable.count) return false;
  const qv_Dot& d = instance->vertices[index];
  *out = Vector3{d.x, d.y, d.z};
  return true;
}

void setHeadPoint(RiderData* rider, anim_AnimatedInstance* instance) {
  Vector3 b;
  // Without a head vertex the previous head point stays.
  if (headBone(rider, instance, &b)) rider->headPoint = b;
}

void blendGrid(anim_AnimatedInstance* instance, const int16_t poses[8], float e, float f, float g) {
  anim_BlendPoseVertices(instance, poses, e, f, g);
}

}  // namespace

int16_t ridingGridPose(int32_t lean, int32_t foreAft, int32_t crouch) {
  return kRidingGrid[std::clamp(lean, -2, 2) + 2][std::clamp(foreAft, -1, 1) + 1][std::clamp(crouch, -1, 1) + 1];
}

int16_t fallGridPose(int32_t stage, int32_t u, int32_t v) {
  return fallPoseAt(std::clamp(stage, 0, 8), std::clamp(u, 0, 1), std::clamp(v, 0, 1));
}

RiderPoseTrack backOnSledTrack() { return {kBackOnSled, static_cast<int32_t>(std::size(kBackOnSled))}; }
RiderPoseTrack winnerTrack() { return {kWinner, static_cast<int32_t>(std::size(kWinner))}; }
RiderPoseTrack finisherTrack() { return {kFinisher, static_cast<int32_t>(std::size(kFinisher))}; }
RiderPoseTrack stumbleTrack(int32_t side) {
  // A side outside 1 to 3 gets the first track.
  const int32_t s = side >= 1 && side <= 3 ? side - 1 : 0;
  return {kStumbles.keys[s], 11};
}

void LoadRiderAnimation() {
  gRiderAnimDb = MayaParsing("data\\lmanim\\Rider.lmanim");
  if (gRiderAnimDb == nullptr) FatalClientError("MayaParsing error");
  // A newly loaded database starts with its poses marked as not baked.
  gRiderPosesBaked = 0;
  for (int32_t set = 1; set <= 3; ++set) initSledViewTable(set);
  initRiderModelViewTable();
}

void FreeRiderAnimation() {
  if (gRiderAnimDb != nullptr) {
    // Skeletons and models go before the database that holds them; clearing the pointer lets a
    // repeated call skip the freeing.
    if (gRiderAnimDb->skeletonCount != 0) anim_DatabaseFreeSkeletons(gRiderAnimDb);
    if (gRiderAnimDb->modelCount != 0) anim_DatabaseFreeModels(gRiderAnimDb);
    anim_DatabaseFree(gRiderAnimDb);
    gRiderAnimDb = nullptr;
  }
  gRiderPosesBaked = 0;
}

void RiderAnimParseError(const char* message) {
  FreeRiderAnimation();
  FatalClientError(message);
}

void playRidingPose(float lean, float foreAft, float crouch, RiderData* rider) {
  anim_AnimatedInstance* instance = posedInstance(rider);
  if (instance == nullptr) return;
  // Stopping just short of the limits keeps the truncated cell index at 3 or less here and 1 or
  // less on the other axes, so the neighbour at index + 1 stays inside the grid.
  const float l = std::clamp(lean, -1.999f, 1.999f) + 2.0f;
  const float f = std::clamp(foreAft, -0.999f, 0.999f) + 1.0f;
  const float c = std::clamp(crouch, -0.999f, 0.999f) + 1.0f;
  const int32_t i = static_cast<int32_t>(l), j = static_cast<int32_t>(f), k = static_cast<int32_t>(c);
  int16_t poses[8];
  // Bit 0 of n steps along lean, bit 1 along fore-aft and bit 2 along crouch, matching the order
  // of the three fractions. Lean 0.5 with the others 0 gives cell 2, 1, 1 and fractions 0.5, 0, 0:
  // halfway between poses 6 and 20.
  for (int32_t n = 0; n < 8; ++n) poses[n] = kRidingGrid[i + (n & 1)][j + ((n >> 1) & 1)][k + ((n >> 2) & 1)];
  blendGrid(instance, poses, l - static_cast<float>(i), f - static_cast<float>(j), c - static_cast<float>(k));
  Vector3 b;
  if (!headBone(rider, instance, &b)) return;
  const float dt = gFrameStep;
  Vector3& h = rider->headPoint;
  // A frame's share of the way to the bone, at most the whole way (long frames would overshoot and swing).
  h.x += (0.6f * b.x - h.x) * std::min(dt * 4.0f, 1.0f);
  // Height and y follow three times as fast as x: with a step of 0.05 they cover 60% of the gap, x
  // 20%.
  h.y += (b.y - h.y) * std::min(dt * 12.0f, 1.0f);
  h.z += (b.z - h.z) * std::min(dt * 12.0f, 1.0f);
}

void playFallPose(float stage, float u, float v, RiderData* rider) {
  anim_AnimatedInstance* instance = posedInstance(rider);
  if (instance == nullptr) return;
  // The cell index reaches 7 at most, and its neighbour 8 yields the same last poses as 7, so the
  // pose no longer changes with the stage from 7 on.
  const float s = std::clamp(stage, 0.0f, 7.99f);
  const float a = std::clamp(u, 0.0f, 0.99f);
  const float b = std::clamp(v, 0.0f, 0.99f);
  const int32_t i = static_cast<int32_t>(s);
  int16_t poses[8];
  for (int32_t n = 0; n < 8; ++n) poses[n] = fallPoseAt(i + (n & 1), (n >> 1) & 1, (n >> 2) & 1);
  blendGrid(instance, poses, s - static_cast<float>(i), a, b);
  setHeadPoint(rider, instance);
}

void playStuntPose(int32_t stunt, float t, RiderData* rider) {
  const StuntDef& d = stuntDef(stunt);
  playPoseTrack(d.keys, d.keyCount, t, -1, rider);
}

void playPoseTrack(const anim_PoseKey* keys, int32_t count, float t, int32_t loopStart, RiderData* rider) {
  anim_AnimatedInstance* instance = posedInstance(rider);
  if (instance == nullptr) return;
  anim_PlayPoseTrack(instance, keys, count, t, loopStart);
  // Here the head point jumps straight to the vertex, without the easing of the riding pose.
  setHeadPoint(rider, instance);
}
