// One frame's terrain mesh: each listed tile's drawn vertices walked as one triangle strip in bintree
// order and written out as textured triangles, then the seams between tiles of different detail patched.
#include <cstring>

#include "engine/scene/shape.h"
#include "game/world/terrain_internal.h"

qv_Dot* TerrainOutput::vertices() const { return reinterpret_cast<qv_Dot*>(buffer); }
qv_Prim* TerrainOutput::prims() const { return reinterpret_cast<qv_Prim*>(buffer + TerrainWorkLayout::primStart); }

namespace {

// Room for `count` more vertices and `triangles` more triangles (and the primitive end word) below the
// cursor limits.
bool room(TerrainOutput* out, int32_t count, int32_t triangles) {
  const int64_t vertexCursor = static_cast<int64_t>(out->vertexCount + count) * kTerrainVertexBytes;
  const int64_t primCursor =
      TerrainWorkLayout::primStart + static_cast<int64_t>(out->primWords + triangles * kTerrainTriangleWords) * 4;
  if (vertexCursor >= TerrainWorkLayout::vertexLimit || primCursor >= TerrainWorkLayout::primLimit) {
    out->overflow = true;
    return false;
  }
  return true;
}

// A texture coordinate of the table (a fraction of the tile's texture) as a primitive's header word, which
// counts in 256ths of the texture: the software renderer maps the texture from these words, OpenGL from the
// dots' own fractions, so both must say the same.
int32_t texWord(float coordinate) { return static_cast<int32_t>(coordinate * 256.0f); }

void putTriangle(TerrainOutput* out, int32_t material, const int32_t u[3], const int32_t v[3], int32_t a, int32_t b,
                 int32_t c) {
  qv_Prim* p = out->prims() + out->primWords;
  p[0] = qv_TexPoly;
  p[1] = 3;
  p[2] = material;
  for (int i = 0; i < 3; ++i) {
    p[3 + i] = u[i];
    p[6 + i] = v[i];
  }
  p[9] = a;
  p[10] = b;
  p[11] = c;
  p[12] = a;
  p[13] = b;
  p[14] = c;
  p[15] = kPrimListEnd;
  out->primWords += kTerrainTriangleWords;
  ++out->triangleCount;
}

struct Strip {
  TerrainTile* tile;
  TerrainOutput* out;
  int32_t last = 0;
  int32_t secondLast = 0;
  int32_t parity = 0;
  int32_t written = 0;  // output vertices of this tile
  int32_t calls = 0;    // write calls, skipped ones included: the winding
  bool ok = true;
};

bool samePlace(const qv_Dot& dot, float x, float y) { return dot.x == x && dot.y == y; }

void writeVertex(Strip& s, int32_t v) {
  ++s.calls;
  if (!s.ok) return;
  const TerrainGrid& g = gTerrain.grid;
  const int32_t vCount = g.tileVertices;
  const int32_t k = v % vCount, l = v / vCount;
  const float x = static_cast<float>(s.tile->gridX + k) * g.cell;
  const float y = static_cast<float>(s.tile->gridY + l) * g.cell;
  TerrainOutput* out = s.out;
  qv_Dot* dots = out->vertices();
  if (s.written > 0 && samePlace(dots[out->vertexCount - 1], x, y)) return;
  const int32_t n = out->vertexCount;
  const bool triangle = s.written + 1 >= 3 && !samePlace(dots[n - 2], x, y);
  if (!room(out, 1, triangle ? 1 : 0)) {
    s.ok = false;
    return;
  }
  dots[n] = qv_Dot{x, y, s.tile->cells[v].height, gTerrain.texCoords[k], gTerrain.texCoords[vCount - 1 - l]};
  ++out->vertexCount;
  ++s.written;
  if (triangle) {
    const int32_t order[3] = {(s.calls & 1) != 0 ? n - 1 : n - 2, (s.calls & 1) != 0 ? n - 2 : n - 1, n};
    int32_t u[3], w[3];
    for (int i = 0; i < 3; ++i) {
      u[i] = texWord(dots[order[i]].u);
      w[i] = texWord(dots[order[i]].v);
    }
    putTriangle(out, s.tile->material, u, w, order[0], order[1], order[2]);
  }
}

void append(Strip& s, int32_t v, int32_t level) {
  if (v == s.last || v == s.secondLast) return;
  if ((level & 1) == (s.parity & 1)) {
    writeVertex(s, s.secondLast);  // the second-last stays
  } else {
    s.secondLast = s.last;
  }
  writeVertex(s, v);
  s.last = v;
  s.parity = level;
}

// Triangle with apex j over the hypotenuse i - k, split at the hypotenuse's midpoint when it is drawn.
void refine(Strip& s, int32_t i, int32_t j, int32_t k, int32_t level) {
  const int32_t m = (i + k) / 2;
  if (level > 1 && (s.tile->cells[m].flags & kTerrainDrawn) != 0) {
    refine(s, i, m, j, level - 1);
    append(s, j, level);
    refine(s, j, m, k, level - 1);
  } else {
    append(s, j, level);
  }
}

void quarter(Strip& s, int32_t i, int32_t j, int32_t k, int32_t level) {
  if ((s.parity & 1) != 0) {
    writeVertex(s, s.secondLast);  // the second-last stays
  } else {
    s.secondLast = s.last;
  }
  writeVertex(s, i);
  s.parity = level;
  s.last = i;
  refine(s, i, j, k, level - 1);
}

// ---- Seams ------------------------------------------------------------------------------------------

// One seam: A's edge and the neighbour's matching edge, as vertex (k, l) = (k0 + s dk, l0 + s dl).
struct SeamSide {
  int32_t k0, l0, dk, dl;
};

struct Seam {
  TerrainTile* a;
  TerrainTile* b;
  SeamSide sideA;
  SeamSide sideB;
  TerrainOutput* out;
  bool ok = true;
};

int32_t seamVertex(const SeamSide& side, int32_t s) {
  return side.k0 + s * side.dk + (side.l0 + s * side.dl) * gTerrain.grid.tileVertices;
}

// World position of A's seam vertex s.
void seamPosition(const Seam& seam, int32_t s, float* x, float* y) {
  const int32_t v = seamVertex(seam.sideA, s);
  const int32_t vCount = gTerrain.grid.tileVertices;
  *x = static_cast<float>(seam.a->gridX + v % vCount) * gTerrain.grid.cell;
  *y = static_cast<float>(seam.a->gridY + v / vCount) * gTerrain.grid.cell;
}

void patch(Seam& seam, int32_t a, int32_t b, int32_t c) {
  TerrainOutput* out = seam.out;
  const TerrainCell* cells = seam.a->cells;
  const float ha = cells[seamVertex(seam.sideA, a)].height;
  const float hb = cells[seamVertex(seam.sideA, b)].height;
  float ax, ay, bx, by, cx, cy;
  seamPosition(seam, a, &ax, &ay);
  seamPosition(seam, b, &bx, &by);
  seamPosition(seam, c, &cx, &cy);
  // Distances along the edge (one of the two coordinates is the same for all three).
  const float toC = (cx - ax) + (cy - ay);
  const float toB = (bx - ax) + (by - ay);
  const float h = ha + (hb - ha) * toC / toB;
  qv_Dot* dots = out->vertices();
  const int32_t first = seam.b->firstOutput, end = seam.b->endOutput;
  for (int32_t i = first; i >= 0 && i <= end && i < out->vertexCount; ++i) {
    if (dots[i].x == kDotEndMarkerX) break;
    if (dots[i].x == cx && dots[i].y == cy) dots[i].z = h;
  }
  // Two triangles of A's material over the patched point, each on three new vertices.
  const int32_t vCount = gTerrain.grid.tileVertices;
  int32_t u[3], v[3];
  const int32_t texVertices[3] = {seamVertex(seam.sideA, a), seamVertex(seam.sideA, b),
                                  seamVertex(seam.sideA, (a + b) / 2)};
  for (int i = 0; i < 3; ++i) {
    u[i] = texWord(gTerrain.texCoords[texVertices[i] % vCount]);
    v[i] = texWord(gTerrain.texCoords[vCount - 1 - texVertices[i] / vCount]);
  }
  const qv_Dot pa{ax, ay, ha, 0.0f, 0.0f}, pb{bx, by, hb, 0.0f, 0.0f}, pc{cx, cy, h, 0.0f, 0.0f};
  const qv_Dot triangles[2][3] = {{pa, pb, pc}, {pa, pc, pb}};
  for (const auto& t : triangles) {
    if (!room(out, 3, 1)) {
      seam.ok = false;
      return;
    }
    const int32_t n = out->vertexCount;
    for (int i = 0; i < 3; ++i) dots[n + i] = t[i];
    out->vertexCount += 3;
    putTriangle(out, seam.a->material, u, v, n, n + 1, n + 2);
  }
}

void bisect(Seam& seam, int32_t a, int32_t b) {
  if (!seam.ok || b - a <= 1) return;
  const int32_t m = (a + b) / 2;
  if ((seam.a->cells[seamVertex(seam.sideA, m)].flags & kTerrainDrawn) == 0) {
    for (int32_t c = a + 1; c < b && seam.ok; ++c) {
      if ((seam.b->cells[seamVertex(seam.sideB, c)].flags & kTerrainDrawn) != 0) patch(seam, a, b, c);
    }
    return;
  }
  bisect(seam, a, m);
  bisect(seam, m, b);
}

}  // namespace

