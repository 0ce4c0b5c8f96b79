// The session driver's network race through the real program (see network_race.cpp).
#pragma once

#include <string>

#include "tests/game/support/fake_online_service.h"

struct NetworkRaceOptions {
  bool host = false;
  int clients = 1;          // the host starts once this many clients are in
  int laps = 1;
  int speed = 2;            // the network_speed setting (0 modem ... 2 LAN)
  double seconds = 55.0;    // the driver's end at the latest (clock seconds)
  double startDelay = 0.0;  // a client sets the race up this long after the host's set-up arrived
  double linger = 3.0;      // seconds the program stays after the race's end
  std::string endOn;        // when set: the program stays after the race until this file exists instead
  int timeLimit = 0;        // above 0: a stunt contest of this many seconds instead of the lap race
  // An Internet race: each program logs in at a fake online service of its own, the host counts as
  // registered at the master server, the client counts its server as one of the Internet list. Both
  // print the service's requests and their scoreboard lines at the end.
  bool internet = false;
  std::string address;      // a client joins this host directly instead of finding it by the LAN query
  std::string master;       // a client joins the first host that the Internet list of this master names
  // A client's even passes: while the race runs the program's clock is stepped by exactly 1/30 s a pass
  // (the clock service's manual clock) and kept on the real clock: a pass waits while the stepped clock
  // is ahead (the program's own waits move it at once), late passes follow each other without a wait.
  // The test autopilot keeps its line only with even passes.
  bool evenPasses = false;
  // A client: after the race and its results, it leaves the session through the chat room's leave
  // question (the driver ends on the join page).
  bool leave = false;
  std::string screenshot;   // a client keeps the chat room's frame with the results there (a BMP file)
  // A client with even passes, held back: once its racer finished, its stepped clock runs at an eighth
  // of the real one until it has fallen this many seconds further behind, so that its race ends at
  // least that much later than the host's (a slow client).
  double holdBack = 0.0;
  // Chat in the race, each key held until the race's chat line shows what it did: a client opens the
  // chat line with the talk key (Enter), types "hi" and sends it with Enter; the host sends its first
  // prepared message with F1. Both print every message line the race shows, and their racers set off
  // only once both lines have shown (a race that ended first would leave the chat unsent).
  bool chat = false;
  // The host: from its set-off its racer rides at full throttle at Bear Junction's west rock until its
  // rider leaves the seat, holds the throttle through the put-back pause, restarts with R as soon as
  // the rider may ride, holds the throttle through the restart's pause, and rides on with the autopilot
  // once the rider may ride again.
  bool crash = false;
  // Two sleds put back on one gate at once: each program's racer rides with the autopilot past the
  // second gate, lets go of the keys and, standing, holds R at the first race clock of a whole ten
  // seconds (from 20 s) at which it stands there, so that programs whose racers stand by then press it
  // at once; then it holds the throttle through the put-back's pause and 4 s on, lets go for 3 s, and
  // rides on with the autopilot. Each pass from the press prints where its own sled and the other
  // program's sled are. 2: from the put-back both ride at full throttle at the west rock instead, the
  // keys held until 3 s after the rider left the seat (6 s at most), and are let go then.
  int putBackTogether = 0;
  // Once the race clock runs and the file `stopOn` exists, the program ends as a player or the system
  // ends it (`stopBy`): "term" or "int" (SIGTERM or SIGINT to itself), "close" (the window's close
  // button), "leave" (Escape, the in-race menu's LEAVE RACE, yes; the driver ends after the race's
  // end), or "freeze" (SIGSTOP to itself: a host that goes silent; the test ends it). A network race's
  // in-race menu has no QUIT: the quit page is reached from the main menu only, outside any session.
  std::string stopOn;
  std::string stopBy;
  // A client shown its host's closing notice or the lost-contact message: how it answers the box
  // ("enter", "escape" or "click" on OK); empty: the driver ends as soon as the box shows.
  std::string answer;
};

// Runs the program with the race; the exit code (0 done or stopped as asked, 2 no race, 3 no race end in
// time, 4 a leaving client did not reach the join page in time, 5 the host closed the session, 6 the
// client lost contact with its host).
int runNetworkRace(const NetworkRaceOptions& options);

// The fake online service's answers for a race: every player logged in with every venue enabled, every
// racer validated, the race's session opened, a rank text for each of the first three racers.
testing_online::FakeAnswer answerRaceOnlineRequest(const testing_online::FakeRequest& r);
