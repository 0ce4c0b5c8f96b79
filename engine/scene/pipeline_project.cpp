// Transform and projection of a shape's dots, and the projection queries.
#include <climits>

#include "engine/scene/pipeline_buffers.h"
#include "engine/base/errors.h"
#include "engine/base/math_tables.h"
#include "engine/base/prefs.h"
#include "engine/scene/instance.h"
#include "engine/scene/pipeline.h"
#include "engine/base/statistics.h"
#include "engine/scene/viewport.h"

namespace {

// The camera turn: table sines and cosines of minus the camera's angles.
struct CameraTurn {
  float s1, c1, s2, c2, s3, c3;
  // Built once per shape or point, so the loop over dots needs no table lookups.
  explicit CameraTurn(const qv_Pos& camera) {
    const qv_Angle a1 = static_cast<qv_Angle>(-camera.angles[0]);
    const qv_Angle a2 = static_cast<qv_Angle>(-camera.angles[1]);
    const qv_Angle a3 = static_cast<qv_Angle>(-camera.angles[2]);
    s1 = qv_Sin(a1), c1 = qv_Cos(a1);
    s2 = qv_Sin(a2), c2 = qv_Cos(a2);
    s3 = qv_Sin(a3), c3 = qv_Cos(a3);
  }
};

struct ViewPoint {
  float right;
  float depth;
  float up;
};

// A point relative to the camera into the camera frame.
inline ViewPoint toView(const CameraTurn& t, float x, float y, float z) {
  // Applies the three turns in order: s and r use the first angle, depth and u the second, and the
  // result the third. With all sines 0 and cosines 1, the point (3, 10, 2) gives right 3, depth 10
  // and up 2.
  const float s = y * t.c1 + x * t.s1;
  const float r = x * t.c1 - y * t.s1;
  const float u = z * t.c2 + s * t.s2;
  float depth = s * t.c2 - z * t.s2;
  // project() divides by the depth, so it must not be zero.
  if (depth == 0.0f) depth = 0.1f;
  return ViewPoint{r * t.c3 + u * t.s3, depth, u * t.c3 - r * t.s3};
}

// The projection values of the current view, copied out of the pipeline state so that the loops
// over dots keep them in registers (stores through the output pointers could alias the globals).
struct Projector {
  // Holds the edges as floats for the clip tests. The right edge is width - 1 and the bottom edge
  // is height.
  float centerX, centerY, xScale, yScale, hither, yon, right, bottom;
  explicit Projector(const qv_PipelineState& p)
      : centerX(static_cast<float>(p.centerX)),
        centerY(static_cast<float>(p.centerY)),
        xScale(p.xScale),
        yScale(p.yScale),
        hither(p.hither),
        yon(p.yon),
        right(static_cast<float>(p.width - 1)),
        bottom(static_cast<float>(p.height)) {}
};

// The projected dot and clip byte of a camera-frame point.
inline uint8_t project(const Projector& p, const ViewPoint& v, qv_ProjectedDot* out) {
  const float x = p.centerX + p.xScale * v.right / v.depth;
  const float y = p.centerY - p.yScale * v.up / v.depth;
  out->x = x;
  out->y = y;
  out->depth = v.depth;
  // Scaled reciprocal depth: 1/65530 at the far distance, and twice that at half the far distance.
  out->invDepth = p.yon / (65530.0f * v.depth);
  const int others = (v.depth > p.yon ? kClipFar : 0) | (x < 0.0f ? kClipLeft : 0) | (x > p.right ? kClipRight : 0) |
                     (y >= p.bottom ? kClipBottom : 0) | (y < 0.0f ? kClipTop : 0);
  // A dot before the near plane gets that flag alone. Its screen position may be mirrored or huge,
  // and side flags taken from it could make the combined test reject a shape that is partly
  // visible.
  return static_cast<uint8_t>(v.depth < p.hither ? kClipNear : others);
}

// The step both instance queries share. False when it cannot run (reported) or the instance is not
// active (not reported); else *inView tells whether the shape lies inside the view volume.
bool projectInstanceDots(qv_Instance* instance, qv_ViewPort* viewPort, bool* inView) {
  QV_REQUIRE_STARTED(false);
  QV_REQUIRE_PTRS(false, instance, viewPort);
  QV_REQUIRE(viewPort->state == kViewPortCreated, qv_ViewPortWasntNewed, false);
  if ((instance->flags & kInstanceActive) == 0) return false;
  qv_Shape* shape = instance->shape;
  QV_REQUIRE(shape != nullptr, qv_MissingInstanceShape, false);
  // Must come first, because the projection below reads the camera and scale from gPipelineState.
  QV_CALL(qv_SetViewPortGlobals(viewPort), false);
  // Refreshed before the dot count is checked and the dots are read.
  if (shape->flags & kShapeChanged) QV_CALL(qv_ShapeChanged(shape), false);
  QV_REQUIRE_INT(shape->dotCount <= qv_AppPrefs.maxShapeDots, qv_MaxShapeDotNbrOverflow, shape->dotCount, false);
  const bool rotatable = (instance->flags & kInstanceRotatable) != 0;
  // An instance without the rotatable flag is projected from the shape's own dots, so its angles
  // and scale have no effect.
  if (rotatable) QV_CALL(CalcShapeScaleRot(shape, &instance->pos, instance->scale, gShapeRotDotBuff), false);
  // The query starts again at the beginning of the buffer with a fresh count, which overwrites the
  // dots of the frame or of an earlier query.
  qv_Statistics.projectedDots = 0;
  gProjDotsCursor = qv_ProjDotsBuffer();
  uint8_t clipAnd = 0;
  uint8_t clipOr = 0;
  QV_CALL(*inView = VRotProjShape(shape, &instance->pos, rotatable, &clipAnd, &clipOr), false);
  return true;
}

// A screen coordinate truncated toward zero and clamped to 0..limit; *clamped when the clamp changed it.
int32_t truncateAndClamp(float value, int32_t limit, bool* clamped) {
  *clamped = true;
  // Values between -1 and 0 truncate to 0 and do not count as clamped.
  if (!(value > -1.0f)) return 0;  // also not-a-number
  // With a limit of 640, 640.9 becomes 640 unclamped, while 641 becomes 640 and is reported as
  // clamped.
  if (value >= static_cast<float>(limit) + 1.0f) return limit;
  *clamped = false;
  return static_cast<int32_t>(value);
}

}  // namespace

