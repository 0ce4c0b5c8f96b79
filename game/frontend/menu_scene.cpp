/*
 * Builds the world, view, sprites and text ports the menus draw with, then keeps the display sled
 * moving. The set-up runs once and in a fixed order, because the view port, light and sled need
 * the world, and the sprite layout needs the entries that sprite loading defines. Afterwards the
 * per-frame function compares the chosen sled model with the one last built; on a change it
 * releases and remakes only the 3D part, then poses the sled from the clock. The engine keeps one
 * pending error code and one current overlay port, so errors are cleared and the port is selected
 * before steps that depend on them.
 */
#include "game/frontend/menu_scene.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/data/ext_files.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_modes.h"
#include "engine/data/texture_table.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_teardown.h"
#include "game/frontend/text_controls.h"
#include "game/race/racer_pool.h"
#include "game/settings/game_settings.h"
#include "game/settings/sled_model_number.h"
#include "game/settings/sled_tuning.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_pose.h"
#include "game/sim/rider_skin.h"
#include "game/sim/sim_hooks.h"
#include "game/world/data_archives.h"
#include "game/world/frustum.h"
#include "game/world/picture_loader.h"
#include "game/world/picture_loader_common.h"
#include "game/world/skins.h"
#include "game/world/sled_models.h"
#include "game/world/texture_loader.h"
#include "platform/clock.h"

qv_World gMenuWorld = {};
qv_ViewPort gMenuViewPort = {};
qv_LightSource gMenuLight = {};
GameObject gMenuRacer;
uint8_t gMenuSledBuilt = 0;
MenuSledPlacement gMenuSledPlacement = {};
// Starts at 0, which is none of the model numbers 1 to 3, so the first setUpMenuScene with a
// chosen model rebuilds the scene and puts the skins on.
int32_t gMenuSceneModel = 0;
int16_t gMenuSledSkinSet = -1;
int16_t gMenuRiderSuit = -1;
qv_TextPort gNetColumnTextPortA = {};
qv_TextPort gNetColumnTextPortB = {};
qv_TextPort gMenuStatusTextPort = {};
qv_TextPort gNetPanelTextPort = {};
qv_TextPort gNetLineTextPort = {};
EditControl* gMenuEditControl = nullptr;
// Goes up once per sprite file defined, so both files of a pair count although they share one
// texture id.
int32_t gMenuSpriteCount = 0;

