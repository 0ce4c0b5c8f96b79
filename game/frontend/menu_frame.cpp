#include "game/frontend/menu_frame.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/draw2d/overlay_port.h"
#include "engine/draw2d/picture_overlays.h"
#include "engine/draw2d/text_port.h"
#include "game/frontend/champ_menus.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/empty_page_handlers.h"
#include "game/frontend/saved_games_menu.h"
#include "game/frontend/menu.h"
#include "game/race/hud/hud_overlays.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_scene.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/results_table.h"
#include "game/frontend/text_scroller.h"
#include "game/input/input_devices.h"
#include "game/input/keyboard_chars.h"
#include "game/net/chat_room.h"
#include "game/net/host_page.h"
#include "game/net/join_page.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_login.h"
#include "game/net/lobby_menu_state.h"
#include "game/net/lobby_screens.h"
#include "game/net/waiting_room.h"
#include "game/race/racer_reset.h"
#include "game/settings/config_file.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_requests.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

uint8_t gSessionLeftFlag = 0;
int16_t gQuitPageRow = -1;
int16_t gInRaceMenuRow = -1;
char gNumberEntryText[32] = {};
qv_TextPort gNumberEntryTextPort = {};

namespace {

bool draws() { return !isHostWithoutView(); }

void noPage() {}

// The screen table: the page handler of each screen 0 to 37 (empty handlers and screens without an
// entry run no page; the pages of 4 and 6 to 13 come with the menus that show them).
using PageHandler = void (*)();
constexpr int kScreenCount = 38;
const PageHandler kScreens[kScreenCount] = {
    screen0Page,         // 0 backdrop only
    runMainMenu,         // 1 main menu
    screen2Page,         // 2
    emptyMenuPageFrame,  // 3 the shell's empty page frame
    runGameMenu,         // 4 saved games
    noPage,              // 5
    runSetupMenu,        // 6 set-up menu
    runGameSetupMenu,    // 7 game set-up menu
    runRecordsMenu,      // 8 records menu
    runChampMainMenu,    // 9 championship main page
    runChampNextMenu,    // 10 championship next race
    runChampTotalMenu,   // 11 championship standings
    runChampResultMenu,  // 12 championship race result
    showResultsTable,    // 13 race results
    noPage,              // 14
    runQuitPage,         // 15
    noPage,              // 16
    runNumberEntryPage,  // 17
    JoinGameScreen,      // 18
    HostGameScreen,      // 19
    ChatRoomFrame,       // 20
    screen21Page,        // 21
    screen22Noop,        // 22
    handleNetworkSubPage,  // 23
    noPage,              // 24
    screen25Page,        // 25
    noPage,              // 26
    noPage,              // 27
    runSinglePlayMenu,   // 28 single-play menu
    noPage,              // 29
    WaitingRoomFrame,    // 30
    JoiningServerFrame,  // 31
    ClientLeavingFrame,  // 32
    HostRegisteringFrame,  // 33
    HostClosingFrame,    // 34
    runInRaceMenu,       // 35
    PendingActionScreen,   // 36
    ServerPasswordScreen,  // 37
};

// What takes the input: the screen and the open dialog.
struct PageMark {
  int16_t screen;
  const AbstractDialog* dialog;
  int16_t dialogKind;
  bool operator==(const PageMark&) const = default;
};
PageMark pageOnShow() {
  return {gGameScreen, gCurrentDialog, gCurrentDialog != nullptr ? gCurrentDialog->kind : int16_t{-1}};
}

// The dialog table: the input routine of each dialog kind 1 to 7.
const PageHandler kDialogs[8] = {
    nullptr,        passwordDialogFrame,    oneButtonDialogFrame,  LeaveRaceDialogFrame,
    okDialogFrame,  serverPasswordDialogFrame, champRetireDialogFrame, champSaveDialogFrame,
};

// Overlay n of the current port when it is defined.
qv_Overlay* definedOverlay(int32_t n) {
  qv_OverlayPort* port = gCurOverlayPort;
  if (port == nullptr || port->overlays == nullptr || n < 0 || n > port->highestIndex) return nullptr;
  qv_Overlay* o = &port->overlays[n];
  return (o->flags & qv_kOverlayInUse) ? o : nullptr;
}

void setShown(int32_t n, bool shown) {
  if (definedOverlay(n) != nullptr) qv_SetOverlayVisibility(n, shown);
}

void showAt(int32_t n, float x) {
  qv_Overlay* o = definedOverlay(n);
  if (o == nullptr) return;
  qv_Overlay info;
  qv_GetOverlayInfo(n, &info);
  info.flags |= qv_kOverlayVisible;
  info.x = x;
  qv_SetOverlayInfo(n, &info);
}

// What the pages share: the key read (false without a new key) and the mode it sets.
bool readPageKey(uint8_t* key) {
  *key = 0;
  const bool read = menuKeyRead(key);
  setMenuInputMode(read);
  return read;
}

// The highlighted control's click, counted as the select key.
bool clicked(AbstractControl* const* controls, int16_t row, uint32_t now) {
  if (row < 0 || controls[row] == nullptr) return false;
  uint8_t changeA = 0, changeB = 0;
  return controls[row]->HandleMouse(gMenuMouseState, gMenuPointer.x, gMenuPointer.y, now, changeA, changeB,
                                    gMenuKeyboardMode) != 0;
}

void clearHighlights(AbstractControl* const* controls, int count) {
  for (int i = 0; i < count; ++i) {
    if (controls[i] != nullptr) controls[i]->highlight = 0;
  }
}

void redraw(AbstractControl* const* controls, int count) {
  if (!draws()) return;
  for (int i = 0; i < count; ++i) {
    if (controls[i] != nullptr) controls[i]->Redraw();
  }
}

// Leaving the in-race menu back to the race.
void resumeRace() {
  if (gMenuActive && gRaceRunning) {
    gMenuActive = 0;
    gSkipMenuDraw = 1;
  }
}

void leaveRaceYes(AbstractDialog*) {
  closeCurrentDialog();
  returnToMenu();
}

}  // namespace

