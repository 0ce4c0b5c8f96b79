// The rider's creation and pose on a started engine with the sample rider animation: the record and
// its emitters, the part set of a network racer, the release, the pose grids and tracks on the
// animated instance, the field of view, the thrown rider's flight and the parts' placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape.h"
#include "game/racer/game_object.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/settings/physics_tunables.h"
#include "game/settings/sled_model_number.h"
#include "game/shell/engine_setup.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/physical_object.h"
#include "game/sim/rider_anim.h"
#include "game/sim/rider_course.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_pose.h"
#include "game/sim/rider_skin.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/collision_hooks.h"
#include "game/world/particles.h"
#include "game/world/shape_table.h"
#include "game/world/sled_models.h"
#include "tests/game/support/world_fixture.h"
#include "tests/game/support/shape_prims.h"

namespace {

PhysicalObject* bodyOf(GameObject& racer) { return static_cast<PhysicalObject*>(racer.body); }

class RiderPose : public world_testing::WorldFixture {
 protected:
  GameObject racer_;

  void SetUp() override {
    WorldFixture::SetUp();
    mountSampleData();
    loadCommonAssets();
    LoadCommonShapes();  // the sled body model's parts
    createGameWorld();
    resetPhysicsTunables();
    InitVehiclePhysics();
    LoadRiderAnimation();
    ASSERT_NE(gRiderAnimDb, nullptr);
    gSimHooks = SimHooks{};
    gNetworkGame = 0;
    gFrameStep = 1.0f / 30.0f;
    gGameClock = 0.0f;
    gSledModelNumber = 1;
    releaseParticleEmitters();
    racer_.kind = kRacerLocal;
    gLocalPlayer = &racer_;
    CreatePlayerSled(&racer_, 0, 0, nullptr);
    ASSERT_NE(racer_.rider, nullptr);
  }
  void TearDown() override {
    freeRiderData(&racer_);
    FreeRiderAnimation();
    DeletePhysicalObjectList();
    gSimHooks = SimHooks{};
    gLocalPlayer = nullptr;
    gNetworkGame = 0;
    gFrameStep = 0.0f;
    gGameClock = 0.0f;
    gSledModelNumber = 1;
    releaseParticleEmitters();
    WorldFixture::TearDown();
  }
  RiderData& rider() { return *racer_.rider; }
  FSMRider& machine() { return *racer_.rider->stateMachine; }
  anim_AnimatedInstance* instance() { return rider().riderModel->currentInstance(); }
  // The vertex i of the eight-pose blend of the baked poses, as the runtime computes it.
  Vector3 blended(const int16_t poses[8], float e, float f, float g, int32_t i) {
    float w[8];
    anim_CornerWeights(e, f, g, w);
    Vector3 v;
    anim_Model* model = instance()->model;
    for (int k = 0; k < 8; ++k) {
      const float* p = model->bakedPoses[poses[k]][i];
      v.x += w[k] * p[0];
      v.y += w[k] * p[1];
      v.z += w[k] * p[2];
    }
    return v;
  }
  Vector3 vertex(int32_t i) {
    const qv_Dot& d = instance()->vertices[i];
    return Vector3{d.x, d.y, d.z};
  }
};

TEST_F(RiderPose, CreationFillsTheRecord) {
  EXPECT_EQ(machine().GetState(), 0);
  EXPECT_EQ(machine().owner, &racer_);
  EXPECT_NE(racer_.body, nullptr);
  EXPECT_FLOAT_EQ(rider().seatOffset.z, -83.0f);
  EXPECT_FLOAT_EQ(rider().springScale, 7.0f);
  EXPECT_EQ(rider().headPoint.x, 0.0f);
  ASSERT_NE(instance(), nullptr);
  EXPECT_EQ(rider().riderAnchor, &instance()->instance.pos);
  for (int s = 0; s < kRiderPartSlots; ++s) EXPECT_NE(rider().partSlots[s], nullptr) << s;
  EXPECT_EQ(rider().partSlots[2], &rider().sledModel->partList(1)[4]);
  for (ParticleEmitter* e : rider().sprayEmitters) ASSERT_NE(e, nullptr);
  EXPECT_FLOAT_EQ(rider().sprayEmitters[2]->position[2], -37.278685f);
  EXPECT_FLOAT_EQ(rider().sprayEmitters[3]->position[2], -37.278685f);
  EXPECT_FLOAT_EQ(rider().sprayEmitters[3]->position[1], -125.031815f);
  EXPECT_EQ(rider().sprayEmitters[0]->type, 21);
  ASSERT_NE(racer_.lightQuads, nullptr);
  const SledLightQuads& quads = *racer_.lightQuads;
  for (qv_Instance* quad : {quads.sprayQuadA, quads.sprayQuadB, quads.headlightLeft, quads.headlightRight,
                            quads.brakeLight}) {
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->state, kInstanceAttached);
    EXPECT_EQ(quad->flags & kInstanceActive, 0);  // hidden until placed
  }
  EXPECT_FLOAT_EQ(quads.headlightLeft->shape->radius, 1.42f);  // facing quads
  EXPECT_FLOAT_EQ(quads.sprayQuadA->shape->dots[2].y, 1.0f);   // beam quads
}

