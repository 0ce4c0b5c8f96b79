// The older training menu, which no path of the program opens: a page dispatcher over five sub-pages
// under the title picture 52. Sub-page 1 holds the tabs (tuning, two further tab pages, set-up) and
// the way back to the main menu; sub-page 2 the six tuning rows, which act on the sled tuning at once,
// the rating pictures and bars, and the named tunings (store, remove); sub-pages 3 and 4 only lead
// back; sub-page 5 the training set-up (venue, laps, tuning, computer riders or the ghost, difficulty)
// and its start button.
#pragma once

#include <cstdint>

extern int16_t gTrainingMenuPage;  // 1 to 5
extern int16_t gTrainingMenuRow;   // the highlighted row of the sub-page, -1 none

// One frame of the menu (its controls are made on the first call).
void runTrainingMenu();
// The controls it made, released (at exit).
void releaseTrainingMenu();

// The tuning rows into the sled tuning (its factors derived again).
void applyTrainingTuningRows();
// The rating bars shown for the sled tuning's factors: bar i of each column is shown while the rating
// reaches i / 5.
void showTrainingRatings();
// Stores the sled tuning under the name (16 characters); false for an empty name or one of the three
// factory names, or a full table.
bool storeTrainingTuning(const char* name);
// Removes the chosen player tuning (configuration row choice c is preset 3 + c); false for none.
bool removeTrainingTuning(int32_t choice);
// The set-up page's start: in ghost mode the venue's best race of the lap count must exist; the venue
// must be listed and its archive valid. Starts a training race; false when refused.
bool startTrainingFromMenu();
