// Fat rasterisation of convex outlines onto a grid of square cells.
//
// The outline is the convex hull of the given integer dots (coincident and collinear dots drop out).
// Its span in each cell row is found exactly, in 64-bit integers: the extreme x of a convex polygon
// inside a row's slab lies at one of its vertices inside the slab or where one of its edges crosses
// the slab's top or bottom line. Every cell the outline touches is therefore covered, and none it
// does not touch.
#include <algorithm>
#include <cstdint>

#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/scene/world.h"
#include "engine/scene/world_map.h"

namespace {

struct Dot {
  int64_t x;
  int64_t y;
};

int64_t cross(const Dot& o, const Dot& a, const Dot& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Floor of a / b for b > 0.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}

// The convex hull (Andrew's monotone chain), counter-clockwise, without repeated or collinear dots.
int hull(Dot* dots, int count, Dot* out) {
  std::sort(dots, dots + count, [](const Dot& a, const Dot& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  count = static_cast<int>(std::unique(dots, dots + count, [](const Dot& a, const Dot& b) {
                             return a.x == b.x && a.y == b.y;
                           }) - dots);
  if (count <= 2) {
    std::copy(dots, dots + count, out);
    return count;
  }
  int k = 0;
  for (int i = 0; i < count; ++i) {
    while (k >= 2 && cross(out[k - 2], out[k - 1], dots[i]) <= 0) --k;
    out[k++] = dots[i];
  }
  for (int i = count - 2, lower = k + 1; i >= 0; --i) {
    while (k >= lower && cross(out[k - 2], out[k - 1], dots[i]) <= 0) --k;
    out[k++] = dots[i];
  }
  return k - 1;
}

struct Spans {
  int64_t* first;  // per row, cell index (before clipping to the grid)
  int64_t* last;
  int64_t row0;    // the row of index 0
  int64_t rows;

  void widen(int64_t row, int64_t cell) {
    if (row < row0 || row >= row0 + rows) return;
    const int64_t i = row - row0;
    first[i] = std::min(first[i], cell);
    last[i] = std::max(last[i], cell);
  }
};

// Every row the edge a-b passes through gets the cells where it enters and leaves the row.
void edgeSpans(const Dot& a, const Dot& b, int64_t shift, Spans& spans) {
  spans.widen(a.y >> shift, a.x >> shift);
  spans.widen(b.y >> shift, b.x >> shift);
  if (a.y == b.y) return;
  const int64_t block = int64_t{1} << shift;
  const Dot& lo = a.y < b.y ? a : b;
  const Dot& hi = a.y < b.y ? b : a;
  const int64_t dy = hi.y - lo.y;
  const int64_t dx = hi.x - lo.x;
  // Row boundaries the edge reaches (lo.y <= r B <= hi.y), limited to the rows kept.
  int64_t firstBoundary = (lo.y + block - 1) >> shift;
  int64_t lastBoundary = hi.y >> shift;
  firstBoundary = std::max(firstBoundary, spans.row0);
  lastBoundary = std::min(lastBoundary, spans.row0 + spans.rows);
  for (int64_t r = firstBoundary; r <= lastBoundary; ++r) {
    const int64_t y = r * block;
    // x at y is lo.x + (y - lo.y) dx / dy; its cell is the floor of that over the block.
    const int64_t numerator = lo.x * dy + (y - lo.y) * dx;
    const int64_t cell = floorDiv(numerator, dy * block);
    spans.widen(r - 1, cell);
    spans.widen(r, cell);
  }
}

}  // namespace

namespace qv_scene {

// The raster of up to eight dots (shared by the frustum and path forms).
void fatRaster(const int32_t* dots, int32_t dotCount, int32_t* raster, int32_t clipYMin, int32_t clipYLimit,
               bool clipping, int32_t columns, int32_t blockShift, int32_t* firstRow, int32_t* rowCount) {
  *firstRow = 0;
  *rowCount = 0;
  if (dotCount <= 0) return;
  Dot in[8];
  Dot outline[9];
  const int n = std::min(dotCount, 8);
  int64_t yMin = INT64_MAX;
  int64_t yMax = INT64_MIN;
  for (int i = 0; i < n; ++i) {
    in[i] = {dots[2 * i], dots[2 * i + 1]};
    yMin = std::min(yMin, in[i].y);
    yMax = std::max(yMax, in[i].y);
  }
  if (clipping) {
    QV_REQUIRE(clipYLimit > clipYMin, qv_illegalZeroHeightInFatRaster, );
    yMin = std::max<int64_t>(yMin, clipYMin);
    yMax = std::min<int64_t>(yMax, int64_t{clipYLimit} - 1);
    if (yMax < yMin) return;  // entirely above or below the clip range: no rows
  }
  const int64_t shift = blockShift;
  const int64_t row0 = yMin >> shift;
  const int64_t rows = (yMax >> shift) - row0 + 1;
  QV_REQUIRE_INT(rows <= kFatRasterMaxRows, qv_illegalHeightInBlocks, rows, );

  int64_t first[kFatRasterMaxRows];
  int64_t last[kFatRasterMaxRows];
  std::fill(first, first + rows, INT64_MAX);
  std::fill(last, last + rows, INT64_MIN);
  Spans spans{first, last, row0, rows};

  const int m = hull(in, n, outline);
  for (int i = 0; i < m; ++i) edgeSpans(outline[i], outline[(i + 1) % m], shift, spans);
  if (m == 1) spans.widen(outline[0].y >> shift, outline[0].x >> shift);

  for (int64_t i = 0; i < rows; ++i) {
    int64_t a = first[i];
    int64_t b = last[i];
    if (a > b) {
      a = b = -1;  // a row the outline never reached (only possible for a degenerate outline)
    } else if (clipping) {
      if (b < 0 || a >= columns) {
        a = b = -1;
      } else {
        a = std::max<int64_t>(a, 0);
        b = std::min<int64_t>(b, int64_t{columns} - 1);
      }
    }
    raster[2 * i] = static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX));
    raster[2 * i + 1] = static_cast<int32_t>(std::clamp<int64_t>(b, INT32_MIN, INT32_MAX));
  }
  *firstRow = static_cast<int32_t>(row0);
  *rowCount = static_cast<int32_t>(rows);
}

}  // namespace qv_scene

