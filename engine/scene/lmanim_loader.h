// The loader of the animation text format: builds an animation database from "data\lmanim\Rider.lmanim"
// and defines the engine textures and materials it names on the way.
//
// Failures:
//  - a file that cannot be read: "Failed to open file!\n" on the standard output, null;
//  - a syntax error: the database built so far is freed, null (the game reports "MayaParsing error");
//  - a semantic error (a table number out of range, too many items, an engine table full, a texture
//    that cannot be read or decoded, ...): the database being built is freed and the load leaves
//    through the game's parse-error exit, RiderAnimParseError(message), which does not return.
// Illegal characters, out-of-range integers and over-long strings are counted and skipped.
//
// One load at a time, on the main thread (the loader state is a single global instance).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/scene/anim_database.h"

// Number of entries of the file's material and texture maps (file numbers 0 to 99).
inline constexpr int32_t anim_kFileMapEntries = 100;
// Integers of primitive area per declared primitive.
inline constexpr int32_t anim_kPrimAreaPerPrimitive = 72;

// Loads the file at the game path. The database, or null (see above).
anim_Database* MayaParsing(const char* path);
// The same for text held in memory.
anim_Database* anim_ParseDatabaseText(const char* text, size_t length);

// Parses a file into the current database (it creates none): 0 with "Parser succeded!\n", -1 with
// "Failed to open file!\n", -2 with "Parser failed!\n" (also when there is no current database), each on
// the standard output. MayaParsing leaves no current database behind.
int32_t anim_ParseFile(const char* path);
void anim_SetCurrentDatabase(anim_Database* database);
anim_Database* anim_GetCurrentDatabase();

// What the last parse counted.
struct anim_LoaderCounts {
  int32_t illegalTokens;   // illegal characters, out-of-range integers, over-long strings
  int32_t syntaxErrors;    // 0 or 1 (the parse stops at the first)
};
anim_LoaderCounts anim_GetLoaderCounts();

// Debug dumps through the animation debug log (nothing is walked while the log is closed): the bone
// tree of a skeleton and the pose-bone tree of a pose, depth first.
void anim_DumpSkeletonTree(const anim_Skeleton* skeleton);
void anim_DumpPoseTree(const anim_PoseBone* pose, int32_t number);
