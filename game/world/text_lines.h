// Line and number scanning for the race world's text files (level info, checkpoints, scenery
// placement): lines end at carriage returns and line feeds, runs of them counting as one, and numbers
// are read without the process locale, the way "%u", "%d" and "%f" input reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Calls fn(line) for every non-empty line of text[0 .. length) (a zero byte also ends the text).
template <typename Fn>
void forEachTextLine(const char* text, size_t length, Fn fn) {
  size_t i = 0;
  while (i < length && text[i] != '\0') {
    while (i < length && (text[i] == '\r' || text[i] == '\n')) ++i;
    const size_t start = i;
    while (i < length && text[i] != '\0' && text[i] != '\r' && text[i] != '\n') ++i;
    if (i > start) fn(std::string_view(text + start, i - start));
  }
}

// Reads numbers from the start of the line, one per letter of `kinds`: 'u' and 'd' a 32-bit integer
// ('u' also takes a minus sign and wraps, as "%u" does), 'f' a float, '*' an integer read and dropped.
// Stops at the first that cannot be read (a value beyond a float's range, "inf" and "nan" included).
// Returns how many were read, the dropped ones counted; values of the rest stay as they were.
int scanLineNumbers(std::string_view line, const char* kinds, double* values);