TEST_F(RiderPose, NetworkRacerBindsItsSessionEntrysSledModel) {
  freeRiderData(&racer_);
  gNetworkGame = 1;
  gSessionPlayers[3].sledModel = 2;
  racer_.slot = 3;
  gSledModelNumber = 1;  // the local choice: the 440
  CreatePlayerSled(&racer_, 0, 0, nullptr);
  EXPECT_EQ(gSledPartSet, 3);
  EXPECT_EQ(rider().partSlots[0], &rider().sledModel->partList(3)[0]);
  gSessionPlayers[3].sledModel = 0;
}

TEST_F(RiderPose, FreeWithoutRiderDataOnlyFreesTheBody) {
  RiderData* kept = racer_.rider;
  racer_.rider = nullptr;
  freeRiderData(&racer_);
  EXPECT_EQ(racer_.body, nullptr);
  EXPECT_EQ(racer_.lightQuads, nullptr);
  racer_.rider = kept;
  freeRiderData(&racer_);
  EXPECT_EQ(racer_.rider, nullptr);
}

TEST_F(RiderPose, RidingPoseClampsAndBlendsTheGrid) {
  playRidingPose(5.0f, 0.0f, 0.0f, &rider());
  // Lean 1.999: rows 3 and 4 (side lean 1 and 2) with weight 0.999 on row 4; fore-aft and crouch 0.
  int16_t poses[8];
  for (int k = 0; k < 8; ++k) poses[k] = ridingGridPose(1 + (k & 1), ((k >> 1) & 1), ((k >> 2) & 1));
  const Vector3 want = blended(poses, 0.999f, 0.0f, 0.0f, 100);
  EXPECT_NEAR(vertex(100).x, want.x, 1e-3f);
  EXPECT_NEAR(vertex(100).z, want.z, 1e-3f);
  // The head point moves toward the head vertex by a frame's share.
  EXPECT_NEAR(rider().headPoint.z, vertex(244).z * gFrameStep * 12.0f, 1e-3f);
  EXPECT_NEAR(rider().headPoint.x, 0.6f * vertex(244).x * gFrameStep * 4.0f, 1e-3f);
}

// Frames of a third of a second (a busy machine): the lean and the head point settle where a frame's
// share would overshoot, instead of swinging wider every frame until the pose grid is read out of range.
TEST_F(RiderPose, LongFramesSettleTheLeanAndTheHeadPoint) {
  gFrameStep = 0.3f;
  OrientedObject level;
  for (int frame = 0; frame < 60; ++frame) {
    updateRiderPose(&racer_, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0, Vector3{}, level, &gGameViewPort.camera);
  }
  EXPECT_FLOAT_EQ(machine().lean, -0.3f);
  const Vector3 settled = rider().headPoint;
  updateRiderPose(&racer_, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0, Vector3{}, level, &gGameViewPort.camera);
  EXPECT_NEAR(rider().headPoint.y, settled.y, 1e-3f);
  EXPECT_NEAR(rider().headPoint.z, settled.z, 1e-3f);
  EXPECT_LT(std::fabs(settled.z), 1000.0f);
}

TEST_F(RiderPose, FallPoseClampsStageAndSwings) {
  playFallPose(9.0f, -1.0f, 0.5f, &rider());
  int16_t poses[8];
  for (int k = 0; k < 8; ++k) poses[k] = fallGridPose(7 + (k & 1), (k >> 1) & 1, (k >> 2) & 1);
  const Vector3 want = blended(poses, 0.99f, 0.0f, 0.5f, 50);
  EXPECT_NEAR(vertex(50).y, want.y, 1e-3f);
  EXPECT_NEAR(vertex(50).z, want.z, 1e-3f);
  EXPECT_EQ(rider().headPoint.z, vertex(244).z) << "set at once";
}

TEST_F(RiderPose, HeadPointKeepsItsValueWithoutTheVertex) {
  rider().headPoint = Vector3{1.0f, 2.0f, 3.0f};
  rider().riderModel->currentView = 5;  // vertex 48 exists in model 0 as well; use a view past the table
  rider().riderModel->currentView = 7;
  playStuntPose(6, 0.3f, &rider());
  EXPECT_FLOAT_EQ(rider().headPoint.z, 3.0f);
}

