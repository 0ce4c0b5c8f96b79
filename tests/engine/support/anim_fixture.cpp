/*
 * Builds a small skinned-model text file in memory and runs the animation loader on it inside a
 * scratch game folder. The vertex table feeds the text builder, which spells the same kinds of
 * data in several ways so that one file exercises many parser branches; tests then alter single
 * pieces of that text to provoke errors. Set-up starts the engine on a test back end and writes
 * the pictures the text refers to. Parsed databases are collected by the fixture and freed at
 * tear-down, before the engine stops, and a quit raised by the parser is turned into a message the
 * test can compare.
 */
#include "tests/engine/support/anim_fixture.h"

#include <cctype>
#include <sstream>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/quit.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/lmanim_loader.h"
#include "platform/paths.h"
#include "tests/doubles/game_doubles.h"
#include "tests/support/test_paths.h"
#include "tools/pictures/picture_writers.h"

namespace anim_test {

// The bone positions of the small file after its SCALE of 0.5: root 0 0 2 becomes 0 0 1 and spine
// 2 0 4 becomes 1 0 2. The head line has no POS, so it stays at zero.
const float kBonePositions[3][3] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f}};

// The vertices in file units, before the 0.5 scale, each with its bone and the spelling it gets in
// the text. Position in the table is the vertex number: the ID forms print it and the triangles
// refer to it, so reordering entries changes the model.
const std::vector<VertexSpec>& smallVertices() {
  static const std::vector<VertexSpec> vertices = {
      {-2.0f, -2.0f, 0.0f, 0, VertexForm::Default}, {2.0f, -2.0f, 0.0f, 0, VertexForm::Default},
      {2.0f, 2.0f, 0.0f, 0, VertexForm::Default},   {-2.0f, 2.0f, 0.0f, 0, VertexForm::Default},
      {-2.0f, -2.0f, 4.0f, 0, VertexForm::Default}, {2.0f, -2.0f, 4.0f, 0, VertexForm::Default},
      {2.0f, 2.0f, 4.0f, 0, VertexForm::IdNormal},  {-2.0f, 2.0f, 4.0f, 0, VertexForm::Id},
      {4.0f, 0.0f, 4.0f, 1, VertexForm::Bound},     {-1.0f, -1.0f, 5.0f, 1, VertexForm::Bound},
      {1.0f, -1.0f, 5.0f, 1, VertexForm::Bound},    {1.0f, 1.0f, 5.0f, 1, VertexForm::Bound},
      {-1.0f, 1.0f, 5.0f, 1, VertexForm::Bound},    {-1.0f, -1.0f, 7.0f, 1, VertexForm::Bound},
      {1.0f, -1.0f, 7.0f, 1, VertexForm::Id},       {1.0f, 1.0f, 7.0f, 1, VertexForm::IdNormal},
      {-0.5f, -0.5f, 8.0f, 2, VertexForm::Default}, {0.5f, -0.5f, 8.0f, 2, VertexForm::Default},
      {0.5f, 0.5f, 9.0f, 2, VertexForm::Default},   {-0.5f, 0.5f, 9.0f, 2, VertexForm::Default},
  };
  return vertices;
}

namespace {

const char* kBoneNames[3] = {"root", "spine", "head"};

// Prints one decimal, so 2 becomes "2.0". The table uses multiples of 0.5, which this keeps
// exactly; a finer value such as 0.26 would be rounded in the file.
std::string number(float value) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(1);
  out << value;
  return out.str();
}