// Projects all dots in one pass, collecting the AND and the OR of their clip bytes. The AND
// decides whether the shape can be rejected as a whole; the OR tells the caller which planes are
// touched at all.
bool VRotProjShape(qv_Shape* shape, const qv_Pos* pos, bool useRotatedDots, uint8_t* clipAnd, uint8_t* clipOr) {
  QV_TRACE("VRotProjShape");
  const int32_t n = shape->dotCount;
  qv_Statistics.projectedDots += n;
  // This count includes shapes that are later rejected, whereas the next check concerns only the
  // space left after the cursor.
  QV_REQUIRE_INT(qv_Statistics.projectedDots < qv_AppPrefs.maxProjDots, qv_MaxViewPortDotNbrOverflow,
                 qv_Statistics.projectedDots, false);
  QV_REQUIRE(n <= qv_ProjDotsUsableEnd() - gProjDotsCursor, qv_MaxViewPortDotNbrOverflow, false);
  gCurShapeProjDots = gProjDotsCursor;

  const qv_PipelineState& p = gPipelineState;
  const qv_Dot* dots = useRotatedDots ? gShapeRotDotBuff : shape->dots;
  const float dx = pos->x - p.cameraX;
  const float dy = pos->y - p.cameraY;
  const float dz = pos->z - p.cameraZ;
  const CameraTurn turn(p.viewPort->camera);
  const Projector projector(p);
  // Starts with every flag set, so a flag survives only if all dots have it. Dots flagged left+top
  // and left leave left, and the shape is rejected; dots flagged left and right leave nothing, and
  // it is kept. A shape without dots keeps all flags and is rejected unless it is a sprite.
  uint8_t andFlags = kClipAll;
  uint8_t orFlags = 0;
  qv_ProjectedDot* out = gProjDotsCursor;
  float* view = gViewRotDotsBuff;
  uint8_t* clipTab = gDotIDToClipFlagsTab;
  for (int32_t i = 0; i < n; ++i) {
    const ViewPoint v = toView(turn, dx + dots[i].x, dy + dots[i].y, dz + dots[i].z);
    view[3 * i] = v.right;
    view[3 * i + 1] = v.depth;
    view[3 * i + 2] = v.up;
    const uint8_t clip = project(projector, v, &out[i]);
    clipTab[i] = clip;
    andFlags &= clip;
    orFlags |= clip;
  }
  const bool sprite = shape->prims != nullptr && shape->prims[0] == qv_Sprite;
  // A sprite's dot can lie off screen while its rectangle reaches in, so the decision is left to
  // MakeShapeSpritePrims. The bytes in gDotIDToClipFlagsTab keep their real values.
  if (sprite) andFlags = orFlags = 0;
  *clipAnd = andFlags;
  *clipOr = orFlags;
  if (andFlags & kClipAll) return false;
  // Advanced only for an accepted shape, so the next shape overwrites the dots of a rejected one.
  // gCurShapeProjDots still points at them until then.
  gProjDotsCursor += n;
  return true;
}

