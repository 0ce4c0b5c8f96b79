// The lobby end to end: two real programs on a LAN of network namespaces, walked by key scripts. The
// host starts with "/host", logs in at the fake online service beside it, registers at the fake master
// server beside it and waits in its chat room. The client opens the Internet list from the main menu,
// clicks Join until the list names the host, logs in at its own fake service, joins and reaches the
// chat room; Escape and yes take it back to the join page through the leaving screen, where it keeps a
// screenshot of the list and quits. Then the host leaves the same way through the closing screen and
// quits. Skipped where namespaces cannot be made.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/net/master_server.h"
#include "platform/udp.h"
#include "tests/game/net/netns_harness.h"
#include "tests/game/support/fake_master_server.h"
#include "tests/game/support/fake_online_service.h"
#include "tests/game/support/render_fixture.h"
#include "tests/support/gl_frame.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using testing_online::FakeAnswer;
using testing_online::FakeOnlineService;
using testing_online::FakeRequest;

// The sample's screen is 1024 x 768: the menu positions the scripts click.
constexpr const char* kMainMenuJoinEntry = "512 222";
constexpr const char* kJoinButton = "717 132";
constexpr const char* kDialogYes = "419 471";
constexpr const char* kScreenshotKey = "70";  // Scroll Lock

fs::path programPath() { return fs::path(testing_support::sampleRoot()).parent_path() / "racing"; }

uint32_t ipOf(const std::string& dotted) {
  uint32_t ip = 0;
  platform::udpParseAddress(dotted.c_str(), &ip);
  return ip;
}

FakeAnswer answer(const FakeRequest& r) {
  if (r.path == "/cgi-bin/ClientLogin.cgi") return FakeOnlineService::ok("11A=77&11B=rider-key&11G=FFFFFFFFFFFFF");
  return FakeOnlineService::line("NOT OK: 001");
}

// A game root of its own: the sample data, the endpoints of the fakes and the key script.
std::string makeRoot(const std::string& base, const std::string& name, const std::string& master, uint16_t masterPort,
                     uint16_t servicePort, const std::string& script) {
  const std::string root = base + "/" + name;
  fs::create_directories(root);
  copySampleData(root);
  std::ofstream endpoints(root + "/endpoints.cfg");
  endpoints << "master_host " << master << "\nmaster_port " << masterPort << "\n";
  for (const char* service : {"service", "translation"}) {
    endpoints << service << "_host 127.0.0.1\n" << service << "_port " << servicePort << "\n";
  }
  endpoints << "advert_list_host 127.0.0.1\nadvert_pictures_host 127.0.0.1\n";
  std::ofstream(root + "/keys.txt") << script;
  return root;
}

std::string programCommand(const std::string& root, const std::string& options) {
  // The program keeps the system's GL driver loaded to its end, so its driver's allocations are not
  // the program's leaks; every other ASan error still ends the run with a failure.
  return "env -C " + root +
         " RACING_KEY_SCRIPT=keys.txt SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null "
         "LP_NUM_THREADS=2 ASAN_OPTIONS=detect_leaks=0 timeout -s KILL 120 " +
         programPath().string() + " " + options;
}

bool holds(const std::string& out, const std::string& piece) { return out.find(piece) != std::string::npos; }

