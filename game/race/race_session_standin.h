// TEMPORARY STAND-IN for the race session's operations that the program shell calls at start-up, in
// the main loop and at the fatal exit. The race session (race start, race frame, teardown, HUD, game
// events) replaces this file. Until then each operation does the least its callers rely on: nothing
// is loaded or created, endGame is safe to call at any time, and no race ever runs.
#pragma once

// Loads the HUD pictures of the current folder ("commonmisc") and creates the text scroller.
void loadHudResources();
// The producer camera labels from the menu texts.
void InitProducerViewLabels();
// The game-event pools.
void initGameEventPools();
// The HUD text ports.
void InitTextPortHud();
// Releases the race world, teams and race subsystems; safe when no race was started. Until the race
// session exists it releases what the race world loaded (venue, common pictures, textures, shapes).
void endGame();
// One race frame (called while gRaceRunning is set).
void runGameFrame();
