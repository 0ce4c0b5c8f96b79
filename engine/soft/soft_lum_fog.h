// Luminance-and-fog tables: every palette colour of an 8-bit texture (or of a palette colour port)
// precomputed as a display pixel for each luminance level L (0 .. lumSteps) and fog level F
// (0 .. fogSteps) of the current colour port, so that the span loops only pick a row.
//
// Luminance ramp, M = lumSteps / 2, s = log2(lumSteps) - 1 (0 for lumSteps 0 and 1), per channel c:
// L < M gives (c x L) >> s (black at 0); L >= M gives c + (((0xFFFF - c) x (L - M)) >> s) (the colour
// at M, white at lumSteps); capped at 0xFFFF. Fog, with the port's fog colour channel f (backColor16)
// and fogShift t: c + (((f - c) x F) >> t), signed: level 0 is the lit colour, fogSteps the fog colour.
//
// Layout of a table: entry (L, F, k) at (L x (fogSteps + 1) + F) x N + k, N the texture's palette
// colours (256 for a port table): rows by luminance level, then fog level.
#pragma once

#include <cstdint>

struct qv_ColorPort;
struct qvu_PaletteEntry;

// The ramp's scaled colours of luminance level `level` (middle level `middle`, shift `shift`) for
// `count` colours into `destination` (alpha copied); nothing for a count of 0 or less.
void CalcLumColors(int32_t level, int32_t middle, int32_t shift, const qvu_PaletteEntry* colours, int32_t count,
                   qvu_PaletteEntry* destination);

// The ramp's shift for a step count: log2(steps) - 1, never below 0.
int32_t qv_Soft_LumRampShift(int32_t lumSteps);

// A colour packed as a pixel of a 16-bit port: each channel's top bits at the channel's place.
uint16_t qv_Soft_PackColor16(const qv_ColorPort* port, uint32_t red, uint32_t green, uint32_t blue);

// Builds texture `id`'s table from `colours` (its palette): 16-bit pixels of the current port,
// (lumSteps + 1) x (fogSteps + 1) rows of the texture's colorCount entries, allocated as
// "gTextureTab[TexID].lumNFogTabs" (a table of an earlier definition is freed first: its size may
// differ). Nothing when the current port uses
// the real-time cache or is not 16-bit, or the texture is not 8-bit. 502/501 for the current port,
// 800 with the id for an id outside the table, 106 null colours, 813 with the count for fewer than 1 colour.
void qv_Soft_CalcTextureLumNFogs(int16_t id, const qvu_PaletteEntry* colours);

// Builds a palette port's table (rows of 256) from its colorPalette: an 8-bit port's entries are
// palette indexes matched by lumNFogMatchMode (spareValue; -1 the reduction mode): 0 the 12-bit and 1
// the 15-bit reduction table, 2 the nearest colour, another 503; a 16-bit port's entries are pixels.
// 100 engine not started, 106 null port or palette. False on error.
bool qv_CalcLumNFogs(qv_ColorPort* port);

// Empties the port's 16-bit real-time cache before a frame: only under renderer kind 1 for a 16-bit
// port with the real-time cache, 507 / 508 for luminance or fog steps that are negative or not powers
// of two, then every row's texture id set to -1 and the dirty byte cleared. Other ports keep their
// dirty byte. 100 engine not started, 106 null port.
void ResetLumNFogCache(qv_ColorPort* port);
