// The animation debug log, the animation's fatal exit, and the pose text files (debugging aids).
//
// The log is one global file, closed at start; nothing is written unless anim_LogOpen opened it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/scene/anim_database.h"

// Opens the log for writing (through the game's path layer) and writes "Debug started\n". False when
// it cannot be opened. An open log is closed first.
bool anim_LogOpen(const char* path);
void anim_LogClose();
bool anim_LogIsOpen();
// Write the text, or the formatted text (cut to 4095 characters), when the log is open, and flush it.
void anim_LogString(const char* text);
void anim_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The animation's fatal exit: writes the text to the log when it is open, then leaves through the
// game's fatal path (FatalClientError with the text), which throws the quit exception. Never returns.
[[noreturn]] void anim_Fatal(const char* text);

// ---- Pose text files ------------------------------------------------------------------------------------

// Writes "\tPOSE %d NAME \"%s\" NUMBONES %d (\n" (number, name, pose bones in the tree), the bones and
// "\t)". -1 with "Failed to open file!\n" on the standard output when the file cannot be opened; else 0.
int32_t anim_PoseWrite(const anim_PoseBone* pose, const char* path, int32_t number, const char* name);
// Writes "POS %f %f %f\n" (x, y, z), then "\tPOSE %d \"%s\" (\n", the bones and "\t)". -1 or 0 as above.
int32_t anim_PoseWriteAt(const anim_PoseBone* pose, const char* path, int32_t number, const char* name, float x,
                         float y, float z);
// Writes one bone and its tree: every sibling list in the order its bones were added, each bone
// followed by its children: "\t\tBONE %d \"%s\"\n" (index, skeleton bone name), for a root
// "\t\tPOS %f %f %f\n" (position x 0.1), then "\t\tROT %f %f %f\n" (angles in degrees, remainder of 360).
void anim_PoseBoneWrite(const anim_PoseBone* bone, std::FILE* file);
// Reads one bone in that layout into the index, the position (a root's, times 10 back) and the angles
// (degrees back to radians), marking the orientation dirty. False when the text does not fit the layout.
bool anim_PoseBoneRead(anim_PoseBone* bone, std::FILE* file);
