// The render entry: its checks, inactive view ports, the two-pass mode, the list check, and an
// overflowing frame recovered by the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/buffer_overflow.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/render_entry.h"
#include "engine/base/statistics.h"
#include "engine/scene/visibility.h"
#include "tests/engine/support/mesh_recorder.h"
#include "tests/doubles/game_doubles.h"
#include "tests/engine/support/render_fixture.h"

namespace {

using render_test::prims;
using render_test::RenderTest;
using render_test::squareDots;
using render_test::squarePrims;
using render_test::tags;
using Op = qv_BackEndOp;

class RenderEntryTest : public RenderTest {
 protected:
  // The first call builds the square and later calls reuse it, so all instances of a test share
  // one qv_Shape and drawn shapes can be compared with square_. The error check is an EXPECT
  // because an ASSERT returns without a value, which a function returning a pointer can't do.
  qv_Instance* attached(float x, float y, float z) {
    if (square_ == nullptr) {
      material(1);
      square_ = shape(squareDots(10), squarePrims(1));
    }
    qv_Instance* i = instance(square_, x, y, z);
    qv_AttachInstanceToWorld(&world_, i);
    EXPECT_EQ(gErrorCode, 0);
    return i;
  }
  qv_Shape* square_ = nullptr;
};

// Each refused call has one thing wrong and the rest valid, so the code it leaves has a single
// cause. The code is cleared after each check so that it can't be taken for the result of the next
// call.
TEST_F(RenderEntryTest, ChecksAndInactiveViewPorts) {
  qv_RenderViewPort(nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  qv_ViewPort idle;
  qv_InitViewPort(&idle);
  qv_RenderViewPort(&idle);
  EXPECT_EQ(gErrorCode, qv_ViewPortWasntNewed);
  qv_ClearError();
  DaColorPort = nullptr;
  qv_RenderViewPort(&viewPort_);
  EXPECT_EQ(gErrorCode, qv_ColorPortWasntSet);
  qv_ClearError();
  // The colour port must be back before the inactive case, or a missing port could explain why
  // nothing is drawn.
  qv_SetColorPort(&colorPort_);

  // An inactive view port draws nothing and reports nothing.
  attached(0, 100, 0);
  qv_ResetTestBackEnd();
  viewPort_.active = 0;
  qv_RenderViewPort(&viewPort_);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_TRUE(qv_TestBackEnd().calls.empty());
  EXPECT_EQ(game_doubles::state().visibleInstanceCalls, 0);
}

TEST_F(RenderEntryTest, OneFrameRunsEveryStepInOrder) {
  qv_Instance* a = attached(0, 100, 0);
  attached(0, -100, 0);  // behind the camera
  // Reset after the attaching, so the recorded calls belong to this frame alone.
  qv_ResetTestBackEnd();
  qv_RenderViewPort(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
  const std::vector<Op> expected = {Op::CheckViewPortChanged, Op::InitRasterizer, Op::RasterizePrimitives};
  // Comparing the whole vector checks the order of the steps and that no other back-end call slips
  // in.
  EXPECT_EQ(qv_TestBackEnd().calls, expected);
  EXPECT_EQ(viewPort_.pass, kRenderPassSingle);
  ASSERT_EQ(gVisibleInstances.count, 1);
  // The y position tells the two instances apart: 100 is kept, -100 is dropped.
  EXPECT_EQ(gVisibleInstances.items[0].pos.y, a->pos.y);
  EXPECT_EQ(game_doubles::state().visibleInstanceCalls, 1);
  // One shape node, one material node, then one UPRI for each of the square's two triangles. The
  // end tag itself starts with a blank, hence the two spaces before it.
  EXPECT_EQ(tags(reinterpret_cast<qv_ProcNode*>(gProcPrimBuffer)), "SHIN MDIF UPRI UPRI  END");
  EXPECT_EQ(qv_Statistics.inInstances, 1);
}

// Tests of the base fixture aren't repeated here, since TEST_F ties each test to the fixture it
// names.
class SoftRenderEntryTest : public RenderEntryTest {
 protected:
  int16_t rendererKind() const override { return qv_kRendererSoftware; }
};

TEST_F(SoftRenderEntryTest, TwoPassesDrawTheBackdropThenTheUpdatedScene) {
  qv_Instance* parent = attached(0, 100, 0);
  qv_Instance* child = attached(0, 0, 0);
  // From here the child's position counts from the parent, so its 0, 0, 0 lies at the parent's
  // depth of 100. That is why both squares share one projection scale below.
  qv_AttachInstanceToInstance(&world_, child, parent);
  qv_Shape* sky = shape(squareDots(1000), squarePrims(1));
  world_.backDrop = instance(sky, 0, 5000, 0);
  world_.backDropOn = 1;
  viewPort_.passMode = 2;
  // This first frame settles the child at its old place. The second can then pass only if it
  // recomputes the position after the move.
  qv_RenderViewPort(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);

  // Moved before the next frame: the scene pass brings the child to its new place.
  qv_SetInstancePos(child, 30, 0, 0);
  // Both recorders are emptied after the first frame, so the counts below cover the second frame
  // only.
  qv_ResetTestBackEnd();
  test_support::resetMeshRecorder();
  qv_RenderViewPort(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
  // Each pass runs the same three back-end steps, so two passes give the sequence twice.
  const std::vector<Op> expected = {Op::CheckViewPortChanged, Op::InitRasterizer, Op::RasterizePrimitives,
                                    Op::CheckViewPortChanged, Op::InitRasterizer, Op::RasterizePrimitives};
  EXPECT_EQ(qv_TestBackEnd().calls, expected);
  EXPECT_EQ(viewPort_.pass, kRenderPassScene);
  EXPECT_EQ(test_support::gMeshRecord.calls, 3);  // the backdrop, then the two squares
  std::vector<qv_Shape*> drawn;
  std::vector<float> xs;
  for (qv_ProcNode* n : render_test::walk(reinterpret_cast<qv_ProcNode*>(gProcPrimBuffer))) {
    if (n->tag != kProcTagShape) continue;
    auto* shin = reinterpret_cast<qv_ProcShapeNode*>(n);
    drawn.push_back(shin->shape);
    xs.push_back(shin->projDots[0].x);
  }
  EXPECT_EQ(drawn, (std::vector<qv_Shape*>{square_, square_}));  // the scene pass: no backdrop
  EXPECT_FLOAT_EQ(child->pos.x, 30.0f);
  // Dot 0 of each square at x -10 from its instance: the child now sits 30 to the right.
  std::sort(xs.begin(), xs.end());
  // The scale is 320 / 100 = 3.2 pixels per unit around the centre 320. The parent's dot at -10
  // lands on 320 - 32 = 288, the child's at 30 - 10 = 20 on 320 + 64 = 384. Sorting first keeps
  // the check free of the order in which the squares were listed.
  EXPECT_NEAR(xs[0], 320 - 3.2f * 10, 1e-3);
  EXPECT_NEAR(xs[1], 320 + 3.2f * 20, 1e-3);
}

TEST_F(RenderEntryTest, AnOverflowingFrameIsRecoveredByTheNext) {
  // Twenty squares at x -190 to 190 in steps of 20, each 20 wide, so they stand side by side.
  for (int i = 0; i < 20; ++i) attached(-190.0f + 20 * i, 300, 0);
  qv_RenderViewPort(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
  // The cursor stops before the end node, so its size is added to get the full length of the list.
  const int32_t used = static_cast<int32_t>(gProcPrimCursor - gProcPrimBuffer + sizeof(qv_ProcEndNode));
  // The usable part of the buffer ends at the memory tag offset, which depends on the buffer size
  // and the preference. The loop raises the size from used until that offset holds the whole list,
  // and the resize then takes one byte less.
  int32_t needed = used;
  while (qv_MemTagOffset(needed, qv_AppPrefs.memTagPercentage) < used) ++needed;

  qv_ResizeProcPrimBuffer(needed - 1);
  qv_RenderViewPort(&viewPort_);
  EXPECT_EQ(gErrorCode, qv_PrimitiveBufferOverflow);
  // The rasterizer never saw the abandoned frame.
  EXPECT_EQ(qv_TestBackEnd().count(Op::RasterizePrimitives), 1);
  // The overflow code is still set here, and recovery is called without clearing it first. The
  // next frame ends with code 0.
  EXPECT_TRUE(qv_RecoverBufferOverflow(&viewPort_, 110));
  // The 110 is a percentage and the division drops the fraction: 1005 bytes would become 1105. The
  // LL keeps the product from overflowing 32 bits.
  EXPECT_EQ(qv_AppPrefs.procPrimBufferSize, static_cast<int32_t>((needed - 1) * 110LL / 100));
  qv_RenderViewPort(&viewPort_);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(qv_TestBackEnd().count(Op::RasterizePrimitives), 2);
  // After a frame that fitted there is nothing to recover, so the answer is false.
  EXPECT_FALSE(qv_RecoverBufferOverflow(&viewPort_, 110));
}

TEST_F(RenderEntryTest, TheListCheckFindsStrangeNodesAndIds) {
  attached(0, 100, 0);
  qv_RenderViewPort(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
  qv_ProcNode* list = reinterpret_cast<qv_ProcNode*>(gProcPrimBuffer);
  CheckPrimList(list);
  EXPECT_EQ(gErrorCode, 0);
  std::vector<qv_ProcUniPrim*> p = prims(list);
  ASSERT_EQ(p.size(), 2u);
  // Valid ids lie below gPrimIDCount, so the count itself is the first one out of range.
  p[1]->id = gPrimIDCount;
  CheckPrimList(list);
  EXPECT_EQ(gErrorCode, qv_ProcPrimIDOverflow);
  qv_ClearError();
  // The id is still out of range here, yet the strange tag is the error that gets reported.
  p[1]->link.tag = 0x58585858;
  CheckPrimList(list);
  EXPECT_EQ(gErrorCode, qv_illegalPrimitiveType);
}

}  // namespace
