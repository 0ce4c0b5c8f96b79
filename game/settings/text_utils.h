// Small text utilities of the game shell: the decimal-point fix that text readers run before the
// runtime's formatted input, locale-free number scanning and printing, the level-name order, and
// the debug loggers (only empty stubs and the closing of log files are still used).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Replaces every '.' that has a decimal digit directly before and after it by the first character
// of the process's current decimal point (localeconv). Under the "C" numeric locale, which the game
// never leaves, nothing changes. Readers that scan numbers with sscanf("%f") call it first.
void fixDecimalPoint(char* text);

// The level catalogue's sort order: byte by byte as unsigned characters; -1, 0 or 1.
int compareLevelNames(const char* a, const char* b);

// Debug log files: slots that a logger may open. closeLogFiles closes every open one and forgets it
// (the fatal exit calls it). No path of the program opens one today.
constexpr int kDebugLogFileCount = 3;
extern FILE* gDebugLogFiles[kDebugLogFileCount];
void closeLogFiles();

// The empty loggers that the renderer's card detection and the engine's trace points call,
// debugLogTextNoop and debugTraceNoop, are declared with the engine's game hooks
// (engine/base/game_hooks.h) and defined in text_utils.cpp.

// Locale-free numbers, independent of the process locale.
//
// scanDecimalNumber reads a number the way "%f" input begins one: leading blanks and tabs skipped,
// an optional sign, digits with an optional decimal point that may be '.' or ',', and an optional
// exponent. At least one digit is required; "inf", "nan" and hexadecimal forms are not numbers here.
// On success it stores the value and, when `end` is given, where reading stopped ("80abc" reads 80).
// False (nothing stored) when no number begins there or it is outside the range of a double.
bool scanDecimalNumber(const char* text, double* value, const char** end = nullptr);

// Reads a decimal integer as "%d" does (leading blanks skipped, optional sign, digits). False when
// there is none or it does not fit 32 bits.
bool scanDecimalInt(const char* text, int32_t* value, const char** end = nullptr);

// Writes the number with six decimals and '.' as the decimal point ("1024.000000", "0.500000"),
// whatever the process locale. Returns the length; the buffer needs kFixedNumberBufferSize bytes.
constexpr size_t kFixedNumberBufferSize = 352;
size_t formatFixedNumber(double value, char* buffer);
