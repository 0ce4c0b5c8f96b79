// The game set-up menu (screen 7): the player page (name, password, suit and sled colours, the online
// login with its information box, and the hidden access codes typed as the name) and the tuning page
// (sled model, five tuning options, six handling bars and the named tuning configurations).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/frontend/menu.h"

class ConfigTerminal;

class GameSetupMenu : public Menu {
 public:
  GameSetupMenu();
  void build() override;
  // Back: the in-race menu during a race, else the main menu; the configuration is written.
  void onBack() override;
};

class GameSetupPlayerHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
};
class GameSetupPlayerTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage* page) override;
};
class GameSetupTuningHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
};
class GameSetupTuningTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage* page) override;
};
// A page that builds nothing and answers nothing.
class GameSetupCheckHandler : public MenuControlHandler {
 public:
  void buildPage(Menu*) override {}
  void handleEvent(MenuPage*, uint16_t, bool, uint8_t) override {}
};
class GameSetupCheckTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage*) override {}
};

extern GameSetupPlayerHandler gGameSetupPlayerHandler;
extern GameSetupPlayerTabHandler gGameSetupPlayerTabHandler;
extern GameSetupTuningHandler gGameSetupTuningHandler;
extern GameSetupTuningTabHandler gGameSetupTuningTabHandler;
extern GameSetupCheckHandler gGameSetupCheckHandler;
extern GameSetupCheckTabHandler gGameSetupCheckTabHandler;

enum GameSetupTab : int16_t { kPlayerTab = 0, kTuningTab = 1 };
enum PlayerControl : uint16_t {
  kPlayerTerminal = 0,
  kPlayerNameEdit = 1,
  kPlayerPasswordEdit = 2,
  kLoginButton = 3,
  kInfoBox = 4,
  kInfoCaption = 5,
  kPlayerBack = 6,
};
enum PlayerRow : int16_t { kRowName = 0, kRowPassword = 1, kRowSuit = 2, kRowSledColour = 3 };
enum TuningControl : uint16_t {
  kRatingNames = 0,
  kTuningRows = 1,
  kConfigRow = 2,
  kModelPicture0 = 3,
  kExplanation0 = 6,
  kBarFront0 = 12,
  kBarCover0 = 18,
  kBarBack0 = 24,
  kDeleteButton = 30,
  kSaveButton = 31,
  kConfigName = 34,
  kTuningBack = 35,
};
inline constexpr int32_t kRatingBarLength = 116;

// The player page and its terminal (null before the menu exists).
MenuPage* playerPage();
ConfigTerminal* playerTerminal();
MenuPage* tuningPage();

// The name and password fields show these texts (the main menu calls it before opening the page).
void setPlayerFields(const char* name, const char* password);
// Keeps row 3 of the player terminal within the colours of the menu's sled model (see the source).
void updateSledChoice();
// The information box: emptied, then the text cleaned, wrapped to 54 characters (at most 400 lines).
void showInfoText(MenuPage* page, const char* text);
void showNotLoggedIn(MenuPage* page);
// The online login with the stored name and password; 1 after a successful login, else 0.
int32_t runPlayerPageLogin(MenuPage* page);
// Compares the whole name with the access codes; a match applies its effect and gives its message key,
// else null.
const char* applyAccessCode(const char* name);

// The login the player page runs (ClientLogin; tests put theirs in its place).
extern int32_t (*gPlayerPageLogin)(const char* name, const char* password, int32_t first, int32_t second,
                                   char* message, size_t messageSize);

// The tuning page's configuration-edited flag.
extern uint8_t gTuningConfigEdited;
// The length of a rating bar's cover for a rating 0 to 1 (the rest of the 116 pixels stay uncovered).
int32_t ratingCoverLength(float rating);
// Save and delete may be used (the rules of the tuning page for the current name and edited flag).
bool tuningSaveUsable();
bool tuningDeleteUsable();
