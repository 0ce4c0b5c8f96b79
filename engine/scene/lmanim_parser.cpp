// The parser of the animation text format: recursive descent with one token of look-ahead over the
// scanner's tokens. Lists are read by loops, so no list, however long, deepens the call stack.
//
//   file       := VERSION float settings textures materials skeletons models poses <end>
//   settings   := SETTINGS ["("] COORDINATES (GLOBAL|LOCAL|WORLD) VERTEXNORMALS onoff TEXTURES onoff
//                 UV onoff ANIMATIONS onoff DEGREES onoff SCALE float [")" when opened]
//   textures   := TEXTURES int list(TEXTURE int NAME string [MATERIAL int string] FILE string)
//   materials  := MATERIALS int list(MATERIAL int NAME string AMBIENT f f f DIFFUSE f f f SPECULAR f f f
//                 EMMISION f f f TEXTURE int TRANSPARENCY float)
//   skeletons  := SKELETONS int list(SKELETON int string NUMBONES int list(bone))
//   bone       := BONE int NAME string PARENT int string (POS f f f ROT f f f SCALE f f f
//                                                         | ROT f f f SCALE f f f INTERPOLATE f)
//   models     := MODELS int list(MODEL int NAME string SKELETON int string NUMVERTICES int
//                 NUMPRIMITIVES int VERTICES int list(vertex) UVCOORDS int list(uv)
//                 NORMALS int list(normal) PRIMITIVES int list(primitive))
//   vertex     := ID int BONE int string POS f f f [NORMAL f f f] | f f f [int string] | DEFAULT BONE int string
//   uv         := ID int UV f f | f f
//   normal     := ID int NORMAL f f f | f f f
//   primitive  := TEXTRIANGLE MATERIAL int string TEXTURE int string VERTICES int int int UV (f f f f f f | int int int)
//               | V int int int (N int int int T int int int | T int int int)
//               | FLATTRIANGLE VERTICES int int int | DEFAULT MATERIAL int string TEXTURE int string
//   poses      := POSES int SKELETON int string list(POSE int NAME string NUMBONES int list(poseBone))
//   poseBone   := BONE int string (ROT f f f [TRAN f f f SCALE f f f] | POS f f f ROT f f f
//                                  | INTERPOLATE f TRAN f f f SCALE f f f)
//   list(x)    := "(" x* ")" | x*
#include <string>

#include "engine/scene/lmanim_actions.h"

namespace lmanim {

namespace {

using K = Keyword;

// Unwinds the parse on a syntax error.
struct SyntaxError {};

class Parser {
 public:
  explicit Parser(Scanner& scanner) : scanner_(scanner) { advance(); }

  void file() {
    expect(K::VERSION);
    floatValue();
    settings();
    expect(K::TEXTURES);
    intValue();
    list([this] { return isKeyword(K::TEXTURE); }, [this] { texture(); });
    expect(K::MATERIALS);
    intValue();
    list([this] { return isKeyword(K::MATERIAL); }, [this] { material(); });
    expect(K::SKELETONS);
    action::skeletonsHead(intValue());
    list([this] { return isKeyword(K::SKELETON); }, [this] { skeleton(); });
    expect(K::MODELS);
    action::modelsHead(intValue());
    list([this] { return isKeyword(K::MODEL); }, [this] { model(); });
    poses();
    if (token_.kind != TokenKind::End) throw SyntaxError{};
  }

 private:
  void advance() {
    token_ = scanner_.next();
    if (token_.kind == TokenKind::Fatal) action::scannerFatal(token_.text);
  }

  bool isKeyword(K keyword) const { return token_.kind == TokenKind::Keyword && token_.keyword == keyword; }
  bool isPunct(char c) const { return token_.kind == TokenKind::Punct && token_.punct == c; }

  void expect(K keyword) {
    if (!isKeyword(keyword)) throw SyntaxError{};
    advance();
  }
  void expectPunct(char c) {
    if (!isPunct(c)) throw SyntaxError{};
    advance();
  }
  bool acceptPunct(char c) {
    if (!isPunct(c)) return false;
    advance();
    return true;
  }
  int32_t intValue() {
    if (token_.kind != TokenKind::Int) throw SyntaxError{};
    const int32_t value = token_.intValue;
    advance();
    return value;
  }
  float floatValue() {
    if (token_.kind != TokenKind::Float) throw SyntaxError{};
    const float value = token_.floatValue;
    advance();
    return value;
  }
  void floats(float* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = floatValue();
  }
  // A keyword and the number and name it refers to (keyword, integer, string); the number.
  int32_t reference(K keyword) {
    expect(keyword);
    const int32_t number = intValue();
    stringValue();
    return number;
  }
  std::string stringValue() {
    if (token_.kind != TokenKind::String) throw SyntaxError{};
    std::string value = std::move(token_.text);
    advance();
    return value;
  }
  Colour3 colour() {
    Colour3 c;
    c.r = floatValue();
    c.g = floatValue();
    c.b = floatValue();
    return c;
  }
  void onOff() {
    if (!isKeyword(K::ON) && !isKeyword(K::OFF)) throw SyntaxError{};
    advance();
  }

