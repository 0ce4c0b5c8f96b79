// The chat room's own controls and the panes' control lists.
#include "game/net/chat_room_controls.h"

#include <new>

#include "engine/base/game_hooks.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/controls.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/shell/display_modes.h"

ScrollTextTerminal* gChatDetailList = nullptr;
ScrollTextTerminal* gChatShortList = nullptr;
ScrollTextTerminal* gChatRankingList = nullptr;
ScrollTextTerminal* gChatTeamsList = nullptr;
ScrollTextTerminal* gChatResultsList = nullptr;
ScrollTextTerminal* gChatPane6List = nullptr;
ImageButton* gChatStartButton = nullptr;
ImageButton* gChatReadyButton = nullptr;
ImageButton* gChatThirdButton = nullptr;
Image* gChatBackgrounds[3] = {};
Image* gChatDecorations[2] = {};
Image* gChatSettingsPicture = nullptr;
qv_TextPort gChatTickerPort{};
qv_TextPort gNextCircuitPort{};
AbstractControl* gChatMainPaneControls[kMainPaneControls] = {};
AbstractControl* gChatListPaneControls[5][kListPaneControls] = {};

namespace {

bool gBuilt = false;

template <typename T>
T* made(T* control) {
  if (control == nullptr) FatalClientError("Out of memory");
  return control;
}

int16_t s16(int32_t v) { return static_cast<int16_t>(v); }

// The ticker port's top: its row 18, where the ticker prints, falls at y 148.
constexpr int16_t kTickerPortTop = 148 - 18 * 8;

ScrollTextTerminal* list(int32_t x, int32_t y, int32_t w, int32_t h) {
  return made(new (std::nothrow) ScrollTextTerminal(s16(x), s16(y), s16(w), s16(h), 1, 1, 0, 0, 0, 0));
}

Image* picture(int32_t number, int32_t x, int32_t y, int32_t w, int32_t h) {
  Image* image = made(new (std::nothrow) Image(number, s16(x), s16(y), s16(w), s16(h), 0));
  image->clickable = 0;
  return image;
}

// Where the tab of pane n + 1 sits in the lists of panes 2 to 6 (the pane's own tab as its picture):
// pane 1 at control 0, pane 2 at 1, pane 3 at 7, panes 4 to 6 at 8 to 10.
constexpr int kListPaneTabSlots[6] = {0, 1, 7, 8, 9, 10};

void buildControlLists() {
  AbstractControl** main = gChatMainPaneControls;
  main[0] = gLobbyTabButtons[1];
  main[1] = gLobbyTabButtons[2];
  main[2] = gSessionOptionsTerminal;
  main[3] = gLobbyTabPictures[0];
  main[4] = gLobbyChatEntry;
  main[5] = gLobbyChatList;
  main[6] = gPageBackButton;
  main[7] = gChatStartButton;
  main[8] = gChatShortList;
  main[9] = gHostInfoLine;
  main[10] = gChatThirdButton;
  main[11] = gChatReadyButton;
  main[12] = gLobbyTabButtons[3];
  main[13] = gLobbyTabButtons[4];
  main[14] = gLobbyTabButtons[5];
  main[15] = gChatSettingsPicture;
  main[16] = gTuningPresetTerminal;
  ScrollTextTerminal* const lists[5] = {gChatDetailList, gChatRankingList, gChatTeamsList, gChatResultsList,
                                        gChatPane6List};
  for (int pane = 2; pane <= 6; ++pane) {
    AbstractControl** c = gChatListPaneControls[pane - 2];
    for (int tab = 0; tab < 6; ++tab) {
      const int slot = kListPaneTabSlots[tab];
      c[slot] = tab + 1 == pane ? static_cast<AbstractControl*>(gLobbyTabPictures[tab]) : gLobbyTabButtons[tab];
    }
    // Pane 2 keeps its own tab at control 7 and pane 3's at control 1.
    if (pane == 2) {
      c[1] = gLobbyTabButtons[2];
      c[7] = gLobbyTabPictures[1];
    }
    c[2] = lists[pane - 2];
    c[3] = gLobbyChatList;
    c[4] = gLobbyChatEntry;
    c[5] = gChatShortList;
    c[6] = gPageBackButton;
  }
}

}  // namespace

AbstractControl* const* chatPaneControls(int32_t pane) {
  if (pane == 1) return gChatMainPaneControls;
  if (pane >= 2 && pane <= 6) return gChatListPaneControls[pane - 2];
  return nullptr;
}

int16_t chatPaneControlCount(int32_t pane) {
  if (pane == 1) return kMainPaneControls;
  return pane >= 2 && pane <= 6 ? kListPaneControls : 0;
}

