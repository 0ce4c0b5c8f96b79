// The scanner of the animation text format.
#include "engine/scene/lmanim_scanner.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace lmanim {

namespace {

// The order must follow the Keyword enum exactly, because scanKeyword() casts an index into this
// table to a Keyword and keywordText() does the reverse. Entries must be in capitals, since
// scanKeyword() raises only the input's letters before comparing.
constexpr const char* kKeywordTexts[] = {
    "VERSION", "SETTINGS", "COORDINATES", "VERTEXNORMALS", "TEXTURES", "UV", "ANIMATIONS", "MODELS",
    "NUMVERTICES", "NUMBONES", "VERTICES", "ID", "POS", "NORMAL", "BONE", "SKELETON", "SKELETONS",
    "MATERIALS", "PRIMITIVES", "POSES", "NAME", "NUMKEYFRAMES", "TIME", "POSE", "TRAN", "ROT", "AMBIENT",
    "DIFFUSE", "SPECULAR", "EMMISION", "SHININESS", "TRANSPARENCY", "FILE", "MATERIAL", "INTERPOLATE",
    "SCALE", "PARENT", "LOCAL", "GLOBAL", "WORLD", "ON", "OFF", "TEXTRIANGLE", "FLATTRIANGLE", "TEXTURE",
    "NUMPRIMITIVES", "MODEL", "UVCOORDS", "V", "T", "N", "DEFAULT", "DEGREES", "NORMALS"};
// Catches a missing or extra entry, but not two entries in the wrong order.
static_assert(sizeof kKeywordTexts / sizeof kKeywordTexts[0] == static_cast<size_t>(Keyword::Count));

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isPunct(char c) {
  switch (c) {
    case '=': case ',': case ':': case '(': case '.': case ')': case ';': case '[': case ']':
      return true;
    default:
      return false;
  }
}

}  // namespace

const char* keywordText(Keyword keyword) {
  const auto i = static_cast<size_t>(keyword);
  // Keyword::Count, the default of a Token, gives "?". So does a negative value, which turns into
  // a huge size_t.
  return i < static_cast<size_t>(Keyword::Count) ? kKeywordTexts[i] : "?";
}

