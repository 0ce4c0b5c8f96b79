// The controls of the older pages, the dialogs and the network pages, built once at start-up and
// shared: buttons, pictures, text lists, entry fields and option-row terminals, and the fixed control
// arrays of the pages. Also the item navigation every older page uses (handleMenuItems and its
// variants) and the row cursor routines of the network sub-page.
#pragma once

#include <cstdint>

class AbstractControl;
class ConfigTerminal;
class EditControl;
class Image;
class ImageButton;
class OverlayButton;
class PasswordControl;
class ScrollTextTerminal;

extern uint8_t gMenuWidgetsBuilt;

// The dialogs' shared controls.
extern ImageButton* gDialogOkButton;
extern ImageButton* gDialogCancelButton;
extern ImageButton* gDialogYesButton;
extern ImageButton* gDialogNoButton;
extern EditControl* gLoginNameEntry;
extern PasswordControl* gLoginPasswordEntry;
extern PasswordControl* gServerPasswordEntry;
extern ScrollTextTerminal* gDialogTextList;

// The older pages' controls.
extern ImageButton* gQuitButton;
extern ImageButton* gQuitBackButton;
extern Image* gCreditsPicture;
extern ImageButton* gInRaceMenuRows[3];
extern ImageButton* gPageBackButton;  // saved games, results, network pages
extern ImageButton* gSavedGamesTabs[3];  // pictures 40, 42, 44
extern ScrollTextTerminal* gSavedGamesList;
extern ScrollTextTerminal* gSavedGameInfo;
extern ImageButton* gLoadPlayButton;
extern ImageButton* gDeleteButton;
extern ScrollTextTerminal* gResultsText;
extern ImageButton* gResultsSaveButton;
extern Image* gResultsCaption;

// The pages' control arrays and their used lengths.
inline constexpr int kQuitPageControls = 3;
extern AbstractControl* gQuitPageControls[kQuitPageControls];
inline constexpr int kInRaceMenuControls = 3;
extern AbstractControl* gInRaceMenuControls[kInRaceMenuControls];
extern AbstractControl* gSavedGamesPage1[3];
extern AbstractControl* gSavedGamesPage2[6];
extern AbstractControl* gSavedGamesPage3[5];
extern AbstractControl* gResultsControls[4];

// Option-row terminals and the tuning page's controls.
extern ConfigTerminal* gTuningPresetTerminal;
extern ConfigTerminal* gSessionOptionsTerminal;
extern ConfigTerminal* gHostSettingsTerminal;
// The host page's network-speed row's choice for the settings as they stand: `network_speed` (0 modem,
// 1 ISDN, 2 LAN), and LAN for a LAN host. The row shows it whenever the page opens, since hosting and
// the page's back button both keep the row's choice.
int16_t hostNetworkSpeedChoice();
extern ConfigTerminal* gTrainingSetupTerminal;
extern ConfigTerminal* gTuningTerminal;
extern ConfigTerminal* gTuningConfigTerminal;
extern ConfigTerminal* gJoinSortTerminal;
extern ScrollTextTerminal* gTuningDescriptionList;
extern EditControl* gTuningConfigNameEntry;
extern OverlayButton* gTuningButtons[2];
extern Image* gTuningModelPictures[3];
extern Image* gTuningRatingPictures[6];
extern Image* gTuningBars[3][6];
// The join page's sort order setting (0 ping, 1 name, 2 waiting).
extern int16_t gJoinSortOrder;

// The network pages' controls.
extern ImageButton* gHostPageRows[6];
extern ImageButton* gLobbyTabButtons[6];
extern Image* gLobbyTabPictures[6];
inline constexpr int kLobbyTabPageControls = 11;
inline constexpr int kLobbyTabPages = 6;
extern AbstractControl* gLobbyTabPageControls[kLobbyTabPages][kLobbyTabPageControls];
extern ScrollTextTerminal* gLobbyChatList;  // the chat terminal
extern EditControl* gLobbyChatEntry;       // the chat edit line
extern ScrollTextTerminal* gLobbyPlayerList;
extern ScrollTextTerminal* gLobbyServerList;
extern ScrollTextTerminal* gHostInfoLine;
extern Image* gNetworkPictures[4];  // 46, 56, 57, 58
extern AbstractControl* gHostPageControls[7];
extern AbstractControl* gJoinPageControls[4];
// The waiting room: its Leave button and its text list.
inline constexpr int kWaitingRoomControls = 2;
extern AbstractControl* gWaitingRoomControls[kWaitingRoomControls];
extern ScrollTextTerminal* gWaitingRoomList;
extern AbstractControl* gServerListControls[3];

