/*
 * Tests the choice of and search for video modes over hand-made lists, then the building of real
 * lists. A list ends at an entry of width 0, and the choosing and finding functions answer with an
 * index into it. Drivers are single bits, 1 for software, 2 for Glide, 4 for OpenGL and 8 for
 * Direct3D, and the flags passed to the default choice combine these bits. The list builders work
 * on an allocated array that the caller frees, and they report a count that leaves out the end
 * entry.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/system/resolution.h"
#include "engine/system/video_driver.h"
#include "platform/display_modes.h"
#include "tests/doubles/game_doubles.h"

namespace {

qvu_VideoMode entry(int16_t width, int16_t height, int16_t depth, int16_t driver) {
  // Fields not set here stay zero, so the searches see just size, depth and driver.
  qvu_VideoMode mode{};
  mode.width = width;
  mode.height = height;
  mode.depth = depth;
  mode.driver = driver;
  return mode;
}

// A list ended by an entry of width 0.
std::vector<qvu_VideoMode> list(std::initializer_list<qvu_VideoMode> modes) {
  std::vector<qvu_VideoMode> result(modes);
  result.push_back(qvu_VideoMode{});
  return result;
}

class ResolutionTest : public ::testing::Test {
 protected:
  void SetUp() override { game_doubles::resetGameDoubles(); }
  void TearDown() override { game_doubles::resetGameDoubles(); }
};

TEST_F(ResolutionTest, ChooseDefault) {
  // Flags of 6 ask for Glide and OpenGL together (2 + 4). In the first case the 640x480 OpenGL
  // entry at index 2 therefore beats both the software mode and the larger OpenGL one.
  const struct {
    const char* what;
    std::vector<qvu_VideoMode> modes;
    uint8_t flags;
    int16_t expected;
  } cases[] = {
      {"OpenGL asked and present",
       list({entry(640, 480, 16, 1), entry(800, 600, 16, 4), entry(640, 480, 16, 4)}), 6, 2},
      {"OpenGL 640x480x32 counts as its 16-bit entry",
       list({entry(640, 480, 8, 1), entry(640, 480, 32, 4), entry(640, 480, 16, 4)}), 4, 2},
      {"Glide before OpenGL", list({entry(640, 480, 16, 4), entry(640, 480, 16, 2)}), 6, 1},
      {"OpenGL not asked", list({entry(640, 480, 16, 4), entry(640, 480, 16, 1)}), 2, 1},
      {"Direct3D asked", list({entry(640, 480, 16, 1), entry(640, 480, 16, 8)}), 8, 1},
      {"8-bit software when no 16-bit one and no OpenGL entry",
       list({entry(640, 480, 8, 1), entry(800, 600, 16, 1)}), 6, 0},
      {"no 640x480: the first 16-bit software entry",
       list({entry(1024, 768, 8, 1), entry(800, 600, 16, 1), entry(1024, 768, 16, 1)}), 6, 1},
      {"only OpenGL modes other than 640x480", list({entry(800, 600, 16, 4), entry(1024, 768, 16, 4)}), 6, 0},
      {"empty list", list({}), 6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qvu_ChooseDefaultResolution(c.modes.data(), c.flags), c.expected);
  }
  // Index 0 is also a normal answer, so a null list can be told apart by the error code alone.
  EXPECT_EQ(qvu_ChooseDefaultResolution(nullptr, 6), 0);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(ResolutionTest, HasAndFind) {
  const auto modes = list({entry(800, 600, 16, 1), entry(640, 480, 8, 1), entry(640, 480, 16, 4),
                           entry(1024, 768, 32, 4)});
  // Hardware drivers compare depth 16 whatever is asked.
  EXPECT_TRUE(qvu_HasResolution(modes.data(), 640, 480, 32, 4));
  EXPECT_TRUE(qvu_HasResolution(modes.data(), 640, 480, 8, 4));
  EXPECT_FALSE(qvu_HasResolution(modes.data(), 1024, 768, 32, 4));  // that entry is not 16-bit
  EXPECT_TRUE(qvu_HasResolution(modes.data(), 640, 480, 8, 1));
  EXPECT_FALSE(qvu_HasResolution(modes.data(), 640, 480, 16, 1));
  // An 8-bit depth asked of a hardware driver is taken as 16; 32 stays.
  EXPECT_EQ(qvu_FindResolution(modes.data(), 640, 480, 8, 4), 2);
  // Depth 32 is kept here, so the entry is found at index 3 although qvu_HasResolution denies the
  // same mode above.
  EXPECT_EQ(qvu_FindResolution(modes.data(), 1024, 768, 32, 4), 3);
  // No exact entry: the first of the same depth and driver; else 0.
  EXPECT_EQ(qvu_FindResolution(modes.data(), 320, 200, 16, 4), 2);
  EXPECT_EQ(qvu_FindResolution(modes.data(), 320, 200, 8, 1), 1);
  // No entry has driver 8, so neither the exact search nor the looser one matches. The 0 returned
  // looks the same as a match on the first entry, so a caller who needs certainty must ask
  // qvu_HasResolution.
  EXPECT_EQ(qvu_FindResolution(modes.data(), 640, 480, 16, 8), 0);
  // Entries after the end entry are not looked at.
  auto cut = modes;
  // A zero width at index 1 ends the list there and hides the matching OpenGL entry at index 2.
  cut[1].width = 0;
  EXPECT_FALSE(qvu_HasResolution(cut.data(), 640, 480, 16, 4));
  // Not finding a mode is an ordinary answer and raises no error, unlike the null list that
  // follows.
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_FALSE(qvu_HasResolution(nullptr, 640, 480, 16, 4));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(ResolutionTest, OpenGLEntriesAreAppended) {
  // The appended entries checked below depend on OpenGL being present, so the test stops here
  // without it.
  ASSERT_TRUE(qvu_HasOpenGL());
  // Three entries in a list of capacity five: five entries after, the count raised by 2.
  auto* modes = static_cast<qvu_VideoMode*>(std::calloc(5, sizeof(qvu_VideoMode)));
  modes[0] = entry(320, 200, 8, 1);
  modes[1] = entry(640, 480, 8, 1);
  modes[2] = entry(640, 480, 16, 1);
  int32_t count = 3;
  // The list is passed by address because it may move: two new entries and the end entry after
  // three old ones need six places, and five were allocated. Old pointers into it must not be
  // kept.
  qv_OGL_GetResolutions(&modes, &count);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(modes[2].depth, 16);
  EXPECT_EQ(modes[2].driver, 1);
  for (int i : {3, 4}) {
    EXPECT_EQ(modes[i].width, 640);
    EXPECT_EQ(modes[i].height, 480);
    EXPECT_EQ(modes[i].driver, 4);
    EXPECT_STREQ(modes[i].driverName, "OpenGL");
    EXPECT_EQ(modes[i].exclusive, 1);
    EXPECT_EQ(modes[i].offscreen, 0);
    EXPECT_EQ(modes[i].maxTextureWidth, 256);
    EXPECT_EQ(modes[i].maxTextureHeight, 256);
    EXPECT_EQ(modes[i].textureUnits, 0);
  }
  EXPECT_EQ(modes[3].depth, 16);
  EXPECT_EQ(modes[4].depth, 32);
  EXPECT_EQ(modes[5].width, 0);
  // The appended 640x480 16-bit OpenGL entry now wins over the software mode of the same size at
  // index 2.
  EXPECT_EQ(qvu_ChooseDefaultResolution(modes, 6), 3);
  std::free(modes);

  // The switch's builder: the software layer's list (the platform's 16-bit modes) and the OpenGL entries.
  platform::setDisplayModeListForTesting(std::vector<platform::DisplayMode>{{800, 600, 16}, {800, 600, 32}});
  modes = nullptr;
  // Starting from null and -1 ensures that the values checked below come from the builder and not
  // from the first half of the test.
  count = -1;
  qvu_GetResolutions(&modes, &count);
  // The platform's own mode list is restored before the checks, because a failed ASSERT leaves the
  // test at once and would keep the replacement in force.
  platform::setDisplayModeListForTesting(std::nullopt);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_NE(modes, nullptr);
  // The 32-bit platform mode is left out, so one software entry and two OpenGL entries remain.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(modes[0].driver, 1);
  EXPECT_EQ(modes[0].width, 800);
  EXPECT_STREQ(modes[0].driverName, "QARV Software");
  EXPECT_EQ(modes[1].driver, 4);
  EXPECT_EQ(modes[3].width, 0);
  std::free(modes);

  qvu_GetResolutions(nullptr, &count);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

}  // namespace
