// The computer riders' names: seven groups of ten by difficulty level, each a first name and a surname
// of at most 16 characters (8-bit text), handed out so that the riders of one race differ; in a
// ghost race the rider is "Ghost Rider".
#pragma once

#include <cstdint>

struct GameObject;

inline constexpr int32_t kAiRiderNameCount = 70;
inline constexpr int32_t kAiRiderNameGroup = 10;
inline constexpr int32_t kAiRiderNameSize = 17;

// Every name free again (each race start).
void resetGhostNames();
// Writes the computer rider's display name: "Ghost Rider" in a ghost race, else an unused name of
// gAiDifficulty's group drawn with the game's generator (the drawn one, or the next free one after it
// in the group; the drawn one again when the whole group is used).
void pickGhostRiderName(GameObject* rider);
// Name `index` of the table (held to the table).
const char* getAiRiderName(int32_t index);
// An unused name among the table's entries first..last drawn as above, marked used; its index.
int32_t pickRiderNameInRange(int32_t first, int32_t last, char* out, int32_t size);
