// The level's collision grid: the static scenery meshes (already in world coordinates), each with its
// own box tree, entered into the cells of a cellsX x cellsY grid over the world that their boxes
// cover. A query gathers the roots of every mesh in the cells a box covers, each once. Grid meshes
// are never in gCollisionObjects; their trees draw on the same triangle list buffers, so the grid is
// destroyed before the trees are removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/world/collision_tree.h"

struct qv_Instance;
struct qv_Shape;

class CollisionGrid {
 public:
  // Every cell list starts with -1; no meshes.
  CollisionGrid(float sizeX, float sizeY, int32_t cellsX, int32_t cellsY, int32_t depth);
  ~CollisionGrid();
  CollisionGrid(const CollisionGrid&) = delete;
  CollisionGrid& operator=(const CollisionGrid&) = delete;

  // Builds the instance's shape as a world-space mesh (buildGridCollisionMesh with `box`, engine
  // order), gives it class | CO_LAYER_B, builds its tree alone and enters it into the cells its box
  // covers. False, and nothing added, when the mesh cannot be built.
  bool addMesh(qv_Instance* instance, qv_Shape* shape, const float box[6], uint32_t classFlags);
  // Writes the index into the first free entry of the cell; a full cell drops it silently.
  void addToCell(int32_t index, int32_t x, int32_t y);
  // The roots (linked through nextRoot) of every mesh in the cells the node-order box covers, each
  // once; none when nothing is found. A box whose cells lie wholly below the first cell finds
  // nothing; one reaching below it is clamped to it, one beyond the last cell likewise.
  CollisionBoxNode* queryBox(int32_t unused, const float box[6]);
  // Adds the meshes of one cell not gathered yet to the result list.
  void gatherCell(int32_t x, int32_t y);
  // Frees every mesh with its tree, and the cells.
  void destroy();

  int32_t meshCount() const { return meshCount_; }
  CollisionObject* mesh(int32_t i) const { return meshes_[static_cast<size_t>(i)]; }
  CollisionBoxNode* root(int32_t i) const { return roots_[static_cast<size_t>(i)]; }
  int32_t cellsX() const { return cellsX_; }
  int32_t cellsY() const { return cellsY_; }
  int32_t depth() const { return depth_; }
  // The cell's list of depth entries (-1 ends it when not full).
  const int32_t* cell(int32_t x, int32_t y) const;

 private:
  int32_t* cellAt(int32_t x, int32_t y);
  float cellWidth() const;
  float cellDepth() const;

  std::vector<int32_t> cells_;  // cellsX x cellsY lists of depth entries, x major
  int32_t meshCount_ = 0;
  int32_t depth_ = 0;
  std::vector<uint8_t> gathered_;
  std::vector<CollisionObject*> meshes_;
  std::vector<CollisionBoxNode*> roots_;
  CollisionBoxNode* result_ = nullptr;
  float sizeX_ = 0.0f;
  float sizeY_ = 0.0f;
  int32_t cellsX_ = 0;
  int32_t cellsY_ = 0;
};

// The level's grid (made by the level resource set-up, destroyed by the race teardown).
extern CollisionGrid* gCollisionGrid;
// Meshes gathered by the last CollisionGrid::queryBox.
extern int32_t gGatheredMeshCount;

// A world-space mesh for the grid: as coBuildMeshFromSource, but only primitives of type 0x5303 and
// 0x740C, a dot array required, every corner moved into the world by the instance's position, the
// bounds copied from `box` (engine order) with each axis narrower than 5 widened by 5 on both sides,
// and the class as its build kind. None when anything is missing or wrong.
CollisionObject* buildGridCollisionMesh(qv_Instance* instance, const qv_Dot* dots, const int32_t* prims,
                                        uint32_t classFlags, const float box[6]);
CollisionObject* buildGridCollisionMeshFromSource(qv_Instance* instance, const MeshSource& source,
                                                  uint32_t classFlags, const float box[6]);
// The engine-order bounds of the shape's dots up to the end marker (an empty box without dots).
void computeMeshBounds(int32_t unused, const qv_Shape* shape, float out[6]);
