/*
 * Builds the gates of a race from text, tests whether a racer's last motion passed through one,
 * and keeps the local racer's crossing events until they are confirmed. The constructor loads the
 * shapes and fills the templates first, because each gate copies a template; loadFile or loadText
 * then adds gates in file order. Events use a separate store: PassedCheckPoint claims an entry,
 * resendOldestEvent posts copies of the oldest one and PerformedCheckPoint frees it. Gates point
 * into the list's shape arrays, so release deletes the gates before the shapes.
 */
#include "game/world/checkpoints.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/base/game_hooks.h"
#include "engine/base/oriented_object.h"
#include "engine/data/ext_files.h"
#include "engine/scene/shape_io.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/world.h"
#include "game/racer/game_object.h"
#include "game/settings/text_utils.h"
#include "game/shell/engine_setup.h"
#include "game/world/collision_grid.h"
#include "game/world/collision_mesh.h"
#include "game/world/level_archive.h"
#include "game/world/pose_transform.h"
#include "game/world/shape_table.h"
#include "game/world/terrain.h"
#include "game/world/world_hooks.h"

CheckPointList* gCheckPointList = nullptr;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kCheckpointEventKind = 6;

// Loads a gate shape file of the current folder into the record and its live split shapes; false when
// the file cannot be loaded. Engine errors while building or splitting reach the error procedure.
bool loadGateShape(int32_t file, qv_OldShape* record, qv_SplitShape** shapes, int32_t* count) {
  uint8_t* data = nullptr;
  int32_t length = 0;
  qvu_LoadExtFileDataFromID(file, &data, &length);
  if (gErrorCode != 0) {
    std::free(data);
    return false;
  }
  qv_InitOldShape(record);
  MakeShapeFromData(record, data, length);
  std::free(data);
  if (gErrorCode != 0) FatalClientError("qv_MakeShapeFromData error");
  // An empty split counts as a failure because makeTemplate reads shapes[0].
  if (!qv_SplitShapeSubObjects(record, shapes, count) || gErrorCode != 0 || *count <= 0) {
    FatalClientError("qv_SplitShapeSubObjects error");
  }
  NewShapeRecordArray(*shapes, *count);
  return true;
}

// Stores a pointer to the first split shape, not a copy, so the shape array must outlive the
// template and the gates copied from it.
void makeTemplate(qv_Instance* instance, qv_SplitShape* shapes) {
  qv_InitInstance(instance);
  instance->shape = &shapes[0].shape;
  instance->flags |= kInstanceDisplaceable | kInstanceRotatable;
  instance->radius = qv_GetShapeRadius(&shapes[0].shape);
}

Vector3 segmentEnd(const HullPoint& point, bool current) { return current ? point.current : point.previous; }

}  // namespace

// ---- Gates ------------------------------------------------------------------------------------------

void gateCrossingTriangles(const Vector3& p1, const Vector3& p2, Vector3 triangle1[3], Vector3 triangle2[3]) {
  // One top and one bottom serve both posts, which keeps the rectangle flat. Posts at z 500 and
  // 800 give top 10800 and bottom -9200.
  const float top = std::fmax(p1.z, p2.z) + 10000.0f;
  const float bottom = top - 20000.0f;
  const Vector3 p1Bottom{p1.x, p1.y, bottom}, p1Top{p1.x, p1.y, top};
  const Vector3 p2Bottom{p2.x, p2.y, bottom}, p2Top{p2.x, p2.y, top};
  triangle1[0] = p1Bottom;
  triangle1[1] = p1Top;
  triangle1[2] = p2Top;
  // Both triangles share the diagonal from P1 bottom to P2 top, so they cover the rectangle
  // without a gap.
  triangle2[0] = p1Bottom;
  triangle2[1] = p2Top;
  triangle2[2] = p2Bottom;
}

CheckPointGate::CheckPointGate(const Vector3& centrePoint) : centre(centrePoint), value(1) {}

