// Overlay ports: screen points to texels, picking, pinning to a rectangle and intersection tests.
#include <cstring>

#include "engine/base/engine_distance.h"
#include "engine/base/errors.h"
#include "engine/draw2d/overlay_port.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/color_port.h"
#include "engine/scene/shape_ops.h"

namespace {

// The current port's overlay in use at `index`, or null after reporting 1900, 1902 or 1905.
qv_Overlay* ActiveOverlay(int32_t index) {
  // A port without tables has highestIndex -1, so every index fails the range test before the
  // table is read.
  qv_OverlayPort* port = gCurOverlayPort;
  QV_REQUIRE(port != nullptr, qv_OverlayPortWasntSet, nullptr);
  QV_REQUIRE_INT(index >= 0 && index <= port->highestIndex, qv_OverlayOverflow, index, nullptr);
  qv_Overlay* o = &port->overlays[index];
  QV_REQUIRE_INT((o->flags & qv_kOverlayInUse) != 0, qv_OverlayNotActive, index, nullptr);
  return o;
}

}  // namespace

// Undoes ComputeGeometry for one point: offset from the pivot, turn back, scale to texels, mirror,
// then add the pivot in texture pixels. *x and *y are written only on success, so a miss leaves
// the caller's point as it was.
bool qv_ScreenXYtoOverlayUV(float* x, float* y, int32_t index, uint8_t in256ths) {
  QV_TRACE("qv_ScreenXYtoOverlayUV");
  qv_OverlayPort* port = gCurOverlayPort;
  QV_REQUIRE(port != nullptr, qv_OverlayPortWasntSet, false);
  QV_REQUIRE_PTRS(false, x, y);
  const qv_Overlay* o = ActiveOverlay(index);
  if (o == nullptr) return false;
  if ((o->flags & qv_kOverlayVisible) == 0) return false;
  // An overlay that was created but not yet written has the empty box, so each point misses here
  // and its missing texture is not reported.
  if (*x < o->box[0] || *x > o->box[2] || *y < o->box[1] || *y > o->box[3]) return false;
  QV_REQUIRE_INT(o->texture != -1 && qv_IsTextureActive(o->texture), qv_OverlayTextureNotDefined, index, false);
  // The scaling below divides by both sizes; an overlay without area has no texel to hit.
  if (o->width == 0.0f || o->height == 0.0f) return false;
  const float tw = static_cast<float>(gTextureTab[o->texture].width);
  const float th = static_cast<float>(gTextureTab[o->texture].height);
  float point[2] = {*x - o->x, *y - o->y};
  if (o->rotation != 0) {
    // ComputeGeometry turns the corners by the negated angle, so the stored angle is used here
    // unnegated to bring the point back.
    const uint16_t angle = static_cast<uint16_t>(o->rotation);
    qv_Rotate2DByAngle(&angle, point);
  }
  // With a 64 pixel wide texture drawn 128 wide, a point 32 pixels right of the pivot is 16 texels
  // from it; with the pivot at 32, u is 48, or 16 when mirrored.
  float du = point[0] * tw / o->width;
  float dv = point[1] * th / o->height;
  if (o->flags & qv_kOverlayMirrorH) du = -du;
  if (o->flags & qv_kOverlayMirrorV) dv = -dv;
  const float u = o->resolvedPivot[0] + du;
  const float v = o->resolvedPivot[1] + dv;
  // The upper bounds are exclusive, so truncating u and v gives a column and row inside the
  // texture. Written as a negation, the test also refuses NaN.
  if (!(u >= 0.0f && u < tw && v >= 0.0f && v < th)) return false;
  if (in256ths != 0) {
    *x = u * 256.0f / tw;
    *y = v * 256.0f / th;
  } else {
    *x = u;
    *y = v;
  }
  return true;
}

