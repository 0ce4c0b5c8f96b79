// Starting a join or hosting from the join and host pages: the three actions that the pending-action
// screen runs once, the online login in front of an Internet join or Internet hosting with its dialog
// (OK retries, the second answer goes on without login, cancel returns to the page), and the join
// routines that hand a server record to the session and enter the joining screen.
#pragma once

#include <cstdint>

class AbstractDialog;
struct LanServerNode;

// Set by the dialog's second answers while they run their action again: the action skips the login.
extern uint8_t gSkipLogin;
// The server asks for a password: the joining screen sends the join request with the password.
extern uint8_t gJoinWithPassword;

// Logs the player in with the configured name and password. 1 on success; otherwise opens the login
// dialog (or keeps the open one), puts the failure's texts in it and returns 0.
int32_t ShowLoginResult();

// The pending actions.
void JoinSelectedServerWithLogin();
void JoinLanServer();
void StartHostingWithLogin();

// Joins the Internet list's entry `row` (nothing when it does not exist or the session cannot open).
void JoinListedServer(int32_t row);
// Joins a server record, taking its password flag for the join request.
void JoinDirectServer(const LanServerNode& server);
// Hands the record to the session (this program is then no host) and enters the joining screen,
// whether the session took it or not.
void JoinServerRecord(const LanServerNode& server);

// The login dialog's answers: OK (first), go on without login (second), for hosting, an Internet join
// and a LAN join (the LAN pair is never installed: a LAN join has no login); cancel (third).
void LoginDialogHostOk(AbstractDialog* dialog);
void LoginDialogJoinOk(AbstractDialog* dialog);
void LoginDialogLanJoinOk(AbstractDialog* dialog);
void LoginDialogHostSkip(AbstractDialog* dialog);
void LoginDialogJoinSkip(AbstractDialog* dialog);
void LoginDialogLanJoinSkip(AbstractDialog* dialog);
void CancelLoginDialog(AbstractDialog* dialog);

// An empty trace point: each action and the session's hosting call it with the player name and 0.
void LobbyTraceHook(const char* text, int32_t value);

// The values above back to program start.
void resetLobbyLogin();
