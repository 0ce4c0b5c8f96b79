/*
 * Writes debug text to files of the game root and to an error and an output stream that can be
 * redirected. The log files sit in the shared slots of gDebugLogFiles, which code elsewhere may
 * close, so the writers test their slot for null at each call. The rotating log stays silent until
 * a start or a rotation has opened a file, while the AI loggers open theirs on demand. The stream
 * printers look up their stream at each call, so a redirection takes effect with the next message.
 */
#include "game/settings/debug_logs.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/quit.h"
#include "game/settings/text_utils.h"
#include "platform/paths.h"

namespace {

constexpr const char* kAiSplineLogName = "VisualizationAiSpline_log.txt";
constexpr const char* kAiVisualizationLogName = "AI_Visualization_log.txt";
constexpr const char* kLapTimesName = "Laptimes.txt";
constexpr size_t kAiSplineMessageSize = 4096;
constexpr size_t kAiVisualizationMessageSize = 1024;
constexpr size_t kPrinterMessageSize = 4096;

// Starting at -1 lets a rotation without a prior start open number 0.
int32_t gRotatingNumber = -1;
FILE* gErrorFile = nullptr;   // the error stream re-opened onto a file, else null (stderr)
FILE* gOutputFile = nullptr;  // the output stream re-opened onto a file, else null (stdout)
uint32_t gOutputMask = 0xFFFFFFFFu;

std::string rotatingName(int32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "KV-Log-%04d.txt", static_cast<int>(number));
  return name;
}

FILE* openInRoot(const char* name, const char* mode) {
  return std::fopen(platform::resolvePath(name).c_str(), mode);
}

void closeSlot(int slot) {
  if (gDebugLogFiles[slot] != nullptr) {
    std::fclose(gDebugLogFiles[slot]);
    gDebugLogFiles[slot] = nullptr;
  }
}

bool isRotatingLogName(const std::string& name) {
  // Eleven is the prefix plus the extension, so at least one character must stand between them:
  // "KV-Log-.txt" is kept. That character need not be a digit, so "KV-Log-old.txt" matches too.
  return name.size() > 11 && name.compare(0, 7, "KV-Log-") == 0 && name.compare(name.size() - 4, 4, ".txt") == 0;
}

// Formats into a buffer of `size` characters and writes and flushes it into the slot's file, which is
// created afresh on first use.
void logInto(int slot, const char* name, size_t size, const char* format, va_list args) {
  if (gDebugLogFiles[slot] == nullptr) gDebugLogFiles[slot] = openInRoot(name, "w+");
  // After a failed open the slot stays null, so the message is dropped and the next one tries to
  // open the file again.
  if (gDebugLogFiles[slot] == nullptr) return;
  std::vector<char> message(size);
  std::vsnprintf(message.data(), size, format, args);
  std::fputs(message.data(), gDebugLogFiles[slot]);
  std::fflush(gDebugLogFiles[slot]);
}

FILE* errorStream() { return gErrorFile != nullptr ? gErrorFile : stderr; }
FILE* outputStream() { return gOutputFile != nullptr ? gOutputFile : stdout; }

bool reopen(FILE*& stream, const char* gamePath) {
  if (gamePath == nullptr) {
    if (stream != nullptr) std::fclose(stream);
    stream = nullptr;
    return true;
  }
  // The new file is opened before the old one is closed; the other order would lose a working
  // stream when the open fails.
  FILE* file = openInRoot(gamePath, "w");
  if (file == nullptr) return false;
  if (stream != nullptr) std::fclose(stream);
  stream = file;
  return true;
}

}  // namespace

bool startRotatingLog() {
  closeSlot(kRotatingLogSlot);
  std::vector<platform::FolderEntry> entries;
  // A failed listing only skips the deletions; number 0 is still opened, and "w" empties it if it
  // was left over.
  if (platform::listFolder(".", entries)) {
    for (const platform::FolderEntry& entry : entries) {
      if (isRotatingLogName(entry.name)) platform::removeFile(entry.name);
    }
  }
  gRotatingNumber = 0;
  gDebugLogFiles[kRotatingLogSlot] = openInRoot(rotatingName(0).c_str(), "w");
  return gDebugLogFiles[kRotatingLogSlot] != nullptr;
}

