// The render entry and the 3D pipeline on a venue-like world, with the test back end (no GL), and
// the pipeline's dot transform-and-project beside a plain peer.
//   BM_RenderViewPort          qv_RenderViewPort of the world below: dirty processing, frustum,
//                              visibility through the 2D map, the game's hook, and the pipeline into
//                              processed primitives (lit), from a camera looking down the course
//   BM_GeneratePrimitives      the pipeline alone (qv_GenerateProjectedPrimitives) on the same
//                              visible list
//   BM_DotTransformProject     VRotProjShape of a 1,000-dot shape (camera turn, projection, clip
//                              bytes, camera-frame copies)
//   BM_PlainRotateDivide       the peer: a 3 x 3 rotation matrix applied to each dot and a divide by
//                              depth, nothing else
// The world: 2,500 rotatable static instances on a 50 x 50 grid 64 units apart (trees of 6
// triangles, rocks of 12, two-sided fences, sign sprites), 16 terrain tiles of 512 triangles, a sun and
// 40 % ambient light, the map built by qv_WorldDone with 256-unit cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/matrix.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/color_port.h"
#include "engine/scene/instance.h"
#include "engine/scene/light.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/render_entry.h"
#include "engine/base/statistics.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"
#include "engine/soft/soft_color_port.h"
#include "tests/doubles/game_doubles.h"

namespace {

// Prints the visible and projected counts beside the projected-dot limit, which shows whether a
// venue has outgrown that limit, then aborts, so callers need no path for a failed frame.
[[noreturn]] void fail(int line) {
  std::fprintf(stderr, "engine error %d at line %d (visible %d, dots %d, max %d)\n", gErrorCode, line, gVisibleInstances.count, qv_Statistics.projectedDots, qv_AppPrefs.maxProjDots);
  std::abort();
}

// Owns the objects whose addresses the engine is given. Shapes and instances are held in deques
// because adding at the end of a deque leaves earlier elements where they are; a vector could move
// them and leave those pointers dangling.
struct Venue {
  qv_ColorPort port{};
  qv_World world{};
  qv_ViewPort viewPort{};
  qv_LightSource sun{};
  std::deque<qv_Shape> shapes;
  std::deque<qv_Instance> instances;