// The world and the collision grid are given the address of the member instance, so a gate must
// stay where it was built; the list therefore holds gates by pointer.
CheckPointGate::CheckPointGate(const Vector3& p1, const Vector3& p2, const qv_Instance& templateInstance) {
  OrientedObject direction;
  direction.setFromPoints(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z);
  heading = direction.yaw;
  const float dx = p1.x - p2.x, dy = p1.y - p2.y, dz = p1.z - p2.z;
  width = std::sqrt(dx * dx + dy * dy + dz * dz);

  qv_InitInstance(&instance);
  instance = templateInstance;
  instance.flags |= kInstanceActive;
  instance.pos.x = p1.x;
  instance.pos.y = p1.y;
  instance.pos.z = std::fmax(terrainHeightUnder(p1), terrainHeightUnder(p2));
  // Turns radians into 65536 units a circle with the sign reversed. Heading 0 gives 16384; a
  // heading of pi / 2 gives about -16384 here and so about 32768 below. The 16-bit cast wraps
  // values outside one circle.
  const int32_t turned = static_cast<int32_t>(heading * (180.0f / kPi) * 65536.0f / -360.0f);
  instance.pos.angles[0] = static_cast<uint16_t>(16384 - turned);
  instance.pos.angles[1] = 0;
  instance.pos.angles[2] = 0;
  // Copied once position and angles are complete, so both places agree.
  instance.localPos = instance.pos;
  qv_NewInstance(&instance);
  qv_AttachInstanceToWorld(&gGameWorld, &instance);
  // Without a grid or a shape the gate can still be crossed, since isCrossed uses only the
  // triangles.
  if (gCollisionGrid != nullptr && instance.shape != nullptr) {
    const qv_Pos& at = instance.pos;
    // The z pair comes before the y pair. The box lies around the first post, not the gate's
    // centre: at z 100 it spans -1400 to 2600.
    const float box[6] = {at.x - 1500.0f, at.x + 1500.0f, at.z - 1500.0f, at.z + 2500.0f, at.y - 1500.0f, at.y + 1500.0f};
    gCollisionGrid->addMesh(&instance, instance.shape, box, CO_LAYER_B);
  }
  centre = Vector3::add(p1, Vector3::scale(Vector3::subtract(p2, p1), 0.5f));
  gateCrossingTriangles(p1, p2, triangle1, triangle2);
  triangleUnitNormal(triangle1, &normal1);
  triangleUnitNormal(triangle2, &normal2);
  value = 0;
}

CheckPointGate::~CheckPointGate() {
  // The instance leaves the world before its record goes.
  if (instance.state == kInstanceAttached && gGameWorld.state == 34) qv_DetachInstanceFromWorld(&gGameWorld, &instance);
  // Not an else: the state is read again, so an instance that detaching has left as created is
  // released in the same pass.
  if (instance.state == kInstanceCreated) qv_ReleaseInstance(&instance);
  // A failed teardown must not show up in a later, unrelated check of gErrorCode.
  if (gErrorCode != 0) qv_ClearError();
}

// Keeps no memory of earlier crossings: the answer covers just the motion now stored in the racer,
// so it has to be asked for each frame.
bool CheckPointGate::isCrossed(GameObject* racer) const {
  if (racer == nullptr) return false;
  const Vector3* triangles[2] = {triangle1, triangle2};
  if (racer->body != nullptr) {
    const Vector3 from = racer->body->previousPosition, to = racer->body->position;
    for (const Vector3* t : triangles) if (segmentCrossesTriangle(t, from, to)) return true;
    for (const Vector3* t : triangles) if (segmentCrossesTriangle(t, to, from)) return true;
  }
  // Index 14 is read below, so at least 15 hull points are needed.
  if (racer->sim.hullPoints != nullptr && racer->sim.hullPointCount > 14) {
    // Joins a current point to a previous one, so the segment covers hull extent as well as motion
    // and can meet the gate when the body's own path does not.
    const Vector3 from = segmentEnd(racer->sim.hullPoints[5], true);
    const Vector3 to = segmentEnd(racer->sim.hullPoints[14], false);
    for (const Vector3* t : triangles) if (segmentCrossesTriangle(t, from, to)) return true;
    for (const Vector3* t : triangles) if (segmentCrossesTriangle(t, to, from)) return true;
  }
  return false;
}

// ---- Gate lines -------------------------------------------------------------------------------------

size_t countLineFeeds(const char* text, size_t length) {
  size_t feeds = 0;
  for (size_t i = 0; i < length && text[i] != '\0'; ++i) feeds += text[i] == '\n';
  return feeds;
}

