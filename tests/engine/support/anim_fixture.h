// A started engine (OpenGL kind on the test back end) with a scratch game root holding two texture
// pictures, and the small animation file the loader tests start from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/anim_database.h"
#include "engine/scene/anim_instance.h"

namespace anim_test {

// One vertex of the small file's model: its file position, the bone it belongs to, how it is written.
enum class VertexForm { Default, Bound, Id, IdNormal };
struct VertexSpec {
  float x, y, z;
  int bone;
  VertexForm form;
};

// The model's vertices (20) and the positions of the three bones after the scale (0.5).
const std::vector<VertexSpec>& smallVertices();
extern const float kBonePositions[3][3];

// The small animation file: VERSION, SETTINGS with SCALE 0.5, two textures, two materials, a skeleton
// of three bones (one in the INTERPOLATE form), one model of 20 vertices and 12 declared primitives,
// three poses (370 and -370 degrees among the angles). `crlf` ends lines with CR-LF; `lowerCase`
// writes every keyword in lower case.
std::string smallFile(bool crlf = false, bool lowerCase = false);
// The file with the first occurrence of `from` replaced by `to` (the test fails when there is none).
std::string replaced(const std::string& text, const std::string& from, const std::string& to);

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The game root of this test.
  const std::string& root() const { return root_; }
  // Parses the text. On the parse-error exit the message is stored in lastError_ and null returned.
  anim_Database* load(const std::string& text);
  // The message of the parse-error exit the text ends in ("" when it loads or is a syntax error).
  std::string errorOf(const std::string& text);

  std::string lastError_;
  std::vector<anim_Database*> databases_;  // freed at the end
  std::string root_;
  std::string savedRoot_;
};

}  // namespace anim_test