void ensureChatRoomTextPorts() {
  if (!gBuilt) return;
  const int32_t W = gScreen.width;
  if (gChatTickerPort.state != qvu_kTextPortCreated) {
    // The ticker prints from row 18 on (y 148 and 156, under the pane's top strip); the rows above
    // stay blank, so the port may start above the tab row and keep clear of the settings below.
    createControlTextPort(&gChatTickerPort, s16(W / 2 - 296), kTickerPortTop, 400, 160);
    gChatTickerPort.backColor[3] = 0;
  }
  if (gNextCircuitPort.state != qvu_kTextPortCreated) {
    createControlTextPort(&gNextCircuitPort, s16(W / 2 - 296), 288, 592, 8);
  }
}

int32_t chatRoomExtraRows() {
  constexpr int32_t kSmallestScreenHeight = 480;
  return gScreen.height > kSmallestScreenHeight ? gScreen.height - kSmallestScreenHeight : 0;
}

void createChatRoomControls() {
  if (gBuilt) return;
  // The layout fits the smallest screen's panel (y 93 to 430 at 640 x 480), centred across the width:
  //   y 102-141  the two plates on the left, the Start or Ready button (and the hidden third) on
  //              the right;
  //   y 148-163  the world-record ticker's text (pane 1);
  //   y 140-283  the list of panes 2 to 6; in pane 1 the settings picture (y 168-283), the settings
  //              (y 168-265) and the tuning row (y 269-284);
  //   y 288-295  the next-circuit line;
  //   y 300-425  the chat list with the short player list on its right (x W/2 + 125 to W/2 + 304, just
  //              inside the panel's border), the edit line, the host line.
  // On a taller screen the panel reaches further down (chatRoomExtraRows): the chat list and the short
  // player list take those rows, and the edit line and the host line stand below them at the panel's
  // foot.
  const int32_t W = gScreen.width;
  gChatDetailList = list(W / 2 - 296, 140, 592, 144);
  gChatRankingList = list(W / 2 - 296, 140, 592, 144);
  gChatTeamsList = list(W / 2 - 296, 140, 592, 144);
  gChatResultsList = list(W / 2 - 296, 140, 592, 144);
  gChatPane6List = list(W / 2 - 296, 140, 592, 144);
  // Wide enough for its whole line (" name" in 16 columns and the status letter: 19 columns of text
  // beside the arrows), so that a ready player's 'R' shows, with a few pixels between it and the
  // scroll bar.
  gChatShortList = list(W / 2 + 125, 300, 179, 88 + chatRoomExtraRows());
  gChatStartButton = made(new (std::nothrow) ImageButton(kChatStartSprite, kChatStartSprite + 1, s16(W / 2 + 146),
                                                           102, 150, 39, 1));
  gChatReadyButton = made(new (std::nothrow) ImageButton(kChatReadySprite, kChatReadySprite + 1, s16(W / 2 + 146),
                                                           102, 150, 39, 1));
  gChatThirdButton = made(new (std::nothrow) ImageButton(kChatThirdSprite, kChatThirdSprite + 1, s16(W / 2 - 6),
                                                           102, 150, 39, 1));
  gChatThirdButton->visible = 0;
  for (int i = 0; i < 3; ++i) gChatBackgrounds[i] = picture(kChatBackgroundPicture + i, W / 2 - 300, 96 + 100 * i, 600, 100);
  for (int i = 0; i < 2; ++i) gChatDecorations[i] = picture(kChatDecorationPicture + i, W / 2 - 296 + 136 * i, 106, 128, 32);
  gChatSettingsPicture = picture(kChatSettingsPicture, W / 2 - 296, 168, 160, 116);
  gBuilt = true;
  buildControlLists();
}

void destroyChatRoomControls() {
  if (!gBuilt) return;
  releaseControlTextPort(&gChatTickerPort);
  releaseControlTextPort(&gNextCircuitPort);
  gChatTickerPort = qv_TextPort{};
  gNextCircuitPort = qv_TextPort{};
  for (ScrollTextTerminal** p : {&gChatDetailList, &gChatRankingList, &gChatTeamsList, &gChatResultsList,
                                 &gChatPane6List, &gChatShortList}) {
    delete *p;
    *p = nullptr;
  }
  for (ImageButton** p : {&gChatStartButton, &gChatReadyButton, &gChatThirdButton}) {
    delete *p;
    *p = nullptr;
  }
  for (Image*& p : gChatBackgrounds) {
    delete p;
    p = nullptr;
  }
  for (Image*& p : gChatDecorations) {
    delete p;
    p = nullptr;
  }
  delete gChatSettingsPicture;
  gChatSettingsPicture = nullptr;
  for (AbstractControl*& c : gChatMainPaneControls) c = nullptr;
  for (auto& pane : gChatListPaneControls) {
    for (AbstractControl*& c : pane) c = nullptr;
  }
  gBuilt = false;
}