namespace {

constexpr int32_t kPointerOverlays = 16;
// Also the limit for sprite file numbers: a file numbered 512 or higher still becomes a texture
// but gets no overlay entry.
constexpr int32_t kMenuOverlays = 512;

// The sled kind and skin set of sled model number 1 to 3.
int32_t sledKindOf(int32_t model) { return model == 2 ? 3 : model == 3 ? 2 : 0; }
// The two mappings differ: model 2 is kind 3 but skin set 1, and model 3 is kind 2 and skin set 2.
// Any other number falls back to kind 0 and set 0.
int16_t skinSetOf(int32_t model) { return static_cast<int16_t>(model >= 1 && model <= 3 ? model - 1 : 0); }

// Steps 1 to 4 of the display sled's making (the placement is kept by the caller).
void buildMenuSled() {
  initRacerObject(&gMenuRacer);
  const int32_t model = gSledModelNumber;
  // The remainder keeps the colour within eight choices, so a player_color of 9 is built as 1. The
  // sled is made with the default skin set; the set belonging to the model is only recorded below,
  // for the skin code to use.
  CreatePlayerSled(&gMenuRacer, sledKindOf(model), gGameSettings.player_color % 8, gDefaultSkinSet, &gMenuWorld);
  gMenuSledBuilt = 1;
  TagPlayerPartInstances(&gMenuRacer, gMenuRacer.registryEntry);
  gMenuSledSkinSet = skinSetOf(model);
}

// Does nothing when no sled is built, so it may be called at any time. An error left by the
// freeing is cleared, or the next fatalOnEngineError would blame it on an unrelated step.
void releaseMenuSledOnly() {
  if (!gMenuSledBuilt) return;
  freeRiderData(&gMenuRacer);
  qv_ClearError();
  gMenuSledBuilt = 0;
}

// The rectangle is copied from the game view port as it stands now, with right and bottom as
// position plus size; a later change of the view does not reach the port. The fields must be
// filled in between the init call and qv_NewOverlayPort, which creates the port from them.
void createOverlayPort(qv_OverlayPort* port, int32_t capacity) {
  qv_InitOverlayPort(port);
  fatalOnEngineError("qv_InitOverlayPort error");
  port->imageBuffer = gScreen.baseAddress;
  port->rowBytes = gScreen.rowBytes;
  port->portRect[qv_kRectLeft] = gGameViewPort.x;
  port->portRect[qv_kRectTop] = gGameViewPort.y;
  port->portRect[qv_kRectRight] = gGameViewPort.x + gGameViewPort.width;
  port->portRect[qv_kRectBottom] = gGameViewPort.y + gGameViewPort.height;
  port->capacity = capacity;
  port->backgroundClearing = 0;
  qv_NewOverlayPort(port);
  fatalOnEngineError("qv_NewOverlayPort error");
}

// The files of "menusprites" as sprite textures above the common sprites; a numbered one that is not a
// colour half of a pair also becomes the menu port's entry of its number, hidden.
void loadMenuSprites() {
  const int32_t count = qvu_SetCurrentExtFolder(gFolderMenuSprites);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  int32_t highest = gHighestSpriteId;
  for (int32_t position = 0; position < count; ++position) {
    char name[qvu_kExtFileNameMax + 1] = {};
    const int32_t number = readLoaderEntry(position, name);
    uint8_t* data = nullptr;
    int32_t length = 0;
    qvu_LoadExtFileData(position, &data, &length);
    fatalOnLoadError(data);
    LoaderPicture picture;
    decodeLoaderPicture(data, length, &picture);
    // Sprites always become 8-bit pictures.
    if (!reduceLoaderPicture(&picture)) FatalClientError("qv_DepackPict error");
    int16_t mode = takeTextureNameAndMode(name);
    int16_t id = qv_GetTextureIDFromName(name);
    fatalOnEngineError("qv_GetTextureIDFromName error");
    const qvu_DecodedPicture& p = picture.decoded;
    // A name that already has a texture is accepted only for a half mode: the second file of a
    // pair joins the id the first one made, and the palette step, done for the first, is skipped.
    // Any other repeat ends the loading with an error.
    if (id >= 0) {
      if (mode != qv_TexModeSolidHalf && mode != qv_TexModeAlphaHalf) {
        qv_ClientCodeError("Duplicate sprite name error");
        return;
      }
    } else {
      if (number < 0) {
        id = qv_GetNewTexture();
        if (id < 0) FatalClientError("qv_NewTexture error 8");
      } else {
        // The id follows from the file's position in the folder, not from its number: with a
        // highest common sprite of 40, the file at position 3 gets 44. Positions whose files take
        // no such id leave gaps.
        const int32_t wanted = gHighestSpriteId + position + 1;
        if (wanted > INT16_MAX || !qv_NewTexture(static_cast<int16_t>(wanted)) || gErrorCode != 0) {
          FatalClientError("qv_NewTexture error 8");
        }
        id = static_cast<int16_t>(wanted);
      }
      qvu_PreprocessPalette(&mode, static_cast<int16_t>(p.depth), p.palette, p.colourCount, picture.firstPixel());
      fatalOnEngineError("qvu_PreprocessPalette error");
    }
    defineLoaderSprite(id, picture, mode);
    ++gMenuSpriteCount;
    if (id > highest) highest = id;
    // The overlay index is the file's own number, which is how the layout table addresses it. The
    // entry goes into the current overlay port, so the menu port must be selected before loading.
    if (number >= 0 && number < kMenuOverlays && mode != qv_TexModeSolidHalf) {
      qv_NewOverlay(number);
      fatalOnEngineError("qv_NewOverlay error");
      qv_Overlay overlay;
      qv_GetOverlayInfo(number, &overlay);
      overlay.texture = id;
      overlay.flags = static_cast<uint8_t>((overlay.flags | qv_kOverlayInUse) & ~qv_kOverlayVisible);
      overlay.x = overlay.y = 0.0f;
      // This depth stays in force for layout rows that have none of their own.
      overlay.depth = -100.0f;
      overlay.pivotX = overlay.pivotY = 0.0f;
      qv_SetOverlayInfo(number, &overlay);
      fatalOnEngineError("qv_SetOverlayInfo error");
    }
  }
  // The level textures start above every texture in use below 1000, the band the common sets and the
  // menu sprites number themselves in.
  for (int16_t id = 0; id < 1000 && id < qv_GetTextureCount(); ++id) {
    // Sprites without a number take whatever id qv_GetNewTexture gives, so the ids in use are
    // checked as well as those counted above.
    if (qv_IsTextureActive(id) && id > highest) highest = id;
  }
  // Holds the highest id found in use, not the one after it.
  gFirstLevelTextureId = static_cast<int16_t>(highest);
}

// One line of the layout table. The overlay is an index in the menu port, and depth counts only
// when hasDepth is set, so that 0 remains usable as a depth.
struct SpriteRow {
  int32_t overlay;
  int8_t visible;  // 1 set, 0 cleared
  uint8_t recompute;
  float x, y;
  bool hasDepth;
  float depth;
  float width, height;  // 0: kept
  float pivotY;
};

// Sets the row's fields of a defined entry of the current port.
void applyRow(const SpriteRow& row) {
  // A layout row may name a sprite that the folder did not supply. Such rows are skipped, here by
  // index and below by the in-use flag, and the error from the lookup is cleared.
  if (row.overlay > gCurOverlayPort->highestIndex) return;
  qv_Overlay overlay;
  qv_GetOverlayInfo(row.overlay, &overlay);
  if (gErrorCode != 0 || !(overlay.flags & qv_kOverlayInUse)) {
    qv_ClearError();
    return;
  }
  if (row.visible) {
    overlay.flags |= qv_kOverlayVisible;
  } else {
    overlay.flags = static_cast<uint8_t>(overlay.flags & ~qv_kOverlayVisible);
  }
  // The flag is only ever added; a row with 0 here leaves a recompute already asked for in place.
  if (row.recompute) overlay.flags |= qv_kOverlayRecompute;
  overlay.x = row.x;
  overlay.y = row.y;
  if (row.hasDepth) overlay.depth = row.depth;
  if (row.width != 0.0f) overlay.width = row.width;
  if (row.height != 0.0f) overlay.height = row.height;
  overlay.pivotX = 0.0f;
  overlay.pivotY = row.pivotY;
  qv_SetOverlayInfo(row.overlay, &overlay);
}

// A port that already exists is released first, so the ports can be made again, for instance at
// another screen size. Size, place and colours have to be set before qvu_LLTNewTextPort creates
// the port.
void initTextPort(qv_TextPort* port, int32_t width, int32_t height, int32_t x, int32_t y, const uint8_t fore[4],
                  const uint8_t back[4]) {
  if (port->state == qvu_kTextPortCreated) qvu_LLTReleaseTextPort(port);
  if (!qvu_LLTInitTextPort(port) || gErrorCode != 0) FatalClientError("qvu_LLTInitTextPort error");
  port->vram = &gScreen;
  port->width = static_cast<int16_t>(width);
  port->height = static_cast<int16_t>(height);
  port->screenX = static_cast<int16_t>(x);
  port->screenY = static_cast<int16_t>(y);
  std::memcpy(port->foreColor, fore, 4);
  std::memcpy(port->backColor, back, 4);
  if (!qvu_LLTNewTextPort(port) || gErrorCode != 0) FatalClientError("qvu_LLTNewTextPort error");
}

}  // namespace

