/*
 * Runs the join and hosting actions, putting an online login in front of the Internet ones. When
 * the login fails, the action installs two answers in the dialog and returns without opening a
 * session; an answer later stores the typed fields and runs the same action from its start. The
 * actions therefore have to be repeatable, and gSkipLogin is what tells a repeated run to go on
 * without login. Join paths end in JoinServerRecord, hosting ends in the registering screen.
 */
#include "game/net/lobby_login.h"

#include "game/frontend/dialogs.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/net/join_page.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_menu_state.h"
#include "game/net/lobby_screens.h"
#include "game/net/online_login.h"
#include "game/net/online_login_requests.h"
#include "game/net/master_server.h"
#include "game/net/session_open.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"

uint8_t gSkipLogin = 0;
uint8_t gJoinWithPassword = 0;

namespace {

constexpr int16_t kJoiningScreen = 31;
constexpr int16_t kRegisteringScreen = 33;

// The texts the login dialog shows for a login result (null-terminated).
const char* const* loginTexts(int32_t result) {
  static const char* const unknownUser[] = {"UnknownUser", "PleaseRegister", "PleaseRegisterDummy", nullptr};
  static const char* const wrongPassword[] = {"Passwordincorrect", "TryAgain", "ToGetPassword", "ToGetPasswordDummy",
                                              nullptr};
  static const char* const missing[] = {"UserOrPwdMissing", nullptr};
  static const char* const database[] = {"DatabaseError", nullptr};
  static const char* const moreData[] = {"MoreDataRequired", "LoginAtWWWHexvale", nullptr};
  static const char* const noContact[] = {"NoContactWithLoginServer", "PressOKToTryAgain", nullptr};
  // Results without a case of their own, including a failed connection, get the no-contact texts.
  switch (result) {
    case 11: return unknownUser;
    case 12: return wrongPassword;
    case 13: return missing;
    case 14: return database;
    case -7: return moreData;
    default: return noContact;
  }
}

// Logged out: no user id, no key, not valid.
void skipLogin() {
  // The key is emptied as well as the id, so a later join request carries nothing from an earlier
  // login.
  gOnlineUserId = 0;
  gOnlineUserKey[0] = '\0';
  gOnlineLoginValid = 0;
}

// The dialog's name and password into the configuration.
void takeDialogFields(AbstractDialog* dialog) {
  auto* login = dynamic_cast<PasswordDialog*>(dialog);
  // A dialog of another type, or null, leaves the configuration untouched.
  if (login == nullptr) return;
  if (login->userName != nullptr) {
    copyCut(gGameSettings.player_name, sizeof gGameSettings.player_name, login->userName->Text());
  }
  if (login->password != nullptr) {
    copyCut(gGameSettings.player_password, sizeof gGameSettings.player_password, login->password->Text());
  }
}

// The one form of the six answers: the fields taken, the action run again (without login for the
// second answers); once the action reached its next screen the dialog goes.
void answerLogin(AbstractDialog* dialog, NetworkAction action, bool skip, int16_t nextScreen) {
  // The fields must be stored before the action runs, because the login reads name and password
  // from gGameSettings and not from the dialog.
  takeDialogFields(dialog);
  LobbyTraceHook(gGameSettings.player_name, 0);
  // The flag is set only around this one run, so the next join or hosting attempt asks for a login
  // again.
  if (skip) gSkipLogin = 1;
  action();
  if (skip) gSkipLogin = 0;
  // The screen number shows whether the action got through. After another failed login it is
  // unchanged, and the dialog stays open with its new texts for a further try.
  if (gGameScreen == nextScreen && gCurrentDialog != nullptr) {
    takeDialogFields(gCurrentDialog);
    closeCurrentDialog();
  }
}

void installLoginAnswers(DialogHandler ok, DialogHandler skip) {
  if (gCurrentDialog == nullptr) return;
  // The answers are set again after each failed login, so a dialog that stayed open always repeats
  // the action that failed last.
  gCurrentDialog->setFirstHandler(ok);
  gCurrentDialog->setSecondHandler(skip);
}

}  // namespace

void LobbyTraceHook(const char*, int32_t) {}