void arrangeMenuBackdrop() {
  // The bands' left halves, placed from the screen's middle (x 320 and 256 on a 1024-pixel screen), so
  // that they meet their right halves at every display size.
  const float middle = static_cast<float>(gGameViewPort.width / 2);
  if (gGameScreen == 20) {
    for (int32_t n : {6, 9, 7, 8, 10, 78, 79, 80, 81}) setShown(n, true);
    showAt(1, middle - 192.0f);
    setShown(2, true);
    showAt(3, middle - 192.0f);
    setShown(4, true);
  } else {
    for (int32_t n = 0; n <= 9; ++n) setShown(n, false);
    for (int32_t n = 78; n <= 81; ++n) setShown(n, false);
    showAt(1, middle - 256.0f);
    setShown(7, true);
    setShown(2, true);
    showAt(3, middle - 256.0f);
    setShown(4, true);
    setShown(8, false);
  }
  qv_OverlayPort* port = gCurOverlayPort;
  const int32_t count = port != nullptr ? port->highestIndex + 1 : 0;
  for (int32_t n = 11; n < count; ++n) setShown(n, false);
  for (int32_t n = 78; n <= 81; ++n) setShown(n, !gRaceRunning);
}

void hideMenuBackdrop() {
  for (int32_t n = 1; n <= 10; ++n) setShown(n, false);
  for (int32_t n = 78; n <= 81; ++n) setShown(n, false);
}

void clearMenuTextPort() {
  if (gQuitGame || gMenuStatusTextPort.state != qvu_kTextPortCreated) return;
  // Row by row, so that the port's rectangle is not filled: under the software renderer the fill is
  // an opaque block over the bottom band and the controls above it.
  blankControlPortRows(&gMenuStatusTextPort);
}

void drawMenuPointer() {
  if (gQuitGame || gMenuQuitting || (gGameScreen == 36 && pendingNetworkAction != nullptr)) return;
  if (gMenuPointerOverlayPort.state != 34) return;
  // The pointer picture: the texture of menu entry 11.
  int32_t texture = -1;
  if (gMenuOverlayPort.state == 34 && gMenuOverlayPort.highestIndex >= 11 &&
      (gMenuOverlayPort.overlays[11].flags & qv_kOverlayInUse)) {
    texture = gMenuOverlayPort.overlays[11].texture;
  }
  qv_SetCurrentOverlayPort(&gMenuPointerOverlayPort);
  qv_Overlay pointer;
  qv_GetOverlayInfo(0, &pointer);
  pointer.x = static_cast<float>(gMenuPointer.x - 9);
  pointer.y = static_cast<float>(gMenuPointer.y);
  pointer.flags |= qv_kOverlayVisible | qv_kOverlayInUse;
  if (texture >= 0) pointer.texture = static_cast<int16_t>(texture);
  qv_SetOverlayInfo(0, &pointer);
  qv_AddViewPortToOverlayPort(&gGameViewPort);
  if (draws()) qv_DrawOverlays(1);
  qv_ClearError();
  if (gMenuOverlayPort.state == 34) qv_SetCurrentOverlayPort(&gMenuOverlayPort);
}

