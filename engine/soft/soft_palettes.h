// The per-texture palettes of the blended span loops, in the packed form of the current 16-bit port
// (span_loop_common.h: the three channels side by side, green in the upper half-word):
//   alpha palette  (alphaPlt, AlphaPltEntry per colour): packed colour | the port's guard bits, and a
//                  weight 0..16 from the colour's alpha scaled by the wanted light level;
//   add palette    (the same storage, 4 bytes a colour): packed colour x (light >> 3) >> 5;
//   expanded row   (expRGBPlt, 4 bytes a colour): the packed form of a 16-bit palette row.
// The slot keeps the light level each palette should have and was built for (renderShortA / B) and
// the row the expanded palette came from (renderLong), so that nothing is rebuilt for an unchanged key.
#pragma once

#include <cstdint>

// 8-bit textures in mode 0 only (others: nothing). 801 unused slot; 812 no palette; 813 with the count
// for fewer than 1 colour. Builds the palette for the slot's wanted level (renderShortA) unless it
// exists, force is 0 and it was built for that level; weight = min(16, ((a >> 12) x 16 / 15) x
// level >> 8) from the 16-bit alpha a.
void UpdateAlphaPalette(int16_t id, uint8_t force);
// 812 no palette, 1233 no alphaPlt storage: every colour scaled by the light level (256: unchanged).
void UpdateAddPalette(int16_t id, int32_t light);
// 801 unused slot; 8-bit textures only: expRGBPlt (allocated when missing) = packed form of row[i]
// for every colour of the texture.
void UpdateExpPlt(int16_t id, const uint16_t* row);
// The packed form of a 16-bit-channel colour in the current port (pack shifts and low bits, green's
// low bit raised by 16).
uint32_t qv_Soft_PackedColour(uint16_t red, uint16_t green, uint16_t blue);
