/*
 * Sorts static meshes into a flat grid of fixed-length index lists, so that a box query looks only
 * at nearby cells. addMesh builds a mesh and its own tree, stores both under one index and writes
 * that index into the cells under the mesh's bounds. queryBox turns a box into a cell range, and
 * gatherCell links the roots found there into one list through their nextRoot fields. That list
 * lives in the trees themselves, so the next query on the grid rewrites it. The grid owns its
 * meshes and trees until destroy.
 */
#include "game/world/collision_grid.h"

#include <cmath>
#include <cstring>

#include "engine/scene/instance.h"
#include "engine/scene/shape.h"

CollisionGrid* gCollisionGrid = nullptr;
int32_t gGatheredMeshCount = 0;

namespace {

// trunc(value), the float first kept within [low, high] so that the conversion is defined.
int32_t clampedTrunc(float value, float low, float high) {
  // NaN fails both comparisons below, so it is sent to the low end first. Truncation goes towards
  // zero: with cells of 100, a coordinate of -50 gives -0.5 and still lands in cell 0.
  if (std::isnan(value)) return static_cast<int32_t>(low);
  if (value < low) value = low;
  if (value > high) value = high;
  return static_cast<int32_t>(std::trunc(value));
}

}  // namespace

CollisionGrid::CollisionGrid(float sizeX, float sizeY, int32_t cellsX, int32_t cellsY, int32_t depth)
    : depth_(depth > 0 ? depth : 0),
      sizeX_(sizeX),
      sizeY_(sizeY),
      cellsX_(cellsX > 0 ? cellsX : 0),
      cellsY_(cellsY > 0 ? cellsY : 0) {
  // The product is taken in size_t, so large dimensions don't overflow 32-bit arithmetic.
  cells_.assign(static_cast<size_t>(cellsX_) * static_cast<size_t>(cellsY_) * static_cast<size_t>(depth_), -1);
}

CollisionGrid::~CollisionGrid() { destroy(); }

// Does no range check; x and y must be inside the grid. With cellsY 4 and depth 8, cell (2,3)
// starts at entry (2 * 4 + 3) * 8 = 88.
int32_t* CollisionGrid::cellAt(int32_t x, int32_t y) {
  return cells_.data() + (static_cast<size_t>(x) * static_cast<size_t>(cellsY_) + static_cast<size_t>(y)) *
                             static_cast<size_t>(depth_);
}

const int32_t* CollisionGrid::cell(int32_t x, int32_t y) const {
  return const_cast<CollisionGrid*>(this)->cellAt(x, y);
}

// Whole units; a world narrower than its cell count has cells of 1.
float CollisionGrid::cellWidth() const {
  // Dropping the fraction can leave a strip uncovered at the far edge: 1000 over 3 cells gives
  // cells of 333, which end at 999.
  const float w = cellsX_ > 0 ? std::trunc(sizeX_ / static_cast<float>(cellsX_)) : 1.0f;
  return w >= 1.0f ? w : 1.0f;
}

// The cell's extent along y; it has nothing to do with depth_, the length of a cell's list.
float CollisionGrid::cellDepth() const {
  const float d = cellsY_ > 0 ? std::trunc(sizeY_ / static_cast<float>(cellsY_)) : 1.0f;
  return d >= 1.0f ? d : 1.0f;
}

