/*
 * Reads new keys, folds ASCII case, scales a value by the frame rate and moves a position by held
 * keys. The two Read functions take a key from qvu_GetNewKey and leave it in one file-wide byte,
 * which stays until the next read or a clear. qvu_IsNewKey also takes a key but leaves that byte
 * alone, so the key it compared cannot be fetched from it afterwards. The mover keeps no state: it
 * polls the held keys and changes the caller's position in place.
 */
#include "engine/scene/key_utils.h"

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/scene/shape_ops.h"

namespace {
uint8_t gLastKey = 0;
}

uint8_t qvu_ReadNewKey() {
  gLastKey = qvu_GetNewKey();
  return gLastKey;
}

uint8_t qvu_ReadNewKeyLower() {
  uint8_t key = qvu_GetNewKey();
  // The signed test leaves 0 and codes from 128 up unchanged, as those are negative here. Codes 65
  // to 127 get the bit even when they are not letters: '[' (91) becomes '{' (123).
  if (static_cast<int8_t>(key) >= 65) key |= 0x20;
  gLastKey = key;
  return key;
}

uint8_t qvu_GetLastKey() { return gLastKey; }

void qvu_ClearLastKey() { gLastKey = 0; }

bool qvu_IsNewKey(uint8_t character) { return qvu_GetNewKey() == character; }

uint8_t qvu_ToUpper(uint8_t character) {
  return (character >= 'a' && character <= 'z') ? static_cast<uint8_t>(character & ~0x20) : character;
}

uint8_t qvu_ToLower(uint8_t character) {
  return (character >= 'A' && character <= 'Z') ? static_cast<uint8_t>(character | 0x20) : character;
}

float qvu_ScaleByFrameRate(float value) {
  if (value == 0.0f) return 0.0f;
  int32_t rate = qvu_CalcFrameRate();
  if (rate < 1) rate = 1;
  const float result = value * 15.0f / static_cast<float>(rate);
  // Only a nonzero value that underflowed gets here; 0.1 keeps its direction. Ordinary values pass
  // through: 2 at rate 30 gives 1.
  if (result == 0.0f) return value > 0.0f ? 0.1f : -0.1f;
  return result;
}

int16_t qvu_MovePosWithKeys(qv_Pos* pos, uint8_t keys, float step, uint16_t turn) {
  QV_TRACE("qvu_MovePosWithKeys");
  QV_REQUIRE_PTRS(0, pos);
  const bool keypad = (keys & qvu_kMoveKeypad) != 0;
  const bool arrows = (keys & qvu_kMoveArrows) != 0;
  auto held = [&](int32_t padKey, int32_t arrowKey) {
    return (keypad && qvu_IsKeyHeld(padKey)) || (arrows && qvu_IsKeyHeld(arrowKey));
  };
  // Alt is tested before Ctrl in the branches below, so Alt wins when both are down.
  const bool alt = qvu_IsKeyDown(qvu_kKeyAlt);
  const bool ctrl = qvu_IsKeyDown(qvu_kKeyControl);
  int16_t moved = 0;
  auto move = [&](float dx, float dy) {
    qv_MovePosRelative(pos, dx, dy, 0.0f);
    moved |= qvu_kMovedPosition;
  };
  auto turnAngle = [&](int index, int32_t delta) {
    // The sum is cut back to 16 bits, so angles wrap: 65000 + 1000 becomes 464.
    pos->angles[index] = static_cast<uint16_t>(pos->angles[index] + delta);
    moved |= qvu_kMovedAngle;
  };
  auto lift = [&](float dz) {
    pos->z += dz;
    moved |= qvu_kMovedPosition;
  };
  if (held(qvu_kKeyPad4, qvu_kKeyLeft)) {
    if (alt) move(-step, 0.0f);
    else if (ctrl) turnAngle(2, -turn);
    else turnAngle(0, turn);
  }
  if (held(qvu_kKeyPad6, qvu_kKeyRight)) {
    if (alt) move(step, 0.0f);
    else if (ctrl) turnAngle(2, turn);
    else turnAngle(0, -turn);
  }
  if (held(qvu_kKeyPad8, qvu_kKeyUp)) {
    if (alt) turnAngle(1, -turn);
    else if (ctrl) lift(step);
    else move(0.0f, step);
  }
  if (held(qvu_kKeyPad5, qvu_kKeyDown)) {
    if (alt) turnAngle(1, turn);
    else if (ctrl) lift(-step);
    else move(0.0f, -step);
  }
  return moved;
}
