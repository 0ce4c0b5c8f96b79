// Segment lists of the textured stage, the translucent stage's order, and the alpha, add and
// expanded palettes.
#include <gtest/gtest.h>

#include <array>

#include "engine/base/sort.h"
#include "engine/soft/soft_frame.h"
#include "engine/soft/soft_palettes.h"
#include "tests/engine/soft/soft_prim_fixture.h"

namespace {

using soft_prim_testing::Form;
using soft_prim_testing::plotted;
using soft_prim_testing::PrimTest;

constexpr int32_t kBg = 0x1234;

using Entry = std::array<int16_t, 3>;  // y, x, count

std::vector<Entry> listOf(int32_t id) {
  const auto* group = reinterpret_cast<const TexSegGroup*>(gTexIDtoTexSegGroupTab) + id;
  std::vector<Entry> out;
  for (const auto* s = reinterpret_cast<const TexSegment*>(gMainWorkBuffer + group->first); s->y != -1; ++s) {
    out.push_back(Entry{s->y, s->x, s->count});
  }
  return out;
}

class DispatchTest : public PrimTest {
 protected:
  void SetUp() override {
    PrimTest::SetUp();
    if (HasFatalFailure()) return;
    opaque_ = texture(8, qv_TexModeNormal);
    translucent_ = texture(8, qv_TexModeNormal, false, 0x8000);
    primitive(Form::Polygon, materialFor(opaque_));
    std::memcpy(nodes_[0], node_, sizeof node_);
    primitive(Form::Polygon, materialFor(translucent_), true);
    std::memcpy(nodes_[1], node_, sizeof node_);
    std::memcpy(nodes_[2], node_, sizeof node_);
    gPipelineState.height = 2;
    gNonFlatIDCount = 19;
    for (int32_t id = 16; id < 19; ++id) gTexIDtoTexSegCntTab[id] = 0;
    install(16, reinterpret_cast<qv_ProcUniPrim*>(nodes_[0]), false);
    install(17, reinterpret_cast<qv_ProcUniPrim*>(nodes_[1]), true);
    install(18, reinterpret_cast<qv_ProcUniPrim*>(nodes_[2]), true);
  }
  void TearDown() override {
    gDeltaBuf = nullptr;
    gNonFlatIDCount = 0;
    PrimTest::TearDown();
  }
  // Delta lines: {x, value} pairs, each line ended by -1.
  void delta(std::vector<int32_t> words) {
    delta_ = std::move(words);
    gDeltaBuf = delta_.data();
  }
  static int32_t value(int32_t id) { return kComplexIDFlag + id; }

  alignas(16) uint8_t nodes_[3][128] = {};
  std::vector<int32_t> delta_;
  int16_t opaque_ = -1, translucent_ = -1;
};

TEST_F(DispatchTest, OpaqueRunsContinueAcrossTranslucentPieces) {
  // Line 0: the opaque primitive from 10 to 30 with a translucent piece [15, 18) over it; line 1:
  // the opaque primitive from 0 to 4, then the background.
  delta({0, kBg, 10, value(16), 15, value(17), 18, value(17), 30, kBg, 64, kBg, -1,  //
         0, value(16), 4, kBg, 64, kBg, -1});
  gTexIDtoTexSegCntTab[16] = 2;
  gTexIDtoTexSegCntTab[17] = 2;
  DispatchNPlotTextures();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(listOf(16), (std::vector<Entry>{{0, 10, 20}, {1, 0, 4}}));
  const std::vector<Entry> points = listOf(17);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0][1], 15);
  EXPECT_EQ(points[1][1], 18);
  EXPECT_EQ(reinterpret_cast<const TexSegGroup*>(gTexIDtoTexSegGroupTab)[16].total, 24);
  EXPECT_EQ(delta_[4], kConsumedX);
  EXPECT_EQ(delta_[6], kConsumedX);
  EXPECT_EQ(delta_[2], 10);
  // The opaque primitive was drawn, the translucent one waits in the sort buffer.
  ASSERT_EQ(plotted().size(), 1u);
  EXPECT_EQ(plotted()[0].id, 16);
  EXPECT_EQ(gAlphaTexCount, 1);
  EXPECT_EQ(gSortEntries[0].value, 17);
}

