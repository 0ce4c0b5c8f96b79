// TEMPORARY STAND-IN: see race_session_standin.h.
#include "game/race/race_session_standin.h"

#include "game/world/level_load.h"
#include "game/world/picture_loader.h"
#include "game/world/shape_table.h"
#include "game/world/texture_loader.h"

void loadHudResources() {}
void InitProducerViewLabels() {}
void initGameEventPools() {}
void InitTextPortHud() {}
// What the race world loaded is released as the shutdown of the game subsystems does: the venue of the
// last race, the common pictures and textures, the common shapes.
void endGame() {
  releaseVenueWorld();
  UnloadCommonPictures();
  ReleaseAllTextures();
  UnloadAllCommonPictureSlots();
  UnloadCommonShapes();
}
void runGameFrame() {}