// The result points into the shared projection buffer and holds only until the next projection.
qv_ProjectedDot* qv_GetInstanceProjDotsPtr(qv_Instance* instance, qv_ViewPort* viewPort) {
  QV_TRACE("qv_GetInstanceProjDotsPtr");
  bool inView = false;
  if (!projectInstanceDots(instance, viewPort, &inView) || !inView) return nullptr;
  return gCurShapeProjDots;
}

void qv_GetInstanceProjRect(qv_Instance* instance, qv_ViewPort* viewPort, int32_t rect[4]) {
  QV_TRACE("qv_GetInstanceProjRect");
  QV_REQUIRE_PTRS(, rect);
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  bool inView = false;
  // inView is not consulted: even for a rejected shape the projected dots and clip bytes are
  // filled in, and the loop below judges them one by one.
  if (!projectInstanceDots(instance, viewPort, &inView)) return;
  const qv_PipelineState& p = gPipelineState;
  const int32_t n = instance->shape->dotCount;
  const qv_ProjectedDot* dots = gCurShapeProjDots;
  int32_t xMin = INT32_MAX, yMin = INT32_MAX, xMax = INT32_MIN, yMax = INT32_MIN;
  bool onScreen = false;
  for (int32_t i = 0; i < n; ++i) {
    if (gDotIDToClipFlagsTab[i] & (kClipNear | kClipFar)) continue;
    bool clampedX = false, clampedY = false;
    const int32_t x = truncateAndClamp(dots[i].x, p.width, &clampedX);
    const int32_t y = truncateAndClamp(dots[i].y, p.height, &clampedY);
    // One dot must be inside in both directions. In a 640 by 480 view, dots at (-50,100) and
    // (100,200) give 0, 100, 100, 200, but dots at (-50,100) and (700,100) alone leave the
    // rectangle zero.
    if (!clampedX && !clampedY) onScreen = true;
    xMin = x < xMin ? x : xMin;
    yMin = y < yMin ? y : yMin;
    xMax = x > xMax ? x : xMax;
    yMax = y > yMax ? y : yMax;
  }
  if (!onScreen) return;
  rect[0] = xMin;
  rect[1] = yMin;
  rect[2] = xMax;
  rect[3] = yMax;
}

bool qv_ProjDot(qv_ViewPort* viewPort, float point[3]) {
  QV_TRACE("qv_ProjDot");
  QV_REQUIRE_STARTED(false);
  QV_REQUIRE_PTRS(false, viewPort, point);
  QV_CALL(qv_SetViewPortGlobals(viewPort), false);
  const qv_PipelineState& p = gPipelineState;
  const CameraTurn turn(viewPort->camera);
  const ViewPoint v = toView(turn, point[0] - p.cameraX, point[1] - p.cameraY, point[2] - p.cameraZ);
  qv_ProjectedDot dot;
  project(Projector(p), v, &dot);
  if (qv_AppPrefs.rendererKind == qv_kRendererSoftware && viewPort->lineMode == 2) dot.y *= 2.0f;
  // The point is overwritten even when the result is false, so a caller that still needs the world
  // position must keep a copy. Only the error returns above leave it untouched.
  point[0] = dot.x;
  point[1] = dot.y;
  point[2] = dot.depth;
  return dot.x >= 0.0f && dot.x < static_cast<float>(p.width) && dot.y >= 0.0f &&
         dot.y < static_cast<float>(p.height) && dot.depth >= p.hither && dot.depth <= p.yon;
}