TEST_F(DispatchTest, TranslucentPrimitivesBlendFarToNear) {
  delta({0, kBg, 10, value(17), 20, value(17), 30, value(18), 40, value(18), 64, kBg, -1,  //
         0, kBg, 64, kBg, -1});
  gTexIDtoTexSegCntTab[17] = 2;
  gTexIDtoTexSegCntTab[18] = 2;
  reinterpret_cast<qv_ProcUniPrim*>(nodes_[1])->depth = 0.5f;  // nearer
  reinterpret_cast<qv_ProcUniPrim*>(nodes_[2])->depth = 0.2f;
  DispatchNPlotTextures();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_TRUE(plotted().empty());
  PlotAlphaSpans();
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(plotted().size(), 2u);
  EXPECT_EQ(plotted()[0].id, 18);
  EXPECT_EQ(plotted()[1].id, 17);
  EXPECT_EQ(plotted()[0].loop, "PlotTextureLoop8to16RealAlpha");
  // Not on a palette port.
  plotted().clear();
  colorPort_.depth = 8;
  PlotAlphaSpans();
  colorPort_.depth = 16;
  EXPECT_TRUE(plotted().empty());
}

TEST_F(DispatchTest, TranslucentPrimitivesCountedButNotFoundStopTheFrame) {
  // Primitive 18 was counted by the filter but has no piece in the delta buffer.
  delta({0, kBg, 10, value(17), 20, value(17), 64, kBg, -1, 0, kBg, 64, kBg, -1});
  gTexIDtoTexSegCntTab[17] = 2;
  gTexIDtoTexSegCntTab[18] = 1;
  DispatchNPlotTextures();
  EXPECT_EQ(gErrorCode, qv_illegalAlphaToSortCount);
  qv_ClearError();
  // More entries than the filter counted never write past the list.
  gTexIDtoTexSegCntTab[17] = 1;
  gTexIDtoTexSegCntTab[18] = 0;
  delta({0, kBg, 10, value(17), 20, value(17), 64, kBg, -1, 0, kBg, 64, kBg, -1});
  DispatchNPlotTextures();
  EXPECT_EQ(gErrorCode, qv_MainWorkBufferOverflow);
}

TEST_F(DispatchTest, PairListsEndWithAWholePair) {
  // One point of a translucent primitive (an odd list): the pair walker still meets its end.
  delta({0, kBg, 15, value(17), 64, kBg, -1, 0, kBg, 64, kBg, -1});
  gTexIDtoTexSegCntTab[17] = 1;
  DispatchNPlotTextures();
  ASSERT_EQ(gErrorCode, 0);
  const auto* group = reinterpret_cast<const TexSegGroup*>(gTexIDtoTexSegGroupTab) + 17;
  const auto* list = reinterpret_cast<const TexSegment*>(gMainWorkBuffer + group->first);
  EXPECT_EQ(list[0].x, 15);
  EXPECT_EQ(list[1].y, -1);
  EXPECT_EQ(list[2].y, -1);
}

class TexturedSceneTest : public soft_testing::SoftSceneTest {};

TEST_F(TexturedSceneTest, HiddenPrimitiveIsNeverSetUp) {
  // A textured square behind a flat one that covers it, and a visible textured square.
  bitmaps_.emplace_back(64, 1);
  palettes_.push_back(std::vector<qvu_PaletteEntry>(4, qvu_PaletteEntry{0xFFFF, 0, 0, 0xFFFF}));
  const int16_t tex = qv_GetNewTexture();
  ASSERT_TRUE(qv_DefineTexture(tex, bitmaps_.back().data(), 8, 8, 8, 8, palettes_.back().data(), 4, "t", 0));
  material(1, 255, 255, 255, 255, tex);
  material(2, 0, 255, 0);
  polygon(1, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, 200.0f);
  polygon(2, {{5, 5}, {35, 5}, {35, 35}, {5, 35}}, 100.0f);
  polygon(1, {{40, 10}, {60, 10}, {60, 30}, {40, 30}}, 200.0f);
  soft_prim_testing::plotted().clear();
  gSoftLoopRecorder = soft_prim_testing::recordLoop;
  render();
  gSoftLoopRecorder = nullptr;
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(plotted().size(), 1u);
  EXPECT_EQ(plotted()[0].loop, "PlotTextureLoop8to16");
  // The visible one is drawn in its palette's red (light of a full emission: the middle row).
  EXPECT_EQ(pixel(50, 20), soft_testing::pixel565(255, 0, 0));
  EXPECT_EQ(pixel(20, 20), soft_testing::pixel565(0, 255, 0));
}

