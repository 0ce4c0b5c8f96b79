// The race screen's text ports and the diagnostic displays (see text_port_hud.h).
#include "game/race/hud/text_port_hud.h"

#include <cmath>
#include <cstdio>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/scene/renderer_dispatch.h"
#include "game/race/camera/camera_view.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/world/collision_hooks.h"
#include "game/world/pose_transform.h"

qv_TextPort gWaitingTextPort = {};
qv_TextPort gHudTextPort2 = {};
qv_TextPort gHudTextPort3 = {};
qv_TextPort gCameraLabelTextPort = {};
qv_TextPort gHudTextPort5 = {};
qv_TextPort gHudTextPort6 = {};
qv_TextPort gStatisticsTextPort = {};
qv_TextPort gSpeedTextPort = {};

namespace {

// Reads the engine's global error code instead of a return value, so it has to follow directly
// after the call that its text names; with another call in between, the message could blame the
// wrong one.
void check(const char* text) {
  if (gErrorCode != 0) FatalClientError(text);
}

struct PortPlace {
  qv_TextPort* port;
  int32_t width;
  int32_t height;
  int32_t x;
  int32_t y;
};

// The order is fixed: a port that still exists is released before the init writes over it, and
// place, size and colours are filled in after the init but before the call that creates the port
// from them.
void makePort(const PortPlace& p, const uint8_t fore[3], const uint8_t back[3]) {
  if (p.port->state == qvu_kTextPortCreated) qvu_LLTReleaseTextPort(p.port);
  qvu_LLTInitTextPort(p.port);
  check("qvu_LLTInitTextPort error");
  p.port->vram = &gScreen;
  // The port keeps 16-bit values, so sizes and places worked out from the display size must fit
  // into -32768 to 32767.
  p.port->screenX = static_cast<int16_t>(p.x);
  p.port->screenY = static_cast<int16_t>(p.y);
  p.port->width = static_cast<int16_t>(p.width);
  p.port->height = static_cast<int16_t>(p.height);
  for (int i = 0; i < 3; ++i) {
    p.port->foreColor[i] = fore[i];
    p.port->backColor[i] = back[i];
  }
  qvu_LLTNewTextPort(p.port);
  check("qvu_LLTNewTextPort error");
}

constexpr uint8_t kWhite[3] = {255, 255, 255};
constexpr uint8_t kBlack[3] = {0, 0, 0};
constexpr uint8_t kRed[3] = {255, 0, 0};

void release(qv_TextPort* port) {
  if (port->state == qvu_kTextPortCreated) qvu_LLTReleaseTextPort(port);
}

// The engine call takes no port and works on the current one, so the caller must have selected the
// right port first.
void redraw() {
  qvu_LLTRedrawTextPort();
  check("qvu_LLTRedrawTextPort error");
}

// The session counters the statistics and vector lines show; nothing in this room keeps them, so they
// read 0 until a network race fills them.
struct SessionCounters {
  int32_t ping = 0;
  int32_t events = 0;
  int32_t timeSync = 0;
  int32_t states = 0;
  int32_t inPackets = 0;
  int32_t acks = 0;
  int32_t vector[5] = {};
};
SessionCounters gSessionCounters;

// The eight slot colours of the standings and the radar.
constexpr uint8_t kSlotColours[8][3] = {{255, 60, 60},  {60, 120, 255}, {60, 220, 60},  {255, 220, 40},
                                        {220, 80, 255}, {60, 230, 230}, {255, 150, 40}, {230, 230, 230}};

}  // namespace

