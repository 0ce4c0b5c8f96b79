// The game shell's debug loggers that nothing in the game calls. Each opens its file in the game root on
// first use, through the slots of gDebugLogFiles (text_utils.h), so the fatal exit's closeLogFiles closes
// them:
//  - the rotating log "KV-Log-%04d.txt" (slot 0): the start deletes every "KV-Log-*.txt" of the game root
//    and opens number 0; each rotation closes the current file, moves to the next number, deletes the
//    file ten numbers back and opens the next;
//  - two AI loggers, "VisualizationAiSpline_log.txt" (slot 1, messages up to 4095 characters) and
//    "AI_Visualization_log.txt" (slot 2, up to 1023), each created afresh ("w+") on its first message,
//    every message written and flushed;
//  - the lap-times writer, which appends one line to "Laptimes.txt";
//  - printers to the error stream and to the output stream (the latter under a level mask), each of which
//    can be re-opened onto a file of the game root, and a printer that ends the program through the quit
//    point with exit code -1 after printing;
//  - twelve empty logging stubs.
#pragma once

#include <cstdint>
#include <cstdio>

// The rotating log.
constexpr int kRotatingLogSlot = 0;
constexpr int kAiSplineLogSlot = 1;
constexpr int kAiVisualizationLogSlot = 2;
constexpr int kRotatingLogKeep = 10;  // the rotation deletes the file this many numbers back
// False when the first file cannot be opened.
bool startRotatingLog();
// False when the next file cannot be opened (logging then stops until the next start).
bool rotateLog();
// The number of the current file; -1 before the start.
int32_t rotatingLogNumber();
// Writes one formatted message into the current file and flushes it; nothing without a file.
void printRotatingLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

void logAiSpline(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logAiVisualization(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the line and a line feed to "Laptimes.txt". False when the file cannot be opened.
bool appendLapTimeLine(const char* line);

// The printers. The error stream starts as stderr and the output stream as stdout.
void printToErrorStream(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void printToErrorStreamAndQuit(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Printed only when `level` shares a bit with the mask (all bits at start).
void printToOutput(uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void setOutputLevelMask(uint32_t mask);
// Re-open a stream onto a file of the game root (created afresh); false when it cannot be created, the
// stream then stays as it was. Null takes the stream back to stderr or stdout.
bool reopenErrorStream(const char* gamePath);
bool reopenOutputStream(const char* gamePath);

// Back to the state at program start: the printers on stderr and stdout (files closed), every mask bit
// set, the rotating log's number -1. The log slots are closeLogFiles' business.
void resetDebugLogs();

// Empty logging stubs.
void logStubText(const char* text);
void logStubFormat(const char* format, ...);
void logStubNumber(int32_t value);
void logStubFloat(float value);
void logStubVector(float x, float y, float z);
void logStubRacer(int32_t racer, const char* text);
void logStubNetwork(const char* format, ...);
void logStubPhysics(const char* format, ...);
void logStubSound(const char* format, ...);
void logStubOpen(const char* name);
void logStubClose();
void logStubFlush();