// The join page (screen 18) and host page (screen 19): their own controls and the arrays each sub-page
// navigates. The LAN list: Internet tab, LAN tab, list, back, join, status line, options (row 1: the
// longest wait in minutes), column header. The Internet list: LAN tab, Internet tab, list, back,
// join, status line, refresh, sort order, the two status pictures (list ready, measuring), a spare
// picture, stop measuring, a spare picture. The address page: LAN tab, Internet tab, back, help
// text, status line, send; its edit line beside them. The host settings: back, host, the settings
// terminal, the page text, the host-name edit line, the page picture. The two spare host pages:
// settings, back, host. The two switch pages: LAN, Internet, address, back. Screens 36 and 37: one
// picture.
inline constexpr int kLanPageControls = 8;
inline constexpr int kInternetPageControls = 13;
inline constexpr int kAddressPageControls = 6;
inline constexpr int kHostSettingsPageControls = 6;
inline constexpr int kHostSparePageControls = 3;
inline constexpr int kJoinSwitchPageControls = 4;
extern AbstractControl* gLanPageControls[kLanPageControls];
extern AbstractControl* gInternetPageControls[kInternetPageControls];
extern AbstractControl* gAddressPageControls[kAddressPageControls];
extern AbstractControl* gHostSettingsPageControls[kHostSettingsPageControls];
extern AbstractControl* gHostSparePageControls[2][kHostSparePageControls];
extern AbstractControl* gJoinSwitchPageControls[2][kJoinSwitchPageControls];
extern AbstractControl* gTransitPageControls[1];
extern ScrollTextTerminal* gLanServerList;
extern ScrollTextTerminal* gInternetServerList;
extern ScrollTextTerminal* gJoinStatusLine;
extern ScrollTextTerminal* gJoinHeaderLine;
extern ConfigTerminal* gLanOptionsTerminal;
extern EditControl* gJoinAddressEntry;
extern EditControl* gHostNameEntry;
extern ScrollTextTerminal* gHostPageText;
extern Image* gJoinStatusPictures[4];  // list ready, measuring, two spares (hidden)
// The join page's pictures (front-end picture numbers).
inline constexpr int32_t kJoinTitlePicture = 20;
inline constexpr int32_t kHostTitlePicture = 21;
inline constexpr int32_t kJoinDecorationPictures[2] = {22, 23};
inline constexpr int32_t kJoinReadyPicture = 24;
inline constexpr int32_t kJoinMeasuringPicture = 25;
inline constexpr int32_t kJoinHelpJoinPicture = 26;
inline constexpr int32_t kJoinHelpBackPicture = 27;
inline constexpr int32_t kJoinHelpSwitchPicture = 28;
inline constexpr int32_t kHostPagePicture = 29;
// The host page's Host button (normal, highlighted).
inline constexpr int32_t kHostButtonPicture = 31;
inline constexpr int32_t kHostButtonHighlightPicture = 32;

// Builds everything above once (a second call does nothing); fills the saved-games list.
void createMenuWidgets();
// Deletes every control and nulls every pointer (when built).
void destroyMenuWidgets();

// Item navigation of a page: with a dialog open the row becomes -1. Otherwise a forced row (not -1)
// wins; in keyboard mode the next and previous keys step the row with wrap; in mouse mode (or keyboard
// mode without a step key) the first control under the pointer; nothing under it keeps the row with
// `keep` (highlighted again) or clears it. On a change the old control's highlight is cleared and the
// new one's set.
void handleMenuItems(AbstractControl* const* controls, int16_t count, int16_t px, int16_t py, uint32_t now,
                     uint8_t keyboardMode, bool next, bool previous, int16_t forcedRow, int16_t* row, bool keep);
// The lobby tab pages' variant (see the source).
void handleTabPageItems(int16_t px, int16_t py, uint32_t now, uint8_t keyboardMode, bool next, bool previous,
                        int16_t forcedRow, int16_t* row, AbstractControl* const* controls, int16_t count);
// Carries the highlighted tab of one lobby tab page to the next (its partner picture's index there).
void carryTabSelection(int16_t* row, AbstractControl* const* oldControls, AbstractControl* const* newControls,
                       int16_t oldCount, int16_t newCount);
extern int16_t gLastTabPageRow;
extern int16_t gCarriedTabRow;

// The network sub-page's rows: gGameSubPage kept within 1 .. n; the row cursor (menu overlay 23)
// placed beside it.
void wrapMenuRow(int16_t n);
void placeRowCursor(int16_t n);
void placeRowCursorRight(int16_t n);

// An old routine nothing calls: entry row 4 and an empty text buffer.
void resetEntryRowAndText();
extern char gMenuTextBuffer[256];
