// Level of detail of the height field: the restricted quadtree of every tile (parents, errors, the
// vertex order with its distance bins) and the per-frame classification of a tile's vertices.
#include <algorithm>
#include <cmath>

#include "game/world/terrain_internal.h"

namespace {

// The lowest set bit of a coordinate; 0 counts as beyond every level.
int32_t lowBit(int32_t value, int32_t tileCells) { return value == 0 ? 2 * tileCells : (value & -value); }

int32_t vertexIndex(int32_t tileVertices, int32_t k, int32_t l) { return k + l * tileVertices; }

// Direction code of a child offset from its parent along an axis.
uint8_t axisDirection(int32_t dk, int32_t dl) {
  if (dl > 0) return 0;
  if (dk > 0) return 1;
  if (dl < 0) return 2;
  return 3;
}

// Direction code of a child offset diagonally from its parent.
uint8_t diagonalDirection(int32_t dk, int32_t dl) {
  if (dk > 0 && dl > 0) return 0;
  if (dk < 0 && dl > 0) return 1;
  if (dk > 0 && dl < 0) return 2;
  return 3;
}

// The centre (ck, cl) of the enclosing square of side 4s of a square centre at (k, l) of level s.
void enclosingCentre(int32_t k, int32_t l, int32_t s, int32_t* ck, int32_t* cl) {
  *ck = (k / (4 * s)) * (4 * s) + 2 * s;
  *cl = (l / (4 * s)) * (4 * s) + 2 * s;
}

int32_t sign(int32_t value) { return value > 0 ? 1 : -1; }

// Passes a change of a child's drawn bit to parent p along the chain of first and second parents.
void passChange(TerrainTile* tile, uint16_t p, uint8_t direction, bool wanted) {
  const std::vector<TerrainDependency>& deps = gTerrain.dependencies;
  while (p != 0) {
    uint8_t& flags = tile->cells[p].flags;
    if (wanted) {
      flags = static_cast<uint8_t>(flags | (1u << direction));
    } else {
      flags = static_cast<uint8_t>(flags & ~(1u << direction));
    }
    const TerrainDependency& dep = deps[p];
    if ((flags & kTerrainChildBits) != 0) {
      if ((flags & kTerrainDrawn) != 0) return;
      flags = static_cast<uint8_t>(flags | kTerrainDrawn);
      passChange(tile, dep.parent[0], dep.direction[0], true);
      wanted = true;
    } else {
      if ((flags & kTerrainWanted) != 0) return;
      flags = static_cast<uint8_t>(flags & ~kTerrainDrawn);
      passChange(tile, dep.parent[0], dep.direction[0], false);
      wanted = false;
    }
    direction = dep.direction[1];
    p = dep.parent[1];
  }
}

// The drawn bit follows the wanted bit, unless a drawn child holds the vertex.
void updateVertex(TerrainTile* tile, int32_t v) {
  uint8_t& flags = tile->cells[v].flags;
  if ((flags & kTerrainChildBits) != 0) return;
  const bool wanted = (flags & kTerrainWanted) != 0;
  if (wanted == ((flags & kTerrainDrawn) != 0)) return;
  flags = static_cast<uint8_t>(wanted ? (flags | kTerrainDrawn) : (flags & ~kTerrainDrawn));
  const TerrainDependency& dep = gTerrain.dependencies[static_cast<size_t>(v)];
  passChange(tile, dep.parent[0], dep.direction[0], wanted);
  passChange(tile, dep.parent[1], dep.direction[1], wanted);
}

void setWanted(TerrainCell& cell, bool wanted) {
  if (cell.type == 1 || cell.type == 3) wanted = true;
  if (cell.type == 2) wanted = false;
  cell.flags = static_cast<uint8_t>(wanted ? (cell.flags | kTerrainWanted) : (cell.flags & ~kTerrainWanted));
}

// Position in the bin table for a threshold (0 .. bins).
int32_t binEntry(float threshold) {
  const TerrainGrid& g = gTerrain.grid;
  const float position = static_cast<float>(g.bins - 1) * threshold / static_cast<float>(g.binRange) + 1.0f;
  if (!(position > 0.0f)) return 0;
  if (position >= static_cast<float>(g.bins)) return g.bins;
  return static_cast<int32_t>(position);
}

}  // namespace