TEST_F(RiderPose, FieldOfViewOfTheOwnView) {
  static bool own = false;
  gSimHooks.ownViewShown = [] { return own; };
  own = false;
  gGameViewPort.fieldOfView = 1234;
  gRiderViewFov = 100.0f;
  const Vector3 p{1000.0f, 1000.0f, 500.0f};
  OrientedObject o;
  updateRiderPose(&racer_, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, p, o, &gGameViewPort.camera);
  EXPECT_FLOAT_EQ(gRiderViewFov, 90.0f);
  EXPECT_EQ(gGameViewPort.fieldOfView, 16384);
  own = true;
  bodyOf(racer_)->localAcceleration.y = 10000.0f;  // target 140
  for (int i = 0; i < 300; ++i) updateRiderPose(&racer_, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, p, o, &gGameViewPort.camera);
  EXPECT_FLOAT_EQ(gRiderViewFov, 120.0f);
  EXPECT_EQ(gGameViewPort.fieldOfView, 21845);
  // The own view hides the riding rider and shows the sled from the seat.
  EXPECT_FALSE(rider().riderModel->isVisible());
  EXPECT_EQ(rider().sledModel->currentView, 6);
  gRiderViewFov = 90.0f;
}

TEST_F(RiderPose, PartsFollowTheSled) {
  const Vector3 p{1000.0f, 2000.0f, 300.0f};
  OrientedObject o;
  o.setAngles(0.5f, 0.1f, -0.2f);
  racer_.drawnThisFrame = 0;
  gLocalPlayer = nullptr;  // not drawn, not local: no pose, the parts still placed
  anim_AnimatedInstance* near = instance();  // the view changes with the distance: keep this one
  const qv_Dot before = near->vertices[100];
  updateRiderPose(&racer_, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, p, o, &gGameViewPort.camera);
  EXPECT_EQ(std::memcmp(&before, &near->vertices[100], sizeof before), 0) << "no pose";
  EXPECT_FLOAT_EQ(rider().partSlots[0]->pos.x, p.x);
  // With bar angle and front pitches 0 the front parts take the side parts' orientation.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(static_cast<int16_t>(rider().partSlots[9]->pos.angles[i] - rider().partSlots[4]->pos.angles[i]), 0, 2)
        << i;
    EXPECT_NEAR(static_cast<int16_t>(rider().partSlots[3]->pos.angles[i] - rider().partSlots[5]->pos.angles[i]), 0, 2)
        << i;
  }
  EXPECT_EQ(rider().partSlots[2]->pos.x, rider().partSlots[9]->pos.x);
  // Slot 7 sits behind the sled.
  OrientedObject copy = o;
  Vector3 back{0.0f, -136.89f, 15.28f};
  copy.toWorld(back);
  EXPECT_NEAR(rider().partSlots[7]->pos.x, p.x + back.x, 1e-2f);
  EXPECT_NEAR(rider().partSlots[7]->pos.z, p.z + back.z, 1e-2f);
  EXPECT_EQ(rider().partSlots[7]->pos.angles[0], engineAngle(0.5f));
}

TEST_F(RiderPose, EngineAnglesTruncate) {
  EXPECT_EQ(engineAngle(3.14159f), 32768);
  EXPECT_EQ(engineAngle(1.0f), static_cast<uint16_t>(static_cast<int32_t>(32768.0f / 3.14159f)));
  EXPECT_EQ(engineAngle(-1.0f), static_cast<uint16_t>(-static_cast<int32_t>(32768.0f / 3.14159f)));
}

}  // namespace

namespace {

// The racer forms of the skins, as the teams put a member's look on: the sled skin set and its answer.
TEST_F(RiderPose, RacerSkinFormsReachTheModels) {
  EXPECT_EQ(applySledSkin(&racer_, 1, 0, 255), 4) << "choice 1 of the 440 is set 4";
  qv_Shape* hull = rider().sledModel->partInstance(1, 0, 0)->shape;
  const int16_t painted = qv_GetTextureIDFromName("x06M440Ny1HuvSida");
  const std::vector<int16_t> textures = shape_prims::primTextures(hull);
  EXPECT_NE(std::find(textures.begin(), textures.end(), painted), textures.end());
  EXPECT_EQ(applySledSkin(&racer_, 9, 4, 255), 4) << "nothing applied";
  EXPECT_EQ(applySledSkin(static_cast<GameObject*>(nullptr), 1, 2, 255), 2);
  applyRiderSkin(&racer_, "Nobody", 0, 255);  // no skin sets: nothing happens
  applyRiderSkin(nullptr, "Nobody", 0, 255);
}

}  // namespace
