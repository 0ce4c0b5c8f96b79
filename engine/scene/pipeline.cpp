// The pipeline's view set-up, the frame, the two world paths and one instance.
#include "engine/scene/pipeline.h"

#include "engine/scene/pipeline_buffers.h"
#include "engine/base/errors.h"
#include "engine/base/math_tables.h"
#include "engine/base/matrix.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/color_port.h"
#include "engine/scene/instance.h"
#include "engine/scene/instance_collector.h"
#include "engine/scene/poly_jump.h"
#include "engine/scene/proc_prim_writer.h"
#include "engine/scene/shape_lighting.h"
#include "engine/scene/shape_ops.h"
#include "engine/base/statistics.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"
#include "engine/scene/soft_renderer_hooks.h"

namespace {

constexpr float kDepthUnit = 0.000015260186f;  // 1 / 65530
// This is 65534, just past the 65530 that the depth scale in qv_SetViewPortGlobals gives a depth
// equal to yon.
constexpr int32_t kBackdropDepthValue = 0xFFFE;

bool softwareRenderer() { return qv_AppPrefs.rendererKind == qv_kRendererSoftware; }

// The backdrop's checks: 313 when the switch is off (only where asked) or the instance is missing,
// 314 when it is not created; an inactive backdrop answers false, with 315 where asked.
bool backdropReady(const qv_World* world, bool switchRequired, bool inactiveIsError) {
  if (switchRequired && world->backDropOn == 0) return qv_Error(qv_MissingBackDropShape);
  const qv_Instance* backdrop = world->backDrop;
  if (backdrop == nullptr) return qv_Error(qv_MissingBackDropShape);
  if (backdrop->state != kInstanceCreated && backdrop->state != kInstanceAttached) {
    return qv_Error(qv_BackDropShapeWasntNewed);
  }
  if ((backdrop->flags & kInstanceActive) == 0) return inactiveIsError ? qv_Error(qv_BackDropShapeNotActive) : false;
  return true;
}

// The backdrop travels with the camera and lies behind everything: its shape gets depth mode 1 with
// depth value 0xFFFE and no back-face culling (which it keeps after the frame).
void prepareBackdropShape(qv_Shape* shape) {
  if (shape == nullptr) return;
  shape->depthMode = 1;
  shape->depthValue = kBackdropDepthValue;
  shape->flags &= static_cast<uint8_t>(~kShapeCull);
}

// The backdrop's own position is an offset from the camera. With an offset of (0, 50, 0) and the
// camera at (1000, 0, 200) it is drawn at (1000, 50, 200). Its angles stay unchanged, and
// gPipelineState has to hold the current camera.
qv_Pos backdropPos(const qv_Instance* backdrop) {
  qv_Pos pos = backdrop->pos;
  pos.x += gPipelineState.cameraX;
  pos.y += gPipelineState.cameraY;
  pos.z += gPipelineState.cameraZ;
  return pos;
}

void renderInstance(qv_Instance* instance, const qv_Pos* pos) {
  const float radius = qv_GetInstanceRadius(instance);
  QV_RETURN_IF_ERROR();
  RenderShape(instance->shape, pos, instance->scale, (instance->flags & kInstanceRotatable) != 0, radius);
}

// Reads world->backDrop without a test, so backdropReady has to have answered true first.
void renderBackdrop(qv_World* world) {
  qv_Instance* backdrop = world->backDrop;
  prepareBackdropShape(backdrop->shape);
  const qv_Pos pos = backdropPos(backdrop);
  renderInstance(backdrop, &pos);
}

}  // namespace

int32_t gSpanDestRowBytes = 0;

