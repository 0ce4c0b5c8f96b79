// The height field's level of detail: the restricted quadtree, the per-frame classification, the strips
// and the seams.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/shape.h"
#include "tests/game/support/terrain_test_support.h"

namespace {

using terrain_test::Random;

// A vertex index counts along the rows: v = column + row * tileVertices, the order in which a
// tile's cells are stored.
bool drawn(const TerrainTile& tile, int32_t v) { return (tile.cells[v].flags & kTerrainDrawn) != 0; }

// A rough field: smooth hills plus noise, so errors spread over many bins.
float roughHeight(int32_t c, int32_t r) {
  const float x = static_cast<float>(c), y = static_cast<float>(r);
  // Both products wrap as unsigned arithmetic, which is well defined, so a sample gets the same
  // noise on every run. The noise adds 0 to 76.8 units (96 * 0.8).
  const uint32_t hash = static_cast<uint32_t>(c) * 73856093u ^ static_cast<uint32_t>(r) * 19349663u;
  return 300.0f * std::sin(x * 0.11f) * std::cos(y * 0.07f) + 80.0f * std::sin(x * 0.5f + y * 0.3f) +
         static_cast<float>(hash % 97) * 0.8f;
}

struct WorkBuffer {
  // The work buffer with a guard area behind it that must stay untouched.
  static constexpr size_t kGuard = 4096;
  // The whole buffer starts as 0xA5, not just the guard, so one comparison value is enough to find
  // a write behind total.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(TerrainWorkLayout::total + kGuard, 0xA5);
  // The result points into bytes, so this object has to outlive it and bytes must not be resized
  // meanwhile.
  TerrainOutput output() { return TerrainOutput{bytes.data()}; }
  bool guardIntact() const {
    for (size_t i = TerrainWorkLayout::total; i < bytes.size(); ++i) {
      if (bytes[i] != 0xA5) return false;
    }
    return true;
  }
};

void setCamera(float x, float y, float z) {
  gTerrain.camera[0] = x;
  gTerrain.camera[1] = y;
  gTerrain.camera[2] = z;
}

// Lists every tile whatever the camera sees, so both sides of each seam are meshed. The list holds
// pointers into gTerrain.tiles and has to be refilled after the field is rebuilt.
void listAllTiles() {
  gTerrain.visibleTiles.clear();
  for (TerrainTile& tile : gTerrain.tiles) {
    tile.visible = 1;
    gTerrain.visibleTiles.push_back(&tile);
  }
}

// Heights are left out of the key: two triangles are equal when they cover the same ground with
// the same winding.
struct Triangle {
  std::array<std::pair<float, float>, 3> corners;  // (x, y), rotated so the smallest comes first
  bool operator<(const Triangle& other) const { return corners < other.corners; }
  bool operator==(const Triangle& other) const { return corners == other.corners; }
};

Triangle makeTriangle(std::pair<float, float> a, std::pair<float, float> b, std::pair<float, float> c) {
  // The corners are rotated rather than sorted, because sorting would lose the winding. (2,0),
  // (0,0), (0,2) becomes (0,0), (0,2), (2,0) after one step. The comparisons are strict, so equal
  // corners cannot keep the loop going.
  Triangle t{{a, b, c}};
  while (t.corners[0] > t.corners[1] || t.corners[0] > t.corners[2]) std::rotate(t.corners.begin(), t.corners.begin() + 1, t.corners.end());
  return t;
}

float signedArea(const qv_Dot& a, const qv_Dot& b, const qv_Dot& c) {
  // Twice the area, positive when a, b, c run counter-clockwise with x to the right and y up.
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The triangles of primitives [first, last) of the output: their corners as written, and whether each
// runs counter-clockwise seen from above.
struct Emitted {
  std::vector<Triangle> triangles;
  int clockwise = 0;
  int degenerate = 0;
};
Emitted emitted(const TerrainOutput& out, int32_t firstTriangle, int32_t lastTriangle) {
  Emitted e;
  const qv_Dot* dots = out.vertices();
  const qv_Prim* prims = out.prims();
  for (int32_t t = firstTriangle; t < lastTriangle; ++t) {
    // A triangle's record as the tests read it: type in word 0, corner count in 1, u in 3 to 5, v
    // in 6 to 8, reference dots in 9 to 11, dots in 12 to 14 and the list end in 15.
    const qv_Prim* p = prims + t * kTerrainTriangleWords;
    EXPECT_EQ(p[0], qv_TexPoly);
    EXPECT_EQ(p[1], 3);
    EXPECT_EQ(p[15], kPrimListEnd);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[9 + i], p[12 + i]);
    const qv_Dot &a = dots[p[12]], &b = dots[p[13]], &c = dots[p[14]];
    const float area = signedArea(a, b, c);
    // Comparing with exactly 0 works because corners sit on whole multiples of the cell size,
    // which these tests keep at 64. Such patches are counted but left out of the list, so each
    // test decides whether they are allowed.
    if (area == 0.0f) {
      ++e.degenerate;
      continue;
    }
    // A clockwise triangle still goes into the list, where its winding also keeps it from matching
    // the expected leaf.
    if (area < 0.0f) ++e.clockwise;
    e.triangles.push_back(makeTriangle({a.x, a.y}, {b.x, b.y}, {c.x, c.y}));
  }
  // Sorting makes the comparison independent of strip order. Duplicates stay, so a triangle
  // written twice still shows up as a difference.
  std::sort(e.triangles.begin(), e.triangles.end());
  return e;
}

// The leaf triangles of a tile's bintree as its drawn bits refine it.
void leaves(const TerrainTile& tile, int32_t i, int32_t j, int32_t k, int32_t level, std::vector<Triangle>& out) {
  // i and k are the ends of the split edge and j is the apex. Averaging the two indices gives the
  // edge's midpoint: with 17 vertices per side, 16 and 0 give 8, the vertex (8, 0).
  const int32_t m = (i + k) / 2;
  // The level test has to end the recursion before it reaches a cell's diagonal, whose midpoint is
  // no vertex. With 3 vertices per side, i = 2 and k = 4 would average to 3, the vertex (0, 1),
  // which is not on that edge.
  if (level > 1 && drawn(tile, m)) {
    // The midpoint becomes the apex of both halves, and the old legs i-j and j-k become their
    // split edges.
    leaves(tile, i, m, j, level - 1, out);
    leaves(tile, j, m, k, level - 1, out);
    return;
  }
  const int32_t v = gTerrain.grid.tileVertices;
  const float cell = gTerrain.grid.cell;
  auto at = [&](int32_t index) {
    return std::make_pair(static_cast<float>(tile.gridX + index % v) * cell, static_cast<float>(tile.gridY + index / v) * cell);
  };
  auto a = at(i), b = at(j), c = at(k);
  // Each split reverses the order of the corners, so the winding depends on the depth. The swap
  // brings all leaves to one winding before they are compared.
  if ((b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first) < 0.0f) std::swap(b, c);
  out.push_back(makeTriangle(a, b, c));  // counter-clockwise
}

std::vector<Triangle> expectedLeaves(const TerrainTile& tile) {
  const int32_t n = gTerrain.grid.tileCells, v = gTerrain.grid.tileVertices;
  const int32_t c = n / 2 + (n / 2) * v, level = gTerrain.grid.detailLevels - 1;
  std::vector<Triangle> out;
  // Four root triangles, one on each side of the tile, share the centre as their apex. If no
  // side's midpoint is drawn, these four are the whole result.
  leaves(tile, n, c, 0, level, out);
  leaves(tile, 0, c, n * v, level, out);
  leaves(tile, n * v, c, n + n * v, level, out);
  leaves(tile, n + n * v, c, n, level, out);
  std::sort(out.begin(), out.end());
  return out;
}

// ---- The restricted quadtree ------------------------------------------------------------------------

TEST(TerrainLod, ParentsAreTheApexesOverTheSplitEdge) {
  // One more than a power of two, so halving a side lands on a vertex until single cells are left.
  for (int32_t v : {3, 5, 9, 17}) {
    const int32_t n = v - 1;
    std::vector<TerrainDependency> deps;
    buildTerrainDependencies(v, &deps);
    std::map<std::pair<int32_t, int32_t>, int> bitsUsed;
    for (int32_t l = 0; l <= n; ++l) {
      for (int32_t k = 0; k <= n; ++k) {
        const TerrainDependency& d = deps[k + l * v];
        int32_t ends[2][2];
        const bool corner = !terrainSplitEnds(n, k, l, ends);
        const bool centre = k == n / 2 && l == n / 2;
        // Index 0 is the corner (0, 0) and doubles as "no parent", so the non-zero entries are the
        // ones to count.
        const int parents = (d.parent[0] != 0) + (d.parent[1] != 0);
        if (corner || centre) {
          EXPECT_EQ(parents, 0) << v << ": " << k << "," << l;
          continue;
        }
        const bool border = k == 0 || l == 0 || k == n || l == n;
        // A split edge on the tile's border has a triangle of this tile on one side only, hence a
        // single parent.
        EXPECT_EQ(parents, border ? 1 : 2) << v << ": " << k << "," << l;
        // A single parent has to be in slot 0, because the loop below looks at the first "parents"
        // slots.
        EXPECT_NE(d.parent[0], 0);
        // The vertex is the midpoint of its split edge, and each parent lies off that edge at the
        // same distance as the edge's half length: the apex of a triangle over it.
        EXPECT_EQ(ends[0][0] + ends[1][0], 2 * k);
        EXPECT_EQ(ends[0][1] + ends[1][1], 2 * l);
        // Squared half length of the split edge. With 5 vertices per side, (2, 0) splits the edge
        // from (0, 0) to (4, 0), so this is 4. Its parent 12 is (12 % 5, 12 / 5) = (2, 2), also at
        // squared distance 4 and at a right angle to the edge.
        const int32_t half2 = (ends[0][0] - k) * (ends[0][0] - k) + (ends[0][1] - l) * (ends[0][1] - l);
        for (int p = 0; p < parents; ++p) {
          const int32_t pk = d.parent[p] % v, pl = d.parent[p] / v;
          EXPECT_EQ((pk - k) * (pk - k) + (pl - l) * (pl - l), half2);
          EXPECT_EQ((pk - k) * (ends[0][0] - k) + (pl - l) * (ends[0][1] - l), 0) << "apex off the edge";
          // Each child has its own bit in its parent.
          const std::pair<int32_t, int32_t> key(d.parent[p], d.direction[p]);
          // The count is read before it is raised, so the second child to claim the same bit sees
          // 1 and fails. With a shared bit, a parent could not tell which of its children still
          // needs it.
          EXPECT_EQ(bitsUsed[key]++, 0)
              << v << ": " << k << "," << l << " parent " << pk << "," << pl;
          EXPECT_LT(d.direction[p], 4);
        }
      }
    }
  }
}

TEST(TerrainLod, EveryDrawnVertexHasItsParentsDrawn) {
  const TerrainGrid grid = terrain_test::makeGrid(65, 17, 4096.0f);
  terrain_test::buildField(grid, roughHeight);
  terrain_test::setThreshold(2.0f);
  Random random(5);
  for (int frame = 0; frame < 40; ++frame) {
    // The range reaches beyond the 4096-unit field on all sides. The flags are not reset between
    // frames, so this also covers updates that start from an earlier camera's state.
    setCamera(random.uniform(-500, 4600), random.uniform(-500, 4600), random.uniform(-200, 1500));
    for (TerrainTile& tile : gTerrain.tiles) {
      classifyTerrainTile(&tile);
      for (int32_t v = 0; v < 17 * 17; ++v) {
        const uint8_t flags = tile.cells[v].flags;
        // A vertex is drawn for its own error or because a child needs it. The second reason is
        // what carries detail up to the parents.
        const bool expectDrawn = (flags & (kTerrainWanted | kTerrainChildBits)) != 0;
        EXPECT_EQ(drawn(tile, v), expectDrawn) << "frame " << frame << " vertex " << v;
        if (!drawn(tile, v)) continue;
        const TerrainDependency& d = gTerrain.dependencies[v];
        for (int p = 0; p < 2; ++p) {
          if (d.parent[p] == 0) continue;
          EXPECT_TRUE(drawn(tile, d.parent[p]));
          // The parent being drawn is not enough: it has to hold this child's bit, or it could be
          // dropped while the child stays.
          EXPECT_TRUE(tile.cells[d.parent[p]].flags & (1u << d.direction[p]));
        }
      }
    }
    // Leaving after the first bad frame keeps the log to failures that share one camera position.
    if (HasFailure()) return;
  }
}

// ---- Thresholds --------------------------------------------------------------------------------------

TEST(TerrainLod, ThresholdsFromTheTilesBox) {
  const TerrainGrid grid = terrain_test::makeGrid(33, 17, 2048.0f, 64, 256);
  terrain_test::buildField(grid, [](int32_t, int32_t) { return 100.0f; });
  terrain_test::setThreshold(2.0f);
  const TerrainTile& tile = *terrainTile(0, 0);  // x, y in 0 .. 1024, z = 100
  float lower, upper;
  // Inside the box: nothing below is switched off without a test, nothing is sure.
  const float inside[3] = {500.0f, 500.0f, 100.0f};
  terrainTileThresholds(tile, inside, &lower, &upper);
  EXPECT_EQ(lower, 0.0f);
  EXPECT_EQ(upper, 256.0f);
  // Beyond one side only: Hmin and Hmax along that axis.
  const float k = gTerrain.errorScale;
  // The box spans 0 to 1024 in x, so its near side is 1000 away and its far side 2024. The 500 in
  // the formulas is the camera's height above the field, 600 - 100.
  const float east[3] = {2024.0f, 500.0f, 600.0f};
  terrainTileThresholds(tile, east, &lower, &upper);
  // In numbers lower is 1250 k. For upper the far side gives about 2147.5 k, more than the near
  // side's 1250 k, and the result is then capped at 256.
  EXPECT_FLOAT_EQ(lower, k * (1000.0f * 1000.0f + 500.0f * 500.0f) / 1000.0f);
  EXPECT_FLOAT_EQ(upper, std::min(256.0f, k * std::max((2024.0f * 2024.0f + 500.0f * 500.0f) / 2024.0f,
                                                      (1000.0f * 1000.0f + 500.0f * 500.0f) / 1000.0f)));
  // Far away: both reach the bin range.
  const float far[3] = {1e7f, 1e7f, 100.0f};
  terrainTileThresholds(tile, far, &lower, &upper);
  EXPECT_EQ(lower, 256.0f);
  EXPECT_EQ(upper, 256.0f);
}

// ---- Strips ------------------------------------------------------------------------------------------

TEST(TerrainLod, AFlatTileIsDrawnWithItsCornersAndCentre) {
  const TerrainGrid grid = terrain_test::makeGrid(33, 17, 2048.0f);
  // A level field has no error anywhere, so no vertex asks to be drawn for itself, even with the
  // camera this close.
  terrain_test::buildField(grid, [](int32_t, int32_t) { return 50.0f; });
  terrain_test::setThreshold(0.5f);
  WorkBuffer work;
  TerrainOutput out = work.output();
  setCamera(100.0f, 100.0f, 60.0f);  // just above the tile
  TerrainTile* tile = terrainTile(0, 0);
  classifyTerrainTile(tile);
  ASSERT_TRUE(emitTerrainTileStrip(tile, &out));
  EXPECT_EQ(out.triangleCount, 4);
  std::set<std::pair<float, float>> places;
  // Collected in a set, so a place that the strip writes more than once counts once.
  for (int32_t i = 0; i < out.vertexCount; ++i) places.insert({out.vertices()[i].x, out.vertices()[i].y});
  const std::set<std::pair<float, float>> expected = {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}, {512, 512}};
  EXPECT_EQ(places, expected);
  const Emitted e = emitted(out, 0, out.triangleCount);
  EXPECT_EQ(e.clockwise, 0);
  EXPECT_EQ(e.triangles, expectedLeaves(*tile));
}

