// The scanner of the animation text format ("data\lmanim\Rider.lmanim").
//
// Tokens: keywords (case-insensitive; the longest keyword that matches wins, with no need for a word
// boundary after it), the punctuation "=" "," ":" "(" "." ")" ";" "[" "]", integers (any number of
// signs, then digits), floats (any number of signs, optional digits, a decimal point and digits; no
// exponent) and strings (text between double quotes, newlines included). Blanks, tabs and newlines
// separate tokens; "//" starts a comment that runs to the end of the line (newline included). Any other
// character is an illegal token: it is counted and skipped.
//
// A number's value is its text read with at most one sign (two or more signs give 0). An integer above
// 2147483647 (or below -2147483648) is counted like an illegal token and held at the limit. A string of
// more than 255 characters, quotes included, is counted and keeps its first 253 characters. A token of
// more than 8191 characters is fatal: the scanner hands out a Fatal token with the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lmanim {

enum class Keyword : int16_t {
  VERSION, SETTINGS, COORDINATES, VERTEXNORMALS, TEXTURES, UV, ANIMATIONS, MODELS, NUMVERTICES, NUMBONES,
  VERTICES, ID, POS, NORMAL, BONE, SKELETON, SKELETONS, MATERIALS, PRIMITIVES, POSES, NAME, NUMKEYFRAMES,
  TIME, POSE, TRAN, ROT, AMBIENT, DIFFUSE, SPECULAR, EMMISION, SHININESS, TRANSPARENCY, FILE, MATERIAL,
  INTERPOLATE, SCALE, PARENT, LOCAL, GLOBAL, WORLD, ON, OFF, TEXTRIANGLE, FLATTRIANGLE, TEXTURE,
  NUMPRIMITIVES, MODEL, UVCOORDS, V, T, N, DEFAULT, DEGREES, NORMALS,
  Count
};

// The keyword's text in capitals.
const char* keywordText(Keyword keyword);

enum class TokenKind : int16_t { End, Keyword, Int, Float, String, Punct, Fatal };

struct Token {
  TokenKind kind = TokenKind::End;
  Keyword keyword = Keyword::Count;  // for TokenKind::Keyword
  int32_t intValue = 0;               // for Int
  float floatValue = 0.0f;            // for Float
  char punct = 0;                     // for Punct
  std::string text;                   // a string's value; the message of a Fatal token
};

// The longest token the scanner takes.
inline constexpr size_t kMaxTokenLength = 8191;
// The longest string token, quotes included, and what is kept of a longer one.
inline constexpr size_t kMaxStringToken = 255;
inline constexpr size_t kKeptStringLength = 253;

class Scanner {
 public:
  explicit Scanner(std::string_view input) : input_(input) {}

  // The next token; End at the end of the input (and after a Fatal token).
  Token next();

  // Illegal characters, out-of-range integers and over-long strings met so far.
  int32_t illegalCount() const { return illegalCount_; }
  // The report of the last counted problem ("Constant is out of range: ...", "String too long: ...",
  // or the illegal character).
  const std::string& lastReport() const { return lastReport_; }

 private:
  void report(std::string text);
  bool scanNumber(Token& token);
  bool scanKeyword(Token& token);

  std::string_view input_;
  size_t position_ = 0;
  bool stopped_ = false;
  int32_t illegalCount_ = 0;
  std::string lastReport_;
};

// The value of a number token's text: one optional sign, digits, optionally a point and digits. A text
// with a second sign reads as 0. Values beyond the double range read as infinity.
double numberValue(std::string_view text);

}  // namespace lmanim
