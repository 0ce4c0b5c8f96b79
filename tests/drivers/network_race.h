// The session driver's network race through the real program (see network_race.cpp).
#pragma once

#include <string>

struct NetworkRaceOptions {
  bool host = false;
  int clients = 1;          // the host starts once this many clients are in
  int laps = 1;
  int speed = 2;            // the network_speed setting (0 modem ... 2 LAN)
  double seconds = 55.0;    // the driver's end at the latest (clock seconds)
  double startDelay = 0.0;  // a client sets the race up this long after the host's set-up arrived
  double linger = 3.0;      // seconds the program stays after the race's end
  int timeLimit = 0;        // above 0: a stunt contest of this many seconds instead of the lap race
  // An Internet race: each program logs in at a fake online service of its own, the host counts as
  // registered at the master server, the client counts its server as one of the Internet list. Both
  // print the service's requests and their scoreboard lines at the end.
  bool internet = false;
  std::string address;      // a client joins this host directly instead of finding it by the LAN query
};

// Runs the program with the race; the exit code (0 done, 2 no race, 3 no race end in time).
int runNetworkRace(const NetworkRaceOptions& options);