// Derives the working size, row step and centre, and returns the focal length in pixels. Besides
// gPipelineState it writes halfHeight, workAspectY and focal in the view port, and the width,
// height and centre it was given remain as they were.
float SetVPortCenterNScale(qv_ViewPort* viewPort) {
  qv_PipelineState& p = gPipelineState;
  int32_t height = viewPort->height;
  int32_t rowBytes = viewPort->rowBytes;
  int16_t aspectY = viewPort->aspectY;
  uint8_t halfHeight = 0;
  if (softwareRenderer() && (viewPort->lineMode == 1 || viewPort->lineMode == 2)) {
    // Both line modes draw half the rows, and the vertical aspect is halved to match. With 480
    // rows of 1280 bytes, mode 1 gives 240 rows at a step of 2560, which uses every second row.
    // Mode 2 gives 240 rows at a step of 1280, one right after the other.
    height /= 2;
    aspectY = static_cast<int16_t>(aspectY / 2);
    if (viewPort->lineMode == 1) rowBytes *= 2;
    halfHeight = 1;
  }
  p.width = static_cast<int16_t>(viewPort->width);
  p.height = static_cast<int16_t>(height);
  p.rowBytes = rowBytes;
  gSpanDestRowBytes = rowBytes;
  viewPort->halfHeight = halfHeight;
  viewPort->workAspectY = aspectY;
  // The centre's default is half the view port's own size; in the half-height modes the y centre is
  // halved with the rows.
  int32_t centerX = viewPort->centerX == kViewPortCenterAuto ? viewPort->width / 2 : viewPort->centerX;
  // Starts from the full height, since the line below halves both a default and a given centre.
  // Starting from the halved height would halve the default twice.
  int32_t centerY = viewPort->centerY == kViewPortCenterAuto ? viewPort->height / 2 : viewPort->centerY;
  if (halfHeight) centerY /= 2;
  p.centerX = static_cast<int16_t>(centerX);
  p.centerY = static_cast<int16_t>(centerY);
  const qv_Angle half = static_cast<qv_Angle>(viewPort->fieldOfView / 2);
  // Half the width divided by the tangent of half the field of view. A width of 640 with a 90
  // degree field gives 320.
  const float scale = static_cast<float>(viewPort->width / 2) * qv_Cos(half) / qv_Sin(half);
  viewPort->focal = scale;
  return scale;
}

void qv_SetViewPortGlobals(qv_ViewPort* viewPort) {
  QV_TRACE("qv_SetViewPortGlobals");
  QV_REQUIRE_PTRS(, viewPort);
  qv_PipelineState& p = gPipelineState;
  p.viewPort = viewPort;
  // Has to come first: it sets workAspectY and the working size, row step and centre that are read
  // further down.
  const float scale = SetVPortCenterNScale(viewPort);
  p.xScale = scale * static_cast<float>(viewPort->aspectX) * 0.01f;
  p.yScale = scale * static_cast<float>(viewPort->workAspectY) * 0.01f;
  p.hither = viewPort->hither;
  p.yon = viewPort->yon;
  p.cameraX = viewPort->camera.x;
  p.cameraY = viewPort->camera.y;
  p.cameraZ = viewPort->camera.z;
  // depthScale turns a depth into steps and depthUnit turns a step back into a depth. With yon at
  // 10000 they are 6.553 and about 0.1526.
  p.depthScale = 65530.0f / viewPort->yon;
  p.depthUnit = viewPort->yon * kDepthUnit;
  p.cullFlag = viewPort->backFaceCulling;
  p.passMode = viewPort->passMode;
  const qv_Angle a1 = viewPort->camera.angles[0];
  const qv_Angle a2 = viewPort->camera.angles[1];
  p.cameraLightDir[0] = -qv_Sin(a1);
  p.cameraLightDir[1] = -qv_Cos(a1);
  p.cameraLightDir[2] = -qv_Sin(a2);

  const int32_t bytesPerPixel = DaColorPort != nullptr ? DaColorPort->bytesPerPixel : 2;
  // Address of the view port's first pixel. It uses the view port's own rowBytes, not the doubled
  // step of line mode 1, because y counts full rows. With x 10, y 20, 1280 bytes a row and 2 bytes
  // a pixel the offset is 25620.
  viewPort->workImage = viewPort->imageBuffer == nullptr
                            ? nullptr
                            : static_cast<uint8_t*>(viewPort->imageBuffer) +
                                  static_cast<intptr_t>(viewPort->y) * viewPort->rowBytes +
                                  static_cast<intptr_t>(viewPort->x) * bytesPerPixel;
  viewPort->workWidth = p.width;
  viewPort->workHeight = p.height;
  viewPort->workRowBytes = p.rowBytes;
  viewPort->workAspectX = viewPort->aspectX;
  viewPort->workCenterX = p.centerX;
  viewPort->workCenterY = p.centerY;
  // The larger of the two scales, so a size projected with it is not underestimated on either
  // axis.
  viewPort->projScale = p.xScale > p.yScale ? p.xScale : p.yScale;
  viewPort->depthScale = p.depthScale;
}

