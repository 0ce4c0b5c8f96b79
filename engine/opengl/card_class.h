// Graphics-card classes of the OpenGL back end and the text tests they rest on. Nothing here needs a
// GL context: the back end hands in the vendor, renderer and extension strings it read.
#pragma once

#include <cstdint>

// The classes the vendor and renderer strings decide. What each changes in the back end:
//   3 (a 3dfx board): triangles sent element by element, no scissor on the view-port clear;
//   4, 257: alpha scale 1.001 at set-up; 5: no mipmaps, solid and alpha halves defined at once;
//   9: mipmaps of four components and merged halves uploaded whole; 4, 7, 9, 257: internal formats.
enum : int32_t {
  qv_kCardOther = 0,
  qv_kCard3dfx = 3,
  qv_kCardMatrox = 4,
  qv_kCardIntel740 = 5,
  qv_kCardGeForce = 6,
  qv_kCardSavage4 = 7,
  qv_kCardRadeon = 8,
  qv_kCardSavage2000 = 9,
  qv_kCardIntel = 10,
  qv_kCardRage = 257,
};

// The class of a card from its vendor and renderer strings (null counts as empty), first rule that
// holds: renderer has "3dfx" -> 3; vendor has the word "ATI" or renderer has "Rage": renderer has
// "Radeon" and not "RAGE 128" -> 8, else 257; vendor has "Matrox" -> 4; vendor has "Intel": renderer
// has "Intel740" or "Intel 740" -> 5, else 10; renderer has "GeForce" -> 6; vendor has "S3" and
// renderer "Savage2000" -> 9, or "Savage4" -> 7; else 0. Every test ignores case; "ATI" must stand as
// a word of its own (so "NVIDIA Corporation" is not that vendor), the others are plain substrings.
int32_t qv_OGL_CardClass(const char* vendor, const char* renderer);

// True when `word` occurs in `text` (ignoring ASCII case) with no letter or digit directly before or
// after it. False for null or empty arguments.
bool qv_OGL_HasWord(const char* text, const char* word);

// True when `name` is one of the blank-separated tokens of an extension list, compared whole and
// ignoring ASCII case: the last name of the list counts although no blank follows it, and a name
// never matches a longer one that begins with it. False for null or empty arguments.
bool qv_OGL_ExtensionListed(const char* list, const char* name);
