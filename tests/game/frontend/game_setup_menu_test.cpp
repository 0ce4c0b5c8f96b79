// The game set-up menu over the front-end fixture: the access codes typed as the name, the login's
// answers in the information box, the sled colours by model, the page during a race, and the tuning
// page's named set-ups and rating bars.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/errors.h"
#include "engine/draw2d/overlay_port.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/game_setup_menu.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/championship.h"
#include "game/input/keyboard_chars.h"
#include "game/net/online_endpoints.h"
#include "game/net/online_login.h"
#include "game/net/online_login_requests.h"
#include "game/net/online_request.h"
#include "game/settings/config_file.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/sled_model_number.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/tuning_presets.h"
#include "game/sim/sim_hooks.h"
#include "game/world/level_catalogue.h"
#include "tests/game/frontend/single_race_menus_fixture.h"
#include "tests/game/support/fake_online_service.h"
#include "tests/support/network_confinement.h"

namespace front_end_test {
namespace {

// Drives the player and tuning pages of the game set-up menu by calling their handlers as the menu
// would, then compares the settings, the controls and the information box. GameSetupPages resets
// the settings, puts a stub in place of the login and builds the menus anew; TuningPage adds
// helpers for the named set-ups. Handlers read the state of their controls, so the helpers set a
// row or a choice first and send the key afterwards. Much of the state is global and shared
// between tests, which is why SetUp and TearDown put it back. The login tests either choose the
// stub's answer or restore the real login, against a fake service or an unreachable name.
int32_t gLoginAnswer = 0;

class GameSetupPages : public SingleRaceMenus {
 protected:
  // The menus are destroyed and created last, so that the controls are built from the settings
  // made here and not from those the base class started with.
  void SetUp() override {
    SingleRaceMenus::SetUp();
    if (HasFatalFailure()) return;
    gGameSettings = GameSettings{};
    SetConfigDefaults();
    std::strcpy(gGameSettings.player_name, "Skier");
    gCheatSuperboost = gCheatFlyHigh = gCheatGravity = 0;
    gOnlineLoginValid = 0;
    // The lambda captures nothing and takes its answer from the global above. It writes the same
    // welcome text for failures too, so an error text in the box must come from the answer's
    // number.
    gPlayerPageLogin = [](const char*, const char*, int32_t, int32_t, char* message, size_t size) {
      std::snprintf(message, size, "Welcome back!\nYour rank: 12");
      return gLoginAnswer;
    };
    destroyMenus();
    createMenus();
    ASSERT_NE(gGameSetupMenu, nullptr);
  }
  void TearDown() override {
    // The login hook is global; left alone, the stub would answer for later tests as well.
    gPlayerPageLogin = ClientLogin;
    gCheatSuperboost = gCheatFlyHigh = gCheatGravity = 0;
    gRaceRunning = 0;
    SingleRaceMenus::TearDown();
  }
  static MenuPage* player() { return playerPage(); }
  // The cast gives null when the control is absent or of another kind, and the helpers below use
  // the result unchecked.
  static ScrollTextTerminal* box() { return dynamic_cast<ScrollTextTerminal*>(player()->findControl(kInfoBox)); }
  static EditControl* nameField() { return dynamic_cast<EditControl*>(player()->findControl(kPlayerNameEdit)); }
  static std::string line(int16_t n) {
    KvString* l = box()->GetLine(n);
    return l != nullptr ? l->text() : "<none>";
  }
  // Fetches a menu text without its trailing spaces, for comparison with a box line that has lost
  // them.
  static std::string trimmed(const char* key) {
    std::string text = getMenuString(key);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // A key typed on row n of the player terminal.
  static void typeOn(int16_t row, uint8_t key) {
    // The handler acts on the terminal's selected row, so the row is set before the key is sent.
    playerTerminal()->selectedRow = row;
    gGameSetupPlayerHandler.handleEvent(player(), kPlayerTerminal, true, key);
  }
  static void typeText(int16_t row, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) typeOn(row, static_cast<uint8_t>(*c));
  }
  // Leaves the row on the new choice before the handler runs, as a step on the page does. The
  // handler may then correct the row, and tests read the result from the row itself.
  static void chooseRow(int16_t row, int16_t choice) {
    playerTerminal()->GetOption(row)->Select(choice);
    playerTerminal()->selectedRow = row;
    gGameSetupPlayerHandler.handleEvent(player(), kPlayerTerminal, true, kKeyCodeEnter);
  }
};

TEST_F(GameSetupPages, AccessCodesAndTheNamesBesideThem) {
  struct Case {
    const char* name;
    const char* message;  // null: an ordinary name
    uint8_t superboost, flyHigh, gravity;
  };
  // Each case starts from every cheat on, so a code's "off" shows.
  const Case cases[] = {
      {"frostfeather", "ChampFlyHigh", 1, 1, 0},     {"frostheavier", "ChampGravity", 1, 0, 1},
      {"frostrocketfuel", "ChampSuperboost", 1, 1, 1}, {"frostcleanslate", "ChampResetCheats", 0, 0, 0},
      {"frostwrench", "ChampTuningActivated", 1, 1, 1}, {"frostwrenchx", nullptr, 1, 1, 1},
      {"frostwrenc", nullptr, 1, 1, 1},              {"FROSTWRENCH", nullptr, 1, 1, 1},
  };
  // The last three names differ from a code by one letter more, one letter less or by case, and
  // must count as ordinary names that leave the cheats alone.
  for (const Case& c : cases) {
    gCheatSuperboost = gCheatFlyHigh = gCheatGravity = 1;
    const char* message = applyAccessCode(c.name);
    EXPECT_EQ(message == nullptr, c.message == nullptr) << c.name;
    // The texts are compared only when both exist; a mismatch in null has already failed above.
    if (message != nullptr && c.message != nullptr) {
      EXPECT_STREQ(message, c.message) << c.name;
    }
    EXPECT_EQ(gCheatSuperboost, c.superboost) << c.name;
    EXPECT_EQ(gCheatFlyHigh, c.flyHigh) << c.name;
    EXPECT_EQ(gCheatGravity, c.gravity) << c.name;
  }
  // The unlocking codes set flags of their own and not the three cheats, so they are tried apart
  // from the table, between two resets of the user's progress.
  resetUserProgress();
  applyAccessCode("frostnorunner");
  applyAccessCode("frostnotrailer");
  EXPECT_TRUE(gUnlockAllSleds && gUnlockAllVenues);
  resetUserProgress();
}

TEST_F(GameSetupPages, TypingACodeAppliesItOnceAndEmptiesTheName) {
  // The name is held twice, in the edit field and in the settings, and both must be empty for the
  // typed letters to form the code exactly.
  nameField()->ClearText();
  gGameSettings.player_name[0] = '\0';
  // Starts as logged in, so that the drop to 0 caused by the changed name can be seen.
  gOnlineLoginValid = 1;
  typeText(kRowName, "frostrocketfuel");
  EXPECT_EQ(gCheatSuperboost, 1);
  EXPECT_STREQ(gGameSettings.player_name, "");
  EXPECT_STREQ(nameField()->Text(), "");
  EXPECT_EQ(gOnlineLoginValid, 0);
  EXPECT_EQ(line(2), getMenuString("ChampSuperboost"));
  // Typing on from the empty name starts a new, ordinary name.
  gCheatSuperboost = 0;
  // The cheat was just switched off by hand, so it would come back on if the code were still
  // remembered and applied again.
  typeText(kRowName, "Ann");
  EXPECT_STREQ(gGameSettings.player_name, "Ann");
  EXPECT_EQ(gCheatSuperboost, 0);
}

TEST_F(GameSetupPages, EveryLoginAnswerHasItsText) {
  SKIP_WHEN_NETWORK_UNCONFINED();  // looks up a service's name
  struct Case {
    int32_t answer;
    const char* first;  // the box's first line (a key, or the service's own text)
    int32_t result;
  };
  const Case cases[] = {
      {1, nullptr, 1},          {11, "UnknownUser", 0},          {12, "Passwordincorrect", 0},
      {13, "UserOrPwdMissing", 0}, {14, "DatabaseError", 0},     {-7, "MoreDataRequired", 0},
      {kOnlineResultNoReply, "NoContactWithLoginServer", 0}, {99, "NoContactWithLoginServer", 0},
  };
  // Success is answer 1 alone: it returns 1, marks the login valid and shows the service's text,
  // split into two lines at its newline. Other answers return 0 and show a menu text, and an
  // unknown number such as 99 gets the same one as no reply.
  for (const Case& c : cases) {
    gLoginAnswer = c.answer;
    // Cleared for each case, so a valid login left by the first one cannot hide a failure in the
    // next.
    gOnlineLoginValid = 0;
    EXPECT_EQ(runPlayerPageLogin(player()), c.result) << c.answer;
    EXPECT_EQ(line(0), c.first != nullptr ? trimmed(c.first) : "Welcome back!") << c.answer;
    EXPECT_EQ(gOnlineLoginValid, c.result) << c.answer;
    if (c.answer == 1) {
      EXPECT_EQ(line(1), "Your rank: 12");
    }
  }
  // The built-in service name lies under .invalid: the real login reaches nobody.
  gPlayerPageLogin = ClientLogin;
  EXPECT_EQ(runPlayerPageLogin(player()), 0);
  EXPECT_EQ(line(0), trimmed("NoContactWithLoginServer"));

  // A later change of name or password shows the not-logged-in text again.
  for (int16_t row : {kRowName, kRowPassword}) {
    // Set again for each row, so that both the name and the password are shown to end the login by
    // themselves.
    gOnlineLoginValid = 1;
    typeOn(row, 'z');
    EXPECT_EQ(gOnlineLoginValid, 0) << row;
    EXPECT_EQ(line(0), getMenuString("OnlineInfoNotLoggedIn")) << row;
  }
  // The last character exists because the loop has just typed one on the password row; with an
  // empty password the index would fall before the array.
  EXPECT_STREQ(gGameSettings.player_password + std::strlen(gGameSettings.player_password) - 1, "z");
}

// Runs the real login from the button to the fake service and back. The name and password travel
// as 10A and 10B; from the reply, 11A becomes the user id and 11I the box text, with %20 turned
// into a space.
TEST_F(GameSetupPages, TheLoginButtonLogsInAtTheServiceAndTheVenuesFollowItsReply) {
  testing_online::FakeOnlineService service;
  // Must come before the button is pressed, since the real login would otherwise go to the usual
  // service name.
  service.becomeTheService();
  service.setScript([](const testing_online::FakeRequest&) {
    return testing_online::FakeOnlineService::ok("11A=71&11B=skier-key&11G=4&11I=Hello%20Skier");
  });
  gPlayerPageLogin = ClientLogin;
  std::strcpy(gGameSettings.player_password, "snow");
  uint8_t enabled[kMaxExtLevels];
  for (int v = 0; v < kMaxExtLevels; ++v) {
    // The flags are global, so each is remembered here and put back after its check. All venues
    // start enabled, so that those found closed were closed by the reply.
    enabled[v] = gVenueTable[v].enabled;
    gVenueTable[v].enabled = 1;
  }
  gGameSetupPlayerHandler.handleEvent(player(), kLoginButton, true, kKeyCodeEnter);
  // Directly after the click, so the endpoints are restored even if a later check ends the test
  // early.
  resetOnlineEndpoints();
  EXPECT_EQ(gOnlineLoginValid, 1);
  EXPECT_EQ(gOnlineUserId, 71);
  EXPECT_EQ(line(0), "Hello Skier");
  for (int v = 0; v < kMaxExtLevels; ++v) {
    EXPECT_EQ(gVenueTable[v].enabled, v == 1 ? 1 : 0) << v;  // "4": the second venue of the first four
    gVenueTable[v].enabled = enabled[v];
  }
  // An ASSERT, because the next line reads the first request and there must be one.
  ASSERT_EQ(service.requestCount(), 1u);
  const testing_online::FakeRequest r = service.requests()[0];
  EXPECT_EQ(r.path, "/cgi-bin/ClientLogin.cgi");
  EXPECT_EQ(r.keys.at("10A"), "Skier");
  EXPECT_EQ(r.keys.at("10B"), "snow");
  EXPECT_EQ(r.keys.at("10F"), "1");  // the page wants the service's message, no records
  EXPECT_EQ(r.keys.at("10C"), "0");
  // The user id and the valid mark are global too and would otherwise outlast this test.
  ClearOnlineLogin();
}

TEST_F(GameSetupPages, InformationTextIsCleanedAndWrapped) {
  std::string text = "Tab\there and a bell\a; ";
  // Seventy letters without a space cannot fit in 54, so the wrapping has to break inside the
  // word.
  text += std::string(70, 'x');
  showInfoText(player(), text.c_str());
  EXPECT_EQ(line(0).find_first_of("\t\a"), std::string::npos);
  for (int16_t n = 0; n < box()->lineCount; ++n) EXPECT_LE(line(n).size(), 54u) << n;
  EXPECT_EQ(box()->firstVisible, 0);
}

// The row offers five colours, 0 to 4, for all models, but model 2 uses 3 and 4 while models 1 and
// 3 use 0 to 2. A choice outside the range is moved to one of its ends: for model 1, stepping on
// from 2 gives 3, which becomes 0, and stepping back from 0 gives 4, which becomes 2.
TEST_F(GameSetupPages, SledColoursStayWithinTheModel) {
  struct Case {
    int32_t model;  // the menu's model number
    int16_t from;
    int16_t chosen;  // the choice a step leaves in the row
    int16_t kept;
  };
  for (const Case& c : {Case{1, 2, 3, 0}, Case{1, 0, 4, 2}, Case{3, 2, 3, 0}, Case{2, 4, 0, 3}, Case{2, 3, 2, 4},
                        Case{2, 3, 1, 4}}) {
    gSledModelNumber = c.model;
    // The first choice brings the row to the starting colour, and the second is the step under
    // test.
    chooseRow(kRowSledColour, c.from);
    chooseRow(kRowSledColour, c.chosen);
    EXPECT_EQ(playerTerminal()->GetOption(kRowSledColour)->selected, c.kept) << c.model << ": " << c.chosen;
    EXPECT_EQ(gSledTuning.sledColour, c.kept);
    // Each model remembers its colour in a setting of its own, so the expected value is read from
    // the one that belongs to the case's model.
    const int32_t stored = c.model == 2 ? gGameSettings.AerloSledTexture
                           : c.model == 3 ? gGameSettings.SledTexture800 : gGameSettings.SledTexture440;
    EXPECT_EQ(stored, c.kept);
  }
  // Another model brings back that model's own colour.
  gGameSettings.SledTexture440 = 1;
  gSledModelNumber = 1;
  // The row still shows a colour of the last case, model 2, until this call loads the one stored
  // for model 1.
  updateSledChoice();
  EXPECT_EQ(playerTerminal()->GetOption(kRowSledColour)->selected, 1);
}

// The page shows, from its first frame, the colour the chosen set-up's model remembers, within that
// model's colours, and the sled tuning carries the same (whatever colour another model left in it).
TEST_F(GameSetupPages, TheColourRowStartsWithinTheChosenModelsColours) {
  struct Case {
    int32_t selection;  // the chosen set-up: 0 the 440, 1 the 600, 2 the 800
    int16_t shown;
  };
  for (const Case& c : {Case{1, 4}, Case{0, 1}, Case{2, 2}}) {
    destroyMenus();
    // The menus' overlay entries stay in the port after their controls are gone: freed for the next build.
    qv_SetCurrentOverlayPort(&gMenuOverlayPort);
    // Sprite entries are handed out from the top of the port downwards: with a capacity of 512 the
    // first is 511 and the next 510. The count has to be read before the ids are reset below.
    for (int32_t n = 0; n < overlaySpritesHandedOut(); ++n) qv_ReleaseOverlay(gMenuOverlayPort.capacity - n - 1);
    // An error left by the releases must not carry over into building the menus.
    qv_ClearError();
    resetOverlaySpriteIds();
    gGameSettings.tuning_selection = c.selection;
    gGameSettings.SledTexture440 = 1;
    gGameSettings.AerloSledTexture = 4;
    gGameSettings.SledTexture800 = 2;
    gSledTuning.sledColour = c.selection == 1 ? 0 : 3;  // outside the model's colours
    createMenus();
    ASSERT_NE(playerTerminal(), nullptr);
    // Presets number the models from 0 and the menu numbers them from 1.
    EXPECT_EQ(gSledModelNumber, gTuningPresets[c.selection].model + 1);
    EXPECT_EQ(playerTerminal()->GetOption(kRowSledColour)->selected, c.shown) << c.selection;
    EXPECT_EQ(gSledTuning.sledColour, c.shown) << c.selection;
  }
}

// The handlers still run during a race, but the rows and settings must end as they began.
// Comparing the rows matters because chooseRow has already moved them, so the handler has to set
// them back.
TEST_F(GameSetupPages, DuringARaceNothingOnThePageChanges) {
  gRaceRunning = 1;
  gGameSettings.player_color = 2;
  gSledModelNumber = 1;
  gSledTuning.sledColour = 1;
  gGameSettings.SledTexture440 = 1;
  // Brings the stored colour 1 into the row, which gives the check at the end a known value.
  updateSledChoice();
  typeText(kRowName, "abc");
  typeText(kRowPassword, "abc");
  EXPECT_STREQ(gGameSettings.player_name, "Skier");
  EXPECT_STREQ(gGameSettings.player_password, "");
  chooseRow(kRowSuit, 5);
  EXPECT_EQ(gGameSettings.player_color, 2);
  EXPECT_EQ(playerTerminal()->GetOption(kRowSuit)->selected, 2);
  chooseRow(kRowSledColour, 2);
  EXPECT_EQ(gSledTuning.sledColour, 1);
  EXPECT_EQ(playerTerminal()->GetOption(kRowSledColour)->selected, 1);
}

// ---- Tuning page ------------------------------------------------------------------------------------------

class TuningPage : public GameSetupPages {
 protected:
  static MenuPage* page() { return tuningPage(); }
  static EditControl* name() { return dynamic_cast<EditControl*>(page()->findControl(kConfigName)); }
  // The list of set-ups is a terminal with a single row, in which each choice is one
  // configuration.
  static ConfigOption* configurations() {
    return dynamic_cast<ConfigTerminal*>(page()->findControl(kConfigRow))->GetOption(0);
  }
  // Runs one update of the tuning tab. Tests call it after a change, because the row, the name and
  // the buttons follow the settings in the update.
  static void frame() { gGameSetupTuningTabHandler.update(page()); }
  static void click(uint16_t key) { gGameSetupTuningHandler.handleEvent(page(), key, true, kKeyCodeEnter); }
  static void chooseConfiguration(int16_t n) {
    configurations()->Select(n);
    click(kConfigRow);
  }
  // The letters are sent to the configuration row and not to the name field, yet they end up in
  // the name.
  static void typeName(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) gGameSetupTuningHandler.handleEvent(page(), kConfigRow, true, static_cast<uint8_t>(*c));
  }
  // Both the choice and the selected row are in place before the click, since the handler reads
  // them from the terminal.
  static void changeRow(int16_t row, int16_t choice) {
    auto* rows = dynamic_cast<ConfigTerminal*>(page()->findControl(kTuningRows));
    rows->GetOption(row)->Select(choice);
    rows->selectedRow = row;
    click(kTuningRows);
  }
};

// The edit alone does not make saving possible, because the name is still that of a default. The
// clicks on both buttons must then do nothing, which leaves the three presets.
TEST_F(TuningPage, DefaultsAreNeitherSavedOverNorDeleted) {
  gGameSettings.tuning_selection = 1;
  frame();
  EXPECT_EQ(configurations()->choiceCount, 3);
  EXPECT_STREQ(name()->Text(), gTuningPresets[1].name);
  EXPECT_EQ(gSledTuning.getModel(), gTuningPresets[1].model);
  changeRow(1, 2);
  frame();
  EXPECT_EQ(gTuningConfigEdited, 1);
  EXPECT_FALSE(tuningSaveUsable());
  EXPECT_FALSE(tuningDeleteUsable());
  click(kSaveButton);
  click(kDeleteButton);
  EXPECT_EQ(gTuningPresetCount, 3);
}

// Follows one set-up through its life: edit a default, rename it, save it as the fourth preset at
// index 3, then delete it and fall back to index 2.
TEST_F(TuningPage, AnEditSavesUnderANewNameAndDeleteSelectsThePrevious) {
  gGameSettings.tuning_selection = 2;
  frame();
  changeRow(2, 1);
  name()->ClearText();
  typeName("My Setup");
  frame();
  EXPECT_TRUE(tuningSaveUsable());
  // State 0 is a usable button and 1 one that is not. Delete stays unusable here because the
  // selection is still a default until the save.
  EXPECT_EQ(dynamic_cast<OverlayButton*>(page()->findControl(kSaveButton))->state, 0);
  EXPECT_EQ(dynamic_cast<OverlayButton*>(page()->findControl(kDeleteButton))->state, 1);
  click(kSaveButton);
  ASSERT_EQ(gTuningPresetCount, 4);
  EXPECT_STREQ(gTuningPresets[3].name, "My Setup");
  EXPECT_EQ(gTuningPresets[3].studs, 1);
  EXPECT_EQ(configurations()->choiceCount, 4);
  EXPECT_EQ(configurations()->selected, 3);
  EXPECT_EQ(gGameSettings.tuning_selection, 3);
  frame();
  EXPECT_TRUE(tuningDeleteUsable());
  // The set-up has just been saved, so there is no edit left to save.
  EXPECT_FALSE(tuningSaveUsable());
  click(kDeleteButton);
  EXPECT_EQ(gTuningPresetCount, 3);
  EXPECT_EQ(configurations()->choiceCount, 3);
  EXPECT_EQ(configurations()->selected, 2);
  EXPECT_EQ(gGameSettings.tuning_selection, 2);
  EXPECT_STREQ(name()->Text(), gTuningPresets[2].name);
}

// With three presets a stored selection of 7 falls back to the last index, 2. Later frames must
// not load the preset again, or they would overwrite the player's edit.
TEST_F(TuningPage, ASelectionPastTheEndFollowsTheCountAndKeepsEdits) {
  gGameSettings.tuning_selection = 7;
  frame();
  EXPECT_EQ(gGameSettings.tuning_selection, 2);
  EXPECT_EQ(configurations()->selected, 2);
  changeRow(3, 2);
  frame();
  EXPECT_EQ(gSledTuning.getFrontCouple(), 2) << "the change stays";
  // A configuration stored elsewhere shows on the row at once.
  storeTuningPreset("From elsewhere", 0, 0, 0, 0, 0, 0);
  frame();
  EXPECT_EQ(configurations()->choiceCount, 4);
}

TEST_F(TuningPage, RatingBarsUncoverTheirShare) {
  struct Case {
    float rating;
    int32_t cover;
  };
  // The cover hides the part of a 116-pixel bar that is not reached: a rating of 0.5 leaves 116 *
  // 0.5 = 58 covered, and a full rating leaves nothing.
  for (const Case& c : {Case{1.0f, 0}, Case{0.0f, 116}, Case{0.5f, 58}}) EXPECT_EQ(ratingCoverLength(c.rating), c.cover);
  frame();
  const float top = gSledTuning.getTopSpeed();
  auto* cover = dynamic_cast<Image*>(page()->findControl(kBarCover0));
  const int32_t d = ratingCoverLength(top);
  EXPECT_EQ(cover->width, d);
  // The right edge, x plus width, does not depend on the rating: on a 640-pixel screen it is 320 -
  // 220 + 110 = 210, and a lower rating moves the left edge further left.
  EXPECT_EQ(cover->x, gScreen.width / 2 - 220 - d + 110);
  // Only the chosen model's picture shows.
  for (int i = 0; i < 3; ++i) {
    // The three pictures have consecutive control numbers in the order of the models, so the model
    // number serves as the offset.
    EXPECT_EQ(page()->findControl(static_cast<uint16_t>(kModelPicture0 + i))->visible != 0, i == gSledTuning.getModel()) << i;
  }
}

}  // namespace
}  // namespace front_end_test
