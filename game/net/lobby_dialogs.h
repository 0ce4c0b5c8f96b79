// The lobby's two modal dialogs: the join-failure message (an OK dialog, kind 4), which every path that
// loses or cannot reach a session ends in, and the leave-race question (a yes/no dialog, kind 3) asked
// before a player leaves a network, championship or plain race.
#pragma once

#include <cstdint>

class AbstractDialog;

// Join-failure reasons.
enum JoinFailureReason : int16_t {
  kFailureLostContact = 1,
  kFailureHostAbandon = 2,
  kFailureServerFull = 3,
  kFailureNoContact = 4,
  kFailureGameLoading = 5,
  kFailureVenueMissing = 6,
  kFailureAbandoned = 8,
  kFailureWrongPassword = 9,
  kFailureNotInList = 10,
  kFailureRankTooLow = 12,
  kFailureRankTooHigh = 13,
};

// The reason the join-failure dialog shows now (0 before the first), for the session's logs.
extern int16_t gJoinFailureReason;

// Stops a running race, leaves only the dialog running (screen 38, session state 0) and opens the
// join-failure dialog with the reason's texts; its OK runs CloseCurrentDialog unless the caller gives
// it another first handler. A dialog that was open is replaced.
void ShowJoinFailure(int16_t reason);
// Deletes the open dialog, if any, then returns to the join page.
void CloseCurrentDialog(AbstractDialog* dialog);
// The leave-race question's titles in its top bar (front-end pictures): the host's ("close the
// session"), a championship race's and every other leave's ("leave the game").
inline constexpr int16_t kLeaveTitleHostPicture = 11;
inline constexpr int16_t kLeaveTitleChampionshipPicture = 12;
inline constexpr int16_t kLeaveTitlePicture = 13;

// Opens the leave-race question with the host's, the championship's or the plain race's texts and
// title; the caller sets its first handler (the answer yes).
void ShowLeaveRaceDialog();
// The leave-race question's frame: yes fires the first handler and deletes the dialog if that left it
// open; no deletes it. A dedicated host without the race view answers at once: yes when its window
// asked to abort the race or to end hosting, else no.
void LeaveRaceDialogFrame();