class PaletteTest : public PrimTest {};

TEST_F(PaletteTest, AlphaWeightsFollowAlphaAndLevel) {
  const int16_t id = texture(8, qv_TexModeNormal);
  qv_TextureSlot& slot = gTextureTab[id];
  slot.orgPlt[0].alpha = 0xF000;
  slot.orgPlt[1].alpha = 0x8000;
  slot.orgPlt[2].alpha = 0x0FFF;
  slot.renderShortA = 255;
  UpdateAlphaPalette(id, 0);
  ASSERT_EQ(gErrorCode, 0);
  const auto* entries = static_cast<const AlphaPltEntry*>(slot.alphaPlt);
  EXPECT_EQ(entries[0].weight, 15u);
  EXPECT_EQ(entries[1].weight, 7u);
  EXPECT_EQ(entries[2].weight, 0u);
  EXPECT_EQ(entries[3].weight, 16u * 255 / 256);
  EXPECT_EQ(entries[0].packed, qv_Soft_PackedColour(0xFFFF, 0xFFFF, 0xFFFF) | colorPort_.packedGuardBits);
  EXPECT_EQ(qv_Soft_PackedColour(0xFFFF, 0, 0xFFFF), 0xF81Fu);
  // The same level again builds nothing (the palette keeps what it had); forced, it builds.
  slot.orgPlt[0].alpha = 0;
  UpdateAlphaPalette(id, 0);
  EXPECT_EQ(entries[0].weight, 15u);
  UpdateAlphaPalette(id, 1);
  EXPECT_EQ(entries[0].weight, 0u);
  slot.renderShortA = 128;
  slot.orgPlt[0].alpha = 0xFFFF;
  UpdateAlphaPalette(id, 0);
  EXPECT_EQ(entries[0].weight, 8u);
  // Only 8-bit textures of mode 0 have one.
  const int16_t add = texture(8, qv_TexModeAdd);
  void* addPalette = gTextureTab[add].alphaPlt;
  UpdateAlphaPalette(add, 1);
  EXPECT_EQ(gTextureTab[add].alphaPlt, addPalette);
}

TEST_F(PaletteTest, AddAndExpandedPalettes) {
  const int16_t id = texture(8, qv_TexModeAdd);
  const auto* add = static_cast<const uint32_t*>(gTextureTab[id].alphaPlt);
  const uint32_t white = qv_Soft_PackedColour(0xFFFF, 0xFFFF, 0xFFFF);
  EXPECT_EQ(add[0], white);  // defined at level 256: unchanged
  UpdateAddPalette(id, 255);
  // 31/32 of each channel, truncated: 5:6:5 white becomes 30, 61, 30.
  EXPECT_EQ(add[0], (30u << 11) | (61u << 21) | 30u);
  const uint16_t row[4] = {0xFFFF, 0x0841, 0, 0xF800};
  UpdateExpPlt(id, row);
  const auto* expanded = static_cast<const uint32_t*>(gTextureTab[id].expRGBPlt);
  EXPECT_EQ(expanded[0], 0x07E0F81Fu);
  EXPECT_EQ(expanded[1], (1u << 11) | (2u << 21) | 1u);
  EXPECT_EQ(expanded[3], 0xF800u);
  // Without colours or storage.
  qvu_PaletteEntry* colours = gTextureTab[id].orgPlt;
  gTextureTab[id].orgPlt = nullptr;
  UpdateAddPalette(id, 100);
  EXPECT_EQ(gErrorCode, qv_MissingTexturePalette);
  gTextureTab[id].orgPlt = colours;
  qv_ClearError();
  UpdateExpPlt(15, row);
  EXPECT_EQ(gErrorCode, qv_TextureNotActive);
}

}  // namespace
