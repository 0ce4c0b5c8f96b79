// The loader of the animation text format: the loader state, the parser's actions and the entries.
#include "engine/scene/lmanim_loader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/base/file_io.h"
#include "engine/base/game_hooks.h"
#include "engine/data/material_table.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/scene/anim_log.h"
#include "engine/scene/lmanim_actions.h"
#include "engine/scene/shape.h"
#include "platform/paths.h"

namespace {

constexpr float kDegreesToRadians = 0.01745328f;
constexpr float kFullTurn = 6.28318f;
// Type, vertex count, material, three U, three V, three vertices and the list end: 13 words.
constexpr int32_t kTexTriLength = 13;

// The parser's actions take no context argument, so this one record carries everything from one
// action to the next. It allows a single parse at a time.
struct LoaderState {
  anim_Database* database = nullptr;
  bool ownsDatabase = false;  // made by this parse (freed on a semantic error)
  int32_t currentSkeleton = -1;
  // Borrowed from the database, which gets the model in modelHead before the vertices and
  // primitives are read.
  anim_Model* currentModel = nullptr;
  // First entry of the current pose's array, which belongs to the skeleton once poseHead has
  // stored it.
  anim_PoseBone* currentPose = nullptr;
  int32_t currentPoseBoneCapacity = 0;
  // Maps the numbers used in the file to the engine's table ids; -1 marks a number not defined so
  // far in this parse.
  int32_t materialMap[anim_kFileMapEntries];
  int32_t textureMap[anim_kFileMapEntries];
  // Already an engine id taken from the map, not a file number. The same holds for the texture
  // below.
  int32_t defaultMaterial = 0;
  int32_t defaultTexture = 0;
  int32_t defaultBone = -1;
  // Shared by the vertex, UV, normal, primitive and pose lists, each of which restarts it at 0.
  // For primitives it counts words, not items, so two lists can't be filled at the same time.
  int32_t counter = 0;
  int32_t capacity = 0;
  std::unique_ptr<float[]> uvTable;      // 2 floats an item
  int32_t uvCount = 0;
  std::unique_ptr<float[]> normalTable;  // 3 floats an item
  int32_t normalCapacity = 0;
  // Indexed by vertex number and holding a normal's number; filled by normalTexTriangle and used
  // up in primitivesEnd.
  std::unique_ptr<int16_t[]> vertexToNormal;
  int32_t vertexToNormalCount = 0;
  // Primitive words collect here until primitivesEnd copies them into a stream of exact length.
  std::unique_ptr<int32_t[]> primArea;
  int32_t primCapacity = 0;
  float scale = 1.0f;
  anim_LoaderCounts counts{0, 0};
};

LoaderState gLoader;

void clearModelTables() {
  gLoader.uvTable.reset();
  gLoader.uvCount = 0;
  gLoader.normalTable.reset();
  gLoader.normalCapacity = 0;
  gLoader.vertexToNormal.reset();
  gLoader.vertexToNormalCount = 0;
  gLoader.primArea.reset();
  gLoader.primCapacity = 0;
}

// Everything but the current database, at the start of a parse.
void resetLoader() {
  // The counts and the ownership flag also stay as they are. runParser clears the counts itself,
  // and loadError can call this without losing them.
  gLoader.currentSkeleton = -1;
  gLoader.currentModel = nullptr;
  gLoader.currentPose = nullptr;
  gLoader.currentPoseBoneCapacity = 0;
  for (int32_t i = 0; i < anim_kFileMapEntries; ++i) {
    gLoader.materialMap[i] = -1;
    gLoader.textureMap[i] = -1;
  }
  gLoader.defaultMaterial = 0;
  gLoader.defaultTexture = 0;
  gLoader.defaultBone = -1;
  gLoader.counter = 0;
  gLoader.capacity = 0;
  clearModelTables();
  gLoader.scale = 1.0f;
}

// The semantic-error exit: the database being built is freed (the game's exit frees only what the
// game already held), then the game's parse-error exit takes over. Does not return.
[[noreturn]] void loadError(const char* message) {
  // The message is copied before anything is released, so the text does not depend on what is
  // freed below.
  std::string text = message;
  // A database given through anim_SetCurrentDatabase is only let go of, since it still belongs to
  // the caller.
  if (gLoader.ownsDatabase) anim_DatabaseFree(gLoader.database);
  // Cleared before the exit so that a later parse does not start with a pointer to freed memory.
  gLoader.database = nullptr;
  gLoader.ownsDatabase = false;
  resetLoader();
  RiderAnimParseError(text.c_str());
}

anim_Skeleton* currentSkeleton() { return anim_DatabaseGetSkeleton(gLoader.database, gLoader.currentSkeleton); }

bool isFileNumber(int32_t number) { return number >= 0 && number < anim_kFileMapEntries; }

uint8_t colourByte(float value) {
  const float scaled = value * 255.0f;
  // Written as a negated test because a comparison with NaN is false; a plain "scaled <= 0" would
  // let NaN through to the cast.
  if (!(scaled > 0.0f)) return 0;  // NaN and below 0
  if (scaled >= 255.0f) return 255;
  // The cast truncates: 0.5 gives 127.5 and is stored as 127.
  return static_cast<uint8_t>(scaled);
}

// A texture file must stay under the game root: no native absolute path, no drive or network name,
// no ".." component.
bool isGameRelativePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return false;
  if (path.size() >= 2 && path[1] == ':') return false;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return false;
  size_t start = 0;
  // Both slash kinds split the path on any platform. "a/../b" is refused at its second component,
  // while "a..b" passes because only a whole component equal to ".." counts.
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// fmod keeps the sign and drops whole turns: 450 degrees becomes about 1.571 radians and -450
// about -1.571.
float poseAngle(float degrees) { return std::fmod(degrees * kDegreesToRadians, kFullTurn); }

int32_t* primSlot(int32_t length) {
  // The area keeps room for the whole primitive and the final -2.
  if (gLoader.primArea == nullptr || gLoader.counter + length > gLoader.primCapacity - 1) {
    loadError("anim_LoadTexTriPrim error, Primitive buffer out");
  }
  int32_t* slot = &gLoader.primArea[gLoader.counter];
  // The space is claimed here, so a caller must fill the whole length it asked for.
  gLoader.counter += length;
  return slot;
}

int32_t textureU(int32_t i) {
  if (i < 0 || i >= gLoader.uvCount) loadError("anim_LoadGetU error, UVCoord out of range");
  // Texture coordinates become 256ths of the picture: 0.5 gives 128. Values outside 0 to 1 are not
  // clamped.
  return static_cast<int32_t>(gLoader.uvTable[static_cast<size_t>(i) * 2] * 256.0f);
}

int32_t textureV(int32_t i) {
  if (i < 0 || i >= gLoader.uvCount) loadError("anim_LoadGetV error, UVCoord out of range");
  // V runs the other way in the output, so 0.25 gives 256 - 64 = 192 and 0 gives 256.
  return static_cast<int32_t>(256.0f - gLoader.uvTable[static_cast<size_t>(i) * 2 + 1] * 256.0f);
}

void checkTriangleVertices(const int32_t vertices[3], const char* message) {
  const int32_t count = anim_ModelVertexCount(gLoader.currentModel);
  for (int k = 0; k < 3; ++k) {
    if (vertices[k] < 0 || vertices[k] >= count) loadError(message);
  }
}

// Writes the header words 3 to 8 (U of i, j, k, then V of i, j, k).
void writeTexCoords(int32_t* words, const int32_t uvs[3]) {
  // The U values are stored together and then the V values, rather than as pairs, so two loops are
  // needed.
  for (int k = 0; k < 3; ++k) words[3 + k] = textureU(uvs[k]);
  for (int k = 0; k < 3; ++k) words[6 + k] = textureV(uvs[k]);
}

// Depth-first dump of a tree (a node, its children, then its next sibling) without recursion.
template <typename Node>
void dumpTree(const Node* root, const char* kind, const char* (*nameOf)(const Node*)) {
  struct Frame {
    const Node* node;
    int stage;  // 0 name and child, 1 sibling
  };
  // An explicit stack replaces recursion, so a deep tree from a file uses heap and not call stack.
  std::vector<Frame> frames;
  if (root != nullptr) frames.push_back({root, 0});
  while (!frames.empty()) {
    // This reference dies when push_back moves the vector's storage. That is why the node is
    // copied out and the stage is advanced before anything is pushed.
    Frame& frame = frames.back();
    const Node* node = frame.node;
    if (frame.stage == 0) {
      frame.stage = 1;
      anim_Log("%s %d, skeletonBoneName: \"%s\"\n", kind, node->index, nameOf(node));
      if (node->firstChild != nullptr) {
        anim_Log("%s %d, traversing child:\n", kind, node->index);
        frames.push_back({node->firstChild, 0});
      } else {
        anim_Log("%s %d, has no child:\n", kind, node->index);
      }
      continue;
    }
    // The node leaves the stack before its sibling enters, so a long row of siblings does not make
    // the stack grow.
    frames.pop_back();
    if (node->nextSibling != nullptr) {
      anim_Log("%s %d, traversing Sibbling:\n", kind, node->index);
      frames.push_back({node->nextSibling, 0});
    } else {
      anim_Log("%s %d, has no sibbling:\n", kind, node->index);
    }
  }
}

const char* boneName(const anim_SkeletonBone* bone) { return bone->name; }
const char* poseBoneName(const anim_PoseBone* bone) {
  // An entry not yet tied to a skeleton bone is logged with an empty name.
  return bone->skeletonBone != nullptr ? bone->skeletonBone->name : "";
}

// Runs the parser over the text into the current database. True when the grammar matched.
bool runParser(const char* text, size_t length) {
  // The caller must have set gLoader.database already, because the reset leaves it alone and the
  // actions write into it. A semantic error leaves through loadError and does not come back here.
  resetLoader();
  gLoader.counts = anim_LoaderCounts{0, 0};
  // A null text is parsed as an empty one, whatever length was passed with it.
  lmanim::Scanner scanner(std::string_view(text != nullptr ? text : "", text != nullptr ? length : 0));
  const bool parsed = lmanim::parse(scanner, &gLoader.counts.syntaxErrors);
  gLoader.counts.illegalTokens = scanner.illegalCount();
  // Releases the tables on success and on a syntax error alike; a model cut off halfway would
  // otherwise leave them allocated.
  clearModelTables();
  return parsed;
}

}  // namespace