TEST(TerrainLod, StripsGiveExactlyTheBintreeLeavesCounterClockwise) {
  for (int32_t v : {3, 5, 9, 17}) {
    // Two tiles per side with a cell of 64 at every size: v = 9 gives 17 samples over 1024 units.
    const TerrainGrid grid = terrain_test::makeGrid(2 * (v - 1) + 1, v, 64.0f * static_cast<float>(2 * (v - 1)));
    terrain_test::buildField(grid, roughHeight);
    Random random(static_cast<uint32_t>(v));
    for (int frame = 0; frame < 60; ++frame) {
      terrain_test::setThreshold(random.uniform(0.2f, 8.0f));
      setCamera(random.uniform(-300, 2500), random.uniform(-300, 2500), random.uniform(-100, 900));
      WorkBuffer work;
      TerrainOutput out = work.output();
      for (TerrainTile& tile : gTerrain.tiles) {
        classifyTerrainTile(&tile);
        // All tiles append to the same output, so this marks where the current tile's triangles
        // begin.
        const int32_t before = out.triangleCount;
        ASSERT_TRUE(emitTerrainTileStrip(&tile, &out));
        const Emitted e = emitted(out, before, out.triangleCount);
        EXPECT_EQ(e.clockwise, 0) << "tile vertices " << v << " frame " << frame;
        EXPECT_EQ(e.degenerate, 0);
        EXPECT_EQ(e.triangles, expectedLeaves(tile)) << "tile vertices " << v << " frame " << frame;
        // Output vertices carry the tile's texture coordinates.
        for (int32_t i = tile.firstOutput; i < out.vertexCount; ++i) {
          const qv_Dot& d = out.vertices()[i];
          const float u = (d.x - tile.boxMin[0]) / (tile.boxMax[0] - tile.boxMin[0]);
          // The texture's v runs against y: 1 at the tile's lower y edge and 0 at the upper one.
          const float w = 1.0f - (d.y - tile.boxMin[1]) / (tile.boxMax[1] - tile.boxMin[1]);
          EXPECT_NEAR(d.u, u, 1e-6f);
          EXPECT_NEAR(d.v, w, 1e-6f);
        }
        // The triangles' header words say the same in 256ths of the texture, reference dot by reference
        // dot (the software renderer maps the texture from them, OpenGL from the dots).
        for (int32_t t = before; t < out.triangleCount; ++t) {
          const qv_Prim* p = out.prims() + t * kTerrainTriangleWords;
          for (int i = 0; i < 3; ++i) {
            const qv_Dot& d = out.vertices()[p[9 + i]];
            // The product is truncated, not rounded: u = 0.75 gives 192, and the far edge at u = 1
            // gives 256.
            EXPECT_EQ(p[3 + i], static_cast<int32_t>(d.u * 256.0f));
            EXPECT_EQ(p[6 + i], static_cast<int32_t>(d.v * 256.0f));
          }
        }
      }
      if (HasFailure()) return;
    }
  }
}