// Runs one frame in a fixed order: lights and ambient, frame start, one of the two world paths,
// frame end. The result points at the start of gProcPrimBuffer. An inactive view port or world
// also gives null but raises no error, so null alone doesn't mean failure.
qv_ProcNode* qv_GenerateProjectedPrimitives(qv_ViewPort* viewPort) {
  QV_TRACE("qv_GenerateProjectedPrimitives");
  QV_REQUIRE_STARTED(nullptr);
  QV_REQUIRE_PTRS(nullptr, viewPort);
  QV_REQUIRE(viewPort->state == kViewPortCreated, qv_ViewPortWasntNewed, nullptr);
  if (viewPort->active == 0) return nullptr;
  qv_World* world = viewPort->world;
  QV_REQUIRE(world != nullptr, qv_MissingWorld, nullptr);
  if (world->active == 0) return nullptr;

  QV_CALL(InitLightSources(world), nullptr);
  // The clamped percentage is written back to the world, so it stays in range after the frame.
  if (world->ambientPercent < 0) world->ambientPercent = 0;
  if (world->ambientPercent > 100) world->ambientPercent = 100;
  for (int c = 0; c < 3; ++c) {
    // Multiplied before it is divided, because the percentage divided by 100 first would be 0 for
    // anything below 100. A component of 200 at 50 percent gives 100.
    gPipelineState.ambient[c] = static_cast<uint32_t>(world->ambientColor[c]) * world->ambientPercent / 100;
  }
  if (!qv_StartProcPrimFrame()) return nullptr;
  QV_CALL(qv_CheckAllPointers(false), nullptr);

  if (softwareRenderer()) {
    QV_CALL(MakeWorldPrims(viewPort), nullptr);
  } else {
    QV_CALL(qv_SortWorldMeshes(viewPort), nullptr);
  }
  QV_CALL(qv_CheckAllPointers(false), nullptr);

  qv_EndProcPrimFrame();
  qv_Statistics.alphaPrims = gAlphaPrimCount;
  return reinterpret_cast<qv_ProcNode*>(gProcPrimBuffer);
}

// Draws the visible instances shape by shape, so that instances sharing a shape follow one
// another. The shape's reservedWord1 serves as its group number meanwhile and is -1 before and
// after.
void qv_SortWorldMeshes(qv_ViewPort* viewPort) {
  QV_TRACE("qv_SortWorldMeshes");
  qv_World* world = viewPort->world;
  qv_InstanceCollector& list = gVisibleInstances;

  // The backdrop joins the list as a copy that travels with the camera.
  if (world->backDropOn != 0) {
    if (!backdropReady(world, false, true)) return;
    // A copy, so the camera offset doesn't add up in the backdrop's own position from frame to
    // frame. The shape is shared with the original, so its depth settings do change.
    qv_Instance copy = *world->backDrop;
    copy.pos = backdropPos(world->backDrop);
    prepareBackdropShape(copy.shape);
    if ((copy.flags & kInstanceNoShape) == 0) QV_CALL(qv_CollectInstance(&list, &copy), );
  }

  // Read after the backdrop has joined, so that it is counted and drawn with the others.
  const int32_t count = list.count;
  qv_Statistics.inInstances = count;
  for (int32_t i = 0; i < count; ++i) {
    QV_REQUIRE(list.items[i].shape != nullptr, qv_MissingInstanceShape, );
    list.items[i].shape->reservedWord1 = -1;
  }
  if (count == 0) return;

  struct Group {
    qv_Shape* shape;
    int32_t first;  // the group's most recently listed instance; -1 ends a chain
  };
  int32_t* instLink = nullptr;
  Group* groups = nullptr;
  qv_NewBufferField(instLink, sizeof(int32_t) * static_cast<size_t>(count), "InstLinkTab");
  QV_RETURN_IF_ERROR();
  // There can be no more groups than instances, so count entries are enough for both tables.
  qv_NewBufferField(groups, sizeof(Group) * static_cast<size_t>(count), "VisShapeTab");
  if (gErrorCode != 0) {
    qv_ReleaseBufferField(instLink, "InstLinkTab");
    return;
  }

  int32_t groupCount = 0;
  // Chains the instances of each shape through instLink. For the shapes A B A A, group A starts at
  // 3 and links to 2, then 0, then -1, while group B holds only 1. The drawing order is 3, 2, 0,
  // 1.
  for (int32_t i = 0; i < count; ++i) {
    qv_Shape* shape = list.items[i].shape;
    if (shape->reservedWord1 < 0) {
      shape->reservedWord1 = groupCount;
      groups[groupCount++] = Group{shape, i};
      instLink[i] = -1;
    } else {
      Group& group = groups[shape->reservedWord1];
      instLink[i] = group.first;
      group.first = i;
    }
  }
  for (int32_t g = 0; g < groupCount && gErrorCode == 0; ++g) {
    for (int32_t i = groups[g].first; i >= 0 && gErrorCode == 0; i = instLink[i]) {
      qv_Instance* instance = &list.items[i];
      renderInstance(instance, &instance->pos);
    }
  }
  // The loops above stop on an error instead of returning, so the group numbers are reset and both
  // tables released in that case too.
  for (int32_t g = 0; g < groupCount; ++g) groups[g].shape->reservedWord1 = -1;
  qv_ReleaseBufferField(groups, "VisShapeTab");
  qv_ReleaseBufferField(instLink, "InstLinkTab");
}

