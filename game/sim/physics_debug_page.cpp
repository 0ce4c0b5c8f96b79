/*
 * Shows the physics tuning values as pages of text and lets the debug keys change them while the
 * simulation runs. Each draw first turns the page, then builds that page's table of pointers to
 * the global tunables, applies the held keys through it, and prints the values followed by
 * readings that belong to the page. The key states of the previous draw are kept between calls, so
 * a switch or page turn acts once per press while a stepped value moves for as long as its key is
 * down. A separate registration hands some of the same variables, and two speeds of the local
 * sled, to the general debug pages.
 */
#include "game/sim/physics_debug_page.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/draw2d/text_port.h"
#include "game/input/debug_keys.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/physics_tunables.h"
#include "game/settings/sled_tuning.h"
#include "game/sim/debug_pages.h"
#include "game/sim/dynamic_spring.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sim_page_hooks.h"
#include "game/sim/sled_body.h"
#include "game/world/collision_hooks.h"
#include "game/world/model_view_table.h"

int32_t gPhysicsDebugPage = kPhysicsFirstPage;
uint8_t gPhysicsPageCameraVariant = 0;

namespace {

// Key indexes: F1 ... F12 are 0 ... 11, the digits 0 ... 9 are 12 ... 21.
constexpr int kKeyCount = 22;
// Takes the number printed on the key: F(1) is 0, F(12) is 11, and D(0) follows at 12.
constexpr int8_t F(int n) { return static_cast<int8_t>(n - 1); }
constexpr int8_t D(int n) { return static_cast<int8_t>(12 + n); }

// The largest finite float, so clamping against it sets no upper bound in practice.
constexpr float kNoMax = 3.4028235e38f;
// Lengths are taken at 100 units to the metre: 2500 units per second are 25 m/s, which gives 90
// km/h.
constexpr float kToKmh = 3.6f / 100.0f;       // units per second to km/h
constexpr float kDegrees = 57.29578f;

// A value a pair of keys changes, printed as a whole number after scaling with a count of digits.
struct Stepped {
  const char* label;
  float* value;
  // Change per second of holding the key, in the value's own unit before scaling.
  float step;
  int8_t up;
  int8_t down;
  // Applied for printing only; the step and both limits work on the unscaled value.
  float scale;
  int16_t digits;
  float minimum;
  float maximum;
};
// A flag one key switches.
struct Switch {
  const char* label;
  uint8_t* flag;
  int8_t key;
};

// Key states as the previous draw left them. A press is a key that is down now and was up here, so
// these must be updated after the presses have been judged.
struct PageState {
  uint8_t lastNext = 0;
  uint8_t lastPrevious = 0;
  uint8_t lastKeys[kKeyCount] = {};
};
PageState gPageState;

// Maps the combined key index back to the two arrays of DebugKeys. A negative index stands for no
// key and reads as not held.
uint8_t keyHeld(const DebugKeys& k, int8_t key) {
  if (key < 0) return 0;
  return key < 12 ? k.function[key] : k.digit[key - 12];
}

// The local player's body, or null without a player or a body. The cast is unchecked, so the local
// player's body has to be a PhysicalKVShipObject.
PhysicalKVShipObject* localSled() {
  return gLocalPlayer != nullptr && gLocalPlayer->body != nullptr ? static_cast<PhysicalKVShipObject*>(gLocalPlayer->body)
                                                                  : nullptr;
}

void printNumber(const char* label, float value, int16_t digits) {
  qvu_LLTPrintString(label);
  qvu_LLTPrintNumber(static_cast<int32_t>(value), digits);
  qvu_LLTPrintString("\n");
}

void printFlag(const char* label, uint8_t flag) {
  qvu_LLTPrintString(label);
  qvu_LLTPrintString(flag != 0 ? " on\n" : " off\n");
}

void printText(const char* label, const char* text) {
  qvu_LLTPrintString(label);
  qvu_LLTPrintString(text);
  qvu_LLTPrintString("\n");
}

// ---- the pages' tables ----

Stepped stepped(const char* label, float* value, float step, int8_t up, float scale, int16_t digits,
                float minimum = 0.0f, float maximum = kNoMax) {
  // The lowering key is the one after the raising key, so a table entry names only the first of
  // the pair: F(1) takes F1 and F2, F(11) takes F11 and F12, D(1) takes the digits 1 and 2. The
  // next key must therefore stay free on that page.
  return Stepped{label, value, step, up, static_cast<int8_t>(up + 1), scale, digits, minimum, maximum};
}

// The arrays bound a page to nine stepped values and five switches. The adding helpers in
// pageTable do not check this, so a page that needs more has to enlarge the array first.
struct PageTable {
  const char* heading;
  Stepped values[9];
  int valueCount;
  Switch switches[5];
  int switchCount;
};

// Builds the table anew on each call. It holds pointers to the tunables, not their values, so a
// table built before the keys are applied still prints the changed values afterwards.
PageTable pageTable(int32_t page) {
  PageTable t{};
  auto add = [&t](const Stepped& s) { t.values[t.valueCount++] = s; };
  auto flag = [&t](const char* label, uint8_t* f, int8_t key) { t.switches[t.switchCount++] = Switch{label, f, key}; };
  switch (page) {
    case 0:
      t.heading = "General info:";
      // The minimum of 1 matters because applyKeys passes this value on as the sled's sub-step
      // limit; the usual minimum of 0 would allow no sub-steps.
      add(stepped(" no_sub_frames: ", &no_sub_frames, 1.0f, F(1), 1.0f, 2, 1.0f));
      add(stepped(" joy linearity: ", &gGameSettings.joystick_linearity, 0.1f, F(7), 100.0f, 3));
      flag(" Collisions:", &collisions, F(3));
      flag(" camera variant:", &gPhysicsPageCameraVariant, F(4));
      flag(" Multi contact:", &multi_contact, F(5));
      flag(" Obstacles coll.:", &obstacles_collision, F(6));
      break;
    case 1:
      t.heading = "Suspension:";
      add(stepped(" suspension: ", &gener_susp, 50.0f, F(1), 1.0f, 4));
      add(stepped(" front susp: ", &front_susp, 1.0f, F(3), 100.0f, 4));
      add(stepped(" start_impact: ", &start_impact, 0.2f, F(5), 100.0f, 3));
      add(stepped(" end_impact: ", &end_impact, 0.2f, F(7), 100.0f, 3));
      add(stepped(" max_amp: ", &max_amp, 2.0f, F(9), 1.0f, 3));
      // The five pairs above already take F1 to F10, so the switches here move to the digits.
      flag(" Damping:", &damping, D(1));
      flag(" Suspension:", &suspension, D(2));
      break;
    case 2:
      t.heading = "Friction";
      add(stepped(" pow_train_fric: ", &pow_train_fric, 50000.0f, F(1), 1.0f, 6));
      add(stepped(" side_factor: ", &side_factor, 0.1f, F(3), 100.0f, 3));
      add(stepped(" ski_fric: ", &ski_fric, 50000.0f, F(5), 1.0f, 6));
      add(stepped(" loose_grip_side: ", &loose_grip_side, 0.1f, F(7), 100.0f, 3));
      add(stepped(" loose_grip_front: ", &loose_grip_front, 0.1f, F(9), 100.0f, 3));
      add(stepped(" loose_grip_ski: ", &loose_grip_ski, 0.1f, F(11), 100.0f, 3));
      // Held in radians and shown in whole degrees: 0.5 prints as 28, and one second on the key
      // adds 0.1 radian, a little under 6 degrees.
      add(stepped(" track_turn_ang: ", &track_turn_ang, 0.1f, D(1), kDegrees, 2));
      add(stepped(" acc_steer_red: ", &acc_steer_red, 0.1f, D(3), 100.0f, 3));
      add(stepped(" deacc_steer_inc: ", &deacc_steer_inc, 0.1f, D(5), 100.0f, 3));
      break;
    case 3:
      t.heading = "Snow:";
      add(stepped(" snow_depth: ", &snow_depth, 10.0f, F(1), 1.0f, 3));
      add(stepped(" snow_lift: ", &snow_lift, 100000.0f, F(3), 1.0f, 6));
      add(stepped(" trans_fact: ", &trans_fact, 1.0f, F(5), 1.0f, 3));
      add(stepped(" rot_fact: ", &rot_fact, 1.0f, F(7), 1.0f, 3));
      add(stepped(" snow_grip_fact: ", &snow_grip_fact, 0.5f, F(9), 100.0f, 3));
      flag(" snow_map:", &snow_map, D(1));
      break;
    case 4:
      t.heading = "Engine sounds:";
      // This page is the one with an upper limit: at 0.2 per second a value takes seven seconds
      // from 0 to 1.4 and then stays there.
      add(stepped(" track vol: ", &track_vol, 0.2f, F(1), 100.0f, 3, 0.0f, 1.4f));
      add(stepped(" var vol: ", &var_vol, 0.2f, F(3), 100.0f, 3, 0.0f, 1.4f));
      add(stepped(" track s pitch: ", &track_s_pitch, 0.2f, F(5), 100.0f, 3, 0.0f, 1.4f));
      add(stepped(" track e pitch: ", &track_e_pitch, 0.2f, F(7), 100.0f, 3, 0.0f, 1.4f));
      add(stepped(" var s pitch: ", &var_s_pitch, 0.2f, F(9), 100.0f, 3, 0.0f, 1.4f));
      add(stepped(" var e pitch: ", &var_e_pitch, 0.2f, F(11), 100.0f, 3, 0.0f, 1.4f));
      add(stepped(" var speed link: ", &var_speed_link, 0.2f, D(1), 100.0f, 3, 0.0f, 1.4f));
      break;
    case 5:
      t.heading = "Snow_damping:";
      add(stepped(" factor: ", &snow_damp_factor, 0.1f, F(1), 100.0f, 3));
      add(stepped(" min speed: ", &snow_damp_min_speed, 100.0f, F(3), 1.0f, 5));
      add(stepped(" max speed: ", &snow_damp_max_speed, 100.0f, F(5), 1.0f, 5));
      break;
    case 6:
      t.heading = "Power train:";
      // The limit is kept in m/s and shown in km/h: 50 prints as 180, and a second on the key adds
      // 10 to the value but 36 to the number shown.
      add(stepped(" track_speed_limit: ", &track_speed_limit, 10.0f, F(1), 3.6f, 3));
      add(stepped(" gas_acc: ", &gas_acc, 10.0f, F(3), 1.0f, 3));
      add(stepped(" internal_slow: ", &internal_slow, 10.0f, F(5), 1.0f, 3));
      add(stepped(" follow_ground: ", &follow_ground, 10.0f, F(7), 1.0f, 3));
      add(stepped(" brake: ", &brake, 10.0f, F(9), 1.0f, 3));
      break;
    case 7:
      t.heading = "Dynamic cheats:";
      add(stepped(" air_movability: ", &air_movability, 0.1f, F(1), 100.0f, 3));
      add(stepped(" air_stabilization: ", &air_stabilization, 0.1f, F(3), 100.0f, 3));
      add(stepped(" air_gyro_factor: ", &air_gyro_factor, 100000.0f, F(5), 1.0f, 6));
      add(stepped(" lost_cont_rot_red: ", &lost_cont_rot_reduce, 0.1f, F(7), 100.0f, 3));
      add(stepped(" lost_cont_scale_t: ", &lost_cont_scale_time, 0.1f, F(9), 100.0f, 3));
      add(stepped(" contact_scale_t: ", &contact_scale_time, 0.1f, F(11), 100.0f, 3));
      add(stepped(" lift_fact: ", &lift_fact, 0.1f, D(1), 100.0f, 3));
      add(stepped(" tip_fact: ", &tip_fact, 0.1f, D(3), 100.0f, 3));
      add(stepped(" g_tip_start: ", &g_tip_start, 0.1f, D(5), 100.0f, 3));
      break;
    // This page and the next two have no table entries; their content comes from printReadings.
    case 8: t.heading = "LOD and animation:"; break;
    case 9: t.heading = "Camera variables:"; break;
    case 10: t.heading = "Tuning variables:"; break;
    case 11:
      t.heading = "Quad friction:";
      add(stepped(" front factor: ", &quad_front_factor, 0.1f, F(1), 100.0f, 3));
      add(stepped(" front side: ", &quad_front_side_factor, 0.1f, F(3), 100.0f, 3));
      add(stepped(" rear side: ", &quad_rear_side_factor, 0.1f, F(5), 100.0f, 3));
      add(stepped(" front slide: ", &quad_front_slide_speed, 100.0f, F(7), 1.0f, 4));
      add(stepped(" rear slide: ", &quad_rear_slide_speed, 100.0f, F(9), 1.0f, 4));
      break;
    // Leaves the heading null, and the drawing code prints the heading unchecked, so a new page
    // that is to be drawn needs a case here.
    default: break;
  }
  return t;
}

// ---- keys ----

void stepTuningOption(int option) {
  SledTuning& t = gSledTuning;
  switch (option) {
    // Each option goes up by one and wraps to 0 after its last setting: with three settings the
    // order is 0, 1, 2, 0.
    case 1: t.setModel((t.getModel() + 1) % SledTuning::kModelCount); break;
    case 2: t.setLugHeight((t.getLugHeight() + 1) % SledTuning::kLugHeightCount); break;
    case 3: t.setStuds((t.getStuds() + 1) % SledTuning::kStudsCount); break;
    case 4: t.setFrontCouple((t.getFrontCouple() + 1) % SledTuning::kFrontCoupleCount); break;
    case 5: t.setStabilizerStiffness((t.getStabilizerStiffness() + 1) % SledTuning::kStabilizerStiffnessCount); break;
    case 6: t.setClutch((t.getClutch() + 1) % SledTuning::kClutchCount); break;
    default: break;
  }
}

// Stepped values follow the keys' current state and switches their change since the last draw. It
// must run before the held keys are copied into lastKeys, or no press would be found.
void applyKeys(int32_t page, const PageTable& t, const DebugKeys& c, const uint8_t held[kKeyCount]) {
  auto pressed = [&held](int8_t key) { return key >= 0 && held[key] != 0 && gPageState.lastKeys[key] == 0; };
  const float dt = gFrameStep;
  for (int i = 0; i < t.valueCount; ++i) {
    const Stepped& s = t.values[i];
    float v = *s.value;
    // Scaled by the frame's length so that the rate does not depend on the frame rate: a step of
    // 50 over a frame of 0.02 s adds 1.
    if (keyHeld(c, s.up) != 0) v += s.step * dt;
    if (keyHeld(c, s.down) != 0) v -= s.step * dt;
    // An untouched value is neither written nor clamped, so one set outside the limits elsewhere
    // stays as it is until a key moves it.
    if (v == *s.value) continue;
    *s.value = std::clamp(v, s.minimum, s.maximum);
    // The sled keeps its own integer copy of the limit, so a change has to be handed over. The
    // fraction is dropped: the keys must raise 2 all the way to 3 before a third sub-step is
    // allowed.
    if (s.value == &no_sub_frames && localSled() != nullptr) {
      localSled()->setMaxSubSteps(static_cast<int32_t>(no_sub_frames));
    }
  }
  for (int i = 0; i < t.switchCount; ++i) {
    if (pressed(t.switches[i].key)) *t.switches[i].flag = *t.switches[i].flag != 0 ? 0 : 1;
  }
  // The tuning options are reached through setters, not flags or floats, so they bypass the table.
  // The digits 1 to 6 are free for them because this page has no entries.
  if (page == 10) {
    for (int option = 1; option <= 6; ++option) {
      if (pressed(D(option))) stepTuningOption(option);
    }
  }
}

// ---- readings ----

void printReadings(int32_t page, const PhysicalKVShipObject* sled) {
  switch (page) {
    case 0: {
      PhysicsFrameTimings timings;
      simFrameTimings(&timings);
      printNumber(" sub-step us: ", timings.subStepMicros, 5);
      printNumber(" dynamics us: ", timings.dynamicsMicros, 5);
      printNumber(" effects us: ", timings.effectsMicros, 5);
      printNumber(" total us: ", timings.totalMicros, 6);
      printNumber(" render %: ", timings.renderShare, 3);
      printNumber(" terrain %: ", timings.terrainShare, 3);
      const DynamicSpring* middle = sled != nullptr ? sled->springs[kMiddleTrackSpring] : nullptr;
      printNumber(" track deviation: ", middle != nullptr ? middle->extension * 10.0f : 0.0f, 3);
      break;
    }
    case 8:
      // The stored distance is squared; the lower bound of 0 keeps a negative value away from the
      // square root.
      printNumber(" view distance: ", std::sqrt(std::max(gLastViewDistanceSq, 0.0f)), 6);
      printNumber(" cos side: ", gLastViewCosines[0] * 100.0f, 3);
      printNumber(" cos front: ", gLastViewCosines[1] * 100.0f, 3);
      printNumber(" cos up: ", gLastViewCosines[2] * 100.0f, 3);
      printNumber(" view: ", static_cast<float>(gLastSelectedView), 1);
      printNumber(" view table: ", static_cast<float>(gSledViewTableBase), 1);
      break;
    case 9: {
      PhysicsCameraReadings camera;
      simCameraReadings(&camera);
      printNumber(" id: ", static_cast<float>(camera.id), 2);
      printNumber(" distance: ", camera.distance, 5);
      printNumber(" stability: ", camera.stability * 100.0f, 3);
      printNumber(" alpha: ", camera.alpha * kDegrees, 3);
      printNumber(" beta: ", camera.beta * kDegrees, 3);
      printNumber(" beta link: ", camera.betaLink * 100.0f, 3);
      break;
    }
    case 10: {
      const SledTuning& t = gSledTuning;
      static const char* const kModels[] = {"440", "600", "800"};
      static const char* const kLugs[] = {"1 inch", "1.5 inch", "2 inch"};
      static const char* const kStuds[] = {"On", "Off"};
      static const char* const kCouples[] = {"15 deg", "30 deg", "45 deg"};
      static const char* const kStiffness[] = {"soft", "medium", "hard"};
      static const char* const kClutch[] = {"1", "2", "3"};
      printNumber(" acceleration: ", t.getAcceleration() * 100.0f, 3);
      printNumber(" top speed: ", t.getTopSpeed() * 100.0f, 3);
      printNumber(" traction: ", t.getTraction() * 100.0f, 3);
      printNumber(" steering: ", t.getSteering() * 100.0f, 3);
      printNumber(" snow lift: ", t.getSnowLift() * 100.0f, 3);
      printNumber(" stability: ", t.getStability() * 100.0f, 3);
      // The clamps on these lines keep the index inside the name arrays even if the tuning holds a
      // setting out of range, which then shows the nearest name. A third setting added to the
      // studs, say, would need a longer array and a wider clamp.
      printText(" Model(1): ", kModels[std::clamp(t.getModel(), 0, 2)]);
      printText(" Lug height(2): ", kLugs[std::clamp(t.getLugHeight(), 0, 2)]);
      printText(" Studs(3): ", kStuds[std::clamp(t.getStuds(), 0, 1)]);
      printText(" Couple(4): ", kCouples[std::clamp(t.getFrontCouple(), 0, 2)]);
      printText(" Stiffness(5): ", kStiffness[std::clamp(t.getStabilizerStiffness(), 0, 2)]);
      printText(" Clutch(6): ", kClutch[std::clamp(t.getClutch(), 0, 2)]);
      break;
    }
    case 11:
      // Only these four spring slots are read. A missing spring prints 0, so the page keeps its
      // four lines; an extension of 1.25 prints as 12.
      for (int32_t i : {0, 1, 4, 5}) {
        const DynamicSpring* spring = sled != nullptr ? sled->springs[i] : nullptr;
        printNumber(" wheel deviation: ", spring != nullptr ? spring->extension * 10.0f : 0.0f, 3);
      }
      break;
    default: break;
  }
}

}  // namespace