void createMenuWorld() {
  qv_InitWorld(&gMenuWorld);
  fatalOnEngineError("qv_InitWorld error");
  gMenuWorld.ambientPercent = 90;
  qv_NewWorld(&gMenuWorld);
  fatalOnEngineError("qv_NewWorld error");
}

void createMenuViewPort() {
  qv_InitViewPort(&gMenuViewPort);
  fatalOnEngineError("qv_InitViewPort error");
  qv_ViewPort& vp = gMenuViewPort;
  vp.imageBuffer = gScreen.baseAddress;
  vp.rowBytes = gScreen.rowBytes;
  vp.world = &gMenuWorld;
  vp.width = 170;
  vp.height = 128;
  // Placed relative to the middle of the screen: at a width of 640 the view covers x from 86 to
  // 256.
  vp.x = gScreen.width / 2 - 234;
  vp.y = 140;
  vp.camera.x = vp.camera.y = vp.camera.z = 0.0f;
  vp.camera.angles[0] = vp.camera.angles[1] = vp.camera.angles[2] = 0;
  vp.fieldOfView = 12743;
  vp.hither = 100.0f;
  vp.yon = 20000.0f;
  vp.backColor[0] = vp.backColor[1] = vp.backColor[2] = 0;
  vp.backColor[3] = 255;
  vp.lineMode = 0;
  vp.passMode = 0;
  vp.workBufferSize = 102400;
  vp.backFaceCulling = 1;
  vp.softFlag = 1;
  vp.fogOn = 0;
  qv_NewViewPort(&vp);
  fatalOnEngineError("qv_NewViewPort error");
}

