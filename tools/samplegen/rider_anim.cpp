// The rider animation: "data\lmanim\Rider.lmanim", a loose file of the game root, with its two
// texture pictures beside it.
//
// A seated rider of our own in world units (100 to the metre; x right, y forward, z up, the sled's
// origin below the seat): one skeleton of 17 bones, six models (views 0 to 5, from near to far) made of
// tapered prisms around the bones, two textures (suit and helmet), two materials, and the key poses
// 0 to 214 the rider's update uses, each derived from a few posture values (side lean, fore-aft lean,
// crouch, arm and leg swings, twist).
//
// Two things the animation runtime relies on are kept here:
//  - every entry of a model's vertex table (vertex positions relative to their bone, bone offsets) is
//    unique, so the instance's dot map finds each shape dot's own vertex;
//  - in view v the vertex the rider's head point follows (index 244, 241, 181, 82, 80, 48 in turn) is
//    the top of the helmet.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/sample_root.h"

namespace {

using tools::pictures::IndexedImage;
using tools::pictures::Rgb;

constexpr const char* kAnimFolder = "data\\lmanim";
constexpr int kPoseCount = 215;
constexpr int kViews = 6;
constexpr int kHeadPointVertex[kViews] = {244, 241, 181, 82, 80, 48};
// Where the game puts the model's origin in the sled's frame (forward, up).
constexpr double kSeatOffsetY = 57.0, kSeatOffsetZ = -83.0;

struct RiderVec {
  double x = 0, y = 0, z = 0;
};
RiderVec operator+(RiderVec a, RiderVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
RiderVec operator-(RiderVec a, RiderVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RiderVec operator*(RiderVec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
RiderVec cross(RiderVec a, RiderVec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(RiderVec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
RiderVec unit(RiderVec a) {
  const double l = length(a);
  return l > 0 ? a * (1.0 / l) : RiderVec{0, 0, 1};
}

enum Bone {
  Pelvis, Spine, Chest, Neck, Head, LUpperArm, LForearm, LHand, RUpperArm, RForearm, RHand,
  LThigh, LShin, LFoot, RThigh, RShin, RFoot, BoneCount
};

struct BoneDef {
  const char* name;
  int parent;
  RiderVec position;
};

// The game stands the model's origin at the sled's seat offset, (0, 57, -83) in the sled's frame (under
// the seat, below the snow line). The bones are laid out in the sled's frame (origin at the sled's
// origin, the pelvis over the seat's front, the helmet's top 160 up) and moved by the inverse of that
// offset, so that the rider sits on the sample sled's seat and his eye, the own view's, stands behind
// the windshield and above it.
RiderVec seated(double x, double y, double z) { return RiderVec{x, y - kSeatOffsetY, z - kSeatOffsetZ}; }

const BoneDef kBones[BoneCount] = {
    {"Pelvis", -1, seated(0, -22, 62)},     {"Spine", Pelvis, seated(0, -20, 84)},    {"Chest", Spine, seated(0, -15, 106)},
    {"Neck", Chest, seated(0, -11, 128)},   {"Head", Neck, seated(0, -9, 140)},       {"LUpperArm", Chest, seated(-20, -13, 122)},
    {"LForearm", LUpperArm, seated(-25, 7, 101)}, {"LHand", LForearm, seated(-26, 30, 90)},
    {"RUpperArm", Chest, seated(20, -13, 122)},   {"RForearm", RUpperArm, seated(25, 7, 101)}, {"RHand", RForearm, seated(26, 30, 90)},
    {"LThigh", Pelvis, seated(-12, -20, 58)},     {"LShin", LThigh, seated(-16, 19, 52)},      {"LFoot", LShin, seated(-18, 9, 20)},
    {"RThigh", Pelvis, seated(12, -20, 58)},      {"RShin", RThigh, seated(16, 19, 52)},       {"RFoot", RShin, seated(18, 9, 20)},
};

enum Material { Suit = 0, Helmet = 1 };

// A tapered prism along a bone: from the bone's joint to `to` (or along `direction` for end parts).
struct Part {
  int bone;
  RiderVec from;
  RiderVec to;
  double radiusFrom;
  double radiusTo;
  Material material;
};

std::vector<Part> parts() {
  auto at = [](int bone) { return kBones[bone].position; };
  return {
      {Pelvis, at(Pelvis) + RiderVec{0, 0, -8}, at(Spine), 15, 13, Suit},
      {Spine, at(Spine), at(Chest), 13, 15, Suit},
      {Chest, at(Chest), at(Neck), 16, 9, Suit},
      {Neck, at(Neck), at(Head), 5, 5, Suit},
      {Head, at(Head), at(Head) + RiderVec{0, 2, 22}, 11, 9, Helmet},
      {LUpperArm, at(LUpperArm), at(LForearm), 5.5, 4.5, Suit},
      {LForearm, at(LForearm), at(LHand), 4.5, 4, Suit},
      {LHand, at(LHand), at(LHand) + RiderVec{0, 9, -2}, 4, 3.5, Helmet},
      {RUpperArm, at(RUpperArm), at(RForearm), 5.5, 4.5, Suit},
      {RForearm, at(RForearm), at(RHand), 4.5, 4, Suit},
      {RHand, at(RHand), at(RHand) + RiderVec{0, 9, -2}, 4, 3.5, Helmet},
      {LThigh, at(LThigh), at(LShin), 8, 6, Suit},
      {LShin, at(LShin), at(LFoot), 6, 5, Suit},
      {LFoot, at(LFoot), at(LFoot) + RiderVec{0, 22, -4}, 5, 4, Helmet},
      {RThigh, at(RThigh), at(RShin), 8, 6, Suit},
      {RShin, at(RShin), at(RFoot), 6, 5, Suit},
      {RFoot, at(RFoot), at(RFoot) + RiderVec{0, 22, -4}, 5, 4, Helmet},
  };
}

// How each view is built: sides of the prisms, whether their ends are capped, and whether the small
// parts (neck, hands, feet) are drawn.
struct ViewStyle {
  int sides;
  bool caps;
  bool smallParts;
};
const ViewStyle kStyles[kViews] = {{8, true, true}, {8, false, true}, {7, false, true},
                                   {4, false, true}, {3, false, true}, {3, false, false}};

struct Vertex {
  RiderVec position;
  RiderVec normal;
  int bone;
  int uv;
};

struct Triangle {
  int v[3];
  int uv[3];
  Material material;
};

struct RiderMesh {
  std::vector<Vertex> vertices;
  std::vector<Triangle> triangles;
};

// Texture coordinates shared by every view: a grid of (sides + 1) x 2 for each side count, and the cap centre.
struct UvTable {
  std::vector<std::pair<double, double>> items;
  int add(double u, double v) {
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].first == u && items[i].second == v) return static_cast<int>(i);
    }
    items.emplace_back(u, v);
    return static_cast<int>(items.size()) - 1;
  }
};

RiderMesh buildMesh(const ViewStyle& style, UvTable& uvs) {
  RiderMesh mesh;
  const int k = style.sides;
  for (const Part& part : parts()) {
    const bool small = part.bone == Neck || part.bone == LHand || part.bone == RHand || part.bone == LFoot ||
                       part.bone == RFoot;
    if (small && !style.smallParts) continue;
    const RiderVec axis = unit(part.to - part.from);
    const RiderVec side = unit(cross(std::fabs(axis.z) > 0.9 ? RiderVec{0, 1, 0} : RiderVec{0, 0, 1}, axis));
    const RiderVec up = cross(axis, side);
    const int base = static_cast<int>(mesh.vertices.size());
    for (int ring = 0; ring < 2; ++ring) {
      const RiderVec centre = ring == 0 ? part.from : part.to;
      const double radius = ring == 0 ? part.radiusFrom : part.radiusTo;
      for (int i = 0; i < k; ++i) {
        const double a = 2.0 * M_PI * (i + 0.5) / k;
        const RiderVec out = side * std::cos(a) + up * std::sin(a);
        mesh.vertices.push_back({centre + out * radius, out, part.bone, uvs.add(static_cast<double>(i) / k, ring)});
      }
    }
    for (int i = 0; i < k; ++i) {
      const int j = (i + 1) % k;
      const int a0 = base + i, a1 = base + j, b0 = base + k + i, b1 = base + k + j;
      const int ua0 = uvs.add(static_cast<double>(i) / k, 0), ua1 = uvs.add(static_cast<double>(i + 1) / k, 0);
      const int ub0 = uvs.add(static_cast<double>(i) / k, 1), ub1 = uvs.add(static_cast<double>(i + 1) / k, 1);
      mesh.triangles.push_back({{a0, a1, b1}, {ua0, ua1, ub1}, part.material});
      mesh.triangles.push_back({{a0, b1, b0}, {ua0, ub1, ub0}, part.material});
    }
    if (style.caps) {
      const int centre = uvs.add(0.5, 0.5);
      for (int ring = 0; ring < 2; ++ring) {
        const int c = static_cast<int>(mesh.vertices.size());
        const RiderVec normal = ring == 0 ? axis * -1.0 : axis;
        mesh.vertices.push_back({ring == 0 ? part.from : part.to, normal, part.bone, centre});
        for (int i = 0; i < k; ++i) {
          const int j = (i + 1) % k;
          const int a = base + ring * k + i, b = base + ring * k + j;
          const int ua = uvs.add(static_cast<double>(i) / k, ring), ub = uvs.add(static_cast<double>(i + 1) / k, ring);
          if (ring == 0) {
            mesh.triangles.push_back({{c, b, a}, {centre, ub, ua}, part.material});
          } else {
            mesh.triangles.push_back({{c, a, b}, {centre, ua, ub}, part.material});
          }
        }
      }
    }
  }
  return mesh;
}

// Moves the top vertex of the helmet to `index` (swapping it with the vertex there).
void placeHeadPoint(RiderMesh& mesh, int index) {
  int top = -1;
  for (int i = 0; i < static_cast<int>(mesh.vertices.size()); ++i) {
    const Vertex& v = mesh.vertices[i];
    if (v.bone == Head && (top < 0 || v.position.z > mesh.vertices[top].position.z)) top = i;
  }
  if (top < 0 || index >= static_cast<int>(mesh.vertices.size())) {
    std::fprintf(stderr, "samplegen: rider view has no vertex %d\n", index);
    std::exit(1);
  }
  std::swap(mesh.vertices[top], mesh.vertices[index]);
  for (Triangle& t : mesh.triangles) {
    for (int& v : t.v) {
      if (v == top) {
        v = index;
      } else if (v == index) {
        v = top;
      }
    }
  }
}

std::string fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  // "-0.0000" reads as 0 all the same; write it plainly.
  if (std::strcmp(text, "-0.0000") == 0) return "0.0000";
  return text;
}

float asWritten(double value) { return std::strtof(fixed(value).c_str(), nullptr); }

// Nudges vertices until every vertex-table entry (vertex relative to its bone as the loader computes
// it, and the bone entries) differs from every other.
void makeEntriesUnique(RiderMesh& mesh) {
  std::set<std::tuple<float, float, float>> seen;
  for (int b = 0; b < BoneCount; ++b) {
    const BoneDef& bone = kBones[b];
    float entry[3] = {asWritten(bone.position.x), asWritten(bone.position.y), asWritten(bone.position.z)};
    if (bone.parent >= 0) {
      const RiderVec& up = kBones[bone.parent].position;
      entry[0] -= asWritten(up.x);
      entry[1] -= asWritten(up.y);
      entry[2] -= asWritten(up.z);
    }
    seen.insert({entry[0], entry[1], entry[2]});
  }
  for (Vertex& v : mesh.vertices) {
    const RiderVec& joint = kBones[v.bone].position;
    for (int attempt = 0;; ++attempt) {
      const auto key = std::make_tuple(asWritten(v.position.x) - asWritten(joint.x),
                                       asWritten(v.position.y) - asWritten(joint.y),
                                       asWritten(v.position.z) - asWritten(joint.z));
      if (seen.insert(key).second) break;
      v.position.x += 0.01 * (attempt + 1);
    }
  }
}

// ---- Poses ----------------------------------------------------------------------------------------

struct Posture {
  double lean = 0, foreAft = 0, crouch = 0;  // the riding grid's three axes
  double arms = 0, legs = 0, twist = 0;      // swings of the stunts and the falls
};

// The riding grid's pose numbers, [side lean -2..2][fore-aft -1..1][crouch -1..1].
const int kRidingGrid[5][3][3] = {
    {{90, 60, 91}, {92, 61, 93}, {94, 62, 95}},  {{13, 12, 70}, {15, 14, 71}, {17, 16, 72}},
    {{3, 4, 80}, {5, 6, 81}, {7, 8, 82}},        {{19, 18, 73}, {21, 20, 74}, {23, 22, 75}},
    {{97, 63, 96}, {99, 64, 98}, {101, 65, 100}},
};

Posture postureOf(int pose) {
  Posture p;
  for (int l = 0; l < 5; ++l) {
    for (int f = 0; f < 3; ++f) {
      for (int c = 0; c < 3; ++c) {
        if (kRidingGrid[l][f][c] == pose) {
          p.lean = l - 2;
          p.foreAft = f - 1;
          p.crouch = c - 1;
          return p;
        }
      }
    }
  }
  // Every other pose (stunts, falls, getting back on, finishing, stumbling): swings that vary from pose
  // to pose, the same each time the data is written.
  const unsigned h = static_cast<unsigned>(pose) * 2654435761u;
  p.arms = static_cast<double>((h >> 8) % 161) - 60.0;
  p.legs = static_cast<double>((h >> 16) % 91) - 30.0;
  p.twist = static_cast<double>((h >> 4) % 61) - 30.0;
  p.foreAft = static_cast<double>((h >> 12) % 3) - 1.0;
  p.lean = static_cast<double>((h >> 20) % 5) / 2.0 - 1.0;
  return p;
}

struct BonePose {
  RiderVec rotation;  // degrees: about z, about x, about y
};

std::vector<BonePose> anglesOf(const Posture& p, RiderVec* rootPosition) {
  std::vector<BonePose> bones(BoneCount);
  *rootPosition = {p.lean * 2.0, p.foreAft * 2.0, -p.crouch * 8.0};
  bones[Pelvis].rotation = {p.twist * 0.5, 0, p.lean * 12.0};
  bones[Spine].rotation = {p.twist * 0.5, -p.foreAft * 14.0 - p.crouch * 6.0, p.lean * 4.0};
  bones[Chest].rotation = {0, -p.foreAft * 8.0, 0};
  bones[Head].rotation = {-p.twist * 0.6, p.foreAft * 10.0, -p.lean * 8.0};
  bones[LUpperArm].rotation = {0, p.arms, -p.arms * 0.3};
  bones[RUpperArm].rotation = {0, p.arms * 0.8, p.arms * 0.3};
  bones[LForearm].rotation = {0, p.crouch * 10.0 + p.arms * 0.3, 0};
  bones[RForearm].rotation = {0, p.crouch * 10.0 + p.arms * 0.3, 0};
  // The legs stay on the footrests when the body leans: the thighs turn back by the pelvis's roll.
  bones[LThigh].rotation = {0, p.crouch * 12.0 + p.legs, -p.legs * 0.4 - p.lean * 12.0};
  bones[RThigh].rotation = {0, p.crouch * 12.0 - p.legs * 0.5, p.legs * 0.4 - p.lean * 12.0};
  bones[LShin].rotation = {0, -p.crouch * 18.0 - p.legs * 0.5, 0};
  bones[RShin].rotation = {0, -p.crouch * 18.0, 0};
  return bones;
}

// ---- Pictures -------------------------------------------------------------------------------------

IndexedImage suitPicture() {
  IndexedImage image;
  image.width = image.height = 64;
  image.palette = {{20, 40, 120}, {40, 80, 200}, {230, 230, 240}, {250, 160, 20}};
  image.indices.resize(64 * 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      uint8_t c = ((x / 8 + y / 8) % 2) ? 1 : 0;
      if (x % 32 >= 14 && x % 32 < 18) c = 2;  // stripes down the sleeves and legs
      if (y < 4 || y >= 60) c = 3;             // cuffs
      image.indices[static_cast<size_t>(y) * 64 + x] = c;
    }
  }
  return image;
}

IndexedImage helmetPicture() {
  IndexedImage image;
  image.width = image.height = 32;
  image.palette = {{200, 30, 30}, {250, 250, 250}, {20, 20, 20}};
  image.indices.resize(32 * 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint8_t c = y < 16 ? 0 : 1;
      if (y >= 12 && y < 20 && x >= 10 && x < 22) c = 2;  // the visor
      image.indices[static_cast<size_t>(y) * 32 + x] = c;
    }
  }
  return image;
}