bool CollisionGrid::addMesh(qv_Instance* instance, qv_Shape* shape, const float box[6], uint32_t classFlags) {
  if (shape == nullptr || box == nullptr) return false;
  CollisionObject* mesh = buildGridCollisionMeshFromSource(instance, shapeMeshSource(shape), classFlags, box);
  if (mesh == nullptr) return false;
  mesh->shape = shape;
  mesh->classFlags = classFlags | CO_LAYER_B;
  const int32_t index = meshCount_;
  // The mesh's tree is built as if it were the only object.
  CollisionObject* const objects = gCollisionObjects;
  CollisionBoxNode* const roots = gCollisionRoots;
  // The tree builder works on the global object and root lists, so both are swapped for the build
  // and put back straight after. Without the restore the level's own lists would be lost.
  gCollisionObjects = mesh;
  gCollisionRoots = nullptr;
  coBuildRecursiveBoundingBoxes();
  CollisionBoxNode* root = gCollisionRoots;
  gCollisionObjects = objects;
  gCollisionRoots = roots;
  // The three vectors grow together, so one index serves all of them. A null root is stored too,
  // to keep them aligned; gatherCell and destroy skip it.
  meshes_.push_back(mesh);
  roots_.push_back(root);
  gathered_.push_back(0);
  if (cellsX_ > 0 && cellsY_ > 0 && depth_ > 0) {
    const float width = cellWidth(), depth = cellDepth();
    const float hiX = static_cast<float>(cellsX_ - 1), hiY = static_cast<float>(cellsY_ - 1);
    constexpr float kFar = 1.0e9f;
    // The low end is not held to the last cell, nor the high end to the first, so a mesh outside
    // the grid gets an empty range. With 10 cells of 100, bounds 1200 to 1300 give 12 to 9, and
    // -300 to -150 give 0 to -1. Such a mesh is still stored and freed with the rest, but no query
    // finds it.
    const int32_t x0 = clampedTrunc(engineBoxMin(mesh->engineBounds, 0) / width, 0.0f, kFar);
    const int32_t x1 = clampedTrunc(engineBoxMax(mesh->engineBounds, 0) / width, -1.0f, hiX);
    const int32_t y0 = clampedTrunc(engineBoxMin(mesh->engineBounds, 1) / depth, 0.0f, kFar);
    const int32_t y1 = clampedTrunc(engineBoxMax(mesh->engineBounds, 1) / depth, -1.0f, hiY);
    for (int32_t x = x0; x <= x1; ++x) {
      for (int32_t y = y0; y <= y1; ++y) addToCell(index, x, y);
    }
  }
  ++meshCount_;
  return true;
}

void CollisionGrid::addToCell(int32_t index, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= cellsX_ || y >= cellsY_) return;
  int32_t* list = cellAt(x, y);
  for (int32_t k = 0; k < depth_; ++k) {
    if (list[k] != -1) continue;
    list[k] = index;
    // Keeps the list ended after its newest entry. With depth 3, a list of 4, 7, -1 takes 9 and
    // then has no end marker, so readers must also stop at depth_.
    if (k + 1 < depth_) list[k + 1] = -1;
    return;
  }
}

void CollisionGrid::gatherCell(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= cellsX_ || y >= cellsY_) return;
  const int32_t* list = cellAt(x, y);
  for (int32_t k = 0; k < depth_ && list[k] != -1; ++k) {
    const int32_t index = list[k];
    // A mesh spans several cells but may be linked only once; linking a root again would overwrite
    // its nextRoot and could close the list into a loop.
    if (index < 0 || index >= meshCount_ || gathered_[static_cast<size_t>(index)]) continue;
    CollisionBoxNode* root = roots_[static_cast<size_t>(index)];
    gathered_[static_cast<size_t>(index)] = 1;
    if (root == nullptr) continue;
    root->nextRoot = result_;
    result_ = root;
    ++gGatheredMeshCount;
  }
}

CollisionBoxNode* CollisionGrid::queryBox(int32_t /*unused*/, const float box[6]) {
  gGatheredMeshCount = 0;
  if (cellsX_ <= 0 || cellsY_ <= 0 || depth_ <= 0) return nullptr;
  const float width = cellWidth(), depth = cellDepth();
  const float hiX = static_cast<float>(cellsX_ - 1), hiY = static_cast<float>(cellsY_ - 1);
  // Takes the box in node order, unlike addMesh, which takes engine order.
  int32_t x0 = clampedTrunc(nodeBoxMin(box, 0) / width, -1.0f, hiX);
  const int32_t x1 = clampedTrunc(nodeBoxMax(box, 0) / width, -1.0f, hiX);
  int32_t y0 = clampedTrunc(nodeBoxMin(box, 1) / depth, -1.0f, hiY);
  const int32_t y1 = clampedTrunc(nodeBoxMax(box, 1) / depth, -1.0f, hiY);
  // Wholly below the first cell: nothing. Reaching below it: from the first cell on.
  if (x1 < 0 || y1 < 0) return nullptr;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  // Both must be reset before gathering, or meshes found by the previous query would be skipped
  // and its list carried over.
  std::fill(gathered_.begin(), gathered_.end(), 0);
  result_ = nullptr;
  for (int32_t x = x0; x <= x1; ++x) {
    for (int32_t y = y0; y <= y1; ++y) gatherCell(x, y);
  }
  return result_;
}

