/*
 * Checks small helpers for keys, frame-rate scaling, moving a position, clipping a blit rectangle
 * and copying strings. The key and frame-rate helpers read their input from the game doubles, so a
 * test sets newKey, keysDown or frameRate and then calls the helper. A key put in newKey is used
 * up by one read, which makes the order of calls matter. Only the movement test starts the engine,
 * because turning a step into the position's axes needs its tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/key_utils.h"
#include "engine/base/blit_rect.h"
#include "engine/system/video_driver_utils.h"
#include "tests/doubles/game_doubles.h"

namespace {

// The last key is kept by the helpers and not by the doubles, so it is cleared separately;
// otherwise a key from one test would show up in the next.
class KeyUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qvu_ClearLastKey();
  }
  void TearDown() override { game_doubles::resetGameDoubles(); }
};

TEST_F(KeyUtilsTest, NewKeysAndTheLastKey) {
  game_doubles::state().newKey = 'Q';
  EXPECT_EQ(qvu_ReadNewKey(), 'Q');
  EXPECT_EQ(qvu_GetLastKey(), 'Q');
  EXPECT_EQ(qvu_ReadNewKey(), 0);  // each key once
  // A read that finds no key also overwrites the last key, so it tells about the latest read and
  // not the latest key pressed.
  EXPECT_EQ(qvu_GetLastKey(), 0);
  game_doubles::state().newKey = 'Q';
  EXPECT_EQ(qvu_ReadNewKeyLower(), 'q');
  // The converted key is what gets stored, not the one that was read.
  EXPECT_EQ(qvu_GetLastKey(), 'q');
  game_doubles::state().newKey = '1';  // below 65: unchanged
  EXPECT_EQ(qvu_ReadNewKeyLower(), '1');
  game_doubles::state().newKey = 0xE9;  // 128 and up are negative as signed characters: unchanged
  EXPECT_EQ(qvu_ReadNewKeyLower(), 0xE9);
  qvu_ClearLastKey();
  EXPECT_EQ(qvu_GetLastKey(), 0);
  game_doubles::state().newKey = 'x';
  EXPECT_TRUE(qvu_IsNewKey('x'));
  EXPECT_EQ(qvu_GetLastKey(), 0);  // the test does not store it
  game_doubles::state().newKey = 'x';
  EXPECT_FALSE(qvu_IsNewKey('y'));
  EXPECT_FALSE(qvu_IsNewKey('x'));  // the key was read by the previous test
}

// Both ends of each letter range are tried along with a neighbour just outside it, where a wrong
// comparison would show.
TEST_F(KeyUtilsTest, CaseOfLettersOnly) {
  EXPECT_EQ(qvu_ToUpper('a'), 'A');
  EXPECT_EQ(qvu_ToUpper('z'), 'Z');
  EXPECT_EQ(qvu_ToUpper('A'), 'A');
  EXPECT_EQ(qvu_ToUpper('{'), '{');  // 'z' + 1
  EXPECT_EQ(qvu_ToUpper(0xE9), 0xE9);
  EXPECT_EQ(qvu_ToLower('A'), 'a');
  EXPECT_EQ(qvu_ToLower('Z'), 'z');
  EXPECT_EQ(qvu_ToLower('@'), '@');  // 'A' - 1
  EXPECT_EQ(qvu_ToLower('['), '[');
  EXPECT_EQ(qvu_ToLower('5'), '5');
}

TEST_F(KeyUtilsTest, ScaleByFrameRate) {
  // The result is value * 15 / rate: 2 * 15 / 30 = 1, and with a rate of 1 below, 1 * 15 / 1 = 15.
  game_doubles::state().frameRate = 30;
  EXPECT_FLOAT_EQ(qvu_ScaleByFrameRate(2.0f), 1.0f);
  EXPECT_FLOAT_EQ(qvu_ScaleByFrameRate(-4.0f), -2.0f);
  // A plain 0 stays 0; the 0.1 minimum is for values that were not 0 to begin with.
  EXPECT_EQ(qvu_ScaleByFrameRate(0.0f), 0.0f);
  game_doubles::state().frameRate = 0;  // counts as 1
  EXPECT_FLOAT_EQ(qvu_ScaleByFrameRate(1.0f), 15.0f);
  // A result that comes out 0 becomes 0.1 with the value's sign.
  game_doubles::state().frameRate = 1000000;
  // The smallest float times 15 / 1000000 is too small to represent and rounds to 0, which brings
  // in the minimum.
  EXPECT_FLOAT_EQ(qvu_ScaleByFrameRate(std::numeric_limits<float>::denorm_min()), 0.1f);
  EXPECT_FLOAT_EQ(qvu_ScaleByFrameRate(-std::numeric_limits<float>::denorm_min()), -0.1f);
}

TEST_F(KeyUtilsTest, MovePositionWithKeys) {
  qv_ResetAppPrefs();
  qv_InitQARV();  // the moves turn with the engine's tables
  ASSERT_EQ(gErrorCode, 0);
  auto& keys = game_doubles::state().keysDown;
  // In the enabled mask 1 admits the keypad and 2 the arrow keys. The result is 1 for a move, 2
  // for a turn and 0 when no admitted key is held.
  const struct {
    const char* what;
    std::set<int32_t> down;
    uint8_t enabled;
    qv_Pos expected;
    int16_t result;
  } cases[] = {
      {"nothing held", {}, 3, {0, 0, 0, {100, 200, 300}}, 0},
      {"left turns the first angle up", {qvu_kKeyLeft}, 2, {0, 0, 0, {110, 200, 300}}, 2},
      {"arrows not enabled", {qvu_kKeyLeft}, 1, {0, 0, 0, {100, 200, 300}}, 0},
      {"keypad 6 turns it down", {qvu_kKeyPad6}, 1, {0, 0, 0, {90, 200, 300}}, 2},
      {"ctrl left turns the third angle down", {qvu_kKeyControl, qvu_kKeyLeft}, 2, {0, 0, 0, {100, 200, 290}}, 2},
      {"alt up turns the second angle down", {qvu_kKeyAlt, qvu_kKeyUp}, 2, {0, 0, 0, {100, 190, 300}}, 2},
      {"ctrl up lifts", {qvu_kKeyControl, qvu_kKeyPad8}, 1, {0, 0, 5, {100, 200, 300}}, 1},
      {"ctrl down lowers", {qvu_kKeyControl, qvu_kKeyDown}, 2, {0, 0, -5, {100, 200, 300}}, 1},
      {"left and right cancel, both counted", {qvu_kKeyLeft, qvu_kKeyRight}, 2, {0, 0, 0, {100, 200, 300}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    keys = c.down;
    qv_Pos pos{0, 0, 0, {100, 200, 300}};
    // The move step is 5 and the angle step 10, so a first angle of 100 becomes 110 or 90.
    EXPECT_EQ(qvu_MovePosWithKeys(&pos, c.enabled, 5.0f, 10), c.result);
    EXPECT_FLOAT_EQ(pos.z, c.expected.z);
    EXPECT_EQ(pos.angles[0], c.expected.angles[0]);
    EXPECT_EQ(pos.angles[1], c.expected.angles[1]);
    EXPECT_EQ(pos.angles[2], c.expected.angles[2]);
  }
  // Moving along the position's own axes: unturned, up moves +y and alt-right moves +x.
  keys = {qvu_kKeyUp};
  qv_Pos pos{1, 2, 3, {0, 0, 0}};
  EXPECT_EQ(qvu_MovePosWithKeys(&pos, 2, 5.0f, 10), 1);
  EXPECT_NEAR(pos.x, 1.0f, 1e-4f);
  EXPECT_NEAR(pos.y, 7.0f, 1e-4f);
  keys = {qvu_kKeyAlt, qvu_kKeyRight};
  EXPECT_EQ(qvu_MovePosWithKeys(&pos, 2, 5.0f, 10), 1);
  EXPECT_NEAR(pos.x, 6.0f, 1e-4f);
  EXPECT_NEAR(pos.y, 7.0f, 1e-4f);
  // Angles wrap.
  keys = {qvu_kKeyRight};
  pos.angles[0] = 5;
  qvu_MovePosWithKeys(&pos, 2, 5.0f, 10);
  // 5 - 10 = -5, which wraps to 65536 - 5 in the unsigned 16-bit angle.
  EXPECT_EQ(pos.angles[0], 65531);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(qvu_MovePosWithKeys(nullptr, 3, 1.0f, 1), 0);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  qv_ExitQARV();
}

TEST_F(KeyUtilsTest, ClipBlitRectangle) {
  // Cutting the left or top edge moves the source by the same amount: at x -10 the source starts
  // at 10 and the width drops from 50 to 40, then to the 30 available. A rectangle wholly outside
  // keeps a negative size, such as 30 - 35 = -5, so a caller has to test for a size below 1 before
  // drawing.
  const struct {
    int16_t in[6];   // srcX, srcY, width, height, dstX, dstY
    int16_t out[6];
  } cases[] = {
      {{0, 0, 50, 20, -10, 5}, {10, 0, 30, 20, 0, 5}},    // destination 30 wide: width 30
      {{4, 4, 10, 10, 5, -3}, {4, 7, 10, 7, 5, 0}},
      {{0, 0, 100, 100, 10, 10}, {0, 0, 20, 40, 10, 10}},  // right and bottom edges
      {{0, 0, 10, 10, 35, 0}, {0, 0, -5, 10, 35, 0}},      // wholly outside: width below 1
      {{0, 0, 10, 10, -20, 0}, {20, 0, -10, 10, 0, 0}},
  };
  for (const auto& c : cases) {
    int16_t v[6];
    // The helper changes its six arguments in place, so it works on a copy of the constant row.
    std::copy(std::begin(c.in), std::end(c.in), v);
    qvu_ClipBlitRect(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], 30, 50);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], c.out[i]) << "field " << i << " of case " << (&c - cases);
  }
}

}  // namespace

#include "engine/opengl/ogl_string_copies.h"

namespace {

TEST(StringCopies, CheckedAndLengthPrefixed) {
  game_doubles::resetGameDoubles();
  char text[16] = "xxxxxxxxxx";
  qv_CheckedStrcpy(text, "OpenGL");
  EXPECT_STREQ(text, "OpenGL");
  qv_CheckedStrcpy(nullptr, "a");
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  const uint8_t hello[] = {5, 'h', 'e', 'l', 'l', 'o'};
  uint8_t copy[300] = {};
  qv_CopyPString(hello, copy);
  // Byte 0 holds the length and the text starts at byte 1 with no closing zero, so the string is
  // built from both.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy + 1), copy[0]), "hello");
  const uint8_t world[] = {6, ' ', 'w', 'o', 'r', 'l', 'd'};
  qv_AppendPString(copy, world);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy + 1), copy[0]), "hello world");
  // The length byte counts at most 255: a longer result is cut.
  uint8_t longText[256];
  longText[0] = 250;
  std::memset(longText + 1, 'a', 250);
  qv_AppendPString(longText, world);
  // 250 + 6 = 256 is one more than the length byte can hold, so the last letter is dropped and the
  // text ends exactly at the array's last byte.
  EXPECT_EQ(longText[0], 255);
  EXPECT_EQ(longText[255], 'l');  // " worl" fits
  qv_AppendPString(copy, nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
}

}  // namespace