// Gives only specular light; the sled's base brightness comes from the world's ambient 90 percent.
// The world must exist before the light is attached to it.
void createMenuLight() {
  qv_InitLightSource(&gMenuLight);
  gMenuLight.kind = kLightDirectional;
  gMenuLight.pos.angles[0] = 57344;
  gMenuLight.pos.angles[1] = 57344;
  for (int i = 0; i < 3; ++i) {
    gMenuLight.ambient[i] = 0;
    gMenuLight.diffuse[i] = 0;
    gMenuLight.specular[i] = 255;
  }
  qv_NewLightSource(&gMenuLight);
  qv_AttachLightSourceToWorld(&gMenuWorld, &gMenuLight);
}

// Start-up's variant: it also sets the placement, which later rebuilds leave alone by calling
// buildMenuSled directly. The view's camera is made at the origin, so this position is the sled's
// offset from it.
void createMenuSled() {
  buildMenuSled();
  gMenuSledPlacement.position = Vector3{0.0f, 300.0f, -50.0f};
  gMenuSledPlacement.angles[0] = gMenuSledPlacement.angles[1] = gMenuSledPlacement.angles[2] = 0;
  gMenuSledPlacement.flags = static_cast<uint8_t>(gMenuSledPlacement.flags & ~1u);
}

// Places are measured from the screen's middle. At a width of 640 the two columns cover x 192 to
// 312 and 328 to 456, leaving 16 pixels between them, and the status port ends 20 pixels above the
// bottom of the view area.
void createMenuTextPorts() {
  const int32_t w = gScreen.width, m = gViewSize.verticalMargin, v = gViewSize.height;
  const uint8_t white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 255};
  const uint8_t clear[4] = {0, 0, 0, 0}, opaqueBlack[4] = {0, 0, 0, 255};
  initTextPort(&gNetColumnTextPortA, 120, 384, w / 2 - 128, m + 132, white, black);
  initTextPort(&gNetColumnTextPortB, 128, 384, w / 2 + 8, m + 132, white, black);
  initTextPort(&gMenuStatusTextPort, 256, 64, w / 2 - 128, v + m - 84, white, black);
  initTextPort(&gScrollerTextPort, 512, 440, w / 2 - 240, 100, white, clear);
  initTextPort(&gNetPanelTextPort, 600, 400, w / 2 - 301, 97, white, clear);
  initTextPort(&gNetLineTextPort, 316, 16, w / 2 - 8, 79, opaqueBlack, clear);
  // The old control is deleted before a new one is made, which is harmless when it is null. The
  // allocation does not throw, so users of the pointer must allow for null.
  delete gMenuEditControl;
  gMenuEditControl =
      new (std::nothrow) EditControl(static_cast<int16_t>(w / 2 - 48), static_cast<int16_t>(m + 164), 132, 16, 1);
}