void CollisionGrid::destroy() {
  for (size_t i = 0; i < meshes_.size(); ++i) {
    if (roots_[i] != nullptr) {
      coFreeBoxTree(roots_[i]);
      // The root node is deleted separately, after coFreeBoxTree has been given the tree.
      delete roots_[i];
    }
    coFreeObject(meshes_[i]);
  }
  meshes_.clear();
  roots_.clear();
  gathered_.clear();
  cells_.clear();
  result_ = nullptr;
  meshCount_ = 0;
  // Zero dimensions make later queries return null before they touch the emptied cells.
  cellsX_ = cellsY_ = depth_ = 0;
}

CollisionObject* buildGridCollisionMeshFromSource(qv_Instance* instance, const MeshSource& source,
                                                  uint32_t classFlags, const float box[6]) {
  if (instance == nullptr || box == nullptr) return nullptr;
  MeshBuildRules rules;
  rules.gridTypesOnly = true;
  rules.place = &instance->pos;
  CollisionObject* mesh = coBuildMeshWithRules(instance->shape, source, static_cast<int32_t>(classFlags), rules);
  if (mesh == nullptr) return nullptr;
  std::memcpy(mesh->engineBounds, box, sizeof mesh->engineBounds);
  for (int axis = 0; axis < 3; ++axis) {
    // Gives flat meshes some thickness: 10 to 12 becomes 5 to 17, while a width of exactly 5
    // stays. addMesh picks cells from these widened bounds.
    if (engineBoxMax(mesh->engineBounds, axis) - engineBoxMin(mesh->engineBounds, axis) < 5.0f) {
      engineBoxMin(mesh->engineBounds, axis) -= 5.0f;
      engineBoxMax(mesh->engineBounds, axis) += 5.0f;
    }
  }
  return mesh;
}

CollisionObject* buildGridCollisionMesh(qv_Instance* instance, const qv_Dot* dots, const int32_t* prims,
                                        uint32_t classFlags, const float box[6]) {
  if (instance == nullptr || instance->shape == nullptr) return nullptr;
  // Starts from the shape's own source, then replaces only the dots and primitives with the
  // caller's.
  MeshSource source = shapeMeshSource(instance->shape);
  source.dots = dots;
  source.prims = prims;
  return buildGridCollisionMeshFromSource(instance, source, classFlags, box);
}

void computeMeshBounds(int32_t /*unused*/, const qv_Shape* shape, float out[6]) {
  out[kBoxXMin] = out[kBoxYMin] = out[kBoxZMin] = kEmptyBoxMin;
  out[kBoxXMax] = out[kBoxYMax] = out[kBoxZMax] = kEmptyBoxMax;
  if (shape == nullptr || shape->dots == nullptr) return;
  // The limit is inclusive, so without an earlier end marker the entry at dotCount is read as
  // well.
  for (int32_t i = 0; i <= shape->dotCount && shape->dots[i].x != kDotEndMarkerX; ++i) {
    const float p[3] = {shape->dots[i].x, shape->dots[i].y, shape->dots[i].z};
    for (int axis = 0; axis < 3; ++axis) {
      // Two separate tests rather than an else, since the first dot has to set both ends of the
      // empty box.
      if (p[axis] < engineBoxMin(out, axis)) engineBoxMin(out, axis) = p[axis];
      if (p[axis] > engineBoxMax(out, axis)) engineBoxMax(out, axis) = p[axis];
    }
  }
}
