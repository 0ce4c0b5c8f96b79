// A venue's load at the race start and its release, as far as the race world goes.
//
// The race start runs these steps in this order (the steps of other parts of the game between them
// are theirs: race rules, music, HUD, level resources and scenery, view port and light, racers):
//   1. the previous venue released (releaseVenueWorld);
//   3. OpenLevelArchive (its result is not tested: a level missing from the level table fails at
//      the next folder selection, which ends the race start through the fatal path);
//   5. LoadLevelTextures; 6. InitNewGameStub, loading bar; 7. InitTerrainGenerator, loading bar;
//   8. LoadLevelShapes; 9. the caller's step (the race start's level resources, scenery and world
//      systems with the gates: their static instances must be in the world before step 13);
//   10. gViewFrustum.init with a copy of the main view port;
//   11. CreateLevelObjects, loading bar; 12. CreateBackdropInstance (first level slot);
//   13. qv_WorldDone (fatal "qv_WorldDone error");
//   14. OpenLevelArchive again (released and mounted anew); 15. readLevelInfo;
//   17. LoadAdvertPictures.
// loadVenueForRace runs them on gGameWorld and gGameViewPort, which the caller has created.
#pragma once

#include "game/world/terrain.h"

struct qv_Generator;

// The venue's height field description and its engine generator.
extern qvu_HeightGen gLevelHeightGen;
extern qv_Generator gTerrainGenerator;

// Selects "terrain", reads the description, makes the engine generator (block size = the tile span,
// procedure TerrainGeneratorProc) and attaches it to gGameWorld, decodes the colour map (file 2),
// reads the height data, fills the description's colour-map fields and makes the height field live.
void InitTerrainGenerator();
// Releases the height field and detaches the generator.
void FreeTerrainGenerator();
void TerrainGeneratorProc(qv_Generator* generator);

// The venue steps of the race start listed above; `afterShapes` (may be empty) is step 9.
// gLevelFolderPath names the venue.
void loadVenueForRace(void (*afterShapes)() = nullptr);
// The race world's part of the race teardown: terrain generator, backdrop, level objects, level
// shapes, level textures, particle emitters.
void releaseVenueWorld();