bool rotateLog() {
  closeSlot(kRotatingLogSlot);
  ++gRotatingNumber;
  // With ten kept, moving to number 9 deletes nothing and moving to number 10 deletes number 0,
  // which leaves 1 to 10.
  if (gRotatingNumber >= kRotatingLogKeep) platform::removeFile(rotatingName(gRotatingNumber - kRotatingLogKeep));
  gDebugLogFiles[kRotatingLogSlot] = openInRoot(rotatingName(gRotatingNumber).c_str(), "w");
  return gDebugLogFiles[kRotatingLogSlot] != nullptr;
}

int32_t rotatingLogNumber() { return gRotatingNumber; }

void printRotatingLog(const char* format, ...) {
  FILE* file = gDebugLogFiles[kRotatingLogSlot];
  if (file == nullptr) return;
  va_list args;
  va_start(args, format);
  // Formats straight into the file, so a message here has no length limit, unlike those that pass
  // through logInto.
  std::vfprintf(file, format, args);
  va_end(args);
  std::fflush(file);
}

void logAiSpline(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logInto(kAiSplineLogSlot, kAiSplineLogName, kAiSplineMessageSize, format, args);
  va_end(args);
}

void logAiVisualization(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logInto(kAiVisualizationLogSlot, kAiVisualizationLogName, kAiVisualizationMessageSize, format, args);
  va_end(args);
}

bool appendLapTimeLine(const char* line) {
  // The file is opened and closed within the call, so it takes no log slot and closeLogFiles has
  // nothing to do for it.
  FILE* file = openInRoot(kLapTimesName, "a");
  if (file == nullptr) return false;
  std::fprintf(file, "%s\n", line != nullptr ? line : "");
  std::fclose(file);
  return true;
}

void printToErrorStream(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(errorStream(), format, args);
  va_end(args);
  std::fflush(errorStream());
}

void printToErrorStreamAndQuit(const char* format, ...) {
  char message[kPrinterMessageSize];
  va_list args;
  va_start(args, format);
  // The text is formatted once into a buffer because both the stream and the exception need it,
  // and a va_list cannot be read twice without a copy. The flush comes before the throw so that
  // the text is out before unwinding starts.
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::fputs(message, errorStream());
  std::fflush(errorStream());
  throw QuitProgram(-1, message);
}

void printToOutput(uint32_t level, const char* format, ...) {
  // With a mask of 6, level 4 is printed and level 1 is dropped. Level 0 shares no bit with any
  // mask, so it is not printed at all.
  if ((level & gOutputMask) == 0) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(outputStream(), format, args);
  va_end(args);
  std::fflush(outputStream());
}

void setOutputLevelMask(uint32_t mask) { gOutputMask = mask; }

bool reopenErrorStream(const char* gamePath) { return reopen(gErrorFile, gamePath); }
bool reopenOutputStream(const char* gamePath) { return reopen(gOutputFile, gamePath); }

void resetDebugLogs() {
  // Reopening with null cannot fail, so the results are ignored.
  reopen(gErrorFile, nullptr);
  reopen(gOutputFile, nullptr);
  gOutputMask = 0xFFFFFFFFu;
  gRotatingNumber = -1;
}

void logStubText(const char*) {}
void logStubFormat(const char*, ...) {}
void logStubNumber(int32_t) {}
void logStubFloat(float) {}
void logStubVector(float, float, float) {}
void logStubRacer(int32_t, const char*) {}
void logStubNetwork(const char*, ...) {}
void logStubPhysics(const char*, ...) {}
void logStubSound(const char*, ...) {}
void logStubOpen(const char*) {}
void logStubClose() {}
void logStubFlush() {}
