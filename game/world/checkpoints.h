// The checkpoint gates of the current race (CheckPointList, gCheckPointList) and the local racer's
// checkpoint events.
//
// Gate file (misc file 4 of the venue archive): text lines separated by carriage returns and line
// feeds; '#' begins a comment line; a gate line holds six numbers, the two posts (x, y, z each); other
// lines are skipped. Gate lines are numbered from 1; the one whose number equals the count of line
// feeds in the whole text plus one is the finish gate (so only a file without comment lines and
// without a break after its last line has one). At most `capacity` gates are kept.
//
// Gate shapes: misc file 5 (the normal gate) and misc file 6 (the finish gate; without it the finish
// gate shows the normal one). Each gate is placed at its first post on the higher of the ground heights
// under its posts, turned a quarter turn past its heading, and its shape entered into the collision
// grid with class 4.
//
// Crossing: each gate's crossing plane is the vertical rectangle between its posts from 20000 below to
// 10000 above the higher post, as two triangles; a racer crossed the gate in the last frame when the
// body's motion, or the segment from hull point 5 now to hull point 14 before, passes through either
// triangle in either direction.
//
// Checkpoint events: every crossing of the local racer claims a pending event (kind 6) that is posted
// at once and again with a growing interval (0.25 s, times 1.3 each time, at most 5 s) until the race
// session confirms it performed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/vector3.h"
#include "engine/scene/instance.h"
#include "engine/scene/loaded_shape.h"
#include "game/racer/game_event.h"
#include "game/world/text_lines.h"

struct GameObject;

class CheckPointGate {
 public:
  // A gate between the posts with a copy of the template instance, attached to the game world and
  // entered into the collision grid.
  CheckPointGate(const Vector3& p1, const Vector3& p2, const qv_Instance& templateInstance);
  // A gate record with its triangles cleared, the centre at the point and the 16-bit value 1 (nothing
  // calls it).
  explicit CheckPointGate(const Vector3& centre);
  ~CheckPointGate();
  CheckPointGate(const CheckPointGate&) = delete;
  CheckPointGate& operator=(const CheckPointGate&) = delete;

  bool isCrossed(GameObject* racer) const;

  Vector3 triangle1[3];
  Vector3 normal1;
  Vector3 triangle2[3];
  Vector3 normal2;
  Vector3 centre;
  float width = 0.0f;
  float heading = 0.0f;
  int16_t value = 0;
  qv_Instance instance{};
};

// The two crossing triangles of the posts: (P1 bottom, P1 top, P2 top) and (P1 bottom, P2 top,
// P2 bottom), top = the higher post + 10000, bottom = top - 20000.
void gateCrossingTriangles(const Vector3& p1, const Vector3& p2, Vector3 triangle1[3], Vector3 triangle2[3]);

// The gate lines of a checkpoint text: fn(p1, p2, finish) for each, in file order.
template <typename Fn>
void readGateLines(const char* text, size_t length, Fn fn);

inline constexpr int kPendingCheckpointEvents = 40;
inline constexpr uint8_t kFreeEventSource = 255;

class CheckPointList {
 public:
  // Loads both gate shapes from the venue's misc folder: fatal "qv_SetCurrentExtFolder error" when it
  // cannot be selected, "qv_LoadExtFileData for shape error" when file 5 cannot be loaded.
  explicit CheckPointList(int32_t capacity);
  ~CheckPointList();
  CheckPointList(const CheckPointList&) = delete;
  CheckPointList& operator=(const CheckPointList&) = delete;

  // Reads misc file 4 and builds the gates; a venue without it stops with a message naming the
  // venue. True.
  bool loadFile();
  // Builds the gates of a checkpoint text (changed in place by fixDecimalPoint).
  void loadText(char* text, size_t length);
  void release();

  bool addNormalGate(const Vector3& p1, const Vector3& p2);
  bool addFinishGate(const Vector3& p1, const Vector3& p2);
  // Posts at P and Q's direction, width apart, as a normal gate (nothing calls it).
  bool addGate(const Vector3& p, const Vector3& q, float width);

  int32_t getCount() const { return count_; }
  bool isCrossed(GameObject* racer, int32_t n) const;
  Vector3* getPosition(Vector3* out, int32_t n) const;
  float getHeading(int32_t n) const;
  float getWidth(int32_t n) const;
  CheckPointGate* gate(int32_t n) const { return n >= 0 && n < count_ ? gates_[static_cast<size_t>(n)] : nullptr; }

  // Claims a pending event for the local racer (the store grows when all are taken).
  GameEvent* PassedCheckPoint();
  void resendOldestEvent();
  // Frees the oldest pending event when `event` names the same gate; nothing when none is pending.
  void PerformedCheckPoint(const GameEvent* event);

  const std::vector<GameEvent>& pendingEvents() const { return pending_; }
  float nextResendTime() const { return nextResendTime_; }
  float resendInterval() const { return resendInterval_; }
  const qv_Instance& normalTemplate() const { return normalTemplate_; }
  const qv_Instance& finishTemplate() const { return finishTemplate_; }
  bool hasFinishShape() const { return finishShapeCount_ > 0; }

 private:
  bool addGateWith(const Vector3& p1, const Vector3& p2, const qv_Instance& templateInstance);
  int32_t oldestPending() const;

  std::vector<CheckPointGate*> gates_;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  qv_SplitShape* normalShapes_ = nullptr;
  int32_t normalShapeCount_ = 0;
  qv_OldShape normalShape_{};
  qv_SplitShape* finishShapes_ = nullptr;
  int32_t finishShapeCount_ = 0;
  qv_OldShape finishShape_{};
  float nextResendTime_ = 0.0f;
  float resendInterval_ = 0.25f;
  std::vector<GameEvent> pending_;
  qv_Instance normalTemplate_{};
  qv_Instance finishTemplate_{};
  bool released_ = false;
};

extern CheckPointList* gCheckPointList;

// ---- Gate lines ----
size_t countLineFeeds(const char* text, size_t length);
// Six numbers from the start of the line: the two posts.
bool scanGateLine(std::string_view line, Vector3* p1, Vector3* p2);

template <typename Fn>
void readGateLines(const char* text, size_t length, Fn fn) {
  const size_t feeds = countLineFeeds(text, length);
  const size_t last = feeds == 0 ? 0 : feeds + 1;
  size_t k = 0;
  forEachTextLine(text, length, [&](std::string_view line) {
    Vector3 p1, p2;
    if (line[0] == '#' || !scanGateLine(line, &p1, &p2)) return;
    ++k;
    fn(p1, p2, k == last);
  });
}