int32_t ShowLoginResult() {
  // The login is given the addresses of the global user id and key, which BuildJoinRequest later
  // sends to the host.
  const int32_t result = ClientLogin(gGameSettings.player_name, gGameSettings.player_password, 1, 0, &gOnlineUserId,
                                     gOnlineUserKey);
  if (result == 1) return 1;
  // A retry finds its dialog still open and only replaces the texts, so what the player typed
  // stays in the entry fields.
  if (gCurrentDialog == nullptr) {
    // The position is taken from the screen's centre: at 800 by 600 the dialog is placed at 200,
    // 188 and the text list at height 292.
    auto* dialog = new PasswordDialog(kDialogLogin, static_cast<int16_t>(gScreen.width / 2 - 200),
                                      static_cast<int16_t>(gScreen.height / 2 - 112), 7, 9, 18, 19, gLoginNameEntry,
                                      gLoginPasswordEntry, gDialogOkButton, gDialogCancelButton, nullptr,
                                      gDialogTextList);
    if (gDialogTextList != nullptr) gDialogTextList->Move(-1, static_cast<int16_t>(gScreen.height / 2 - 8));
    dialog->setThirdHandler(CancelLoginDialog);
    if (gLoginNameEntry != nullptr) gLoginNameEntry->SetText(gGameSettings.player_name);
    if (gLoginPasswordEntry != nullptr) gLoginPasswordEntry->SetText(gGameSettings.player_password);
    gCurrentDialog = dialog;
  }
  if (gDialogTextList != nullptr) {
    // Clearing first keeps the texts of an earlier failure from piling up. Result 12, for example,
    // then adds four lines, and the null entry ends the loop.
    gDialogTextList->Clear();
    for (const char* const* key = loginTexts(result); *key != nullptr; ++key) {
      gDialogTextList->AddString(getMenuString(*key));
    }
  }
  return 0;
}

void JoinSelectedServerWithLogin() {
  LobbyTraceHook(gGameSettings.player_name, 0);
  if (gSkipLogin) {
    skipLogin();
  } else if (ShowLoginResult() == 0) {
    // The join ends here for now; the chosen answer calls this function again.
    installLoginAnswers(LoginDialogJoinOk, LoginDialogJoinSkip);
    return;
  }
  if (!OpenGameSession()) return;
  gLobbyRefresh = 1;
  JoinListedServer(chosenServerIndex);
}

void JoinListedServer(int32_t row) {
  // The row is looked up before the session is opened, so a row that no longer exists opens
  // nothing.
  const ServerListNode* node = gMasterServer.serverList.getNode(row);
  if (node == nullptr || !OpenGameSession()) return;
  // The Internet list's node is copied into the record type of the LAN list, so that both kinds of
  // join share the path through JoinDirectServer.
  LanServerNode record;
  copyCut(record.hostName, sizeof record.hostName, node->name);
  record.ip = node->address;
  record.port = node->port;
  record.sessionId = 0;
  record.needsPassword = node->passwordRequired;
  JoinDirectServer(record);
}

void JoinLanServer() {
  LobbyTraceHook(gGameSettings.player_name, 0);
  if (OpenGameSession()) JoinDirectServer(chosenLanServer);
}

void JoinDirectServer(const LanServerNode& server) {
  // This must be set before JoinServerRecord, which enters the joining screen, where the flag
  // selects the form of the join request.
  gJoinWithPassword = server.needsPassword;
  JoinServerRecord(server);
}

void JoinServerRecord(const LanServerNode& server) {
  // The host flag is cleared only when the session took the record; after a refusal it keeps its
  // value.
  if (JoinServerSession(server)) gIsSessionHost = 0;
  EnterJoiningScreen();
}

void StartHostingWithLogin() {
  LobbyTraceHook(gGameSettings.player_name, 0);
  gIsSessionHost = 1;
  // Host type 1 is a LAN game and goes straight to opening the session.
  if (gGameSettings.host_type != 1) {
    if (gSkipLogin || gDedicatedHost) {
      skipLogin();
      gOnlineLoginRecord.title[0] = '\0';
    }
    if (!gSkipLogin && ShowLoginResult() == 0) {
      installLoginAnswers(LoginDialogHostOk, LoginDialogHostSkip);
      return;
    }
  }
  // The host session is started only if opening succeeded, and the registering screen is entered
  // only if both did. Otherwise the screen does not change, and answerLogin keeps its dialog open.
  if (OpenGameSession() && StartHostSession(gGameSettings.host_name, gGameSettings.player_name)) {
    EnterHostRegisteringScreen();
  }
}

void LoginDialogHostOk(AbstractDialog* d) { answerLogin(d, StartHostingWithLogin, false, kRegisteringScreen); }
void LoginDialogJoinOk(AbstractDialog* d) { answerLogin(d, JoinSelectedServerWithLogin, false, kJoiningScreen); }
void LoginDialogLanJoinOk(AbstractDialog* d) { answerLogin(d, JoinLanServer, false, kJoiningScreen); }
void LoginDialogHostSkip(AbstractDialog* d) { answerLogin(d, StartHostingWithLogin, true, kRegisteringScreen); }
void LoginDialogJoinSkip(AbstractDialog* d) { answerLogin(d, JoinSelectedServerWithLogin, true, kJoiningScreen); }
void LoginDialogLanJoinSkip(AbstractDialog* d) { answerLogin(d, JoinLanServer, true, kJoiningScreen); }

void CancelLoginDialog(AbstractDialog*) {
  // Returns to the screen last stored by SaveMenuState; the login fields are not taken over.
  RestoreMenuState();
  closeCurrentDialog();
}

void resetLobbyLogin() {
  gSkipLogin = 0;
  gJoinWithPassword = 0;
}