// ---- The file ---------------------------------------------------------------------------------------

std::string riderFile(const std::vector<RiderMesh>& meshes, const UvTable& uvs) {
  std::string f;
  auto line = [&f](const std::string& text) { f += text + "\n"; };
  line("// The sample rider: one skeleton, six views, poses 0 to 214.");
  line("VERSION 1.0");
  line("SETTINGS ( COORDINATES GLOBAL VERTEXNORMALS ON TEXTURES ON UV ON ANIMATIONS ON DEGREES ON SCALE 1.0 )");
  line("TEXTURES 2 (");
  line("  TEXTURE 0 NAME \"RiderSuit\" FILE \"data\\lmanim\\RiderSuit.bmp\"");
  line("  TEXTURE 1 NAME \"RiderHelmet\" FILE \"data\\lmanim\\RiderHelmet.bmp\"");
  line(")");
  line("MATERIALS 2 (");
  line("  MATERIAL 0 NAME \"RiderSuitMat\" AMBIENT 0.3 0.3 0.3 DIFFUSE 0.8 0.8 0.8 SPECULAR 0.2 0.2 0.2 "
       "EMMISION 0.0 0.0 0.0 TEXTURE 0 TRANSPARENCY 1.0");
  line("  MATERIAL 1 NAME \"RiderHelmetMat\" AMBIENT 0.3 0.3 0.3 DIFFUSE 0.9 0.9 0.9 SPECULAR 0.6 0.6 0.6 "
       "EMMISION 0.0 0.0 0.0 TEXTURE 1 TRANSPARENCY 1.0");
  line(")");
  line("SKELETONS 1 (");
  line("  SKELETON 0 \"Rider\" NUMBONES " + std::to_string(BoneCount) + " (");
  for (int b = 0; b < BoneCount; ++b) {
    const BoneDef& bone = kBones[b];
    const std::string parent = bone.parent >= 0 ? kBones[bone.parent].name : "none";
    line("    BONE " + std::to_string(b) + " NAME \"" + bone.name + "\" PARENT " + std::to_string(bone.parent) + " \"" +
         parent + "\" POS " + fixed(bone.position.x) + " " + fixed(bone.position.y) + " " + fixed(bone.position.z) +
         " ROT 0.0 0.0 0.0 SCALE 1.0 1.0 1.0");
  }
  line("  )");
  line(")");
  line("MODELS " + std::to_string(meshes.size()) + " (");
  for (size_t m = 0; m < meshes.size(); ++m) {
    const RiderMesh& mesh = meshes[m];
    line("  MODEL " + std::to_string(m) + " NAME \"RiderView" + std::to_string(m) + "\" SKELETON 0 \"Rider\" NUMVERTICES " +
         std::to_string(mesh.vertices.size()) + " NUMPRIMITIVES " + std::to_string(mesh.triangles.size()));
    line("  VERTICES " + std::to_string(mesh.vertices.size()) + " (");
    for (const Vertex& v : mesh.vertices) {
      line("    " + fixed(v.position.x) + " " + fixed(v.position.y) + " " + fixed(v.position.z) + " " +
           std::to_string(v.bone) + " \"" + kBones[v.bone].name + "\"");
    }
    line("  )");
    line("  UVCOORDS " + std::to_string(uvs.items.size()) + " (");
    for (const auto& [u, v] : uvs.items) line("    " + fixed(u) + " " + fixed(v));
    line("  )");
    line("  NORMALS " + std::to_string(mesh.vertices.size()) + " (");
    for (const Vertex& v : mesh.vertices) {
      line("    " + fixed(v.normal.x) + " " + fixed(v.normal.y) + " " + fixed(v.normal.z));
    }
    line("  )");
    line("  PRIMITIVES " + std::to_string(mesh.triangles.size()) + " (");
    int current = -1;
    for (const Triangle& t : mesh.triangles) {
      if (t.material != current) {
        current = t.material;
        const char* name = current == Suit ? "RiderSuitMat" : "RiderHelmetMat";
        const char* texture = current == Suit ? "RiderSuit" : "RiderHelmet";
        line("    DEFAULT MATERIAL " + std::to_string(current) + " \"" + name + "\" TEXTURE " + std::to_string(current) +
             " \"" + texture + "\"");
      }
      const std::string v = std::to_string(t.v[0]) + " " + std::to_string(t.v[1]) + " " + std::to_string(t.v[2]);
      line("    V " + v + " N " + v + " T " + std::to_string(t.uv[0]) + " " + std::to_string(t.uv[1]) + " " +
           std::to_string(t.uv[2]));
    }
    line("  )");
  }
  line(")");
  line("POSES " + std::to_string(kPoseCount) + " SKELETON 0 \"Rider\" (");
  for (int p = 0; p < kPoseCount; ++p) {
    RiderVec root;
    const std::vector<BonePose> bones = anglesOf(postureOf(p), &root);
    line("  POSE " + std::to_string(p) + " NAME \"Pose" + std::to_string(p) + "\" NUMBONES " + std::to_string(BoneCount) +
         " (");
    for (int b = 0; b < BoneCount; ++b) {
      const RiderVec& r = bones[b].rotation;
      std::string text = "    BONE " + std::to_string(b) + " \"" + kBones[b].name + "\" ";
      if (b == Pelvis) text += "POS " + fixed(root.x) + " " + fixed(root.y) + " " + fixed(root.z) + " ";
      text += "ROT " + fixed(r.x) + " " + fixed(r.y) + " " + fixed(r.z);
      line(text);
    }
    line("  )");
  }
  line(")");
  return f;
}

}  // namespace

SAMPLE_CONTENT(riderAnimation, 40) {
  root.makeFolder(kAnimFolder);
  root.writeFile(std::string(kAnimFolder) + "\\RiderSuit.bmp", tools::pictures::writeIndexedBmp(suitPicture(), 8));
  root.writeFile(std::string(kAnimFolder) + "\\RiderHelmet.bmp", tools::pictures::writeIndexedBmp(helmetPicture(), 8));
  UvTable uvs;
  std::vector<RiderMesh> meshes;
  for (int v = 0; v < kViews; ++v) {
    RiderMesh mesh = buildMesh(kStyles[v], uvs);
    placeHeadPoint(mesh, kHeadPointVertex[v]);
    makeEntriesUnique(mesh);
    meshes.push_back(std::move(mesh));
  }
  root.writeText(std::string(kAnimFolder) + "\\Rider.lmanim", riderFile(meshes, uvs));
}
