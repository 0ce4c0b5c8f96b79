// The particle system: the two pools' limits, emitter lifetimes by type, the emission rate with its
// carry, stopping, a followed instance that goes away, growth and fade by the emitter's lifetime, a
// lifetime of 0, the generator's seed from the clock service and the release of everything built.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "game/input/input_hooks.h"
#include "game/world/particles.h"
#include "game/world/texture_loader.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "tests/game/support/world_fixture.h"

namespace {

float gDelta = 0.1f;

class Particles : public world_testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    createGameWorld();
    ASSERT_TRUE(qv_NewMaterial(14));  // the particles' material (no picture: the tests draw nothing)
    gDelta = 0.1f;
    gInputHooks.raceFrameDelta = [] { return gDelta; };
    releaseParticleEmitters();  // none left by an earlier test's venue load
    ASSERT_TRUE(InitParticleSystem()) << gErrorCode;
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    EXPECT_TRUE(removeParticleSystem());
    gInputHooks.raceFrameDelta = nullptr;
    WorldFixture::TearDown();
  }

  // A type-2 emitter without instance whose particles outlive the test.
  static ParticleEmitter* steady(int32_t rate) {
    ParticleEmitter* e = CreateEmitter(nullptr, 2, nullptr);
    e->rate = rate;
    e->lifetime = 100.0f;
    e->lifetimeSpread = 0.0f;
    e->maxLive = 1000;
    return e;
  }
  static float sizeOf(const Particle* p) {
    float size;
    std::memcpy(&size, &p->shape->prims[3], sizeof size);
    return size;
  }
  static int32_t transparencyOf(const Particle* p) { return static_cast<int32_t>(static_cast<uint32_t>(p->shape->prims[2]) >> 24); }
};

TEST_F(Particles, PoolsRefuseThe101stEmitterAndThe1001stParticle) {
  std::vector<ParticleEmitter*> made;
  for (int i = 0; i < kParticleEmitterPool; ++i) made.push_back(CreateEmitter(nullptr, 7, nullptr));
  for (ParticleEmitter* e : made) ASSERT_NE(e, nullptr);
  EXPECT_EQ(CreateEmitter(nullptr, 7, nullptr), nullptr);
  releaseParticleEmitters();

  ParticleEmitter* first = steady(20000);
  ParticleEmitter* second = steady(20000);
  UpdateAllEmitters();  // the newest (second) runs first and takes the whole pool
  EXPECT_EQ(liveParticleCount(), kParticlePool);
  EXPECT_EQ(second->liveCount + first->liveCount, kParticlePool);
  UpdateAllEmitters();
  EXPECT_EQ(liveParticleCount(), kParticlePool);
}

TEST_F(Particles, ARateEmitsWithTheCarryOfTheLastFrame) {
  const struct {
    int32_t rate;
    std::vector<int32_t> perFrame;
  } cases[] = {
      {60, {7, 6, 6, 6, 6}},
      {25, {3, 3, 2, 3, 2}},
      {0, {1, 0, 0}},  // the first frame's carry of 1.01 alone
  };
  for (const auto& c : cases) {
    ParticleEmitter* e = steady(c.rate);
    std::vector<int32_t> got;
    for (size_t i = 0; i < c.perFrame.size(); ++i) {
      const int32_t before = e->liveCount;
      UpdateEmitter(e);
      got.push_back(e->liveCount - before);
    }
    EXPECT_EQ(got, c.perFrame) << "rate " << c.rate;
    releaseParticleEmitters();
  }
}

TEST_F(Particles, EmittersEndByDurationOrByStopping) {
  // Type 3 emits for 0.5 s, then goes with its last particle (at most 0.95 s old).
  ParticleEmitter* burst = CreateEmitter(nullptr, 3, nullptr);
  ParticleEmitter* smoke = CreateEmitter(nullptr, 2, nullptr);  // continuous
  int32_t emittedLate = 0;
  for (int frame = 1; frame <= 30; ++frame) {
    const int32_t before = burst->liveCount;
    const bool kept = particleEmitterCount() == 2;
    UpdateAllEmitters();
    if (frame > 5 && kept && burst->liveCount > before) ++emittedLate;
  }
  EXPECT_EQ(emittedLate, 0);
  ASSERT_EQ(particleEmitterCount(), 1);
  EXPECT_EQ(particleEmitter(0), smoke);
  EXPECT_GT(smoke->liveCount, 0);

  StopEmitter(smoke);
  StopEmitter(nullptr);
  EXPECT_EQ(smoke->continuous, 0);
  int frames = 0;
  while (particleEmitterCount() > 0 && frames < 100) {
    const int32_t live = smoke->liveCount;
    UpdateAllEmitters();
    ++frames;
    if (live == 0) {
      EXPECT_EQ(particleEmitterCount(), 0);  // gone at the update after its last particle
    }
  }
  EXPECT_EQ(particleEmitterCount(), 0);
  EXPECT_LE(frames, 19);  // at most 1.7 s of particle life, then one update
  EXPECT_EQ(liveParticleCount(), 0);
}