bool scanGateLine(std::string_view line, Vector3* p1, Vector3* p2) {
  double v[6];
  // Rejected before anything is written, so a bad line leaves both posts unchanged.
  if (scanLineNumbers(line, "ffffff", v) != 6) return false;
  *p1 = Vector3{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  *p2 = Vector3{static_cast<float>(v[3]), static_cast<float>(v[4]), static_cast<float>(v[5])};
  return true;
}

// ---- The list ---------------------------------------------------------------------------------------

CheckPointList::CheckPointList(int32_t capacity) : capacity_(capacity < 0 ? 0 : capacity) {
  qvu_SetCurrentExtFolder(gFolderMisc);
  if (gErrorCode != 0) FatalClientError("qv_SetCurrentExtFolder error");
  if (!loadGateShape(static_cast<int32_t>(LevelArchiveFileId::kGateShape), &normalShape_, &normalShapes_,
                     &normalShapeCount_)) {
    FatalClientError("qv_LoadExtFileData for shape error");
  }
  makeTemplate(&normalTemplate_, normalShapes_);
  // Looked up first because a failed load is fatal, while a venue may lack this file.
  if (qvu_FindExtFileIndex("6", true) >= 0) {
    if (!loadGateShape(static_cast<int32_t>(LevelArchiveFileId::kFinishGateShape), &finishShape_, &finishShapes_,
                       &finishShapeCount_)) {
      FatalClientError("qv_LoadExtFileData for shape error");
    }
    makeTemplate(&finishTemplate_, finishShapes_);
  } else {
    // Borrows the normal shapes and leaves finishShapeCount_ at 0, which keeps release from
    // freeing them twice.
    makeTemplate(&finishTemplate_, normalShapes_);
  }
  // Sized once, so adding a gate only fills an entry. A negative capacity has become 0, and such a
  // list refuses every gate.
  gates_.assign(static_cast<size_t>(capacity_), nullptr);
  nextResendTime_ = worldFrameTime();
  resendInterval_ = 0.25f;
  pending_.resize(kPendingCheckpointEvents);
  for (GameEvent& event : pending_) {
    initGameEvent(&event);
    // 255 marks an entry as free, so it cannot serve as a racer's slot.
    event.source = kFreeEventSource;
  }
}

CheckPointList::~CheckPointList() { release(); }

void CheckPointList::loadText(char* text, size_t length) {
  fixDecimalPoint(text);
  // Gates beyond the capacity are dropped without notice, the finish gate included: with capacity
  // 2, a third line adds nothing.
  readGateLines(text, length, [&](const Vector3& p1, const Vector3& p2, bool finish) {
    if (finish) {
      addFinishGate(p1, p2);
    } else {
      addNormalGate(p1, p2);
    }
  });
}

bool CheckPointList::loadFile() {
  qvu_SetCurrentExtFolder(gFolderMisc);
  uint8_t* data = nullptr;
  int32_t length = 0;
  // A failed folder selection skips the load and ends in the same message as a missing file.
  if (gErrorCode == 0) {
    qvu_LoadExtFileDataFromID(static_cast<int32_t>(LevelArchiveFileId::kCheckpoints), &data, &length);
  }
  if (gErrorCode != 0) {
    std::free(data);
    qv_ClearError();
    const std::string message = std::string("The venue \"") + levelNameOfFolderPath() +
                                "\" has no checkpoint list (misc file 4)";
    FatalClientError(message.c_str());
  }
  // The copy is writable and ends in a zero byte, which the raw file data does not promise.
  std::string text(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  std::free(data);
  loadText(text.data(), text.size());
  return true;
}

// The list owns the new gate until release. Indexes start at 0, so the first gate line becomes
// gate 0.
bool CheckPointList::addGateWith(const Vector3& p1, const Vector3& p2, const qv_Instance& templateInstance) {
  if (count_ >= capacity_) return false;
  gates_[static_cast<size_t>(count_++)] = new CheckPointGate(p1, p2, templateInstance);
  return true;
}

bool CheckPointList::addNormalGate(const Vector3& p1, const Vector3& p2) { return addGateWith(p1, p2, normalTemplate_); }

bool CheckPointList::addFinishGate(const Vector3& p1, const Vector3& p2) { return addGateWith(p1, p2, finishTemplate_); }

bool CheckPointList::addGate(const Vector3& p, const Vector3& q, float width) {
  if (count_ >= capacity_) return false;
  OrientedObject direction;
  direction.setFromPoints(p.x, p.y, p.z, q.x, q.y, q.z);
  // A negative yaw wraps in the cast: -pi / 2 becomes about 49152.
  qv_Pos pos{p.x, p.y, p.z, {static_cast<uint16_t>(static_cast<int32_t>(direction.yaw * 32768.0f / 3.14159f)), 0, 0}};
  qv_MovePosRelative(&pos, -width / 2.0f, 0.0f, 0.0f);
  const Vector3 first{pos.x, pos.y, pos.z};
  // Starts from the moved position, hence the full width: for 3000 the posts lie at -1500 and
  // +1500.
  qv_MovePosRelative(&pos, width, 0.0f, 0.0f);
  const Vector3 second{pos.x, pos.y, pos.z};
  return addNormalGate(first, second);
}

bool CheckPointList::isCrossed(GameObject* racer, int32_t n) const {
  const CheckPointGate* g = gate(n);
  return g != nullptr && g->isCrossed(racer);
}

// An unknown gate number gives the origin, which looks the same as a gate placed there.
Vector3* CheckPointList::getPosition(Vector3* out, int32_t n) const {
  const CheckPointGate* g = gate(n);
  *out = g != nullptr ? g->centre : Vector3{0.0f, 0.0f, 0.0f};
  return out;
}

float CheckPointList::getHeading(int32_t n) const {
  const CheckPointGate* g = gate(n);
  return g != nullptr ? g->heading : 0.0f;
}

float CheckPointList::getWidth(int32_t n) const {
  const CheckPointGate* g = gate(n);
  return g != nullptr ? g->width : 0.0f;
}

GameEvent* CheckPointList::PassedCheckPoint() {
  GameEvent* entry = nullptr;
  for (GameEvent& event : pending_) {
    if (event.source == kFreeEventSource) {
      entry = &event;
      break;
    }
  }
  if (entry == nullptr) {
    // All taken: the store grows instead of losing the crossing.
    pending_.emplace_back();
    // Growing may move the whole store, so a pointer returned by an earlier call must not be kept
    // across this one.
    entry = &pending_.back();
  }
  initGameEvent(entry);
  const uint8_t slot = gLocalPlayer != nullptr ? gLocalPlayer->slot : 0;
  entry->sequence = -1;
  entry->stamp = -1.0f;
  // oldestPending compares this time, so entries are sent in order of crossing.
  entry->raceTime = worldFrameTime();
  entry->kind = kCheckpointEventKind;
  entry->source = slot;
  entry->target = slot;
  writeGateEventTime(entry, gGameClock);
  entry->flag = 0;
  // The gate number is carried in thousandths: gate 7 becomes 7000.
  entry->value1 = (gLocalPlayer != nullptr ? gLocalPlayer->nextGate : 0) * 1000;
  return entry;
}

// Entries are reused, so position says nothing about age and the times must be compared. Equal
// times keep the lower index; -1 means none is pending.
int32_t CheckPointList::oldestPending() const {
  int32_t oldest = -1;
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i].source == kFreeEventSource) continue;
    if (oldest < 0 || pending_[i].raceTime < pending_[static_cast<size_t>(oldest)].raceTime) {
      oldest = static_cast<int32_t>(i);
    }
  }
  return oldest;
}

