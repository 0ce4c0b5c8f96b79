/*
 * Draws the front end's 3D view, dresses the display sled and its rider, and takes the front end
 * down when the program leaves it. Skin changes run from chooseMenuSledSkin, which turns mode and
 * colour into a skin number, to setMenuSledSkin, which swaps the textures on gMenuRacer and
 * remembers the suit it put on. The release functions test a state or flag before most releases,
 * so a scene that was only partly built can be torn down too. releaseMenuScene goes from the menus
 * through the 3D scene, pictures and overlays to the text ports.
 */
#include "game/frontend/menu_teardown.h"

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/buffer_overflow.h"
#include "engine/scene/render_entry.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_frame.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_scene.h"
#include "game/frontend/text_controls.h"
#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_skin.h"
#include "game/world/picture_loader.h"
#include "game/world/skins.h"

int16_t gMenuSkinMode = 0;
PendingDisplayChoice gPendingDisplayChoice;

void renderMenuViewPort() {
  if (isHostWithoutView()) return;
  setUpMenuScene();
  qv_RenderViewPort(&gMenuViewPort);
  qv_RecoverBufferOverflow(&gMenuViewPort, 110);
  if (gErrorCode != 0) FatalClientError("qv_RenderViewPort error");
}

void setMenuSledSkin(int32_t n) {
  if (!gMenuSledBuilt) return;
  // A suit of -1 means none is worn yet. The old suit's texture is given back before
  // gMenuRiderSuit is overwritten, since that variable is the record of which one to release.
  if (gMenuRiderSuit != -1) ReleaseSkinTexture(gGameSettings.player_name, gMenuRiderSuit);
  applyRiderSkin(&gMenuRacer, gGameSettings.player_name, n - 3, 255);
  gMenuRiderSuit = static_cast<int16_t>(n - 3);
  gMenuSledSkinSet = static_cast<int16_t>(applySledSkin(&gMenuRacer, gSledTuning.sledColour, gMenuSledSkinSet, 255));
}

void chooseMenuSledSkin() {
  const int32_t colour = gGameSettings.player_color;
  // Skin numbers lie 3 above suit numbers: colour 2 becomes skin 5 here, and setMenuSledSkin turns
  // that back into suit 2.
  const int16_t mode = gMenuSkinMode;
  if (mode > 4 || mode < 0) return;
  if (mode == 0 && gSingleSkinSet != nullptr && gSingleSkinSet->findEntry(gGameSettings.player_name) >= 0) {
    // The own skin goes on whatever suit is named: suit 0.
    setMenuSledSkin(3);
    return;
  }
  // The colour's suit when the default set has it, otherwise the same number for the plain suit.
  setMenuSledSkin(colour + 3);
}

void quitGame() {
  PendingDisplayChoice& p = gPendingDisplayChoice;
  // Only positive sizes and depths replace the stored settings, so a choice left at -1 keeps the
  // current value.
  if (p.width > 0) gGameSettings.horiz_game_res = p.width;
  if (p.height > 0) gGameSettings.vert_game_res = p.height;
  if (p.depth > 0) gGameSettings.depth = p.depth;
  if (p.renderer >= 0) {
    if (p.renderer == 0) p.renderer = static_cast<int16_t>(qv_AppPrefs.rendererKind);
    gGameSettings.renderer = p.renderer;
  }
  writeConfigFile();
  gMenuQuitting = 1;
  gRelaunchRequested = 1;
  FatalClientError(nullptr);
}

void releaseMenuTextPorts() {
  for (qv_TextPort* port : {&gNetColumnTextPortA, &gNetColumnTextPortB, &gMenuStatusTextPort, &gScrollerTextPort,
                            &gNetPanelTextPort, &gNetLineTextPort}) {
    if (port->state == qvu_kTextPortCreated) qvu_LLTReleaseTextPort(port);
  }
  qv_ClearError();
  delete gMenuEditControl;
  gMenuEditControl = nullptr;
}

void releaseMenuScene() {
  destroyMenus();
  if (gMenuSledBuilt) {
    freeRiderData(&gMenuRacer);
    gMenuSledBuilt = 0;
  }
  qv_ClearError();
  // The light is detached and the view port released while the world they belong to still exists;
  // the world goes last.
  if (gMenuLight.state >= 51) qv_DetachLightSource(&gMenuWorld, &gMenuLight);
  if (gMenuViewPort.state != 0) qv_ReleaseViewPort(&gMenuViewPort);
  if (gMenuWorld.state != 0) qv_ReleaseWorld(&gMenuWorld);
  qv_ClearError();
  gMenuSceneModel = 0;
  // The menu pictures: the slots after the common pictures.
  for (int32_t s = gCommonPictureCount + 1; s < kPictureSlots; ++s) {
    PictureSlot& slot = gPictureSlots[s];
    if (s <= 0 || !slot.loaded) continue;
    const int16_t id = static_cast<int16_t>(slot.texture);
    // The error state was cleared above, so an error found in this loop comes from releasing these
    // pictures.
    if (qv_IsTextureActive(id)) {
      qv_ReleaseTextureBitmap(id);
      qv_ReleaseTexture(id);
      if (gErrorCode != 0) FatalClientError("qvu_ReleasePict error");
    }
    slot.loaded = 0;
  }
  const struct {
    qv_OverlayPort* port;
    int32_t last;
  } ports[] = {{&gMenuOverlayPort, 49}, {&gMenuPointerOverlayPort, 15}};
  for (const auto& p : ports) {
    if (p.port->state != 34) continue;
    // qv_ReleaseOverlay takes just an index and works on the current port, so each port is made
    // current before its entries go.
    qv_SetCurrentOverlayPort(p.port);
    for (int32_t i = 1; i <= p.last && i <= p.port->highestIndex; ++i) {
      if (p.port->overlays[i].flags & qv_kOverlayInUse) qv_ReleaseOverlay(i);
    }
    qv_ReleaseOverlayPort(p.port);
  }
  qv_ClearError();
  releaseMenuTextPorts();
  releaseNumberEntryTextPort();
  resetDialogs();
}
