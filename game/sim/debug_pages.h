// A developer's overlay of labelled physics variables: up to 32 pages of up to 32 variables each (a
// float, a 32-bit integer or a byte flag), shown on a text port of its own over the race view; the
// local racer's controls page through them and change the editable ones while driving. Nothing in the
// race creates or updates it.
//
// Controls read by update(): the local racer's debug page keys (next, previous; gDebugKeys), and of its
// control block the lean axis (below 50: next variable, above 200: previous), trick (decrease) and
// trick2 (increase).
#pragma once

#include <cstdint>

#include "engine/draw2d/text_port.h"

inline constexpr int32_t kDebugPageLimit = 32;
inline constexpr int32_t kDebugVariableLimit = 32;
inline constexpr int32_t kDebugNameSize = 64;  // names are cut to 63 characters

struct DebugVariable {
  char name[kDebugNameSize] = "undefined";
  uint8_t editable = 0;
  float* floatValue = nullptr;  // one of the three is set
  int32_t* intValue = nullptr;
  uint8_t* flagValue = nullptr;
  float shadow = 0.0f;          // an integer variable's value as it is being changed
  float step = 1.0f;            // change per second while a key is held
  float maximum = 3.4028235e38f;
  float minimum = 1.1754944e-38f;
  float scale = 1.0f;           // display scale
};

struct DebugPage {
  char name[kDebugNameSize] = "undefined";
  DebugVariable variables[kDebugVariableLimit];
  int32_t count = 0;
  int32_t selected = 0;
  uint8_t hasEditable = 0;
};

// The overlay's text port: 320 x 264 pixels at (8, 8) of the screen.
inline constexpr int16_t kDebugPortX = 8;
inline constexpr int16_t kDebugPortY = 8;
inline constexpr int16_t kDebugPortWidth = 320;
inline constexpr int16_t kDebugPortHeight = 264;

class DebugPages {
 public:
  // The pages (every name "undefined") and the text port on the screen's display record; an engine
  // error ends through FatalClientError with "qvu_LLTInitTextPort error" or "qvu_LLTNewTextPort error".
  DebugPages();
  // Releases the text port.
  ~DebugPages();
  DebugPages(const DebugPages&) = delete;
  DebugPages& operator=(const DebugPages&) = delete;

  // A new page, which becomes the selected one; false (nothing added) past 32 pages.
  bool addPage(const char* name);
  // Appends a variable to the selected page (an editable one marks the page); false past 32
  // variables or without a page. An integer's shadow starts at its value.
  bool addFloatVariable(const char* name, float* value, uint8_t editable, float scale);
  bool addIntVariable(const char* name, int32_t* value, uint8_t editable, float scale);
  bool addFlagVariable(const char* name, uint8_t* value, uint8_t editable);
  // Step, minimum and maximum of the last variable added (nothing before the first).
  void setLimits(float step, float minimum, float maximum);
  // Each page's selection on its first editable variable; no page shown.
  void finishPages();
  // Once per frame with the local racer's controls (none: nothing).
  void update(float dt);

  DebugPage pages[kDebugPageLimit];
  int32_t pageCount = 0;
  int32_t selectedPage = 0;  // pageCount: no page shown
  // This frame's and the last frame's controls: next page, previous page, next variable, previous
  // variable, decrease, increase.
  uint8_t controls[6] = {};
  uint8_t lastControls[6] = {};
  qv_TextPort port = {};

 private:
  DebugVariable* append(const char* name, uint8_t editable);
  void moveSelection(DebugPage& page, int32_t direction);
  void edit(DebugVariable& v, float dt);
  void print(const DebugPage& page);
  DebugVariable* lastAdded_ = nullptr;
};

// The overlay, created by debugPages() on the first call; releaseDebugPages destroys it.
extern DebugPages* gDebugPages;
DebugPages* debugPages();
void releaseDebugPages();

// Runs every tuning combination through the sled tuning (each option's setter, then computeFactors),
// keeping each factor's smallest and largest value in local values only; the tuning is left at the
// last combination (model 2, lug height 2, studs 1, front couple 2, stiffness 2, clutch 2) with the
// physics constants rescaled for it.
void sweepTuningCombinations();