// ---- Incremental classification --------------------------------------------------------------------

struct DetailState {
  // The flags follow the order of gTerrain.cellStore and the positions that of gTerrain.tiles, so
  // a saved state fits only the field it was taken from.
  std::vector<uint8_t> flags;
  std::vector<std::pair<int32_t, int32_t>> positions;
};

DetailState saveDetail() {
  DetailState s;
  for (const TerrainCell& c : gTerrain.cellStore) s.flags.push_back(c.flags);
  for (const TerrainTile& t : gTerrain.tiles) s.positions.push_back({t.firstUndecided, t.firstSurelyDrawn});
  return s;
}

void restoreDetail(const DetailState& s) {
  for (size_t i = 0; i < s.flags.size(); ++i) gTerrain.cellStore[i].flags = s.flags[i];
  for (size_t i = 0; i < s.positions.size(); ++i) {
    gTerrain.tiles[i].firstUndecided = s.positions[i].first;
    gTerrain.tiles[i].firstSurelyDrawn = s.positions[i].second;
  }
}

TEST(TerrainLod, AnIncrementalUpdateEqualsAClassificationFromScratch) {
  const TerrainGrid grid = terrain_test::makeGrid(65, 17, 4096.0f, 32, 200);
  terrain_test::buildField(grid, roughHeight);
  terrain_test::setThreshold(1.5f);
  Random random(21);
  // These values never reach the classifier: frame 0 is a multiple of 17, so it draws a new
  // position at once.
  float x = 2000, y = 2000, z = 300;
  for (int frame = 0; frame < 120; ++frame) {
    // A wandering camera with some jumps, so bands move both ways by small and large steps.
    if (frame % 17 == 0) {
      x = random.uniform(-1000, 5000), y = random.uniform(-1000, 5000), z = random.uniform(-200, 2000);
    } else {
      x += random.uniform(-150, 150), y += random.uniform(-150, 150), z += random.uniform(-60, 60);
    }
    setCamera(x, y, z);
    for (TerrainTile& tile : gTerrain.tiles) classifyTerrainTile(&tile);
    const DetailState incremental = saveDetail();
    // Camera and threshold stay as they were, so the second run answers the same question without
    // the earlier frames' state.
    resetTerrainDetail();
    for (TerrainTile& tile : gTerrain.tiles) classifyTerrainTile(&tile);
    const DetailState scratch = saveDetail();
    // Has to stop the test on a mismatch, because the loop below reads both arrays with one index.
    ASSERT_EQ(incremental.flags.size(), scratch.flags.size());
    size_t differences = 0;
    // Counting gives one message per frame instead of one for each differing cell.
    for (size_t i = 0; i < scratch.flags.size(); ++i) differences += incremental.flags[i] != scratch.flags[i];
    EXPECT_EQ(differences, 0u) << "frame " << frame;
    EXPECT_EQ(incremental.positions, scratch.positions);
    // The next frame continues from the state reached step by step, not from the one built from
    // scratch.
    restoreDetail(incremental);
    if (HasFailure()) return;
  }
}

