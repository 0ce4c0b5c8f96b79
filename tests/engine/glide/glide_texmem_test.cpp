/*
 * Checks how texture memory is divided into slots by size class, and how textures move in and out
 * of them. Tests define pictures, call qv_3Dfx_LayoutTexMem to build the slot runs in
 * gFx.memSlots, and then ask for textures with qv_3Dfx_MakeResident. Several tests shrink the
 * memory by hand, which has to happen before the layout reads it. The board's recorded downloads,
 * sources and palettes show whether a request really cost a transfer.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/statistics.h"
#include "engine/data/texture_table.h"
#include "engine/glide/glide.h"
#include "engine/glide/glide_state.h"
#include "engine/scene/renderer_dispatch.h"
#include "tests/engine/glide/glide_fixture.h"

namespace {

using glide_testing::GlideTest;
using glide_testing::codes;
using namespace platform;

class GlideTexMemTest : public GlideTest {
 protected:
  // The slots of a unit and class, in order.
  static std::vector<qv_3Dfx_MemSlot> run(int32_t tmu, int32_t sizeClass) {
    // firstSlot is negative for a class without slots, so the result is then empty. Otherwise the
    // run goes on until the slot that carries the end mark, which is not copied.
    std::vector<qv_3Dfx_MemSlot> out;
    for (int32_t s = gFx.firstSlot[tmu][sizeClass]; s >= 0 && gFx.memSlots[s].texture != kFxSlotRunEnd; ++s) {
      out.push_back(gFx.memSlots[s]);
    }
    return out;
  }
};

class GlideTwoUnitTest : public GlideTexMemTest {
 protected:
  // Unit 0 gets more than 2 MB so that a slot could fall across the boundary, and unit 1 starts
  // above address 0 so that a layout which ignores the lowest address would show.
  void adjust() override {
    board().textureUnits = 2;
    board().low[0] = 0;
    board().high[0] = 0x2FFFFF;  // 3 MB: the 2 MB boundary lies inside
    board().low[1] = 0x1000;
    board().high[1] = 0x1FFFFF;
  }
};

TEST_F(GlideTwoUnitTest, SlotsFollowTheDemandSplitBetweenUnitsAndKeepToTheirMemory) {
  std::vector<Picture> pictures(10, solid(256, 256, 1, 2, 3));  // 65536 bytes each: class 7
  for (Picture& p : pictures) ASSERT_GE(define(p), 0);
  Picture small = solid(64, 64, 1, 2, 3);  // 4096: class 0, needed once, so twice
  ASSERT_GE(define(small), 0);
  qv_3Dfx_LayoutTexMem();
  ASSERT_EQ(gErrorCode, 0);
  // The tile needs a slot of this class besides the textures. With two units the limit is 2 x 11 =
  // 22 slots, or 1441792 bytes, which fits easily into the 5 MB.
  EXPECT_EQ(gFx.classNeed[7], 11);  // ten textures and the tile
  EXPECT_EQ(gFx.classNeed[0], 2);
  EXPECT_EQ(gFx.classSlots[0], 4);  // at most units x need
  // 5 MB hold all 22 slots of class 7 at most: 11 + 11.
  EXPECT_EQ(gFx.classSlots[7], 22);
  const std::vector<qv_3Dfx_MemSlot> unit0 = run(0, 7), unit1 = run(1, 7);
  EXPECT_EQ(unit0.size() + unit1.size(), 22u);
  EXPECT_EQ(unit0.size(), 11u);
  for (const auto* unit : {&unit0, &unit1}) {
    for (const qv_3Dfx_MemSlot& slot : *unit) {
      // Last byte of the slot. First and last byte divided by 0x200000 must agree, or the slot
      // would cross a 2 MB boundary: a slot at 0x1F8000 would end at 0x207FFF and fail.
      const uint32_t end = slot.address + 65536 - 1;
      EXPECT_EQ(slot.address / 0x200000, end / 0x200000) << slot.address;
      EXPECT_LE(end, board().high[slot.tmu]);
      EXPECT_GE(slot.address, board().low[slot.tmu]);
      EXPECT_EQ(slot.texture, kFxSlotEmpty);
    }
  }
  // Unit 1 starts at its lowest address and moves to 0x200000 rather than cross it.
  EXPECT_EQ(unit1[0].address, 0x1000u);
  EXPECT_EQ(gFx.frame, 4);
}

TEST_F(GlideTexMemTest, ATextureIsDownloadedOnlyWhenItIsNotResident) {
  std::vector<Picture> pictures(2, solid(256, 256, 1, 2, 3));
  const int16_t a = define(pictures[0]), b = define(pictures[1]);
  qv_3Dfx_LayoutTexMem();
  // -1 leaves the choice of unit to the function; a number asks for that unit.
  ASSERT_TRUE(qv_3Dfx_MakeResident(a, -1));
  ASSERT_TRUE(qv_3Dfx_MakeResident(a, -1));  // the unit's source already: nothing
  EXPECT_EQ(board().count("grTexDownloadMipMap"), 1);
  EXPECT_EQ(board().count("grTexSource"), 1);
  ASSERT_TRUE(qv_3Dfx_MakeResident(b, -1));
  ASSERT_TRUE(qv_3Dfx_MakeResident(a, -1));  // resident: selected again, not downloaded
  // Four requests made two downloads and three source changes: a, then b, then a again from the
  // memory it still occupies.
  EXPECT_EQ(board().count("grTexDownloadMipMap"), 2);
  EXPECT_EQ(board().count("grTexSource"), 3);
  ASSERT_EQ(board().downloads.size(), 2u);
  // The board is handed the texture's own texel data, not a second copy.
  EXPECT_EQ(board().downloads[0].info.data, gFx.texSlots[a].info.data);
  EXPECT_EQ(qv_Statistics.hwTexMemUploaded[0], 2 * 65536);
}

TEST_F(GlideTexMemTest, TheSlotTakenIsEmptyOrOldThenUnusedThisFrameThenAny) {
  // The upper address is inclusive, hence the - 1. The available size is set to match, because it
  // is a separate field. Three textures and the tile would need four slots, so the run is cut to
  // three.
  gFx.tmuHigh[0] = gFx.tmuLow[0] + 3 * 65536 - 1;
  gFx.available = 3 * 65536;
  std::vector<Picture> pictures(3, solid(256, 256, 1, 2, 3));
  for (Picture& p : pictures) define(p);
  qv_3Dfx_LayoutTexMem();
  const int32_t first = gFx.firstSlot[0][7];
  ASSERT_EQ(run(0, 7).size(), 3u);
  const int32_t frame = 10;
  const struct {
    int32_t textures[3];
    int32_t frames[3];
    int32_t expected;  // slot offset in the run
  } cases[] = {
      {{5, 6, -1}, {10, 9, 0}, 2},   // the empty one
      {{5, 6, 7}, {10, 9, 8}, 2},    // one used before the previous frame
      {{5, 6, 7}, {10, 9, 10}, 1},   // one not used in this frame
      {{5, 6, 7}, {10, 10, 10}, 0},  // any
  };
  for (const auto& c : cases) {
    gFx.frame = frame;
    // Overwrites the state of the three slots but keeps their addresses. With the current frame at
    // 10, a slot from frame 9 was used in the previous frame and one from frame 8 is old.
    for (int i = 0; i < 3; ++i) gFx.memSlots[first + i] = qv_3Dfx_MemSlot{c.textures[i], c.frames[i], gFx.memSlots[first + i].address, 0};
    // The next call gets the same answer for class 3, so the search does not claim the slot it
    // returns. That is left to the caller.
    EXPECT_EQ(qv_3Dfx_FindSlot(7, -1), first + c.expected) << c.expected;
    // A smaller class without slots of its own takes a slot of a larger one.
    EXPECT_EQ(qv_3Dfx_FindSlot(3, -1), first + c.expected);
  }
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(GlideTexMemTest, NoSlotLeftReports1515Then1514) {
  // Texture and tile would like two slots, but 65536 bytes hold one.
  gFx.tmuHigh[0] = gFx.tmuLow[0] + 65536 - 1;  // the tile slot only
  gFx.available = 65536;
  Picture picture = solid(256, 256, 1, 2, 3);
  const int16_t id = define(picture);
  qv_3Dfx_LayoutTexMem();
  ASSERT_EQ(run(0, 7).size(), 1u);
  ASSERT_TRUE(qv_3Dfx_MakeResident(id, -1));  // the tile slot is taken as a last resort
  Picture big = solid16(256, 256, 0);           // 131072 bytes: class 9, which has no slot
  const int16_t other = define(big);
  // codes() collects the reported errors in order. Emptied here, it shows that a single request
  // reports both codes.
  codes().clear();
  EXPECT_FALSE(qv_3Dfx_MakeResident(other, -1));
  EXPECT_EQ(codes(), (std::vector<int16_t>{qv_3DfxSlotTMUNotFound, qv_3DfxillegalOldSlotNotFound}));
  qv_ClearError();
  // The texture itself is resident by now; it is the unit number 2 that is refused.
  EXPECT_FALSE(qv_3Dfx_MakeResident(id, 2));
  EXPECT_EQ(gErrorCode, qv_3DfxillegalSpecificTMU);
}

TEST_F(GlideTexMemTest, ATextureBeyondTheLargestClassIsNeverDownloaded) {
  platform::GlideProcs procs = glide_recorder::procs();
  // Replaces the size query, so the class depends on this number and not on the picture. 182272 is
  // the last size that fits class 10, and one byte more has no class.
  procs.grTexCalcMemRequired = [](int32_t, int32_t, int32_t, int32_t) { return uint32_t{182273}; };
  platform::bindGlide(&procs);
  Picture picture = solid(256, 256, 1, 2, 3);
  EXPECT_EQ(define(picture), -1);
  EXPECT_EQ(gErrorCode, qv_illegalTextureSizeClass);
  EXPECT_EQ(board().count("grTexDownloadMipMap"), 0);
  procs.grTexCalcMemRequired = [](int32_t, int32_t, int32_t, int32_t) { return uint32_t{182272}; };
  // Binds the table again after the change. The error is cleared next, since the refused texture
  // left its code behind.
  platform::bindGlide(&procs);
  qv_ClearError();
  Picture fits = solid(256, 256, 1, 2, 3);
  const int16_t id = define(fits);
  ASSERT_GE(id, 0);
  EXPECT_EQ(gFx.texSlots[id].sizeClass, 10);
}

TEST_F(GlideTexMemTest, PalettesDownloadOnlyWhenTheyChange) {
  Picture red = solid(16, 16, 255, 0, 0);
  Picture alsoRed = solid(16, 16, 255, 0, 0);
  Picture blue = solid(16, 16, 0, 0, 255);
  const int16_t a = define(red), b = define(alsoRed), c = define(blue);
  qv_3Dfx_LayoutTexMem();
  // Red is sent for a. Then b has a palette with the same contents and sends nothing, c sends
  // blue, and a sends red again because blue has replaced it. The comparison is by contents, not
  // by texture.
  for (int16_t id : {a, b, c, a}) ASSERT_TRUE(qv_3Dfx_MakeResident(id, -1));
  EXPECT_EQ(board().palettes.size(), 3u);  // red, blue, red again
  EXPECT_EQ(board().palettes[0][1], 0xFFFF0000u);
  EXPECT_EQ(board().palettes[1][1], 0xFF0000FFu);
}

TEST_F(GlideTexMemTest, RefreshBitmapCopyWrapAndRelease) {
  Picture picture = solid(16, 16, 1, 2, 3);
  const int16_t id = define(picture);
  Picture deep = solid16(16, 16, 0x0001);
  const int16_t deepId = define(deep);
  qv_3Dfx_LayoutTexMem();
  ASSERT_TRUE(qv_3Dfx_MakeResident(id, -1));
  EXPECT_EQ(board().last("grTexClampMode"), (std::vector<int64_t>{0, kGlideClampWrap, kGlideClampWrap}));
  qv_RefreshTexture(id, 0);
  // A refresh takes the texture out of its slot, so the next request has to download it again.
  // That is the second download counted below.
  EXPECT_EQ(gFx.texSlots[id].residentSlot, -1);
  qv_SetTextureWrap(id, 0);
  EXPECT_EQ(gFx.texSlots[id].wrap, 0);
  ASSERT_TRUE(qv_3Dfx_MakeResident(id, -1));
  EXPECT_EQ(board().count("grTexDownloadMipMap"), 2);
  EXPECT_EQ(board().last("grTexClampMode"), (std::vector<int64_t>{0, kGlideClamp, kGlideClamp}));
  // The bitmap copy: 16-bit only; the copy is scaled by 16.16 steps and leaves texture memory.
  ASSERT_TRUE(qv_3Dfx_MakeResident(deepId, -1));
  std::vector<uint16_t> source = {0x0010, 0x0020, 0x0030, 0x0040};  // 2 x 2
  // From 2 to 4 texels the step is 2 / 4 = 0.5, so columns 0 and 1 read source column 0, and
  // columns 2 and 3 read column 1. Rows work the same way: index 16 + 16 is row 2, which reads
  // source row 1. The top bit is set on the way in, turning 0x0010 into 0x8010.
  ASSERT_TRUE(qv_BitmapToTexture(deepId, source.data(), 2, 2, 4, 16, 0, 0, 4, 4));
  const auto* texels = static_cast<const uint16_t*>(gFx.texSlots[deepId].info.data);
  EXPECT_EQ(texels[0], 0x8010);
  EXPECT_EQ(texels[1], 0x8010);
  EXPECT_EQ(texels[2], 0x8020);
  EXPECT_EQ(texels[16 + 16], 0x8030);
  EXPECT_EQ(texels[4], 0x8001);  // beyond the copy
  // The board's copy is out of date after the bitmap copy, so the texture must be downloaded
  // before it is drawn again.
  EXPECT_EQ(gFx.texSlots[deepId].residentSlot, -1);
  EXPECT_FALSE(qv_3Dfx_BitmapToTexture_LL(deepId, source.data(), 2, 2, 2, 8, 2, 2));
  EXPECT_EQ(gErrorCode, qv_UnsupportedBitmapToTextureDepth);
  qv_ClearError();
  // The release frees the Glide form.
  ASSERT_TRUE(qv_ReleaseTexture(id));
  EXPECT_EQ(gFx.texSlots[id].info.data, nullptr);
  EXPECT_EQ(gFx.texSlots[id].palette, nullptr);
  EXPECT_EQ(gTextureTab[id].inUse, 0);
}

// The report takes a plain print function without a context argument, so the lines have to be
// collected in a global.
std::vector<std::string> gLines;
void print(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Limited to the buffer: a line of more than 255 characters is cut, not written past the end.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  gLines.push_back(text);
}

TEST_F(GlideTexMemTest, TheMemoryReport) {
  std::vector<std::string>& lines = gLines;
  // The global keeps its contents between tests and between reports, so it is emptied before use.
  lines.clear();
  qv_PrintTexMemInfo(print);
  EXPECT_EQ(lines, (std::vector<std::string>{"3dfx tex mem not initialized.\n"}));
  lines.clear();
  gFx.tmuHigh[0] = gFx.tmuLow[0] + 2 * 65536 - 1;
  gFx.available = 2 * 65536;
  Picture picture = solid(256, 256, 1, 2, 3);
  const int16_t id = define(picture);
  qv_3Dfx_LayoutTexMem();
  ASSERT_TRUE(qv_3Dfx_MakeResident(id, -1));
  qv_PrintTexMemInfo(print);
  // Joined into one text, so the checks do not depend on how the report divides its rows among
  // print calls.
  std::string all;
  for (const std::string& line : lines) all += line;
  // 98 is the length of the two heading lines, 49 characters each with the line feed.
  EXPECT_EQ(all.substr(0, 98), std::string(" TMU   SizeClass      Size       Slot     TexID \n") +
                                     " ---------------------------------------------- \n");
  // Two slots fit: the first holds texture 0, the second, which the tile accounts for, is still
  // empty. So 128 Kb are allocated and 64 Kb used.
  EXPECT_NE(all.find("  0       7          65536         0          0 \n"), std::string::npos) << all;
  EXPECT_NE(all.find("  0       7          65536         1        <empty>\n"), std::string::npos) << all;
  EXPECT_NE(all.find(" SizeClass    #Slots needed    #Slots allocated \n  0                      0                   0 \n"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("  7                      2                   2 \n"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find(" Total: 128 Kb available, 128 Kb allocated in slots, 64 Kb used\n"), std::string::npos) << all;
}

}  // namespace