// ---- Actions ------------------------------------------------------------------------------------------

namespace lmanim::action {

// Takes effect for bones, vertices and root pose positions read after it. Values already stored
// are not rescaled, so the setting has to come first in the text.
void settingsScale(float scale) { gLoader.scale = scale; }

void texture(int32_t number, const std::string& name, const std::string& file) {
  if (!isFileNumber(number)) loadError("anim_LoadTexture error, Texture number out of range");
  const int16_t slot = qv_GetNewTexture();
  if (slot < 0) loadError("qv_NewTexture Error");
  // From here on, materials and triangles in the file can refer to this number. A number given
  // twice maps to the newer slot.
  gLoader.textureMap[number] = slot;
  if (!isGameRelativePath(file)) loadError("anim_LoadTexture error, Texture file outside the game folder");
  uint8_t* data = nullptr;
  int32_t size = 0;
  if (!qvu_LoadFileData(file.c_str(), &data, &size) || data == nullptr) {
    // Freed by hand because loadError never returns, so nothing after it in this function would
    // run.
    std::free(data);
    loadError("anim_LoadTexture error, qvu_LoadFileData Error");
  }
  uint8_t* bitmap = nullptr;
  uint16_t width = 0, height = 0, rowBytes = 0, depth = 0;
  qvu_PaletteEntry* palette = nullptr;
  int16_t colourCount = 0;
  const bool decoded = qvu_DepackPict(qvu_kPictTypeGuess, data, static_cast<uint32_t>(size), &bitmap, &width,
                                      &height, &rowBytes, &depth, &palette, &colourCount);
  // The packed file is no longer needed whether decoding worked or not, so one free before the
  // check serves both outcomes.
  std::free(data);
  if (!decoded) loadError("DepackPict Error");
  const bool defined = qv_DefineTexture(slot, bitmap, width, height, rowBytes, static_cast<int16_t>(depth), palette,
                                        colourCount, name.c_str(), qv_TexModeNormal);
  // Bitmap and palette are likewise released before the result is tested, so a failed definition
  // does not leak them.
  std::free(bitmap);
  std::free(palette);
  if (!defined) loadError("qv_DefineTexture Error");
}

void material(int32_t number, const std::string& name, const Colour3& ambient, const Colour3& diffuse,
              const Colour3& specular, const Colour3& emission, int32_t texture, float transparency) {
  if (!isFileNumber(number)) loadError("anim_LoadMaterial error, Material number out of range");
  // The texture number is range-checked because it indexes textureMap below, where a number no
  // texture entry has filled yields -1. Textures must therefore precede the materials that use
  // them.
  if (!isFileNumber(texture)) loadError("anim_LoadMaterial error, Texture number out of range");
  const int32_t id = qv_GetNewMaterial();
  if (id < 0) loadError("qv_GetNewMaterial Error");
  gLoader.materialMap[number] = id;
  const auto rgba = [](const Colour3& c, float alpha, uint8_t out[4]) {
    out[0] = colourByte(c.r);
    out[1] = colourByte(c.g);
    out[2] = colourByte(c.b);
    out[3] = colourByte(alpha);
  };
  uint8_t a[4], d[4], s[4], e[4];
  rgba(ambient, 0.0f, a);
  rgba(diffuse, 0.0f, d);
  rgba(specular, 0.0f, s);
  // Transparency travels as the fourth byte of the emission colour; the other three colours carry
  // 0 there.
  rgba(emission, transparency, e);
  anim_Log("Material allocation #%s %d %d %d %d\n", name.c_str(), id, a[0], a[1], a[2]);
  if (!qv_DefineMaterial(id, static_cast<int16_t>(gLoader.textureMap[texture]), e, a, d, s, "")) {
    loadError("qv_DefineMaterial Error");
  }
}

void skeletonsHead(int32_t count) {
  anim_Log("Skeletons #%d\n", count);
  if (count > anim_kMaxTableEntries || !anim_DatabaseAllocSkeletons(gLoader.database, count, true)) {
    loadError("anim_DatabaseAllocSkeletons error, Couldn't allocate skeletons.");
  }
}

void skeletonHead(int32_t number, int32_t boneCount) {
  anim_Log("Skeleton definition #%d\n", number);
  // The table was sized by skeletonsHead, so a number at or above that count has no place to go.
  if (number < 0 || number >= gLoader.database->skeletonCount) {
    loadError("anim_SkeletonCreate error, Skeleton number out of range.");
  }
  anim_Skeleton* skeleton = anim_SkeletonNew();
  if (skeleton == nullptr) loadError("anim_SkeletonCreate error, Can't allocate memory");
  if (!anim_SkeletonAllocBones(skeleton, boneCount, true)) {
    // The new skeleton is not in the database yet, so freeing the database in loadError would not
    // reach it.
    anim_SkeletonFree(skeleton);
    loadError("anim_SkeletonCreate error, Couldn't allocate bones.");
  }
  // A skeleton given twice replaces the first one.
  anim_DatabaseDeleteSkeleton(gLoader.database, number, nullptr);
  // From here the database owns the skeleton, and the bones that follow find it by number through
  // currentSkeleton.
  anim_DatabaseSetSkeleton(gLoader.database, number, skeleton);
  gLoader.currentSkeleton = number;
}

void bone(int32_t number, const std::string& name, int32_t parent, const float position[3], const float rotation[3],
          float interpolate) {
  anim_Log("Bone definition #%d\n", number);
  anim_Skeleton* skeleton = currentSkeleton();
  if (skeleton == nullptr || number < 0 || number >= skeleton->boneCount) {
    loadError("anim_SkeletonBone error, Skeleton doesn't contain that bone.");
  }
  // -1 is accepted as "no parent", which makes the bone a root.
  if (parent < -1 || parent >= skeleton->boneCount) {
    loadError("anim_SkeletonBone error, Bone refers to a nonexisting parent.");
  }
  // A parent numbered at or above the bone is not defined yet: the skeleton ignores the bone.
  const float s = gLoader.scale;
  // The file's scale applies to positions only: with scale 2, position (1, 0, 3) is passed as (2,
  // 0, 6). Angles go from degrees to radians, and the three scale factors are fixed at 1.
  anim_SkeletonDefineBone(skeleton, number, name.c_str(), parent, position[0] * s, position[1] * s,
                          position[2] * s, rotation[0] * kDegreesToRadians, rotation[1] * kDegreesToRadians,
                          rotation[2] * kDegreesToRadians, 1.0f, 1.0f, 1.0f, interpolate);
}

void skeletonEnd() {
  const anim_Skeleton* skeleton = currentSkeleton();
  // An empty skeleton is skipped, as the dump starts from bone 0.
  if (skeleton != nullptr && skeleton->boneCount > 0) anim_DumpSkeletonTree(skeleton);
}

void modelsHead(int32_t count) {
  anim_Log("Models #%d\n", count);
  if (count > anim_kMaxTableEntries || !anim_DatabaseAllocModels(gLoader.database, count, true)) {
    loadError("anim_DatabaseAllocModels error, Couldn't allocate models.");
  }
}

void modelHead(int32_t number, const std::string& name, int32_t skeletonNumber, int32_t vertexCount,
               int32_t primitiveCount) {
  anim_Log("Model #%d\n", number);
  if (number < 0 || number >= gLoader.database->modelCount) {
    loadError("anim_ModelCreate error, Model number out of range.");
  }
  anim_Skeleton* skeleton = anim_DatabaseGetSkeleton(gLoader.database, skeletonNumber);
  if (skeleton == nullptr) loadError("anim_ModelCreate error, Trying to define a model on a nonexisting skeleton.");
  // The sum is made in 64 bits because a large vertex count from the file could overflow 32 bits
  // and slip under the limit.
  if (vertexCount < 0 || static_cast<int64_t>(vertexCount) + skeleton->boneCount > anim_kMaxTableEntries - 2) {
    loadError("anim_ModelCreate error, Bad number of vertices.");
  }
  anim_Model* model = anim_ModelNew();
  if (model == nullptr || !anim_ModelInit(model, name.c_str(), vertexCount, primitiveCount, skeleton)) {
    // Handles both failures: deleting null does nothing, and a model that failed to initialise is
    // not yet owned by the database.
    delete model;
    loadError("anim_ModelCreate error, Can't allocate memory");
  }
  // A model given twice replaces the first; the new one is complete before the old one goes.
  anim_DatabaseDeleteModel(gLoader.database, number, nullptr);
  anim_DatabaseSetModel(gLoader.database, number, model);
  gLoader.currentModel = model;
  anim_Log("After anim_ModelCreate #%d\n", number);
}

void verticesHead() {
  gLoader.counter = 0;
  gLoader.capacity = anim_ModelVertexCount(gLoader.currentModel);
  // A default bone does not carry over from the previous model, whose skeleton may be a different
  // one.
  gLoader.defaultBone = -1;
}

void vertex(float x, float y, float z, int32_t boneNumber) {
  anim_Log("Vertice #%d\n", gLoader.counter);
  anim_Model* model = gLoader.currentModel;
  if (gLoader.counter >= anim_ModelVertexCount(model)) loadError("anim_LoadShapeVertice error, Too many Vertices");
  // The marker is separate from -1, so the file can name -1 outright and get an unbound vertex
  // even while a default bone is set.
  if (boneNumber == kUseDefaultBone) boneNumber = gLoader.defaultBone;
  const anim_Skeleton* skeleton = model->skeleton;
  const float s = gLoader.scale;
  float position[3] = {x * s, y * s, z * s};
  if (boneNumber != -1) {
    const anim_SkeletonBone* bone = anim_SkeletonGetBone(skeleton, boneNumber);
    if (bone == nullptr) loadError("anim_LoadShapeVertice error, Vertice refers to a nonexisting bone");
    // Bound vertices are stored as offsets from their bone. File x = 5 with scale 2 gives 10, and
    // with the bone at x = 4 the table receives 6.
    for (int k = 0; k < 3; ++k) position[k] -= bone->position[k];
  }
  // A vertex without a bone (none named, no default) is kept where it is, bound to nothing.
  anim_VertexTableSet(&model->vertexTable, gLoader.counter, position[0], position[1], position[2],
                      static_cast<int16_t>(boneNumber));
  ++gLoader.counter;
}

void defaultBone(int32_t boneNumber) {
  // -1 is allowed and removes the default, so later vertices that name no bone are left unbound.
  if (boneNumber != -1 && anim_SkeletonGetBone(gLoader.currentModel->skeleton, boneNumber) == nullptr) {
    loadError("anim_LoadShapeVertice error, Vertice refers to a nonexisting bone");
  }
  gLoader.defaultBone = boneNumber;
}

void uvHead(int32_t count) {
  if (count < 0 || count > anim_kMaxTableEntries) loadError("anim_ModelArrayMax error, Bad number of items");
  // Zeroed, with room for one spare item, so a count of 0 still gives a valid non-null table.
  gLoader.uvTable.reset(new (std::nothrow) float[static_cast<size_t>(count) * 2 + 2]());
  if (gLoader.uvTable == nullptr) loadError("anim_ModelArrayMax error, Can't allocate memory");
  // This is the declared count, not the number read. An index below it that no uv line has filled
  // reads as 0, 0.
  gLoader.uvCount = count;
  gLoader.counter = 0;
  gLoader.capacity = count;
}

void uv(float u, float v) {
  anim_Log("UVCoord #%d\n", gLoader.counter);
  if (gLoader.counter >= gLoader.capacity) loadError("anim_ModelVec error, Too many items");
  gLoader.uvTable[static_cast<size_t>(gLoader.counter) * 2] = u;
  gLoader.uvTable[static_cast<size_t>(gLoader.counter) * 2 + 1] = v;
  ++gLoader.counter;
}

void normalsHead(int32_t count) {
  if (count < 0 || count > anim_kMaxTableEntries) loadError("anim_ModelArrayMax error, Bad number of items");
  // As with the UV table, the spare item keeps a count of 0 from producing an empty array.
  gLoader.normalTable.reset(new (std::nothrow) float[static_cast<size_t>(count) * 3 + 3]());
  if (gLoader.normalTable == nullptr) loadError("anim_ModelArrayMax error, Can't allocate memory");
  gLoader.normalCapacity = count;
  gLoader.counter = 0;
  gLoader.capacity = count;
}

void normal(float x, float y, float z) {
  anim_Log("Normal #%d\n", gLoader.counter);
  if (gLoader.counter >= gLoader.capacity) loadError("anim_ModelVec error, Too many items");
  float* n = &gLoader.normalTable[static_cast<size_t>(gLoader.counter) * 3];
  n[0] = x;
  n[1] = y;
  n[2] = z;
  ++gLoader.counter;
}

void normalsEnd() {
  anim_Model* model = gLoader.currentModel;
  // Uses the normals actually read, which may be fewer than the head declared.
  const int32_t count = gLoader.counter;
  auto* normals = new (std::nothrow) float[static_cast<size_t>(count) + 1][3];
  // The map starts as zeros, so a vertex that no normal triangle mentions points to normal 0.
  gLoader.vertexToNormal.reset(new (std::nothrow) int16_t[static_cast<size_t>(count) + 1]());
  if (normals == nullptr || gLoader.vertexToNormal == nullptr) {
    // The array still belongs to this function, so neither the loader reset nor the database would
    // free it.
    delete[] normals;
    loadError("anim_ModelNormalsFinished error, Can't allocate normals");
  }
  for (int32_t i = 0; i < count; ++i) {
    for (int k = 0; k < 3; ++k) normals[i][k] = gLoader.normalTable[static_cast<size_t>(i) * 3 + k];
  }
  // A second normals block for the same model replaces the first one.
  delete[] model->normals;
  model->normals = normals;
  model->normalCount = static_cast<int16_t>(count);
  // The map has one place per normal, not per vertex. normalTexTriangle checks vertex numbers
  // against this length before it writes.
  gLoader.vertexToNormalCount = count;
}

void primitivesHead(int32_t count) {
  anim_Log("Primitives allocation #%d\n", count);
  if (count < 0 || count > anim_kMaxTableEntries) loadError("anim_LoadAllocPrims error, Bad number of primitives");
  // The extra word is kept for the stream end that primitivesEnd writes; primSlot never hands it
  // out.
  const size_t capacity = static_cast<size_t>(count) * anim_kPrimAreaPerPrimitive + 1;
  gLoader.primArea.reset(new (std::nothrow) int32_t[capacity]());
  if (gLoader.primArea == nullptr) loadError("anim_LoadAllocPrims error, Couldn't allocate primitives area");
  gLoader.primCapacity = static_cast<int32_t>(capacity);
  gLoader.counter = 0;
  gLoader.capacity = static_cast<int32_t>(capacity);
  anim_Log("After Primitives allocation\n");
}

namespace {

// Expects engine ids that have already gone through the maps, not the file's numbers.
int32_t composite(int32_t material, int32_t texture, const char* message) {
  const int32_t result = qv_InsertCompositeMaterial(material, static_cast<int16_t>(texture));
  if (result < 0) {
    anim_Log("qvErr qv_InsertCompositeMaterial %d %d\n", material, texture);
    loadError(message);
  }
  return result;
}

// The textured polygon of three vertices (16 integers).
void appendTexPoly(int32_t material, int32_t texture, const int32_t vertices[3], const int32_t uvs[3]) {
  checkTriangleVertices(vertices, "anim_LoadTexTriPrim error, Vertex out of range");
  const int32_t compositeMaterial =
      composite(material, texture, "anim_LoadTexTriPrim error, qv_InsertCompositeMaterial Error");
  int32_t words[16];
  // Word layout: 0 type, 1 vertex count, 2 material, 3 to 5 U, 6 to 8 V, 9 to 11 vertices, 12 to
  // 14 the same vertices again, 15 list end.
  words[0] = qv_TexPoly;
  words[1] = 3;
  words[2] = compositeMaterial;
  writeTexCoords(words, uvs);
  for (int k = 0; k < 3; ++k) {
    words[9 + k] = vertices[k];
    words[12 + k] = vertices[k];
  }
  words[15] = kPrimListEnd;
  // Built on the stack first, so space in the area is claimed only after the vertex, material and
  // UV checks have passed.
  std::memcpy(primSlot(16), words, sizeof words);
}

}  // namespace

void texTriangle(int32_t material, int32_t texture, const int32_t vertices[3], const int32_t uvs[3]) {
  // Range-checked before the map lookup in the last line, which would otherwise read outside the
  // arrays.
  if (!isFileNumber(material)) loadError("anim_LoadTexTriPrim error, Material number out of range");
  if (!isFileNumber(texture)) loadError("anim_LoadTexTriPrim error, Texture number out of range");
  appendTexPoly(gLoader.materialMap[material], gLoader.textureMap[texture], vertices, uvs);
}

void defaultTexTriangle(const int32_t vertices[3], const int32_t uvs[3]) {
  // The defaults were translated when they were set, so they go straight through without another
  // lookup.
  appendTexPoly(gLoader.defaultMaterial, gLoader.defaultTexture, vertices, uvs);
}

void normalTexTriangle(const int32_t vertices[3], const int32_t normals[3], const int32_t uvs[3]) {
  // Rules out negative vertex numbers too, so the loop below needs only the upper bound for them.
  checkTriangleVertices(vertices, "anim_LoadTexTriNormPrim error, Vertex out of range");
  for (int k = 0; k < 3; ++k) {
    // Vertex numbers index the vertex-to-normal map, whose length is the normal count. With 4
    // normals, vertex 4 is refused even if the model has that vertex.
    if (vertices[k] >= gLoader.vertexToNormalCount) loadError("anim_LoadTexTriNormPrim error, Vertex has no normal");
    if (normals[k] < 0 || normals[k] >= gLoader.vertexToNormalCount) {
      loadError("anim_LoadTexTriNormPrim error, Normal out of range");
    }
  }
  const int32_t compositeMaterial = composite(gLoader.defaultMaterial, gLoader.defaultTexture,
                                              "anim_LoadTexTriNormPrim error, qv_InsertCompositeMaterial Error");
  anim_Log("qv_InsertCompositeMaterial %d %d => %d\n", gLoader.defaultMaterial, gLoader.defaultTexture,
           compositeMaterial);
  int32_t words[kTexTriLength];
  words[0] = qv_TexTri;
  words[1] = 3;
  words[2] = compositeMaterial;
  writeTexCoords(words, uvs);
  for (int k = 0; k < 3; ++k) words[9 + k] = vertices[k];
  words[12] = kPrimListEnd;
  const int32_t start = gLoader.counter;
  std::memcpy(primSlot(kTexTriLength), words, sizeof words);
  // The words hold no normal numbers, so the pairing is kept in the map. When triangles share a
  // vertex but name different normals, the last one wins.
  for (int k = 0; k < 3; ++k) gLoader.vertexToNormal[vertices[k]] = static_cast<int16_t>(normals[k]);
  anim_Log("Primitives #%d, %d,%d,%d\n", start / 14, vertices[0], vertices[1], vertices[2]);
}

void defaultMaterial(int32_t material, int32_t texture) {
  if (!isFileNumber(material)) loadError("anim_LoadDefaultMaterial error, Material number out of range");
  if (!isFileNumber(texture)) loadError("anim_LoadDefaultMaterial error, Texture number out of range");
  // Looked up at this moment: redefining the same material number later in the file does not
  // change the default already chosen.
  gLoader.defaultMaterial = gLoader.materialMap[material];
  gLoader.defaultTexture = gLoader.textureMap[texture];
}

void primitivesEnd(bool parenthesised) {
  if (parenthesised) anim_Log("Primitives done\n");
  anim_Model* model = gLoader.currentModel;
  if (gLoader.primArea == nullptr) loadError("anim_ModelPrimsFinished error, Couldn't allocate primitives area");
  // Always fits, because primSlot keeps the counter at or below primCapacity - 1.
  gLoader.primArea[gLoader.counter] = kPrimStreamEnd;
  const int32_t length = gLoader.counter + 1;
  // Checked before the length is narrowed to 16 bits for the model.
  if (length > anim_kMaxTableEntries) loadError("anim_ModelPrimsFinished error, Too many primitives");
  auto* stream = new (std::nothrow) int32_t[static_cast<size_t>(length)];
  if (stream == nullptr) loadError("anim_ModelPrimsFinished error, Couldn't allocate primitives area");
  std::memcpy(stream, gLoader.primArea.get(), sizeof(int32_t) * static_cast<size_t>(length));
  // A second primitives block replaces the stream of the first instead of adding to it.
  delete[] model->primStream;
  model->primStream = stream;
  model->primStreamLength = static_cast<int16_t>(length);
  // Normal i of the model becomes the normal the vertex-to-normal map holds at i.
  const int32_t count = model->normalCount;
  // Without a map, the normals stay in the order in which they were read.
  if (count > 0 && gLoader.vertexToNormal != nullptr) {
    // A second array is needed because one source normal may be wanted at several places, so
    // sorting in place would overwrite values still to be read.
    auto* reordered = new (std::nothrow) float[static_cast<size_t>(count) + 1][3];
    if (reordered == nullptr) loadError("anim_ModelNormalsFinished error, Can't allocate normals");
    for (int32_t i = 0; i < count; ++i) {
      // With the map {2, 0, 1} the new order is old normal 2, then 0, then 1. Entries are within
      // the count, as normalTexTriangle checked them and the rest are 0.
      const int32_t from = gLoader.vertexToNormal[i];
      for (int k = 0; k < 3; ++k) reordered[i][k] = model->normals[from][k];
    }
    delete[] model->normals;
    model->normals = reordered;
  }
  // Dropping the map also keeps another primitives block of this model from reordering the normals
  // a second time.
  gLoader.vertexToNormal.reset();
  gLoader.vertexToNormalCount = 0;
  gLoader.primArea.reset();
  gLoader.primCapacity = 0;
}

void modelEnd() {
  // The UV table has to last until here because the triangles read it; the map and primitive area
  // were already released by primitivesEnd.
  gLoader.uvTable.reset();
  gLoader.uvCount = 0;
  gLoader.normalTable.reset();
  gLoader.normalCapacity = 0;
}

void posesHead(int32_t count, int32_t skeletonNumber) {
  anim_Log("Poses #%d\n", count);
  anim_Skeleton* skeleton = anim_DatabaseGetSkeleton(gLoader.database, skeletonNumber);
  if (skeleton == nullptr) {
    loadError("anim_SkeletonPoses error, Trying to define a pose on a nonexisting skeleton.");
  }
  // poseHead and poseBone have no skeleton argument and find it through this number.
  gLoader.currentSkeleton = skeletonNumber;
  anim_Log("Allocate poses #%d\n", count);
  if (!anim_SkeletonAllocPoses(skeleton, count, true)) loadError("anim_SkeletonPoses error, Couldn't allocate poses.");
}

void poseHead(int32_t number, int32_t boneCount) {
  anim_Log("PoseInit: %d\n", number);
  anim_Skeleton* skeleton = currentSkeleton();
  // The skeleton is used without a null test because posesHead has already refused a missing one.
  if (number < 0 || number >= skeleton->poseCount) loadError("anim_SkeletonPoseInit error, Pose number out of range.");
  if (boneCount > skeleton->boneCount) {
    loadError("anim_SkeletonPoseInit error, Pose contains more bones than skeleton.");
  }
  if (boneCount < 0) loadError("anim_SkeletonPoseInit error, Pose contains a negative number of bones.");
  // Allocated once at its full size. The entries point at one another, so the array must not be
  // moved afterwards.
  anim_PoseBone* pose = anim_PoseNew(boneCount);
  if (pose == nullptr) loadError("anim_SkeletonPoseInit error, Couldn't allocate bones animations.");
  // A pose given twice replaces the first one.
  anim_SkeletonDeletePose(skeleton, number, nullptr);
  anim_SkeletonSetPose(skeleton, number, pose);
  gLoader.currentPose = pose;
  // A pose may list fewer bones than its skeleton has; poseBone stops at this count.
  gLoader.currentPoseBoneCapacity = boneCount;
  gLoader.counter = 0;
  gLoader.capacity = boneCount;
}

void poseBone(int32_t boneNumber, const float* position, const float rotation[3]) {
  anim_Skeleton* skeleton = currentSkeleton();
  anim_SkeletonBone* bone = anim_SkeletonGetBone(skeleton, boneNumber);
  if (bone == nullptr) loadError("anim_SkeletonPoseBone error, Skeleton doesn't contain that bone.");
  if (gLoader.counter >= gLoader.capacity) loadError("anim_SkeletonPoseBone error, Pose contains too many bones.");
  anim_PoseBone* pose = gLoader.currentPose;
  anim_PoseBone& entry = pose[gLoader.counter];
  const OrientedObject& rest = bone->orientation;
  // Angles are stored as the difference from the bone's rest orientation. A file yaw of 90 degrees
  // with a rest yaw of 0.5 gives 1.571 - 0.5, about 1.071 radians.
  entry.orientation.setAngles(poseAngle(rotation[0]) - rest.yaw, poseAngle(rotation[1]) - rest.pitch,
                              poseAngle(rotation[2]) - rest.roll);
  entry.skeletonBone = bone;
  entry.index = static_cast<int16_t>(gLoader.counter);
  // Stays zero for a bone with a parent, even when the file gives a position; only a root takes
  // one.
  entry.position[0] = entry.position[1] = entry.position[2] = 0.0f;
  entry.parent = nullptr;
  entry.firstChild = nullptr;
  entry.nextSibling = nullptr;
  if (bone->parent != nullptr) {
    anim_PoseBone* parent = nullptr;
    // Only entries already read are searched, so a parent has to be listed before its children. If
    // a bone was listed twice, the later entry becomes the parent.
    for (int32_t i = 0; i < gLoader.counter; ++i) {
      if (pose[i].skeletonBone == bone->parent) parent = &pose[i];
    }
    if (parent == nullptr) loadError("anim_SkeletonPoseBone error, PoseBone refers to not defined parent.");
    anim_PoseBoneAddChild(parent, &entry);
  } else if (position != nullptr) {
    // Scaled by the same factor as bone and vertex positions, so root movement stays in
    // proportion.
    for (int k = 0; k < 3; ++k) entry.position[k] = position[k] * gLoader.scale;
  }
  anim_Log("Define posebone #%d,%d %f %f %f\n", gLoader.counter, boneNumber, entry.orientation.yaw,
           entry.orientation.pitch, entry.orientation.roll);
  // Advanced last, so the parent search above does not include the entry being filled.
  ++gLoader.counter;
}

void scannerFatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  loadError(message.c_str());
}

}  // namespace lmanim::action

