// Ear-clipping tesselator over a fixed ring of nodes; no memory is allocated.
#include "engine/scene/tesselator.h"

#include "engine/scene/shape_env.h"

namespace {

qv_TessNode gTessNodes[kTessMaxCorners];
// While the ring is in use gTessTail->next is gTessHead and gTessHead->previous is gTessTail;
// closeRing sets this up and unlink keeps it while corners are cut.
qv_TessNode* gTessHead = nullptr;
qv_TessNode* gTessTail = nullptr;
int16_t gTessCount = 0;
uint8_t gTessFlip = 0;
qv_TessTriangleProc gTessProc = nullptr;

// A dead band in cross-product units (twice the triangle's area), not a distance: a right corner
// with legs 0.1 and 0.05 gives 0.005 and counts as flat.
constexpr float kCornerTolerance = 0.01f;
constexpr int32_t kPointStride = 4;  // floats per 16-byte point

// Refuses what the ring cannot hold; the ring is left empty so nothing is reported for it.
bool acceptCount(int64_t count) {
  if (count > kTessMaxCorners) {
    gTessCount = 0;
    qv_ErrorInt(qv_MaxPolyDotNbrOverflow, static_cast<int32_t>(count));
    return false;
  }
  if (count < 3) {
    gTessCount = 0;
    return false;
  }
  return true;
}

void closeRing(int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    gTessNodes[k].next = &gTessNodes[(k + 1) % count];
    // Adding count before the subtraction keeps the operand of % from going negative: with 5
    // corners, node 0 gets (0 + 5 - 1) % 5 = 4.
    gTessNodes[k].previous = &gTessNodes[(k + count - 1) % count];
  }
  gTessCount = static_cast<int16_t>(count);
  gTessHead = &gTessNodes[0];
  gTessTail = &gTessNodes[count - 1];
}

void loadPoints(int32_t count, const float* points, const int32_t* indices, bool outputIsIndex) {
  for (int32_t k = 0; k < count; ++k) {
    const int32_t point = indices ? indices[k] : k;
    const float* p = points + static_cast<int64_t>(point) * kPointStride;
    gTessNodes[k].output = outputIsIndex ? point : k;
    gTessNodes[k].x = p[0];
    // Negating y mirrors the polygon and so reverses its winding; classify sees the mirrored
    // corners.
    gTessNodes[k].y = -p[1];
  }
  gTessFlip = 0;
  closeRing(count);
}

// Cross product of (b - a) and (c - a), formed in double from the stored floats.
double cornerCross(const qv_TessNode* a, const qv_TessNode* b, const qv_TessNode* c) {
  return (static_cast<double>(b->x) - a->x) * (static_cast<double>(c->y) - a->y) -
         (static_cast<double>(b->y) - a->y) * (static_cast<double>(c->x) - a->x);
}

enum class Corner { kConvex, kReflex, kFlat };

Corner classify(const qv_TessNode* a, const qv_TessNode* b, const qv_TessNode* c) {
  const double cross = cornerCross(a, b, c);
  if (cross > static_cast<double>(kCornerTolerance)) return Corner::kConvex;
  if (cross < -static_cast<double>(kCornerTolerance)) return Corner::kReflex;
  return Corner::kFlat;
}

// An edge line A x + B y + C, positive on the triangle's inner side; coefficients kept in float.
struct EdgeLine {
  float A, B, C;
  double at(const qv_TessNode* p) const {
    return static_cast<double>(A) * p->x + static_cast<double>(B) * p->y + static_cast<double>(C);
  }
};

EdgeLine edgeThrough(float A, float B, const qv_TessNode* anchor) {
  const float C = static_cast<float>(-(static_cast<double>(A) * anchor->x) -
                                     static_cast<double>(B) * anchor->y);
  return EdgeLine{A, B, C};
}

// Decides whether b can be cut off. A reflex corner cannot; a flat one can at once, as its
// triangle has next to no area; a convex one can only if no other remaining corner lies in the
// triangle a, b, c.
bool isEar(const qv_TessNode* a, const qv_TessNode* b, const qv_TessNode* c) {
  const Corner corner = classify(a, b, c);
  if (corner == Corner::kReflex) return false;
  if (corner == Corner::kFlat) return true;
  // Each line is directed so that the triangle's third corner gives a positive value: e1 runs
  // through a and c, and its value at b equals cornerCross(a, b, c), apart from rounding.
  const EdgeLine e1 = edgeThrough(c->y - a->y, a->x - c->x, a);
  const EdgeLine e2 = edgeThrough(a->y - b->y, b->x - a->x, b);
  const EdgeLine e3 = edgeThrough(b->y - c->y, c->x - b->x, c);
  const double tolerance = -static_cast<double>(kCornerTolerance);
  const qv_TessNode* p = c->next;
  // Starting after c, gTessCount - 3 steps visit each remaining corner except a, b and c.
  for (int32_t k = 0; k < gTessCount - 3; ++k, p = p->next) {
    // The negative tolerance makes a corner lying on an edge (value 0) block the cut as well.
    if (e1.at(p) > tolerance && e2.at(p) > tolerance && e3.at(p) > tolerance) return false;
  }
  return true;
}