// The newest "ScreenShot<n>.bmp" of a root (24 bits, rows bottom-up) as a PNG; false when there is none.
// `selectedLine` tells whether the list's first line shows the selection's blue band.
bool keepNewestScreenshot(const std::string& root, const std::string& png, bool* selectedLine) {
  std::string newest;
  for (int n = 0; fs::exists(root + "/ScreenShot" + std::to_string(n) + ".bmp"); ++n) {
    newest = root + "/ScreenShot" + std::to_string(n) + ".bmp";
  }
  if (newest.empty()) return false;
  std::ifstream in(newest, std::ios::binary);
  const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bmp.size() < 54) return false;
  auto read32 = [&bmp](size_t at) {
    return static_cast<int>(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | static_cast<uint32_t>(bmp[at + 3]) << 24);
  };
  const int width = read32(18), height = read32(22), offset = read32(10);
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  if (width <= 0 || height <= 0 || bmp.size() < offset + stride * height) return false;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &bmp[offset + stride * (height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      uint8_t* out = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      out[0] = row[x * 3 + 2];
      out[1] = row[x * 3 + 1];
      out[2] = row[x * 3];
      out[3] = 255;
    }
  }
  // The first line of the Internet list is drawn at y 228 to 240, from x 218 across 570 pixels.
  int blue = 0;
  for (int x = 218; x < 788 && width == 1024 && height == 768; ++x) {
    const uint8_t* p = &rgba[(static_cast<size_t>(232) * width + x) * 4];
    blue += (p[2] > 180 && p[0] < 80 && p[1] < 80) ? 1 : 0;
  }
  *selectedLine = blue > 200;
  return test_support::writeRgbaPng(png, rgba, width, height);
}