// ---- Seams and the budget -----------------------------------------------------------------------------

// The output vertices of a tile's strip that lie on one of its borders: position along the border and
// height, one per place.
std::map<float, float> borderPolyline(const TerrainOutput& out, const TerrainTile& tile, int side) {
  std::map<float, float> line;
  // endOutput is the index of the tile's last vertex, so it is included here, unlike vertexCount,
  // which is one past the end.
  for (int32_t i = tile.firstOutput; i <= tile.endOutput; ++i) {
    const qv_Dot& d = out.vertices()[i];
    const bool onIt = side == kNeighbourLeft ? d.x == tile.boxMin[0]
                      : side == kNeighbourRight ? d.x == tile.boxMax[0]
                      : side == kNeighbourDown ? d.y == tile.boxMin[1]
                                               : d.y == tile.boxMax[1];
    if (!onIt) continue;
    const float along = (side == kNeighbourLeft || side == kNeighbourRight) ? d.y : d.x;
    auto found = line.find(along);
    if (found != line.end()) {
      // Without this check the map would quietly keep the last height, and a tear inside a single
      // tile would go unnoticed.
      EXPECT_EQ(found->second, d.z) << "one place written at two heights";
    }
    line[along] = d.z;
  }
  return line;
}

// Height of the polyline at a position, linear between its points: from (0, 10) to (64, 30),
// position 16 gives 15. Outside the line, or for an empty one, the result is NAN, which fails any
// EXPECT_NEAR, so a border that is too short is caught as well.
float evaluate(const std::map<float, float>& line, float at) {
  auto upper = line.lower_bound(at);
  if (upper == line.end()) return NAN;
  // An exact hit has to be answered before the test for the first point, which has no predecessor
  // to interpolate from.
  if (upper->first == at) return upper->second;
  if (upper == line.begin()) return NAN;
  auto lower = std::prev(upper);
  return lower->second + (upper->second - lower->second) * (at - lower->first) / (upper->first - lower->first);
}