void buildTerrainDependencies(int32_t tileVertices, std::vector<TerrainDependency>* out) {
  const int32_t v = tileVertices;
  const int32_t n = v - 1;
  out->assign(static_cast<size_t>(v) * v, TerrainDependency{{0, 0}, {0, 0}});
  for (int32_t l = 0; l <= n; ++l) {
    for (int32_t k = 0; k <= n; ++k) {
      if ((k == 0 || k == n) && (l == 0 || l == n)) continue;  // corners
      TerrainDependency& dep = (*out)[static_cast<size_t>(vertexIndex(v, k, l))];
      int32_t parents[2][2];
      int32_t count = 0;
      const int32_t bk = lowBit(k, n), bl = lowBit(l, n);
      if (bk == bl) {
        const int32_t s = bk;
        if (2 * s >= n) continue;  // the tile centre
        int32_t ck, cl;
        enclosingCentre(k, l, s, &ck, &cl);
        const int32_t sx = sign(ck - k), sy = sign(cl - l);
        // The two corners of the small square off the diagonal through the enclosing centre.
        parents[0][0] = k + sx * s;
        parents[0][1] = l - sy * s;
        parents[1][0] = k - sx * s;
        parents[1][1] = l + sy * s;
        count = 2;
        for (int p = 0; p < 2; ++p) {
          dep.parent[p] = static_cast<uint16_t>(vertexIndex(v, parents[p][0], parents[p][1]));
          dep.direction[p] = diagonalDirection(k - parents[p][0], l - parents[p][1]);
        }
        continue;
      }
      // The midpoint of an axis-parallel edge at half-step s: the centres of the squares on both sides.
      const int32_t s = std::min(bk, bl);
      int32_t candidates[2][2];
      if (bk == s) {  // the edge runs along x: squares below and above
        candidates[0][0] = k;
        candidates[0][1] = l - s;
        candidates[1][0] = k;
        candidates[1][1] = l + s;
      } else {  // the edge runs along y: squares left and right
        candidates[0][0] = k - s;
        candidates[0][1] = l;
        candidates[1][0] = k + s;
        candidates[1][1] = l;
      }
      for (const auto& c : candidates) {
        if (c[0] < 0 || c[0] > n || c[1] < 0 || c[1] > n) continue;
        parents[count][0] = c[0];
        parents[count][1] = c[1];
        ++count;
      }
      for (int p = 0; p < count; ++p) {
        dep.parent[p] = static_cast<uint16_t>(vertexIndex(v, parents[p][0], parents[p][1]));
        dep.direction[p] = axisDirection(k - parents[p][0], l - parents[p][1]);
      }
    }
  }
}

bool terrainSplitEnds(int32_t tileCells, int32_t k, int32_t l, int32_t ends[2][2]) {
  const int32_t n = tileCells;
  if ((k == 0 || k == n) && (l == 0 || l == n)) return false;
  const int32_t bk = lowBit(k, n), bl = lowBit(l, n);
  if (bk == bl) {
    const int32_t s = bk;
    if (2 * s >= n) {  // the tile centre splits the diagonal (0, 0) - (N, N)
      ends[0][0] = 0;
      ends[0][1] = 0;
      ends[1][0] = n;
      ends[1][1] = n;
      return true;
    }
    int32_t ck, cl;
    enclosingCentre(k, l, s, &ck, &cl);
    const int32_t sx = sign(ck - k), sy = sign(cl - l);
    ends[0][0] = k + sx * s;
    ends[0][1] = l + sy * s;
    ends[1][0] = k - sx * s;
    ends[1][1] = l - sy * s;
    return true;
  }
  const int32_t s = std::min(bk, bl);
  if (bk == s) {
    ends[0][0] = k - s;
    ends[0][1] = l;
    ends[1][0] = k + s;
    ends[1][1] = l;
  } else {
    ends[0][0] = k;
    ends[0][1] = l - s;
    ends[1][0] = k;
    ends[1][1] = l + s;
  }
  return true;
}

void buildTileErrorTables(TerrainTile* tile) {
  const TerrainGrid& g = gTerrain.grid;
  const int32_t v = g.tileVertices;
  const int32_t count = v * v;
  for (int32_t l = 0; l < v; ++l) {
    for (int32_t k = 0; k < v; ++k) {
      const int32_t i = vertexIndex(v, k, l);
      int32_t ends[2][2];
      if (!terrainSplitEnds(g.tileCells, k, l, ends)) {
        tile->errors[i] = 0.0f;
        continue;
      }
      const float a = tile->cells[vertexIndex(v, ends[0][0], ends[0][1])].height;
      const float b = tile->cells[vertexIndex(v, ends[1][0], ends[1][1])].height;
      tile->errors[i] = std::fabs(tile->cells[i].height - (a + b) / 2.0f);
    }
  }
  for (int32_t i = 0; i < count; ++i) tile->order[i] = static_cast<uint16_t>(i);
  std::stable_sort(tile->order, tile->order + count,
                   [tile](uint16_t a, uint16_t b) { return tile->errors[a] < tile->errors[b]; });
  // Entry j: the first position whose error's bin is j or above; entry B: V x V.
  int32_t position = 0;
  for (int32_t j = 0; j < g.bins; ++j) {
    while (position < count) {
      const float bin =
          tile->errors[tile->order[position]] * static_cast<float>(g.bins - 1) / static_cast<float>(g.binRange);
      if (bin >= static_cast<float>(j)) break;
      ++position;
    }
    tile->binTable[j] = static_cast<uint16_t>(position);
  }
  tile->binTable[g.bins] = static_cast<uint16_t>(count);
}

