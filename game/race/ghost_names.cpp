// The computer riders' names and the table of those given out in the current race.
#include "game/race/ghost_names.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/race/run_recorder.h"
#include "game/racer/game_object.h"
#include "game/sim/sim_hooks.h"
#include "platform/random.h"

namespace {

// Group d holds the riders of difficulty level d, the gentlest first.
const char kAiRiderNames[kAiRiderNameCount][kAiRiderNameSize] = {
    "Ilmo Harjula",   "Tove Lindqvist", "Brant Okerlund", "Mira Salokoski", "Oskar Vehmas",
    "Lina Marsk",     "Jalo Pennanen",  "Siri Tallgren",  "Aaro Kiviluoma", "Hedda Brask",
    "Valto Rinne",    "Elin Hagberg",   "Kaspar Nurmela", "Alva Strom",     "Pekko Ilves",
    "Nora Fjellstad", "Tarmo Lehtila",  "Ebba Kvarn",     "Urho Saarnio",   "Ingrid Moberg",
    "Teemu Varjola",  "Maja Sundell",   "Ahti Korpela",   "Frida Alm",      "Veli Haapanen",
    "Sanna Tervo",    "Rasmus Ekdal",   "Kerttu Lahja",   "Nils Orrvik",    "Aila Honkanen",
    "Eino Kallas",    "Greta Nyholm",   "Toivo Aarnio",   "Vera Lundell",   "Arvid Sjoblom",
    "Helka Rautio",   "Sten Vikander",  "Liisa Marjala",  "Otto Grenlund",  "Ronja Hallin",
    "Kalle Torvinen", "Signe Ahlroos",  "Mauno Kettula",  "Stina Berglof",  "Lauri Hiltula",
    "Asta Norrback",  "Jouko Peltari",  "Britt Sandvik",  "Reino Ylitalo",  "Kaija Ostman",
    "Erkki Routa",    "Solveig Rask",   "Hannes Tuisku",  "Irja Koskimaa",  "Viggo Brandt",
    "Outi Lumikki",   "Tor Hellqvist",  "Anni Kuura",     "Joel Frostby",   "Tyyne Halla",
    "Aksel Vinter",   "Sirkka Kide",    "Ivar Snofjell",  "Elsa Kuurapaa",  "Matti Pakkanen",
    "Dagny Isberg",   "Kauko Revontuli", "Hilma Tykky",   "Leif Hagelin",   "Saga Rimfrost",
};

// One flag per table entry, shared by all picks until resetGhostNames clears them. Without that
// reset, names given out in earlier races would still count as taken.
uint8_t gNameUsed[kAiRiderNameCount] = {};

// An unused entry of first..last starting from a draw (moving up and wrapping within the range);
// after one round without a free entry the drawn one. Marked used.
int32_t pickFree(int32_t first, int32_t last) {
  // Holding last to at least first keeps span from going negative, so a reversed range shrinks to
  // the single entry first.
  first = std::clamp(first, 0, kAiRiderNameCount - 1);
  last = std::clamp(last, first, kAiRiderNameCount - 1);
  const int32_t span = last - first;
  // Rounds to the nearest offset, so the two ends of the range get about half the share of those
  // between: with span 9, draws up to 1820 give offset 0, while 1821 to 5461 give offset 1.
  const int32_t r = static_cast<int32_t>(
      std::floor(static_cast<float>(platform::gameRandom()) * static_cast<float>(span) / 32767.0f + 0.5f));
  const int32_t drawn = first + std::clamp(r, 0, span);
  int32_t slot = drawn;
  // In the range 20 to 29 with 28 drawn and both 28 and 29 used, the search wraps to 20. If
  // everything is used, span + 1 steps lead back to the drawn entry and the loop ends.
  for (int32_t tries = 0; tries <= span && gNameUsed[slot] != 0; ++tries) slot = slot == last ? first : slot + 1;
  if (gNameUsed[slot] != 0) slot = drawn;
  gNameUsed[slot] = 1;
  return slot;
}

// Text too long for the buffer is cut and still terminated.
void copyName(const char* name, char* out, int32_t size) {
  if (out == nullptr || size <= 0) return;
  std::snprintf(out, static_cast<size_t>(size), "%s", name);
}

}  // namespace

void resetGhostNames() { std::memset(gNameUsed, 0, sizeof gNameUsed); }

const char* getAiRiderName(int32_t index) { return kAiRiderNames[std::clamp(index, 0, kAiRiderNameCount - 1)]; }

// The entry is marked used even when out is null or size is not positive, so a caller may reserve
// a name by its index alone.
int32_t pickRiderNameInRange(int32_t first, int32_t last, char* out, int32_t size) {
  const int32_t slot = pickFree(first, last);
  copyName(kAiRiderNames[slot], out, size);
  return slot;
}

// The whole field is cleared first because copyName writes no further than the terminator, and
// bytes of an earlier name would otherwise remain behind it. A ghost race returns before any table
// entry is marked.
void pickGhostRiderName(GameObject* rider) {
  if (rider == nullptr) return;
  std::memset(rider->name, 0, sizeof rider->name);
  if (gGhostRace != 0) {
    copyName("Ghost Rider", rider->name, static_cast<int32_t>(sizeof rider->name));
    return;
  }
  // The difficulty is held to groups 0 to 6 before it becomes a table position: level 2 draws from
  // entries 20 to 29, and a level of 9 uses the last group, 60 to 69.
  const int32_t group = std::clamp(gAiDifficulty, 0, kAiRiderNameCount / kAiRiderNameGroup - 1);
  pickRiderNameInRange(group * kAiRiderNameGroup, group * kAiRiderNameGroup + kAiRiderNameGroup - 1, rider->name,
                       static_cast<int32_t>(sizeof rider->name));
}