  // No counts are passed, so the dot list must end with a kDotEndMarkerX dot and the primitive
  // list with kPrimStreamEnd. The fields are filled after qv_InitShape and before qv_NewShapeExt,
  // so that initialising cannot overwrite them.
  qv_Shape* shape(std::vector<qv_Dot> dots, std::vector<qv_Prim> prims, uint8_t flags) {
    shapes.emplace_back();
    qv_Shape* s = &shapes.back();
    std::memset(s, 0, sizeof *s);
    qv_InitShape(s);
    s->dots = dots.data();
    s->prims = prims.data();
    s->flags = flags;
    qv_NewShapeExt(s);
    return s;
  }
  // Adds one instance in a fixed order: initialise, fill in, create, attach to the world. The
  // shape has to exist already, and calls belong before qv_WorldDone, which builds the map.
  void place(qv_Shape* s, float x, float y, float z, uint16_t heading, bool rotatable) {
    instances.emplace_back();
    qv_Instance* i = &instances.back();
    std::memset(i, 0, sizeof *i);
    qv_InitInstance(i);
    i->shape = s;
    i->pos = qv_Pos{x, y, z, {heading, 0, 0}};
    // The complement of a flag is an int after promotion, hence the cast back to eight bits.
    // Displaceable is cleared for each instance placed here, rotatable only where the caller asks,
    // which is for the terrain.
    i->flags &= static_cast<uint8_t>(~kInstanceDisplaceable);
    if (!rotatable) i->flags &= static_cast<uint8_t>(~kInstanceRotatable);
    qv_NewInstance(i);
    qv_AttachInstanceToWorld(&world, i);
  }
};

// Appends one 13-word triangle record: type, dot count, material, three u, three v, three dot
// numbers and the list end. Corner a gets (0, 0), b (256, 0) and c (256, 256). The list is taken
// by value, so callers must assign the result back, and they add kPrimStreamEnd once after the
// last record.
std::vector<qv_Prim> tri(std::vector<qv_Prim> words, int32_t material, int32_t a, int32_t b, int32_t c) {
  words.insert(words.end(), {qv_TexTri, 3, material, 0, 256, 256, 0, 0, 256, a, b, c, kPrimListEnd});
  return words;
}

// Sets up the engine and the world on the first call and returns the same venue afterwards, so the
// benchmarks in this namespace share one engine state. The venue is not deleted, which keeps the
// pointers given to the engine valid until the process ends.
Venue* buildVenue() {
  static Venue* venue = nullptr;
  if (venue != nullptr) return venue;
  qv_AppPrefsRecord prefs;
  // Reads the current preferences first, so that fields not named below keep their values.
  qv_GetAppPrefs(&prefs);
  prefs.rendererKind = qv_kRendererOpenGL;
  prefs.procPrimBufferSize = 2048000;
  prefs.maxProjDots = 40000;
  prefs.maxVisShapes = 10000;
  prefs.maxShapeDots = 30000;
  prefs.maxProjPrims = 15000;
  prefs.maxShapePrims = 10000;
  prefs.maxMaterials = 2000;
  // The grid and the terrain together make 2,500 + 16 = 2,516 instances; a larger world has to
  // stay within this limit.
  prefs.maxInstances = 4000;
  prefs.memTagPercentage = 80;
  prefs.collisionBufferSize = 0;
  // The back end and the preferences are both put in place before qv_InitQARV starts the engine.
  qv_UseTestBackEnd(qv_kRendererOpenGL);
  qv_SetAppPrefs(&prefs);
  qv_InitQARV();
  venue = new Venue;
  Venue& v = *venue;

  const uint8_t bark[4] = {120, 90, 60, 255}, leaf[4] = {40, 140, 50, 255}, grey[4] = {150, 150, 150, 255},
                snow[4] = {240, 240, 250, 255}, white[4] = {255, 255, 255, 255};
  // Materials 2 and 5 use texture 1 and material 4 uses texture 2, so the textures are made before
  // the materials.
  qv_NewTexture(1);
  qv_NewTexture(2);
  for (int32_t m = 1; m <= 5; ++m) qv_NewMaterial(m);
  qv_DefineMaterial(1, -1, bark, leaf, leaf, bark, "tree");
  qv_DefineMaterial(2, 1, grey, grey, grey, grey, "rock");
  qv_DefineMaterial(3, -1, bark, bark, bark, bark, "fence");
  qv_DefineMaterial(4, 2, white, white, white, white, "sign");
  qv_DefineMaterial(5, 1, snow, snow, snow, snow, "snow");

  // A tree: a four-sided pyramid on its base.
  std::vector<qv_Prim> treePrims;
  // Dots 0 to 3 are the base and 4 is the top. Corners run counter-clockwise seen from outside,
  // also in the two base triangles, which face down. The shape is culled, so a new face must keep
  // that order.
  const int pyramid[6][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 2, 1}, {0, 3, 2}};
  for (const auto& f : pyramid) treePrims = tri(treePrims, 1, f[0], f[1], f[2]);
  treePrims.push_back(kPrimStreamEnd);
  qv_Shape* tree = v.shape({{-6, -6, 0, 0, 0}, {6, -6, 0, 0, 0}, {6, 6, 0, 0, 0}, {-6, 6, 0, 0, 0}, {0, 0, 24, 0, 0},
                            {kDotEndMarkerX, 0, 0, 0, 0}},
                           treePrims, kShapeCull);
  // A rock: a cube.
  std::vector<qv_Prim> rockPrims;
  // Two triangles for each side, again counter-clockwise from outside. Dots 0 to 3 form the bottom
  // and 4 to 7 lie straight above them, so {0, 1, 5} and {0, 5, 4} make the side at y = -4.
  const int cube[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                           {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  for (const auto& f : cube) rockPrims = tri(rockPrims, 2, f[0], f[1], f[2]);
  rockPrims.push_back(kPrimStreamEnd);
  qv_Shape* rock = v.shape({{-4, -4, 0, 0, 0}, {4, -4, 0, 0, 0}, {4, 4, 0, 0, 0}, {-4, 4, 0, 0, 0}, {-4, -4, 8, 0, 0},
                            {4, -4, 8, 0, 0}, {4, 4, 8, 0, 0}, {-4, 4, 8, 0, 0}, {kDotEndMarkerX, 0, 0, 0, 0}},
                           rockPrims, kShapeCull);
  // A fence: one quad drawn from both sides.
  std::vector<qv_Prim> fencePrims = tri(tri({}, 3, 0, 1, 2), 3, 0, 2, 3);
  fencePrims.push_back(kPrimStreamEnd);
  qv_Shape* fence = v.shape({{-16, 0, 0, 0, 0}, {16, 0, 0, 0, 0}, {16, 0, 6, 0, 0}, {-16, 0, 6, 0, 0},
                             {kDotEndMarkerX, 0, 0, 0, 0}},
                            fencePrims, 0);
  // A sign: one sprite.
  float side = 8;
  int32_t word;
  // The primitive stream holds 32-bit integers, so the sprite's size goes in as the bits of a
  // float: 8.0f is stored as 0x41000000. A plain conversion would store the integer 8 instead.
  std::memcpy(&word, &side, sizeof word);
  qv_Shape* sign = v.shape({{0, 0, 10, 0, 0}, {kDotEndMarkerX, 0, 0, 0, 0}},
                           {qv_Sprite, 1, 4, word, word, 0, kPrimListEnd, kPrimStreamEnd}, 0);
  // A terrain tile: 17 x 17 dots, 512 triangles, gently rolling.
  std::vector<qv_Dot> groundDots;
  std::vector<qv_Prim> groundPrims;
  for (int y = 0; y <= 16; ++y) {
    for (int x = 0; x <= 16; ++x) {
      // Sixteen cells of 50 units make a tile 800 units wide, the step at which the tiles are
      // placed below. Heights run between -5 and 1.
      groundDots.push_back({x * 50.0f, y * 50.0f, static_cast<float>(3 * std::sin(x * 0.7) * std::cos(y * 0.5)) - 2, 0, 0});
    }
  }
  groundDots.push_back({kDotEndMarkerX, 0, 0, 0, 0});
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // A row holds 17 dots, so the dot above a is a + 17 and the one diagonally across is a + 18.
      // For x = 2, y = 1 the corners are 19, 20, 37 and 36. Both triangles share the diagonal a to
      // c and face up.
      const int32_t a = y * 17 + x, b = a + 1, c = a + 18, d = a + 17;
      groundPrims = tri(groundPrims, 5, a, b, c);
      groundPrims = tri(groundPrims, 5, a, c, d);
    }
  }
  groundPrims.push_back(kPrimStreamEnd);
  qv_Shape* ground = v.shape(groundDots, groundPrims, kShapeCull);