  // A list, optionally in parentheses. Returns whether it was parenthesised.
  template <typename Starts, typename Element>
  bool list(Starts starts, Element element) {
    const bool parenthesised = acceptPunct('(');
    while (starts()) element();
    if (parenthesised) expectPunct(')');
    return parenthesised;
  }

  void settings() {
    expect(K::SETTINGS);
    const bool parenthesised = acceptPunct('(');
    expect(K::COORDINATES);
    if (!isKeyword(K::GLOBAL) && !isKeyword(K::LOCAL) && !isKeyword(K::WORLD)) throw SyntaxError{};
    advance();
    expect(K::VERTEXNORMALS);
    onOff();
    expect(K::TEXTURES);
    onOff();
    expect(K::UV);
    onOff();
    expect(K::ANIMATIONS);
    onOff();
    expect(K::DEGREES);
    onOff();
    expect(K::SCALE);
    action::settingsScale(floatValue());
    if (parenthesised) expectPunct(')');
  }

  void texture() {
    expect(K::TEXTURE);
    const int32_t number = intValue();
    expect(K::NAME);
    const std::string name = stringValue();
    if (isKeyword(K::MATERIAL)) {
      advance();
      intValue();
      stringValue();
    }
    expect(K::FILE);
    const std::string file = stringValue();
    action::texture(number, name, file);
  }

  void material() {
    expect(K::MATERIAL);
    const int32_t number = intValue();
    expect(K::NAME);
    const std::string name = stringValue();
    expect(K::AMBIENT);
    const Colour3 ambient = colour();
    expect(K::DIFFUSE);
    const Colour3 diffuse = colour();
    expect(K::SPECULAR);
    const Colour3 specular = colour();
    expect(K::EMMISION);
    const Colour3 emission = colour();
    expect(K::TEXTURE);
    const int32_t texture = intValue();
    expect(K::TRANSPARENCY);
    const float transparency = floatValue();
    action::material(number, name, ambient, diffuse, specular, emission, texture, transparency);
  }

  void skeleton() {
    const int32_t number = reference(K::SKELETON);
    expect(K::NUMBONES);
    action::skeletonHead(number, intValue());
    list([this] { return isKeyword(K::BONE); }, [this] { bone(); });
    action::skeletonEnd();
  }

  void bone() {
    expect(K::BONE);
    const int32_t number = intValue();
    expect(K::NAME);
    const std::string name = stringValue();
    const int32_t parent = reference(K::PARENT);
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3];
    float scale[3];
    float interpolate = 0.0f;
    // Either a position first, or an interpolation weight last.
    const bool hasPosition = isKeyword(K::POS);
    if (hasPosition) {
      advance();
      floats(position, 3);
    }
    expect(K::ROT);
    floats(rotation, 3);
    expect(K::SCALE);
    floats(scale, 3);
    if (!hasPosition) {
      expect(K::INTERPOLATE);
      interpolate = floatValue();
    }
    action::bone(number, name, parent, position, rotation, interpolate);
  }

  void model() {
    expect(K::MODEL);
    const int32_t number = intValue();
    expect(K::NAME);
    const std::string name = stringValue();
    const int32_t skeleton = reference(K::SKELETON);
    expect(K::NUMVERTICES);
    const int32_t vertexCount = intValue();
    expect(K::NUMPRIMITIVES);
    action::modelHead(number, name, skeleton, vertexCount, intValue());

    expect(K::VERTICES);
    intValue();
    action::verticesHead();
    list([this] { return isKeyword(K::ID) || isKeyword(K::DEFAULT) || token_.kind == TokenKind::Float; },
         [this] { vertex(); });

    expect(K::UVCOORDS);
    action::uvHead(intValue());
    list([this] { return isKeyword(K::ID) || token_.kind == TokenKind::Float; }, [this] { uv(); });

    expect(K::NORMALS);
    action::normalsHead(intValue());
    list([this] { return isKeyword(K::ID) || token_.kind == TokenKind::Float; }, [this] { normal(); });
    action::normalsEnd();

    expect(K::PRIMITIVES);
    action::primitivesHead(intValue());
    const bool parenthesised =
        list([this] { return isKeyword(K::TEXTRIANGLE) || isKeyword(K::V) || isKeyword(K::FLATTRIANGLE) ||
                             isKeyword(K::DEFAULT); },
             [this] { primitive(); });
    action::primitivesEnd(parenthesised);
    action::modelEnd();
  }