// The view size and the game view port must be set before this runs, because the places are worked
// out once and do not follow a later change. With a 640 x 480 display, no margin and a view 480
// high, the waiting port lands at (320 - 136, 120 + 128) = (184, 248) and the camera label is 632
// wide at (1, 464).
void InitTextPortHud() {
  const int32_t sw = gViewSize.width, sh = gViewSize.height, tm = gViewSize.verticalMargin;
  const int32_t h = gGameViewPort.height;
  const PortPlace ports[] = {
      {&gWaitingTextPort, 240, 80, sw / 2 - 136, h / 4 + 128},
      {&gHudTextPort2, 192, 96, sw / 2 - 112, tm + 48},
      {&gHudTextPort3, 176, 96, sw / 2 + 80, tm + 48},
      {&gCameraLabelTextPort, sw - 8, 16, 1, sh - 16},
      {&gHudTextPort5, 200, 128, sw / 2 - 200, tm + 192},
      {&gHudTextPort6, 256, 32, sw / 2 - 104, tm + sh - 80},
  };
  for (const PortPlace& p : ports) makePort(p, kWhite, kBlack);
}

void prepareRaceTextPorts() {
  const int32_t sw = gViewSize.width, sh = gViewSize.height;
  makePort({&gStatisticsTextPort, 224, 24, sw / 2 - 108, sh / 2 + 12}, kBlack, kBlack);
  makePort({&gSpeedTextPort, 224, 160, 0, sh / 2 + 12}, kRed, kBlack);
  // The print calls name no port and go to the current one, so the selection has to be made
  // explicitly after both ports exist.
  qvu_LLTSetCurrentTextPort(&gSpeedTextPort);
  check("qvu_LLTSetCurrentTextPort error");
}

void releaseRaceTextPorts() {
  release(&gStatisticsTextPort);
  release(&gSpeedTextPort);
}

// Frees the six ports of InitTextPortHud itself and leaves the two race ports to
// releaseRaceTextPorts. A new port has to join one of the two lists, or it is not released at the
// end.
void releaseTextPortHud() {
  for (qv_TextPort* p : {&gWaitingTextPort, &gHudTextPort2, &gHudTextPort3, &gCameraLabelTextPort, &gHudTextPort5,
                         &gHudTextPort6}) {
    release(p);
  }
  releaseRaceTextPorts();
}

void printHealthLine() {
  qvu_LLTPrintString(" HEALTH: ");
  // A missing player and a negative health both print as 0. The test comes before the cast, since
  // -5 as an unsigned value would print as a huge number.
  qvu_LLTPrintUnsigned(static_cast<uint32_t>(gLocalPlayer != nullptr && gLocalPlayer->sim.health > 0
                                                  ? gLocalPlayer->sim.health
                                                  : 0),
                       3);
  redraw();
}

// The statistics port keeps the place and size given here until prepareRaceTextPorts makes it
// again, so a later printNetworkStatistics prints into the moved port.
void printScoreBoard() {
  const int32_t sw = gViewSize.width, sh = gViewSize.height;
  if (gStatisticsTextPort.state == qvu_kTextPortCreated) qvu_LLTReleaseTextPort(&gStatisticsTextPort);
  makePort({&gStatisticsTextPort, 320, 24, sw / 2 - 160, sh / 2}, kBlack, kBlack);
  qvu_LLTSetCurrentTextPort(&gStatisticsTextPort);
  check("qvu_LLTSetCurrentTextPort error");
  // Filled before the redraw at the end; done after it, the fill would cover the text, which lies
  // on the same screen.
  qv_DrawRect(0, 0, gScreen.width, gScreen.height, 0, 0, 0, gScreen.baseAddress, gScreen.rowBytes, 2);
  qvu_LLTPrintString("SCORE BOARD\n \n");
  int32_t place = 1;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext, ++place) {
    // One digit only: the tenth racer shows 0 and the eleventh 1.
    qvu_LLTPrintUnsigned(static_cast<uint32_t>(place % 10), 1);
    qvu_LLTPrintString("   ");
    qvu_LLTPrintString(r->name);
    qvu_LLTPrintString("      ");
    // A racer without a team member counts as 0, and a negative score is raised to 0 before the
    // unsigned cast.
    const int32_t score = r->teamMember != nullptr ? r->teamMember->score() : 0;
    qvu_LLTPrintUnsigned(static_cast<uint32_t>(score > 0 ? score : 0), 3);
    qvu_LLTPrintString("\n ");
  }
  redraw();
}