// Draws in list order without grouping. The backdrop pass draws only the backdrop, the scene pass
// only the instances, and another pass value draws the instances and then the backdrop.
void MakeWorldPrims(qv_ViewPort* viewPort) {
  QV_TRACE("MakeWorldPrims");
  qv_World* world = viewPort->world;
  if (viewPort->pass == kRenderPassBackdrop) {
    if (!backdropReady(world, true, true)) return;
    renderBackdrop(world);
    return;
  }
  qv_InstanceCollector& list = gVisibleInstances;
  qv_Statistics.inInstances = list.count;
  for (int32_t i = 0; i < list.count; ++i) {
    qv_Instance* instance = &list.items[i];
    QV_CALL(renderInstance(instance, &instance->pos), );
  }
  if (viewPort->pass != kRenderPassScene && world->backDropOn != 0) {
    // Here an inactive backdrop is just left out, whereas the backdrop pass reports it as an
    // error.
    if (!backdropReady(world, false, false)) return;
    renderBackdrop(world);
  }
}

// Applies scale and angles only. The position in pos is not used here.
void CalcShapeScaleRot(qv_Shape* shape, const qv_Pos* pos, const float scale[3], qv_Dot* out) {
  float m[9];
  qv_SetupScaleRotMat(m, scale[0], scale[1], scale[2], pos->angles[0], pos->angles[1], pos->angles[2]);
  qv_ApplyMatrixToDots(shape->dots, out, m);
}

// Takes one shape from its dots to lit primitives in the frame's buffer. The order matters, since
// each step reads shared tables that the one before it filled for this shape, and the next shape
// overwrites them.
void RenderShape(qv_Shape* shape, const qv_Pos* pos, const float scale[3], bool scaleRotate, float radius) {
  QV_TRACE("RenderShape");
  QV_REQUIRE_PTRS(, shape, pos, scale);
  QV_CALL(qv_CheckShape(shape, false), );
  if (shape->flags & kShapeChanged) QV_CALL(qv_ShapeChanged(shape), );
  // Tested before the transformed dots are written to gShapeRotDotBuff, which all shapes share.
  QV_REQUIRE_INT(shape->dotCount <= qv_AppPrefs.maxShapeDots, qv_MaxShapeDotNbrOverflow, shape->dotCount, );
  if (scaleRotate) QV_CALL(CalcShapeScaleRot(shape, pos, scale, gShapeRotDotBuff), );

  uint8_t clipAnd = 0;
  uint8_t clipOr = 0;
  bool inView = false;
  QV_CALL(inView = VRotProjShape(shape, pos, scaleRotate, &clipAnd, &clipOr), );
  // A shape out of view ends here without an error and without a node in the buffer.
  if (!inView) return;

  int32_t primCount = 0;
  QV_CALL(primCount = qv_BuildPolyJumpTab(shape->prims), );
  shape->primCount = primCount;

  qv_ProcShapeNode* node = qv_NewProcNodeOf<qv_ProcShapeNode>(kProcTagShape);
  if (node == nullptr) return;
  node->shape = shape;
  node->projDots = gCurShapeProjDots;
  gCurProcShape = node;

  // The first primitive decides for the whole shape. The count is tested first, because entry 0 of
  // the jump table says nothing about a shape without primitives.
  const bool sprite = primCount > 0 && gPolyJumpTab[0].prim[0] == qv_Sprite;
  if (sprite) {
    qv_Statistics.inSprites += primCount;
    QV_CALL(MakeShapeSpritePrims(shape), );
    if (!qv_CheckProcPrimTag()) return;
    qv_Statistics.lightMatBatches += gMatBatchCount;
    const qv_MaterialRun* batches = qv_MaterialBatches();
    // Sprites are lit one material run at a time, while polygon shapes go through
    // CalcShapeLighting.
    for (int32_t b = 0; b < gMatBatchCount; ++b) {
      QV_CALL(CalcShapeBaseLight(batches[b].material, batches[b].first, batches[b].last, false, true), );
    }
  } else {
    qv_Statistics.inPolys += primCount;
    QV_CALL(MakeShapePolys(shape, pos, clipOr), );
    if (!qv_CheckProcPrimTag()) return;
    QV_CALL(CalcShapeLighting(shape, pos, radius), );
  }
  // Called once the shape is lit, and only when a hook is installed. Without one the primitives
  // just stay in the buffer.
  if (softwareRenderer() && gSoftRendererHooks.rasterizeMesh != nullptr) {
    QV_CALL(gSoftRendererHooks.rasterizeMesh(node, clipOr), );
  }
}