void terrainTileThresholds(const TerrainTile& tile, const float camera[3], float* lower, float* upper) {
  const float cx = camera[0], cy = camera[1], cz = camera[2];
  const float x0 = tile.boxMin[0], x1 = tile.boxMax[0];
  const float y0 = tile.boxMin[1], y1 = tile.boxMax[1];
  const float z0 = tile.boxMin[2], z1 = tile.boxMax[2];
  const bool outX = cx < x0 || cx > x1;
  const bool outY = cy < y0 || cy > y1;
  const float nearX = cx < x0 ? x0 - cx : cx - x1;
  const float nearY = cy < y0 ? y0 - cy : cy - y1;
  const float farX = std::max(std::fabs(cx - x0), std::fabs(cx - x1));
  const float farY = std::max(std::fabs(cy - y0), std::fabs(cy - y1));
  float hMin, hMax;
  if (outX && outY) {
    hMin = std::sqrt(nearX * nearX + nearY * nearY);
    hMax = std::sqrt(farX * farX + farY * farY);
  } else if (outX) {
    hMin = nearX;
    hMax = farX;
  } else if (outY) {
    hMin = nearY;
    hMax = farY;
  } else {
    hMin = 0.0f;
    hMax = std::sqrt(farX * farX + farY * farY);
  }
  const float dz = cz < z0 ? z0 - cz : (cz > z1 ? cz - z1 : 0.0f);
  const float t = std::min(std::max(dz, hMin), hMax);
  const float k = gTerrain.errorScale;
  const float range = static_cast<float>(gTerrain.grid.binRange);
  float low = t == 0.0f ? 0.0f : k * (t * t + dz * dz) / t;
  const float dzMax = std::max(std::fabs(cz - z0), std::fabs(cz - z1));
  float high = range;
  if (hMin != 0.0f) {
    high = k * std::max((hMax * hMax + dzMax * dzMax) / hMax, (hMin * hMin + dzMax * dzMax) / hMin);
  }
  *lower = std::min(low, range);
  *upper = std::min(high, range);
}

bool terrainVertexWanted(const float camera[3], float x, float y, float z, float error) {
  const float dx = camera[0] - x, dy = camera[1] - y, dz = camera[2] - z;
  const float h2 = dx * dx + dy * dy;
  const float d2 = h2 + dz * dz;
  return h2 * error * error > d2 * d2 * gTerrain.errorScale2;
}

void classifyTerrainTile(TerrainTile* tile) {
  const TerrainGrid& g = gTerrain.grid;
  float lower, upper;
  terrainTileThresholds(*tile, gTerrain.camera, &lower, &upper);
  const int32_t last = tile->binTable[binEntry(lower)];
  const int32_t end = std::max(last, static_cast<int32_t>(tile->binTable[binEntry(upper)]));
  // Below the band: switched off without a test (only where the band's lower end moved up).
  for (int32_t pos = tile->firstUndecided; pos < last; ++pos) {
    const int32_t v = tile->order[pos];
    setWanted(tile->cells[v], false);
    updateVertex(tile, v);
  }
  // Above the band: switched on without a test (only where its upper end moved down).
  for (int32_t pos = end; pos < tile->firstSurelyDrawn; ++pos) {
    const int32_t v = tile->order[pos];
    setWanted(tile->cells[v], true);
    updateVertex(tile, v);
  }
  // The band: every vertex tested by its projected error.
  const float cell = g.cell;
  const int32_t vCount = g.tileVertices;
  for (int32_t pos = last; pos < end; ++pos) {
    const int32_t v = tile->order[pos];
    const TerrainVertexPosition& p = gTerrain.positions[v];
    const float x = static_cast<float>(tile->gridX + p.k) * cell;
    const float y = static_cast<float>(tile->gridY + v / vCount) * cell;
    TerrainCell& c = tile->cells[v];
    setWanted(c, terrainVertexWanted(gTerrain.camera, x, y, c.height, tile->errors[v]));
    updateVertex(tile, v);
  }
  tile->firstUndecided = last;
  tile->firstSurelyDrawn = end;
}
