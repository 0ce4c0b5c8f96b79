/*
 * Sorts a graphics card into a class by searching its vendor and renderer strings, and looks up
 * names in an extension list. The substring, word and list tests share one comparison that folds
 * ASCII case. The class rules run from top to bottom and the first that holds decides.
 */
#include "engine/opengl/card_class.h"

#include <cstring>

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool sameIgnoringCase(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The first position at or after `from` where `pattern` occurs, ignoring case; null when none.
const char* findFrom(const char* from, const char* pattern, size_t length) {
  size_t remaining = std::strlen(from);
  // remaining counts the characters from p to the terminator, so the comparison never reads past
  // the end of the text; an empty pattern finds nothing.
  for (const char* p = from; remaining >= length && length > 0; ++p, --remaining) {
    if (sameIgnoringCase(p, pattern, length)) return p;
  }
  return nullptr;
}

bool has(const char* text, const char* pattern) {
  if (text == nullptr) return false;
  return findFrom(text, pattern, std::strlen(pattern)) != nullptr;
}

}  // namespace

bool qv_OGL_HasWord(const char* text, const char* word) {
  if (text == nullptr || word == nullptr || *word == '\0') return false;
  const size_t length = std::strlen(word);
  // A rejected hit moves the search on by one character only: in "NATION ATI" the hit at 1 fails
  // and the one at 7 counts.
  for (const char* at = findFrom(text, word, length); at != nullptr; at = findFrom(at + 1, word, length)) {
    const bool startsWord = at == text || !isWordChar(at[-1]);
    // at[length] is at the furthest the terminator, which is no word character, so a word that
    // ends the text counts.
    const bool endsWord = !isWordChar(at[length]);
    if (startsWord && endsWord) return true;
  }
  return false;
}

bool qv_OGL_ExtensionListed(const char* list, const char* name) {
  if (list == nullptr || name == nullptr || *name == '\0') return false;
  const size_t length = std::strlen(name);
  const char* p = list;
  while (*p != '\0') {
    while (*p == ' ') ++p;
    const char* start = p;
    while (*p != '\0' && *p != ' ') ++p;
    if (static_cast<size_t>(p - start) == length && sameIgnoringCase(start, name, length)) return true;
  }
  return false;
}

int32_t qv_OGL_CardClass(const char* vendor, const char* renderer) {
  if (has(renderer, "3dfx")) return qv_kCard3dfx;
  if (qv_OGL_HasWord(vendor, "ATI") || has(renderer, "Rage")) {
    return (has(renderer, "Radeon") && !has(renderer, "RAGE 128")) ? qv_kCardRadeon : qv_kCardRage;
  }
  if (has(vendor, "Matrox")) return qv_kCardMatrox;
  if (has(vendor, "Intel")) {
    return (has(renderer, "Intel740") || has(renderer, "Intel 740")) ? qv_kCardIntel740 : qv_kCardIntel;
  }
  if (has(renderer, "GeForce")) return qv_kCardGeForce;
  if (has(vendor, "S3")) {
    // An S3 renderer with neither name leaves this block and ends as qv_kCardOther.
    if (has(renderer, "Savage2000")) return qv_kCardSavage2000;
    if (has(renderer, "Savage4")) return qv_kCardSavage4;
  }
  return qv_kCardOther;
}
