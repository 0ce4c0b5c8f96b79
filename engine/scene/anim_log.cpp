// The animation debug log and fatal exit, and the pose text files.
#include "engine/scene/anim_log.h"

#include <cmath>
#include <cstdarg>
#include <string>
#include <vector>

#include "engine/base/game_hooks.h"
#include "platform/paths.h"

namespace {

// Writes animation debug text to one global log and pose trees to text files, and reads single
// bones back from that text. Log text goes through anim_LogString, which tests the shared handle,
// so logging while the log is closed does nothing. The pose writers open their own file, print a
// header and walk each root's tree. The reader takes one bone per call and expects the caller to
// have placed the file at its BONE line.
std::FILE* gAnimLog = nullptr;

constexpr float kRadiansToDegrees = 57.295826f;
constexpr float kDegreesToRadians = 0.01745328f;

std::FILE* openForWriting(const char* path) {
  if (path == nullptr) return nullptr;
  return std::fopen(platform::resolvePath(path).c_str(), "w");
}

// The bones of a sibling list in the order they were added (the list holds them newest first).
std::vector<const anim_PoseBone*> siblingsInAddedOrder(const anim_PoseBone* first) {
  // The walk meets the newest bone first, so the result is built from reverse iterators; a null
  // list gives an empty vector.
  std::vector<const anim_PoseBone*> list;
  for (const anim_PoseBone* node = first; node != nullptr; node = node->nextSibling) list.push_back(node);
  return {list.rbegin(), list.rend()};
}

void writeOneBone(const anim_PoseBone* bone, std::FILE* file) {
  const char* name = bone->skeletonBone != nullptr ? bone->skeletonBone->name : "";
  std::fprintf(file, "\t\tBONE %d \"%s\"\n", bone->index, name);
  // Only a root has a POS line. anim_PoseBoneRead makes the same parent test, so both must change
  // together, as must the factors 0.1 here and 10 there.
  if (bone->parent == nullptr) {
    std::fprintf(file, "\t\tPOS %f %f %f\n", bone->position[0] * 0.1f, bone->position[1] * 0.1f,
                 bone->position[2] * 0.1f);
  }
  const OrientedObject& o = bone->orientation;
  // fmod keeps the sign of the angle: 370 degrees is written as 10 and -370 as -10. Whole turns
  // are therefore lost when the pose is read back.
  std::fprintf(file, "\t\tROT %f %f %f\n", std::fmod(o.yaw * kRadiansToDegrees, 360.0f),
               std::fmod(o.pitch * kRadiansToDegrees, 360.0f), std::fmod(o.roll * kRadiansToDegrees, 360.0f));
}

}  // namespace

bool anim_LogOpen(const char* path) {
  // Closing first keeps the old handle from leaking; it also means that a failed open leaves no
  // log open at all.
  anim_LogClose();
  gAnimLog = openForWriting(path);
  if (gAnimLog == nullptr) return false;
  anim_LogString("Debug started\n");
  return true;
}

void anim_LogClose() {
  if (gAnimLog != nullptr) std::fclose(gAnimLog);
  gAnimLog = nullptr;
}

bool anim_LogIsOpen() { return gAnimLog != nullptr; }

void anim_LogString(const char* text) {
  if (gAnimLog == nullptr || text == nullptr) return;
  std::fputs(text, gAnimLog);
  // Flushing after each text keeps the last messages on disk if the program ends abruptly.
  std::fflush(gAnimLog);
}

void anim_Log(const char* format, ...) {
  if (gAnimLog == nullptr || format == nullptr) return;
  char buffer[4096];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  // The finished text goes out through fputs, so a percent sign inside an inserted argument isn't
  // read as a format again.
  anim_LogString(buffer);
}

void anim_Fatal(const char* text) {
  // Logging has to come first, because FatalClientError leaves by an exception and nothing after
  // it would run.
  anim_LogString(text);
  FatalClientError(text);
}

// ---- Pose text files ------------------------------------------------------------------------------------

void anim_PoseBoneWrite(const anim_PoseBone* bone, std::FILE* file) {
  if (bone == nullptr || file == nullptr) return;
  // Depth first without recursion: a bone, its children in added order, then its later siblings.
  // The bone handed in is written with its children only, not with the siblings after it.
  std::vector<const anim_PoseBone*> pending = {bone};
  while (!pending.empty()) {
    const anim_PoseBone* current = pending.back();
    pending.pop_back();
    writeOneBone(current, file);
    std::vector<const anim_PoseBone*> children = siblingsInAddedOrder(current->firstChild);
    // Children are pushed last to first so that the stack pops them in added order: for A, B, C
    // the pushes are C, B, A, and A's whole subtree is written before B is popped.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
}

int32_t anim_PoseWrite(const anim_PoseBone* pose, const char* path, int32_t number, const char* name) {
  std::FILE* file = openForWriting(path);
  if (file == nullptr) {
    std::fputs("Failed to open file!\n", stdout);
    return -1;
  }
  std::fprintf(file, "\tPOSE %d NAME \"%s\" NUMBONES %d (\n", number, name != nullptr ? name : "",
               anim_PoseBoneCountTree(pose));
  // anim_PoseBoneWrite ignores the siblings of the bone it is given, so every root needs its own
  // call.
  for (const anim_PoseBone* root : siblingsInAddedOrder(pose)) anim_PoseBoneWrite(root, file);
  std::fputs("\t)", file);
  std::fclose(file);
  return 0;
}

int32_t anim_PoseWriteAt(const anim_PoseBone* pose, const char* path, int32_t number, const char* name, float x,
                         float y, float z) {
  std::FILE* file = openForWriting(path);
  if (file == nullptr) {
    std::fputs("Failed to open file!\n", stdout);
    return -1;
  }
  std::fprintf(file, "POS %f %f %f\n", x, y, z);
  std::fprintf(file, "\tPOSE %d \"%s\" (\n", number, name != nullptr ? name : "");
  for (const anim_PoseBone* root : siblingsInAddedOrder(pose)) anim_PoseBoneWrite(root, file);
  std::fputs("\t)", file);
  std::fclose(file);
  return 0;
}

// The bone's parent must be set before the call, since it decides whether a POS line is expected.
// Fields are stored as they are read, so a failure at POS or ROT leaves the new index, and perhaps
// the new position, in the bone.
bool anim_PoseBoneRead(anim_PoseBone* bone, std::FILE* file) {
  if (bone == nullptr || file == nullptr) return false;
  int index = 0;
  if (std::fscanf(file, " BONE %d \"", &index) != 1) return false;
  int c = 0;
  // The name is skipped up to its closing quote, not stored; reading by character also accepts an
  // empty name, which a %s conversion would not.
  while ((c = std::fgetc(file)) != EOF && c != '"') {
  }
  if (c != '"') return false;
  bone->index = static_cast<int16_t>(index);
  if (bone->parent == nullptr) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (std::fscanf(file, " POS %f %f %f", &x, &y, &z) != 3) return false;
    bone->position[0] = x * 10.0f;
    bone->position[1] = y * 10.0f;
    bone->position[2] = z * 10.0f;
  }
  float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
  if (std::fscanf(file, " ROT %f %f %f", &a1, &a2, &a3) != 3) return false;
  bone->orientation.setAngles(a1 * kDegreesToRadians, a2 * kDegreesToRadians, a3 * kDegreesToRadians);
  return true;
}