  qv_InitWorld(&v.world);
  qv_NewWorld(&v.world);
  v.world.ambientPercent = 40;
  v.world.mapType = kWorldMap2D;
  // A cell is four grid steps of 64 units wide, so it covers about 16 of the grid's instances.
  v.world.mapBlockSize = 256;
  qv_Shape* kinds[4] = {tree, rock, fence, sign};
  for (int gy = 0; gy < 50; ++gy) {
    for (int gx = 0; gx < 50; ++gx) {
      // One step in x adds 7, which is 3 modulo 4, so a row runs through all four shapes in turn:
      // for gy = 0 the order is tree, sign, fence, rock.
      const int k = (gx * 7 + gy * 3) % 4;
      // The cast keeps the low 16 bits, which spreads the headings in a repeatable way: gx = 1, gy
      // = 0 gives 977 * 37 = 36,149, while gx = 2 gives 72,298, which wraps to 6,762.
      v.place(kinds[k], gx * 64.0f + 10, gy * 64.0f + 10, 0, static_cast<uint16_t>((gx * 977 + gy * 131) * 37), true);
    }
  }
  for (int ty = 0; ty < 4; ++ty) {
    for (int tx = 0; tx < 4; ++tx) v.place(ground, tx * 800.0f, ty * 800.0f, 0, 0, false);
  }
  // Comes after the last place call, because the map is built here from the instances attached so
  // far.
  qv_WorldDone(&v.world);

  qv_InitLightSource(&v.sun);
  v.sun.kind = kLightDirectional;
  v.sun.pos.angles[0] = 0x2000;
  v.sun.pos.angles[1] = 0xE000;
  v.sun.diffuse[0] = v.sun.diffuse[1] = v.sun.diffuse[2] = 230;
  qv_NewLightSource(&v.sun);
  qv_AttachLightSourceToWorld(&v.world, &v.sun);

  qv_InitColorPort(&v.port);
  v.port.depth = 16;
  qv_NewColorPort(&v.port);
  qv_SetColorPort(&v.port);
  qv_InitViewPort(&v.viewPort);
  v.viewPort.width = 640;
  v.viewPort.height = 480;
  // 640 pixels at the port's depth of 16 bits take 1,280 bytes, so width, depth and row size have
  // to change together.
  v.viewPort.rowBytes = 1280;
  v.viewPort.world = &v.world;
  v.viewPort.yon = 2000;
  v.viewPort.hither = 2;
  // The camera stands halfway across the 3,200-unit ground and 150 units in from its low y edge.
  // With yon at 2,000, the far end of the ground lies beyond the view.
  v.viewPort.camera = qv_Pos{1600, 150, 20, {0, 0xFE00, 0}};
  qv_NewViewPort(&v.viewPort);
  // One check stands for the whole set-up, so an error still pending from any call above stops the
  // run before anything is measured.
  if (gErrorCode != 0) fail(__LINE__);
  return venue;
}

// Drops what the game double and the test back end hold from the previous frame and restarts the
// statistics before it renders, so each frame begins alike. BM_RenderViewPort calls this inside
// its loop, so this clearing is part of its time.
void renderFrame(Venue& v) {
  game_doubles::state().visibleInstances.clear();
  qv_ResetTestBackEnd();
  qv_ResetStatistics();  // as the game's screen swap does after every frame
  qv_RenderViewPort(&v.viewPort);
  if (gErrorCode != 0) fail(__LINE__);
}

