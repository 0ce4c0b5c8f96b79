// The join page in a real run of the program: the main menu's join entry opens the Internet list, the
// list query goes to a master server on loopback, and the host it names is listed in the page's line
// format; the presented frame is kept as screenshots/join_page.png beside the sample root.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game/frontend/main_menu.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/text_controls.h"
#include "game/net/join_page.h"
#include "game/net/lan_discovery.h"
#include "game/net/master_server.h"
#include "game/net/session_socket.h"
#include "game/settings/startup_flags.h"
#include "tests/game/net/session_harness.h"
#include "tests/game/support/fake_master_server.h"
#include "tests/game/support/menu_harness.h"

namespace {

using menu_testing::MenuProgram;
using menu_testing::MenuScript;

class JoinPageProgram : public MenuProgram {
 protected:
  void TearDown() override {
    gSessionBindAddress = platform::kUdpAnyAddress;
    gSessionPort = kSessionPort;
    gMasterClientBindAddress = platform::kUdpAnyAddress;
    gLanBroadcastAddress = platform::kUdpBroadcastAddress;
    MenuProgram::TearDown();
  }

  // The master names one host; the game root's endpoints aim at it, and the session and the master
  // client bind on loopback.
  void serveOneHost(FakeMasterServer& master) {
    FakeMasterEntry host;
    host.ip = kLoopback + 1;
    host.port = 40000;
    host.name = "Snow Host";
    host.players = 2;
    host.maxPlayers = 6;
    host.venue = "Bear Junction";
    master.addListEntry(host);
    {
      std::ofstream endpoints("endpoints.cfg");
      endpoints << "master_host 127.0.0.1\nmaster_port " << master.endpoint().port << "\n";
    }
    gSessionBindAddress = kLoopback;
    gSessionPort = freeLoopbackPort();
    gMasterClientBindAddress = kLoopback;
  }

  // The main menu's join entry, then the wait for the list's line.
  static void openTheListAndWaitForItsLine(MenuScript& s) {
    s.wait(3).then([] { enterJoinGame(); }, 2).check([] {
      EXPECT_EQ(gGameScreen, 18);
      EXPECT_EQ(joinSubPage, 2);
    });
    s.waitFor("the Internet list's line of the host that the master names",
              [] { return gInternetServerList != nullptr && gInternetServerList->lineCount == 1; });
  }
};

TEST_F(JoinPageProgram, TheInternetListShowsTheHostTheMasterNames) {
  FakeMasterServer master(kLoopback);
  ASSERT_TRUE(master.ok());
  serveOneHost(master);
  MenuScript s;
  openTheListAndWaitForItsLine(s);
  s.wait(2).check([] {
    ASSERT_NE(gInternetServerList->GetLine(0), nullptr);
    const std::string line = gInternetServerList->GetLine(0)->text();
    EXPECT_EQ(line.substr(0, 17), "Snow Host        ") << line;
    EXPECT_NE(line.find("2/6"), std::string::npos) << line;
    EXPECT_EQ(gInternetServerList->selected, 0);
    ASSERT_NE(gJoinStatusLine->GetLine(0), nullptr);
    EXPECT_EQ(std::string(gJoinStatusLine->GetLine(0)->text()), "    2 players on 1 servers");
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "join_page"));
  });
  EXPECT_EQ(runMenus(s), 0);
  EXPECT_FALSE(master.receivedOfType(kMasterListQuery).empty()) << "the master got no list query";
}

// The master client's own port taken on this machine (another copy of the game, a dedicated host, a
// neighbouring test): the list query still goes out, from a port the system picks, and the list fills.
TEST_F(JoinPageProgram, TheInternetListIsAskedForWhenTheMasterClientsPortIsTaken) {
  FakeMasterServer master(kLoopback);
  ASSERT_TRUE(master.ok());
  serveOneHost(master);
  platform::UdpSocket taken;
  ASSERT_TRUE(platform::udpCreate(&taken));
  // Held here for the whole case: another program (a neighbouring test's join page) may hold it now and
  // let it go at any moment, so wait until this one has it.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool held = platform::udpBind(&taken, platform::UdpEndpoint{kLoopback, kMasterClientPort});
  while (!held && std::chrono::steady_clock::now() < guard) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    held = platform::udpBind(&taken, platform::UdpEndpoint{kLoopback, kMasterClientPort});
  }
  ASSERT_TRUE(held) << "waited 120 s in vain to hold the master client's port " << kMasterClientPort;
  MenuScript s;
  openTheListAndWaitForItsLine(s);
  EXPECT_EQ(runMenus(s), 0);
  platform::udpClose(&taken);
  const std::vector<FakeMasterDatagram> queries = master.receivedOfType(kMasterListQuery);
  ASSERT_EQ(queries.size(), 1u) << "the master got no list query";
  EXPECT_NE(queries[0].from.port, kMasterClientPort);
}

// The two list captions show which list is open: its caption on a lit (gold) plate, which takes no
// click, and the other's on a blue button plate; a click on the other caption opens that list and the
// marks change places. Both lists are kept as pictures.
TEST_F(JoinPageProgram, TheOpenListsCaptionIsLit) {
  gSessionBindAddress = kLoopback;
  gSessionPort = freeLoopbackPort();
  gMasterClientBindAddress = kLoopback;
  gLanBroadcastAddress = kLoopback;
  std::ofstream("endpoints.cfg") << "master_host 127.0.0.1\nmaster_port 9\nlan_broadcast_address 127.0.0.1\n";
  // The page's tabs: control 0 switches to the other list, control 1 is the caption of the open one.
  struct Plate {
    int r, g, b;
  };
  // The plate's colour inside the caption's box, where no glyph is (the corner cells).
  auto plate = [](const AbstractControl* c) {
    const menu_testing::Frame frame = menu_testing::presentedFrame();
    const auto p = frame.at(c->x + 2, c->y + 2);
    return Plate{p.r, p.g, p.b};
  };
  auto lit = [](const Plate& p) { return p.r > 150 && p.g > 100 && p.b < 80; };
  auto button = [](const Plate& p) { return p.b > 140 && p.r < 80; };
  auto expectMarks = [plate, lit, button](AbstractControl* const* controls, const char* list) {
    const Plate open = plate(controls[1]), other = plate(controls[0]);
    EXPECT_TRUE(lit(open)) << list << ": " << open.r << "," << open.g << "," << open.b;
    EXPECT_TRUE(button(other)) << list << ": " << other.r << "," << other.g << "," << other.b;
    EXPECT_FALSE(lit(other)) << list;
  };
  MenuScript s;
  s.wait(3).then([] { enterJoinGame(); }, 3).check([expectMarks] {
    ASSERT_EQ(joinSubPage, 2);
    expectMarks(gInternetPageControls, "Internet");
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "join_page_internet_open"));
  });
  // Over the open list's caption: no hover frame, and a click there changes nothing.
  s.moveOver(gInternetPageControls[1]).check([] { EXPECT_EQ(gInternetPageControls[1]->highlight, 0); });
  s.click().wait(1).check([] { EXPECT_EQ(joinSubPage, 2); });
  s.moveOver(gInternetPageControls[0]).click().wait(2).check([expectMarks] {
    ASSERT_EQ(joinSubPage, 1);
    expectMarks(gLanPageControls, "LAN");
    EXPECT_TRUE(menu_testing::keepFrame(menu_testing::presentedFrame(), "join_page_lan_open"));
  });
  EXPECT_EQ(runMenus(s), 0);
}

}  // namespace
