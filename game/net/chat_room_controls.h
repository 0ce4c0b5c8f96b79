// The chat room's own controls beside the front end's shared lobby widgets (the chat terminal and edit
// line, the host info line, the settings and tuning terminals, the tab buttons and pictures, the
// leave button): the lists of panes 2 to 6 and the short status list, the Start, Ready and third
// buttons, the background pictures, the ticker's and the next-circuit line's text ports, and the
// control lists the panes navigate (17 controls in pane 1, 11 in panes 2 to 6; control 4 is always the
// chat edit line). Built with the front end's widgets and deleted with them.
#pragma once

#include <cstdint>

#include "engine/draw2d/text_port.h"

class AbstractControl;
class Image;
class ImageButton;
class ScrollTextTerminal;

extern ScrollTextTerminal* gChatDetailList;   // pane 2: every player with sled, times, link, ping, status
extern ScrollTextTerminal* gChatShortList;    // every pane: name and status letter
extern ScrollTextTerminal* gChatRankingList;  // pane 3
extern ScrollTextTerminal* gChatTeamsList;    // pane 4
extern ScrollTextTerminal* gChatResultsList;  // pane 5
extern ScrollTextTerminal* gChatPane6List;    // pane 6 (drawn, never filled)
extern ImageButton* gChatStartButton;         // the host's
extern ImageButton* gChatReadyButton;         // a client's
extern ImageButton* gChatThirdButton;
extern Image* gChatBackgrounds[3];
extern Image* gChatDecorations[2];
extern Image* gChatSettingsPicture;           // pane 1's picture beside the settings

// The ports the world-record ticker and the next-circuit line print into (created on first use).
extern qv_TextPort gChatTickerPort;
extern qv_TextPort gNextCircuitPort;
void ensureChatRoomTextPorts();

inline constexpr int16_t kMainPaneControls = 17;
inline constexpr int16_t kListPaneControls = 11;
inline constexpr int16_t kChatEditControl = 4;
// Pane 1's control list, and panes 2 to 6's.
extern AbstractControl* gChatMainPaneControls[kMainPaneControls];
extern AbstractControl* gChatListPaneControls[5][kListPaneControls];
// The control list of pane 1 to 6 and its length (null and 0 for another pane).
AbstractControl* const* chatPaneControls(int32_t pane);
int16_t chatPaneControlCount(int32_t pane);

// Picture numbers: the Start, Ready and third buttons (menu sprites, normal and highlighted) and the
// pane pictures (front-end pictures: a number plus the count of common pictures must stay below the
// picture table's 156 slots, or the picture is never loaded).
inline constexpr int32_t kChatStartSprite = 300;
inline constexpr int32_t kChatReadySprite = 302;
inline constexpr int32_t kChatThirdSprite = 304;
inline constexpr int32_t kChatBackgroundPicture = 100;  // 100 to 102
inline constexpr int32_t kChatDecorationPicture = 103;  // 103 and 104
inline constexpr int32_t kChatSettingsPicture = 105;

// The rows the chat room's panel reaches below its foot on the smallest screen (y 430 at 640 x 480; the
// panel ends 50 rows above the screen's bottom at every size): the chat list and the short player list
// grow by them, and the edit line and the host line below them move down by them, so that the room
// fills its panel.
int32_t chatRoomExtraRows();

// Builds the controls above once (the shared lobby widgets must exist); deletes them.
void createChatRoomControls();
void destroyChatRoomControls();