TEST(NamespaceLobby, AClientJoinsTheListedHostAndBothLeaveThroughTheLobby) {
  if (!fs::exists(programPath())) GTEST_SKIP() << "the program is not built: " << programPath();
  NetnsLan lan;
  const std::string why = lan.create(2);
  if (!why.empty()) GTEST_SKIP() << "network namespaces refused: " << why;
  const std::string hostAddress = lan.address(0);

  // The fakes: the master and the host's online service in the host's node, the client's service in
  // the client's node (each service listens on its node's loopback).
  std::unique_ptr<FakeMasterServer> master;
  std::unique_ptr<FakeOnlineService> hostService, clientService;
  {
    NetnsLan::InNode here(lan, 0);
    ASSERT_TRUE(here.ok());
    master = std::make_unique<FakeMasterServer>(ipOf(hostAddress));
    hostService = std::make_unique<FakeOnlineService>();
  }
  {
    NetnsLan::InNode here(lan, 1);
    ASSERT_TRUE(here.ok());
    clientService = std::make_unique<FakeOnlineService>();
  }
  ASSERT_TRUE(master->ok());
  hostService->setScript(answer);
  clientService->setScript(answer);

  const std::string base = testing_support::freshScratchFolder();
  const std::string hostListed = base + "/host-listed";
  const std::string hostLeaves = base + "/host-leaves";
  const std::string listedAgain = base + "/listed-again";
  const uint16_t masterPort = master->endpoint().port;
  std::ostringstream hostScript;
  hostScript << "screen 20          # hosting: the chat room\n"
                "file " << hostLeaves << "\n"
                "5 Escape           # the leave-race question\n"
                "15 click " << kDialogYes << "\n"
                "screen 34          # closing\n"
                "screen 19          # the host page\n"
                "5 Escape           # the main menu\n"
                "screen 1\n"
                "5 Escape           # the quit page\n"
                "screen 15\n"
                "5 Return           # quit\n";
  std::ostringstream clientScript;
  clientScript << "screen 1\n"
                  "file " << hostListed << "\n"
                  "5 click " << kMainMenuJoinEntry << "   # the Internet list\n"
                  "screen 18\n"
                  "# Join, until the list names the host (on an empty list it does nothing)\n";
  for (int pass = 5; pass <= 3000; pass += 15) clientScript << pass << " click " << kJoinButton << "\n";
  clientScript << "screen 31          # joining: the clicks above stop\n"
                  "screen 20          # the chat room\n"
                  "5 Escape           # the leave-race question\n"
                  "15 click " << kDialogYes << "\n"
                  "screen 32          # leaving\n"
                  "screen 18          # the join page, its list asked for again\n"
                  "file " << listedAgain << "   # the master has answered that query\n"
                  "40 " << kScreenshotKey << "\n"
                  "50 Escape          # the main menu\n"
                  "screen 1\n"
                  "5 Escape           # the quit page\n"
                  "screen 15\n"
                  "5 Return           # quit\n";
  const std::string hostRoot = makeRoot(base, "host", hostAddress, masterPort, hostService->port(), hostScript.str());
  const std::string clientRoot =
      makeRoot(base, "client", hostAddress, masterPort, clientService->port(), clientScript.str());

  // Both start at once ("/reload" skips the splash, which waits for a key before the main loop runs
  // the script); the client opens the Internet list once the host is registered, so that its first
  // list names the host, and the host leaves once the client has quit.
  auto host = lan.start(0, programCommand(hostRoot, "/reload /host"));
  auto client = lan.start(1, programCommand(clientRoot, "/reload"));
  bool registered = false;
  for (int i = 0; i < 900 && !registered; ++i) {
    registered = master->registrationCount() > 0;
    if (!registered) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::ofstream(hostListed) << "go\n";
  // Once the master has answered the client's second list query (it answers before the query counts
  // as received), the client's screenshot of the join page may be taken.
  std::atomic<bool> clientEnded{false};
  std::thread answeredAgain([&] {
    while (!clientEnded) {
      size_t asked = 0;
      for (const FakeMasterDatagram& d : master->receivedOfType(kMasterListQuery)) {
        asked += d.from.ip == ipOf(lan.address(1)) ? 1 : 0;
      }
      if (asked >= 2) {
        std::ofstream(listedAgain) << "go\n";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  int clientCode = -1, hostCode = -1;
  const std::string c = NetnsLan::finish(client, &clientCode);
  clientEnded = true;
  answeredAgain.join();
  std::ofstream(hostLeaves) << "go\n";
  const std::string h = NetnsLan::finish(host, &hostCode);
  ASSERT_TRUE(registered) << "the host did not register:\n" << h;
  SCOPED_TRACE("host:\n" + h + "\nclient:\n" + c);

  // The client: the list, the joining, the chat room, the leaving, the join page again, the end.
  for (const char* screen : {"file ", "screen 18 at", "screen 31 at", "screen 20 at", "screen 32 at", "screen 15 at"}) {
    EXPECT_TRUE(holds(c, std::string("key script: ") + screen)) << screen;
  }
  EXPECT_EQ(countOf(c, "key script: screen 18 at"), 2u);
  EXPECT_EQ(clientCode, 0);
  // The host: hosting in the chat room, the closing screen, the host page, the end.
  for (const char* screen : {"screen 20 at", "file ", "screen 34 at", "screen 19 at", "screen 15 at"}) {
    EXPECT_TRUE(holds(h, std::string("key script: ") + screen)) << screen;
  }
  EXPECT_EQ(hostCode, 0);

  // The host registered from its node and unregistered when it closed; the client asked for the list.
  EXPECT_GE(master->receivedOfType(kMasterRegister).size(), 1u);
  EXPECT_GE(master->receivedOfType(kMasterUnregister).size(), 1u);
  bool clientAsked = false;
  for (const FakeMasterDatagram& d : master->receivedOfType(kMasterListQuery)) {
    clientAsked = clientAsked || d.from.ip == ipOf(lan.address(1));
  }
  EXPECT_TRUE(clientAsked);
  // Each logged in at its service.
  for (FakeOnlineService* service : {hostService.get(), clientService.get()}) {
    bool login = false;
    for (const FakeRequest& r : service->requests()) login = login || r.path == "/cgi-bin/ClientLogin.cgi";
    EXPECT_TRUE(login);
  }
  // The join page the client came back to lists the host, its line selected.
  bool selectedLine = false;
  EXPECT_TRUE(keepNewestScreenshot(clientRoot, world_testing::screenshotFolder() + "/lobby_join_page.png", &selectedLine));
  EXPECT_TRUE(selectedLine);
}

}  // namespace