void BM_RenderViewPort(benchmark::State& state) {
  Venue& v = *buildVenue();
  for (auto _ : state) renderFrame(v);
  state.counters["visible"] = gVisibleInstances.count;
  state.counters["prims"] = gPrimIDCount - 17;
}
BENCHMARK(BM_RenderViewPort)->Unit(benchmark::kMillisecond);

void BM_GeneratePrimitives(benchmark::State& state) {
  Venue& v = *buildVenue();
  // One full render outside the timed loop fills the visible list that
  // qv_GenerateProjectedPrimitives then works from.
  renderFrame(v);
  // The list stays as the render left it: the pipeline only reads it (the world has no backdrop).
  for (auto _ : state) {
    qv_ResetStatistics();
    benchmark::DoNotOptimize(qv_GenerateProjectedPrimitives(&v.viewPort));
    if (gErrorCode != 0) fail(__LINE__);
  }
  state.counters["visible"] = gVisibleInstances.count;
  state.counters["prims"] = gPrimIDCount - 17;
}
BENCHMARK(BM_GeneratePrimitives)->Unit(benchmark::kMillisecond);

constexpr int kDots = 1000;

// Fixed arithmetic instead of random numbers gives both dot benchmarks the same cloud on every
// run. Dot 10, for example, is (70, 80, 50). Values of y run from 50 to 549, which keeps the
// unrotated depth away from zero for the peer's division.
std::vector<qv_Dot> cloud() {
  std::vector<qv_Dot> dots;
  for (int i = 0; i < kDots; ++i) {
    dots.push_back({static_cast<float>((i * 37) % 200) - 100, static_cast<float>((i * 53) % 500) + 50,
                    static_cast<float>((i * 71) % 120) - 60, 0, 0});
  }
  dots.push_back({kDotEndMarkerX, 0, 0, 0, 0});
  return dots;
}

void BM_DotTransformProject(benchmark::State& state) {
  Venue& v = *buildVenue();
  static std::vector<qv_Dot> dots = cloud();
  qv_Shape shape{};
  shape.dots = dots.data();
  // Counts the real dots only; the end marker that cloud() appends is not included.
  shape.dotCount = kDots;
  // An empty primitive stream, so the shape carries dots and nothing to draw.
  qv_Prim none = kPrimStreamEnd;
  shape.prims = &none;
  // The shape sits at the camera's own position, which puts the cloud directly before the camera,
  // as in the peer.
  qv_Pos pos{1600, 150, 20, {0, 0, 0}};
  // VRotProjShape is called directly and takes no view port, so the view has to be set up
  // beforehand.
  qv_SetViewPortGlobals(&v.viewPort);
  uint8_t clipAnd, clipOr;
  for (auto _ : state) {
    // Rewinds the dot count and the write cursor so each round fills the same part of the buffer.
    // The limit of 40,000 dots set in buildVenue has room for only 40 rounds of 1,000.
    qv_Statistics.projectedDots = 0;
    gProjDotsCursor = qv_ProjDotsBuffer();
    benchmark::DoNotOptimize(VRotProjShape(&shape, &pos, false, &clipAnd, &clipOr));
  }
  state.SetItemsProcessed(state.iterations() * kDots);
}
BENCHMARK(BM_DotTransformProject);

void BM_PlainRotateDivide(benchmark::State& state) {
  Venue& v = *buildVenue();
  static std::vector<qv_Dot> dots = cloud();
  std::vector<float> out(3 * kDots);
  const qv_Pos& cam = v.viewPort.camera;
  float m[9];
  // The angles are negated because the dots turn the opposite way to the camera.
  qv_SetupRotMat(m, static_cast<qv_Angle>(-cam.angles[0]), static_cast<qv_Angle>(-cam.angles[1]),
                 static_cast<qv_Angle>(-cam.angles[2]));
  // Half of the 640 x 480 view port. A dot straight ahead lands at (320, 240), and one with rx
  // equal to ry lands at x = 640, the right edge. The z term is subtracted because screen rows
  // count downwards.
  const float scale = 320, cx = 320, cy = 240;
  for (auto _ : state) {
    for (int i = 0; i < kDots; ++i) {
      const float x = dots[i].x, y = dots[i].y, z = dots[i].z;
      const float rx = m[0] * x + m[1] * y + m[2] * z;
      const float ry = m[3] * x + m[4] * y + m[5] * z;
      const float rz = m[6] * x + m[7] * y + m[8] * z;
      out[3 * i] = cx + scale * rx / ry;
      out[3 * i + 1] = cy - scale * rz / ry;
      out[3 * i + 2] = ry;
    }
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the stored results as used, so the writes of one round cannot be
    // dropped in favour of the next.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kDots);
}
BENCHMARK(BM_PlainRotateDivide);

}  // namespace
