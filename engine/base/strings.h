// The engine's text routines, over zero-terminated 8-bit texts owned by the caller.
//
// No routine here allocates a text, and none checks the room in its destination: the caller
// guarantees it. Each reports 106 for a null text or buffer and returns its failure value (nothing,
// 0, false or null). Case folding touches only the ASCII letters a..z; characters compare as signed
// 8-bit values, so characters from 128 up sort below 0..127.
#pragma once

#include <cstdint>

// ---- Copying and appending ------------------------------------------------------------------------
// Copies source with its terminator; returns the number of characters copied.
int16_t qv_strcpy(char* destination, const char* source);
// Copies at most max characters, then always a terminator (up to max + 1 bytes).
void qv_strcpyMax(char* destination, const char* source, int32_t max);
void qv_strcat(char* destination, const char* source);
// Appends at most max characters and a terminator.
void qv_strcatMax(char* destination, const char* source, int32_t max);
void qv_strcatChar(char* destination, char character);
// Appends the value in signed decimal.
void qv_strcatInt(char* destination, int32_t value);
// A signed decimal: "-" for negatives, no leading zeros, "0" for zero ("-2147483648" for the
// most negative value). At most 12 bytes with the terminator.
void qv_IntToString(char* out, int32_t value);
void qv_ReplaceChar(char* text, char from, char to);

// ---- Measuring --------------------------------------------------------------------------------------
int32_t qv_strlen(const char* text);
int16_t qv_strlenMax(const char* text, int16_t max);

// ---- Comparing and searching ------------------------------------------------------------------------
// Compares a with b while a has characters and fewer than `count` were compared (pass UINT32_MAX
// for no limit), folding case unless caseSensitive. At the first difference: -1 when a's character
// is the smaller, +1 when the greater. When a ends (or count is reached) with no difference: -1 if
// `whole` is set and b goes on, else 0 (so with `whole` clear a equals every text it begins).
int16_t qv_strcomp_Alphabetical(const char* a, uint32_t count, const char* b, bool caseSensitive,
                                bool whole);
// True when qv_strcomp_Alphabetical gives 0 and left no error code.
bool qv_StringsCompare(const char* a, uint32_t count, const char* b, bool caseSensitive, bool whole);
// Whole-text equality.
bool qv_StringsEqual(const char* a, const char* b, bool caseSensitive);
// The first index i from 0 to maxStart - 1 (and not past the text's end) at which the first
// patternLength characters of pattern match the text; -1 when none. A match never runs past the
// text's end. 106 and 0 for a null argument.
int32_t qv_FindSubString(const char* text, const char* pattern, int16_t patternLength,
                         bool caseSensitive, int32_t maxStart);
// The whole pattern, no start limit.
int32_t qv_FindString(const char* text, const char* pattern, bool caseSensitive);

// ---- Names ------------------------------------------------------------------------------------------
// "12.Terrain" becomes "Terrain": one or more digits directly followed by "." are removed in place.
void qv_StripPrefix(char* name);
// Cuts the name at its last "." that is not the first character when the extension with its dot
// is at most 5 characters. Returns the name's length afterwards (0 for an empty name).
int32_t qv_StripExtension(char* name);
// The text in the operating system's form: the same text here.
const char* qv_OSString(const char* text);
// Length-prefixed forms, in static buffers that the next call overwrites. A text of more than
// 255 characters gives 116 with the text and null.
const uint8_t* qv_CtoPString(const char* text);
const char* qv_PtoCString(const uint8_t* text);

// ---- Small routines ---------------------------------------------------------------------------------
// The number of consecutive one-bits from the highest set bit down (0xF800 gives 5); 0 for 0.
int16_t qv_CountMaskBits(uint32_t mask);
// Remembers the window's client rectangle (initially all -1); when it changed, asks every window to
// redraw. 106 for a null window.
void qvu_TrackWindowRect(void* window);