void RasterizeFrustumOnMap(const int32_t* dots, int32_t dotCount, int32_t* raster, int32_t clipYMin,
                           int32_t clipYLimit, bool clipping, int32_t columns, int32_t /*blockSize*/,
                           int32_t blockShift, int32_t* firstRow, int32_t* rowCount) {
  QV_TRACE("RasterizeFrustumOnMap");
  QV_REQUIRE_PTRS(, dots, raster, firstRow, rowCount);
  qv_scene::fatRaster(dots, dotCount, raster, clipYMin, clipYLimit, clipping, columns, blockShift, firstRow,
                      rowCount);
}

void RasterizeLineOnMap(const int32_t path[4], int32_t halfWidth, int32_t* raster, int32_t clipYMin,
                        int32_t clipYLimit, bool clipping, int32_t columns, int32_t /*blockSize*/,
                        int32_t blockShift, int32_t* firstRow, int32_t* rowCount) {
  QV_TRACE("RasterizeLineOnMap");
  QV_REQUIRE_PTRS(, path, raster, firstRow, rowCount);
  int32_t dx = path[2] - path[0];
  int32_t dy = path[3] - path[1];
  if (dx == 0 && dy == 0) dx = 1;
  qv_NormalizeInt2(&dx, &dy);
  const int32_t w = std::max(halfWidth, 2);
  const int32_t f = dx * w;
  const int32_t e = dy * w;
  const int32_t x0 = path[0], y0 = path[1], x1 = path[2], y1 = path[3];
  const int32_t dots[8] = {x0 - f - e, y0 - e + f, x0 + e - f, y0 - e - f,
                           x1 + e + f, y1 + e - f, x1 + f - e, y1 + e + f};
  qv_scene::fatRaster(dots, 4, raster, clipYMin, clipYLimit, clipping, columns, blockShift, firstRow, rowCount);
}

void RasterizeLineOn2DWorldMap(qv_World* world, const int32_t path[4], int32_t halfWidth, int32_t* firstRow,
                               int32_t* rowCount) {
  QV_TRACE("RasterizeLineOn2DWorldMap");
  QV_REQUIRE_PTRS(, world, path, firstRow, rowCount);
  qv_WorldMap* map = world->worldMap;
  QV_REQUIRE(map != nullptr, qv_CollectNeeds2DWorldMap, );
  const int32_t relative[4] = {path[0] - map->originX, path[1] - map->originY, path[2] - map->originX,
                               path[3] - map->originY};
  RasterizeLineOnMap(relative, halfWidth, map->rasterizedMap, map->rowStart, map->rowLimit, true, map->hBlocks,
                     map->blockSize, map->blockShift, firstRow, rowCount);
}