void runMenuFrame() {
  // 1. The mouse, at most every 30 ms; the pointer stays on the screen.
  readMenuMouse();
  const int32_t maxX = gScreen.width - 8, maxY = gScreen.height - 8;
  if (gMenuPointer.x > maxX) gMenuPointer.x = static_cast<int16_t>(maxX);
  if (gMenuPointer.y > maxY) gMenuPointer.y = static_cast<int16_t>(maxY);
  if (gMenuPointer.x < 0) gMenuPointer.x = 0;
  if (gMenuPointer.y < 0) gMenuPointer.y = 0;

  // 2, 3. The backdrop.
  const bool portReady = gMenuOverlayPort.state == 34;
  if (portReady) {
    qv_SetCurrentOverlayPort(&gMenuOverlayPort);
    qv_AddViewPortToOverlayPort(&gGameViewPort);
    if (draws()) {
      arrangeMenuBackdrop();
      qv_DrawOverlays(1);
    }
  }
  // 4. The page of the screen on show.
  const PageMark shown = pageOnShow();
  if (gGameScreen >= 0 && gGameScreen < kScreenCount) kScreens[gGameScreen]();
  // 5 to 10: unless the page left the front end in this frame.
  if (gSkipMenuDraw) {
    gSkipMenuDraw = 0;
  } else {
    if (portReady) {
      qv_SetCurrentOverlayPort(&gMenuOverlayPort);
      qv_AddViewPortToOverlayPort(&gGameViewPort);
      if (draws()) {
        hideMenuBackdrop();
        qv_DrawOverlays(1);
      }
    }
    // A dialog the page opened in this frame does not take the key or the click that opened it.
    if (gCurrentDialog != nullptr && !(pageOnShow() == shown)) {
      dropMenuClicks();
      ignoreHeldKey();
    }
    if (gCurrentDialog != nullptr) {
      // The page stands behind the dialog: its pictures go on the screen before the dialog's ground
      // and pictures, which then cover them where the dialog lies and leave them whole elsewhere.
      if (draws()) qvu_FlushPictOverlays(&gGameViewPort);
      const int16_t kind = gCurrentDialog->kind;
      if (kind >= 1 && kind <= 7 && kDialogs[kind] != nullptr) kDialogs[kind]();
    }
    if (gGameScreen != 20 && !gSkipMenuDraw) clearMenuTextPort();
    if (draws()) qvu_FlushPictOverlays(&gGameViewPort);
    drawMenuPointer();
    gSkipMenuDraw = 0;
  }
  // A click that changed the page (or opened or closed a dialog) is spent: the next page does not see it.
  if (!(pageOnShow() == shown)) dropMenuClicks();
  qv_ClearError();
  // 11. The race step draws its HUD in its own port.
  if (gRaceRunning && draws() && gHudOverlayPort.state == 34) qv_SetCurrentOverlayPort(&gHudOverlayPort);
}

void runQuitPage() {
  const uint32_t now = menuMilliseconds();
  uint8_t key = 0;
  bool pressed = readPageKey(&key);
  const int16_t before = gQuitPageRow;
  handleMenuItems(gQuitPageControls, kQuitPageControls, gMenuPointer.x, gMenuPointer.y, now, gMenuKeyboardMode,
                  false, false, -1, &gQuitPageRow, false);
  if (gDedicatedHost && (gSessionLeftFlag || gHostWindowExitRequest)) {
    gQuitPageRow = 0;
    pressed = true;
    key = kKeyCodeEnter;
  }
  if (clicked(gQuitPageControls, gQuitPageRow, now)) {
    pressed = true;
    key = kKeyCodeEnter;
  }
  if (gQuitPageRow != before && gQuitPageRow >= 0 && gQuitPageRow != 2) playMenuSound(5);
  gGameSubPage = static_cast<int16_t>(gQuitPageRow + 1);
  if (gTextScroller != nullptr && draws()) gTextScroller->draw();
  bool drawControls = true;
  if (pressed && ((key == kKeyCodeEnter && gQuitPageRow == 1) || key == kKeyCodeEscape)) {
    if (gTextScroller != nullptr) gTextScroller->restart();
    playMenuSound(89);
    gGameSubPage = 1;
    gQuitPageRow = -1;
    clearHighlights(gQuitPageControls, kQuitPageControls);
    gGameScreen = gRaceRunning ? 35 : 1;
    drawControls = key == kKeyCodeEscape;
  } else if (pressed && key == kKeyCodeEnter) {
    gQuitGame = 1;
  }
  if (drawControls) redraw(gQuitPageControls, kQuitPageControls);
}