void report(const qv_TessNode* a, const qv_TessNode* b, const qv_TessNode* c) {
  if (!gTessProc) {
    qv_Error(qv_MissingTessDrawTriangleProc);
    return;
  }
  gTessProc(a->output, b->output, c->output);
}

// Takes b out of the ring and moves the head or tail off it when needed. The caller lowers
// gTessCount, and b's own links stay as they were.
void unlink(qv_TessNode* b) {
  if (b == gTessHead) {
    gTessHead = b->next;
    gTessTail->next = b->next;
    b->next->previous = gTessTail;
  } else if (b == gTessTail) {
    gTessHead->previous = b->previous;
    b->previous->next = b->next;
    gTessTail = b->previous;
  } else {
    b->next->previous = b->previous;
    b->previous->next = b->next;
  }
}

}  // namespace

void qv_SetTesselatorCallback(qv_TessTriangleProc proc) { gTessProc = proc; }

void qv_InitTesselator(uint32_t count, const float* points) {
  if (!acceptCount(count)) return;
  loadPoints(static_cast<int32_t>(count), points, nullptr, true);
}

void qv_InitTesselatorIndexed(int32_t count, const float* points, const int32_t* indices) {
  if (!acceptCount(count)) return;
  loadPoints(count, points, indices, true);
}

void qv_InitTesselatorNotIndexed(int32_t count, const float* points, const int32_t* indices) {
  if (!acceptCount(count)) return;
  loadPoints(count, points, indices, false);
}

void qv_InitTesselatorDots(const qv_Dot* dots, const int32_t* list, int16_t firstAxis,
                           int16_t secondAxis, uint8_t flip) {
  int64_t count = 0;
  while (list[count] != kPrimListEnd && count <= kTessMaxCorners) ++count;
  if (!acceptCount(count)) return;
  for (int32_t k = 0; k < count; ++k) {
    // Indexing from &x requires the dot's coordinates to be consecutive floats. Unlike loadPoints,
    // y is stored unnegated here, and the caller's flip settles the winding.
    const float* d = &dots[list[k]].x;
    gTessNodes[k].output = k;
    gTessNodes[k].x = d[firstAxis];
    gTessNodes[k].y = d[secondAxis];
  }
  gTessFlip = flip;
  closeRing(static_cast<int32_t>(count));
}

// Walks the nodes by array index, so it must run after a load and before qv_Tesselate starts
// cutting. A triangle returns early because qv_Tesselate reports it without classifying its
// corners.
bool qv_CheckTesselatorWinding() {
  if (gTessCount <= 3) return false;
  bool anyReflex = false;
  bool allReflex = true;
  for (int32_t k = 0; k < gTessCount; ++k) {
    const qv_TessNode* a = &gTessNodes[k];
    // A flat corner clears allReflex just as a convex one does, so the flip flag is set only when
    // each corner is reflex beyond the tolerance.
    if (classify(a, a->next, a->next->next) == Corner::kReflex)
      anyReflex = true;
    else
      allReflex = false;
  }
  if (!anyReflex) return false;
  if (allReflex) {
    gTessFlip = 1;
    return false;
  }
  return true;
}

void qv_Tesselate() {
  shape_env::countTesselatedPoly();
  if (gTessCount < 3) return;
  // The flip is applied to the first gTessCount array entries, which match the ring only while
  // nothing has been cut; each run therefore needs a fresh load.
  if (gTessFlip)
    for (int32_t k = 0; k < gTessCount; ++k) gTessNodes[k].y = -gTessNodes[k].y;
  while (gTessCount > 3) {
    qv_TessNode* a = gTessHead;
    int32_t steps = 0;
    while (!isEar(a, a->next, a->next->next)) {
      a = a->next;
      // When a full round finds no ear, the search stops and the corner after a is cut regardless,
      // so each pass removes one corner and the loop ends. With 4 corners the fifth advance
      // breaks, leaving a at the head's successor.
      if (++steps > gTessCount) break;
    }
    qv_TessNode* b = a->next;
    report(b->previous, b, b->next);
    // An error raised by report or the callback stops the run with the remaining corners still in
    // the ring.
    if (gErrorCode) return;
    unlink(b);
    --gTessCount;
  }
  if (gErrorCode) return;
  report(gTessHead, gTessHead->next, gTessHead->next->next);
}

int16_t qv_TesselatorCount() { return gTessCount; }
bool qv_TesselatorFlip() { return gTessFlip != 0; }
