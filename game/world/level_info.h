// The venue's level info text (misc file 3): the producer's camera paths and their trigger spheres,
// the level's particle emitters and glow quads, the light direction, two colours and the bounds the
// camera stays inside. Read once per race start, after the venue archive was mounted anew.
//
// Text lines end at carriage returns or line feeds (runs count as one); '#' begins a comment line.
// Every other line begins with its record number; a line whose first word is no number is skipped.
//   0  x y z rot            path transform (offset and a rotation in degrees)            bad: fatal
//   1  idx x y z            point of camera path set A; idx 0..7 -> path 6,4,2,0,1,3,5,7  bad: ignored
//   2  idx x y z            point of set-B path idx; route idx uses that path             bad: ignored
//   3  idx x y z r          trigger sphere of route idx (at most 5)                       bad: fatal
//   4  idx x y z            look-at point of route idx                                    bad: fatal
//   5  idx v                value of route idx                                            bad: fatal
//   6  v                    the level number                                              bad: fatal
//   7  idx a b c d e f      emitter idx (type 2, created once): position and its spread
//   8  idx a b c d e f      emitter idx: velocity and its spread
//   9  idx f1 .. f7         emitter idx: acceleration, speed factor and spread, lifetime and spread
//   10 idx i1 .. i6         emitter idx: sprite, start size, end size, rate, rate spread, live maximum
//   11 i1 .. i9             a glow quad: position, mode, size, start, shown, period (ms), texture
//   12 idx x y z            point of the level-feature path; feature entry idx points at it bad: ignored
//   13 idx x y z            point of level-feature entry idx                               bad: fatal
//   14 idx v                value of level-feature entry idx                               bad: fatal
//   15 a b                  light direction angles in degrees                   bad: result false
//   16 r g b                the game view port's clear colour                   bad: result false
//   17 v                    the level's settings number                         bad: result false
//   18 r g b                the colour port's background (fog) colour           bad: result false
//   19 x0 x1 y0 y1          camera bounds (x0 + 100, x1 - 100, y0 + 100, y1 - 100)
//   other                   ignored, result false
// "Fatal" ends the program with "Format error in LevelInfo file! Forgot something?". Path points are
// kept while a path holds fewer than 40; indices out of range (routes, emitters, feature entries:
// 10, 10 and 8) make their line ignored, and so do emitter records 8 to 10 for an emitter that no
// record 7 created. Missing numbers of records 7 to 11 read 0.
#pragma once

#include <cstddef>
#include <cstdint>

// The level number (record 6) and the settings number (record 17): nothing reads them.
extern float gLevelNumber;
extern float gLevelSettingsNumber;

// Sets the defaults, selects "misc" (fatal "readLevelInfo: qv_SetCurrentExtFolder error"), loads
// file 3 (fatal "readLevelInfo: qv_LoadExtFileData for LevelInfo error"), parses it, closes the
// set-A paths and flags the cameras to take them up. False when a line was rejected without a fatal
// error.
bool readLevelInfo();

// The defaults of a read: camera paths of set A, routes, level-feature path and table cleared (entry 0
// value 16), level number 0, settings number 500, glow quads cleared, light angles -135 and -45,
// camera bounds 2000 inside the terrain's extent.
void setLevelInfoDefaults();
// Parses the text (changed in place by fixDecimalPoint) and applies every line; then closes every
// set-A path (position 0 copies position 1, and one more point copies the last: n points become
// n + 2). Returns the success flag.
bool parseLevelInfoText(char* text, size_t length);

// Readers that nothing calls, kept beside the parser:
// a record-1 line whose point goes to set-A path idx (no remapping) at its count plus `offset`;
// false when the line is malformed or the path index or position is out of range;
bool addLevelInfoPathPointAt(const char* line, int32_t offset);
// the reader of records 4 and 13: index and point of a line "n idx x y z"; false when malformed.
bool readLevelInfoIndexedPoint(const char* line, uint32_t* index, float point[3]);
