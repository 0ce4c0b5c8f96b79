// A fixture for tests of code that reads the engine's math tables: default preferences, the memory
// manager started, the tables built; all undone afterwards.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/math_tables.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "tests/doubles/game_doubles.h"

class MathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    qv_EnsureMem();
    ASSERT_TRUE(qv_InitMath());
  }
  void TearDown() override {
    if (qv_IsMathInitialized()) qv_ExitMath();
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }
};