// Clearing the remembered keys means that a key still held at the next draw counts as a fresh
// press. The tunables themselves keep their changed values.
void resetPhysicsDebugPage() {
  gPhysicsDebugPage = kPhysicsFirstPage;
  gPageState = PageState{};
  gPhysicsPageCameraVariant = 0;
}

// Does nothing without a local player, not even remembering keys. Otherwise the order is page
// keys, value keys, then printing, so the text shows the values as changed in this same draw.
void DrawPhysicsDebugPage() {
  if (gLocalPlayer == nullptr) return;
  const DebugKeys& c = gDebugKeys;
  // Page turns come before the early return for the last page; otherwise that page could not be
  // left.
  if (c.nextPage != 0 && gPageState.lastNext == 0) ++gPhysicsDebugPage;
  if (c.previousPage != 0 && gPageState.lastPrevious == 0) --gPhysicsDebugPage;
  gPageState.lastNext = c.nextPage;
  gPageState.lastPrevious = c.previousPage;
  // Wraps both ways: stepping back from page 0 leads to the last page, stepping on from the last
  // page leads to 0.
  if (gPhysicsDebugPage < 0) gPhysicsDebugPage = kPhysicsPageCount - 1;
  if (gPhysicsDebugPage > kPhysicsPageCount - 1) gPhysicsDebugPage = 0;

  uint8_t held[kKeyCount];
  // The copies below fill the array with the function keys first and the digits after them, the
  // order that F and D count in. The check stops the build if the key arrays no longer add up to
  // that size.
  static_assert(kKeyCount == std::size(DebugKeys{}.function) + std::size(DebugKeys{}.digit));
  std::copy(std::begin(c.function), std::end(c.function), held);
  std::copy(std::begin(c.digit), std::end(c.digit), held + std::size(c.function));
  const int32_t page = gPhysicsDebugPage;
  // The last page draws nothing and changes no value. The keys are still remembered, so one held
  // while turning away from it is not taken for a new press on the next page.
  if (page == kPhysicsPageCount - 1) {
    std::copy(std::begin(held), std::end(held), gPageState.lastKeys);
    return;
  }

  qvu_LLTSetCurrentTextPort(simSpeedTextPort());
  if (gErrorCode != 0) FatalClientError("qvu_LLTSetCurrentTextPort error");
  qvu_LLTClearTextPort();
  qvu_LLTSetCursorPos(0, 0);

  const PageTable t = pageTable(page);
  applyKeys(page, t, c, held);
  std::copy(std::begin(held), std::end(held), gPageState.lastKeys);

  const PhysicalKVShipObject* sled = localSled();
  // Forward speed along the body's y axis, so it is negative when the sled moves backwards. The
  // belt speed below is in m/s already and needs only the factor 3.6.
  printNumber(" Speed: ", sled != nullptr ? sled->localVelocity.y * kToKmh : 0.0f, 3);
  printNumber(" Track speed: ", sled != nullptr ? sled->track.speed * 3.6f : 0.0f, 3);
  printNumber(" g_snow_sink: ", g_snow_sink * 10.0f, 4);
  printNumber(" g_snow_fact: ", g_snow_fact * 100.0f, 3);
  if (sled != nullptr && sled->track.sliding != 0) qvu_LLTPrintString(" Sliding!\n");
  qvu_LLTPrintString(t.heading);
  qvu_LLTPrintString("\n");
  for (int i = 0; i < t.valueCount; ++i) printNumber(t.values[i].label, *t.values[i].value * t.values[i].scale, t.values[i].digits);
  for (int i = 0; i < t.switchCount; ++i) printFlag(t.switches[i].label, *t.switches[i].flag);
  printReadings(page, sled);

  qvu_LLTRedrawTextPort();
  if (gErrorCode != 0) FatalClientError("qvu_LLTRedrawTextPort error");
}