// Walks the order list from its end, since what is drawn last lies on top. The list is used as it
// stands; resortOrder is not looked at.
bool qv_PickOverlay(int16_t x, int16_t y, uint8_t alphaThreshold, qv_OverlayPick* out) {
  QV_TRACE("qv_PickOverlay");
  QV_REQUIRE_STARTED(false);
  QV_REQUIRE_PTRS(false, out);
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, false);
  qv_OverlayPort* port = gCurOverlayPort;
  QV_REQUIRE(port != nullptr, qv_OverlayPortWasntSet, false);
  QV_REQUIRE(port->state == qv_kOverlayPortCreated, qv_OverlayPortWasntNewed, false);
  QV_REQUIRE_INT(port->activeCount >= 0 && port->activeCount <= port->highestIndex, qv_illegalOverlayCnt,
                 port->activeCount, false);
  // From here on a false return leaves a result that reads as "nothing hit"; the checks above
  // leave `out` untouched.
  std::memset(out, 0, sizeof *out);
  out->overlay = -1;
  out->texture = -1;
  for (int32_t position = port->activeCount - 1; position >= 0; --position) {
    const int32_t index = port->order[position];
    float u = x;
    float v = y;
    const bool on = qv_ScreenXYtoOverlayUV(&u, &v, index, 0);
    // False from the mapping means either a miss or a failed check; only the error code tells them
    // apart, and only a miss may go on to the overlay below.
    QV_RETURN_IF_ERROR(false);
    if (!on) continue;
    const qv_Overlay& o = port->overlays[index];
    if (o.color[3] == 0) return false;
    uint8_t texel[4];
    QV_CALL(qv_GetTexel(o.texture, static_cast<int32_t>(u), static_cast<int32_t>(v), texel), false);
    // Integer scaling: texel alpha 200 under overlay alpha 128 gives 25600 / 255 = 100, which
    // passes threshold 99 but not 100. With threshold 255 nothing can be hit.
    const uint8_t alpha = static_cast<uint8_t>(texel[3] * o.color[3] / 255);
    if (alpha <= alphaThreshold) continue;
    const float tw = static_cast<float>(gTextureTab[o.texture].width);
    const float th = static_cast<float>(gTextureTab[o.texture].height);
    out->hit = 1;
    out->overlay = index;
    out->texture = o.texture;
    out->x = x;
    out->y = y;
    // The mapping was asked for texture pixels because the texel read needs them, so the 256ths
    // are worked out here: u 48 of 64 gives 192.
    out->u = static_cast<int32_t>(u * 256.0f / tw);
    out->v = static_cast<int32_t>(v * 256.0f / th);
    out->color[0] = texel[0];
    out->color[1] = texel[1];
    out->color[2] = texel[2];
    out->color[3] = alpha;
    return true;
  }
  return false;
}

void qv_PinOverlay(int32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  QV_TRACE("qv_PinOverlay");
  qv_Overlay* entry = ActiveOverlay(index);
  if (entry == nullptr) return;
  QV_REQUIRE_INT(entry->texture != -1 && qv_IsTextureActive(entry->texture), qv_OverlayTextureNotDefined, index, );
  const float tw = static_cast<float>(gTextureTab[entry->texture].width);
  const float th = static_cast<float>(gTextureTab[entry->texture].height);
  // Works on a copy because qv_SetOverlayInfo compares its input with the entry to see what moved;
  // changing the entry first would hide the move.
  qv_Overlay info = *entry;
  info.width = static_cast<float>(right - left);
  info.height = static_cast<float>(bottom - top);
  // Places the pivot at the same fraction of the rectangle as of the texture. For left 100, right
  // 228, a 64 wide texture and pivot 32, x is 100 + 128 × 32 / 64 = 164, and the unmirrored,
  // unrotated left edge falls back on 100.
  info.x = static_cast<float>(left) + info.width * entry->resolvedPivot[0] / tw;
  info.y = static_cast<float>(top) + info.height * entry->resolvedPivot[1] / th;
  QV_CALL(qv_SetOverlayInfo(index, &info), );
}

int32_t qv_TestOverlayCornersInside(int32_t a, int32_t b) {
  const qv_Overlay* oa = ActiveOverlay(a);
  if (oa == nullptr) return 0;
  int32_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    // Loaded afresh for each corner, because a hit overwrites x and y with texels.
    float x = oa->corners[i][0];
    float y = oa->corners[i][1];
    if (qv_ScreenXYtoOverlayUV(&x, &y, b, 0)) mask |= 1 << i;
    QV_RETURN_IF_ERROR(0);
  }
  return mask;
}

int32_t qv_TestOverlayIntersection(int32_t a, int32_t b) {
  QV_TRACE("qv_TestOverlayIntersection");
  const qv_Overlay* oa = ActiveOverlay(a);
  if (oa == nullptr) return 0;
  const qv_Overlay* ob = ActiveOverlay(b);
  if (ob == nullptr) return 0;
  // Separate boxes settle most of the work cheaply. Boxes that merely touch go on to the exact
  // tests.
  if (oa->box[2] < ob->box[0] || ob->box[2] < oa->box[0] || oa->box[3] < ob->box[1] || ob->box[3] < oa->box[1]) {
    return 0;
  }
  const int32_t aInB = qv_TestOverlayCornersInside(a, b);
  QV_RETURN_IF_ERROR(0);
  const int32_t bInA = qv_TestOverlayCornersInside(b, a);
  QV_RETURN_IF_ERROR(0);
  // 15 is all four corner bits. Any other mix of corners inside counts as a plain overlap.
  if (aInB == 15 && bInA == 0) return 2;
  if (bInA == 15 && aInB == 0) return 3;
  if (aInB != 0 || bInA != 0) return 1;
  // Corners are stored top-left, top-right, bottom-left, bottom-right, so walking the outline
  // takes 0, 1, 3, 2; going 0, 1, 2, 3 would cut across the diagonal. The edge test finds overlays
  // that cross like a plus sign, with no corner of either inside the other.
  static constexpr int kEdges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
  for (const auto& ea : kEdges) {
    for (const auto& eb : kEdges) {
      if (qv_Test2DSegIntersection(oa->corners[ea[0]], oa->corners[ea[1]], ob->corners[eb[0]], ob->corners[eb[1]])) {
        return 1;
      }
    }
  }
  return 0;
}