TEST(TerrainLod, NeighbouringTilesOfDifferentDetailLeaveNoCrack) {
  const TerrainGrid grid = terrain_test::makeGrid(65, 17, 4096.0f);
  terrain_test::buildField(grid, roughHeight);
  terrain_test::setThreshold(1.0f);
  Random random(8);
  int seamsWithDifferentDetail = 0;
  for (int frame = 0; frame < 30; ++frame) {
    setCamera(random.uniform(0, 4096), random.uniform(0, 4096), random.uniform(100, 900));
    listAllTiles();
    WorkBuffer work;
    TerrainOutput out = work.output();
    ASSERT_TRUE(meshTerrainTiles(&out));
    for (TerrainTile& tile : gTerrain.tiles) {
      // Right and up are enough: a tile's left and down seams are the right and up seams of its
      // neighbours, so each seam is checked once.
      for (int side : {kNeighbourRight, kNeighbourUp}) {
        const TerrainTile* other = tile.neighbours[side];
        if (other == nullptr) continue;
        const int opposite = side == kNeighbourRight ? kNeighbourLeft : kNeighbourDown;
        const std::map<float, float> mine = borderPolyline(out, tile, side);
        const std::map<float, float> theirs = borderPolyline(out, *other, opposite);
        // Different point counts prove that the two tiles refined the seam differently. Equal
        // counts may still hide a difference, so this is a lower bound.
        if (mine.size() != theirs.size()) ++seamsWithDifferentDetail;
        // Both directions are needed. A point that only one side has must lie on the other side's
        // straight segment, and a single pass would miss the extra points of the other tile.
        for (const auto& [at, z] : mine) EXPECT_NEAR(evaluate(theirs, at), z, 1e-3f) << "frame " << frame;
        for (const auto& [at, z] : theirs) EXPECT_NEAR(evaluate(mine, at), z, 1e-3f) << "frame " << frame;
      }
    }
    if (HasFailure()) return;
  }
  // The 4 x 4 tiles have 24 inner seams, 720 over 30 frames. This keeps the test from passing
  // merely because neighbours had the same detail.
  EXPECT_GT(seamsWithDifferentDetail, 20);
}