// Only the oldest entry is sent; later crossings wait until it is confirmed.
void CheckPointList::resendOldestEvent() {
  const float now = worldFrameTime();
  if (nextResendTime_ > now) return;
  const int32_t oldest = oldestPending();
  if (oldest < 0) return;
  const GameEvent& entry = pending_[static_cast<size_t>(oldest)];
  GameEvent* event = worldAllocGameEvent();
  // The timer is left alone, so the next call tries again.
  if (event == nullptr) return;
  *event = entry;
  worldPostGameEvent(event);
  nextResendTime_ = now + resendInterval_;
  // The waits run 0.25, 0.325, 0.4225 and so on; after the twelfth post the interval stays at 5.
  resendInterval_ *= 1.3f;
  if (resendInterval_ > 5.0f) resendInterval_ = 5.0f;
}

void CheckPointList::PerformedCheckPoint(const GameEvent* event) {
  const int32_t oldest = oldestPending();
  // Nothing pending: a repeated confirmation (a peer's duplicate) is ignored.
  if (oldest < 0 || event == nullptr) return;
  GameEvent& entry = pending_[static_cast<size_t>(oldest)];
  // Adding 50 tolerates small deviations: 6950 to 7949 all count as gate 7. A confirmation for a
  // later gate is ignored while an older one is pending.
  if ((entry.value1 + 50) / 1000 != (event->value1 + 50) / 1000) return;
  entry.source = kFreeEventSource;
  resendInterval_ = 0.25f;
  // The next pending crossing may go out at once, with the short interval again.
  nextResendTime_ = worldFrameTime();
}

void CheckPointList::release() {
  // The destructor calls this too, so an explicit release must not free everything twice.
  if (released_) return;
  released_ = true;
  if (normalTemplate_.state == kInstanceCreated) qv_ReleaseInstance(&normalTemplate_);
  for (int32_t i = 0; i < count_; ++i) delete gates_[static_cast<size_t>(i)];
  if (capacity_ != 0) {
    gates_.clear();
    capacity_ = 0;
    // From here gate() answers null for every number.
    count_ = 0;
  }
  qv_ReleaseOldShape(&normalShape_);
  FreeShapeRecordArray(normalShapes_, normalShapeCount_);
  normalShapes_ = nullptr;
  // The count is 0 when the finish template borrowed the normal shapes, which are already freed
  // above.
  if (finishShapeCount_ > 0) {
    qv_ReleaseOldShape(&finishShape_);
    FreeShapeRecordArray(finishShapes_, finishShapeCount_);
    finishShapes_ = nullptr;
  }
  if (gErrorCode != 0) qv_ClearError();
}
