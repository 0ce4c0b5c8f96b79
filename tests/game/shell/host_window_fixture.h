// Test fixture for the dedicated host's window: a scratch game root with configuration "race1", the
// sample text table, three venues in the level table (Bear Junction, Cedar Pass, Lumber Run; two of
// them available), the window's hooks as the game fills them, and the console's log kept headless.
#pragma once

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "game/world/host_window_link.h"
#include "game/world/level_catalogue.h"
#include "game/world/data_archives.h"
#include "tests/game/support/config_fixture.h"

namespace host_window_test {

class HostWindowTest : public testing_support::ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    gConfigName = "race1";
    gDedicatedHost = 1;
    resetLevelCatalogue();
    const char* names[] = {"Bear Junction", "Cedar Pass", "Lumber Run"};
    for (int i = 0; i < 3; ++i) std::strcpy(gLevelNames[i], names[i]);
    gVenueTable[2] = VenueEntry{1, 0, "Bear Junction"};
    gVenueTable[7] = VenueEntry{1, 0, "Lumber Run"};
    installHostWindowHooks();
    resetHostRequests();
    clearHostControls();
    qvu_RemoveTrayIcon(nullptr);
    gSessionRaceParams = RaceParams{};
  }
  void TearDown() override {
    clearHostControls();
    resetHostRequests();
    resetLevelCatalogue();
    gConfigName.clear();
    gDedicatedHost = 0;
    ConfigTest::TearDown();
  }

  void writeNamed(const std::string& name, const std::string& text) const {
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
  }
  std::string readNamed(const std::string& name) const {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool exists(const std::string& name) const { return std::ifstream(folder + "/" + name).good(); }
};

}  // namespace host_window_test
