// A started engine for world, instance and visibility tests, with box shapes and instances built in
// one call.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/base/errors.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/world.h"

namespace scene_test {

// An error procedure that answers "continue" to recoverable reports and records every code.
struct ErrorLog {
  std::vector<int16_t> codes;
  std::vector<int32_t> values;
  bool continueRecoverable = true;
};
ErrorLog& errorLog();
void recordingErrorProc(qv_ErrorRecord* record);

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A created box shape spanning the given corners (x, y, z each min..max), one triangle.
  qv_Shape* boxShape(float x0, float x1, float y0, float y1, float z0, float z1);
  // An initialised and created instance of the shape at (x, y, z); flags are ORed in before creation,
  // `clear` cleared.
  qv_Instance* instance(qv_Shape* shape, float x, float y, float z, uint8_t flags = 0, uint8_t clear = 0);
  // A created world.
  qv_World* world();

  std::deque<qv_Shape> shapes_;
  std::deque<std::vector<qv_Dot>> dots_;
  std::deque<std::vector<qv_Prim>> prims_;
  std::deque<qv_Instance> instances_;
  std::deque<qv_World> worlds_;
};

}  // namespace scene_test
