// The front-end scene: what the menus draw with. A small 3D world in which the chosen sled and its rider
// turn on the spot, the menu sprites as entries of the menu overlay port laid out around the game view,
// the pointer's own overlay port, the six text ports of the older pages and the network pages, and the
// menu pictures. Built once at start-up; the 3D part is rebuilt whenever the chosen sled model changes.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"
#include "engine/draw2d/overlay_port.h"
#include "engine/draw2d/text_port.h"
#include "engine/scene/light.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "game/frontend/menu_state.h"
#include "game/racer/game_object.h"

class EditControl;

extern qv_World gMenuWorld;
extern qv_ViewPort gMenuViewPort;
extern qv_LightSource gMenuLight;
// The display sled: a racer record with its sled and rider, built in gMenuWorld.
extern GameObject gMenuRacer;
extern uint8_t gMenuSledBuilt;
struct MenuSledPlacement {
  Vector3 position;
  uint16_t angles[3];
  uint8_t flags;
};
extern MenuSledPlacement gMenuSledPlacement;
// The sled model number the scene was last built for (0: not yet), the sled skin set the display sled
// wears and the rider suit put on it (-1: none), shared with the skin pages.
extern int32_t gMenuSceneModel;
extern int16_t gMenuSledSkinSet;
extern int16_t gMenuRiderSuit;

// The text ports of the older pages and the network pages (the scroller's port and the two overlay
// ports are in menu_state.h).
extern qv_TextPort gNetColumnTextPortA;
extern qv_TextPort gNetColumnTextPortB;
extern qv_TextPort gMenuStatusTextPort;
extern qv_TextPort gNetPanelTextPort;
extern qv_TextPort gNetLineTextPort;
// The menu edit control (null when it could not be made).
extern EditControl* gMenuEditControl;

// The whole set-up, once at start-up (the flag is always false): world, view port, light and sled, the
// two overlay ports, the menu sprites, their layout, the menu pictures, the text ports, the menus.
void setUpMenuGraphics(bool again);
void createMenuWorld();
void createMenuViewPort();
void createMenuLight();
void createMenuSled();
void createMenuTextPorts();
// The sprites' places and depths for the game view's size.
void layoutMenuSprites();
// Every frame before the menu view is rendered: rebuilt after a sled model change, the sled turned one
// radian a second and posed.
void setUpMenuScene();

// The first sprite id above the common sprites that the menu sprites took, and the menu sprite files
// defined (tests).
extern int32_t gMenuSpriteCount;

// Program start's state (the records are not released).
void resetMenuSceneState();