TEST(TerrainLod, AFrameThatWouldRunPastTheWorkBufferStopsWithNothingWrittenBeyond) {
  // 64 tiles fully refined would need 64 x 512 triangles.
  const TerrainGrid grid = terrain_test::makeGrid(129, 17, 8192.0f);
  terrain_test::buildField(grid, roughHeight);
  // At this threshold nearly every vertex is wanted. Full refinement would take 32768 triangles of
  // 16 four-byte words, 2097152 bytes, against 1440220 for the primitives.
  terrain_test::setThreshold(0.01f);
  setCamera(4096.0f, 4096.0f, 500.0f);
  listAllTiles();
  WorkBuffer work;
  TerrainOutput out = work.output();
  EXPECT_FALSE(meshTerrainTiles(&out));
  EXPECT_TRUE(out.overflow);
  EXPECT_TRUE(work.guardIntact());
  // The counts must stay below the limits on a failed frame too. The cast to 64 bits keeps the
  // product from overflowing before it is compared.
  EXPECT_LT(static_cast<int64_t>(out.vertexCount) * kTerrainVertexBytes, TerrainWorkLayout::vertexLimit);
  EXPECT_LT(TerrainWorkLayout::primStart + static_cast<int64_t>(out.primWords) * 4, TerrainWorkLayout::primLimit);
}

// The regions follow one another with gaps of 300 bytes: 400060 + 300 = 400360, then 400360 +
// 1440220 + 300 = 1840880. The planes come last, and 1840880 + 200040 = 2040920 is the total, with
// no gap behind them.
TEST(TerrainLod, WorkBufferLayout) {
  EXPECT_EQ(TerrainWorkLayout::vertexBytes, 400060);
  EXPECT_EQ(TerrainWorkLayout::primStart, 400360);
  EXPECT_EQ(TerrainWorkLayout::primBytes, 1440220);
  EXPECT_EQ(TerrainWorkLayout::planeStart, 1840880);
  EXPECT_EQ(TerrainWorkLayout::planeBytes, 200040);
  EXPECT_EQ(TerrainWorkLayout::total, 2040920);
  // The plane region has to hold one plane for each triangle of the budget and two more, so a
  // change to the budget or to the size of qv_PolyPlane can break this.
  EXPECT_GE(TerrainWorkLayout::planeBytes, (kTerrainTriangleBudget + 2) * static_cast<int32_t>(sizeof(qv_PolyPlane)));
}

}  // namespace
