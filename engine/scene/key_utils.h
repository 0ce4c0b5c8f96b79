// Key and character utilities over the game's key input, and two small helpers beside them: a
// position moved with the keyboard and a value scaled by the frame rate.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"

// Virtual key codes the keyboard mover tests (the codes of the game's key tables).
enum : int32_t {
  qvu_kKeyControl = 17,
  qvu_kKeyAlt = 18,
  qvu_kKeyLeft = 37,
  qvu_kKeyUp = 38,
  qvu_kKeyRight = 39,
  qvu_kKeyDown = 40,
  qvu_kKeyPad4 = 100,
  qvu_kKeyPad5 = 101,
  qvu_kKeyPad6 = 102,
  qvu_kKeyPad8 = 104,
};

// Reads the next new key (qvu_GetNewKey: each key once, 0 while none is new), stores it as the last
// key and returns it.
uint8_t qvu_ReadNewKey();
// As qvu_ReadNewKey, but a key of 65 or more (as a signed character) is stored and returned with bit
// 0x20 set.
uint8_t qvu_ReadNewKeyLower();
uint8_t qvu_GetLastKey();
void qvu_ClearLastKey();
// Reads one new key and answers whether it is `character` (the last key is not changed).
bool qvu_IsNewKey(uint8_t character);

// 'a'..'z' to 'A'..'Z' (and back); every other character unchanged.
uint8_t qvu_ToUpper(uint8_t character);
uint8_t qvu_ToLower(uint8_t character);

// 0 for 0; else value x 15 / the frame rate (at least 1); a result of 0 becomes 0.1 with the sign of
// the value.
float qvu_ScaleByFrameRate(float value);

// Flags of qvu_MovePosWithKeys: keys bit 0 the keypad, bit 1 the arrow keys; result bit 0 the
// position moved, bit 1 an angle changed.
enum : uint8_t { qvu_kMoveKeypad = 1, qvu_kMoveArrows = 2 };
enum : int16_t { qvu_kMovedPosition = 1, qvu_kMovedAngle = 2 };

// Moves a position by the held direction keys (left, right, up, down, each once per call): plain
// keys turn (left/right: first angle by `turn`) or move forward and back (up/down: along its own y by
// `step`); with Alt left/right move sideways along its own x and up/down turn the second angle; with
// Ctrl left/right turn the third angle and up/down move z. 106 and 0 for a null position.
int16_t qvu_MovePosWithKeys(qv_Pos* pos, uint8_t keys, float step, uint16_t turn);