bool emitTerrainTileStrip(TerrainTile* tile, TerrainOutput* out) {
  const TerrainGrid& g = gTerrain.grid;
  const int32_t n = g.tileCells, v = g.tileVertices;
  const int32_t c = n / 2 + (n / 2) * v;
  const int32_t levels = g.detailLevels;
  Strip s;
  s.tile = tile;
  s.out = out;
  tile->firstOutput = out->vertexCount;
  writeVertex(s, n);
  s.last = n;
  quarter(s, n, c, 0, levels);
  quarter(s, 0, c, n * v, levels);
  quarter(s, n * v, c, n + n * v, levels);
  quarter(s, n + n * v, c, n, levels);
  tile->endOutput = out->vertexCount;
  writeVertex(s, n);
  return s.ok;
}

bool patchTerrainTileSeams(TerrainTile* tile, TerrainOutput* out) {
  const int32_t n = gTerrain.grid.tileCells;
  struct Pair {
    TerrainNeighbour which;
    SeamSide a, b;
  };
  const Pair pairs[4] = {
      {kNeighbourLeft, {0, 0, 0, 1}, {n, 0, 0, 1}},
      {kNeighbourRight, {n, 0, 0, 1}, {0, 0, 0, 1}},
      {kNeighbourDown, {0, 0, 1, 0}, {0, n, 1, 0}},
      {kNeighbourUp, {0, n, 1, 0}, {0, 0, 1, 0}},
  };
  for (const Pair& pair : pairs) {
    TerrainTile* other = tile->neighbours[pair.which];
    if (other == nullptr || other->visible == 0) continue;
    Seam seam{tile, other, pair.a, pair.b, out};
    bisect(seam, 0, n);
    if (!seam.ok) return false;
  }
  return true;
}

bool meshTerrainTiles(TerrainOutput* out) {
  for (TerrainTile* tile : gTerrain.visibleTiles) {
    classifyTerrainTile(tile);
    if (!emitTerrainTileStrip(tile, out)) return false;
  }
  if (gTerrain.seamPatching) {
    for (TerrainTile* tile : gTerrain.visibleTiles) {
      if (!patchTerrainTileSeams(tile, out)) return false;
    }
  }
  if (!room(out, 1, 0)) return false;
  out->vertices()[out->vertexCount] = qv_Dot{kDotEndMarkerX, 0.0f, 0.0f, 0.0f, 0.0f};
  out->prims()[out->primWords] = kPrimStreamEnd;
  return true;
}
