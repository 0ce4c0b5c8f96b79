// Chat translation: a chat line translated between English and one of four other languages by posting
// it to a web translation page (the translation endpoint of online_endpoints.h, plain HTTP) and taking
// the translated line out of the page that comes back. The program keeps one translator,
// gChatTranslator, off until a caller chooses a language pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

inline constexpr int32_t kTranslationModeCount = 11;  // 0 off, 1 to 10 a language pair
inline constexpr int32_t kTranslationRequestBufferSize = 10000;
inline constexpr int32_t kTranslationReplyBufferSize = 20000;
inline constexpr int32_t kTranslationBodyMax = 199;  // the form body "lp=..&urltext=.."
inline constexpr const char* kTranslationFailedText = "(Translation failed)";

class ChatTranslator {
 public:
  // A change of mode: leaving 0 allocates both buffers, returning to 0 frees them.
  void setMode(int32_t mode);
  int32_t getMode() const { return mode; }
  // 0 to 9 advance by one; 10 (and anything above) returns to 0.
  void nextMode();
  // The pair code sent for an outgoing line (own text) or an incoming one; none outside modes 1 to 10.
  const char* languagePair(bool outgoing) const;
  // "Translation mode: ..." of the current mode.
  const char* modeText() const;
  // Replaces `text` (a buffer of `capacity` bytes holding a terminated line) by its translation, cut to
  // the buffer. True when translated, or in mode 0 (text untouched, nothing sent); false on failure,
  // when the text reads "(Translation failed)" unless the mode has no language pair.
  bool translate(bool outgoing, char* text, size_t capacity);
  template <size_t N>
  bool translate(bool outgoing, char (&text)[N]) {
    return translate(outgoing, text, N);
  }

  int32_t mode = 0;
  std::unique_ptr<char[]> requestBuffer;  // kTranslationRequestBufferSize bytes while the mode is not 0
  std::unique_ptr<char[]> replyBuffer;    // kTranslationReplyBufferSize bytes while the mode is not 0
};

extern ChatTranslator gChatTranslator;

// The form body for a line: "lp=<pair>&urltext=<text>", blanks written as '+' and every other
// character outside letters, digits and "-_.*" as %XX, cut (never inside an escape) to
// kTranslationBodyMax characters.
std::string translationFormBody(const char* pair, const char* text);

// The translated line of a page: the line after the first line that holds "textarea", unless that
// line holds "textarea" itself (an empty text area). False when the page has no such line.
bool takeTranslatedLine(const char* page, size_t length, std::string* line);