TEST_F(Particles, AFollowedInstanceCarriesTheEmitterAndItsLossFreezesIt) {
  qv_Instance sled{};
  sled.state = kInstanceCreated;
  sled.pos = qv_Pos{1000.0f, 0.0f, 50.0f, {0, 0, 0}};
  ParticleEmitter* e = CreateEmitter(nullptr, 13, &sled);  // offset 0, -236, 0 from the instance
  ASSERT_EQ(e->instance, &sled);
  EXPECT_TRUE(UpdateEmitter(e));
  EXPECT_FLOAT_EQ(e->position[0], 1000.0f);
  EXPECT_FLOAT_EQ(e->position[1], -236.0f);
  EXPECT_FLOAT_EQ(e->position[2], 50.0f);
  ASSERT_GT(e->liveCount, 0);

  sled.state = kInstanceReleased;
  const float life = e->particles->life;
  const int32_t live = e->liveCount;
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(UpdateEmitter(e));
  EXPECT_EQ(e->particles->life, life);
  EXPECT_EQ(e->liveCount, live);
  EXPECT_EQ(particleEmitterCount(), 1);

  stopEmittersFollowing(&sled);
  EXPECT_EQ(e->instance, nullptr);
  EXPECT_TRUE(UpdateEmitter(e));
  EXPECT_LT(e->particles->life, life);
}

TEST_F(Particles, SizeAndFadeFollowTheEmittersLifetime) {
  ParticleEmitter* e = CreateEmitter(nullptr, 2, nullptr);
  e->lifetime = 1.0f;
  e->lifetimeSpread = 0.9f;  // lives from 0.1 to 1.9 s: some start grown, some below their start size
  e->startSize = 100;
  e->endSize = 300;
  e->startAlpha = 40000;
  e->endAlpha = 0;
  e->rate = 300;
  e->rateSpread = 0;
  int32_t below = 0, grown = 0;
  for (int frame = 0; frame < 3; ++frame) {
    UpdateEmitter(e);
    for (const Particle* p = e->particles; p != nullptr; p = p->next) {
      float k = (1.0f - p->life) / 1.0f;
      if (k > 1.0f) k = 1.0f;
      EXPECT_NEAR(sizeOf(p), 100.0f + 200.0f * k, 0.01f);
      int32_t alpha = static_cast<int32_t>(40000.0f - 40000.0f * k);
      if (alpha > 65535) alpha = 65535;
      EXPECT_EQ(transparencyOf(p), 255 - alpha / 256);
      if (k < 0.0f) ++below;
      if (k > 0.0f) ++grown;
    }
  }
  EXPECT_GT(below, 0);
  EXPECT_GT(grown, 0);

  // A lifetime of 0 while particles live (spray detail 0): fully grown and faded, never NaN.
  e->lifetime = 0.0f;
  e->lifetimeSpread = 0.0f;
  UpdateEmitter(e);
  ASSERT_GT(e->liveCount, 0);
  for (const Particle* p = e->particles; p != nullptr; p = p->next) {
    EXPECT_TRUE(std::isfinite(sizeOf(p)));
    EXPECT_EQ(sizeOf(p), 300.0f);
    EXPECT_EQ(transparencyOf(p), 255);
  }
}

TEST_F(Particles, CreationSetsTypePositionAndTexture) {
  gHighestCommonTextureId = 40;
  const Vector3 at{10.0f, 20.0f, 30.0f};
  ParticleEmitter* spray = CreateEmitter(&at, 21, nullptr);
  EXPECT_EQ(gHighestCommonTextureId + spray->spriteIndex, 76);
  EXPECT_EQ(spray->rate, 0);
  EXPECT_EQ(spray->hideNearCamera, 1);
  EXPECT_EQ(spray->position[2], 30.0f);
  qv_Instance sled{};
  ParticleEmitter* exhaust = CreateEmitter(nullptr, 1, &sled);
  EXPECT_EQ(exhaust->position[1], -200.0f);
  EXPECT_EQ(exhaust->localOffset[1], -200.0f);
  EXPECT_EQ(exhaust->instance, &sled);
  ParticleEmitter* flash = CreateEmitter(&at, 6, &sled);  // type 6 ignores the instance
  EXPECT_EQ(flash->instance, nullptr);
  EXPECT_EQ(flash->referenceTime, 3.0f);
  ParticleEmitter* unknown = CreateEmitter(nullptr, 40, &sled);  // the base settings
  EXPECT_EQ(unknown->maxLive, 1000);
  EXPECT_EQ(unknown->rate, 100);
  EXPECT_EQ(unknown->instance, nullptr);
  EXPECT_EQ(CreateEmitter(nullptr, 3, nullptr)->startAlpha, 49152);
  EXPECT_EQ(particleEmitter(0), spray);
  EXPECT_EQ(particleEmitter(4)->type, 3);
  EXPECT_TRUE(particleSystemReady());
  gHighestCommonTextureId = 0;
}

TEST_F(Particles, TheManualClockRepeatsEveryDrawAndRemovalFreesAll) {
  platform::setManualClock(true);
  std::vector<int32_t> runs[2];
  for (auto& run : runs) {
    ASSERT_TRUE(removeParticleSystem());
    platform::resetClock();
    platform::advanceClock(12.5);
    ASSERT_TRUE(InitParticleSystem());
    for (int i = 0; i < 4; ++i) run.push_back(platform::gameRandom());
  }
  platform::setManualClock(false);
  EXPECT_EQ(runs[0], runs[1]);
  for (int i = 0; i < 4; ++i) EXPECT_GE(randomSigned(), -1.0f);

  steady(600);
  UpdateAllEmitters();
  EXPECT_TRUE(removeParticleSystem());
  EXPECT_FALSE(particleSystemBuilt());
  EXPECT_EQ(particleEmitterCount(), 0);
  EXPECT_TRUE(removeParticleSystem());  // a second removal finds nothing to free
  ASSERT_TRUE(InitParticleSystem());
}

}  // namespace