void runInRaceMenu() {
  const uint32_t now = menuMilliseconds();
  const bool plainRace = !gNetworkGame && !gReplayPlaying && !gChampionshipRace;
  const int16_t count = plainRace ? 3 : 2;
  if (gInRaceMenuRows[2] != nullptr) gInRaceMenuRows[2]->visible = plainRace ? 1 : 0;
  uint8_t key = 0;
  bool pressed = readPageKey(&key);
  const int16_t forced = gGameRow > 0 ? static_cast<int16_t>(gGameRow - 1) : -1;
  // Entry row 1 is the race's Escape, a key: the keyboard holds the selection it shows (the first
  // row) until the pointer moves or clicks. Left in mouse mode, the next frame's hover handed the
  // selection to whatever row the resting pointer stood over, and Down then stepped on from there.
  if (gGameRow == 1) gMenuKeyboardMode = 1;
  gGameRow = 0;
  const int16_t before = gInRaceMenuRow;
  handleMenuItems(gInRaceMenuControls, count, gMenuPointer.x, gMenuPointer.y, now, gMenuKeyboardMode,
                  pressed && key == kKeyCodeDown, pressed && key == kKeyCodeUp, forced, &gInRaceMenuRow, true);
  if (clicked(gInRaceMenuControls, gInRaceMenuRow, now)) {
    pressed = true;
    key = kKeyCodeEnter;
  }
  if (gInRaceMenuRow != before && gInRaceMenuRow >= 0) playMenuSound(5);
  gGameSubPage = static_cast<int16_t>(gInRaceMenuRow + 1);
  if (pressed && key == kKeyCodeEnter) {
    switch (gInRaceMenuRow) {
      case 0:
        ShowLeaveRaceDialog();
        if (gCurrentDialog != nullptr) gCurrentDialog->setFirstHandler(gNetworkGame ? LeaveNetworkSession : leaveRaceYes);
        break;
      case 1:
        playMenuSound(6);
        gGameScreen = 6;
        gGameSubPage = 1;
        gInRaceMenuRow = -1;
        clearHighlights(gInRaceMenuControls, kInRaceMenuControls);
        break;
      case 2:
        if (!plainRace) break;
        playMenuSound(6);
        writeConfigFile();
        resumeRace();
        gInRaceMenuRow = -1;
        clearHighlights(gInRaceMenuControls, kInRaceMenuControls);
        resetRacersForRace();
        break;
      default:
        break;
    }
  } else if (pressed && key == kKeyCodeEscape) {
    playMenuSound(89);
    writeConfigFile();
    resumeRace();
    gInRaceMenuRow = -1;
    clearHighlights(gInRaceMenuControls, kInRaceMenuControls);
  }
  if (!draws() || gSkipMenuDraw) return;
  if (const int32_t* title = frontEndPicture(51)) qvu_QueuePictOverlay(title, gGameViewPort.width / 2 - 128, 73);
  redraw(gInRaceMenuControls, count);
}

void runNumberEntryPage() {
  qv_TextPort* port = &gNumberEntryTextPort;
  if (port->state != qvu_kTextPortCreated && draws()) {
    if (qvu_LLTInitTextPort(port)) {
      port->vram = &gScreen;
      port->width = 128;
      port->height = 16;
      port->screenX = static_cast<int16_t>(gScreen.width / 2 - 64);
      port->screenY = static_cast<int16_t>(gScreen.height / 2);
      qvu_LLTNewTextPort(port);
    }
    qv_ClearError();
  }
  uint8_t key = 0;
  if (readPageKey(&key)) {
    const size_t length = std::strlen(gNumberEntryText);
    if (((key >= '0' && key <= '9') || key == '.') && length + 1 < sizeof gNumberEntryText) {
      gNumberEntryText[length] = static_cast<char>(key);
      gNumberEntryText[length + 1] = '\0';
    } else if (key == kKeyCodeEscape) {
      gGameScreen = 0;
      gGameSubPage = 2;
    }
  }
  if (port->state != qvu_kTextPortCreated) return;
  qvu_LLTSetCurrentTextPort(port);
  qvu_LLTSetCursorPos(0, 0);
  qvu_LLTClearTextPort();
  qvu_LLTPrintString(gNumberEntryText);
  qvu_LLTRedrawTextPort();
  qv_ClearError();
}

void releaseNumberEntryTextPort() {
  if (gNumberEntryTextPort.state == qvu_kTextPortCreated) qvu_LLTReleaseTextPort(&gNumberEntryTextPort);
  qv_ClearError();
  gNumberEntryText[0] = '\0';
}

void resetMenuFrameState() {
  gSessionLeftFlag = 0;
  gQuitPageRow = -1;
  gInRaceMenuRow = -1;
  releaseNumberEntryTextPort();
}

void resetFrontEndState() {
  resetMenuInputState();
  resetControlTimers();
  resetOverlaySpriteIds();
  resetMenuFrameState();
  resetResultsTable();
  resetLevelSelection();
  resetJoinPage();
  resetHostPage();
  resetLobbyLogin();
  gLastTabPageRow = -1;
  gCarriedTabRow = -1;
  gCurrentDialog = nullptr;
  for (int16_t& row : gDialogRows) row = -1;
}