// Needs the sprites loaded first, because rows without a defined entry are skipped. The menu port
// is left as the current one.
void layoutMenuSprites() {
  const float W2 = static_cast<float>(gGameViewPort.width / 2), H2 = static_cast<float>(gGameViewPort.height / 2);
  // The pointer: entry 0 of its own port.
  qv_SetCurrentOverlayPort(&gMenuPointerOverlayPort);
  // The index test comes first so that overlays[0] is not read in a port without entries. An
  // existing entry is reused, so the layout can run again.
  if (gMenuPointerOverlayPort.highestIndex < 0 || !(gMenuPointerOverlayPort.overlays[0].flags & qv_kOverlayInUse)) {
    qv_NewOverlay(0);
    qv_ClearError();
  }
  qv_Overlay pointer;
  qv_GetOverlayInfo(0, &pointer);
  pointer.texture = 1;
  pointer.flags |= qv_kOverlayInUse;
  pointer.x = W2 - 256.0f;
  pointer.y = 20.0f;
  pointer.depth = -10.0f;
  pointer.width = pointer.height = 32.0f;
  pointer.pivotX = pointer.pivotY = 0.0f;
  qv_SetOverlayInfo(0, &pointer);
  qv_ClearError();

  const float H = static_cast<float>(gGameViewPort.height);
  const float kTex = qv_kOverlayTextureSize;
  // Everything hangs on the view's middle and height. For 800 x 600, entry 5 starts at x 151 with
  // width 498, so it is centred, and runs from y 93 to 550, exactly where entries 3 and 4 begin.
  // Entries 78 to 81 cover the view as four quarters; the upper pair ends at y 300 and the lower
  // starts at 299, so they overlap by one row.
  const SpriteRow rows[] = {
      {1, 0, 0, W2 - 256, 6, false, 0, 0, 0, 0},
      {2, 0, 0, W2 - 1, 6, false, 0, 0, 0, 0},
      {3, 0, 0, W2 - 256, H - 50, false, 0, 0, 0, 0},
      {4, 1, 0, W2 - 1, H - 50, false, 0, 0, 0, 0},
      {5, 1, 1, W2 - 249, 93, true, -95, 498, H - 143, 0},
      {6, 1, 0, W2 - 195, 40, true, -200, 0, 0, kTex},
      {9, 1, 0, W2, 40, true, -200, 0, 0, kTex},
      {7, 0, 1, W2 - 64, 5, true, -95, 0, 0, 0},
      {8, 0, 1, W2 - 64, H - 51, true, -95, 0, 0, 0},
      {78, 1, 0, 0, -1, true, -80, W2, H2 + 1, 0},
      {79, 1, 0, W2, -1, true, -80, W2, H2 + 1, 0},
      {80, 1, 0, 0, H2 - 1, true, -81, W2, H2 + 1, 0},
      {81, 1, 0, W2, H2 - 1, true, -81, W2, H2 + 1, 0},
      {10, 1, 1, W2 - 313, 93, false, 0, 626, H - 143, 0},
      {23, 1, 0, 0, 0, true, -110, 0, 0, 0},
  };
  qv_SetCurrentOverlayPort(&gMenuOverlayPort);
  for (const SpriteRow& row : rows) applyRow(row);
  qv_ClearError();
}