// Cuts the text down to one plain decimal number and lets std::from_chars convert it, independent
// of the locale.
double numberValue(std::string_view text) {
  bool negative = false;
  size_t start = 0;
  // The sign is taken off here because std::from_chars does not accept a leading '+'.
  if (!text.empty() && isSign(text[0])) {
    negative = text[0] == '-';
    start = 1;
  }
  // After one sign a digit or point must follow, so "--5" stops here with 0.
  if (start >= text.size() || !(isDigit(text[start]) || text[start] == '.')) return 0.0;
  size_t end = start;
  while (end < text.size() && isDigit(text[end])) ++end;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && isDigit(text[end])) ++end;
  }
  double value = 0.0;
  const char* first = text.data() + start;
  const char* last = text.data() + end;
  // The fixed format keeps exponents out. An out-of-range result leaves value unchanged, so the
  // branches below have to choose one.
  const auto result = std::from_chars(first, last, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large for a double (a digit other than 0 before the point), else too small: 0.
    bool large = false;
    for (const char* p = first; p < last && *p != '.'; ++p) large = large || *p != '0';
    value = large ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

void Scanner::report(std::string text) {
  // Counting does not stop the scan: the callers go on with a clamped, shortened or skipped piece
  // of input.
  ++illegalCount_;
  lastReport_ = std::move(text);
}

// Measures the longest number at position_ first and moves position_ only once its length is
// accepted. On false neither position_ nor the token has changed, so next() can try another
// reading of the same character.
bool Scanner::scanNumber(Token& token) {
  const size_t start = position_;
  size_t p = start;
  while (p < input_.size() && isSign(input_[p])) ++p;
  const size_t digitsStart = p;
  while (p < input_.size() && isDigit(input_[p])) ++p;
  const bool hasDigits = p > digitsStart;
  size_t end = 0;
  bool isFloat = false;
  // The point belongs to the number only when a digit follows it. "1.5" is one Float, while "1."
  // gives the Int 1 and leaves the point for the next call, which returns it as punctuation.
  if (p + 1 < input_.size() && input_[p] == '.' && isDigit(input_[p + 1])) {
    p += 1;
    while (p < input_.size() && isDigit(input_[p])) ++p;
    end = p;
    isFloat = true;
  } else if (hasDigits) {
    end = p;
  } else {
    return false;
  }
  const std::string_view text = input_.substr(start, end - start);
  if (text.size() > kMaxTokenLength) {
    token.kind = TokenKind::Fatal;
    token.text = "token too large, exceeds YYLMAX";
    return true;
  }
  position_ = end;
  const double value = numberValue(text);
  if (isFloat) {
    token.kind = TokenKind::Float;
    token.floatValue = static_cast<float>(value);
    return true;
  }
  token.kind = TokenKind::Int;
  // The range is checked while the value is still a double, because converting an out-of-range
  // double to int32_t is undefined. Infinity from numberValue() ends up here too.
  if (value > 2147483647.0) {
    report("Constant is out of range: " + std::string(text));
    token.intValue = std::numeric_limits<int32_t>::max();
  } else if (value < -2147483648.0) {
    report("Constant is out of range: " + std::string(text));
    token.intValue = std::numeric_limits<int32_t>::min();
  } else {
    token.intValue = static_cast<int32_t>(value);
  }
  return true;
}

// Tries every keyword at position_ and keeps the longest full match, so table order does not
// affect the result. For "poses" the entries POS, POSE and POSES all match, and POSES wins with
// length 5.
bool Scanner::scanKeyword(Token& token) {
  size_t bestLength = 0;
  int bestIndex = -1;
  for (int k = 0; k < static_cast<int>(Keyword::Count); ++k) {
    const char* word = kKeywordTexts[k];
    size_t length = 0;
    while (word[length] != 0 && position_ + length < input_.size() &&
           upper(input_[position_ + length]) == word[length]) {
      ++length;
    }
    // Reaching the terminator means the whole word matched; input that ends inside a word does not
    // count.
    if (word[length] == 0 && length > bestLength) {
      bestLength = length;
      bestIndex = k;
    }
  }
  if (bestIndex < 0) return false;
  token.kind = TokenKind::Keyword;
  token.keyword = static_cast<Keyword>(bestIndex);
  position_ += bestLength;
  return true;
}

// The first character picks the branch. Blanks, comments and illegal characters loop on, and
// anything that forms a token returns at once with position_ just behind it, except for a Fatal
// token, which sets stopped_ so that later calls return End.
Token Scanner::next() {
  Token token;
  while (!stopped_ && position_ < input_.size()) {
    const char c = input_[position_];
    if (c == ' ' || c == '\t' || c == '\n') {
      ++position_;
      continue;
    }
    // A single slash fails this test and ends up reported as illegal.
    if (c == '/' && position_ + 1 < input_.size() && input_[position_ + 1] == '/') {
      const size_t newline = input_.find('\n', position_ + 2);
      position_ = newline == std::string_view::npos ? input_.size() : newline + 1;
      continue;
    }
    if (c == '"') {
      const size_t close = input_.find('"', position_ + 1);
      if (close != std::string_view::npos) {
        // Both quotes count towards the length, so the value starts one character in and is length
        // - 2 long.
        const size_t length = close - position_ + 1;
        if (length > kMaxTokenLength) {
          token.kind = TokenKind::Fatal;
          token.text = "token too large, exceeds YYLMAX";
          stopped_ = true;
          return token;
        }
        std::string_view value = input_.substr(position_ + 1, length - 2);
        // A value of 253 characters has length 255 and passes whole; one of 254 has length 256, is
        // reported and loses its last character.
        if (length > kMaxStringToken) {
          report("String too long: " + std::string(input_.substr(position_, length)));
          value = value.substr(0, kKeptStringLength);
        }
        token.kind = TokenKind::String;
        token.text.assign(value);
        // Moves past the closing quote even when the value was cut, so the dropped characters are
        // not scanned as tokens.
        position_ = close + 1;
        return token;
      }
      // An unclosed quote starts no token.
    } else if (isSign(c) || isDigit(c) || c == '.') {
      if (scanNumber(token)) {
        if (token.kind == TokenKind::Fatal) stopped_ = true;
        return token;
      }
      // A point without a digit after it is punctuation. A sign without a number falls through to
      // the report below.
      if (c == '.') {
        token.kind = TokenKind::Punct;
        token.punct = c;
        token.text.assign(1, c);
        ++position_;
        return token;
      }
    } else if (isPunct(c)) {
      token.kind = TokenKind::Punct;
      token.punct = c;
      token.text.assign(1, c);
      ++position_;
      return token;
    } else if (scanKeyword(token)) {
      return token;
    }
    report(std::string("illegal character: ") + c);
    // Skipping exactly one character guarantees progress and lets scanning resume at the next one.
    ++position_;
  }
  token.kind = TokenKind::End;
  return token;
}

}  // namespace lmanim