// ---- Entries ------------------------------------------------------------------------------------------

anim_Database* anim_ParseDatabaseText(const char* text, size_t length) {
  anim_Database* database = anim_DatabaseNew();
  if (database == nullptr) return nullptr;
  // Displaces a database set through anim_SetCurrentDatabase; after this call none is current.
  gLoader.database = database;
  // Makes loadError free the unfinished database, since a semantic error never returns to this
  // function.
  gLoader.ownsDatabase = true;
  const bool parsed = runParser(text, length);
  // The loader lets go before the result is returned, so from here on the caller alone owns the
  // database.
  gLoader.database = nullptr;
  gLoader.ownsDatabase = false;
  if (!parsed) {
    // A syntax error does return, so the partly filled database is freed here.
    anim_DatabaseFree(database);
    return nullptr;
  }
  return database;
}

// Returns a database the caller owns, or null when the file can't be read, no database can be made
// or the grammar fails.
anim_Database* MayaParsing(const char* path) {
  std::vector<uint8_t> bytes;
  if (path == nullptr || !platform::readWholeFile(path, bytes)) {
    std::fputs("Failed to open file!\n", stdout);
    return nullptr;
  }
  return anim_ParseDatabaseText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The caller keeps ownership and must keep the database alive while anim_ParseFile fills it.
void anim_SetCurrentDatabase(anim_Database* database) {
  gLoader.database = database;
  gLoader.ownsDatabase = false;
}
anim_Database* anim_GetCurrentDatabase() { return gLoader.database; }

// Fills the current database instead of making one. Returns 0 on success, -1 when the file can't
// be read, and -2 when no database is set or the grammar fails. After a grammar failure, whatever
// the actions had already stored stays in the database.
int32_t anim_ParseFile(const char* path) {
  std::vector<uint8_t> bytes;
  if (path == nullptr || !platform::readWholeFile(path, bytes)) {
    std::fputs("Failed to open file!\n", stdout);
    return -1;
  }
  // The null test comes first, so the parser does not run without a database to write to.
  if (gLoader.database == nullptr || !runParser(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {
    std::fputs("Parser failed!\n", stdout);
    return -2;
  }
  std::fputs("Parser succeded!\n", stdout);
  return 0;
}

// Figures of the latest parse. The illegal tokens are copied only once the parser returns, so
// after a semantic error that count is still 0.
anim_LoaderCounts anim_GetLoaderCounts() { return gLoader.counts; }

void anim_DumpSkeletonTree(const anim_Skeleton* skeleton) {
  // Tests the log first, so a closed log costs no walk through the tree.
  if (!anim_LogIsOpen() || skeleton == nullptr || skeleton->bones == nullptr || skeleton->boneCount == 0) return;
  // Starts at bone 0 and reaches only its descendants and later siblings.
  dumpTree<anim_SkeletonBone>(&skeleton->bones[0], "SkeletonBone", boneName);
}

void anim_DumpPoseTree(const anim_PoseBone* pose, int32_t number) {
  if (!anim_LogIsOpen() || pose == nullptr) return;
  anim_Log("Pose %d\n", number);
  dumpTree<anim_PoseBone>(pose, "PoseBone", poseBoneName);
}