void setUpMenuGraphics(bool) {
  createMenuWorld();
  createMenuViewPort();
  createMenuLight();
  createMenuSled();
  createOverlayPort(&gMenuPointerOverlayPort, kPointerOverlays);
  createOverlayPort(&gMenuOverlayPort, kMenuOverlays);
  // Both the loading and the entries it creates work on the current port, and createOverlayPort is
  // not relied on to select it.
  qv_SetCurrentOverlayPort(&gMenuOverlayPort);
  loadMenuSprites();
  layoutMenuSprites();
  LoadMenuPictures();
  createMenuTextPorts();
  createMenus();
}

void setUpMenuScene() {
  if (gSledModelNumber != gMenuSceneModel) {
    // The old scene goes before the new one is made.
    releaseMenuSledOnly();
    if (gMenuLight.state >= 51) qv_DetachLightSource(&gMenuWorld, &gMenuLight);
    if (gMenuViewPort.state != 0) qv_ReleaseViewPort(&gMenuViewPort);
    if (gMenuWorld.state != 0) qv_ReleaseWorld(&gMenuWorld);
    // Errors from the releases must not survive to here, since the create functions treat a
    // pending error as fatal.
    qv_ClearError();
    createMenuWorld();
    createMenuViewPort();
    createMenuLight();
    buildMenuSled();
    // The suit's texture is released before applyRiderSkin puts it on the new rider. With -1 there
    // is nothing to release, and the end of this function asks for a suit instead.
    if (gMenuRiderSuit != -1) ReleaseSkinTexture(gGameSettings.player_name, gMenuRiderSuit);
    applyRiderSkin(&gMenuRacer, gGameSettings.player_name, gMenuRiderSuit, 255);
    gMenuSledSkinSet = static_cast<int16_t>(applySledSkin(&gMenuRacer, gSledTuning.sledColour, gMenuSledSkinSet, 255));
    gMenuSceneModel = gSledModelNumber;
  }
  // Clock milliseconds become seconds, used directly as the yaw in radians: a full turn takes
  // about 6.28 seconds, whatever the frame rate.
  const float t = static_cast<float>(platform::clockTicks()) / 1000.0f;
  OrientedObject orientation;
  orientation.yaw = t;
  orientation.wrap();
  // The frustum is shared with the rest of the game and holds the menu camera after this call.
  gViewFrustum.setFromCamera(gMenuViewPort);
  // The display sled is always in view: its rider is posed like a racer the race view draws (an
  // unposed rider model stands at its origin under the seat, below the sled).
  gMenuRacer.drawnThisFrame = 1;
  RiderData* rider = gMenuRacer.rider;
  if (rider != nullptr && rider->sledModel != nullptr) rider->sledModel->setVisible(true);
  const float step = gFrameStep;
  // The pose is worked out with a fixed step instead of the real frame time. The global must be
  // put back right after the call, so no return may be added in between.
  gFrameStep = 0.01f;
  const float bar = 0.7f * std::cos(3.0f * t);
  updateRiderPose(&gMenuRacer, 14.0f * std::cos(5.0f * t), 0.0f, 0.0f, 0.0f, bar, std::sin(2.0f * t), 0.0f, 0.0f,
                  0.0f, 0.0f, gMenuSledPlacement.position, orientation, &gMenuViewPort.camera);
  gFrameStep = step;
  if (rider != nullptr && rider->sledModel != nullptr) {
    if (qv_Instance* main = rider->sledModel->partInstance(gSledModelNumber, rider->sledModel->currentView, 0)) {
      main->flags |= 1;
    }
  }
  // Asked again each frame until a suit is set; from then on the chosen skin stays.
  if (gMenuRiderSuit == -1) setMenuSledSkin(gGameSettings.player_color + 3);
}

// The 0 and -1 values make the next setUpMenuScene rebuild the scene and ask for a suit again.
void resetMenuSceneState() {
  gMenuSledBuilt = 0;
  gMenuSceneModel = 0;
  gMenuSledSkinSet = -1;
  gMenuRiderSuit = -1;
  gMenuSpriteCount = 0;
  gMenuEditControl = nullptr;
  gMenuSledPlacement = {};
}