std::string lowerKeywords(const std::string& text) {
  // Lower-cases every letter outside double quotes; strings keep their case.
  std::string out = text;
  bool quoted = false;
  for (char& c : out) {
    if (c == '"') quoted = !quoted;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    if (!quoted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace

// Returns the whole model file as text. Some blocks have brackets and others do not, and entries
// appear both with and without an ID. The flags change only keyword case and line ends, so all
// variants describe the same model.
std::string smallFile(bool crlf, bool lowerCase) {
  std::ostringstream f;
  f << "// A small rider for the loader tests\n";
  f << "VERSION 1.0\n";
  f << "SETTINGS ( COORDINATES GLOBAL VERTEXNORMALS ON TEXTURES ON UV ON ANIMATIONS OFF DEGREES ON SCALE 0.5 )\n";
  f << "TEXTURES 2 (\n";
  f << "  TEXTURE 0 NAME \"SkinTex\" FILE \"pics\\skin.bmp\"\n";
  f << "  TEXTURE 1 NAME \"SuitTex\" MATERIAL 0 \"SkinMat\" FILE \".\\pics\\Suit.BMP\"\n";
  f << ")\n";
  f << "MATERIALS 2\n";
  f << "  MATERIAL 0 NAME \"SkinMat\" AMBIENT 0.2 0.4 0.6 DIFFUSE 1.0 0.5 0.0 SPECULAR 0.0 0.0 0.0 "
       "EMMISION 0.0 0.0 0.0 TEXTURE 0 TRANSPARENCY 1.0\n";
  f << "  MATERIAL 1 NAME \"SuitMat\" AMBIENT 0.1 0.1 0.1 DIFFUSE 0.9 0.9 0.9 SPECULAR 0.5 0.5 0.5 "
       "EMMISION 0.0 0.0 0.0 TEXTURE 1 TRANSPARENCY 1.0\n";
  f << "SKELETONS 1 (\n";
  f << "  SKELETON 0 \"rider\" NUMBONES 3 (\n";
  f << "    BONE 0 NAME \"root\" PARENT -1 \"none\" POS 0.0 0.0 2.0 ROT 0.0 0.0 0.0 SCALE 1.0 1.0 1.0\n";
  f << "    BONE 1 NAME \"spine\" PARENT 0 \"root\" POS 2.0 0.0 4.0 ROT 10.0 0.0 0.0 SCALE 1.0 1.0 1.0\n";
  f << "    BONE 2 NAME \"head\" PARENT 1 \"spine\" ROT 0.0 0.0 0.0 SCALE 1.0 1.0 1.0 INTERPOLATE 1.0\n";
  f << "  )\n)\n";
  f << "MODELS 1 (\n";
  f << "  MODEL 0 NAME \"Body\" SKELETON 0 \"rider\" NUMVERTICES 20 NUMPRIMITIVES 12\n";
  f << "  VERTICES 20 (\n";
  int defaultBone = -1;
  const auto& vertices = smallVertices();
  for (size_t i = 0; i < vertices.size(); ++i) {
    const VertexSpec& v = vertices[i];
    const std::string xyz = number(v.x) + " " + number(v.y) + " " + number(v.z);
    const std::string bone = std::to_string(v.bone) + " \"" + kBoneNames[v.bone] + "\"";
    switch (v.form) {
      case VertexForm::Default:
        // Default lines carry no bone of their own, so the bone is announced whenever it differs
        // from the last one announced. With this table that happens twice, before vertex 0 and
        // before vertex 16.
        if (defaultBone != v.bone) f << "    DEFAULT BONE " << bone << "\n";
        defaultBone = v.bone;
        f << "    " << xyz << "\n";
        break;
      case VertexForm::Bound:
        f << "    " << xyz << " " << bone << "\n";
        break;
      case VertexForm::Id:
        f << "    ID " << i << " BONE " << bone << " POS " << xyz << "\n";
        break;
      case VertexForm::IdNormal:
        f << "    ID " << i << " BONE " << bone << " POS " << xyz << " NORMAL 0.0 0.0 1.0\n";
        break;
    }
  }
  f << "  )\n";
  f << "  UVCOORDS 4 ( ID 0 UV 0.0 0.0  ID 1 UV 1.0 0.0  1.0 1.0  0.0 1.0 )\n";
  // Normal j belongs to vertex 19 - j: the triangles map each vertex to its normal.
  f << "  NORMALS 20\n";
  // The x component holds the vertex number, so a test can see which vertex a normal reached:
  // normal 0 is 19 1 0. Even entries are written with an ID and odd ones rely on their position.
  for (int j = 0; j < 20; ++j) {
    const int vertex = 19 - j;
    if (j % 2 == 0) {
      f << "    ID " << j << " NORMAL " << number(static_cast<float>(vertex)) << " 1.0 0.0\n";
    } else {
      f << "    " << number(static_cast<float>(vertex)) << " 1.0 0.0\n";
    }
  }
  f << "  PRIMITIVES 12 (\n";
  f << "    DEFAULT MATERIAL 0 \"SkinMat\" TEXTURE 0 \"SkinTex\"\n";
  // Seven triangles use up all 20 vertices, and the modulo wraps the last corner: k = 6 gives V 18
  // 19 0 with N 1 0 19.
  for (int k = 0; k < 7; ++k) {
    const int a = (3 * k) % 20, b = (3 * k + 1) % 20, c = (3 * k + 2) % 20;
    f << "    V " << a << " " << b << " " << c << " N " << 19 - a << " " << 19 - b << " " << 19 - c
      << " T 0 1 2\n";
  }
  // No normals are given here, and vertex 4 takes UV 3 although the triangle 3 4 5 gave it UV 1,
  // so one vertex is used with two different UVs.
  f << "    V 0 2 4 T 0 2 3\n";
  // The next two lines use the same corners but give UVs first as indices into UVCOORDS, then as
  // inline pairs; the pairs equal entries 0, 1 and 2.
  f << "    TEXTRIANGLE MATERIAL 1 \"SuitMat\" TEXTURE 1 \"SuitTex\" VERTICES 1 3 5 UV 3 2 1\n";
  f << "    TEXTRIANGLE MATERIAL 1 \"SuitMat\" TEXTURE 1 \"SuitTex\" VERTICES 1 3 5 UV 0.0 0.0 1.0 0.0 1.0 1.0\n";
  f << "    FLATTRIANGLE VERTICES 0 1 2\n";
  f << "  )\n)\n";
  f << "POSES 3 SKELETON 0 \"rider\" (\n";
  f << "  POSE 0 NAME \"rest\" NUMBONES 3 (\n";
  f << "    BONE 0 \"root\" POS 0.0 0.0 0.0 ROT 0.0 0.0 0.0\n";
  f << "    BONE 1 \"spine\" ROT 10.0 0.0 0.0\n";
  f << "    BONE 2 \"head\" ROT 0.0 0.0 0.0\n";
  f << "  )\n";
  f << "  POSE 1 NAME \"turn\" NUMBONES 3\n";
  // 370 and -370 degrees go past a full turn and stand for the same directions as 10 and -10.
  f << "    BONE 0 \"root\" POS 2.0 0.0 0.0 ROT 0.0 0.0 370.0\n";
  f << "    BONE 1 \"spine\" ROT -370.0 0.0 0.0\n";
  f << "    BONE 2 \"head\" ROT 0.0 90.0 0.0\n";
  f << "  POSE 2 NAME \"crouch\" NUMBONES 3 (\n";
  // Bones 0 and 2 each appear twice in this pose, giving five lines under NUMBONES 3, so lines
  // cannot be counted as bones.
  f << "    BONE 0 \"root\" ROT 0.0 0.0 0.0 TRAN 0.0 0.0 0.0 SCALE 1.0 1.0 1.0\n";
  f << "    BONE 0 \"root\" POS 0.0 0.0 -1.0 ROT 0.0 0.0 0.0\n";
  f << "    BONE 1 \"spine\" ROT 40.0 0.0 0.0\n";
  f << "    BONE 2 \"head\" INTERPOLATE 1.0 TRAN 0.0 0.0 0.0 SCALE 1.0 1.0 1.0\n";
  f << "    BONE 2 \"head\" ROT 0.0 0.0 -30.0\n";
  f << "  )\n)\n";
  std::string text = f.str();
  if (lowerCase) text = lowerKeywords(text);
  if (crlf) {
    std::string out;
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    text = out;
  }
  return text;
}

// Swaps only the first occurrence of the piece. A piece that is not found fails the test, but
// EXPECT does not leave the function, so the early return is needed to keep the missing position
// out of the substr arithmetic.
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" in the file";
  if (at == std::string::npos) return text;
  return text.substr(0, at) + to + text.substr(at + from.size());
}

void AnimTest::SetUp() {
  game_doubles::resetGameDoubles();
  qv_ResetAppPrefs();
  // The limits, renderer kind and test back end are all set before qv_InitQARV starts the engine.
  qv_AppPrefs.maxTextures = 64;
  qv_AppPrefs.maxMaterials = 512;
  qv_AppPrefs.maxShapeDots = 30000;  // the game's limits
  qv_AppPrefs.maxShapePrims = 10000;
  qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
  qv_UseTestBackEnd(qv_kRendererOpenGL);
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  // The old root is kept before it is replaced, so TearDown can put it back, and the new root is
  // in place before the relative pics paths are used.
  savedRoot_ = platform::gameRoot();
  root_ = testing_support::freshScratchFolder();
  platform::setGameRoot(root_);
  namespace pictures = tools::pictures;
  ASSERT_TRUE(platform::createFolder("pics"));
  const auto skin = pictures::writeIndexedBmp(pictures::testIndexedImage(16, 16, 8, 3), 8);
  const auto suit = pictures::writeIndexedBmp(pictures::testIndexedImage(32, 16, 16, 4), 8);
  ASSERT_TRUE(platform::writeWholeFile("pics\\skin.bmp", skin.data(), skin.size()));
  ASSERT_TRUE(platform::writeWholeFile("pics\\suit.bmp", suit.data(), suit.size()));
}

void AnimTest::TearDown() {
  // Databases are freed while the engine is still running. The check before qv_ExitQARV covers a
  // set-up that failed or a test that stopped the engine itself.
  for (anim_Database* database : databases_) anim_DatabaseFree(database);
  databases_.clear();
  qv_ClearError();
  if (qv_IsInitialized()) qv_ExitQARV();
  qv_SetBackEndProcs(qv_kRendererOpenGL, nullptr);
  qv_ResetAppPrefs();
  platform::setGameRoot(savedRoot_);
  game_doubles::resetGameDoubles();
}

// The fixture owns the returned database, so tests must not free it. On a quit the result is null
// and lastError_ holds the message; clearing it first keeps an earlier failure from being read as
// this one.
anim_Database* AnimTest::load(const std::string& text) {
  lastError_.clear();
  try {
    anim_Database* database = anim_ParseDatabaseText(text.data(), text.size());
    if (database != nullptr) databases_.push_back(database);
    return database;
  } catch (const QuitProgram& quit) {
    lastError_ = quit.message();
    return nullptr;
  }
}

// Gives an empty string when the text loads without a quit; the database then stays with the
// fixture until TearDown.
std::string AnimTest::errorOf(const std::string& text) {
  load(text);
  return lastError_;
}

}  // namespace anim_test
