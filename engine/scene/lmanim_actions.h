// Between the parser of the animation text format and the loader: the actions the parser runs, in file
// order, each as soon as its construct is complete (list heads as soon as the head has been read).
// A semantic error in an action does not return: it frees the database being built and leaves through
// the game's parse-error exit (RiderAnimParseError).
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/lmanim_scanner.h"

namespace lmanim {

struct Colour3 {
  float r, g, b;
};

namespace action {

void settingsScale(float scale);
void texture(int32_t number, const std::string& name, const std::string& file);
void material(int32_t number, const std::string& name, const Colour3& ambient, const Colour3& diffuse,
              const Colour3& specular, const Colour3& emission, int32_t texture, float transparency);
void skeletonsHead(int32_t count);
void skeletonHead(int32_t number, int32_t boneCount);
void bone(int32_t number, const std::string& name, int32_t parent, const float position[3], const float rotation[3],
          float interpolate);
void skeletonEnd();
void modelsHead(int32_t count);
void modelHead(int32_t number, const std::string& name, int32_t skeleton, int32_t vertexCount, int32_t primitiveCount);
void verticesHead();
// bone: the vertex's own bone, or kUseDefaultBone for the form of three floats alone.
inline constexpr int32_t kUseDefaultBone = -0x7FFFFFFF;
void vertex(float x, float y, float z, int32_t bone);
void defaultBone(int32_t bone);
void uvHead(int32_t count);
void uv(float u, float v);
void normalsHead(int32_t count);
void normal(float x, float y, float z);
void normalsEnd();
void primitivesHead(int32_t count);
void texTriangle(int32_t material, int32_t texture, const int32_t vertices[3], const int32_t uvs[3]);
void defaultTexTriangle(const int32_t vertices[3], const int32_t uvs[3]);
void normalTexTriangle(const int32_t vertices[3], const int32_t normals[3], const int32_t uvs[3]);
void defaultMaterial(int32_t material, int32_t texture);
void primitivesEnd(bool parenthesised);
void modelEnd();
void posesHead(int32_t count, int32_t skeleton);
void poseHead(int32_t number, int32_t boneCount);
// position: the root's POS values, or null for the form with ROT alone.
void poseBone(int32_t bone, const float* position, const float rotation[3]);
// A fatal scanner condition (the token's message).
[[noreturn]] void scannerFatal(const std::string& message);

}  // namespace action

// Runs the grammar over the scanner's tokens. False on a syntax error (the parse stops there); the
// actions run as the constructs complete. `syntaxErrors` counts the errors the parser reported.
bool parse(Scanner& scanner, int32_t* syntaxErrors);

}  // namespace lmanim
