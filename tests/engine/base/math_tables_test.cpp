#include <gtest/gtest.h>

#include <cmath>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/math_tables.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "tests/doubles/game_doubles.h"

namespace {

class MathTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    qv_EnsureMem();
  }
  void TearDown() override {
    if (qv_IsMathInitialized()) qv_ExitMath();
    qv_FailAllocationAfter(0);
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }
};

TEST_F(MathTablesTest, DefaultPrecisionTables) {
  ASSERT_TRUE(qv_InitMath());
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(qv_AppPrefs.angleShift, 2);
  EXPECT_EQ(gAngleTabShift, 2);
  // Exact multiples of a quarter turn.
  EXPECT_EQ(qv_Sin(0x4000), 1.0f);
  EXPECT_EQ(qv_Cos(0x8000), -1.0f);
  EXPECT_EQ(qv_Sin(0x8000), 0.0f);
  EXPECT_EQ(qv_Cos(0x4000), 0.0f);
  EXPECT_EQ(qv_Sin(0xC000), -1.0f);
  EXPECT_EQ(qv_Cos(0), 1.0f);
  EXPECT_EQ(qv_Cos(0xC000), 0.0f);
  // The last entries of the cosine view stay inside the table (one and a half turns of 16384).
  EXPECT_EQ(tCosTab - tSinTab, 4096);
  EXPECT_NEAR(qv_Cos(0xFFFF), 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(tSinTab[24575], static_cast<float>(std::sin(24575.0 * M_PI / 8192.0)));
  // An ordinary entry is the float of the exact sine; angles quantise to steps of 4 units.
  EXPECT_EQ(qv_Sin(0x1000), static_cast<float>(sinl(0x400 * (3.141592653589793238L / 8192.0L))));
  EXPECT_EQ(qv_Sin(0x1001), qv_Sin(0x1000));
  EXPECT_EQ(qv_Sin(0x1003), qv_Sin(0x1000));
  EXPECT_NE(qv_Sin(0x1004), qv_Sin(0x1000));

  EXPECT_EQ(tACosTab[0], 16384);
  EXPECT_EQ(tACosTab[8192], 0);
  EXPECT_NEAR(tACosTab[4096], 10923, 1);  // acos(0.5) = pi / 3: 32769 / 3
  for (int i = 1; i <= 8192; ++i) ASSERT_LE(tACosTab[i], tACosTab[i - 1]) << i;
  for (int k = 1; k <= 32768; ++k) ASSERT_LE(tACos2Tab[k], tACos2Tab[k - 1]) << k;
  EXPECT_EQ(tACos2Tab[0], 16384);
  EXPECT_EQ(tACos2Tab[16384], 8192);
  EXPECT_EQ(tACos2Tab[32768], 0);
  EXPECT_EQ(SqrtfTab[0], 0x350000);  // sqrt(0.5) = 0x3F3504F3, top 11 mantissa bits
  EXPECT_EQ(SqrtfTab[2048], 0);      // sqrt(1)
}

TEST_F(MathTablesTest, EveryPrecisionKeepsTheExactEntries) {
  for (int16_t bits : {4, 9, 14, 16}) {
    qv_AppPrefs.anglePrecisionBits = bits;
    ASSERT_TRUE(qv_InitMath()) << bits;
    EXPECT_EQ(gAngleTabShift, 16 - bits);
    EXPECT_EQ(qv_Sin(0x4000), 1.0f) << bits;
    EXPECT_EQ(qv_Cos(0x4000), 0.0f) << bits;
    EXPECT_EQ(qv_Cos(0x8000), -1.0f) << bits;
    EXPECT_EQ(qv_Sin(0xC000), -1.0f) << bits;
    EXPECT_EQ(qv_Cos(0), 1.0f) << bits;
    const int32_t turn = 1 << bits;
    EXPECT_EQ(tSinTab[turn], 0.0f);              // a whole turn
    EXPECT_EQ(tSinTab[turn + turn / 4], 1.0f);   // five quarters
    qv_ExitMath();
    EXPECT_EQ(gErrorCode, 0);
  }
}

TEST_F(MathTablesTest, StartAndStopErrors) {
  qv_ExitMath();
  EXPECT_EQ(gErrorCode, qv_MathWasntInitialized);
  qv_ClearError();

  for (int16_t bits : {3, 17, 0, -1}) {
    qv_AppPrefs.anglePrecisionBits = bits;
    EXPECT_FALSE(qv_InitMath());
    EXPECT_EQ(gErrorCode, qv_illegalAnglePrecisionBits) << bits;
    EXPECT_FALSE(qv_IsMathInitialized());
    qv_ClearError();
  }

  qv_AppPrefs.anglePrecisionBits = 14;
  ASSERT_TRUE(qv_InitMath());
  float* before = tSinTab;
  EXPECT_FALSE(qv_InitMath());
  EXPECT_EQ(gErrorCode, qv_MathAlreadyInitialized);
  EXPECT_EQ(tSinTab, before);  // the tables are as they were
  EXPECT_EQ(qv_Sin(0x4000), 1.0f);
  qv_ClearError();
  qv_ExitMath();
  EXPECT_FALSE(qv_IsMathInitialized());
  EXPECT_EQ(tSinTab, nullptr);
}

TEST_F(MathTablesTest, BadPrecisionMakesTheEngineStartFail) {
  for (int16_t bits : {3, 17}) {
    qv_AppPrefs.anglePrecisionBits = bits;
    qv_InitQARV();
    EXPECT_EQ(gErrorCode, qv_illegalAnglePrecisionBits) << bits;
    EXPECT_FALSE(qv_IsMathInitialized());
    qv_ExitQARV();  // a failed start can be stopped
    EXPECT_FALSE(qv_IsInitialized());
    qv_ClearError();
  }
}

TEST_F(MathTablesTest, FailedAllocationLeavesNothingBehind) {
  // The group's registry, then each of the four tables in turn.
  for (int32_t failing = 1; failing <= 5; ++failing) {
    qv_FailAllocationAfter(failing);
    EXPECT_FALSE(qv_InitMath()) << failing;
    EXPECT_EQ(gErrorCode, qv_OutOfMemory) << failing;
    EXPECT_FALSE(qv_IsMathInitialized());
    EXPECT_EQ(tSinTab, nullptr);
    EXPECT_EQ(SqrtfTab, nullptr);
    qv_FailAllocationAfter(0);
    qv_ClearError();
  }
  EXPECT_TRUE(qv_InitMath());  // and a later start works
}

}  // namespace