// Turns the offset by the heading, then scales 2000 units to a pixel, with screen y growing
// downwards. At heading 0 an offset of (40000, 60000) gives px 20 and py -30; in a view 640 wide
// that is the point (590, 36), and 400 + 900 is below 3600, so the result is true.
bool radarPoint(float dx, float dy, float heading, int32_t* x, int32_t* y) {
  const float c = std::cos(heading), s = std::sin(heading);
  const float lx = dx * c + dy * s;
  const float ly = -dx * s + dy * c;
  const int32_t px = static_cast<int32_t>(lx * 100.0f / 200000.0f);
  const int32_t py = -static_cast<int32_t>(ly * 100.0f / 200000.0f);
  *x = gGameViewPort.width - 70 + px;
  *y = 66 + py;
  // Compares squares, so exactly 60 pixels is already outside. The point has been written by then,
  // even when the result is false.
  return px * px + py * py < 3600;
}

void drawRadar() {
  const GameObject* me = gLocalPlayer;
  if (me == nullptr || me->body == nullptr || gProducerViewActive != 0) return;
  if (gCameraMode != 0 && gCameraMode != 1) return;
  const Vector3& p = me->body->position;
  for (const GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (r == me || r->body == nullptr || (r->instance.flags & 4) == 0) continue;
    const float dx = r->body->position.x - p.x, dy = r->body->position.y - p.y;
    // A coarse test on squared distance. The 60 pixels of radarPoint correspond to about 120000
    // units, so a racer at 150000 passes here and is dropped there.
    if (dx * dx + dy * dy > 200000.0f * 200000.0f) continue;
    int32_t x = 0, y = 0;
    if (!radarPoint(dx, dy, me->body->yaw, &x, &y)) continue;
    // The mask keeps the index within the eight colours, so slot 9 would share the colour of slot
    // 1.
    const uint8_t* colour = kSlotColours[r->slot & 7];
    qv_DrawRect(x, y, 4, 4, colour[0], colour[1], colour[2], gScreen.baseAddress, gScreen.rowBytes, 2);
  }
}

void printNetworkStatistics() {
  qvu_LLTSetCurrentTextPort(&gStatisticsTextPort);
  check("qvu_LLTSetCurrentTextPort error");
  // Back to the top left corner, so that each new line overwrites the last one instead of
  // continuing behind it.
  qvu_LLTSetCursorPos(0, 0);
  check("qvu_LLTSetCursorPos error");
  const SessionCounters& c = gSessionCounters;
  qvu_LLTPrintString("FPS: ");
  qvu_LLTPrintUnsigned(static_cast<uint32_t>(qvu_CalcFrameRate()), -1);
  if (gNetworkGame != 0) {
    qvu_LLTPrintString(" ping: ");
    qvu_LLTPrintUnsigned(static_cast<uint32_t>(c.ping), -1);
  }
  const struct {
    const char* label;
    int32_t value;
  } fields[] = {{" GE: ", c.events}, {"       TS: ", c.timeSync}, {" VS: ", c.states},
                {"           IP: ", c.inPackets}, {" AP:", c.acks}};
  for (const auto& f : fields) {
    qvu_LLTPrintString(f.label);
    qvu_LLTPrintUnsigned(static_cast<uint32_t>(f.value), -1);
  }
  // Only these two start again from 0 and so count since the last display. The values were already
  // copied into the table and printed; c is a const view of the same record, hence the write
  // through the variable itself.
  gSessionCounters.inPackets = 0;
  gSessionCounters.acks = 0;
  redraw();
}

void printVectorLine() {
  char line[96];
  const int32_t* v = gSessionCounters.vector;
  // Five numbers of at most 11 characters and 19 characters of fixed text make 74, which fits the
  // buffer with its end mark.
  std::snprintf(line, sizeof line, "gMecul=%d mid=%d vec=%d %d %d", v[0], v[1], v[2], v[3], v[4]);
  qvu_LLTPrintString(line);
  redraw();
}