// The sled is looked up once, at the call, and the pages receive addresses inside it. Call this
// when the local player's body exists if the two speeds are to show its motion.
void RegisterPhysicsDebugVariables() {
  DebugPages* pages = debugPages();
  // Static because its address is handed out and must outlast this call; it stands in for both
  // speeds when there is no sled.
  static float noSpeed = 0.0f;
  PhysicalKVShipObject* sled = localSled();
  // Read-only readings of the local sled: its forward speed in units per second, its belt in m/s.
  pages->addPage("Speeds");
  pages->addFloatVariable("vehicle speed", sled != nullptr ? &sled->localVelocity.y : &noSpeed, 0, 0.036f);
  pages->addFloatVariable("track speed", sled != nullptr ? &sled->track.speed : &noSpeed, 0, 3.6f);
  pages->addPage("Suspension");
  pages->addFloatVariable("gener susp", &gener_susp, 1, 1.0f);
  pages->addFloatVariable("front susp", &front_susp, 1, 100.0f);
  pages->addFloatVariable("start_impact", &start_impact, 1, 100.0f);
  pages->setLimits(0.5f, 0.0f, 1.0f);
  pages->addFloatVariable("end_impact", &end_impact, 1, 100.0f);
  pages->addFloatVariable("max_amp", &max_amp, 1, 10.0f);
  pages->addFlagVariable("damping", &damping, 1);
  pages->addFlagVariable("suspension", &suspension, 1);
  pages->finishPages();
}