  void vertex() {
    float p[3];
    if (isKeyword(K::ID)) {
      advance();
      intValue();
      const int32_t bone = reference(K::BONE);
      expect(K::POS);
      floats(p, 3);
      if (isKeyword(K::NORMAL)) {
        advance();
        float n[3];
        floats(n, 3);
      }
      action::vertex(p[0], p[1], p[2], bone);
    } else if (isKeyword(K::DEFAULT)) {
      advance();
      const int32_t bone = reference(K::BONE);
      action::defaultBone(bone);
    } else {
      floats(p, 3);
      if (token_.kind == TokenKind::Int) {
        const int32_t bone = intValue();
        stringValue();
        action::vertex(p[0], p[1], p[2], bone);
      } else {
        action::vertex(p[0], p[1], p[2], action::kUseDefaultBone);
      }
    }
  }

  void uv() {
    if (isKeyword(K::ID)) {
      advance();
      intValue();
      expect(K::UV);
    }
    const float u = floatValue();
    const float v = floatValue();
    action::uv(u, v);
  }

  void normal() {
    if (isKeyword(K::ID)) {
      advance();
      intValue();
      expect(K::NORMAL);
    }
    float n[3];
    floats(n, 3);
    action::normal(n[0], n[1], n[2]);
  }

  void three(int32_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = intValue();
  }

  void primitive() {
    int32_t vertices[3];
    int32_t uvs[3];
    if (isKeyword(K::TEXTRIANGLE)) {
      advance();
      const int32_t material = reference(K::MATERIAL);
      const int32_t texture = reference(K::TEXTURE);
      expect(K::VERTICES);
      three(vertices);
      expect(K::UV);
      if (token_.kind == TokenKind::Float) {
        float ignored[6];
        floats(ignored, 6);
        return;
      }
      three(uvs);
      action::texTriangle(material, texture, vertices, uvs);
    } else if (isKeyword(K::V)) {
      advance();
      three(vertices);
      if (isKeyword(K::N)) {
        advance();
        int32_t normals[3];
        three(normals);
        expect(K::T);
        three(uvs);
        action::normalTexTriangle(vertices, normals, uvs);
      } else {
        expect(K::T);
        three(uvs);
        action::defaultTexTriangle(vertices, uvs);
      }
    } else if (isKeyword(K::FLATTRIANGLE)) {
      advance();
      expect(K::VERTICES);
      three(vertices);
    } else {
      expect(K::DEFAULT);
      const int32_t material = reference(K::MATERIAL);
      const int32_t texture = reference(K::TEXTURE);
      action::defaultMaterial(material, texture);
    }
  }

  void poses() {
    expect(K::POSES);
    const int32_t count = intValue();
    const int32_t skeleton = reference(K::SKELETON);
    action::posesHead(count, skeleton);
    list([this] { return isKeyword(K::POSE); }, [this] { pose(); });
  }

  void pose() {
    expect(K::POSE);
    const int32_t number = intValue();
    expect(K::NAME);
    stringValue();
    expect(K::NUMBONES);
    action::poseHead(number, intValue());
    list([this] { return isKeyword(K::BONE); }, [this] { poseBone(); });
  }

  void poseBone() {
    const int32_t bone = reference(K::BONE);
    float position[3];
    float rotation[3];
    float ignored[3];
    if (isKeyword(K::ROT)) {
      advance();
      floats(rotation, 3);
      if (isKeyword(K::TRAN)) {
        advance();
        floats(ignored, 3);
        expect(K::SCALE);
        floats(ignored, 3);
        return;
      }
      action::poseBone(bone, nullptr, rotation);
    } else if (isKeyword(K::POS)) {
      advance();
      floats(position, 3);
      expect(K::ROT);
      floats(rotation, 3);
      action::poseBone(bone, position, rotation);
    } else {
      expect(K::INTERPOLATE);
      floatValue();
      expect(K::TRAN);
      floats(ignored, 3);
      expect(K::SCALE);
      floats(ignored, 3);
    }
  }

  Scanner& scanner_;
  Token token_;
};

}  // namespace

bool parse(Scanner& scanner, int32_t* syntaxErrors) {
  try {
    Parser parser(scanner);
    parser.file();
    return true;
  } catch (const SyntaxError&) {
    // "parse error": counted by the error hook, nothing shown.
    if (syntaxErrors != nullptr) ++*syntaxErrors;
    return false;
  }
}

}  // namespace lmanim
